/*
 * Works out what the bar above a conversation shows and carries out its tools. The channel map,
 * the translation switches, the own nick and the IRC-operator status flow through _compute into
 * one snapshot, _shown, which most getters read and _refresh replaces only when it differs. Until
 * setConversation names a conversation the form stays empty. The tools work on the current
 * conversation, partly through the shell router, and report back as snack bar signals. The two
 * dialogs keep their own copy of the key or channel taken on opening, so switching conversation
 * does not change them.
 */
#include "screens/chat/topic/topic_bar_state.h"

#include "models/irc_channel.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/not_sent_text.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "services/moderation_rights.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "shell/requests/user_action_requests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

QVariantMap menuRow(const QString& label, const QString& value, const QString& icon)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("value"), value }, { QStringLiteral("icon"), icon } };
}

} // namespace

// Computes nothing yet: _shown keeps its defaults, which equal what _compute gives for an empty
// conversation, so an early notification changes nothing.
TopicBarState::TopicBarState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _shell(scope.read(shellRouterProvider))
{
    // The cast yields null when there is no application object or only a QCoreApplication, as in a
    // test without a window; the text is then dropped.
    _writeClipboard = [](const QString& text) {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
    };
    // Topic, modes, key and members of any conversation; recomputing is a
    // lookup and a few comparisons, and only a visible difference is told.
    connect(&scope.read(channelsProvider), &NotifierBase::changed, this, &TopicBarState::_refresh);
    connect(&scope.read(translationEnabledChannelsProvider), &NotifierBase::changed, this, &TopicBarState::_refresh);
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, &TopicBarState::_refresh);
    // Unlike the connections above, this listener is tied to a handle, which the destructor gives
    // back because the callback captures this.
    _ircOpHandle = _irc.addIRCOpListener([this] { _refresh(); }, this);
}

TopicBarState::~TopicBarState() { _irc.removeIRCOpListener(_ircOpHandle); }

void TopicBarState::setConversation(const QString& conversation)
{
    if (conversation == _conversation)
        return;
    _conversation = conversation;
    // Stored and announced without the comparison _refresh makes. Moving from "#a" to "#b", both
    // without a topic, can give two equal snapshots, yet the conversation property has changed and
    // QML must hear of it.
    _shown = _compute();
    emit changed();
}

// --- decisions ------------------------------------------------------------------

QString TopicBarState::formFor(const QString& conversation, const std::optional<QString>& topic, QStringView chanTypes)
{
    if (conversation.isEmpty())
        return QString();
    // An empty topic counts as none, so a channel whose topic is "" gets form B.
    const bool hasTopic = topic && !topic->isEmpty();
    // With the default channel prefixes, "#chat" with topic "Hi" gives A and without one B; the
    // nick "ana" gives C, but A if her record carries a topic.
    if (irc::isChannelName(conversation, chanTypes) || hasTopic)
        return hasTopic ? QStringLiteral("A") : QStringLiteral("B");
    return QStringLiteral("C");
}

const IRCChannel* TopicBarState::findRecord(const std::map<QString, IRCChannel>& conversations, const QString& name)
{
    return findChannelRecord(conversations, name);
}

bool TopicBarState::isCurrentUserModerator(const QString& channel, const IRCChannel* record,
                                           const std::optional<QString>& ownNick, bool isIrcOperator,
                                           QStringView chanTypes)
{
    return moderatesChannel(channel, record, ownNick, isIrcOperator, chanTypes);
}

bool TopicBarState::channelHasKey(const IRCChannel* record)
{
    if (!record)
        return false;
    // Either sign is enough: mode "k" may be set while the key text itself is unknown, and the key
    // dialog then shows its placeholder text.
    return record->key().has_value() || record->hasChannelMode(QStringLiteral("k"));
}

QString TopicBarState::clearChannelHistoryText(const QString& channel)
{
    return QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes guardados del canal ") + channel
        + QStringLiteral("? Esta acción no se puede deshacer.");
}

// --- what the bar shows ---------------------------------------------------------------

