// The message store on a real server: lines from another client reach the
// store and the history files, and a new scope restores the stored list.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "services/chat_history_service.h"
#include "test_env.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Two IRC clients talk through one server fixture, and the lines sent by one are followed through
// the other's message store, conversation map and history files. The fixture is started once, and
// its deployment settings are installed before the test body creates a client. The receiver comes
// out of a provider scope on the system clock, while the sender is a bare service on a hand-driven
// clock. The steps build on each other: register, join, send, check, then drop the scope and build
// a second one over the same preference object to see the lines come back.
class TstMessagesProviderInspircd : public QObject {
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

    void linesReachStoreAndFilesAndAreRestored()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        TimeSource& time = TimeSource::system();
        ChatHistoryService history(dir.path(), time);

        // Held by pointer so that it can be destroyed halfway through the test, while the
        // preferences, the secrets and the history service declared before it live on.
        auto scope = std::make_unique<ProviderScope>(prefs, secrets, time);
        scope->setChatHistory(&history);
        MessagesNotifier& store = scope->read(messagesProvider);
        IRCService& engine = scope->read(ircServiceProvider);

        // This clock stands still until the test advances it, so waits the sender measures with it
        // do not expire by themselves.
        ManualTimeSource otherClock;
        IRCService other(otherClock);
        QStringList otherRaw;
        other.addDebugLogListener([&](const QString& l) { otherRaw << l; });

        bool aReady = false, bReady = false;
        _ircd->connectAndRegister(
            engine, "Lector", [&](std::optional<AsyncError> r) { aReady = !r; }, false);
        _ircd->connectAndRegister(
            other, "Emisor", [&](std::optional<AsyncError> r) { bReady = !r; }, false);
        QVERIFY(QTest::qWaitFor([&] { return aReady && bReady; }, 10'000));

        engine.joinChannel("#historia");
        other.joinChannel("#historia");
        // The two joins race. If Emisor is in first, it sees Lector's JOIN; if Lector is in first,
        // Emisor finds the name in its 353 names reply. Either one proves that the reader will
        // receive what is sent next.
        QVERIFY(QTest::qWaitFor([&] { return otherRaw.filter(":Lector!").filter(" JOIN ").size() || otherRaw.filter(" 353 ").join(' ').contains("Lector"); }, 5000));
        otherClock.advance(IRCService::kJoinConfirmFallbackMs);

        const QStringList lines { "primera línea", "segunda línea" };
        for (const QString& l : lines)
            QVERIFY(other.sendMessage("#historia", l));
        // Joins and other system entries share the list, so they are filtered out. The order is
        // kept, so comparing with the sent lines also catches a swapped or doubled line.
        auto texts = [&] {
            QStringList out;
            for (const IRCMessage& m : store.state())
                if (m.nick() == "Emisor" && !m.isSystem())
                    out << m.message();
            return out;
        };
        if (!QTest::qWaitFor([&] { return texts() == lines; }, 5000)) {
            for (const IRCMessage& m : store.state())
                qWarning() << m.toString();
            for (const QString& l : otherRaw)
                qWarning() << "other:" << l;
            QFAIL("the lines did not reach the store");
        }
        for (const IRCMessage& m : store.state())
            if (m.nick() == "Emisor" && !m.isSystem())
                QVERIFY(m.messageId().has_value()); // the server's msgid

        // The conversation map shows the channel with the sender and the lines.
        ChannelsNotifier& conversations = scope->read(channelsProvider);
        QVERIFY(QTest::qWaitFor([&] {
            const auto it = conversations.state().find("#historia");
            return it != conversations.state().end() && it->second.hasUser("Emisor");
        },
                                5000));
        int inMap = 0;
        for (const IRCMessage& m : conversations.state().at("#historia").messages())
            inMap += m.nick() == "Emisor" && !m.isSystem();
        QCOMPARE(inMap, int(lines.size()));

        // Forces pending history out to disk, since the files are read right below.
        history.flushAll();
        const QDir folder(dir.filePath("chat_history"));
        // The files are joined into one text, so the check does not depend on how they are named
        // or which of them holds a line.
        QString files;
        for (const QString& name : folder.entryList({ "*.json" }, QDir::Files)) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            files += QString::fromUtf8(f.readAll());
        }
        for (const QString& l : lines)
            QVERIFY2(files.contains(l), qPrintable(files.left(400)));

        // The delayed save, then a new scope over the same preferences.
        QVERIFY(QTest::qWaitFor([&] { return prefs.contains(MessagesNotifier::kPreferenceKey); }, 3000));
        other.disconnect("adiós");
        // The stored key was awaited above, so the list is already in the preferences. The
        // references read from this scope must not be used from here on.
        scope.reset();

        ChatHistoryService history2(QString(), time);
        ProviderScope again(prefs, secrets, time);
        again.setChatHistory(&history2);
        MessagesNotifier& restored = again.read(messagesProvider);
        // The restored list may still be empty just after the read, hence the wait before
        // comparing.
        QVERIFY(QTest::qWaitFor([&] { return !restored.state().isEmpty(); }, 2000));
        QStringList restoredTexts;
        for (const IRCMessage& m : restored.state())
            if (m.nick() == "Emisor" && !m.isSystem())
                restoredTexts << m.message();
        QCOMPARE(restoredTexts, lines);
    }
};

WL_TEST_GUILESS_MAIN(TstMessagesProviderInspircd)
#include "tst_messages_provider_inspircd.moc"
