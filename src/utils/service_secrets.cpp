#include "utils/service_secrets.h"

#include "config/deployment_settings.h"
#include "utils/irc_message_limits.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("********");

enum class Service {
    None,
    Nick,
    Channel
};

bool isOneOf(QStringView name, std::initializer_list<QString> names)
{
    for (const QString& n : names)
        if (!n.isEmpty() && name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Service serviceOf(QStringView target)
{
    const DeploymentSettings& d = deployment();
    const QStringView t = target.trimmed();
    if (isOneOf(t, { d.nickServiceNick(), QStringLiteral("nickserv") }))
        return Service::Nick;
    if (isOneOf(t, { d.channelServiceNick(), QStringLiteral("chanserv") }))
        return Service::Channel;
    return Service::None;
}

// For a raw line, also the other services ("OperServ", "HostServ", ...):
// their identify and password commands have the nick service's shape.
Service lineServiceOf(QStringView target)
{
    const Service s = serviceOf(target);
    if (s != Service::None)
        return s;
    return target.size() > 4 && target.endsWith(u"serv", Qt::CaseInsensitive) ? Service::Nick : Service::None;
}

// Replaces word `index` (0 = the command word) when present.
QString maskWord(const QString& text, int index)
{
    QStringList words = text.split(QLatin1Char(' '));
    int seen = -1;
    for (QString& w : words) {
        if (w.isEmpty())
            continue;
        if (++seen == index) {
            w = kMask;
            return words.join(QLatin1Char(' '));
        }
    }
    return text;
}

QString maskServiceText(Service service, const QString& text)
{
    if (service == Service::None)
        return text;
    // A CTCP to a service is masked inside its delimiters.
    if (text.size() >= 2 && text.startsWith(kCtcp)) {
        const qsizetype end = text.endsWith(kCtcp) ? text.size() - 1 : text.size();
        const QString inner = text.mid(1, end - 1);
        const QString masked = maskServiceText(service, inner);
        return masked == inner ? text : kCtcp + masked + text.mid(end);
    }
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return text;
    const QString command = words[0].toUpper();
    const int n = int(words.size());

    if (service == Service::Nick) {
        if (command == QLatin1String("IDENTIFY") && n >= 2)
            return maskWord(text, n - 1); // identify [account] password
        if (command == QLatin1String("REGISTER") && n >= 2)
            return maskWord(text, 1); // register password [email]
        if ((command == QLatin1String("RECOVER") || command == QLatin1String("GHOST")
             || command == QLatin1String("RELEASE") || command == QLatin1String("GROUP"))
            && n >= 3)
            return maskWord(text, 2); // recover nick password
        if (command == QLatin1String("SET") && n >= 3 && words[1].toUpper() == QLatin1String("PASSWORD"))
            return maskWord(text, 2);
        return text;
    }
    if (command == QLatin1String("IDENTIFY") && n >= 3)
        return maskWord(text, 2); // identify #channel password
    if (command == QLatin1String("REGISTER") && n >= 3)
        return maskWord(text, 2); // register #channel password [description]
    if (command == QLatin1String("SET") && n >= 4
        && (words[2].toUpper() == QLatin1String("PASSWORD") || words[2].toUpper() == QLatin1String("KEY")))
        return maskWord(text, 3); // set #channel password|key value
    if (command == QLatin1String("SET") && n >= 5 && words[2].toUpper() == QLatin1String("MLOCK")
        && words[3].contains(u'k'))
        return words.mid(0, 4).join(QLatin1Char(' ')) + QLatin1Char(' ') + kMask; // set #channel mlock +k key
    return text;
}

// The parameters of a line after its command word; the last one written
// with a colon (it may hold spaces) is marked so the line can be rebuilt.
struct Params {
    QStringList list;
    bool trailing = false;

    explicit Params(QStringView rest)
    {
        while (!rest.isEmpty()) {
            if (rest.startsWith(u' ')) {
                rest = rest.mid(1);
                continue;
            }
            if (rest.startsWith(u':')) {
                list << rest.mid(1).toString();
                trailing = true;
                return;
            }
            const qsizetype blank = rest.indexOf(u' ');
            list << rest.left(blank).toString();
            if (blank < 0)
                return;
            rest = rest.mid(blank);
        }
    }

    QString join() const
    {
        QString out;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += QLatin1Char(' ');
            if (trailing && i == list.size() - 1)
                out += QLatin1Char(':');
            out += list[i];
        }
        return out;
    }
};

// Channel modes that take an argument, on set or always, on common
// servers; anything else is taken as a flag.
bool modeTakesArgument(QChar mode, bool adding)
{
    switch (mode.unicode()) {
    case u'b':
    case u'e':
    case u'I':
    case u'k':
    case u'q':
    case u'a':
    case u'o':
    case u'h':
    case u'v':
    case u'y':
    case u'Y':
        return true;
    case u'l':
    case u'j':
    case u'f':
    case u'F':
    case u'H':
    case u'J':
    case u'L':
        return adding;
    default:
        return false;
    }
}

// Masks the argument of +k / -k in a mode change whose mode letters are
// params[modesAt] and whose arguments follow it. True when one was masked.
bool maskModeKey(Params& params, qsizetype modesAt)
{
    if (params.list.size() <= modesAt + 1)
        return false;
    const QString modes = params.list[modesAt];
    if (!modes.contains(u'k'))
        return false;
    bool adding = true;
    qsizetype argument = modesAt + 1;
    bool masked = false;
    for (const QChar m : modes) {
        if (m == u'+' || m == u'-') {
            adding = m == u'+';
            continue;
        }
        if (!modeTakesArgument(m, adding))
            continue;
        if (argument >= params.list.size())
            break;
        if (m == u'k') {
            params.list[argument] = kMask;
            masked = true;
        }
        ++argument;
    }
    return masked;
}

// A SASL exchange word that carries no credentials: a mechanism name, the
// empty answer "+" or the abort "*".
bool isSaslControl(QStringView word)
{
    if (word == u"+" || word == u"*" || word == u"PLAIN" || word == u"EXTERNAL" || word == u"ANONYMOUS")
        return true;
    // Names such as SCRAM-SHA-256: base64 payloads never hold a '-'.
    if (!word.contains(u'-'))
        return false;
    for (const QChar c : word)
        if (!(c.isUpper() || c.isDigit() || c == u'-' || c == u'_'))
            return false;
    return true;
}

} // namespace

