#pragma once

// The composer's send path and its slash-command language: a sent line goes
// to the conversation on screen, or, beginning with "/", to the dispatcher,
// which resolves "alias"/"unalias", the user's aliases, the built-in words
// and the translation words, in that order. The chat screen's state owns one
// and turns its signals into toasts, snack bars, the composer's text and the
// alias list dialog.
//
// Every line reaches the wire through the engine's senders (which refuse CR,
// LF and NUL). A command whose line was not written says so instead of its
// confirmation, and a refused chat line comes back to the composer.

#include "app_export.h"
#include "providers/ircop_gate.h"
#include "providers/user_actions.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class ComposerOperations;
class IRCService;
namespace shell {
class Router;
}
class ProviderScope;
class TranslationCommands;

// One row of the built-in command table.
struct CommandInfo {
    QString command;
    QString description;
    QString usage;
};

class APP_EXPORT ComposerCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSentHistory = 24;
    static constexpr int kMaxAliasDepth = 10;
    static constexpr qint64 kFocusAfterSendMs = 50;
    static constexpr qint64 kRefreshAfterOpenPrivateMs = 100;
    static constexpr int kToastMs = 2000;
    static constexpr int kLongToastMs = 3000;
    static constexpr int kTopicToastMs = 4000;
    static constexpr int kDenySnackMs = IrcopGate::kDenySnackMs;

    static inline const QString kNotConnectedText = QStringLiteral("No estás conectado al servidor");
    static inline const QString kNoChannelContextText = QStringLiteral("Debes estar en un canal para usar este comando");
    static inline const QString& kDenyIrcopText = IrcopGate::kDenyIrcopText;
    static inline const QString kAliasTooDeepText = QStringLiteral("Alias demasiado anidado (máx. 10)");
    // A command line the engine refused to write (CR, LF or NUL in it).
    static inline const QString kCommandRefusedText
        = QStringLiteral("El comando no se ha enviado: contiene saltos de línea o caracteres no permitidos");
    // A chat line the engine did not write, and why.
    static inline const QString kChatNotConnectedText
        = QStringLiteral("No estás conectado al servidor: el mensaje no se ha enviado");
    static inline const QString kChatNotJoinedText = QStringLiteral("Aún no estás dentro de %1: el mensaje no se ha enviado");
    static inline const QString kChatRefusedText = QStringLiteral("El mensaje no se ha enviado");

    // The built-in command words, in the order the suggestions offer them.
    static const QList<CommandInfo>& availableCommands();
    // The words handed on to the translation commands.
    static const QStringList& translationWords();

    // For n = 1: {target piece, message}; for n = 0: {"", message}. None
    // when the line has not more than n + 1 space-separated pieces or the
    // message is empty.
    static std::optional<std::pair<QString, QString>> parseCommandWithMessage(const QString& line, int n);

    ComposerCommands(ProviderScope& scope, QObject* parent = nullptr);
    ~ComposerCommands() override;

    // --- what the chat screen's state hands in -----------------------------
    // The active format codes around a line (the line unchanged without).
    void setFormatter(std::function<QString(const QString&)> format) { _format = std::move(format); }
    // Joining a channel and leaving the server, as the screen does them.
    // Without them the engine is asked directly.
    void setJoinChannel(std::function<void(const QString&, const std::optional<QString>&)> join)
    {
        _join = std::move(join);
    }
    void setDisconnect(std::function<void(const QString&)> disconnect) { _disconnect = std::move(disconnect); }
    // Whether the own nick may use the operator tools (the staff gate of
    // the own nick by default).
    void setStaffGate(std::function<bool()> gate) { _staffGate = std::move(gate); }

    // --- the send path ------------------------------------------------------
    // The composer's text was sent (Enter, the send button). False, and the
    // composer keeps its text, without a conversation or with an empty
    // text; otherwise the composer is cleared (composerTextChanged) and the
    // line is dispatched.
    bool sendMessage(const QString& composerText);
    // A chat line to the conversation on screen (NOTICE to a private
    // conversation when chosen). False when nothing was written.
    bool sendPlainMessage(const QString& text);
    // A line beginning with "/" (its first character is dropped).
    void handleCommand(const QString& line, int aliasDepth = 0);

    // The lines sent from the composer in a conversation, oldest first. A
    // line that handed a password over (OPER, PASS, the nick service's
    // IDENTIFY, REGISTER, GHOST, ..., also through an alias) is not kept.
    QStringList sentHistory(const QString& conversation) const { return _sentHistory.value(conversation.toLower()); }

    // The translation words' handler (its result toasts and status dialog).
    TranslationCommands& translation() const { return *_translation; }

    // --- the alias list dialog ----------------------------------------------
    // Its delete button.
    void removeAliasFromList(const QString& name);

signals:
    void toastRequested(const QString& text, int durationMs);
    void snackBarRequested(const QString& text, int durationMs);
    // The composer's new text (cleared by a send, or given back).
    void composerTextChanged(const QString& text);
    // A send left the conversation `key` (lower-cased): its draft and the
    // recall position are gone.
    void sentFrom(const QString& key);
    // Resets the inactivity reminder and stops the typing notices.
    void activity();
    // The composer wants the focus (50 ms after a send).
    void focusRequested();
    // "Alias de comandos (/alias)": rows {name, template} sorted by name.
    void aliasListRequested(const QVariantList& rows);

private:
    IRCService& _irc() const;
    ComposerOperations& _ops() const;
    shell::Router& _shell() const;
    std::optional<QString> _current() const;
    bool _channelContext() const;
    bool _canUseIrcopFeatures() const;
    void _toast(const QString& text, int ms = kToastMs) { emit toastRequested(text, ms); }
    void _notWritten();
    void _chatNotWritten(const QString& target);
    // Whether a line of these pieces could be written now.
    bool _checkWritable(std::initializer_list<QStringView> pieces);

    void _expandAlias(const QString& templ, const QStringList& arguments, int depth);
    void _handleAliasCommand(const QString& word, const QStringList& arguments);
    void _showAliasList();
    bool _handleBuiltIn(const QString& word, const QString& line, const QStringList& arguments);
    void _openPrivateConversation(const QString& nick);

    // Handlers by group.
    // Messages to a user or a conversation, and the action table's words on a nick.
    bool _conversationCommand(const QString& word, const QString& line, const QStringList& args);
    // Joining, leaving and inviting to channels.
    bool _channelCommand(const QString& word, const QStringList& args);
    // The own session: nick, away, raw lines, quitting.
    bool _sessionCommand(const QString& word, const QStringList& args);
    bool _moderationCommand(const QString& word, const QStringList& args);
    bool _listCommand(const QString& word, const QStringList& args);
    bool _serverCommand(const QString& word, const QStringList& args);
    // An action of the action table on `nick`, taken in `conversation`,
    // with its feedback as a toast.
    void _runAction(user_actions::Action action, const QString& nick, const QString& conversation,
                    const QString& text = QString());

    ProviderScope& _scope;
    TranslationCommands* _translation = nullptr; // a child
    std::function<QString(const QString&)> _format;
    std::function<void(const QString&, const std::optional<QString>&)> _join;
    std::function<void(const QString&)> _disconnect;
    std::function<bool()> _staffGate;
    QHash<QString, QStringList> _sentHistory;
    // During one send: the typed text (given back when a chat line is
    // refused) and whether the line handed over a password.
    std::optional<QString> _typed;
    bool _secretLine = false;
};
