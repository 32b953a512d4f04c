/*
 * Turns a typed line into IRC traffic, changes of the local conversation state and feedback for
 * the user. sendMessage formats the line, clears the field, then routes a leading slash to
 * handleCommand and anything else to sendPlainMessage. handleCommand tries alias management, the
 * user's aliases, the built-in groups and the translation commands in that order; a built-in group
 * returns true once it has dealt with the word, even if just with a usage toast. Two members
 * matter during one send: _typed, the text handed back when a chat line is not written, and
 * _secretLine, which keeps a line carrying a password out of the sent history.
 */
#include "screens/chat/composer/composer_commands.h"

#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "screens/chat/composer/command_aliases.h"
#include "screens/chat/composer/composer_operations.h"
#include "screens/chat/composer/translation_commands.h"
#include "services/irc/irc_service.h"
#include "services/staff_gate.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "shell/requests/user_action_requests.h"
#include "utils/service_secrets.h"
#include "utils/time_source.h"

#include <QVariantMap>

#include <utility>

namespace {

const QString kInvalidNickText = QStringLiteral("Por favor ingresa un nick válido");

QString joined(const QStringList& pieces)
{
    return pieces.join(QLatin1Char(' '));
}

// Argument i trimmed ("" when missing).
QString arg(const QStringList& args, int i)
{
    // The pieces come from a split that keeps empty ones, so "/kick  ana" with two spaces has ""
    // as argument 0 and "ana" as argument 1. A missing argument and a blank one look the same to
    // callers.
    return i < args.size() ? args.at(i).trimmed() : QString();
}

// The argument pieces from the second on, joined, untrimmed.
QString rest(const QStringList& args)
{
    // Joining with the separator of the split restores the text exactly, repeated spaces included;
    // with fewer than two pieces it is "".
    return joined(args.mid(1));
}

QString twoLines(const char* first, const char* second)
{
    return QString::fromUtf8(first) + QLatin1Char('\n') + QString::fromUtf8(second);
}

} // namespace

// --- tables -------------------------------------------------------------------------------------

const QList<CommandInfo>& ComposerCommands::availableCommands()
{
    // Built on the first call and shared afterwards. The table describes commands and does not
    // dispatch them: a word added here also needs a branch in one of the handlers below, or it
    // ends as an unknown command.
    static const QList<CommandInfo> table = [] {
        const char* rows[][3] = {
            { "join", "Unirse a un canal", "/join <canal>" },
            { "part", "Salir de un canal", "/part [canal]" },
            { "invite", "Invitar usuario a un canal", "/invite <nick> [canal]" },
            { "quit", "Desconectarse del servidor", "/quit [razón]" },
            { "raw", "Enviar comando IRC sin interpretar", "/raw <comando>" },
            { "op", "Dar op a usuario", "/op <nick> [canal]" },
            { "msg", "Enviar mensaje privado", "/msg <nick> <mensaje>" },
            { "query", "Abrir mensaje privado", "/query <nick> [mensaje]" },
            { "whois", "Información de usuario", "/whois <nick>" },
            { "nick", "Cambiar nick", "/nick <nuevonick>" },
            { "ignore", "Ignorar usuario", "/ignore <nick>" },
            { "unignore", "Dejar de ignorar", "/unignore <nick>" },
            { "kick", "Expulsar usuario", "/kick <nick> [razón]" },
            { "ban", "Banear usuario", "/ban <nick>" },
            { "unban", "Desbanear usuario", "/unban <nick>" },
            { "mode", "Cambiar modos del canal", "/mode <modos> [target]" },
            { "voice", "Dar voz a usuario", "/voice <nick>" },
            { "v", "Dar voz (atajo)", "/v <nick>" },
            { "devoice", "Quitar voz", "/devoice <nick>" },
            { "-v", "Quitar voz (atajo)", "/-v <nick>" },
            { "halfop", "Dar halfop", "/halfop <nick>" },
            { "h", "Dar halfop (atajo)", "/h <nick>" },
            { "dehalfop", "Quitar halfop", "/dehalfop <nick>" },
            { "-h", "Quitar halfop (atajo)", "/-h <nick>" },
            { "oper", "Autenticarse como IRCop", "/oper <nick> <contraseña>" },
            { "topic", "Cambiar topic del canal", "/topic [nuevo topic]" },
            { "who", "Listar usuarios con info", "/who [canal]" },
            { "list", "Listar canales", "/list [patrón]" },
            { "names", "Listar usuarios del canal", "/names [canal]" },
            { "away", "Establecer/quitar ausencia", "/away [mensaje] - Sin mensaje quita el away" },
            { "back", "Volver de ausencia", "/back" },
            { "me", "Acción (/me)", "/me <acción>" },
            { "ame", "Acción a todos los canales (/ame)", "/ame <acción>" },
            { "notice", "Enviar NOTICE", "/notice <nick/canal> <mensaje>" },
            { "links", "Lista de servidores (IRCop)", "/links" },
            { "stats", "Estadísticas del servidor (IRCop)", "/stats <tipo>" },
            { "trace", "Rastrear ruta (IRCop)", "/trace <usuario/servidor>" },
            { "map", "Mapa de la red (IRCop)", "/map" },
            { "motd", "Mensaje del día", "/motd" },
            { "version", "Versión del servidor", "/version" },
            { "admin", "Info de administración", "/admin" },
            { "lusers", "Estadísticas de usuarios", "/lusers" },
            { "time", "Hora del servidor", "/time" },
            { "rehash", "Recargar configuración (IRCop)", "/rehash" },
        };
        QList<CommandInfo> out;
        for (const auto& row : rows)
            out << CommandInfo { QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2]) };
        return out;
    }();
    return table;
}

