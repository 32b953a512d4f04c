// The message search dialog in a window, used like a person: it finds the
// messages held in memory and those of the history files on disk by text,
// nick and dates, counts the stored ones apart, Enter brings the chosen
// message into view highlighted for a while, and queries full of pattern
// characters or thousands of characters long answer at once.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "scripted_irc_server.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// A chat screen over an engine connected as "ana" in "#sala", on a clock
// the test moves, on 10 May 2024 at noon. Two messages arrived in "#sala";
// the history folder holds two older ones no longer in memory: one of
// "#sala" (3 May) and one of the closed private conversation with elena
// (1 May).
class SearchHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(int attemptMs MEMBER kAttemptMs CONSTANT)
    Q_PROPERTY(int highlightMs MEMBER kHighlightMs CONSTANT)

public:
    SearchHarness() { _ready = start(); }
    ~SearchHarness() override
    {
        _chat.reset();
        _fx.scope.reset();
        _history.reset();
    }

    QObject* chat() const { return _chat.get(); }
    bool ready() const { return _ready; }

    // The jump's first look for the row, and how long the row stays
    // highlighted.
    static constexpr int kAttemptMs = int(ChatScreenState::kDeepLinkAttemptMs);
    static constexpr int kHighlightMs = int(ChatScreenState::kDeepLinkHighlightMs);

    Q_INVOKABLE void advance(int ms) { _fx.clock.advance(ms); }
    Q_INVOKABLE QString current() const
    {
        return _fx.scope->read(currentChannelProvider).state().value_or(QString());
    }
    Q_INVOKABLE void setCurrent(const QString& conversation) { _fx.scope->read(currentChannelProvider).set(conversation); }
    // `count` more lines of "#sala" held in memory beside the two of the
    // start (0 takes them away again): enough for a list that scrolls.
    Q_INVOKABLE void setExtraLines(int count)
    {
        auto& messages = _fx.scope->read(messagesProvider);
        if (!_baseMessages)
            _baseMessages = messages.state();
        QList<IRCMessage> all = *_baseMessages;
        for (int i = 0; i < count; ++i)
            all.append(IRCMessage(QStringLiteral("beto"), QStringLiteral("#sala"),
                                  QStringLiteral("línea de relleno %1").arg(i), at(10, 11) + i * 1000));
        messages.set(std::move(all));
    }
    // The texts of the message list's rows drawn highlighted as the
    // jumped-to message.
    Q_INVOKABLE QStringList highlightedRows() const
    {
        QStringList out;
        const MessageListRows& rows = *_chat->messageArea()->rows();
        for (int row = 0; row < rows.rowCount(); ++row) {
            const IRCMessage* message = rows.messageAtRow(row);
            if (message && _chat->isDeepLinkRow(row))
                out.append(message->message());
        }
        return out;
    }
    // The JOIN lines written since the start, once all of them arrived.
    Q_INVOKABLE QStringList joins()
    {
        const QString token = QString::number(++_syncs);
        _fx.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!_server.waitForSync(token))
            return { QStringLiteral("(the server got nothing)") };
        return _server.texts().filter(QRegularExpression(QStringLiteral("^JOIN ")));
    }

private:
    static qint64 at(int day, int hour)
    {
        return QDateTime(QDate(2024, 5, day), QTime(hour, 0)).toMSecsSinceEpoch();
    }

    bool start()
    {
        if (!_dir.isValid() || !_server.listen())
            return false;
        _fx.clock.setNowMs(at(10, 12));
        // The engine keeps what it is given at its making: the history over
        // the test's folder goes in first.
        _history = std::make_unique<ChatHistoryService>(_dir.path(), _fx.clock);
        _fx.scope->setChatHistory(_history.get());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(_server.address()));
        IRCService& engine = _fx.engine();
        std::optional<std::optional<AsyncError>> result;
        engine.connect(_server.host(), QStringLiteral("ana"), _server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !_server.waitForConnection())
            return false;
        engine.handleIncomingLine(QStringLiteral(":irc.test 001 ana :Bienvenido"));
        _fx.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        engine.handleIncomingLine(QStringLiteral(":ana!a@h.example JOIN #sala"));
        _chat = std::make_unique<ChatScreenState>(*_fx.scope);
        _fx.scope->read(currentChannelProvider).set(QStringLiteral("#sala"));

        // The older messages, written to disk in the history's own format
        // by a service of their own, then read by the engine's.
        const QString server = engine.currentServer().value_or(QString());
        {
            ManualTimeSource clock;
            ChatHistoryService writer(_dir.path(), clock);
            writer.saveMessage(IRCMessage(QStringLiteral("dora"), QStringLiteral("#sala"),
                                          QStringLiteral("El concierto de jazz fue genial"), at(3, 10)),
                               server);
            writer.saveMessage(IRCMessage(QStringLiteral("elena"), QStringLiteral("elena"),
                                          QStringLiteral("hola, ¿sigue en pie el concierto?"), at(1, 9)),
                               server);
            writer.flushAll();
        }
        engine.handleIncomingLine(QStringLiteral(":beto!b@h.example PRIVMSG #sala :hola a todos"));
        engine.handleIncomingLine(QStringLiteral(":carla!c@h.example PRIVMSG #sala :¿Vamos al CONCIERTO del sábado?"));
        _fx.clock.fireDue();
        return _fx.scope->read(messagesProvider).state().size() == 2;
    }

    ScopeFixture _fx;
    QTemporaryDir _dir;
    std::unique_ptr<ChatHistoryService> _history;
    ScriptedIrcServer _server;
    std::unique_ptr<ChatScreenState> _chat;
    bool _ready = false;
    int _syncs = 0;
    std::optional<QList<IRCMessage>> _baseMessages;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<SearchHarness>>(argc, argv, "tst_message_search_quick");
}

#include "tst_message_search_quick.moc"
