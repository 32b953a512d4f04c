#include "moderator_menu_state.h"

#include "models/irc_channel.h"
#include "models/robot_detection.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "views/not_sent_text.h"

namespace {

// The network's own account: a robot whatever its host.
const QString kModMenuNetworkName = QStringLiteral("orbelnet");

// Own prefixes that moderate a channel, and those of its founders. An
// owner ("~") ranks above the founder and gets everything a founder gets.
bool isModeratingPrefix(const QString& prefix)
{
    static const QStringList prefixes { QStringLiteral("~"), QStringLiteral("&"), QStringLiteral("!"),
                                        QStringLiteral("@"), QStringLiteral("%") };
    return prefixes.contains(prefix);
}

bool isFoundingPrefix(const QString& prefix)
{
    static const QStringList prefixes { QStringLiteral("~"), QStringLiteral("&"), QStringLiteral("!") };
    return prefixes.contains(prefix);
}

ModeratorMenuItem menuAction(const QString& label, const QString& action, const QString& icon,
                             const QString& tone = QString())
{
    ModeratorMenuItem row;
    row.label = label;
    row.action = action;
    row.icon = icon;
    row.tone = tone;
    return row;
}

ModeratorMenuItem menuDivider()
{
    ModeratorMenuItem row;
    row.isDivider = true;
    return row;
}

} // namespace

// --- items ---------------------------------------------------------------------

int ModeratorMenuItems::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant ModeratorMenuItems::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _items.size())
        return {};
    const ModeratorMenuItem& it = _items.at(index.row());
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

QHash<int, QByteArray> ModeratorMenuItems::roleNames() const
{
    return {
        { LabelRole, "label" },
        { ActionRole, "word" },
        { IconRole, "iconName" },
        { ToneRole, "tone" },
        { OrangeLabelRole, "orangeLabel" },
        { EnabledRole, "itemEnabled" },
        { IsDividerRole, "isDivider" },
    };
}

QString ModeratorMenuItems::actionAt(int row) const
{
    return row >= 0 && row < _items.size() ? _items.at(row).action : QString();
}

void ModeratorMenuItems::setItems(const QList<ModeratorMenuItem>& items)
{
    if (items == _items)
        return;
    beginResetModel();
    _items = items;
    endResetModel();
}

// --- state ---------------------------------------------------------------------

ModeratorMenuState::ModeratorMenuState(QObject* parent)
    : ModeratorMenuState(ProviderScope::rootOrStart(), parent)
{
}

ModeratorMenuState::ModeratorMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _irc(scope.read(ircServiceProvider))
{
    // A mode or nick change that reaches the engine shows in the gate.
    _irc.addUserListListener([this](const QString& conversation) {
        if (conversation == _channel)
            refresh();
    },
                             this);
    _irc.addNickChangeListener([this](const QString&) { refresh(); }, this);
    _irc.addDisconnectionListener([this] { refresh(); }, this);
}

void ModeratorMenuState::setChannel(const QString& channel)
{
    if (channel == _channel)
        return;
    _channel = channel;
    emit channelChanged();
    refresh();
}

void ModeratorMenuState::setTargetNick(const QString& nick)
{
    if (nick == _targetNick)
        return;
    _targetNick = nick;
    emit targetNickChanged();
    refresh();
}

const IRCChannel* ModeratorMenuState::_record() const
{
    // The channel as the screen names its conversation: the exact key.
    return _channel.isEmpty() ? nullptr : _irc.channel(_channel);
}

std::optional<QString> ModeratorMenuState::_ownPrefix() const
{
    const IRCChannel* record = _record();
    const std::optional<QString>& own = _irc.currentNick();
    if (!record || !own || own->isEmpty())
        return std::nullopt;
    return record->getUserMode(*own);
}

std::optional<QString> ModeratorMenuState::_targetPrefix() const
{
    const IRCChannel* record = _record();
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
    const bool moderator = _isModerator();
    const bool founder = _isFounder();
    if (moderator != _moderator || founder != _founder) {
        _moderator = moderator;
        _founder = founder;
        emit gateChanged();
    }
    _items.setItems(_moderator ? _buildItems() : QList<ModeratorMenuItem>());
}

