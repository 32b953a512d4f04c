// The ban list against a real InspIRCd: Ana, the channel's operator, bans
// Beto from the add-ban dialog and her open list follows the server's
// answers (its MODE line, then the listing 367/368 asked for again) without
// a reload; so it does when Beto, made operator, bans Ciro himself, and
// when she lifts Beto's ban from its row.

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

    void theListFollowsTheServer()
    {
        BanListState list(*_ana->scope);
        QSignalSpy snacks(&list, &BanListState::snackBarRequested);
        list.setChannel(kChannel);
        int from = _anaHeard->raw.size();
        list.open();
        QVERIFY(_anaHeard->sees(" 368 ", from));
        QCOMPARE(list.countText(), "0 bans");

        // "Banear" with the nick: Beto sees the ban, and Ana's list shows it
        // once the server has listed it again.
        from = _anaHeard->raw.size();
        const int betoFrom = _betoHeard->raw.size();
        QVERIFY(list.submitBan(" Beto "));
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #baneos \\+b :?Beto!\\*@\\*$", betoFrom));
        QVERIFY(_anaHeard->sees(" 367 Ana #baneos Beto!\\*@\\* ", from));
        QVERIFY(_anaHeard->sees(" 368 ", from));
        QTRY_COMPARE(list.count(), 1);
        const QString mask = list.bans()->index(0).data(BanListModel::MaskRole).toString();
        QCOMPARE(mask, "Beto!*@*");
        QVERIFY(list.bans()->index(0).data(BanListModel::SubtitleRole).toString().startsWith("por Ana"));
        QCOMPARE(list.countText(), "1 ban");

        // Beto, made operator, bans Ciro from his own client: Ana's list
        // follows too.
        from = _betoHeard->raw.size();
        QVERIFY(_ana->engine().sendRaw(QStringLiteral("MODE #baneos +o Beto")));
        QVERIFY(_betoHeard->sees(" MODE #baneos \\+o :?Beto$", from));
        from = _anaHeard->raw.size();
        QVERIFY(_beto->banUser(kChannel, QStringLiteral("Ciro!*@*")));
        QVERIFY(_anaHeard->sees(":Beto!\\S+ MODE #baneos \\+b :?Ciro!\\*@\\*$", from));
        QTRY_COMPARE(list.count(), 2);
        QCOMPARE(list.bans()->index(1).data(BanListModel::MaskRole).toString(), "Ciro!*@*");

        // The row's remove button: Beto sees the ban lifted, and the row
        // goes with the server's next listing.
        from = _betoHeard->raw.size();
        const int anaFrom = _anaHeard->raw.size();
        list.unban(mask);
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #baneos -b :?Beto!\\*@\\*$", from));
        QVERIFY(_anaHeard->sees(" 368 ", anaFrom));
        QTRY_COMPARE(list.count(), 1);
        QCOMPARE(list.bans()->index(0).data(BanListModel::MaskRole).toString(), "Ciro!*@*");
        QCOMPARE(list.countText(), "1 ban");

        QStringList said;
        for (const QList<QVariant>& args : snacks)
            said << args.first().toString();
        QCOMPARE(said, QStringList({ "Ban enviado para: Beto", "Ban eliminado: Beto!*@*" }));
    }
};

WL_TEST_MAIN(TstBanListInspircd)
#include "tst_ban_list_inspircd.moc"
