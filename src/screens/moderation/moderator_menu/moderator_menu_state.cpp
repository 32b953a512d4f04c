/*
 * Decides whether the own user may moderate one channel, builds the menu rows for one target nick
 * there and carries out the chosen row. Setting the channel or target, and the engine's listeners,
 * all end in refresh(), which looks up the own prefix, stores the gate and replaces the rows. The
 * word of a chosen row goes to handleAction(), which either asks QML for a dialog or the ban list,
 * or runs the action through the shell and shows its outcome. The two dialogs come back through
 * kick() and sendChanServ(), whose result tells QML whether the line was written.
 */
#include "moderator_menu_state.h"

#include "models/irc_channel.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/user_actions.h"
#include "services/irc/irc_service.h"
#include "shell/requests/user_action_requests.h"

namespace {

// Own prefixes that moderate a channel, and those of its founders. An
// owner ("~") ranks above the founder and gets everything a founder gets.
bool isModeratingPrefix(const QString& prefix)
{
    // The whole prefix must equal one entry, so "+" and an empty prefix do not moderate. A prefix
    // added to the founders' list below must stand here too, because refresh() builds no rows for
    // a founder who is not also a moderator.
    static const QStringList prefixes { QStringLiteral("~"), QStringLiteral("&"), QStringLiteral("!"),
                                        QStringLiteral("@"), QStringLiteral("%") };
    return prefixes.contains(prefix);
}

bool isFoundingPrefix(const QString& prefix)
{
    // "@" and "%" are left out: such users get the menu, but without the ChanServ group and with
    // the Deop row disabled.
    static const QStringList prefixes { QStringLiteral("~"), QStringLiteral("&"), QStringLiteral("!") };
    return prefixes.contains(prefix);
}

ModeratorMenuItem menuAction(const QString& label, const QString& action, const QString& icon,
                             const QString& tone = QString())
{
    // The fields not set here keep their defaults: the row is enabled, is no divider and has a
    // plain label. _buildItems changes the operator row afterwards.
    ModeratorMenuItem row;
    row.label = label;
    row.action = action;
    row.icon = icon;
    row.tone = tone;
    return row;
}

// An item of an action of the action table: its label, word and icon are the table's.
ModeratorMenuItem tableAction(user_actions::Action action, const QString& tone = QString())
{
    const user_actions::ActionRow& info = user_actions::actionRow(action);
    return menuAction(info.label, info.word, info.icon, tone);
}

ModeratorMenuItem menuDivider()
{
    // The action word stays empty, so actionAt() gives "" for a divider.
    ModeratorMenuItem row;
    row.isDivider = true;
    return row;
}

} // namespace

// --- items ---------------------------------------------------------------------

ModeratorMenuItems::ModeratorMenuItems(QObject* parent)
    : RowListModel({
                       { LabelRole, "label" },
                       { ActionRole, "word" },
                       { IconRole, "iconName" },
                       { ToneRole, "tone" },
                       { OrangeLabelRole, "orangeLabel" },
                       { EnabledRole, "itemEnabled" },
                       { IsDividerRole, "isDivider" },
                   },
                   parent)
{
}

QVariant ModeratorMenuItems::rowData(int i, int role) const
{
    // The index must be a valid row, since at() does no range handling of its own.
    const ModeratorMenuItem& it = _items.at(i);
    switch (role) {
    case LabelRole:
        return it.label;
    case ActionRole:
        return it.action;
    case IconRole:
        return it.icon;
    case ToneRole:
        return it.tone;
    case OrangeLabelRole:
        return it.orangeLabel;
    case EnabledRole:
        return it.enabled;
    case IsDividerRole:
        return it.isDivider;
    default:
        return {};
    }
}

QString ModeratorMenuItems::actionAt(int row) const
{
    // Unlike rowData, this can be called from QML with any number, so -1 or a row past the end
    // gives an empty word.
    return row >= 0 && row < _items.size() ? _items.at(row).action : QString();
}

void ModeratorMenuItems::setItems(const QList<ModeratorMenuItem>& items)
{
    // refresh() runs on each nick change, often with the same outcome. Comparing the lists first
    // spares the view a full reset, which would rebuild its delegates and lose its current item. A
    // field added to ModeratorMenuItem takes part through the defaulted operator==.
    if (items == _items)
        return;
    beginResetModel();
    _items = items;
    endResetModel();
}

// --- state ---------------------------------------------------------------------

ModeratorMenuState::ModeratorMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
{
    // A mode or nick change that reaches the engine shows in the gate.
    _irc.addUserListListener([this](const QString& conversation) {
        // The match is exact, so changes in other conversations are passed over.
        if (conversation == _channel)
            refresh();
    },
                             this);
    // The nick passed in is ignored: prefixes are looked up by nick, so a change of either the own
    // or the target's nick can alter the result.
    _irc.addNickChangeListener([this](const QString&) { refresh(); }, this);
    // If the own nick or the channel record is gone by then, _ownPrefix() finds nothing, the gate
    // closes and the rows are cleared.
    _irc.addDisconnectionListener([this] { refresh(); }, this);
}

