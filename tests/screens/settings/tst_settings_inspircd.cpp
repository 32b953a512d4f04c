// "Ignorar todos los privados" against a real InspIRCd, switched on from the
// settings page the chat screen opens: a second person's private message is
// answered with the +P notice and never reaches the message store; after a
// restart over the same preferences the switch is still on and the engine
// still answers.

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "providers/sound_service_provider.h"
#include "recording_sound_service.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/settings/preference_sections.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kPlusP = QStringLiteral(
    "Este usuario tiene protegido por el modo +P. No recibe mensajes privados. Para hablar con él, mándale un memo o un notice.");

bool storeHolds(ProviderScope& scope, const QString& text)
{
    for (const IRCMessage& m : scope.read(messagesProvider).state())
        if (m.message().contains(text))
            return true;
    return false;
}

} // namespace

class TstSettingsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

    bool connect(IRCService& engine, const QString& nick)
    {
        std::optional<std::optional<AsyncError>> done;
        _ircd->connectAndRegister(engine, nick, [&](std::optional<AsyncError> r) { done = r; });
        return QTest::qWaitFor([&] { return done.has_value(); }, 15'000) && !done->has_value();
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void ignoreAllPrivatesFromTheSettings()
    {
        ScopeFixture ana;
        ScopeFixture beto;
        Heard betoHeard(beto.engine());
        QVERIFY(connect(ana.engine(), QStringLiteral("Ana")));
        QVERIFY(connect(beto.engine(), QStringLiteral("Beto")));
        ana.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        ana.scope->read(messagesProvider);
        ana.clock.fireDue();

        // Before: the message arrives.
        int start = int(betoHeard.raw.size());
        QVERIFY(beto.engine().sendPrivateMessage(QStringLiteral("Ana"), QStringLiteral("antes")));
        QVERIFY(QTest::qWaitFor([&] { return storeHolds(*ana.scope, QStringLiteral("antes")); }, 5000));
        QVERIFY(!betoHeard.holds(kPlusP, start, 300));

        // The chat screen's preferences open the settings; the format page
        // switches the ignore on.
        {
            ChatScreenState chat(*ana.scope);
            QSignalSpy settings(&chat, &ChatScreenState::settingsRequested);
            chat.handlePreferences();
            QCOMPARE(settings.count(), 1);
            FormatSectionState format(*ana.scope);
            QVERIFY(!format.switches()->valueOf(IgnoreAllPrivatesNotifier::kKey));
            format.switches()->toggleKey(IgnoreAllPrivatesNotifier::kKey, true);
            QVERIFY(format.switches()->valueOf(IgnoreAllPrivatesNotifier::kKey));
            QVERIFY(ana.engine().ignoresAllPrivates());
        }

        start = int(betoHeard.raw.size());
        QVERIFY(beto.engine().sendPrivateMessage(QStringLiteral("Ana"), QStringLiteral("ignorado")));
        QVERIFY2(betoHeard.holds(kPlusP, start), qPrintable(betoHeard.raw.mid(start).join('\n')));
        QVERIFY(!storeHolds(*ana.scope, QStringLiteral("ignorado")));

        // A restart over the same preferences: the switch is still on and
        // the new engine answers the same way.
        std::optional<std::optional<AsyncError>> gone;
        ana.engine().disconnect(QStringLiteral("reinicio"), [&](std::optional<AsyncError> e) { gone = e; });
        // The engine's own waits run on the test clock.
        QVERIFY(QTest::qWaitFor([&] {
            ana.clock.advance(250);
            return gone.has_value();
        },
                                10'000));
        ana.scope.reset();
        ana.scope = std::make_unique<ProviderScope>(ana.prefs, ana.secrets, ana.clock);
        ana.scope->setChatHistory(&ana.history);
        ana.scope->install(soundServiceProvider, std::make_unique<RecordingSoundService>());
        FormatSectionState again(*ana.scope);
        ana.clock.fireDue();
        QVERIFY(again.switches()->valueOf(IgnoreAllPrivatesNotifier::kKey));
        QVERIFY(ana.engine().ignoresAllPrivates());
        QVERIFY(QTest::qWaitFor([&] { return connect(ana.engine(), QStringLiteral("Ana")); }, 20'000));
        ana.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));

        start = int(betoHeard.raw.size());
        QVERIFY(beto.engine().sendPrivateMessage(QStringLiteral("Ana"), QStringLiteral("después")));
        QVERIFY2(betoHeard.holds(kPlusP, start), qPrintable(betoHeard.raw.mid(start).join('\n')));
        QVERIFY(!storeHolds(*ana.scope, QStringLiteral("después")));
    }
};

WL_TEST_MAIN(TstSettingsInspircd)
#include "tst_settings_inspircd.moc"
