/*
 * Builds the texts and rows for answering a message and runs three states: the reaction picker,
 * the reply dialog and the thread sheet. Each copies its message on opening, passes the user's
 * choice to the engine, and clears its data before it emits closeRequested(). In the dialog and
 * the sheet a refused send keeps the text and sets an error, while an accepted one empties the
 * field. The sheet also polls the engine's reply count through a timer and rebuilds its rows when
 * that number changes.
 */
#include "screens/chat/message_actions/message_replies.h"

#include "screens/chat/timeline/message_row_roles.h"

#include "services/irc/irc_service.h"
#include "utils/nick_colors.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QDateTime>

#include <algorithm>

namespace message_replies {

QString cut(const QString& text, int limit)
{
    // The dots come on top of the limit: with a limit of 80, a text of 81 units gives 83, and one
    // of exactly 80 is returned whole.
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

QString replyWord(int count)
{
    return plural::word(count, u"respuesta", u"respuestas");
}

QString threadTitle(int count)
{
    return kThreadTitlePrefix + QString::number(count) + u' ' + replyWord(count);
}

QString threadTime(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

ReplyCheck checkReply(const QString& text, const std::optional<QString>& messageId,
                      const std::optional<QString>& conversation)
{
    // The order picks the reason: a blank text wins over a missing id or conversation, so sending
    // an empty field raises no error.
    if (text.trimmed().isEmpty())
        return ReplyCheck::BlankText;
    // An empty id would go out as a plain message, not as an answer.
    if (!messageId || messageId->isEmpty())
        return ReplyCheck::NoMessageId;
    if (!conversation || conversation->isEmpty())
        return ReplyCheck::NoConversation;
    return ReplyCheck::Send;
}

message_rows::RowReply replyPreview(const std::optional<IRCMessage>& answered, int replyCount)
{
    message_rows::RowReply preview;
    // Without the answered message the row goes back default-constructed and replyCount is
    // ignored.
    if (!answered)
        return preview;
    // A negative replyCount reads "0 respuestas".
    const int count = std::max(0, replyCount);
    preview.shown = true;
    preview.nick = answered->nick();
    preview.text = cut(answered->message(), kPreviewLimit);
    preview.fullText = answered->message();
    preview.edited = answered->isEdited();
    preview.pinned = answered->isPinned();
    preview.count = count;
    preview.countText = QString::number(count) + u' ' + replyWord(count);
    preview.title = kOriginalTitlePrefix + answered->nick();
    return preview;
}

ThreadSheetRow threadRow(const IRCMessage& message, bool isRoot)
{
    const QString body = message.isAction()
        ? QStringLiteral("* ") + message.nick() + u' ' + message.message()
        : message.message();
    return { message.nick(), colorForNick(message.nick()), threadTime(message.time()), body, message.isEdited(),
             isRoot };
}

} // namespace message_replies

using namespace message_replies;

// --- reaction picker ----------------------------------------------------------

ReactionPickerState::ReactionPickerState(IRCService& irc, QObject* parent)
    : MessageDialogState(irc, parent)
{
}

void ReactionPickerState::open(const IRCMessage& message)
{
    _message = message;
    emit openRequested();
}

void ReactionPickerState::choose(const QString& emoji)
{
    if (!_message || !kReactionEmoji.contains(emoji))
        return;
    // A separate copy, because a close() reached during the engine's call would reset _message
    // while it is in use.
    const IRCMessage message = *_message;
    // A reaction the engine cannot apply changes nothing and says nothing.
    _irc.reactToMessage(message, emoji);
    close();
}

void ReactionPickerState::close()
{
    // Read before the reset, so a second close() emits nothing; a handler of closeRequested() that
    // calls back here ends at once instead of looping.
    const bool wasOpen = _message.has_value();
    _message.reset();
    if (wasOpen)
        emit closeRequested();
}

// --- reply dialog -------------------------------------------------------------

ReplyDialogState::ReplyDialogState(IRCService& irc, QObject* parent)
    : MessageDialogState(irc, parent)
{
}

void ReplyDialogState::open(const IRCMessage& message, const std::optional<QString>& conversation)
{
    _message = message;
    _conversation = conversation;
    // Cleared directly rather than through _setError(), since the one changed() below covers
    // title, nick, quote and error together.
    _error.clear();
    setText(QString());
    emit changed();
    emit openRequested();
}

QString ReplyDialogState::title() const
{
    return kReplyTitlePrefix + nick();
}

QString ReplyDialogState::nick() const
{
    return _message ? _message->nick() : QString();
}

QString ReplyDialogState::quote() const
{
    return _message ? cut(_message->message(), kQuoteLimit) : QString();
}

void ReplyDialogState::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

void ReplyDialogState::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit changed();
}

bool ReplyDialogState::submit()
{
    if (!_message)
        return false;
    // Only Send gets past the switch, so both optionals dereferenced below hold non-empty values.
    // A blank text returns without touching an error shown earlier.
    switch (checkReply(_text, _message->messageId(), _conversation)) {
    case ReplyCheck::BlankText: return false;
    case ReplyCheck::NoMessageId: _setError(kNoIdText); return false;
    case ReplyCheck::NoConversation: _setError(kNoConversationText); return false;
    case ReplyCheck::Send: break;
    }
    // Goes to the conversation stored by open(), not to whichever is on screen by now.
    if (!_irc.replyToMessage(*_conversation, *_message->messageId(), _text.trimmed())) {
        _setError(kNotSentText);
        return false;
    }
    // Closing wipes the text, so it comes only after the engine has accepted the reply.
    close();
    emit snackBarRequested(kReplySentText, kSnackMs);
    return true;
}

void ReplyDialogState::close()
{
    const bool wasOpen = _message.has_value();
    _message.reset();
    _conversation.reset();
    _error.clear();
    setText(QString());
    emit changed();
    if (wasOpen)
        emit closeRequested();
}

// --- thread sheet ---------------------------------------------------------------

ThreadSheetState::ThreadSheetState(IRCService& irc, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _irc(irc)
    , _time(time)
{
}

// The header only declares Timer, and destroying the unique_ptr needs its full type, so the
// destructor is defined here.
ThreadSheetState::~ThreadSheetState() = default;

bool ThreadSheetState::timerRunning() const
{
    return _timer && _timer->isActive();
}

bool ThreadSheetState::open(const IRCMessage& message)
{
    const std::optional<QString> id = message.messageId();
    if (!id || id->isEmpty())
        return false;
    // Runs after the id check, so a message without an id leaves a thread that is already open
    // untouched. Otherwise the previous thread's text, rows and timer go first, with its closing
    // signals if it was open.
    close();
    _rootId = *id;
    // The root is taken once: a later edit or removal leaves the sheet's
    // root row as it opened.
    _root = _irc.getMessageById(message.channel(), *id).value_or(message);
    _error.clear();
    // Rows and count are filled before the opening signals, so whoever handles those reads a
    // finished sheet.
    rebuild();
    emit openChanged();
    emit openRequested();
    return true;
}

void ThreadSheetState::rebuild()
{
    if (!_rootId || !_root)
        return;
    const QList<IRCMessage> replies = _irc.getReplies(_root->channel(), *_rootId);
    QList<ThreadSheetRow> rows;
    rows.reserve(replies.size() + 1);
    rows << threadRow(*_root, true);
    for (const IRCMessage& reply : replies)
        rows << threadRow(reply, false);
    _rows = rows;
    // The root is not counted: 3 answers make 4 rows, a count of 3 and the title "Hilo · 3
    // respuestas".
    _count = int(replies.size());
    // One timer per open sheet, started again at every build.
    if (!_timer) {
        _timer = _time.createTimer();
        _timer->setCallback([this] { _tick(); });
    }
    // Restarting puts the next check a full 900 ms after this build. Keeping the same timer also
    // matters when _tick() called here: replacing it would destroy the callback while it is
    // running.
    _timer->stop();
    _timer->setSingleShot(false);
    _timer->start(kThreadRefreshMs);
    emit changed();
}

// Compares only the number, so one answer gained and one lost between two ticks leave the rows as
// they are.
void ThreadSheetState::_tick()
{
    if (!_rootId || !_root)
        return;
    // Only a different number of answers rebuilds; an edit alone waits
    // for the next build.
    if (_irc.getReplyCount(_root->channel(), *_rootId) != _count)
        rebuild();
}

void ThreadSheetState::setText(const QString& text)
{
    // Setting the same text emits nothing, which keeps a two-way binding with the field from
    // echoing back.
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

void ThreadSheetState::_setError(const QString& error)
{
    if (_error == error)
        return;
    _error = error;
    emit changed();
}

bool ThreadSheetState::sendReply()
{
    if (!_rootId || !_root || _text.trimmed().isEmpty())
        return false;
    if (!_irc.replyToMessage(_root->channel(), *_rootId, _text.trimmed())) {
        // Nothing typed is lost: the text stays with the reason.
        _setError(kNotSentText);
        return false;
    }
    _setError(QString());
    setText(QString());
    // Rebuilt at once rather than at the next tick, and before the scroll request, so the jump to
    // the end applies to the fresh rows.
    rebuild();
    emit scrollToBottomRequested();
    return true;
}

void ThreadSheetState::close()
{
    // Taken before _rootId is reset, since isOpen() reads it.
    const bool wasOpen = isOpen();
    _timer.reset();
    _rootId.reset();
    _root.reset();
    _rows.clear();
    _count = 0;
    _error.clear();
    setText(QString());
    // With nothing open these signals are skipped, which lets open() call close() every time.
    if (wasOpen) {
        emit changed();
        emit openChanged();
        emit closeRequested();
    }
}
