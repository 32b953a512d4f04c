/*
 * Keeps the current theme and turns the build's edition word into one. The word is reduced to a
 * plain key, looked up among the aliases and then among the theme names; the name found must also
 * have a row in the theme table before it becomes current. Until applyThemeParam() or
 * selectTheme() runs, the default theme stands.
 */
#include "providers/theme_provider.h"

#include <QHash>
#include <QRegularExpression>

#ifndef WYRMLIGHT_THEME_PARAM
#error "WYRMLIGHT_THEME_PARAM must be given by the build (the WYRMLIGHT_THEME setting)"
#endif

namespace {

// Normalised key -> theme name.
const QHash<QString, QString>& themeAliases()
{
    // Built once, on first use. The keys must be written as _normalizeThemeName() leaves them
    // (lower case, no accents, no separators), otherwise no word can reach them.
    static const QHash<QString, QString> aliases = [] {
        const struct {
            const char* theme;
            std::initializer_list<const char*> keys;
        } rows[] = {
            { "Oscuro", { "oscuro", "dark" } },
            { "Claro", { "claro", "light" } },
            { "Orbelnet", { "orbelnet" } },
            { "Sistema", { "sistema", "system" } },
            { "Naranja", { "naranja", "orange" } },
            { "Azul", { "azul", "blue" } },
            { "Verde", { "verde", "green" } },
            { "Púrpura", { "purpura", "purple" } },
            { "Rojo", { "rojo", "red" } },
            { "Rosa", { "rosa", "pink" } },
            { "Amarillo", { "amarillo", "yellow" } },
            { "Cyan", { "cyan" } },
            { "Índigo", { "indigo" } },
            { "Esmeralda", { "esmeralda", "emerald" } },
            { "Teal", { "teal" } },
            { "Fucsia", { "fucsia", "fuchsia" } },
            { "Lima", { "lima", "lime" } },
            { "Ámbar", { "ambar", "amber" } },
            { "Violeta", { "violeta", "violet" } },
            { "Saltmere", { "saltmere" } },
            { "Gloamtide", { "gloamtide", "gloam", "gloamtideirc", "gloamtidechat" } },
            { "Lumenfall", { "lumenfall", "lumenfallirc" } },
            { "Corvane", { "corvane" } },
            { "Kestrel", { "kestrel" } },
            { "mIRC", { "mirc" } },
            { "Tessaly Radio", { "tessaly", "dirudozevuze" } },
        };
        QHash<QString, QString> map;
        for (const auto& row : rows) {
            for (const char* key : row.keys)
                map.insert(QString::fromUtf8(key), QString::fromUtf8(row.theme));
        }
        return map;
    }();
    return aliases;
}

} // namespace

QString ThemeNotifier::buildThemeParam()
{
    return QStringLiteral(WYRMLIGHT_THEME_PARAM);
}

// _initialTheme() has to be static and must not read _themeParam: the base class is constructed
// first, when that member does not exist yet.
ThemeNotifier::ThemeNotifier(QString themeParam)
    : Notifier<AppTheme>(_initialTheme())
    , _themeParam(std::move(themeParam))
{
}

AppTheme ThemeNotifier::_initialTheme()
{
    const QList<AppTheme>& table = AppTheme::themes();
    // at() needs the row to exist, so the table must hold at least three themes for the fallback
    // row 2 to be valid.
    return table.at(AppTheme::indexOf(kDefaultThemeName).value_or(kFallbackRow));
}

QString ThemeNotifier::_normalizeThemeName(const QString& name)
{
    static const std::pair<QChar, QChar> folds[] = {
        { u'á', u'a' },
        { u'é', u'e' },
        { u'í', u'i' },
        { u'ó', u'o' },
        { u'ú', u'u' },
        { u'ü', u'u' },
        { u'ñ', u'n' },
        { u'à', u'a' },
        { u'è', u'e' },
        { u'ì', u'i' },
        { u'ò', u'o' },
        { u'ù', u'u' },
    };
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_]+"), QRegularExpression::UseUnicodePropertiesOption);

    // Lower case comes before the folds because they list small letters only: "Índigo" becomes
    // "índigo" and then "indigo".
    QString key = name.trimmed().toLower();
    for (const auto& [from, to] : folds)
        key.replace(from, to);
    key.remove(separators);
    return key;
}

std::optional<QString> ThemeNotifier::_resolveThemeName(const QString& param)
{
    if (param.trimmed().isEmpty())
        return std::nullopt;
    const QString key = _normalizeThemeName(param);
    const QHash<QString, QString>& aliases = themeAliases();
    // An alias wins over a theme name. "Tessaly-Radio" gives the key "tessalyradio", which is no
    // alias, so the loop below finds it by comparing with the normalised name "Tessaly Radio".
    if (auto it = aliases.constFind(key); it != aliases.constEnd())
        return *it;
    for (const AppTheme& theme : AppTheme::themes()) {
        if (_normalizeThemeName(theme.name()) == key)
            return theme.name();
    }
    return std::nullopt;
}

bool ThemeNotifier::applyThemeParam()
{
    const std::optional<QString> name = _resolveThemeName(_themeParam);
    if (!name)
        return false;
    // An alias may name a theme that the table does not hold; the current theme then stays.
    const std::optional<qsizetype> row = AppTheme::indexOf(*name);
    if (!row)
        return false;
    set(AppTheme::themes().at(*row));
    return true;
}

void ThemeNotifier::selectTheme(const AppTheme& theme)
{
    // Themes are compared by name alone, so choosing the current one again sets nothing.
    if (theme.name() == _state.name())
        return;
    set(theme);
}
