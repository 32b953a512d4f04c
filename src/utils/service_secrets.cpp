#include "utils/service_secrets.h"

#include "config/deployment_settings.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("********");

bool isOneOf(QStringView name, std::initializer_list<QString> names)
{
    for (const QString& n : names)
        if (!n.isEmpty() && name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

} // namespace

QString maskServiceSecrets(const QString& target, const QString& text)
{
    const DeploymentSettings& d = deployment();
    const QStringView t = QStringView(target).trimmed();
    const bool nickService = isOneOf(t, { d.nickServiceNick(), QStringLiteral("nickserv") });
    const bool channelService = !nickService && isOneOf(t, { d.channelServiceNick(), QStringLiteral("chanserv") });
    if (!nickService && !channelService)
        return text;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return text;
    const QString command = words[0].toUpper();
    const int n = int(words.size());

    if (nickService) {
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
    if (channelService) {
        if (command == QLatin1String("IDENTIFY") && n >= 3)
            return maskWord(text, 2); // identify #channel password
        if (command == QLatin1String("SET") && n >= 4
            && (words[2].toUpper() == QLatin1String("PASSWORD") || words[2].toUpper() == QLatin1String("KEY")))
            return maskWord(text, 3); // set #channel password|key value
    }
    return text;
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
    if (rest.startsWith(u':')) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            return line;
        rest = rest.mid(blank + 1);
    }
    const qsizetype headSize = line.size() - rest.size();
    if (rest.startsWith(u"PASS ", Qt::CaseInsensitive))
        return line.left(headSize + 5) + kMask;
    if (rest.startsWith(u"OPER ", Qt::CaseInsensitive)) {
        const QStringList w = rest.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w.size() >= 3 ? line.left(headSize) + w[0] + QLatin1Char(' ') + w[1] + QLatin1Char(' ') + kMask : line;
    }
    if (!rest.startsWith(u"PRIVMSG ", Qt::CaseInsensitive) && !rest.startsWith(u"NOTICE ", Qt::CaseInsensitive))
        return line;
    const qsizetype targetStart = rest.indexOf(u' ') + 1;
    const qsizetype targetEnd = rest.indexOf(u' ', targetStart);
    if (targetEnd < 0)
        return line;
    const DeploymentSettings& d = deployment();
    const QStringView target = rest.mid(targetStart, targetEnd - targetStart);
    if (!isOneOf(target, { d.nickServiceNick(), QStringLiteral("nickserv"), d.channelServiceNick(), QStringLiteral("chanserv") }))
        return line;
    qsizetype textStart = targetEnd + 1;
    if (rest.mid(textStart).startsWith(u':'))
        ++textStart;
    const QString text = rest.mid(textStart).toString();
    const QString masked = maskServiceSecrets(target.toString(), text);
    if (masked == text)
        return line;
    return line.left(headSize + textStart) + masked;
}
