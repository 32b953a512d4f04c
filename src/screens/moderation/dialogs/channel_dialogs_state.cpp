/*
 * Runs the kick, ban and topic dialogs as one state machine in which `_kind` says which dialog is
 * open and `None` means closed. The three open methods funnel into `_open`, which fills the shared
 * fields and then asks the QML to appear. `confirm` sends according to `_kind`: on success
 * `_finish` closes and shows the snack bar, on failure the fields stay and `error` is set. The
 * title, label and hint texts are derived from `_kind` on each read, so `changed` has to follow
 * every change of it.
 */
#include "channel_dialogs_state.h"

#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "shell/requests/user_action_requests.h"

#include <algorithm>

namespace {

// "<verb> <nick> (razón: <reason>)..." or, without a reason, "<verb> <nick>...".
QString withReason(const QString& verb, const QString& nick, const QString& reason)
{
    // The verb must bring its own trailing space: "Baneando ", "ana" and "spam" give "Baneando ana
    // (razón: spam)...".
    QString text = verb + nick;
    if (!reason.isEmpty())
        text += QStringLiteral(" (razón: ") + reason + QLatin1Char(')');
    return text + QStringLiteral("...");
}

} // namespace

ChannelDialogsState::ChannelDialogsState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
{
}

QString ChannelDialogsState::topicPrefill(const ConversationStore::Map& channels, const QString& channel)
{
    // A linear search instead of a key lookup, because the letter case of the key may differ from
    // the caller's: "#Chat" finds "#chat".
    const auto found = std::find_if(channels.begin(), channels.end(), [&](const auto& entry) {
        return entry.first.compare(channel, Qt::CaseInsensitive) == 0;
    });
    if (found == channels.end())
        return QString();
    // An entry without a topic and a missing entry look the same to the caller, an empty string.
    return found->second.topic().value_or(QString());
}