const IRCChannel* TopicBarState::_record() const
{
    return findRecord(_scope.read(channelsProvider).state(), _conversation);
}

// Builds the snapshot from current state without touching _shown, so _refresh can compare the two.
// Fields that do not belong to the form keep their defaults and cannot cause a false difference.
TopicBarState::Shown TopicBarState::_compute() const
{
    Shown s;
    const IRCChannel* record = _record();
    const std::optional<QString> topic = record ? record->topic() : std::nullopt;
    s.form = formFor(_conversation, topic, _irc.chanTypes());
    if (s.form.isEmpty())
        return s;
    const QString lower = _conversation.toLower();
    const bool channel = _irc.isChannelName(_conversation);
    // Form A comes only from a non-empty topic, so the optional holds a value here.
    if (s.form == u'A')
        s.topic = *topic;
    if (s.form != u'C')
        s.translationBadge = _scope.read(translationEnabledChannelsProvider).state().contains(lower);
    // Form A can also be a private conversation with a topic, hence the extra channel test before
    // the badge, key and moderation checks.
    if (s.form == u'A' && channel) {
        s.officialBadge = lower == kOfficialChannel;
        s.keyButton = channelHasKey(_irc.channel(lower));
        s.moderationMenu = isCurrentUserModerator(_conversation, record, _scope.read(currentNicknameProvider).state(),
                                                  _irc.isIRCOp(), _irc.chanTypes());
    }
    // No connection made in the constructor follows the ignore list, so toggleIgnore calls
    // _refresh itself to bring this up to date.
    if (s.form == u'C')
        s.peerIgnored = _irc.isUserIgnored(_conversation);
    return s;
}

void TopicBarState::_refresh()
{
    Shown next = _compute();
    if (next == _shown)
        return;
    _shown = std::move(next);
    emit changed();
}

QString TopicBarState::clearHistoryTooltip() const
{
    return _irc.isChannelName(_conversation) ? QStringLiteral("Borrar historial del canal")
                                             : QStringLiteral("Borrar historial del privado");
}

// --- input -----------------------------------------------------------------------------

QVariantList TopicBarState::moderationMenuItems() const
{
    QVariantList rows { menuRow(QStringLiteral("Modos del canal"), QStringLiteral("modes"), QStringLiteral("tune")),
                        menuRow(QStringLiteral("Lista de baneados"), QStringLiteral("bans"), QStringLiteral("block")) };
    // Asked of the engine at the moment of the call rather than read from _shown, so the row
    // matches the key state as the menu opens.
    if (_irc.isChannelName(_conversation) && channelHasKey(_irc.channel(_conversation.toLower())))
        rows << menuRow(QStringLiteral("Ver clave de la sala"), QStringLiteral("key"), QStringLiteral("vpn_key"));
    return rows;
}

void TopicBarState::chooseModerationItem(const QString& value)
{
    if (!_irc.isChannelName(_conversation))
        return;
    if (value == u"key") {
        openKeyDialog();
        return;
    }
    // The ban list is the chat screen's own view: it opens over the screen
    // that shows this bar.
    if (value == u"bans") {
        _shell.offer(shell::OpenBanList { _conversation });
        return;
    }
    // A value that is none of the three rows is ignored.
    if (value != u"modes")
        return;
    _shell.request(shell::OpenChannelModes { _conversation });
}

void TopicBarState::openKeyDialog()
{
    if (!_irc.isChannelName(_conversation))
        return;
    const IRCChannel* record = _irc.channel(_conversation.toLower());
    // Title and key are filled in and announced before the dialog is requested, so it opens with
    // the new text instead of the previous channel's.
    _keyDialogTitle = QStringLiteral("Clave de ") + _conversation;
    _keyDialogKey = record && record->key() ? *record->key() : QString();
    emit keyDialogChanged();
    emit keyDialogRequested();
}

