/*
 * Checks alias names and fills templates by copying literal text and values into a separate
 * output, one placeholder after another.
 */
#include "screens/chat/composer/command_aliases.h"

#include <QRegularExpression>

#include <optional>

namespace command_aliases {

bool isValidAliasName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9_]+$"));
    // The pattern lists lower case alone because the name is lowered first: " Hola_1 " is tested
    // as "hola_1" and passes. Length is counted after trimming.
    const QString n = name.toLower().trimmed();
    return !n.isEmpty() && n.size() <= kMaxNameLength && allowed.match(n).hasMatch();
}

QString fillTemplate(const QString& templ, const QString& nick, const QString& channel, const QStringList& arguments)
{
    const auto argument = [&](int n) { return n <= arguments.size() ? arguments.at(n - 1) : QString(); };
    QString out;
    out.reserve(templ.size());
    qsizetype i = 0;
    while (i < templ.size()) {
        const qsizetype open = templ.indexOf(QLatin1String("${"), i);
        if (open < 0)
            break;
        out += QStringView(templ).mid(i, open - i);
        const qsizetype close = templ.indexOf(u'}', open + 2);
        // Without a closing brace the name is empty, matches no placeholder, and the "${" is kept
        // as text.
        const QStringView name = close < 0 ? QStringView() : QStringView(templ).mid(open + 2, close - open - 2);
        std::optional<QString> value;
        if (name == u"nick")
            value = nick;
        else if (name == u"channel")
            value = channel;
        else if (name == u"args")
            value = arguments.join(QLatin1Char(' '));
        else if (name.size() == 1 && name[0] >= u'1' && name[0] <= u'9')
            value = argument(name[0].unicode() - u'0');
        if (!value) {
            // Not a placeholder: "${" stays as written.
            out += QLatin1String("${");
            // Skips just the two characters, so a placeholder further on still counts: in
            // "${x${1}" the first name read is "x${1", "${" is copied, and the next round fills
            // "${1}".
            i = open + 2;
            continue;
        }
        out += *value;
        i = close + 1;
    }
    out += QStringView(templ).mid(i);
    return out;
}

} // namespace command_aliases
