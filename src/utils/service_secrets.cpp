#include "utils/service_secrets.h"

#include "config/deployment_settings.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("********");

bool isOneOf(const QString& name, std::initializer_list<QString> names)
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

int wordCount(const QString& text)
{
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

} // namespace

QString maskServiceSecrets(const QString& target, const QString& text)
{
    const DeploymentSettings& d = deployment();
    const QString t = target.trimmed();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return text;
    const QString command = words[0].toUpper();
    const int n = wordCount(text);

    if (isOneOf(t, { d.nickServiceNick(), QStringLiteral("nickserv") })) {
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
    if (isOneOf(t, { d.channelServiceNick(), QStringLiteral("chanserv") })) {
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
    // Skip the tag block and the prefix.
    qsizetype start = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        start = line.indexOf(QLatin1Char(' '));
        if (start < 0)
            return line;
        ++start;
    }
    if (line.mid(start, 1) == QLatin1String(":")) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '), start);
        if (blank < 0)
            return line;
        start = blank + 1;
    }
    const QString rest = line.mid(start);
    const QString head = line.left(start);
    const QString upper = rest.left(8).toUpper();
    if (upper.startsWith(QLatin1String("PASS ")))
        return head + rest.left(5) + kMask;
    if (upper.startsWith(QLatin1String("OPER "))) {
        const QStringList w = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w.size() >= 3 ? head + w[0] + QLatin1Char(' ') + w[1] + QLatin1Char(' ') + kMask : line;
    }
    if (upper.startsWith(QLatin1String("PRIVMSG ")) || upper.startsWith(QLatin1String("NOTICE "))) {
        const qsizetype targetStart = rest.indexOf(QLatin1Char(' ')) + 1;
        const qsizetype targetEnd = rest.indexOf(QLatin1Char(' '), targetStart);
        if (targetEnd < 0)
            return line;
        const QString target = rest.mid(targetStart, targetEnd - targetStart);
        qsizetype textStart = targetEnd + 1;
        if (rest.mid(textStart, 1) == QLatin1String(":"))
            ++textStart;
        const QString text = rest.mid(textStart);
        const QString masked = maskServiceSecrets(target, text);
        if (masked == text)
            return line;
        return head + rest.left(textStart) + masked;
    }
    return line;
}
