#include "utils/service_secrets.h"

#include "config/deployment_settings.h"
#include "utils/channel_names.h"
#include "utils/irc_message_limits.h"

#include <QStringList>

#include <algorithm>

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

// The words of a text, split at any blank (space, tab, no-break space...):
// where each begins and ends, so that a word can be replaced and the
// blanks around it kept as they were.
struct Word {
    qsizetype start;
    qsizetype end;
};

QList<Word> wordsOf(QStringView text)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !text[i].isSpace())
            ++i;
        words.append({ start, i });
    }
    return words;
}

// The text with the words at `indexes` (positions in `words`, any order,
// out-of-range ones ignored) replaced by the mask.
QString withMasked(const QString& text, const QList<Word>& words, QList<qsizetype> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QString out = text;
    for (auto i = indexes.crbegin(); i != indexes.crend(); ++i)
        if (*i >= 0 && *i < words.size())
            out.replace(words[*i].start, words[*i].end - words[*i].start, kMask);
    return out;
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
    const QList<Word> spans = wordsOf(text);
    if (spans.isEmpty())
        return text;
    const auto word = [&](qsizetype i) { return QStringView(text).sliced(spans[i].start, spans[i].end - spans[i].start); };
    const auto is = [&](qsizetype i, const char* name) {
        return i < spans.size() && word(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const qsizetype n = spans.size();
    // The services take their last parameter to the end of the line, blanks
    // and all: a password there is everything from its first word on.
    const auto rest = [&](qsizetype from) { return text.left(spans[from].start) + kMask + text.mid(spans.last().end); };

    if (service == Service::Nick) {
        if (is(0, "IDENTIFY") && n == 2)
            return withMasked(text, spans, { 1 }); // identify password
        if (is(0, "IDENTIFY") && n >= 3)
            return rest(2); // identify account password
        if (is(0, "REGISTER") && n >= 2)
            return withMasked(text, spans, { 1 }); // register password [email]
        if ((is(0, "RECOVER") || is(0, "GHOST") || is(0, "RELEASE") || is(0, "GROUP")) && n >= 3)
            return rest(2); // recover nick password
        if (is(0, "SET") && n >= 3 && is(1, "PASSWORD"))
            return rest(2);
        return text;
    }
    if (is(0, "IDENTIFY") && n >= 3)
        return rest(2); // identify #channel password
    if (is(0, "REGISTER") && n >= 3)
        return withMasked(text, spans, { 2 }); // register #channel password [description]
    if (is(0, "SET") && n >= 4 && (is(2, "PASSWORD") || is(2, "KEY")))
        return rest(3); // set #channel password|key value
    if (is(0, "SET") && n >= 5 && is(2, "MLOCK") && word(3).contains(u'k'))
        return rest(4); // set #channel mlock +k key
    return text;
}

// Where the first blank of `text` is, from `from` on; -1 when none. A
// server splits a command and its parameters at spaces only, but a line
// typed by hand may hold tabs, and a log masks it as a person reads it.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype blankAt(QStringView text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (isBlank(text[i]))
            return i;
    return -1;
}

// The parameters of a line after its command word; the last one written
// with a colon (it may hold spaces) is marked so the line can be rebuilt.
struct Params {
    QStringList list;
    bool trailing = false;

    explicit Params(QStringView rest)
    {
        while (!rest.isEmpty()) {
            if (isBlank(rest.front())) {
                rest = rest.mid(1);
                continue;
            }
            if (rest.startsWith(u':')) {
                list << rest.mid(1).toString();
                trailing = true;
                return;
            }
            const qsizetype blank = blankAt(rest);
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
    // A piece read from the connection may hold several lines: each one is
    // masked on its own, the line breaks kept.
    if (line.contains(u'\n') || line.contains(u'\r')) {
        QString out;
        out.reserve(line.size());
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != u'\n' && line[i] != u'\r')
                continue;
            out += maskLineSecrets(line.mid(start, i - start));
            if (i < line.size())
                out += line[i];
            start = i + 1;
        }
        return out;
    }
    // Every received line passes here: look at views and build a new string
    // only for a line that carries a secret.
    QStringView rest(line);
    // Tags and source end at a space: a tag value may hold any other blank.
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
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.mid(1);
    const qsizetype headSize = line.size() - rest.size();
    const qsizetype commandEnd = blankAt(rest);
    if (commandEnd <= 0)
        return line;
    const QStringView command = rest.left(commandEnd);
    const auto is = [&](QStringView name) { return command.compare(name, Qt::CaseInsensitive) == 0; };
    const auto rebuilt = [&](const Params& params) {
        return line.left(headSize) + command.toString() + QLatin1Char(' ') + params.join();
    };
    // The line with every word from word `from` on (0 = the command) masked.
    const auto maskedFrom = [&](qsizetype from) {
        const QString tail = rest.toString();
        const QList<Word> words = wordsOf(tail);
        if (words.size() <= from)
            return line;
        return line.left(headSize) + tail.left(words[from].start) + kMask;
    };

    if (is(u"PASS"))
        return maskedFrom(1);
    if (is(u"OPER"))
        return maskedFrom(2); // OPER <name> <password>
    if (is(u"MKPASSWD")) {
        // Every word after the command: the plain password (some servers
        // take a hash type first).
        const QString tail = rest.toString();
        const QList<Word> words = wordsOf(tail);
        if (words.size() < 2)
            return line;
        QString out = tail.left(words[0].end);
        for (qsizetype i = 1; i < words.size(); ++i)
            out += tail.mid(words[i - 1].end, words[i].start - words[i - 1].end) + kMask;
        return line.left(headSize) + out;
    }
    if (is(u"CONNECT"))
        return maskedFrom(3); // CONNECT <server> <port> <password>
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
        qsizetype targetStart = commandEnd + 1;
        while (targetStart < rest.size() && isBlank(rest[targetStart]))
            ++targetStart;
        const qsizetype targetEnd = blankAt(rest, targetStart);
        if (targetEnd < 0)
            return line;
        const QStringView target = rest.mid(targetStart, targetEnd - targetStart);
        const Service service = lineServiceOf(target);
        if (service == Service::None)
            return line;
        qsizetype textStart = targetEnd + 1;
        while (textStart < rest.size() && isBlank(rest[textStart]))
            ++textStart;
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

// The bare keyword of a word as a person writes it: without the '/' of a
// command, the quotes or brackets around it and the punctuation after it,
// in lower case ("/IDENTIFY", "«identify", "identify:" are all "identify").
QString keywordOf(QStringView word)
{
    qsizetype first = 0;
    qsizetype last = word.size();
    while (first < last && !word[first].isLetterOrNumber())
        ++first;
    while (last > first && !word[last - 1].isLetterOrNumber())
        --last;
    return word.sliced(first, last - first).toString().toLower();
}

// One line of free text. A person may quote a service command anywhere in a
// sentence ("Escribí /msg nick identify ana secreto y se cerró"), so its
// end is unknown and each rule masks every word where the command's grammar
// may put a secret:
//   IDENTIFY [account] password   the two words after it (an account name
//                                 is not worth the risk of leaving the
//                                 password when only one was meant)
//   REGISTER password email       the word after it (and the one after a
//                                 channel name, "#channel" or "&channel",
//                                 for the channel service)
//   GHOST/RECOVER/RELEASE/GROUP nick password   the second word after it
//   SET PASSWORD password         the word after PASSWORD (SET #channel
//                                 PASSWORD|KEY value: the word after that)
//   OPER name password            the second word after it
//   PASS password                 the word after it
// Words are split at any blank, keywords in any letter case.
QString maskFreeLine(const QString& line)
{
    const QList<Word> words = wordsOf(line);
    if (words.isEmpty())
        return line;
    QStringList keys;
    keys.reserve(words.size());
    for (const Word& w : words)
        keys << keywordOf(QStringView(line).sliced(w.start, w.end - w.start));
    const auto startsChannel = [&](qsizetype i) {
        return i < words.size() && irc::isChannelName(QStringView(line).sliced(words[i].start));
    };
    const auto keyIs = [&](qsizetype i, const char* name) { return i < keys.size() && keys[i] == QLatin1String(name); };

    QList<qsizetype> masked;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString& key = keys[k];
        if (key == QLatin1String("identify")) {
            masked << k + 1 << k + 2;
        } else if (key == QLatin1String("register")) {
            masked << k + 1;
            if (startsChannel(k + 1))
                masked << k + 2;
        } else if (key == QLatin1String("ghost") || key == QLatin1String("recover") || key == QLatin1String("release")
                   || key == QLatin1String("group") || key == QLatin1String("oper")) {
            masked << k + 2;
        } else if (key == QLatin1String("pass")) {
            masked << k + 1;
        } else if (key == QLatin1String("set")) {
            if (keyIs(k + 1, "password"))
                masked << k + 2;
            else if (startsChannel(k + 1) && (keyIs(k + 2, "password") || keyIs(k + 2, "key")))
                masked << k + 3;
        }
    }
    return withMasked(line, words, masked);
}

} // namespace

QString maskFreeTextSecrets(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = maskFreeLine(line);
    return lines.join(QLatin1Char('\n'));
}