void ModeratorMenuState::setChannel(const QString& channel)
{
    if (channel == _channel)
        return;
    // The new name is stored and announced before refresh(), so a handler of channelChanged still
    // sees the gate and rows of the previous channel.
    _channel = channel;
    emit channelChanged();
    refresh();
}

void ModeratorMenuState::setTargetNick(const QString& nick)
{
    if (nick == _targetNick)
        return;
    // The own prefix does not depend on the target, but the Op and Voice rows do, so the rows are
    // built again here as well.
    _targetNick = nick;
    emit targetNickChanged();
    refresh();
}

// The record is asked for on each call and no pointer to it is kept between refreshes. Both prefix
// lookups test it for null.
const IRCChannel* ModeratorMenuState::_record() const
{
    // The channel as the screen names its conversation: the exact key.
    return _channel.isEmpty() ? nullptr : _irc.channel(_channel);
}

std::optional<QString> ModeratorMenuState::_ownPrefix() const
{
    const IRCChannel* record = _record();
    const std::optional<QString>& own = _irc.currentNick();
    // None means that there is no channel record or no own nick to look up. _isModerator and
    // _isFounder read that as no rights.
    if (!record || !own || own->isEmpty())
        return std::nullopt;
    return record->getUserMode(*own);
}

std::optional<QString> ModeratorMenuState::_targetPrefix() const
{
    const IRCChannel* record = _record();
    // A blank target has no prefix, so the menu then offers Op and Voice, as it does for a user
    // without status.
    if (!record || _targetNick.trimmed().isEmpty())
        return std::nullopt;
    return record->getUserMode(_targetNick.trimmed());
}

bool ModeratorMenuState::_isModerator() const
{
    const std::optional<QString> prefix = _ownPrefix();
    return prefix && isModeratingPrefix(*prefix);
}

bool ModeratorMenuState::_isFounder() const
{
    const std::optional<QString> prefix = _ownPrefix();
    return prefix && isFoundingPrefix(*prefix);
}

void ModeratorMenuState::refresh()
{
    // Both values are read before either is stored, so gateChanged is emitted once even when
    // moderator and founder change together, as when "@" becomes "~". Going from "@" to "%" emits
    // nothing, as both values stay the same.
    const bool moderator = _isModerator();
    const bool founder = _isFounder();
    if (moderator != _moderator || founder != _founder) {
        _moderator = moderator;
        _founder = founder;
        emit gateChanged();
    }
    // This must follow the storing of _founder, which _buildItems() reads. Someone who does not
    // moderate gets an empty list instead of disabled rows.
    _items.setItems(_moderator ? _buildItems() : QList<ModeratorMenuItem>());
}

QList<ModeratorMenuItem> ModeratorMenuState::_buildItems() const
{
    // An absent prefix compares unequal to both strings. A target with "~" or "%" is neither case,
    // so it is offered Op and Voice.
    const std::optional<QString> target = _targetPrefix();
    const bool targetIsOp = target == QStringLiteral("@");
    const bool targetIsVoiced = target == QStringLiteral("+");

    QList<ModeratorMenuItem> rows {
        menuAction(QStringLiteral("Expulsar"), QStringLiteral("kick"), QStringLiteral("exit_to_app"), QStringLiteral("danger")),
        tableAction(user_actions::Action::Ban, QStringLiteral("danger")),
        tableAction(user_actions::Action::Unban, QStringLiteral("safe")),
        menuDivider(),
    };
    // Only a founder takes operator status away from an operator; giving
    // it is open to every moderator.
    ModeratorMenuItem op = targetIsOp ? tableAction(user_actions::Action::Deop, QStringLiteral("removing"))
                                      : tableAction(user_actions::Action::Op);
    op.orangeLabel = targetIsOp;
    // With own prefix "@" and target "@", the row is Deop with an orange label, disabled because
    // false || !true is false. With own prefix "&" the same row is enabled. For a target with "+"
    // the row is Op, enabled for both.
    op.enabled = _founder || !targetIsOp;
    rows << op;
    rows << (targetIsVoiced ? tableAction(user_actions::Action::Devoice, QStringLiteral("removing"))
                            : tableAction(user_actions::Action::Voice));
    rows << menuDivider();
    if (_founder) {
        // The part of each word after "chanserv_" becomes the command in handleAction(), so a new
        // row needs that prefix, and also a branch in chanServHint() and chanServExample() if it
        // is to have its own texts.
        rows << menuAction(QStringLiteral("ChanServ SET"), QStringLiteral("chanserv_set"), QStringLiteral("settings"))
             << menuAction(QStringLiteral("ChanServ ACCESS"), QStringLiteral("chanserv_access"), QStringLiteral("vpn_key"))
             << menuAction(QStringLiteral("ChanServ FLAGS"), QStringLiteral("chanserv_flags"), QStringLiteral("flag"))
             << menuAction(QStringLiteral("ChanServ TOPIC"), QStringLiteral("chanserv_topic"), QStringLiteral("title"))
             << menuDivider();
    }
    rows << menuAction(QStringLiteral("Lista de baneados"), QStringLiteral("banlist"), QStringLiteral("list"))
         << tableAction(user_actions::Action::Whois) << tableAction(user_actions::Action::Ignore);
    return rows;
}

