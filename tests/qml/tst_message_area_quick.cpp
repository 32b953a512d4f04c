// The message area and the topic bar in a window, driven like a person:
// the new-messages badge, a pinned card taken away, the key dialog's
// "Copiar", the clear-history dialog's "Borrar", and the buttons of two
// pending messages the test placed.

#include "../providers/scope_fixture.h"
#include "../services/irc/unreachable_state.h"
#include "config/deployment_settings.h"
#include "message_list_model.h"
#include "providers/conversation_list_providers.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "scripted_irc_server.h"
#include "test_env.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// One conversation, "#sala", on an engine connected as "ana" (an operator
// there, the channel with a key), the area and the bar over it, and the
// screen's new-message counter as the chat screen keeps it.
class AreaHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* area READ area CONSTANT)
    Q_PROPERTY(QObject* bar READ bar CONSTANT)
    Q_PROPERTY(bool away READ away NOTIFY counterChanged)
    Q_PROPERTY(int unseen READ unseen NOTIFY counterChanged)
    Q_PROPERTY(QString copied READ copied NOTIFY copiedChanged)

public:
    bool start()
    {
        if (!_server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(_server.address()));
        IRCService& engine = _fx.engine();
        _store = &_fx.scope->read(messagesProvider);
        std::optional<std::optional<AsyncError>> result;
        engine.connect(_server.host(), "ana", _server.port(), false, std::nullopt, [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value() || !_server.waitForConnection())
            return false;
        line(":irc.test 001 ana :Bienvenido");
        _fx.scope->read(currentNicknameProvider).set("ana");
        line(":ana!a@h.example JOIN #sala");
        line(":irc.test 332 ana #sala :Charla tranquila");
        line(":irc.test 353 ana = #sala :@ana beto");
        line(":beto!b@h.example MODE #sala +k secreto");

        _rowsSource = std::make_unique<MessageListModel>(*_store);
        _area = std::make_unique<MessageAreaState>(*_fx.scope);
        _area->rows()->setSource(_rowsSource.get(), [this](int row) {
            return row >= 0 && row < _store->state().size() ? &_store->state().at(row) : nullptr;
        });
        _area->setCounter({ [this] { return _away; }, [this] { return _unseen; },
                            [this] {
                                _away = true;
                                emit counterChanged();
                            },
                            [this] {
                                _away = false;
                                _unseen = 0;
                                _seen = _rowsSource->rowCount();
                                emit counterChanged();
                            } });
        // The screen's counter: the baseline follows the list while at the
        // newest message; while away, what grew beyond it is unseen.
        connect(_rowsSource.get(), &QAbstractItemModel::rowsInserted, this, [this] {
            if (_away)
                _unseen = _rowsSource->rowCount() - _seen;
            else
                _seen = _rowsSource->rowCount();
            emit counterChanged();
        });
        _area->setConversation("#sala");
        _bar = std::make_unique<TopicBarState>(*_fx.scope);
        _bar->setClipboardWriter([this](const QString& text) {
            _copied = text;
            emit copiedChanged();
        });
        _bar->setConversation("#sala");
        return true;
    }

    QObject* area() const { return _area.get(); }
    QObject* bar() const { return _bar.get(); }
    bool away() const { return _away; }
    int unseen() const { return _unseen; }
    QString copied() const { return _copied; }

    Q_INVOKABLE void say(const QString& text) { line(QStringLiteral(":beto!b@h.example PRIVMSG #sala :") + text); }
    // An own message waiting for its delay, as the engine holds and
    // announces it.
    Q_INVOKABLE void addPending(const QString& text, const QString& pendingId)
    {
        const IRCMessage m("ana", "#sala", text, _fx.clock.nowMs(), { .isPending = true, .pendingId = pendingId, .delaySeconds = 30 });
        unreachable_state::append(_fx.engine(), "#sala", m);
        _store->_onMessage(m);
    }
    Q_INVOKABLE void pin(const QString& nick, const QString& text, int second)
    {
        _fx.scope->read(pinnedMessagesProvider).togglePinned(IRCMessage(nick, "#sala", text, _fx.clock.nowMs() + second * 1000));
    }
    Q_INVOKABLE int pinCount() const { return int(_fx.scope->read(pinnedMessagesProvider).state().value("#sala").size()); }
    // The users' lines of #sala in the store, pending ones marked with "*".
    Q_INVOKABLE QStringList storeTexts() const
    {
        QStringList out;
        for (const IRCMessage& m : _store->state())
            if (m.channel() == "#sala" && !m.isSystem())
                out << m.message() + (m.isPending() ? "*" : "");
        return out;
    }
    // The chat lines the engine wrote so far, all of them arrived.
    Q_INVOKABLE QStringList written()
    {
        const QString token = QString::number(++_syncs);
        _fx.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!_server.waitForSync(token))
            return { "(the server got nothing)" };
        return _server.texts().filter(QRegularExpression("^PRIVMSG "));
    }

signals:
    void counterChanged();
    void copiedChanged();

private:
    void line(const QString& l) { _fx.engine().handleIncomingLine(l); }

    ScopeFixture _fx;
    ScriptedIrcServer _server;
    MessagesNotifier* _store = nullptr;
    std::unique_ptr<MessageListModel> _rowsSource;
    std::unique_ptr<MessageAreaState> _area;
    std::unique_ptr<TopicBarState> _bar;
    bool _away = false;
    int _unseen = 0;
    int _seen = 0;
    int _syncs = 0;
    QString _copied;
};

class MessageAreaQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        if (!_harness) {
            _harness = std::make_unique<AreaHarness>();
            _started = _harness->start();
        }
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), _started ? _harness.get() : nullptr);
    }

private:
    std::unique_ptr<AreaHarness> _harness;
    bool _started = false;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<MessageAreaQuickSetup>(argc, argv, "tst_message_area_quick");
}

#include "tst_message_area_quick.moc"
