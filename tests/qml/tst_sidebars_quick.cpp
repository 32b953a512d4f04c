// The side panels in a window: the channel tree's gestures, the
// notification sheet, and the user list's double tap and buzz.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/connection_state_providers.h"
#include "providers/messages_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// What a test case does to the world around the panels.
class TestWorld : public QObject {
    Q_OBJECT
public:
    // Keeps only a reference, so the fixture must outlive this object.
    explicit TestWorld(ScopeFixture& fx)
        : _fx(fx)
    {
    }

    // Lines for the engine, as if the server sent them.
    Q_INVOKABLE void feed(const QStringList& lines)
    {
        // All lines go in before the clock is fired, so work queued by several of them is run
        // together afterwards.
        for (const QString& line : lines)
            _fx.engine().handleIncomingLine(line);
        // Sorts and loads waiting for the next turn.
        _fx.clock.fireDue();
    }
    Q_INVOKABLE void setCurrent(const QString& conversation)
    {
        // An empty string stands for "no conversation" here, and becomes an empty optional in the
        // provider; `current()` turns it back into an empty string.
        _fx.scope->read(currentChannelProvider).set(conversation.isEmpty() ? std::nullopt : std::optional(conversation));
        _fx.clock.fireDue();
    }
    Q_INVOKABLE QString current() const { return _fx.scope->read(currentChannelProvider).state().value_or(QString()); }
    Q_INVOKABLE bool hasConversation(const QString& key) const { return _fx.engine().channel(key) != nullptr; }
    Q_INVOKABLE bool storedDoNotDisturb() const
    {
        return _fx.scope->read(notificationSettingsProvider).state().doNotDisturb;
    }
    Q_INVOKABLE int storedLevel(const QString& conversation) const
    {
        // Handed over as a plain number, so that the QML side can compare it without knowing the
        // enum.
        return int(_fx.scope->read(notificationSettingsProvider).state().levelForChannel(conversation));
    }
    // Closes every conversation and forgets the lists about them.
    Q_INVOKABLE void reset()
    {
        IRCService& engine = _fx.engine();
        // The keys are copied first, because closing a conversation while walking the engine's own
        // container could invalidate the iteration.
        QStringList keys;
        for (const auto& [key, channel] : engine.conversations().conversations())
            keys << key;
        // The '#' prefix decides how a conversation is closed: channels are parted, the others
        // removed as private ones. Both branches are cast to void so that the conditional has one
        // type whatever the calls return.
        for (const QString& key : keys)
            key.startsWith('#') ? void(engine.partChannel(key)) : void(engine.removePrivateConversation(key));
        _fx.scope->read(currentChannelProvider).set(std::nullopt);
        _fx.clock.fireDue();
    }

private:
    ScopeFixture& _fx;
};

class SidebarsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // The software backend draws without a GPU. The choice has to be made before the first
        // window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        DeploymentSettings::setInstance(loopbackDeploymentSettings(uniqueLoopbackAddress()));
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        // The fixture, panels and world are built once. A further call with another engine reuses
        // them and only sets the context properties again.
        if (!_fx) {
            _fx = std::make_unique<ScopeFixture>();
            // The root scope is set before the panels and the first QML are created, so whatever
            // looks it up finds this fixture's scope.
            ProviderScope::setRoot(_fx->scope.get());
            _fx->scope->read(messagesProvider);
            // 001 is the IRC welcome reply, and its first parameter is the user's own nick.
            // Feeding it stands in for a login without a server; the nickname provider is then
            // given the same "yo".
            _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 001 yo :Bienvenido"));
            _fx->scope->read(currentNicknameProvider).set(QStringLiteral("yo"));
            _panels = std::make_unique<ChatSidebars>(*_fx->scope);
            _world = std::make_unique<TestWorld>(*_fx);
            _fx->clock.fireDue();
        }
        // A context property does not take ownership: the panels and the world stay with the
        // unique pointers below and must outlive their use in QML.
        engine->rootContext()->setContextProperty(QStringLiteral("panels"), _panels.get());
        engine->rootContext()->setContextProperty(QStringLiteral("world"), _world.get());
    }

    void cleanupTestCase()
    {

        ProviderScope::setRoot(nullptr);
    }

private:
    // Declared first and therefore destroyed last: the panels and the world both refer to this
    // fixture, so they have to go before it.
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ChatSidebars> _panels;
    std::unique_ptr<TestWorld> _world;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<SidebarsQuickSetup>(argc, argv, "tst_sidebars_quick");
}

#include "tst_sidebars_quick.moc"
