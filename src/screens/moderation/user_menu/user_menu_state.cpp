/*
 * Builds the user menu for one nick and carries out the row that is chosen. open() turns away an
 * invalid nick and the own one, then copies what it reads from the providers into members, fills
 * the three row models and emits opened. activate() and activateActionRow() work from those
 * members and do nothing while the nick is still empty. Table actions go through _run, interactive
 * ones through the static sendAction, and whatever needs another part of the screen leaves as a
 * signal or a router request.
 */
#include "screens/moderation/user_menu/user_menu_state.h"

#include "models/irc_channel.h"
#include "models/robot_detection.h"
#include "providers/connection_state_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/irc_provider.h"
#include "providers/nick_display.h"
#include "providers/not_sent_text.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "services/action_looks.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "shell/requests/user_action_requests.h"

#include <QMetaEnum>

// --- rows -------------------------------------------------------------------------------

UserMenuRows::UserMenuRows(QObject* parent)
    : RowListModel({ { TitleRole, "title" },
                     { SubtitleRole, "subtitle" },
                     { IconRole, "icon" },
                     { EmojiRole, "emoji" },
                     { ColorRole, "color" },
                     { PrimaryTintRole, "primaryTint" },
                     { ActionRole, "action" },
                     { KeyRole, "key" } },
                   parent)
{
}

QVariant UserMenuRows::rowData(int i, int role) const
{
    // QList::at requires a valid index, so i must lie within the current rows.
    const Row& r = _rows.at(i);
    switch (role) {
    case TitleRole:
        return r.title;
    case SubtitleRole:
        return r.subtitle;
    case IconRole:
        return r.icon;
    case EmojiRole:
        return r.emoji;
    case ColorRole:
        return r.color;
    case PrimaryTintRole:
        return r.primaryTint;
    case ActionRole:
        return r.action;
    case KeyRole:
        return r.key;
    default:
        return {};
    }
}