const QStringList& ComposerCommands::translationWords()
{
    static const QStringList words { QStringLiteral("traducir"), QStringLiteral("tradstatus"), QStringLiteral("tradtest"),
                                     QStringLiteral("tradeclear"), QStringLiteral("t") };
    return words;
}

// `n` is the number of arguments before the message. For "/msg ana hola  a" and n = 1 the pieces
// are msg, ana, hola, "", a, which gives "ana" and "hola  a" with both spaces kept. With n = 0, as
// for /me, everything after the word is the message and the first half of the pair is "". No
// message, or an empty one, gives nullopt.
std::optional<std::pair<QString, QString>> ComposerCommands::parseCommandWithMessage(const QString& line, int n)
{
    const QStringList pieces = line.mid(1).split(QLatin1Char(' '));
    if (pieces.size() <= n + 1)
        return std::nullopt;
    const QString message = joined(pieces.mid(n + 1));
    if (message.isEmpty())
        return std::nullopt;
    return std::pair { n == 1 ? pieces.at(1) : QString(), message };
}

// --- construction -------------------------------------------------------------------------------

ComposerCommands::ComposerCommands(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _translation(new TranslationCommands(scope, this))
{
    // Relays the translation toasts through this class's own signal, so a listener needs one
    // connection for both sources.
    connect(_translation, &TranslationCommands::toastRequested, this, &ComposerCommands::toastRequested);
}

ComposerCommands::~ComposerCommands() = default;

// These accessors read the scope on each call and store nothing, so a handler works with what the
// scope holds when it runs.
IRCService& ComposerCommands::_irc() const { return _scope.read(ircServiceProvider); }
ComposerOperations& ComposerCommands::_ops() const { return _scope.read(composerOperationsProvider).operations(); }
shell::Router& ComposerCommands::_shell() const { return _scope.read(shellRouterProvider); }

std::optional<QString> ComposerCommands::_current() const
{
    const std::optional<QString> current = _scope.read(currentChannelProvider).state();
    // An empty name counts as no conversation, so callers that find a value can use it without a
    // second check.
    if (current && current->isEmpty())
        return std::nullopt;
    return current;
}

bool ComposerCommands::_channelContext() const
{
    const std::optional<QString> current = _current();
    return current && _irc().isChannelName(*current);
}

bool ComposerCommands::_canUseIrcopFeatures() const
{
    // A gate that has been set replaces the shared decision altogether; the two are not combined.
    if (_staffGate)
        return _staffGate();
    return IrcopGate::_canUseIrcopFeatures(_scope);
}

void ComposerCommands::_notWritten()
{
    // Called after a command was not written: with an active connection the command itself was
    // refused, otherwise the missing connection is named as the reason.
    _toast(_irc().hasActiveConnection() ? kCommandRefusedText : kNotConnectedText);
}

void ComposerCommands::_chatNotWritten(const QString& target)
{
    IRCService& irc = _irc();
    // The connection comes first, because without it the joined state explains nothing. The
    // not-joined text puts the target into the message, so it is chosen just for a channel name
    // that passes the command text check.
    if (!irc.isReadyToSend())
        _toast(kChatNotConnectedText);
    else if (_irc().isChannelName(target) && IRCService::isSafeCommandText(target) && !irc.isChannelJoined(target))
        _toast(kChatNotJoinedText.arg(target));
    else
        _toast(kChatRefusedText);
    // Hands the typed text back to the field, at most once per send because the exchange empties
    // _typed. For an alias that is the line as typed, not its expansion. Outside sendMessage
    // _typed is empty and the field is left alone.
    if (_typed)
        emit composerTextChanged(*std::exchange(_typed, std::nullopt));
}

bool ComposerCommands::_checkWritable(std::initializer_list<QStringView> pieces)
{
    // Shows the reason itself on failure, so callers return without a toast of their own. It is
    // mainly for commands whose send call gives no result that is read here: their confirmation
    // toast depends on this check made beforehand.
    if (_irc().hasActiveConnection() && IRCService::isSafeCommandText(pieces))
        return true;
    _notWritten();
    return false;
}

// --- send path ----------------------------------------------------------------------------------

bool ComposerCommands::sendMessage(const QString& composerText)
{
    // False means there was no conversation or no text. True means the text was taken up, not that
    // it was written: a refused line also returns true, after _chatNotWritten has put it back into
    // the field.
    const std::optional<QString> current = _current();
    if (!current || composerText.isEmpty())
        return false;
    emit activity();
    const QString trimmed = composerText.trimmed();
    // The slash test below looks at the formatted line, so _format has to leave a command
    // unwrapped for it to be recognised as one.
    const QString line = _format ? _format(trimmed) : trimmed;
    // The field is cleared before the line is handled. Clearing afterwards would wipe the text
    // that _chatNotWritten hands back during the call.
    emit composerTextChanged(QString());

    // Taken before the line is handled because /query, /msg and /part can change the current
    // conversation; the history entry belongs to the one the line was typed in.
    const QString key = current->toLower();
    _typed = composerText;
    _secretLine = false;
    if (line.startsWith(u'/'))
        handleCommand(line);
    else
        sendPlainMessage(line);
    // Dropped once the line is done, so a later sendPlainMessage from elsewhere cannot restore an
    // old text.
    _typed.reset();

    // A blank line, or one that handed a password over, is not kept.
    if (!_secretLine && !line.isEmpty()) {
        QStringList& history = _sentHistory[key];
        // Only a repeat of the last entry is skipped: sending a, a, b, a keeps a, b, a. What is
        // stored is the formatted line, and beyond kMaxSentHistory the oldest entries go first.
        if (history.isEmpty() || history.last() != line) {
            history << line;
            while (history.size() > kMaxSentHistory)
                history.removeFirst();
        }
    }
    _secretLine = false;
    emit sentFrom(key);
    // The focus request is delayed rather than emitted here, and it has this object as its
    // context.
    _scope.time().singleShot(kFocusAfterSendMs, this, [this] { emit focusRequested(); });
    return true;
}

bool ComposerCommands::sendPlainMessage(const QString& text)
{
    const std::optional<QString> current = _current();
    if (!current || text.isEmpty())
        return false;
    emit activity();
    const QString target = current->toLower();
    IRCService& irc = _irc();
    bool written = false;
    if (_irc().isChannelName(target)) {
        written = irc.sendMessage(target, text);
    } else {
        // Masking serves as the detector: if it changes the text, the line carries a password for
        // that service and sendMessage leaves it out of the history. Channel lines are not
        // examined.
        if (maskServiceSecrets(target, text) != text)
            _secretLine = true;
        // The NOTICE preference applies to private conversations alone; channel lines went out as
        // ordinary messages above.
        written = _scope.read(useNoticeForPrivateProvider).state() ? irc.sendPrivateNotice(target, text)
                                                                   : irc.sendPrivateMessage(target, text);
    }
    // Done before the result is looked at, so a conversation counts as recent even when the line
    // was refused.
    _scope.read(recentChannelsProvider).addRecent(target);
    if (!written)
        _chatNotWritten(target);
    return written;
}

void ComposerCommands::handleCommand(const QString& line, int aliasDepth)
{
    // The slash is dropped and empty pieces are kept. The command word is lower-cased, while the
    // arguments keep their case and spacing.
    const QStringList pieces = line.mid(1).split(QLatin1Char(' '));
    const QString word = pieces.first().toLower();
    const QStringList arguments = pieces.mid(1);

    // Tested before the aliases, so a user alias named "alias" or "unalias" cannot hide the
    // commands needed to remove it.
    if (word == u"alias" || word == u"unalias") {
        _handleAliasCommand(word, arguments);
        return;
    }
    const TextMap& aliases = _scope.read(commandAliasesProvider).state();
    // The user's aliases win over the built-in words: an alias "join" takes the place of /join,
    // and "/join" inside its own template leads back here.
    if (const auto it = aliases.constFind(word); it != aliases.cend()) {
        // This bound ends aliases that call themselves or each other. A typed line starts at depth
        // 0 and each expansion passes on one more; with a limit of 2, depths 0, 1 and 2 expand and
        // the command at depth 3 gets the toast.
        if (aliasDepth <= kMaxAliasDepth)
            _expandAlias(*it, arguments, aliasDepth + 1);
        else
            _toast(kAliasTooDeepText);
        return;
    }
    if (_handleBuiltIn(word, line, arguments))
        return;
    if (_translation->handle(word, line, arguments))
        return;
    // Reached when no handler took the word. A restricted word typed without the rights is
    // answered with the denial, any other with the unknown-command toast.
    if (isIrcopRestrictedCommand(word) && !_canUseIrcopFeatures())
        emit snackBarRequested(kDenyIrcopText, kDenySnackMs);
    else
        _toast(QStringLiteral("Comando desconocido: /") + word);
}

// --- aliases ------------------------------------------------------------------------------------

void ComposerCommands::_expandAlias(const QString& templ, const QStringList& arguments, int depth)
{
    // An unknown own nick or a missing conversation fills its placeholder with "" and does not
    // stop the alias.
    const QString result = command_aliases::fillTemplate(templ, _scope.read(currentNicknameProvider).state().value_or(QString()),
                                                         _current().value_or(QString()), arguments);
    const QString trimmed = result.trimmed();
    // Besides sending nothing for a blank expansion, this guarantees a non-space character, so the
    // scan below stops inside the string and at(start) is valid.
    if (trimmed.isEmpty())
        return;
    // Leading white space only: the command keeps its trailing spaces.
    qsizetype start = 0;
    while (start < result.size() && result.at(start).isSpace())
        ++start;
    // The expansion goes through handleCommand again with the raised depth, so a template can use
    // built-in words and other aliases. " /msg ana hola " is passed on as "/msg ana hola ", while
    // plain text goes out trimmed on both sides.
    if (result.at(start) == u'/')
        handleCommand(result.mid(start), depth);
    else
        sendPlainMessage(trimmed);
}

void ComposerCommands::_handleAliasCommand(const QString& word, const QStringList& arguments)
{
    CommandAliasesNotifier& aliases = _scope.read(commandAliasesProvider);
    if (word == u"unalias") {
        if (arguments.isEmpty()) {
            _toast(QStringLiteral("Uso: /unalias <nombre>"));
            return;
        }
        // Lower-cased to match the stored keys, which /alias also lowers before saving.
        const QString name = arguments.first().toLower();
        if (!aliases.state().contains(name)) {
            _toast(QStringLiteral("No existe el alias /") + name);
            return;
        }
        aliases.removeAlias(name);
        _toast(QStringLiteral("Alias /") + name + QStringLiteral(" eliminado"));
        return;
    }
    if (arguments.isEmpty()) {
        _showAliasList();
        return;
    }
    const QString name = arguments.first().toLower().trimmed();
    // The name is checked before the arguments are counted, so showing an alias with an invalid
    // name gives the name error rather than "No existe".
    if (!command_aliases::isValidAliasName(name)) {
        _toast(QStringLiteral("Nombre de alias no válido (letras, números y _)"));
        return;
    }
    // A name alone shows its template; anything after it defines the alias.
    if (arguments.size() == 1) {
        const auto it = aliases.state().constFind(name);
        if (it == aliases.state().cend())
            _toast(QStringLiteral("No existe el alias /") + name);
        else
            _toast(QStringLiteral("Alias /") + name + QStringLiteral(" = ") + *it);
        return;
    }
    // For "/alias hi /me saluda ${args}" the name is "hi" and the template "/me saluda ${args}".
    // Placeholders are stored as written and filled when the alias is used.
    const QString templ = rest(arguments).trimmed();
    if (templ.isEmpty()) {
        _toast(QStringLiteral("La plantilla del alias no puede estar vacía"));
        return;
    }
    aliases.setAlias(name, templ);
    _toast(QStringLiteral("Alias /") + name + QStringLiteral(" guardado: ") + templ);
}

void ComposerCommands::_showAliasList()
{
    const TextMap& aliases = _scope.read(commandAliasesProvider).state();
    if (aliases.isEmpty()) {
        _toast(QStringLiteral("No hay aliases. Crea uno: /alias <nombre> <plantilla>"));
        return;
    }
    // QMap keeps its keys in character-code order.
    QVariantList rows;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
        rows << QVariantMap { { QStringLiteral("name"), it.key() }, { QStringLiteral("template"), it.value() } };
    emit aliasListRequested(rows);
}

// The path of the list's delete button. Unlike /unalias it does not look the name up first,
// because the name comes from a row that was listed.
void ComposerCommands::removeAliasFromList(const QString& name)
{
    _scope.read(commandAliasesProvider).removeAlias(name);
    _toast(QStringLiteral("Alias /") + name + QStringLiteral(" eliminado"));
}

// --- built-in words -----------------------------------------------------------------------------

bool ComposerCommands::_handleBuiltIn(const QString& word, const QString& line, const QStringList& arguments)
{
    // Evaluation stops at the first group that returns true, so at most one group acts on a word.
    // A group must return false without side effects for words that are not its own.
    return _conversationCommand(word, line, arguments) || _channelCommand(word, arguments)
        || _sessionCommand(word, arguments) || _moderationCommand(word, arguments) || _listCommand(word, arguments)
        || _serverCommand(word, arguments);
}

void ComposerCommands::_openPrivateConversation(const QString& nick)
{
    // The service, the current and last conversation, the recents and the unread counter all get
    // the same lower-cased key; a mixed-case key in one of them would not match the others.
    const QString key = nick.toLower();
    _irc().openPrivateConversation(key);
    _scope.read(currentChannelProvider).set(key);
    _scope.read(lastChannelProvider).set(key);
    _scope.read(recentChannelsProvider).addRecent(key);
    _scope.read(unreadMessagesProvider).markAsRead(key);
    // The conversation list is refreshed after a delay instead of within this call.
    _scope.time().singleShot(kRefreshAfterOpenPrivateMs, this, [this] { _scope.read(channelsProvider).updateChannels(); });
}

bool ComposerCommands::_conversationCommand(const QString& word, const QString& line, const QStringList& args)
{
    IRCService& irc = _irc();
    if (word == u"query") {
        // The pattern used throughout the handlers: the comma operator shows the toast, then true
        // marks the word as dealt with, so handleCommand does not go on to call it unknown.
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /query <nick> [mensaje]")), true;
        const QString nick = arg(args, 0);
        // Checked before the conversation is opened, so none is created under a nick that cannot
        // stand in a command.
        if (nick.isEmpty() || !IRCService::isSafeCommandText(nick))
            return _toast(kInvalidNickText), true;
        _openPrivateConversation(nick);
        const QString message = rest(args);
        // The message is optional: "/query ana" just opens the conversation, while "/query ana
        // hola" also sends "hola". A refused message leaves the conversation open.
        if (args.size() >= 2 && !message.isEmpty()) {
            // The flag is only ever raised here, never lowered, and before the send, so a password
            // stays out of the history even when the message is refused.
            _secretLine = _secretLine || maskServiceSecrets(nick, message) != message;
            if (!irc.sendPrivateMessage(nick, message))
                return _notWritten(), true;
        }
        _toast(QStringLiteral("Abriendo mensaje privado con ") + nick + QStringLiteral("..."));
        return true;
    }
    if (word == u"msg") {
        const auto parsed = parseCommandWithMessage(line, 1);
        if (!parsed)
            return _toast(QStringLiteral("Uso: /msg <nick> <mensaje>")), true;
        const QString nick = parsed->first.trimmed();
        if (nick.isEmpty())
            return _toast(kInvalidNickText), true;
        // Unlike /query, /msg has nothing to do without a connection, so it stops before opening a
        // conversation.
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        // Set ahead of the nick check below, whose early return would otherwise let the line into
        // the history.
        _secretLine = _secretLine || maskServiceSecrets(nick, parsed->second) != parsed->second;
        if (!IRCService::isSafeCommandText(nick))
            return _notWritten(), true;
        _openPrivateConversation(nick);
        if (!irc.sendPrivateMessage(nick, parsed->second))
            return _notWritten(), true;
        _toast(QStringLiteral("Enviando mensaje privado a ") + nick + QStringLiteral("..."));
        return true;
    }
    // Three of the shared user actions are taken here because they need no channel. Other action
    // words fall through to the moderation group.
    if (const std::optional<user_actions::Action> action = user_actions::fromWord(word);
        action && (*action == user_actions::Action::Whois || *action == user_actions::Action::Ignore || *action == user_actions::Action::Unignore)) {
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /") + word + QStringLiteral(" <nick>")), true;
        const QString nick = arg(args, 0);
        // "/whois " with a trailing space has one argument, an empty one, so it passes the count
        // check above and is caught here.
        if (nick.isEmpty())
            return _toast(kInvalidNickText), true;
        _runAction(*action, nick, _current().value_or(QString()));
        return true;
    }
    if (word == u"notice") {
        if (args.size() < 2)
            return _toast(QStringLiteral("Uso: /notice <nick/canal> <mensaje>")), true;
        const QString target = arg(args, 0);
        const QString message = rest(args);
        _secretLine = _secretLine || maskServiceSecrets(target, message) != message;
        if (!irc.sendNotice(target, message))
            return _notWritten(), true;
        _toast(QStringLiteral("Enviando NOTICE a ") + target + QStringLiteral("..."));
        return true;
    }
    if (word == u"me" || word == u"ame") {
        const bool me = word == u"me";
        // With 0 arguments before the message, the whole rest of the line is the action, inner
        // spaces included.
        const auto parsed = parseCommandWithMessage(line, 0);
        if (!parsed) {
            _toast(me ? twoLines("Uso: /me <acción>", "Ejemplo: /me saluda a todos")
                      : twoLines("Uso: /ame <acción>", "Ejemplo: /ame saluda a todos"),
                   kLongToastMs);
            return true;
        }
        const std::optional<QString> current = _current();
        // /me needs a conversation to act in, and this check is what allows dereferencing
        // `current` below. /ame has no single target and goes on without one.
        if (me && !current)
            return _toast(QStringLiteral("Debes estar en un canal o query para usar este comando")), true;
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        if (!(me ? irc.sendMe(*current, parsed->second) : irc.sendAme(parsed->second)))
            return _notWritten(), true;
        // /me gets no toast on success; /ame confirms, since it reaches beyond the conversation on
        // screen.
        if (!me)
            _toast(QStringLiteral("Enviando acción a todos los canales: ") + parsed->second);
        return true;
    }
    return false;
}

bool ComposerCommands::_channelCommand(const QString& word, const QStringList& args)
{
    IRCService& irc = _irc();
    if (word == u"join") {
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /join <canal> [contraseña]")), true;
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        const QString name = arg(args, 0);
        if (name.isEmpty())
            return _toast(QStringLiteral("Por favor ingresa un canal válido")), true;
        // Stays unset for a missing or blank second argument, so "/join #a " is a join without a
        // key, not one with an empty key.
        std::optional<QString> key;
        if (args.size() >= 2 && !arg(args, 1).isEmpty())
            key = arg(args, 1);
        // Channel and key both end up in the command, so both are checked. The result of the join
        // is not read below, which makes this the condition for the "Uniéndose" toast.
        if (!_checkWritable({ name, key.value_or(QString()) }))
            return true;
        // When a join handler has been set it takes over completely; the service is called
        // directly just without one.
        if (_join)
            _join(name, key);
        else
            irc.joinChannel(name, key);
        _toast(QStringLiteral("Uniéndose a ") + name + QStringLiteral("..."));
        return true;
    }
    if (word == u"part") {
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        const std::optional<QString> current = _current();
        QString name;
        // An argument wins over the conversation on screen. Without one the screen must show a
        // channel: a private conversation gets the usage text.
        if (!args.isEmpty())
            name = arg(args, 0);
        else if (current && _irc().isChannelName(*current))
            name = *current;
        else
            return _toast(twoLines("Uso: /part [canal]", "O estar en un canal para salir")), true;
        name = name.trimmed();
        if (name.isEmpty())
            return _toast(QStringLiteral("Por favor especifica un canal o está en uno")), true;
        // A bare name gets the server's default channel prefix: where that is "#", "/part musica"
        // leaves "#musica". This precedes the lower-casing and the check, so both see the final
        // name.
        if (!_irc().isChannelName(name))
            name.prepend(irc::defaultChannelPrefix(irc.chanTypes()));
        name = name.toLower();
        if (!_checkWritable({ name }))
            return true;
        // The result is kept and looked at last: the list, the recents and the screen are updated
        // either way, and just the final toast depends on it.
        const bool written = irc.partChannel(name);
        // The channel list drops the entry at once, as its close button does
        // (a recent channel would keep it there).
        _scope.read(channelsProvider).updateChannels();
        _scope.read(recentChannelsProvider).removeRecent(name);
        // Leaving a channel that is not on screen does not move the user. Otherwise the first
        // other channel in opening order is shown, skipping private conversations; if there is
        // none, `next` stays unset and no conversation is current.
        if (current && current->toLower() == name) {
            std::optional<QString> next;
            for (const QString& key : irc.conversations().keysInOpenOrder()) {
                if (_irc().isChannelName(key) && key != name) {
                    next = key;
                    break;
                }
            }
            _scope.read(currentChannelProvider).set(next);
        }
        if (!written)
            return _notWritten(), true;
        _toast(QStringLiteral("Saliendo de ") + name + QStringLiteral("..."));
        return true;
    }
    if (word == u"invite") {
        const QString usage = twoLines("Uso: /invite <nick> [canal]", "(indica un canal # o estando en uno)");
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /invite <nick> [canal]")), true;
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        const QString nick = arg(args, 0);
        // A second argument wins over the conversation on screen. If the result is a private
        // conversation or nothing, the channel test below answers with the usage text.
        const QString channel = args.size() >= 2 && !arg(args, 1).isEmpty() ? arg(args, 1) : _current().value_or(QString());
        if (nick.isEmpty() || !_irc().isChannelName(channel))
            return _toast(usage, kLongToastMs), true;
        if (!irc.sendRaw(QStringLiteral("INVITE ") + nick + QLatin1Char(' ') + channel))
            return _notWritten(), true;
        _toast(QStringLiteral("Invitando a ") + nick + QStringLiteral(" a ") + channel + QStringLiteral("..."));
        return true;
    }
    return false;
}

bool ComposerCommands::_sessionCommand(const QString& word, const QStringList& args)
{
    IRCService& irc = _irc();
    if (word == u"nick") {
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /nick <nuevonick>")), true;
        const QString nick = arg(args, 0);
        if (nick.isEmpty())
            return _toast(kInvalidNickText), true;
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        // changeNick gives no result that is read here, so the toast below rests on this check.
        if (!_checkWritable({ nick }))
            return true;
        irc.changeNick(nick, _current());
        _toast(QStringLiteral("Cambiando nick a ") + nick + QStringLiteral("..."));
        return true;
    }
    if (word == u"quit") {
        QString reason = joined(args).trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("Goodbye");
        // A reason that cannot stand in a command stops the whole /quit, and the connection stays
        // up. No connection check is made before this.
        if (!IRCService::isSafeCommandText(reason))
            return _toast(kCommandRefusedText), true;
        // A disconnect handler that has been set replaces the service's own call; the two are not
        // run together.
        if (_disconnect)
            _disconnect(reason);
        else
            irc.disconnect(reason);
        return true;
    }
    if (word == u"raw") {
        const QString text = joined(args).trimmed();
        if (text.isEmpty())
            return _toast(twoLines("Uso: /raw <comando IRC>", "Ejemplo: /raw WHO #orbelnet"), kLongToastMs), true;
        if (!irc.isConnected())
            return _toast(kNotConnectedText), true;
        // The same detection by masking as for private messages, but over a whole raw line. It is
        // set before sending, so a refused line stays out of the history too.
        _secretLine = _secretLine || maskLineSecrets(text) != text;
        if (!irc.sendRaw(text))
            return _notWritten(), true;
        // The echo on screen never shows a password the line carries.
        _toast(QStringLiteral("→ ") + maskLineSecrets(text));
        return true;
    }
    if (word == u"away") {
        // /away without a message lifts the absence, the same call as /back. As its result is not
        // read, the connection is checked first.
        if (args.isEmpty()) {
            if (!_checkWritable({}))
                return true;
            irc.sendBack();
            _toast(QStringLiteral("Modo away desactivado"));
            return true;
        }
        const QString text = joined(args);
        if (!irc.sendAway(text))
            return _notWritten(), true;
        _toast(QStringLiteral("Mensaje de ausencia establecido: ") + text);
        return true;
    }
    if (word == u"back") {
        if (!_checkWritable({}))
            return true;
        irc.sendBack();
        _toast(QStringLiteral("Volviendo de ausencia..."));
        return true;
    }
    return false;
}

bool ComposerCommands::_moderationCommand(const QString& word, const QStringList& args)
{
    using user_actions::Action;
    // The short words of the mode actions.
    static const std::pair<const char16_t*, Action> shortWords[] = {
        { u"v", Action::Voice },
        { u"-v", Action::Devoice },
        { u"h", Action::Halfop },
        { u"-h", Action::Dehalfop },
    };
    std::optional<Action> action = user_actions::fromWord(word);
    // Taking operator status away is the moderator menu's alone.
    if (action == Action::Deop)
        action.reset();
    // Runs after the table lookup, so a short word decides the action whatever the lookup gave:
    // "/-v ana" becomes Devoice.
    for (const auto& [shortWord, shortAction] : shortWords)
        if (word == QStringView(shortWord))
            action = shortAction;
    ComposerOperations& ops = _ops();
    // Nothing written is never confirmed.
    const auto confirm = [this](bool done, const QString& text) {
        _toast(done ? text : kNotSentText);
        return true;
    };

    // /op has its own branch because it accepts a channel as second argument and so works from a
    // private conversation; the member actions below use the channel on screen.
    if (action == Action::Op) {
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /op <nick> [canal]")), true;
        const QString nick = arg(args, 0);
        const QString channel = args.size() >= 2 && !arg(args, 1).isEmpty() ? arg(args, 1) : _current().value_or(QString());
        if (nick.isEmpty() || !_irc().isChannelName(channel))
            return _toast(QStringLiteral("Debes estar en un canal para usar /op")), true;
        _runAction(Action::Op, nick, channel);
        return true;
    }
    if (word == u"topic") {
        if (!_channelContext())
            return _toast(kNoChannelContextText), true;
        const QString channel = *_current();
        // With arguments the topic is set through the shared action. Without them it is read from
        // the local channel records and nothing is sent.
        if (!args.isEmpty()) {
            _runAction(Action::Topic, QString(), channel, joined(args));
            return true;
        }
        const QString key = channel.toLower();
        // Both names are lowered for the comparison. A matching record without a topic is passed
        // over and ends at the toast below.
        for (const auto& [name, record] : _scope.read(channelsProvider).state()) {
            if (name.toLower() == key && record.topic()) {
                _toast(QStringLiteral("Topic: ") + *record.topic(), kTopicToastMs);
                return true;
            }
        }
        _toast(QStringLiteral("Este canal no tiene topic"));
        return true;
    }

    // The channel actions of the table take one nick in the channel on screen.
    const bool memberAction = action && (user_actions::actionRow(*action).guards & user_actions::OperatorRights);
    // The usage text also serves as the recogniser: a word that leaves it empty does not belong to
    // this group, and the method returns false.
    QString usage;
    int usageMs = kToastMs;
    if (word == u"kick")
        usage = QStringLiteral("Uso: /kick <nick> [razón]");
    else if (word == u"mode") {
        usage = twoLines("Uso: /mode <modos> [target]", "Ejemplo: /mode +o nick (dar op)");
        usageMs = kLongToastMs;
    } else if (memberAction) {
        // Both spellings are offered whichever was typed: "/v" without a nick shows the action's
        // table word followed by "o /v <nick>". Actions without a short word get just the first
        // part.
        usage = QStringLiteral("Uso: /") + user_actions::actionRow(*action).word + QStringLiteral(" <nick>");
        for (const auto& [shortWord, shortAction] : shortWords)
            if (shortAction == *action)
                usage += QStringLiteral(" o /") + QString::fromUtf16(shortWord) + QStringLiteral(" <nick>");
    }
    if (usage.isEmpty())
        return false;

    if (args.isEmpty())
        return _toast(usage, usageMs), true;
    if (!_channelContext())
        return _toast(kNoChannelContextText), true;
    const QString channel = *_current();
    // For /mode this holds the modes, not a nick: "/mode +o ana" gives "+o" here and "ana" in
    // `extra`, and the toast reads "Cambiando modo: +o ana...".
    const QString nick = arg(args, 0);
    const std::optional<QString> extra = args.size() >= 2 ? std::optional(rest(args)) : std::nullopt;
    if (memberAction) {
        // A kick's reason rides along; the other actions take none.
        _runAction(*action, nick, channel, *action == Action::Kick ? extra.value_or(QString()) : QString());
        return true;
    }
    // mode: the modes are the first argument.
    return confirm(ops.setChannelMode(channel, nick, extra),
                   QStringLiteral("Cambiando modo: ") + nick + (extra ? QLatin1Char(' ') + *extra : QString())
                       + QStringLiteral("..."));
}

void ComposerCommands::_runAction(user_actions::Action action, const QString& nick, const QString& conversation,
                                  const QString& text)
{
    // The shared runner carries the action out and returns the text to show; what remains here is
    // choosing the wording for a missing connection and how long the toast stays.
    const user_actions::Outcome outcome = shell::runUserAction(_scope, action, { nick, conversation, text });
    // A command typed without a connection says so in the composer's words;
    // a kick or a topic says, as it always has, that nothing was sent.
    const bool saysNotSent = action == user_actions::Action::Kick || action == user_actions::Action::Topic;
    if (outcome.kind == user_actions::Outcome::NotConnected && !saysNotSent)
        _toast(kNotConnectedText);
    else
        _toast(outcome.text, outcome.longText() ? kLongToastMs : kToastMs);
}

bool ComposerCommands::_listCommand(const QString& word, const QStringList& args)
{
    IRCService& irc = _irc();
    if (word == u"who" || word == u"names") {
        const bool who = word == u"who";
        // An argument is used as given, without testing that it names a channel. The conversation
        // on screen is the fallback when it is a channel.
        QString target;
        if (!args.isEmpty())
            target = arg(args, 0);
        else if (_channelContext())
            target = *_current();
        else
            return _toast(who ? QStringLiteral("Uso: /who <canal> o estar en un canal")
                              : QStringLiteral("Uso: /names <canal> o estar en un canal")),
                   true;
        if (!_checkWritable({ target }))
            return true;
        // Nothing written: no window waits for an answer that cannot come.
        if (!(who ? irc.sendWho(target) : irc.sendNames(target)))
            return _toast(kNotSentText), true;
        if (who) {
            _ops().showWhoResultsWindow(target);
            _toast(QStringLiteral("Solicitando información de usuarios..."));
        } else {
            _ops().showNamesResultsWindow(target);
            _toast(QStringLiteral("Solicitando lista de usuarios..."));
        }
        return true;
    }
    if (word == u"list") {
        // No pattern and a given one are kept apart for the window and the toast, while the
        // service gets "" for none. Several words form one pattern, joined with spaces.
        const std::optional<QString> pattern = args.isEmpty() ? std::nullopt : std::optional(joined(args));
        if (!_checkWritable({ pattern.value_or(QString()) }))
            return true;
        if (!irc.sendList(pattern.value_or(QString())))
            return _toast(kNotSentText), true;
        _ops().showListResultsWindow(pattern);
        _toast(QStringLiteral("Solicitando lista de canales")
               + (pattern ? QStringLiteral(" (patrón: ") + *pattern + QLatin1Char(')') : QString()) + QStringLiteral("..."));
        return true;
    }
    return false;
}

bool ComposerCommands::_serverCommand(const QString& word, const QStringList& args)
{
    ComposerOperations& ops = _ops();
    IRCService& irc = _irc();
    // True means refused and already reported. In `deny() || window(...)` the right side runs only
    // for a permitted user, and as the request is an argument of window(), a refused user's
    // request is never sent.
    const auto deny = [this] {
        if (_canUseIrcopFeatures())
            return false;
        emit snackBarRequested(kDenyIrcopText, kDenySnackMs);
        return true;
    };
    // The request went out: its window shows the answer (or the user learns
    // that no window can be shown here). Nothing written: no window waits
    // for an answer that cannot come, and the user is told.
    const auto window = [&](bool requested, const char* title) {
        if (!requested)
            _toast(kNotSentText);
        else if (!ops.showIRCOpResultsWindow(QString::fromUtf8(title)))
            _shell().answerUnavailable();
        return true;
    };

    if (word == u"oper") {
        // The password stays out of the recall even when the gate refuses.
        _secretLine = true;
        if (deny())
            return true;
        if (args.size() < 2)
            return _toast(QStringLiteral("Uso: /oper <nick> <contraseña>")), true;
        const QString name = arg(args, 0);
        // Everything after the name is the password, so it may contain spaces: "/oper ana uno dos"
        // gives "uno dos". Outer spaces are trimmed.
        const QString password = rest(args).trimmed();
        if (name.isEmpty() || password.isEmpty())
            return _toast(QStringLiteral("Por favor ingresa un nick y contraseña válidos")), true;
        if (!ops.oper(name, password))
            return _toast(kNotSentText), true;
        _toast(QStringLiteral("Intentando autenticarse como operador IRC..."));
        return true;
    }
    if (word == u"links")
        return deny() || window(ops.linksCommand(), "Lista de Servidores");
    if (word == u"stats") {
        if (deny())
            return true;
        // The gate comes before the usage text, so a user without the rights sees the denial even
        // for an incomplete command.
        if (args.isEmpty())
            return _toast(twoLines("Uso: /stats <tipo>", "Ejemplo: /stats c (comandos), /stats u (usuarios), etc."),
                          kLongToastMs),
                   true;
        // Just the first argument is passed on; further words are ignored. /trace below sends all
        // its words joined.
        return window(ops.statsCommand(arg(args, 0)), "Estadísticas del Servidor");
    }
    if (word == u"trace") {
        if (deny())
            return true;
        if (args.isEmpty())
            return _toast(QStringLiteral("Uso: /trace <usuario/servidor>")), true;
        return window(ops.traceTarget(joined(args)), "Rastreo de Ruta");
    }
    if (word == u"map")
        return deny() || window(ops.mapCommand(), "Mapa de la Red");
    if (word == u"motd" || word == u"time") {
        // A failed check has shown its own toast and returns here, so window() does not add a
        // second one. Neither word passes the staff gate.
        if (!_checkWritable({}))
            return true;
        const bool written = word == u"motd" ? irc.motdCommand() : irc.timeCommand();
        return window(written, word == u"motd" ? "Mensaje del Día" : "Hora del Servidor");
    }
    // Open to everyone, like /lusers below. Their failures are reported by window(), since no
    // check comes before the request.
    if (word == u"version")
        return window(ops.versionCommand(), "Versión del Servidor");
    if (word == u"admin")
        return deny() || window(ops.adminCommand(), "Información de Administración");
    if (word == u"lusers")
        return window(ops.lusersCommand(), "Estadísticas de Usuarios");
    if (word == u"rehash")
        return deny() || window(ops.rehashServer(), "Recarga de Configuración");
    // The last built-in group: false from here sends the word on to the translation commands and
    // then to the unknown-command answer.
    return false;
}
