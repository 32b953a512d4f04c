// IRC-operator commands: the lines an operator's action becomes, on their
// three routes (direct, relayed to the operator service, captured), and what
// the engine watches on the receive side for them: the replies a capture
// collects or that end it, and the server's word on our operator status.
//
// Every argument comes from a dialog or a typed command, so nothing typed
// may change what a line does: one-word arguments may not be empty, hold a
// blank or start with ":" (nicks and channels may not hold "," either, which
// would name several targets), and a reason may not break the line.

#include "services/irc/irc_service.h"

#include "config/deployment_settings.h"
#include "models/robot_detection.h"
#include "services/irc/irc_line_parser.h"
#include "utils/irc_message_limits.h"
#include "utils/time_source.h"

#include <QHash>
#include <QSet>

namespace {

const QString kSecretMask = QStringLiteral("********");

// A one-word argument, trimmed; none when it could not be one word.
std::optional<QString> word(const QString& text, bool listWord = false)
{
    if (!IRCService::isCommandWord(text, listWord))
        return std::nullopt;
    return text.trimmed();
}

// An optional argument: ok with an empty value when not given or blank (it
// is left out of the line), not ok when given but unusable.
struct Optional {
    bool ok = true;
    QString value; // empty: left out
};
Optional optionalWord(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    if (const auto w = word(*text))
        return { true, *w };
    return { false, {} };
}

// An optional reason: one line of text, blank meaning none.
Optional optionalReason(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    if (!IRCService::isSafeCommandText(*text))
        return { false, {} };
    return { true, *text };
}

// A message relayed to the operator service: anything but NUL; line breaks
// travel encoded inside the one private message.
bool isRelayMessage(const QString& text)
{
    return !text.trimmed().isEmpty() && IRCService::isSafeChatText(text);
}

// The replies each information or operator command collects only while it is
// the running capture: elsewhere these numerics mean other things (the
// LUSERS lines also come at registration).
const QHash<QString, QSet<QString>>& ownReplies()
{
    static const QHash<QString, QSet<QString>> table {
        { QStringLiteral("TIME"), { QStringLiteral("391") } },
        { QStringLiteral("LUSERS"),
          { QStringLiteral("250"), QStringLiteral("251"), QStringLiteral("252"), QStringLiteral("253"),
            QStringLiteral("254"), QStringLiteral("255"), QStringLiteral("265"), QStringLiteral("266") } },
        { QStringLiteral("ADMIN"),
          { QStringLiteral("256"), QStringLiteral("257"), QStringLiteral("258"), QStringLiteral("259") } },
        { QStringLiteral("VERSION"), { QStringLiteral("351") } },
        { QStringLiteral("REHASH"), { QStringLiteral("382") } },
        { QStringLiteral("MAP"), { QStringLiteral("015"), QStringLiteral("018"), QStringLiteral("270") } },
        { QStringLiteral("TRACE"), { QStringLiteral("207"), QStringLiteral("209") } },
        { QStringLiteral("STATS"),
          { QStringLiteral("210"), QStringLiteral("211"), QStringLiteral("212"), QStringLiteral("240"),
            QStringLiteral("241"), QStringLiteral("242"), QStringLiteral("243"), QStringLiteral("244"),
            QStringLiteral("245"), QStringLiteral("246"), QStringLiteral("247"), QStringLiteral("248"),
            QStringLiteral("249"), QStringLiteral("250") } },
    };
    return table;
}

// A channel argument, normalised ("#", lower case, a leading ":" dropped);
// none when it could not be one channel name.
std::optional<QString> channelWord(const QString& text)
{
    if (!IRCService::isSafeCommandText(text))
        return std::nullopt;
    const QString name = IRCService::normalizeChannelName(text);
    if (name.size() < 2 || !IRCService::isCommandWord(name, true))
        return std::nullopt;
    return name;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

// --- routes -------------------------------------------------------------------------

bool IRCService::_relayIRCOpCommand(const QString& text)
{
    const QString relay = DeploymentSettings::instance().ircopRelayNick();
    // The operator service reads each private message as one command: one
    // too long for one line is refused whole.
    if (_serviceCommandTooLong(relay, text))
        return false;
    return sendPrivateMessage(relay, text);
}

// --- direct --------------------------------------------------------------------------

bool IRCService::mkpasswd(const QString& password)
{
    const auto secret = word(password);
    if (!secret || !trySendCommand(QStringLiteral("MKPASSWD ") + *secret))
        return false;
    _rememberIRCOpSecret(*secret);
    return true;
}

bool IRCService::tsctlCommand(const QString& argument)
{
    const auto value = word(argument);
    return value && trySendCommand(QStringLiteral("TSCTL ") + *value);
}

bool IRCService::dccdenyUser(const QString& nick)
{
    const auto n = word(nick, true);
    return n && trySendCommand(QStringLiteral("DCCDENY ") + *n);
}

bool IRCService::undccdenyUser(const QString& nick)
{
    const auto n = word(nick, true);
    return n && trySendCommand(QStringLiteral("UNDCCDENY ") + *n);
}

bool IRCService::sajoinUser(const QString& nick, const QString& channel)
{
    const auto n = word(nick, true);
    const auto ch = channelWord(channel);
    if (!n || !ch)
        return false;
    return trySendCommand(QStringLiteral("SAJOIN ") + *n + QLatin1Char(' ') + *ch);
}

namespace {
// MASK[ DURATION][ :REASON] of the four server bans; none for unusable input.
std::optional<QString> banLine(const QString& command, const QString& mask, const std::optional<QString>& duration,
                               const std::optional<QString>& reason)
{
    const auto m = word(mask);
    const Optional d = optionalWord(duration);
    const Optional r = optionalReason(reason);
    if (!m || !d.ok || !r.ok)
        return std::nullopt;
    QString line = command + QLatin1Char(' ') + *m;
    if (!d.value.isEmpty())
        line += QLatin1Char(' ') + d.value;
    if (!r.value.isEmpty())
        line += QStringLiteral(" :") + r.value;
    return line;
}
} // namespace

bool IRCService::shunUser(const QString& mask, const std::optional<QString>& duration, const std::optional<QString>& reason)
{
    const auto line = banLine(QStringLiteral("SHUN"), mask, duration, reason);
    return line && trySendCommand(*line);
}

bool IRCService::zlineIP(const QString& address, const std::optional<QString>& duration, const std::optional<QString>& reason)
{
    const auto line = banLine(QStringLiteral("ZLINE"), address, duration, reason);
    return line && trySendCommand(*line);
}

bool IRCService::klineUser(const QString& mask, const std::optional<QString>& duration, const std::optional<QString>& reason)
{
    const auto line = banLine(QStringLiteral("KLINE"), mask, duration, reason);
    return line && trySendCommand(*line);
}

bool IRCService::glineUser(const QString& mask, const std::optional<QString>& duration, const std::optional<QString>& reason)
{
    const auto line = banLine(QStringLiteral("GLINE"), mask, duration, reason);
    return line && trySendCommand(*line);
}

bool IRCService::killUser(const QString& nick, const std::optional<QString>& reason)
{
    const auto n = word(nick, true);
    const Optional r = optionalReason(reason);
    if (!n || !r.ok)
        return false;
    QString line = QStringLiteral("KILL ") + *n;
    if (!r.value.isEmpty())
        line += QStringLiteral(" :") + r.value;
    return trySendCommand(line);
}

bool IRCService::oper(const QString& name, const QString& password)
{
    const auto n = word(name);
    const auto secret = word(password);
    if (!n || !secret || !trySendCommand(QStringLiteral("OPER ") + *n + QLatin1Char(' ') + *secret))
        return false;
    _rememberIRCOpSecret(*secret);
    return true;
}

// --- relayed --------------------------------------------------------------------------

bool IRCService::locops(const QString& message)
{
    return isRelayMessage(message) && _relayIRCOpCommand(QStringLiteral("LOCOPS :") + message);
}

bool IRCService::admind(const QString& message)
{
    return isRelayMessage(message) && _relayIRCOpCommand(QStringLiteral("ADMIND :") + message);
}

bool IRCService::globops(const QString& message)
{
    return isRelayMessage(message) && _relayIRCOpCommand(QStringLiteral("GLOBOPS :") + message);
}

bool IRCService::wallops(const QString& message)
{
    return isRelayMessage(message) && _relayIRCOpCommand(QStringLiteral("WALLOPS :") + message);
}

bool IRCService::saprivmsgUser(const QString& nick, const QString& message)
{
    const auto n = word(nick, true);
    return n && isRelayMessage(message) && _relayIRCOpCommand(QStringLiteral("SAPRIVMSG ") + *n + QStringLiteral(" :") + message);
}

bool IRCService::svsnickUser(const QString& currentNick, const QString& newNick)
{
    const auto from = word(currentNick, true);
    const auto to = word(newNick, true);
    return from && to && _relayIRCOpCommand(QStringLiteral("SVSNICK ") + *from + QLatin1Char(' ') + *to);
}

bool IRCService::samodeChannel(const QString& channel, const QString& modes, const std::optional<QString>& target)
{
    const auto ch = channelWord(channel);
    const auto m = word(modes);
    const Optional t = optionalWord(target);
    if (!ch || !m || !t.ok)
        return false;
    QString text = QStringLiteral("SAMODE ") + *ch + QLatin1Char(' ') + *m;
    if (!t.value.isEmpty())
        text += QLatin1Char(' ') + t.value;
    return _relayIRCOpCommand(text);
}

bool IRCService::sapartUser(const QString& nick, const QString& channel)
{
    const auto n = word(nick, true);
    const auto ch = channelWord(channel);
    return n && ch && _relayIRCOpCommand(QStringLiteral("SAPART ") + *n + QLatin1Char(' ') + *ch);
}

// --- captured --------------------------------------------------------------------------

bool IRCService::traceTarget(const QString& target)
{
    const auto t = word(target, true);
    return t && _startIRCOpCommand(QStringLiteral("TRACE"), QStringLiteral("TRACE ") + *t, std::nullopt);
}

bool IRCService::statsCommand(const QString& type)
{
    const auto t = word(type);
    return t && _startIRCOpCommand(QStringLiteral("STATS"), QStringLiteral("STATS ") + *t, std::nullopt);
}

bool IRCService::connectServer(const QString& server, int port, const std::optional<QString>& password)
{
    const auto s = word(server);
    const Optional secret = optionalWord(password);
    if (!s || !secret.ok || port < 1 || port > 65535)
        return false;
    QString line = QStringLiteral("CONNECT ") + *s + QLatin1Char(' ') + QString::number(port);
    if (!secret.value.isEmpty())
        line += QLatin1Char(' ') + secret.value;
    // The secret is masked in whatever its answer shows from the start.
    if (!secret.value.isEmpty())
        _rememberIRCOpSecret(secret.value);
    return _startIRCOpCommand(QStringLiteral("CONNECT"), line, kIRCOpConnectTimeoutMs);
}

bool IRCService::dieServer(const std::optional<QString>& reason)
{
    const Optional r = optionalReason(reason);
    if (!r.ok)
        return false;
    return _startIRCOpCommand(QStringLiteral("DIE"),
                              r.value.isEmpty() ? QStringLiteral("DIE") : QStringLiteral("DIE :") + r.value,
                              kIRCOpCommandTimeoutMs);
}

bool IRCService::restartServer(const std::optional<QString>& reason)
{
    const Optional r = optionalReason(reason);
    if (!r.ok)
        return false;
    return _startIRCOpCommand(QStringLiteral("RESTART"),
                              r.value.isEmpty() ? QStringLiteral("RESTART") : QStringLiteral("RESTART :") + r.value,
                              kIRCOpCommandTimeoutMs);
}

bool IRCService::rehashServer()
{
    return _startIRCOpCommand(QStringLiteral("REHASH"), QStringLiteral("REHASH"), kIRCOpCommandTimeoutMs);
}

bool IRCService::squitServer(const QString& server, const std::optional<QString>& reason)
{
    const auto s = word(server);
    const Optional r = optionalReason(reason);
    if (!s || !r.ok)
        return false;
    QString line = QStringLiteral("SQUIT ") + *s;
    if (!r.value.isEmpty())
        line += QStringLiteral(" :") + r.value;
    return _startIRCOpCommand(QStringLiteral("SQUIT"), line, kIRCOpCommandTimeoutMs);
}

bool IRCService::lusersCommand()
{
    return _startIRCOpCommand(QStringLiteral("LUSERS"), QStringLiteral("LUSERS"), kIRCOpCommandTimeoutMs);
}

bool IRCService::adminCommand()
{
    return _startIRCOpCommand(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), kIRCOpCommandTimeoutMs);
}

bool IRCService::versionCommand()
{
    return _startIRCOpCommand(QStringLiteral("VERSION"), QStringLiteral("VERSION"), kIRCOpCommandTimeoutMs);
}

bool IRCService::mapCommand()
{
    return _startIRCOpCommand(QStringLiteral("MAP"), QStringLiteral("MAP"), std::nullopt);
}

bool IRCService::linksCommand()
{
    return _startIRCOpCommand(QStringLiteral("LINKS"), QStringLiteral("LINKS"), std::nullopt);
}

// --- typed secrets ----------------------------------------------------------------------

void IRCService::_rememberIRCOpSecret(const QString& secret)
{
    _ircopSecret = secret;
    _ircopSecretUntilMs = _time.monotonicMs() + kIRCOpBackstopMs;
}

QString IRCService::_maskIRCOpSecret(const QString& text) const
{
    if (_ircopSecret.isEmpty() || _time.monotonicMs() >= _ircopSecretUntilMs)
        return text;
    // Whole occurrences only: a short secret must not blot out every word
    // that happens to contain it.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(_ircopSecret, from);
        if (at < 0)
            break;
        const qsizetype end = at + _ircopSecret.size();
        const bool starts = at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(_ircopSecret.front());
        const bool ends = end == text.size() || !isWordChar(text.at(end)) || !isWordChar(_ircopSecret.back());
        if (starts && ends) {
            out += QStringView(text).mid(from, at - from);
            out += kSecretMask;
        } else {
            out += QStringView(text).mid(from, end - from);
        }
        from = end;
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

// --- the receive side -----------------------------------------------------------------

void IRCService::_observeIRCOpLine(const IrcLine& p)
{
    const QStringView command = p.command();
    // Operator status follows the server: a new registration starts without
    // it, and the server may take our +o away.
    if (command == u"001") {
        _isIRCOp = false;
    } else if (command == u"MODE" && p.paramCount() >= 2 && isOwnNick(p.param(0).toString())) {
        QStringView modes = p.param(1);
        if (modes.startsWith(u':'))
            modes = modes.mid(1);
        bool adding = true;
        for (const QChar c : modes) {
            if (c == u'+')
                adding = true;
            else if (c == u'-')
                adding = false;
            else if (c == u'o')
                _isIRCOp = adding && _isIRCOp;
        }
    }

    if (!_currentIRCOpCommand)
        return;
    const QString current = *_currentIRCOpCommand;
    // Servers that answer MAP with 015/018 end it with 017.
    if (current == u"MAP" && command == u"017") {
        stopOnListenerFailure([this] { _finishIRCOpCommand(true); });
        return;
    }
    if (ownReplies().value(current).contains(command.toString())) {
        _handleIRCOpOutput(p);
        return;
    }
    // Refusals end any capture at once with the server's words: without
    // them an untimed capture would wait for an end line that never comes,
    // swallowing every server notice meanwhile.
    const bool refused = command == u"481" || command == u"402"
        || ((command == u"421" || command == u"461") && p.paramCount() >= 2
            && p.param(1).compare(current, Qt::CaseInsensitive) == 0);
    if (!refused)
        return;
    _handleIRCOpOutput(p);
    stopOnListenerFailure([this] { _finishIRCOpCommand(true); });
}