void UserMenuRows::setRows(QList<Row> rows)
{
    // Rows without a key are named after their action ("whois").
    const QMetaEnum actions = QMetaEnum::fromType<UserMenuState::Action>();
    // Fills in missing keys before the model is touched: NewCustomAction becomes
    // "newCustomAction". valueToKey gives null for a number outside the enum; the key then stays
    // empty, and the check below keeps row.key[0] from reading an empty string.
    for (Row& row : rows) {
        if (row.key.isEmpty()) {
            row.key = QString::fromLatin1(actions.valueToKey(row.action));
            if (!row.key.isEmpty())
                row.key[0] = row.key[0].toLower();
        }
    }
    // The list is swapped between begin and end, so views drop their old rows and read the new
    // ones as a whole.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// --- the menu ---------------------------------------------------------------------------

namespace {

// fromRgb ignores the alpha bits and makes the colour opaque, so six hex digits are enough here.
const QColor kOrange = QColor::fromRgb(0xFF9800);
const QColor kPurple = QColor::fromRgb(0x9C27B0);
const QColor kBlue = QColor::fromRgb(0x2196F3);
const QColor kTeal = QColor::fromRgb(0x009688);
const QColor kGold = QColor::fromRgb(0xFFC107);
const QColor kRed = QColor::fromRgb(0xF44336);
const QColor kGreen = QColor::fromRgb(0x4CAF50);

using Row = UserMenuRows::Row;
using A = UserMenuState;

// Leaves emoji and key empty; setRows later derives the key from the action.
Row option(const QString& title, const QString& subtitle, const QString& icon, const QColor& color, int action,
           bool primaryTint = false)
{
    Row row;
    row.title = title;
    row.subtitle = subtitle;
    row.icon = icon;
    row.color = color;
    row.action = action;
    row.primaryTint = primaryTint;
    return row;
}

// A row of an action of the action table: its label and icon are the table's.
Row tableOption(user_actions::Action action, const QString& subtitle, const QColor& color, int menuAction,
                bool primaryTint = false)
{
    const user_actions::ActionRow& info = user_actions::actionRow(action);
    return option(info.label, subtitle, info.icon, color, menuAction, primaryTint);
}

// A row of the actions group.
Row actionRow(const QString& title, const QString& emoji, const QString& icon, const QColor& color, int action,
              const QString& key = QString())
{
    // The subtitle and primaryTint keep their defaults. Rows of SendAction need a key of their
    // own, since they share one action and would otherwise all be named "sendAction".
    Row row;
    row.title = title;
    row.emoji = emoji;
    row.icon = icon;
    row.color = color;
    row.action = action;
    row.key = key;
    return row;
}

QList<Row> optionRows()
{
    // The order here is the order of the rows in the model. It can change freely, because
    // activate() goes by the action a row carries and not by its place.
    return {
        tableOption(user_actions::Action::PrivateMessage, QStringLiteral("Abrir conversación privada"), kOrange,
                    A::PrivateMessage, true),
        option(QStringLiteral("Ver perfil"), QStringLiteral("Ver información completa del usuario"),
               QStringLiteral("person"), kPurple, A::ViewProfile),
        option(QStringLiteral("Borrar Historial del Privado"),
               QStringLiteral("Eliminar todos los mensajes guardados de esta conversación"),
               QStringLiteral("delete_sweep"), kOrange, A::ClearPrivateHistory),
        tableOption(user_actions::Action::Whois, QStringLiteral("Solicitar información del usuario"), kBlue, A::Whois),
        option(QStringLiteral("Acciones"), QStringLiteral("Enviar una acción interactiva"),
               QStringLiteral("local_fire_department"), kTeal, A::Actions),
        tableOption(user_actions::Action::SendGift, QStringLiteral("Enviar un regalo virtual a este usuario"), kGold,
                    A::Gift),
        tableOption(user_actions::Action::Ignore, QStringLiteral("Ignorar mensajes de este usuario"), kRed, A::Ignore),
        tableOption(user_actions::Action::Unignore, QStringLiteral("Dejar de ignorar mensajes de este usuario"), kGreen,
                    A::Unignore),
    };
}

QList<Row> moderationRowList()
{
    // Each action listed here lies between Kick and Topic in the Action enum, which is the range
    // activate() guards. A new moderation row needs its enum value inside that range too.
    return {
        tableOption(user_actions::Action::Kick, QStringLiteral("Expulsar usuario del canal"), kOrange, A::Kick),
        tableOption(user_actions::Action::Ban, QStringLiteral("Banear usuario del canal"), kRed, A::Ban),
        tableOption(user_actions::Action::Unban, QStringLiteral("Quitar ban del usuario"), kGreen, A::Unban),
        tableOption(user_actions::Action::Op, QStringLiteral("Dar privilegios de operador"), kBlue, A::Op),
        tableOption(user_actions::Action::Deop, QStringLiteral("Quitar privilegios de operador"), kPurple, A::Deop),
        tableOption(user_actions::Action::Halfop, QStringLiteral("Dar privilegios de halfop"), kOrange, A::Halfop),
        tableOption(user_actions::Action::Dehalfop, QStringLiteral("Quitar privilegios de halfop"), kOrange, A::Dehalfop),
        tableOption(user_actions::Action::Voice, QStringLiteral("Dar privilegios de voz"), kGreen, A::Voice),
        tableOption(user_actions::Action::Devoice, QStringLiteral("Quitar privilegios de voz"), kGreen, A::Devoice),
        tableOption(user_actions::Action::Topic, QStringLiteral("Cambiar el topic del canal"), kTeal, A::Topic),
    };
}

} // namespace

// The three models are members that also have this object as parent. They are destroyed before the
// QObject base, and each takes itself off the parent's child list, so none is deleted twice.
UserMenuState::UserMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _rows(this)
    , _actionRows(this)
    , _moderationRows(this)
{
}

QString UserMenuState::upperFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// Both refusals come before any member is written, so after a false return the nick, channel and
// rows of the previous opening are still in place.
bool UserMenuState::open(const QString& nick)
{
    // A nick reaches the menu from server lines; one that is not a single
    // word would make every row's line wrong, so no row is offered.
    if (!IRCService::isCommandWord(nick, true)) {
        _snack(kInvalidNickText);
        return false;
    }
    // An unset or empty own nick matches nobody, and the menu goes on to open. Case is ignored, so
    // "ana" is still the own nick of "Ana".
    const std::optional<QString> ownNick = _scope.read(currentNicknameProvider).state();
    if (ownNick && !ownNick->isEmpty() && ownNick->compare(nick, Qt::CaseInsensitive) == 0) {
        // The own nick gets the own-profile menu instead.
        _scope.read(shellRouterProvider).request(shell::OpenProfileMenu { nick });
        return false;
    }

    const auto& conversations = _scope.read(channelsProvider).state();
    const std::optional<QString> current = _scope.read(currentChannelProvider).state();
    const QList<CustomRobot>& robots = _scope.read(customRobotsProvider).state();

    _nick = nick;
    _nickColor = displayColorForNick(nick, _scope);
    // Cleared first because the object is reused: without a conversation on screen, or with one
    // that is not in the list, the nick counts as no robot.
    _robot = false;
    _robotIcon.clear();
    if (current) {
        if (const auto it = conversations.find(*current); it != conversations.end())
            _robot = it->second.isRobot(nick, robots);
    }
    if (_robot) {
        // The first robot whose nick matches gives the icon. A nick that isRobot accepts without a
        // match in this list keeps the icon empty.
        for (const CustomRobot& r : robots) {
            if (r.nick().compare(nick, Qt::CaseInsensitive) == 0) {
                _robotIcon = r.icon();
                break;
            }
        }
    }

    // The channel is set only together with _showModeration, so a filled _channel means the block
    // is showing; _run relies on this. Whether Op is offered decides for the whole block, not row
    // by row.
    _channel.clear();
    _showModeration = false;
    if (current && user_actions::offered(_scope, user_actions::Action::Op, { nick, *current })) {
        _showModeration = true;
        _channel = *current;
    }

    // The row list, the names and the emojis grow in step, one entry each per row, because
    // activateActionRow uses one index for all three. With two built-in actions and one custom,
    // rows 0 and 1 are built-in, 2 is the divider, 3 is "custom0" and 4 is "Personalizada...". The
    // divider and the last row therefore add empty strings.
    _actionNames.clear();
    _actionEmojis.clear();
    QList<Row> actions;
    for (const auto& [key, look] : chat_events::actionLooks()) {
        actions << actionRow(upperFirst(look.text), look.emoji, {}, look.color, SendAction, key);
        // The name is the table's key, not the title shown in the row; it is what the snack bar
        // says after sending.
        _actionNames << key;
        _actionEmojis << look.emoji;
    }
    actions << actionRow({}, {}, {}, {}, Divider);
    _actionNames << QString();
    _actionEmojis << QString();
    int customIndex = 0;
    for (const CustomAction& custom : _scope.read(notificationSettingsProvider).state().customActions) {
        // The key is numbered by position, so two custom actions with the same label still get
        // different keys.
        actions << actionRow(custom.label(), custom.emoji(), {}, {}, SendAction,
                             QStringLiteral("custom") + QString::number(customIndex++));
        _actionNames << custom.label();
        _actionEmojis << custom.emoji();
    }
    actions << actionRow(QStringLiteral("Personalizada..."), {}, QStringLiteral("add_circle"), kTeal, NewCustomAction);
    _actionNames << QString();
    _actionEmojis << QString();

    _rows.setRows(optionRows());
    _actionRows.setRows(actions);
    // An empty list is set when the block is hidden, so the rows of an earlier opening do not
    // linger.
    _moderationRows.setRows(_showModeration ? moderationRowList() : QList<Row> {});
    // Each opening starts with the group folded. opened comes last because it is the notify signal
    // of the nick, robot and channel properties: bindings read them again at that moment and must
    // find everything filled in.
    setActionsExpanded(false);
    emit opened();
    return true;
}

void UserMenuState::setActionsExpanded(bool expanded)
{
    // Without this check, setting the same value again would emit a change that did not happen.
    if (expanded == _actionsExpanded)
        return;
    _actionsExpanded = expanded;
    emit actionsExpandedChanged();
}

void UserMenuState::_run(user_actions::Action action)
{
    // A channel action acts on the moderation block's channel; the others
    // are taken in the conversation on screen.
    const QString conversation
        = _channel.isEmpty() ? _scope.read(currentChannelProvider).state().value_or(QString()) : _channel;
    const user_actions::Outcome outcome = shell::runUserAction(_scope, action, { _nick, conversation });
    // Long outcome texts stay for 3000 ms, the others for 2000 ms.
    _snack(outcome.text, outcome.longText() ? kBotSnackMs : kSnackMs);
}

void UserMenuState::activate(int action)
{
    // The nick is empty until an open() has succeeded, so there is nobody to act on yet.
    if (_nick.isEmpty())
        return;
    // The one action here that leaves the sheet open: it only folds or unfolds the group.
    if (action == Actions) {
        setActionsExpanded(!_actionsExpanded);
        return;
    }
    // Relies on the enum order: Kick to Topic must stay contiguous, with no other action among
    // them. The number comes from outside, so a moderation action is refused here when the block
    // was not offered at opening.
    const bool moderation = action >= Kick && action <= Topic;
    if (moderation && !_showModeration)
        return;
    // A dialog is asked for first, so that the sheet, as it goes, knows it
    // has one to open after it.
    switch (action) {
    case Kick:
        emit kickDialogRequested(_channel, _nick);
        emit closeRequested();
        return;
    case Ban:
        emit banDialogRequested(_channel, _nick);
        emit closeRequested();
        return;
    case Topic:
        emit topicDialogRequested(_channel);
        emit closeRequested();
        return;
    default:
        break;
    }
    // From here on the close request goes out before the action runs. The members are not cleared
    // by it, so _nick and _channel still serve the calls below.
    emit closeRequested();

    shell::Router& router = _scope.read(shellRouterProvider);
    switch (action) {
    case PrivateMessage:
        emit privateConversationRequested(_nick);
        break;
    case ViewProfile:
        router.request(shell::OpenUserProfile { _nick });
        break;
    case ClearPrivateHistory:
        router.request(shell::OpenClearPrivateHistory { _nick });
        break;
    case Whois:
        _run(user_actions::Action::Whois);
        break;
    case Gift:
        emit giftPickerRequested(_nick);
        break;
    case Ignore:
        _run(user_actions::Action::Ignore);
        break;
    case Unignore:
        _run(user_actions::Action::Unignore);
        break;
    case Unban:
        _run(user_actions::Action::Unban);
        break;
    case Op:
        _run(user_actions::Action::Op);
        break;
    case Deop:
        _run(user_actions::Action::Deop);
        break;
    case Halfop:
        _run(user_actions::Action::Halfop);
        break;
    case Dehalfop:
        _run(user_actions::Action::Dehalfop);
        break;
    case Voice:
        _run(user_actions::Action::Voice);
        break;
    case Devoice:
        _run(user_actions::Action::Devoice);
        break;
    // SendAction, NewCustomAction, Divider and unknown numbers end here: the sheet has been asked
    // to close and nothing else happens. The rows of the actions group belong to
    // activateActionRow.
    default:
        break;
    }
}

void UserMenuState::activateActionRow(int row)
{
    const QList<Row>& rows = _actionRows.rows();
    // The range check guards the lookups in the rows, the names and the emojis alike, as all three
    // have the same length.
    if (_nick.isEmpty() || row < 0 || row >= rows.size())
        return;
    const int action = rows.at(row).action;
    if (action == NewCustomAction) {
        emit customActionDialogRequested(_nick);
        emit closeRequested();
        return;
    }
    // This leaves out the divider: pressing it neither sends anything nor closes the menu.
    if (action != SendAction)
        return;
    emit closeRequested();
    // Without a conversation nothing is said. A sent "kiss" for Ana reads "kiss enviado a Ana"
    // followed by the emoji.
    switch (sendAction(_scope, _nick, _actionEmojis.at(row))) {
    case SendResult::NoTarget:
        break;
    case SendResult::Sent:
        _snack(_actionNames.at(row) + QStringLiteral(" enviado a ") + _nick + QLatin1Char(' ') + _actionEmojis.at(row));
        break;
    case SendResult::NotSent:
        _snack(kNotSentText);
        break;
    }
}

void UserMenuState::openBanList()
{
    // Unlike the rows, this emits no close request, so the menu stays open beneath the list.
    if (!_showModeration || _channel.isEmpty())
        return;
    _scope.read(shellRouterProvider).request(shell::OpenBanList { _channel });
}

std::optional<QString> UserMenuState::actionTarget(const std::optional<QString>& current,
                                                   const std::optional<QString>& engineCurrent, const QString& nick,
                                                   const std::function<bool(const QString&)>& isChannel)
{
    // The engine's conversation counts only when current is unset. A current that is set but empty
    // does not fall back to it and gives no target.
    const std::optional<QString>& conversation = current ? current : engineCurrent;
    if (!conversation || conversation->isEmpty())
        return std::nullopt;
    // From a private conversation the action goes to the user it was meant
    // for, not to the conversation's peer.
    return isChannel(*conversation) ? *conversation : nick;
}

// Static and given its nick, so the custom action dialog can send without an open menu. The target
// is settled first: without a conversation the result is NoTarget, even for an invalid nick.
UserMenuState::SendResult UserMenuState::sendAction(ProviderScope& scope, const QString& nick, const QString& emoji)
{
    IRCService& engine = scope.read(ircServiceProvider);
    const std::optional<QString> target
        = actionTarget(scope.read(currentChannelProvider).state(), engine.currentChannel(), nick,
                       [&engine](const QString& name) { return engine.isChannelName(name); });
    if (!target)
        return SendResult::NoTarget;
    // Checked here as well because callers other than the menu have not passed through open().
    // Trimming serves the blank test alone; the emoji is sent as it was given.
    if (!IRCService::isCommandWord(nick, true) || emoji.trimmed().isEmpty())
        return SendResult::NotSent;
    return engine.sendActionToUser(*target, emoji, nick) ? SendResult::Sent : SendResult::NotSent;
}