QString maskServiceSecrets(const QString& target, const QString& text)
{
    return maskServiceText(serviceOf(target), text);
}

QString maskLineSecrets(const QString& line)
{
    // Every received line passes here: look at views and build a new string
    // only for a line that carries a secret.
    QStringView rest(line);
    if (rest.startsWith(u'@')) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            return line;
        rest = rest.mid(blank + 1);
    }
    const bool fromServer = rest.startsWith(u':');
    if (fromServer) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            return line;
        rest = rest.mid(blank + 1);
    }
    const qsizetype headSize = line.size() - rest.size();
    const qsizetype commandEnd = rest.indexOf(u' ');
    if (commandEnd <= 0)
        return line;
    const QStringView command = rest.left(commandEnd);
    const auto is = [&](QStringView name) { return command.compare(name, Qt::CaseInsensitive) == 0; };
    const auto rebuilt = [&](const Params& params) {
        return line.left(headSize) + command.toString() + QLatin1Char(' ') + params.join();
    };

    if (is(u"PASS"))
        return line.left(headSize + 5) + kMask;
    if (is(u"OPER")) {
        const QStringList w = rest.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w.size() >= 3 ? line.left(headSize) + w[0] + QLatin1Char(' ') + w[1] + QLatin1Char(' ') + kMask : line;
    }
    if (is(u"MKPASSWD")) {
        // Every word after the command: the plain password (some servers
        // take a hash type first).
        const QStringList w = rest.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 2)
            return line;
        QString out = line.left(headSize) + w[0];
        for (qsizetype i = 1; i < w.size(); ++i)
            out += QLatin1Char(' ') + kMask;
        return out;
    }
    if (is(u"CONNECT")) {
        // CONNECT <server> <port> <password>
        const QStringList w = rest.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w.size() >= 4 ? line.left(headSize) + w[0] + QLatin1Char(' ') + w[1] + QLatin1Char(' ') + w[2] + QLatin1Char(' ') + kMask : line;
    }
    if (is(u"AUTHENTICATE")) {
        Params params(rest.mid(commandEnd));
        if (params.list.isEmpty() || isSaslControl(params.list[0]))
            return line;
        params.list[0] = kMask;
        return rebuilt(params);
    }
    if (is(u"JOIN")) {
        // A client's JOIN names its keys after the channels; a server's JOIN
        // (with a source) never does, and its extra words are the account
        // and real name of extended-join.
        Params params(rest.mid(commandEnd));
        if (fromServer || params.list.size() < 2)
            return line;
        params.list = { params.list[0], kMask };
        params.trailing = false;
        return rebuilt(params);
    }
    if (is(u"MODE") || is(u"324")) {
        // MODE <channel> <modes> <args...>; 324 <me> <channel> <modes> <args...>
        Params params(rest.mid(commandEnd));
        return maskModeKey(params, is(u"MODE") ? 1 : 2) ? rebuilt(params) : line;
    }
    if (is(u"PRIVMSG") || is(u"NOTICE")) {
        const qsizetype targetStart = commandEnd + 1;
        const qsizetype targetEnd = rest.indexOf(u' ', targetStart);
        if (targetEnd < 0)
            return line;
        const QStringView target = rest.mid(targetStart, targetEnd - targetStart);
        const Service service = lineServiceOf(target);
        if (service == Service::None)
            return line;
        qsizetype textStart = targetEnd + 1;
        if (rest.mid(textStart).startsWith(u':'))
            ++textStart;
        const QString text = rest.mid(textStart).toString();
        const QString masked = maskServiceText(service, text);
        if (masked == text)
            return line;
        return line.left(headSize + textStart) + masked;
    }
    // The servers' aliases for the services: NICKSERV, NS, CHANSERV, CS,
    // OPERSERV, ... take the service's text as their parameters.
    Service alias = Service::None;
    if (is(u"NS"))
        alias = Service::Nick;
    else if (is(u"CS"))
        alias = Service::Channel;
    else if (command.size() > 4 && command.endsWith(u"serv", Qt::CaseInsensitive))
        alias = lineServiceOf(command);
    else
        return line;
    QStringView text = rest.mid(commandEnd + 1).trimmed();
    if (text.startsWith(u':'))
        text = text.mid(1);
    const QString masked = maskServiceText(alias, text.toString());
    if (masked == text)
        return line;
    return line.left(headSize) + command.toString() + QLatin1Char(' ') + masked;
}

namespace {

// The bare keyword of a word: without a leading '/' and in lower case.
QString keywordOf(const QString& word)
{
    return (word.startsWith(u'/') ? word.mid(1) : word).toLower();
}

QString maskFreeLine(const QString& line)
{
    // Splitting on single spaces keeps the spacing when joined again.
    QStringList words = line.split(QLatin1Char(' '));
    QList<int> present; // indexes of the non-empty words
    for (int i = 0; i < words.size(); ++i)
        if (!words[i].trimmed().isEmpty())
            present << i;
    auto mask = [&](int at) {
        if (at < present.size())
            words[present[at]] = kMask;
    };
    for (int k = 0; k < present.size(); ++k) {
        const QString key = keywordOf(words[present[k]].trimmed());
        if (key == QLatin1String("identify")) {
            mask(k + 1);
            if (k + 3 == present.size())
                mask(k + 2);
        } else if (key == QLatin1String("pass")) {
            mask(k + 1);
        } else if (key == QLatin1String("oper")) {
            mask(k + 2);
        }
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QString maskFreeTextSecrets(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = maskFreeLine(line);
    return lines.join(QLatin1Char('\n'));
}
