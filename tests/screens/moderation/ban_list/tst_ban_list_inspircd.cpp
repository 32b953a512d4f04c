// The ban list against a real InspIRCd: Ana, the channel's operator, bans
// Beto from the add-ban dialog, the server's listing fills her list, she
// lifts the ban from its row and the reload finds the list empty.

#include "../../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "models/irc_channel.h"
#include "screens/moderation/ban_list/ban_list_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#baneos");

bool join(IRCService& engine, ManualTimeSource& clock, const Heard& heard)
{
    const int from = heard.raw.size();
    engine.joinChannel(kChannel);
    if (!heard.sees(QStringLiteral(" 366 "), from))
        return false;
    clock.advance(IRCService::kJoinConfirmFallbackMs);
    return engine.conversations().isJoined(kChannel);
}

} // namespace

class TstBanListInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<ScopeFixture> _ana;
    std::unique_ptr<Heard> _anaHeard;
    ManualTimeSource _betoClock;
    std::unique_ptr<IRCService> _beto;
    std::unique_ptr<Heard> _betoHeard;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<ScopeFixture>();
        _anaHeard = std::make_unique<Heard>(_ana->engine());
        _beto = std::make_unique<IRCService>(_betoClock);
        _betoHeard = std::make_unique<Heard>(*_beto);
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(_ana->engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(*_beto, "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        // The first to join holds the channel's op.
        QVERIFY(join(_ana->engine(), _ana->clock, *_anaHeard));
        QVERIFY(join(*_beto, _betoClock, *_betoHeard));
    }
    void cleanupTestCase()
    {
        _betoHeard.reset();
        _beto.reset();
        _anaHeard.reset();
        _ana.reset();
        _ircd.reset();
    }

    void banFillsTheListAndUnbanEmptiesItOnReload()
    {
        BanListState list(*_ana->scope);
        QSignalSpy snacks(&list, &BanListState::snackBarRequested);
        list.setChannel(kChannel);
        int from = _anaHeard->raw.size();
        list.open();
        QVERIFY(_anaHeard->sees(" 368 ", from));
        QCOMPARE(list.countText(), "0 ban(s)");

        // "Banear" with the nick: Beto sees the ban.
        from = _betoHeard->raw.size();
        QVERIFY(list._submitBan(" Beto "));
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #baneos \\+b :?Beto!\\*@\\*$", from));
        QCOMPARE(list.count(), 0); // shown after the next listing

        QSignalSpy inserted(list.bans(), &QAbstractItemModel::rowsInserted);
        from = _anaHeard->raw.size();
        list.reload();
        QVERIFY(_anaHeard->sees(" 368 ", from));
        QTRY_COMPARE(list.count(), 1);
        QCOMPARE(inserted.count(), 1);
        const QString mask = list.bans()->index(0).data(BanListModel::MaskRole).toString();
        QCOMPARE(mask, "Beto!*@*");
        QVERIFY(list.bans()->index(0).data(BanListModel::SubtitleRole).toString().startsWith("por Ana"));
        QCOMPARE(list.countText(), "1 ban(s)");

        // The row's remove button: Beto sees the ban lifted; the row stays
        // until the reload, which finds the list empty.
        from = _betoHeard->raw.size();
        list._unban(mask);
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #baneos -b :?Beto!\\*@\\*$", from));
        QCOMPARE(list.count(), 1);
        from = _anaHeard->raw.size();
        list.reload();
        QVERIFY(_anaHeard->sees(" 368 ", from));
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.countText(), "0 ban(s)");

        QStringList said;
        for (const QList<QVariant>& args : snacks)
            said << args.first().toString();
        QCOMPARE(said, QStringList({ "Ban enviado para: Beto", "Ban eliminado: Beto!*@*" }));
    }
};

WL_TEST_MAIN(TstBanListInspircd)
#include "tst_ban_list_inspircd.moc"
