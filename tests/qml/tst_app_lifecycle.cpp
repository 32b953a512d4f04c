// The application root's lifetime rules without a window: private
// conversations leave the message store and the history files of every
// server when the root goes away, channels stay; the features that live as
// long as the root exist from its start.

#include "config/deployment_settings.h"
#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "providers/stand_in_providers.h"
#include "providers/update_provider.h"
#include "qml/app_lifecycle.h"
#include "services/chat_history_service.h"
#include "test_main.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The sender is the same in each message, so the conversation name alone separates a channel line
// ("#sala") from a private one ("bea").
IRCMessage line(const QString& conversation, const QString& text, qint64 at)
{
    return IRCMessage(QStringLiteral("ana"), conversation, text, at);
}

// Reduces the stored messages to their distinct conversation names, sorted so that a comparison
// does not depend on the order the search returns them in.
QStringList storedConversations(ChatHistoryService& history, const QString& server)
{
    QStringList out;
    for (const IRCMessage& m : history.searchMessages(server, 100))
        if (!out.contains(m.channel()))
            out << m.channel();
    out.sort();
    return out;
}

} // namespace

class TstAppLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. The root's cleanup list is compared with these
    // hosts later, in an order that differs from the one they are set in here.
    void init()
    {
        DeploymentSettings d;
        QVERIFY(d.set(QStringLiteral("irc/alder_host"), QStringLiteral("alder.test")));
        QVERIFY(d.set(QStringLiteral("irc/birch_host"), QStringLiteral("birch.test")));
        QVERIFY(d.set(QStringLiteral("irc/cedar_host"), QStringLiteral("cedar.test")));
        QVERIFY(d.set(QStringLiteral("irc/larch_host"), QStringLiteral("larch.test")));
        DeploymentSettings::setInstance(d);
    }

    void clearPrivateMessagesKeepsChannelsAndSavesAtOnce()
    {
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        ManualTimeSource clock;
        ChatHistoryService history(QString(), clock);
        ProviderScope scope(prefs, secrets, clock);
        scope.setChatHistory(&history);
        MessagesNotifier& messages = scope.read(messagesProvider);
        // Lets work queued while the notifier was built run now. The clock is not fired again in
        // this test, so a delayed save cannot explain what is found in the store.
        clock.fireDue();
        messages._onMessage(line("#sala", "hola", 1000));
        messages._onMessage(line("bea", "secreto", 2000));
        messages._onMessage(line("#Otra", "adiós", 3000));

        messages.clearPrivateMessages();

        QCOMPARE(messages.state().size(), 2);
        QCOMPARE(messages.state().at(0).channel(), QStringLiteral("#sala"));
        QCOMPARE(messages.state().at(1).channel(), QStringLiteral("#Otra"));
        // Written without waiting for the delayed save.
        const auto stored = prefs.getString(MessagesNotifier::kPreferenceKey);
        // Checked first because the next lines dereference it. Together they date the write: a
        // save made before the clearing would still hold "secreto", and one made before the third
        // message would lack "adiós".
        QVERIFY(stored);
        QVERIFY(!stored->contains(QStringLiteral("secreto")));
        QVERIFY(stored->contains(QStringLiteral("adiós")));
    }

    void goingAwayDeletesPrivatesOfEveryServer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        ManualTimeSource clock;
        // Opened while the folder is still empty, so its constructor cannot have picked up the
        // conversations written below.
        ChatHistoryService history(dir.path(), clock);
        // Conversations written in an earlier run: on disk only.
        {
            ChatHistoryService earlier(dir.path(), clock);
            // The last server is a bare address that init() does not configure, so the cleanup has
            // to reach beyond the hosts in the settings.
            for (const QString server : { "default", "cedar.test", "alder.test", "larch.test", "birch.test", "198.51.100.7" }) {
                earlier.saveMessage(line("#sala", "canal", 1000), server);
                earlier.saveMessage(line("bea", "privado", 2000), server);
            }
        }
        // Gives birch.test a private conversation in the live service besides "bea" from the
        // earlier run, so both have to go.
        history.saveMessage(line("carla", "en memoria", 3000), QStringLiteral("birch.test"));

        auto scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        {
            // The inner block sets the root's lifetime: its destructor runs at the closing brace,
            // while the scope and the history are still alive.
            AppLifecycle root(*scope);
            // Nothing in this test has read these entries before, so finding them with has() shows
            // that building the root created them.
            QVERIFY(scope->has(ircServiceProvider));
            QVERIFY(scope->has(updateProvider));
            QVERIFY(scope->has(moderationServerProvider));
            QVERIFY(scope->has(unrealircdReputationSyncProvider));
            // Only the first four keys have a fixed order here; what follows them is left open.
            QCOMPARE(root.cleanupServerKeys().mid(0, 4),
                     QStringList({ "default", "cedar.test", "alder.test", "larch.test" }));
        }
        // Read straight after the root's end, without firing the clock, so the deletion must
        // already be complete. Each server goes from "#sala" and "bea" to "#sala" alone; an empty
        // list would mean that channels were lost too.
        for (const QString server : { "default", "cedar.test", "alder.test", "larch.test", "birch.test", "198.51.100.7" })
            QCOMPARE(storedConversations(history, server), QStringList { "#sala" });
    }
};

WL_TEST_GUILESS_MAIN(TstAppLifecycle)
#include "tst_app_lifecycle.moc"
