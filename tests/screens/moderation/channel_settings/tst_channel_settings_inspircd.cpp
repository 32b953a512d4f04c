// The channel settings menu against a real InspIRCd with the halfop rank:
// Ana, the channel's operator, gives Beto each rank in turn, and Beto's menu
// offers what that rank allows; once operator, Beto's mode dialog sets +m
// and Ana sees it.

#include "../../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "models/irc_channel.h"
#include "providers/runtime_providers.h"
#include "screens/moderation/channel_settings/channel_settings_menu_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#ajustes");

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

class TstChannelSettingsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    ManualTimeSource _anaClock;
    std::unique_ptr<IRCService> _ana;
    std::unique_ptr<Heard> _anaHeard;
    std::unique_ptr<ScopeFixture> _beto;
    std::unique_ptr<Heard> _betoHeard;

    // Beto's rank as his own engine shows it ("" for none).
    QString betoRank() const
    {
        const IRCChannel* c = _beto->engine().channel(kChannel);
        return c ? c->getUserMode(QStringLiteral("Beto")).value_or(QString()) : QStringLiteral("?");
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>(InspircdFixture::Flood::Relaxed, InspircdFixture::Prefixes::Extended);
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<IRCService>(_anaClock);
        _anaHeard = std::make_unique<Heard>(*_ana);
        _beto = std::make_unique<ScopeFixture>();
        _betoHeard = std::make_unique<Heard>(_beto->engine());
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(*_ana, "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(_beto->engine(), "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        _beto->scope->read(currentNicknameProvider).set(QStringLiteral("Beto"));
        // The first to join holds the channel's op.
        QVERIFY(join(*_ana, _anaClock, *_anaHeard));
        QVERIFY(join(_beto->engine(), _beto->clock, *_betoHeard));
    }
    void cleanupTestCase()
    {
        _betoHeard.reset();
        _beto.reset();
        _anaHeard.reset();
        _ana.reset();
        _ircd.reset();
    }

    // Each rank Ana gives reaches Beto's list, and his menu follows it at
    // its next opening.
    void menuFollowsTheRank_data()
    {
        QTest::addColumn<QString>("modes"); // Ana's mode text; "" gives nothing
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("canManageModes");
        QTest::addColumn<bool>("canChangeTopic");
        QTest::newRow("no rank") << ""
                                 << "" << false << false;
        QTest::newRow("voice") << "+v Beto"
                               << "+" << false << true;
        QTest::newRow("halfop") << "-v+h Beto Beto"
                                << "%" << true << true;
        QTest::newRow("operator") << "-h+o Beto Beto"
                                  << "@" << true << true;
    }
    void menuFollowsTheRank()
    {
        QFETCH(QString, modes);
        QFETCH(QString, shown);
        QFETCH(bool, canManageModes);
        QFETCH(bool, canChangeTopic);
        if (!modes.isEmpty()) {
            const int from = _betoHeard->raw.size();
            QVERIFY(_ana->setChannelMode(kChannel, modes));
            QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE " + kChannel + " ", from));
        }
        QTRY_COMPARE(betoRank(), shown);
        ChannelSettingsMenuState menu(*_beto->scope);
        QVERIFY(menu.open(QStringLiteral("#Ajustes")));
        QCOMPARE(menu.canManageModes(), canManageModes);
        QCOMPARE(menu.canChangeTopic(), canChangeTopic);
    }

    // Beto, now operator, sets +m from the mode dialog; Ana sees it and the
    // snack bar says so.
    void modeDialogSetsTheMode()
    {
        QTRY_COMPARE(betoRank(), QStringLiteral("@"));
        ChannelSettingsMenuState menu(*_beto->scope);
        QVERIFY(menu.open(kChannel));
        menu.choose(ChannelSettingsMenuState::ChannelModes);
        QSignalSpy snacks(&menu, &ChannelSettingsMenuState::snackBarRequested);
        const int from = _anaHeard->raw.size();
        QVERIFY(menu.applyModes(QStringLiteral("  +m  ")));
        QVERIFY(_anaHeard->sees(":Beto!\\S+ MODE " + kChannel + " :?\\+m$", from));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Aplicando modos: +m..."));
    }
};

WL_TEST_MAIN(TstChannelSettingsInspircd)
#include "tst_channel_settings_inspircd.moc"