std::optional<QString> ModeratorMenuState::_validTarget() const
{
    // The check takes the nick as it was set; only an accepted one is trimmed and handed on.
    if (!IRCService::isCommandWord(_targetNick, true))
        return std::nullopt;
    return _targetNick.trimmed();
}

void ModeratorMenuState::_confirm(bool written, const QString& done)
{
    emit snackBarRequested(written ? done : kNotSentText, kSnackMs);
}

void ModeratorMenuState::handleAction(const QString& action)
{
    // Caught ahead of the table lookup, because a kick first asks for a reason in its dialog. The
    // line itself is sent later by kick().
    if (action == QLatin1String("kick")) {
        emit kickDialogRequested();
        return;
    }
    if (action.startsWith(QLatin1String("chanserv_"))) {
        // The prefix "chanserv_" is 9 characters long, so "chanserv_set" leaves "set" and the
        // command is "SET". A word with nothing after the prefix is dropped.
        const QString command = action.mid(9).toUpper();
        if (command.isEmpty())
            return;
        // Stored before the signal, which is also the notifier of the four chanServ properties:
        // QML reads title, hint and example again when it arrives.
        _chanServCommand = command;
        emit chanServDialogRequested();
        return;
    }
    if (action == QLatin1String("banlist")) {
        emit banListRequested(_channel);
        return;
    }

    // Every other item is an action of the action table on the target nick
    // in the menu's channel.
    const std::optional<user_actions::Action> tableAction = user_actions::fromWord(action);
    // A word that the action table does not know is ignored without a snack bar.
    if (!tableAction)
        return;
    // The outcome brings its own text for success and failure alike, so _confirm() is not used
    // here.
    const user_actions::Outcome outcome = shell::runUserAction(_scope, *tableAction, { _targetNick, _channel });
    // A ban or unban that went out offers the ban list beside its text.
    if (outcome.written() && (*tableAction == user_actions::Action::Ban || *tableAction == user_actions::Action::Unban))
        emit banListSnackBarRequested(outcome.text, _channel);
    else
        emit snackBarRequested(outcome.text, kSnackMs);
}

bool ModeratorMenuState::kick(const QString& reason)
{
    const std::optional<QString> nick = _validTarget();
    const QString trimmed = reason.trimmed();
    // The line is the action table's; the menu keeps its own confirmation.
    const bool written
        = nick && shell::runUserAction(_scope, user_actions::Action::Kick, { *nick, _channel, trimmed }).written();
    _confirm(written, QStringLiteral("Usuario expulsado: ") + nick.value_or(QString()));
    return written;
}

bool ModeratorMenuState::sendChanServ(const QString& command, const QString& parameters)
{
    QString refusal;
    const bool written = _irc.sendChanServCommand(_channel, command, parameters.trimmed(), &refusal);
    // A refusal text takes precedence over the generic not-sent text and counts as failure, so the
    // dialog stays open.
    if (!refusal.isEmpty()) {
        emit snackBarRequested(refusal, kSnackMs);
        return false;
    }
    _confirm(written, QStringLiteral("Comando ChanServ ") + command.trimmed() + QStringLiteral(" enviado"));
    return written;
}

QString ModeratorMenuState::chanServTitle() const
{
    return QStringLiteral("ChanServ ") + _chanServCommand;
}

QString ModeratorMenuState::chanServHint() const
{
    // The comparison is case-sensitive and relies on handleAction() having put the command in
    // upper case.
    if (_chanServCommand == QLatin1String("SET"))
        return QStringLiteral("Ej: FOUNDER nick, SECURE ON, KEEPTOPIC ON");
    if (_chanServCommand == QLatin1String("ACCESS"))
        return QStringLiteral("Ej: LIST, ADD nick flags, DEL nick");
    if (_chanServCommand == QLatin1String("FLAGS"))
        return QStringLiteral("Ej: LIST, SET nick +flags");
    if (_chanServCommand == QLatin1String("TOPIC"))
        return QStringLiteral("Ej: SET #canal :tema, LOCK, UNLOCK");
    return QStringLiteral("Ingrese los parámetros");
}

QString ModeratorMenuState::chanServExample() const
{
    // With target "ana", SET gives "FOUNDER ana" and FLAGS gives "SET ana +AOV". A command without
    // a branch has no example.
    const QString nick = _targetNick.trimmed();
    if (_chanServCommand == QLatin1String("SET"))
        return QStringLiteral("FOUNDER ") + nick;
    if (_chanServCommand == QLatin1String("ACCESS"))
        return QStringLiteral("LIST");
    if (_chanServCommand == QLatin1String("FLAGS"))
        return QStringLiteral("SET ") + nick + QStringLiteral(" +AOV");
    if (_chanServCommand == QLatin1String("TOPIC"))
        return QStringLiteral("SET ") + _channel + QStringLiteral(" :Nuevo tema");
    return QString();
}
