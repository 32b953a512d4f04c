#pragma once

// Reactions and replies on one message: the reaction picker, the reply
// dialog, the reply preview a row draws for a message that answers another,
// and the thread sheet (a message with every held answer to it). Each
// sheet or dialog copies the message when it opens, so a row recycled or
// pushed out meanwhile changes nothing; the engine holds everything that
// outlives them. The QML only draws these states.

#include "app_export.h"
#include "models/irc_message.h"
#include "screens/chat/message_actions/message_dialog_state.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace message_rows {
struct RowReply;
}

class IRCService;
class Timer;
class TimeSource;

// One row of the thread sheet.
class ThreadSheetRow {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString nick MEMBER nick CONSTANT)
    Q_PROPERTY(QColor nickColor MEMBER nickColor CONSTANT)
    // "dd/MM HH:mm" (message_replies::threadTime).
    Q_PROPERTY(QString time MEMBER time CONSTANT)
    // The text; an action reads "* nick text".
    Q_PROPERTY(QString body MEMBER body CONSTANT)
    Q_PROPERTY(bool edited MEMBER edited CONSTANT)
    // The message the thread answers, drawn first.
    Q_PROPERTY(bool isRoot MEMBER isRoot CONSTANT)
public:
    QString nick;
    QColor nickColor;
    QString time;
    QString body;
    bool edited = false;
    bool isRoot = false;
};

namespace message_replies {

// The picker's emoji, in order; drawn as text of kReactionPixelSize.
inline const QStringList kReactionEmoji = { QStringLiteral("\U0001F44D"), QStringLiteral("\u2764\uFE0F"),
                                            QStringLiteral("\U0001F602"), QStringLiteral("\U0001F62E"),
                                            QStringLiteral("\U0001F622"), QStringLiteral("\U0001F525"),
                                            QStringLiteral("\u2B50") };
inline constexpr int kReactionPixelSize = 28;
// Quoted texts are cut to this many UTF-16 code units, then "...".
inline constexpr int kQuoteLimit = 100;  // the reply dialog
inline constexpr int kPreviewLimit = 80; // the reply preview
// How long the reply's confirmation stays.
inline constexpr int kSnackMs = 4000;
// An open thread sheet looks for new answers this often.
inline constexpr qint64 kThreadRefreshMs = 900;

inline const QString kReplySentText = QStringLiteral("Respuesta enviada");
inline const QString kReplyTitlePrefix = QStringLiteral("Responder a ");
inline const QString kOriginalTitlePrefix = QStringLiteral("Mensaje original de ");
inline const QString kThreadTitlePrefix = QStringLiteral("Hilo · ");
inline const QString kThreadRootLabel = QStringLiteral("origen del hilo");
inline const QString kEditedLabel = QStringLiteral("editado");
// Why an answer was not sent; the typed text stays where it was.
inline const QString kNotSentText
    = QStringLiteral("No se pudo enviar la respuesta: no hay conexión o no estás en el canal. Tu texto sigue aquí.");
inline const QString kNoIdText = QStringLiteral("Este mensaje no se puede responder: no tiene identificador.");
inline const QString kNoConversationText = QStringLiteral("No había ninguna conversación abierta al responder.");

// `text` whole when it has at most `limit` code units, else its first
// `limit` followed by "...".
APP_EXPORT QString cut(const QString& text, int limit);
// "respuesta" for 1, "respuestas" for any other count.
APP_EXPORT QString replyWord(int count);
// "Hilo · " + count + " " + replyWord(count).
APP_EXPORT QString threadTitle(int count);
// "dd/MM HH:mm" in local time.
APP_EXPORT QString threadTime(qint64 msSinceEpoch);

// Why the reply dialog's "Enviar" does not send: None sends. A blank text
// is silent (the user types on); the others say why.
enum class ReplyCheck {
    Send,
    BlankText,
    NoMessageId,
    NoConversation
};
APP_EXPORT ReplyCheck checkReply(const QString& text, const std::optional<QString>& messageId,
                                 const std::optional<QString>& conversation);

// The reply preview of a row: not shown when the answered message is not
// held (nothing is drawn at all); else its nick, text (cut at
// kPreviewLimit), fullText, edited, pinned, count, countText
// ("N respuesta(s)") and title.
APP_EXPORT message_rows::RowReply replyPreview(const std::optional<IRCMessage>& answered, int replyCount);

// One row of the thread sheet: an action's body reads "* nick text".
APP_EXPORT ThreadSheetRow threadRow(const IRCMessage& message, bool isRoot);

} // namespace message_replies

