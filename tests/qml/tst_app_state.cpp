// The screens reach the root scope through the AppState singleton: its
// values follow the entries, its lists are the scope's models, and it
// belongs to the scope, not to any QML engine.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_model.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "qml/app_state.h"
#include "qml_test_engine.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>

namespace {

// A root scope over memory-only stores; it is the process's root while it lives.
struct RootFixture {
    // The scope is built on these members, so they are declared before it and outlive it; the
    // history comes after the clock it uses.
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;

    // The scope becomes the process's root only once its history is attached, so code that looks
    // up the root finds it complete.
    RootFixture()
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        ProviderScope::setRoot(scope.get());
    }
    // The root pointer is cleared before the scope is destroyed, so it never points at a dead
    // scope.
    ~RootFixture()
    {
        ProviderScope::setRoot(nullptr);
        scope.reset();
    }
    IRCService& engine() { return scope->read(ircServiceProvider); }
};

// Each property is a live binding, so reading it from C++ gives what a screen would see. lag is a
// var because it must be able to hold no value at all, which an int would turn into 0. The two
// functions let a test call the singleton from the QML side.
const QByteArray kSnippet = R"(
import QtQuick
import Wyrmlight
Item {
    property QtObject state: AppState
    property bool c: AppState.connected
    property var lag: AppState.lag
    property string current: AppState.currentChannel
    property string nick: AppState.currentNickname
    property int n: AppState.conversations.count
    property QtObject messages: AppState.messages
    function pick(name) { AppState.setCurrentChannel(name) }
    function read(name) { AppState.markAsRead(name) }
}
)";

// Returns null, after logging the reason, when the snippet does not compile, so callers check the
// result first. The item needs its engine: callers declare the engine before the item, and reverse
// destruction then removes the item first.
std::unique_ptr<QObject> load(QQmlEngine& engine)
{
    prepareQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(kSnippet, QUrl(QStringLiteral("qrc:/tst_app_state.qml")));
    std::unique_ptr<QObject> item(component.create());
    if (!item)
        qWarning().noquote() << component.errorString();
    return item;
}

} // namespace

// Each test has its own RootFixture, declared before any engine, so the engines and their items
// are gone before the scope that owns the singleton.
class TstAppState : public QObject {
    Q_OBJECT

private slots:
    // Changes the scope's entries and reads the QML properties straight after, with no event loop
    // in between, so each change has to arrive synchronously.
    void bindingsFollowTheEntries()
    {
        RootFixture f;
        // Conversations arrive as the server's lines make them.
        const auto line = [&](const QString& l) { f.engine()._parseIRCMessage(l); };
        // 332 is the topic reply. It is handled before the QML loads, so the conversation count of
        // 1 below is a starting value and not an update.
        line(":irc.test 332 yo #sala :tema");
        QQmlEngine engine;
        std::unique_ptr<QObject> item = load(engine);
        QVERIFY(item);

        // The singleton is the root scope's own, with the scope's models.
        AppState* state = &f.scope->read(appStateProvider);
        QCOMPARE(item->property("state").value<QObject*>(), state);
        QCOMPARE(item->property("messages").value<QObject*>(), state->messages());
        // With C++ ownership the QML garbage collector leaves the object alone.
        QCOMPARE(QJSEngine::objectOwnership(state), QJSEngine::CppOwnership);

        QCOMPARE(item->property("c").toBool(), false);
        // An invalid variant stands for "no reading yet", which is different from a lag of 0 ms.
        QVERIFY(!item->property("lag").isValid());
        QCOMPARE(item->property("current").toString(), QString());
        QCOMPARE(item->property("n").toInt(), 1);

        f.scope->read(connectionStatusProvider).set(true);
        QCOMPARE(item->property("c").toBool(), true);
        f.scope->read(lagProvider).updateLag(42);
        QCOMPARE(item->property("lag").toInt(), 42);
        f.scope->read(lagProvider).updateLag(0); // connection dropped: no reading
        QVERIFY(!item->property("lag").isValid());
        f.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        QCOMPARE(item->property("nick").toString(), QStringLiteral("Ana"));

        line(":bea!b@h.example PRIVMSG #otra :hola"); // a channel we are not in yet
        QCOMPARE(item->property("n").toInt(), 2);
        // The name differs in case from the "#sala" the topic line created, yet it must remove
        // that conversation, taking the count from 2 to 1.
        f.engine().abandonLocalChannel("#Sala");
        QCOMPARE(item->property("n").toInt(), 1);

        // Notifications that carry no change are not passed on.
        QSignalSpy connected(state, &AppState::connectedChanged);
        // The status is already true from the step above, so setting it again must not emit the
        // signal.
        f.scope->read(connectionStatusProvider).set(true);
        QCOMPARE(connected.count(), 0);
    }