void TopicBarState::copyKey()
{
    // Without a stored key there is nothing to copy, and no confirmation appears either.
    if (_keyDialogKey.isEmpty())
        return;
    // setClipboardWriter may have installed an empty function, and calling one would throw.
    if (_writeClipboard)
        _writeClipboard(_keyDialogKey);
    _snack(kKeyCopiedText, kSnackMs, QStringLiteral("content_copy"));
}

void TopicBarState::sendMassScare()
{
    // Only a conversation takes the scare, never a service tab.
    if (_conversation.isEmpty() || _conversation.startsWith(QLatin1Char('@')))
        return;
    // The router's answer decides the message: success is told only when the offer was taken.
    if (_shell.offer(shell::SendMassScare { _conversation }))
        _snack(kMassScareSentText, kSnackMs, QStringLiteral("sentiment_very_satisfied"));
    else
        _snack(kMassScareNotSentText, kSnackMs, QStringLiteral("info"));
}

void TopicBarState::requestClearHistory()
{
    if (_conversation.isEmpty())
        return;
    if (_irc.isChannelName(_conversation)) {
        requestClearChannelHistory(_conversation);
        return;
    }
    // The confirmation is the moderation layer's, up while the screen is.
    _shell.offer(shell::OpenClearPrivateHistory { _conversation });
}

void TopicBarState::requestClearChannelHistory(const QString& channel)
{
    if (channel.trimmed().isEmpty() || !_irc.isChannelName(channel))
        return;
    // Remembered because the answer comes later through confirmClearChannelHistory, which must
    // clear the channel named in the dialog even if another conversation is on screen by then.
    _clearDialogChannel = channel;
    emit clearDialogChanged();
    emit clearChannelHistoryDialogRequested();
}

void TopicBarState::confirmClearChannelHistory()
{
    // A local copy, so the success text still names the cleared channel if a slot of
    // channelHistoryCleared starts another confirmation.
    const QString channel = _clearDialogChannel;
    if (!_irc.isChannelName(channel))
        return;
    // A returned value is the error text; an empty optional means success. On failure
    // channelHistoryCleared is not emitted, so listeners keep what they have loaded.
    const std::optional<QString> failure = _scope.read(messagesProvider).clearChannelHistory(channel);
    if (failure) {
        _snack(QStringLiteral("Error al borrar historial: ") + *failure, kClearResultSnackMs, QStringLiteral("error"),
               kErrorColor);
        return;
    }
    emit channelHistoryCleared(channel.toLower());
    _snack(QStringLiteral("Historial del canal ") + channel + QStringLiteral(" eliminado correctamente"),
           kClearResultSnackMs, QStringLiteral("check_circle"), kSuccessColor);
}

void TopicBarState::requestWhois()
{
    if (_conversation.isEmpty() || _irc.isChannelName(_conversation))
        return;
    _runAction(user_actions::Action::Whois);
}

void TopicBarState::toggleIgnore()
{
    // Only form C fills in peerIgnored; in another form its default false would always choose
    // Ignore.
    if (_shown.form != u'C')
        return;
    // The toggle acts by what it shows, and shows the new state.
    if (_runAction(_shown.peerIgnored ? user_actions::Action::Unignore : user_actions::Action::Ignore))
        _refresh();
}

// The conversation name is passed twice because in a private conversation it is also the peer's
// nick. The result tells toggleIgnore whether to refresh.
bool TopicBarState::_runAction(user_actions::Action action)
{
    // Taken in the private conversation with the peer; nothing written is
    // never confirmed, and no window waits for an answer that cannot come.
    const user_actions::Outcome outcome
        = shell::runUserAction(_scope, action, { _conversation, _conversation });
    // A written action shows its text for 2000 ms without an icon; a refusal gets the info icon
    // and stays 3000 ms when the outcome marks its text as long.
    if (outcome.written())
        _snack(outcome.text, kSnackMs);
    else
        _snack(outcome.text, outcome.longText() ? kLongSnackMs : kSnackMs, QStringLiteral("info"));
    return outcome.written();
}

void TopicBarState::_snack(const QString& text, int durationMs, const QString& icon, const QString& color)
{
    emit snackBarRequested(text, durationMs, icon, color);
}