// The reaction picker: a tap on one of its emoji toggles the own reaction
// on the message it opened for, then it closes.
class APP_EXPORT ReactionPickerState : public MessageDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(QStringList emojis READ emojis CONSTANT)
    Q_PROPERTY(int emojiPixelSize READ emojiPixelSize CONSTANT)

public:
    explicit ReactionPickerState(IRCService& irc, QObject* parent = nullptr);

    QStringList emojis() const { return message_replies::kReactionEmoji; }
    int emojiPixelSize() const { return message_replies::kReactionPixelSize; }

    void open(const IRCMessage& message);
    // One of the picker's emoji: the toggle, then the picker closes. Any
    // other text changes nothing.
    Q_INVOKABLE void choose(const QString& emoji);
    // Closed without a choice.
    Q_INVOKABLE void close();
};

// "Responder a …": the message, the conversation open when it opened and
// the answer being typed.
class APP_EXPORT ReplyDialogState : public MessageDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString nick READ nick NOTIFY changed)
    Q_PROPERTY(QString quote READ quote NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Why the last "Enviar" did not send, in Spanish; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit ReplyDialogState(IRCService& irc, QObject* parent = nullptr);

    // `conversation` is the one on screen (none when nothing is open).
    void open(const IRCMessage& message, const std::optional<QString>& conversation);
    std::optional<QString> conversation() const { return _conversation; }

    QString title() const;
    QString nick() const;
    QString quote() const;
    QString text() const { return _text; }
    void setText(const QString& text);
    QString error() const { return _error; }

    // "Enviar": true when the answer went out (the dialog closes and the
    // confirmation shows); false leaves it open with its text.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void close();

signals:
    void changed();
    void textChanged();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _setError(const QString& error);

    std::optional<QString> _conversation;
    QString _text;
    QString _error;
};

// The thread sheet: the root message, taken once when it opens, and the
// answers the engine holds, read again at every build. While open, one
// timer looks every 900 ms whether their number changed.
class APP_EXPORT ThreadSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int replyCount READ replyCount NOTIFY changed)
    // The root's row, then one per answer.
    Q_PROPERTY(QList<ThreadSheetRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    ThreadSheetState(IRCService& irc, TimeSource& time, QObject* parent = nullptr);
    ~ThreadSheetState() override;

    // Nothing opens for a message without an id. Returns whether it opened.
    bool open(const IRCMessage& message);
    bool isOpen() const { return _rootId.has_value(); }
    bool timerRunning() const;
    const IRCMessage* root() const { return _root ? &*_root : nullptr; }

    QString title() const { return message_replies::threadTitle(replyCount()); }
    int replyCount() const { return _count; }
    QList<ThreadSheetRow> rows() const { return _rows; }
    QString text() const { return _text; }
    void setText(const QString& text);
    QString error() const { return _error; }

    // Sends the field's text in the thread: a blank text does nothing; a
    // refused one stays in the field with the reason. True when sent.
    Q_INVOKABLE bool sendReply();
    // Reads the answers again (a change of the window's size).
    Q_INVOKABLE void rebuild();
    // Closed however it closed: the timer stops, the field is released.
    Q_INVOKABLE void close();

signals:
    void openChanged();
    void changed();
    void textChanged();
    void openRequested();
    void closeRequested();
    // After a send: the list is to jump to its end once laid out.
    void scrollToBottomRequested();

private:
    void _tick();
    void _setError(const QString& error);

    IRCService& _irc;
    TimeSource& _time;
    std::optional<QString> _rootId;
    std::optional<IRCMessage> _root;
    std::unique_ptr<Timer> _timer;
    QList<ThreadSheetRow> _rows;
    int _count = 0;
    QString _text;
    QString _error;
};