QString ChannelDialogsState::oneLineTopic(const QString& topic)
{
    QString out = topic.trimmed();
    // The pair goes first so that it becomes one space: "a\r\nb" gives "a b", whereas replacing
    // the single characters first would give two spaces.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

bool ChannelDialogsState::openKick(const QString& channel, const QString& nick)
{
    return _open(Kind::Kick, channel, nick, QString());
}

bool ChannelDialogsState::openBan(const QString& channel, const QString& nick)
{
    return _open(Kind::Ban, channel, nick, QString());
}

bool ChannelDialogsState::openTopic(const QString& channel)
{
    // Checked here as well as in `_open`, so a blank channel never reaches the lookup of the
    // stored topic.
    if (channel.trimmed().isEmpty())
        return false;
    return _open(Kind::Topic, channel, QString(), topicPrefill(_scope.read(channelsProvider).state(), channel));
}

bool ChannelDialogsState::_open(Kind kind, const QString& channel, const QString& nick, const QString& text)
{
    // The topic dialog has no nick, so only kick and ban require one. The trim serves the test
    // alone; channel and nick are stored as given.
    if (channel.trimmed().isEmpty() || (kind != Kind::Topic && nick.trimmed().isEmpty()))
        return false;
    _kind = kind;
    _channel = channel;
    _nick = nick;
    _text = text;
    _error.clear();
    emit changed();
    emit textChanged();
    // Comes last, so the dialog appears with its fields, text and cleared error already announced.
    emit openRequested();
    return true;
}

void ChannelDialogsState::setText(const QString& text)
{
    // Stops the echo of a two-way binding, where the field writes back the text it was just given.
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
}

bool ChannelDialogsState::confirm()
{
    // In this switch `return` means the outcome is settled, while `break` means nothing was
    // written and leads to the shared error below the switch.
    const QString value = _text.trimmed();
    switch (_kind) {
    case Kind::None:
        return false;
    case Kind::Kick: {
        const user_actions::Outcome outcome
            = shell::runUserAction(_scope, user_actions::Action::Kick, { _nick, _channel, value });
        if (!outcome.written())
            break;
        // The snack text comes from the outcome, so it does not depend on the fields that
        // `_finish` is about to clear.
        _finish(outcome.text);
        return true;
    }
    case Kind::Ban:
        // The reason is the moderator's note: the ban line has no place
        // for it.
        if (!_irc.banUser(_channel, _nick))
            break;
        // The message is built in full before `_finish` runs, because closing empties `_nick` and
        // `_text`.
        _finish(withReason(QStringLiteral("Baneando "), _nick, value));
        return true;
    case Kind::Topic: {
        const QString topic = oneLineTopic(value);
        // A topic made only of blanks or line breaks ends here without a signal, and the dialog
        // stays open.
        if (topic.isEmpty())
            return false;
        const user_actions::Outcome outcome
            = shell::runUserAction(_scope, user_actions::Action::Topic, { QString(), _channel, topic });
        if (!outcome.written())
            break;
        _finish(outcome.text);
        return true;
    }
    }
    // Kind, channel, nick and text are left alone, so the user can confirm again without retyping.
    _error = kNotSentText;
    emit changed();
    return false;
}

// The dialog goes first and the snack bar follows. `snack` must not refer to one of this object's
// own fields, since `close` clears them before the text is used.
void ChannelDialogsState::_finish(const QString& snack)
{
    close();
    emit snackBarRequested(snack, kSnackMs, QString(), QString());
}

void ChannelDialogsState::close()
{
    // Makes a repeated close harmless: if the QML reports its own closing back after
    // `closeRequested`, the second call finds `None` and emits nothing.
    if (_kind == Kind::None)
        return;
    _kind = Kind::None;
    _channel.clear();
    _nick.clear();
    _text.clear();
    _error.clear();
    emit changed();
    emit textChanged();
    emit closeRequested();
}

QString ChannelDialogsState::title() const
{
    // With no dialog open this and the other text getters return an empty string, which is what
    // bindings see after `close`.
    switch (_kind) {
    case Kind::Kick:
        return QStringLiteral("Expulsar usuario");
    case Kind::Ban:
        return QStringLiteral("Banear usuario");
    case Kind::Topic:
        return QStringLiteral("Cambiar Topic");
    case Kind::None:
        break;
    }
    return QString();
}

// Names the target under the title: the nick for kick and ban, the channel for the topic.
QString ChannelDialogsState::line() const
{
    switch (_kind) {
    case Kind::Kick:
        return QStringLiteral("Expulsar a ") + _nick + QStringLiteral(" del canal");
    case Kind::Ban:
        return QStringLiteral("Banear a ") + _nick + QStringLiteral(" del canal");
    case Kind::Topic:
        return QStringLiteral("Canal: ") + _channel;
    case Kind::None:
        break;
    }
    return QString();
}

QString ChannelDialogsState::fieldLabel() const
{
    switch (_kind) {
    case Kind::Kick:
    case Kind::Ban:
        return QStringLiteral("Razón (opcional)");
    case Kind::Topic:
        return QStringLiteral("Nuevo topic");
    case Kind::None:
        break;
    }
    return QString();
}

QString ChannelDialogsState::fieldHint() const
{
    switch (_kind) {
    case Kind::Kick:
        return QStringLiteral("Razón de la expulsión");
    case Kind::Ban:
        return QStringLiteral("Razón del ban");
    case Kind::Topic:
        return QStringLiteral("Escribe el nuevo topic del canal");
    case Kind::None:
        break;
    }
    return QString();
}

QString ChannelDialogsState::confirmText() const
{
    switch (_kind) {
    case Kind::Kick:
        return QStringLiteral("Expulsar");
    case Kind::Ban:
        return QStringLiteral("Banear");
    case Kind::Topic:
        return QStringLiteral("Cambiar");
    case Kind::None:
        break;
    }
    return QString();
}