QList<ModeratorMenuItem> ModeratorMenuState::_buildItems() const
{
    const std::optional<QString> target = _targetPrefix();
    const bool targetIsOp = target == QStringLiteral("@");
    const bool targetIsVoiced = target == QStringLiteral("+");

    QList<ModeratorMenuItem> rows {
        menuAction(QStringLiteral("Expulsar"), QStringLiteral("kick"), QStringLiteral("exit_to_app"), QStringLiteral("danger")),
        menuAction(QStringLiteral("Banear"), QStringLiteral("ban"), QStringLiteral("block"), QStringLiteral("danger")),
        menuAction(QStringLiteral("Desbanear"), QStringLiteral("unban"), QStringLiteral("check_circle"), QStringLiteral("safe")),
        menuDivider(),
    };
    // Only a founder takes operator status away from an operator; giving
    // it is open to every moderator.
    ModeratorMenuItem op = targetIsOp
        ? menuAction(QStringLiteral("Quitar OP"), QStringLiteral("deop"), QStringLiteral("remove_moderator"),
                     QStringLiteral("removing"))
        : menuAction(QStringLiteral("Dar OP"), QStringLiteral("op"), QStringLiteral("add_moderator"));
    op.orangeLabel = targetIsOp;
    op.enabled = _founder || !targetIsOp;
    rows << op;
    rows << (targetIsVoiced ? menuAction(QStringLiteral("Quitar Voz"), QStringLiteral("devoice"), QStringLiteral("volume_off"),
                                         QStringLiteral("removing"))
                            : menuAction(QStringLiteral("Dar Voz"), QStringLiteral("voice"), QStringLiteral("record_voice_over")));
    rows << menuDivider();
    if (_founder) {
        rows << menuAction(QStringLiteral("ChanServ SET"), QStringLiteral("chanserv_set"), QStringLiteral("settings"))
             << menuAction(QStringLiteral("ChanServ ACCESS"), QStringLiteral("chanserv_access"), QStringLiteral("vpn_key"))
             << menuAction(QStringLiteral("ChanServ FLAGS"), QStringLiteral("chanserv_flags"), QStringLiteral("flag"))
             << menuAction(QStringLiteral("ChanServ TOPIC"), QStringLiteral("chanserv_topic"), QStringLiteral("title"))
             << menuDivider();
    }
    rows << menuAction(QStringLiteral("Lista de baneados"), QStringLiteral("banlist"), QStringLiteral("list"))
         << menuAction(QStringLiteral("WHOIS"), QStringLiteral("whois"), QStringLiteral("info"))
         << menuAction(QStringLiteral("Ignorar"), QStringLiteral("ignore"), QStringLiteral("visibility_off"));
    return rows;
}

std::optional<QString> ModeratorMenuState::_validTarget() const
{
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
    if (action == QLatin1String("kick")) {
        emit kickDialogRequested();
        return;
    }
    if (action.startsWith(QLatin1String("chanserv_"))) {
        const QString command = action.mid(9).toUpper();
        if (command.isEmpty())
            return;
        _chanServCommand = command;
        emit chanServDialogRequested();
        return;
    }
    if (action == QLatin1String("banlist")) {
        emit banListRequested(_channel);
        return;
    }

    // Every other action names the target on the wire: a text that is not
    // one nick sends nothing.
    const std::optional<QString> nick = _validTarget();
    if (action == QLatin1String("ban") || action == QLatin1String("unban")) {
        const bool ban = action == QLatin1String("ban");
        const bool written = nick && (ban ? _irc.banUser(_channel, *nick) : _irc.unbanUser(_channel, *nick));
        if (!written) {
            emit snackBarRequested(kNotSentText, kSnackMs);
            return;
        }
        emit banListSnackBarRequested(ban ? QStringLiteral("Usuario baneado: ") + *nick
                                          : QStringLiteral("Desbaneando ") + *nick
                                              + QStringLiteral("… si estaba baneado por máscara, usa la lista de bans"),
                                      _channel);
        return;
    }
    struct ModeAction {
        const char* word;
        const char* modes;
        const char* done;
    };
    static constexpr ModeAction modeActions[] {
        { "op", "+o", "OP dado a: " },
        { "deop", "-o", "OP quitado a: " },
        { "voice", "+v", "Voz dada a: " },
        { "devoice", "-v", "Voz quitada a: " },
    };
    for (const ModeAction& m : modeActions) {
        if (action == QLatin1String(m.word)) {
            _confirm(nick && _irc.setChannelMode(_channel, QLatin1String(m.modes), *nick), QString::fromUtf8(m.done) + nick.value_or(QString()));
            return;
        }
    }
    if (action == QLatin1String("whois")) {
        if (nick && _isBotNick(*nick)) {
            emit snackBarRequested(QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta para ") + *nick
                                       + QLatin1Char('.'),
                                   kSnackMs);
            return;
        }
        _confirm(nick && _irc.sendWhois(*nick), QStringLiteral("WHOIS enviado para: ") + nick.value_or(QString()));
        return;
    }
    if (action == QLatin1String("ignore")) {
        _confirm(nick && _irc.sendIgnore(*nick), QStringLiteral("Usuario ignorado: ") + nick.value_or(QString()));
        return;
    }
}

bool ModeratorMenuState::kick(const QString& reason)
{
    const std::optional<QString> nick = _validTarget();
    const QString trimmed = reason.trimmed();
    const bool written = nick
        && _irc.kickUser(_channel, *nick, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    _confirm(written, QStringLiteral("Usuario expulsado: ") + nick.value_or(QString()));
    return written;
}

bool ModeratorMenuState::sendChanServ(const QString& command, const QString& parameters)
{
    QString refusal;
    const bool written = _irc.sendChanServCommand(_channel, command, parameters.trimmed(), &refusal);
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

bool ModeratorMenuState::_isBotNick(const QString& nick) const
{
    const QString n = nick.trimmed().toLower();
    if (n.endsWith(QLatin1String("bot")) || n.startsWith(QLatin1String("radio")) || n == QLatin1String("robot")
        || n == kModMenuNetworkName)
        return true;
    const IRCChannel* record = _record();
    if (!record)
        return false;
    // The host the channel recorded for the nick, whatever its letter case.
    const std::optional<QString> host = record->userHost(n);
    if (!host || host->isEmpty())
        return false;
    return robot_detection::isRobotHost(*host);
}
