#pragma once

// A chat screen's state over an engine connected to a scripted server, for
// the Quick Tests of the composer.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/composer_preference_providers.h"
#include "providers/runtime_providers.h"
#include "qml_test_engine.h"
#include "screens/chat/chat_screen_state.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

// The chat screen's state over an engine connected as "ana", in "#sala"
// with `members` besides ana.
class ComposerHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    ~ComposerHarness() override
    {
        if (ProviderScope::root() == _fx.scope.get())
            ProviderScope::setRoot(nullptr);
    }

    bool start(const QStringList& members = {})
    {
        if (!_server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(_server.address()));
        IRCService& engine = _fx.engine();
        std::optional<std::optional<AsyncError>> result;
        engine.connect(_server.host(), "ana", _server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !_server.waitForConnection())
            return false;
        engine.handleIncomingLine(":irc.test 001 ana :Bienvenido");
        _fx.scope->read(currentNicknameProvider).set("ana");
        engine.handleIncomingLine(":ana!a@h.example JOIN #sala");
        if (!members.isEmpty()) {
            engine.handleIncomingLine(":irc.test 353 ana = #sala :ana " + members.join(u' '));
            engine.handleIncomingLine(":irc.test 366 ana #sala :End of /NAMES list.");
        }
        _chat = std::make_unique<ChatScreenState>(*_fx.scope);
        setCurrent("#sala");
        return true;
    }

    QObject* chat() const { return _chat.get(); }

    Q_INVOKABLE void setCurrent(const QString& conversation)
    {
        _fx.scope->read(currentChannelProvider).set(conversation);
        _fx.clock.fireDue();
    }
    // Views that read the application's scope (the emoji picker) read
    // this one from now on.
    Q_INVOKABLE void becomeRootScope() { ProviderScope::setRoot(_fx.scope.get()); }
    Q_INVOKABLE void setSimpleMode(bool on)
    {
        SimpleModeNotifier& mode = _fx.scope->read(simpleModeProvider);
        if (mode.state() != on)
            mode.toggle();
    }
    Q_INVOKABLE void addQuickReply(const QString& text) { _fx.scope->read(quickRepliesProvider).addQuickReply(text); }
    // The chat lines written since the last call, all of them arrived.
    Q_INVOKABLE QStringList written() { return writtenMatching("^(PRIVMSG|NOTICE) (?!.*TYPING)"); }
    // The same for any lines matching `pattern`.
    Q_INVOKABLE QStringList writtenMatching(const QString& pattern)
    {
        const QString token = QString::number(++_syncs);
        _fx.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!_server.waitForSync(token))
            return { "(the server got nothing)" };
        const QStringList lines = _server.texts().filter(QRegularExpression(pattern));
        _server.clearLines();
        return lines;
    }

private:
    ScopeFixture _fx;
    ScriptedIrcServer _server;
    std::unique_ptr<ChatScreenState> _chat;
    int _syncs = 0;
};

// The Quick Test's setup: one harness for the whole run, `harness` in QML
// (null when it did not start).
class ComposerQuickSetup : public QObject {
    Q_OBJECT

public:
    // The members of "#sala" besides ana.
    virtual QStringList members() const { return {}; }

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        if (!_harness) {
            _harness = std::make_unique<ComposerHarness>();
            _started = _harness->start(members());
        }
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), _started ? _harness.get() : nullptr);
    }

private:
    std::unique_ptr<ComposerHarness> _harness;
    bool _started = false;
};
