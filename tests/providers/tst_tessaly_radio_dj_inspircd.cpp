// The live-DJ entry on a real server: the DJ robot's announcement in the
// radio channel reaches the entry through the message store; the same line
// from anybody else changes nothing.

#include "../harness/raw_line_client.h"
#include "inspircd_fixture.h"
#include "recording_sound_service.h"
#include "test_env.h"
#include "test_main.h"

#include "models/radio_names.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/sound_service_provider.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "services/chat_history_service.h"
#include "utils/time_source.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Links the app's own IRC engine and two plain socket clients through one server that is started
// once for the class. A line spoken by a raw client travels through the server to the engine, then
// into the message store, and the live-DJ state is compared after the line has been found there.
// The engine and both clients must be in the channel before anyone speaks, because a channel line
// is relayed to those already present.
class TstTessalyRadioDjInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void robotLineSetsTheLiveDj()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        TimeSource& time = TimeSource::system();
        ChatHistoryService history(dir.path(), time);
        ProviderScope scope(prefs, secrets, time);
        // The scope gets a plain pointer, so history is declared before it: locals are destroyed
        // in reverse order and the scope goes first.
        scope.setChatHistory(&history);
        scope.install(soundServiceProvider, std::make_unique<RecordingSoundService>());

        DirudozEvuzeLiveDjNotifier& dj = scope.read(dirudozEvuzeLiveDjProvider);
        MessagesNotifier& store = scope.read(messagesProvider);
        IRCService& engine = scope.read(ircServiceProvider);

        bool ready = false;
        // An error leaves ready false, so a failed registration shows up as the time-out of the
        // wait below.
        _ircd->connectAndRegister(
            engine, "Oyente", [&](std::optional<AsyncError> r) { ready = !r; }, false);
        QVERIFY(QTest::qWaitFor([&] { return ready; }, 15'000));
        engine.joinChannel(radio::kChannel);
        QVERIFY(QTest::qWaitFor([&] { return engine.isChannelJoined(radio::kChannel); }, 10'000));

        RawLineClient bot, listener;
        for (auto [client, nick] : { std::pair { &bot, radio::kDjBotNick }, std::pair { &listener, QStringLiteral("Curioso") } }) {
            client->connectPlain(_ircd->host(), InspircdFixture::kPlainPort);
            client->registerAs(nick);
        }
        // Numeric 001 marks the end of registration, before which a JOIN is not accepted; 366 ends
        // the names list that follows a successful join.
        for (RawLineClient* client : { &bot, &listener }) {
            QVERIFY(client->waitFor(QStringLiteral(" 001 "), 15'000));
            client->join(radio::kChannel);
            QVERIFY(client->waitFor(QStringLiteral(" 366 "), 10'000));
        }

        // Nicks are compared without regard to case, the text exactly.
        auto stored = [&](const QString& nick, const QString& text) {
            return QTest::qWaitFor([&] {
                for (const IRCMessage& m : store.state())
                    if (m.nick().compare(nick, Qt::CaseInsensitive) == 0 && m.message() == text)
                        return true;
                return false;
            },
                                   10'000);
        };

        const QString live = QStringLiteral("🔴 EN VIVO: DJ Marta DJ está al aire");
        bot.say(radio::kChannel, live);
        QVERIFY(stored(radio::kDjBotNick, live));
        // There is no further wait here: once the line is in the store, the entry must already
        // hold the name cut out from between the two "DJ" words.
        QCOMPARE(dj.state(), QStringLiteral("Marta"));

        // Anybody else: stored, but the entry stays.
        const QString impostor = QStringLiteral("🔴 EN VIVO: DJ Curioso DJ está al aire");
        listener.say(radio::kChannel, impostor);
        // Waiting for the stored line gives the unchanged entry its meaning: without it the
        // comparison could run before the line arrived. Accepting the first line would give
        // "Curioso", accepting the second would clear "Marta".
        QVERIFY(stored(QStringLiteral("Curioso"), impostor));
        const QString off = QStringLiteral("Marta DJ se desconectó. Ahora suena música automatizada.");
        listener.say(radio::kChannel, off);
        QVERIFY(stored(QStringLiteral("Curioso"), off));
        QCOMPARE(dj.state(), QStringLiteral("Marta"));

        engine.disconnect("adiós");
    }
};

WL_TEST_GUILESS_MAIN(TstTessalyRadioDjInspircd)
#include "tst_tessaly_radio_dj_inspircd.moc"