    // The opposite direction to the bindings: calls made in QML must change the scope's entries.
    // The arguments travel as QVariant because untyped QML function parameters are exposed that
    // way.
    void settersReachTheEntries()
    {
        RootFixture f;
        QQmlEngine engine;
        std::unique_ptr<QObject> item = load(engine);
        QVERIFY(item);

        QVERIFY(QMetaObject::invokeMethod(item.get(), "pick", Q_ARG(QVariant, QStringLiteral("#Sala"))));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::optional<QString>("#Sala"));
        QCOMPARE(item->property("current").toString(), QStringLiteral("#Sala"));
        // Choosing an empty name clears the selection: the entry holds no value, not an empty
        // string.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "pick", Q_ARG(QVariant, QString())));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::nullopt);

        UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
        unread.incrementUnread("#sala");
        unread.incrementUnread("ana");
        // Matching ignores case, and reading removes the whole entry instead of leaving a zero:
        // "#sala" and "ana" at 1 each become just "ana" at 1.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "read", Q_ARG(QVariant, QStringLiteral("#SALA"))));
        QCOMPARE(unread.state(), (QHash<QString, int> { { "ana", 1 } }));
    }

    void debugLogMovesOnlyTheRowsThatChange()
    {
        RootFixture f;
        DebugLogNotifier& log = f.scope->read(debugLogProvider);
        // Logged before the model is first asked for, so the model must start with the lines
        // already there.
        log.addLog(QStringLiteral("primera"));
        QQmlEngine engine;
        std::unique_ptr<QObject> item = load(engine);
        QVERIFY(item);
        QStringListModel* model = f.scope->read(appStateProvider).debugLog();
        QCOMPARE(model->rowCount(), 1);

        // The spies start after the first row exists, so they count only what the loop causes.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        // Runs kMaxLines + 1 times. With a cap of 3, for example, i goes from 1 to 4: four
        // insertions on top of "primera" make five lines, two over the cap, hence two removals.
        for (qsizetype i = 1; i < DebugLogNotifier::kMaxLines + 2; ++i)
            log.addLog(QStringLiteral("línea %1").arg(i));
        QCOMPARE(model->stringList(), log.state());
        QCOMPARE(inserted.count(), int(DebugLogNotifier::kMaxLines + 1));
        QCOMPARE(removed.count(), 2); // the two lines past the cap
        // A reset would make an attached view rebuild all its rows for one new line.
        QCOMPARE(reset.count(), 0);

        // Anything but an append is taken whole.
        log.set({});
        QCOMPARE(model->rowCount(), 0);
    }

    // The nested blocks end the lifetimes in order: first both engines, then the fixture with its
    // scope. After each one the singleton is checked again.
    void ownedByTheScopeAndSharedByEngines()
    {
        // A QPointer becomes null when its object is destroyed, so it can be tested after the
        // scope has gone.
        QPointer<AppState> state;
        {
            RootFixture f;
            {
                QQmlEngine first;
                std::unique_ptr<QObject> a = load(first);
                QVERIFY(a);
                state = qobject_cast<AppState*>(a->property("state").value<QObject*>());
                QVERIFY(state);

                QQmlEngine second;
                std::unique_ptr<QObject> b = load(second);
                QVERIFY(b);
                QCOMPARE(b->property("state").value<QObject*>(), state.data());
            }
            // No engine took it with it.
            QVERIFY(state);
            // The scope still hands out the same object, not a fresh one made after the engines
            // ended.
            QCOMPARE(state.data(), &f.scope->read(appStateProvider));
        }
        // The scope's end ends it.
        QVERIFY(!state);
    }
};

QTEST_MAIN(TstAppState)
#include "tst_app_state.moc"
