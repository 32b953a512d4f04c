// The composer's completion pop-ups in a window, driven like a person: they
// open while typing, the arrow keys move the highlight while the keys stay in
// the field, Enter and a click choose, Escape closes. The engine sits in
// "#sala" with Alfa, alba and Beta, fed by a scripted server.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/runtime_providers.h"
#include "quick_test_main.h"
#include "screens/chat/chat_screen_controller.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

class SuggestionsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    bool start()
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
        engine._parseIRCMessage(":irc.test 001 ana :Bienvenido");
        _fx.scope->read(currentNicknameProvider).set("ana");
        engine._parseIRCMessage(":ana!a@h.example JOIN #sala");
        engine._parseIRCMessage(":irc.test 353 ana = #sala :ana Alfa alba Beta");
        engine._parseIRCMessage(":irc.test 366 ana #sala :End of /NAMES list.");
        _chat = std::make_unique<ChatScreenState>(*_fx.scope);
        _fx.scope->read(currentChannelProvider).set("#sala");
        _fx.clock.fireDue();
        return true;
    }

    QObject* chat() const { return _chat.get(); }

    // The chat lines written since the last call, all of them arrived.
    Q_INVOKABLE QStringList written()
    {
        const QString token = QString::number(++_syncs);
        _fx.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!_server.waitForSync(token))
            return { "(the server got nothing)" };
        const QStringList lines = _server.texts().filter(QRegularExpression("^PRIVMSG (?!.*TYPING)"));
        _server.clearLines();
        return lines;
    }

private:
    ScopeFixture _fx;
    ScriptedIrcServer _server;
    std::unique_ptr<ChatScreenState> _chat;
    int _syncs = 0;
};

class SuggestionsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (!_harness) {
            _harness = std::make_unique<SuggestionsHarness>();
            _started = _harness->start();
        }
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), _started ? _harness.get() : nullptr);
    }

private:
    std::unique_ptr<SuggestionsHarness> _harness;
    bool _started = false;
};

int main(int argc, char** argv)
{
    return runQuickTest<SuggestionsQuickSetup>(argc, argv, "tst_composer_suggestions_quick");
}

#include "tst_composer_suggestions_quick.moc"
