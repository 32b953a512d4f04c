/*
 * Pins the theme table and everything computed from it: contrast colours, darkness, JSON, the
 * light and dark theme data, and how a free-form word selects a theme. The first tests read
 * AppTheme directly, by row or through a lookup by name; the later ones drive a ThemeNotifier and
 * count its change signals. Functions ending in _data feed rows to the test of the same name,
 * which runs once per row. The test class holds no state, so each test builds its own notifier or
 * scope and the order of the tests does not matter.
 */
#include "models/app_theme.h"
#include "providers/theme_provider.h"
#include "test_main.h"

#include "../providers/scope_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the order of the list, so comparing two results checks the order of the themes as well as
// which ones are there.
QStringList names(const QList<AppTheme>& themes)
{
    QStringList list;
    for (const AppTheme& theme : themes)
        list << theme.name();
    return list;
}

// The reference points into the list that themes() returns, so that list has to outlive the call.
// An unknown name ends the whole run through qFatal, because a misspelt name is a mistake in the
// test and not a result to report.
const AppTheme& themeNamed(const QString& name)
{
    const std::optional<qsizetype> row = AppTheme::indexOf(name);
    // Tests for a missing value, not for zero: row 0 is a valid answer.
    if (!row)
        qFatal("no theme %s", qPrintable(name));
    return AppTheme::themes().at(*row);
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT

private slots:
    // --- the table ------------------------------------------------------------

    void tableOrderAndHiddenRows()
    {
        const QStringList all = names(AppTheme::themes());
        // The full list is spelt out because other tests here fetch rows by number: Orbelnet is
        // expected at row 1 and mIRC at the end. Inserting or moving a theme means updating this
        // list, the hidden range below and those row numbers.
        QCOMPARE(all,
                 QStringList({ "Tessaly Radio", "Orbelnet", "Gloamtide", "Sistema", "Oscuro", "Claro", "Azul", "Verde",
                               "Púrpura", "Rojo", "Rosa", "Amarillo", "Cyan", "Naranja", "Índigo", "Esmeralda", "Teal", "Fucsia",
                               "Lima", "Ámbar", "Violeta", "Saltmere", "Lumenfall", "Corvane", "Kestrel", "mIRC" }));
        for (qsizetype row = 0; row < AppTheme::themes().size(); ++row)
            QCOMPARE(AppTheme::themes().at(row).isHidden(), row >= 22 && row <= 24);

        // Taking the three hidden names out of the full list leaves the others in place, so the
        // comparison also proves that visibleThemes() does not reorder: 26 rows less 3 gives 23.
        QStringList visible = all;
        visible.removeAll(QStringLiteral("Lumenfall"));
        visible.removeAll(QStringLiteral("Corvane"));
        visible.removeAll(QStringLiteral("Kestrel"));
        QCOMPARE(AppTheme::visibleThemes().size(), 23);
        QCOMPARE(names(AppTheme::visibleThemes()), visible);
    }

    // A few rows field by field, including a translucent colour.
    void tableColours()
    {
        const AppTheme& orbelnet = AppTheme::themes().at(1);
        QCOMPARE(orbelnet.primary(), 0xFFFF8C00u);
        QCOMPARE(orbelnet.secondary(), 0xFFFFA500u);
        QCOMPARE(orbelnet.accent(), 0xFFFFD700u);
        QCOMPARE(orbelnet.background(), 0xFF1A1A1Au);
        QCOMPARE(orbelnet.surface(), 0xFF2B2B2Bu);
        QCOMPARE(orbelnet.textPrimary(), 0xFFFFFFFFu);
        // Colours are written as alpha, red, green, blue. Alpha 0xB3 is 179 of 255, about 70%
        // opaque white, so this row shows that the table keeps alpha instead of forcing colours
        // opaque.
        QCOMPARE(orbelnet.textSecondary(), 0xB3FFFFFFu);
        QCOMPARE(orbelnet.error(), 0xFFFF5252u);

        const AppTheme& last = AppTheme::themes().last();
        QCOMPARE(last.name(), QStringLiteral("mIRC"));
        QCOMPARE(last.accent(), 0xFF0000FFu);
        QCOMPARE(last.textSecondary(), 0xFF404040u);
        QCOMPARE(themeNamed(QStringLiteral("Claro")).textPrimary(), 0xDD000000u);
        QCOMPARE(themeNamed(QStringLiteral("Kestrel")).primary(), 0xFF1E3A8Au);
    }

    // --- contrast and darkness -------------------------------------------------

    void contrastOn_data()
    {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<double>("luminance");
        // The expected content colour: white where it reads, otherwise near-black 0x111111, and
        // pure black only in the narrow band of greys where neither of those reaches 4.5:1.
        QTest::addColumn<uint>("on");
        QTest::newRow("white") << 0xFFFFFFFFu << 1.0 << 0xFF111111u;
        QTest::newRow("black") << 0xFF000000u << 0.0 << 0xFFFFFFFFu;
        // White on this orange reads 2.3:1, near-black 8.4:1.
        QTest::newRow("orbelnet primary") << 0xFFFF8C00u << 0.40 << 0xFF111111u;
        QTest::newRow("saltmere primary") << 0xFF39FF14u << 0.72 << 0xFF111111u;
        // Alpha plays no part.
        QTest::newRow("transparent white") << 0x00FFFFFFu << 1.0 << 0xFF111111u;
        // White reads (4.5:1) up to a luminance of about 0.183: grey 0x76
        // is the last, 0x77 the first where it does not. There near-black
        // falls short as well (4.2:1) and black (4.7:1) is taken.
        QTest::newRow("white still reads") << 0xFF767676u << 0.181 << 0xFFFFFFFFu;
        QTest::newRow("white no longer reads") << 0xFF777777u << 0.184 << 0xFF000000u;
        QTest::newRow("near-black reads again") << 0xFF7F7F7Fu << 0.212 << 0xFF111111u;
        QTest::newRow("mid grey") << 0xFFBBBBBBu << 0.497 << 0xFF111111u;
    }

    void contrastOn()
    {
        QFETCH(uint, colour);
        QFETCH(double, luminance);
        QFETCH(uint, on);
        // The luminances in the rows are rounded, hence the tolerance. It is wider than the gap
        // between greys 0x76 and 0x77 (0.181 and 0.184), so those two rows are really told apart
        // by the content colour checked next.
        QVERIFY2(qAbs(AppTheme::relativeLuminance(colour) - luminance) < 0.005,
                 qPrintable(QString::number(AppTheme::relativeLuminance(colour))));
        QCOMPARE(AppTheme::contrastOn(colour), QRgb(on));
    }

    void isDark_data()
    {
        // Rows are looked up with themeNamed(), so a misspelt name here aborts the run instead of
        // failing one row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Oscuro") << "Oscuro" << true;
        QTest::newRow("Gloamtide") << "Gloamtide" << true;
        QTest::newRow("Azul") << "Azul" << true;
        QTest::newRow("Claro") << "Claro" << false;
        QTest::newRow("Sistema") << "Sistema" << false;
        QTest::newRow("Tessaly Radio") << "Tessaly Radio" << false;
        QTest::newRow("mIRC") << "mIRC" << false;
    }

    void isDark()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QCOMPARE(themeNamed(name).isDark(), dark);
    }

    // --- JSON -------------------------------------------------------------------

    void toJsonKeepsKeyOrderAndUnsignedColours()
    {
        const AppTheme& orbelnet = AppTheme::themes().at(1);
        // Compared as raw bytes, since a QJsonObject sorts its keys and would hide a change of
        // order. The colours must come out unsigned: 0xFFFF8C00 is 4294937600, where a signed
        // 32-bit value would print as -29696.
        QCOMPARE(orbelnet.toJson().toJson(),
                 QByteArray(R"({"name":"Orbelnet","primary":4294937600,"secondary":4294944000,"accent":4294956800,)"
                            R"("background":4279900698,"surface":4281019179,"textPrimary":4294967295,)"
                            R"("textSecondary":3019898879,"error":4294922834})"));

        // Read back through the Qt reader: the hidden flag is not written and
        // names keep their accents.
        const QJsonObject hidden
            = QJsonDocument::fromJson(themeNamed(QStringLiteral("Lumenfall")).toJson().toJson()).object();
        // The name and eight colours.
        QCOMPARE(hidden.keys().size(), 9);
        QVERIFY(!hidden.contains(QStringLiteral("isHidden")));
        const QJsonObject accented
            = QJsonDocument::fromJson(themeNamed(QStringLiteral("Índigo")).toJson().toJson()).object();
        QCOMPARE(accented.value(QStringLiteral("name")).toString(), QStringLiteral("Índigo"));
        // Read with toInteger() because an opaque colour is larger than the biggest int, so
        // toInt() would give its default value instead.
        QCOMPARE(accented.value(QStringLiteral("primary")).toInteger(), qint64(0xFF6366F1u));
    }

    // --- theme data ---------------------------------------------------------------

    void themeDataSlots()
    {
        const AppTheme& orbelnet = AppTheme::themes().at(1);
        // Both variants come from the same theme, so any difference between them is due to the
        // light or dark builder and its argument, not to the colours put in.
        const ThemeData light = orbelnet.toThemeData(false);
        const ThemeData dark = orbelnet.toDarkThemeData(true);

        QCOMPARE(light.brightness, ThemeData::Brightness::light);
        QCOMPARE(dark.brightness, ThemeData::Brightness::dark);
        // Where the slots differ: error and background pairs of the scheme.
        QCOMPARE(light.onError, 0xFFFFFFFFu);
        QCOMPARE(dark.onError, 0xFF000000u);
        QCOMPARE(light.schemeBackground, 0xFFFFFFFFu);
        QCOMPARE(light.onBackground, 0xFF000000u);
        QCOMPARE(dark.schemeBackground, 0xFF121212u);
        QCOMPARE(dark.onBackground, 0xFFFFFFFFu);
        // Alike in both: built from the theme's own colours.
        for (const ThemeData& data : { light, dark }) {
            // The screen takes the theme's own background, 0xFF1A1A1A here, while the scheme
            // background checked above is a fixed white or 0xFF121212. The two must not be mixed
            // up when a slot is changed.
            QCOMPARE(data.screenBackground, orbelnet.background());
            QCOMPARE(data.onPrimary, 0xFF111111u);
            QCOMPARE(data.onSecondary, AppTheme::contrastOn(orbelnet.secondary()));
            // The primary colour with its alpha replaced: 0.35 of 255 is 89.25, kept as 89 or
            // 0x59. The hover colour works alike, with 0.08 giving 20.4, kept as 0x14.
            QCOMPARE(data.focusColor, 0x59FF8C00u); // 0.35 of full alpha
            QCOMPARE(data.hoverColor, 0x14FF8C00u); // 0.08
            QCOMPARE(data.inputFocusedBorder, orbelnet.accent());
            QCOMPARE(data.inputHint, orbelnet.textSecondary());
            QCOMPARE(data.smallTextColor, orbelnet.textSecondary());
            QCOMPARE(data.textColor, orbelnet.textPrimary());
            QCOMPARE(data.onSurface, orbelnet.textPrimary());
        }
        // Splashes end up on in the theme data built with false and off in the one built with
        // true.
        QVERIFY(light.inkSplashes);
        QVERIFY(!dark.inkSplashes);
        // Content on a light primary is near-black.
        QCOMPARE(themeNamed(QStringLiteral("Saltmere")).toThemeData(false).appBarForeground, 0xFF111111u);
    }

    void buttonOverlay_data()
    {
        // The states are flags joined into one int, so a row can hold several at once.
        QTest::addColumn<int>("states");
        QTest::addColumn<int>("alpha"); // -1: the default overlay
        QTest::newRow("idle") << int(ThemeData::none) << -1;
        QTest::newRow("hovered") << int(ThemeData::hovered) << 26;
        QTest::newRow("pressed") << int(ThemeData::pressed) << 38;
        QTest::newRow("focused") << int(ThemeData::focused) << 89;
        // Only one state decides the overlay, and alphas are not added up: focus comes before
        // hover and hover before press. Hover and press together therefore give 26, not 38 and not
        // 64.
        QTest::newRow("focus wins") << int(ThemeData::focused | ThemeData::hovered | ThemeData::pressed) << 89;
        QTest::newRow("hover before press") << int(ThemeData::hovered | ThemeData::pressed) << 26;
    }

    void buttonOverlay()
    {
        QFETCH(int, states);
        QFETCH(int, alpha);
        const std::optional<QRgb> overlay = themeNamed(QStringLiteral("Oscuro")).toThemeData(false).buttonOverlay(states);
        // An idle button must yield no value at all. A fully transparent colour would not do,
        // because an empty optional is what stands for the default overlay.
        if (alpha < 0) {
            QVERIFY(!overlay);
            return;
        }
        QVERIFY(overlay);
        QCOMPARE(qAlpha(*overlay), alpha);
        // The mask drops the alpha already checked, so this compares red, green and blue alone and
        // every state must tint with the same colour.
        QCOMPARE(*overlay & 0x00FFFFFFu, 0x004A90E2u);
    }

    // --- names and the edition word ------------------------------------------------

    void normalizeThemeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("accent") << "Púrpura"
                                << "purpura";
        QTest::newRow("capital accent") << "Índigo"
                                        << "indigo";
        QTest::newRow("space removed") << "Tessaly Radio"
                                       << "tessalyradio";
        QTest::newRow("trimmed") << "  Dark \t"
                                 << "dark";
        QTest::newRow("dash") << "pur-pura"
                              << "purpura";
        QTest::newRow("underscore") << "tessaly_radio"
                                    << "tessalyradio";
        // Separators go wherever they stand and in whatever mix: spaces, a dash, an underscore and
        // a no-break space all vanish between the letters.
        QTest::newRow("mixed runs") << "a - _ b\u00a0c"
                                    << "abc";
        QTest::newRow("all folds") << "ÁÉÍÓÚÜÑàèìòù"
                                   << "aeiouunaeiou";
        // Folding covers a fixed set of accents and is not a general removal of them: the cedilla
        // stays and the letter is only put in lower case.
        QTest::newRow("other accents kept") << "Ça"
                                            << "ça";
        QTest::newRow("blank") << "   "
                               << "";
    }

    void normalizeThemeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        // Checks the key by itself; the next test covers the same folding through the whole path
        // from parameter to selected theme.
        QCOMPARE(ThemeNotifier::_normalizeThemeName(name), key);
    }

    void applyThemeParam_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("theme"); // empty: none applies
        QTest::newRow("alias with spaces") << "  Dark  "
                                           << "Oscuro";
        QTest::newRow("upper case name") << "OSCURO"
                                         << "Oscuro";
        QTest::newRow("name") << "oscuro"
                              << "Oscuro";
        QTest::newRow("accented name") << "Púrpura"
                                       << "Púrpura";
        QTest::newRow("english alias") << "purple"
                                       << "Púrpura";
        QTest::newRow("dashed") << "pur-pura"
                                << "Púrpura";
        QTest::newRow("name with space") << "Tessaly Radio"
                                         << "Tessaly Radio";
        QTest::newRow("underscored") << "tessaly_radio"
                                     << "Tessaly Radio";
        QTest::newRow("short alias") << "tessaly"
                                     << "Tessaly Radio";
        QTest::newRow("edition word") << "gloamtide"
                                      << "Gloamtide";
        // Without its dash and space this becomes gloamtideirc, which is no theme's own key, so it
        // can only match through an alias.
        QTest::newRow("edition alias") << "Gloam-Tide IRC"
                                       << "Gloamtide";
        // Being hidden keeps a theme out of visibleThemes() but not out of reach of the parameter.
        QTest::newRow("hidden theme") << "Lumenfall"
                                      << "Lumenfall";
        QTest::newRow("hidden theme 2") << "corvane"
                                        << "Corvane";
        QTest::newRow("hidden theme 3") << "KESTREL"
                                        << "Kestrel";
        QTest::newRow("system") << "system"
                                << "Sistema";
        QTest::newRow("mixed case name") << "MIRC"
                                         << "mIRC";
        QTest::newRow("alias of accented") << "amber"
                                           << "Ámbar";
        QTest::newRow("unknown") << "magenta"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t "
                               << "";
        // Not empty as typed, but nothing is left once the separators are removed, and an empty
        // key must select nothing.
        QTest::newRow("separators only") << "-_-"
                                         << "";
    }

    void applyThemeParam()
    {
        QFETCH(QString, param);
        QFETCH(QString, theme);
        ThemeNotifier notifier(param);
        // The constructor only stores the parameter. Until applyThemeParam() is called the
        // notifier shows Oscuro, whatever word it was given.
        QCOMPARE(notifier.state().name(), QStringLiteral("Oscuro"));
        QSignalSpy changed(&notifier, &NotifierBase::changed);

        // The return value tells whether a theme was found. When none was, the current theme stays
        // and no one is notified.
        QCOMPARE(notifier.applyThemeParam(), !theme.isEmpty());
        if (theme.isEmpty()) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(notifier.state().name(), QStringLiteral("Oscuro"));
        } else {
            // One signal is expected even in the rows that lead to Oscuro, the name already shown
            // before the call, so a listener can count on hearing about a parameter that applied.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(notifier.state(), themeNamed(theme));
        }
    }

    // Every theme can be reached by its own name, whatever the alias table
    // says about other words.
    void everyThemeSelectsItself()
    {
        // Walks the full table, hidden rows included, with a fresh notifier each time so that no
        // earlier choice can pass for a match. It fails if an alias added later captures the key
        // of another theme.
        for (const AppTheme& theme : AppTheme::themes()) {
            ThemeNotifier notifier(theme.name());
            QVERIFY2(notifier.applyThemeParam(), qPrintable(theme.name()));
            QCOMPARE(notifier.state().name(), theme.name());
        }
    }

    // --- the state entry ------------------------------------------------------------

    void entryStartsDarkAndStaysInMemory()
    {
        ScopeFixture fx;
        ThemeNotifier& entry = fx.scope->read(themeProvider);
        // Compares addresses: reading the provider twice in one scope must give the same notifier,
        // or a choice made through one reader would be lost on the next.
        QCOMPARE(&fx.scope->read(themeProvider), &entry);
        QCOMPARE(entry.state().name(), QStringLiteral("Oscuro"));
        // With no parameter passed in, the entry uses the one fixed at build time.
        QCOMPARE(entry.themeParam(), ThemeNotifier::buildThemeParam());

        // A choice is current for the run; choosing it again tells no one.
        QSignalSpy changed(&entry, &NotifierBase::changed);
        entry.selectTheme(themeNamed(QStringLiteral("Verde")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(entry.state().name(), QStringLiteral("Verde"));
        entry.selectTheme(themeNamed(QStringLiteral("Verde")));
        // Moves the fixture's clock on a second before counting again, so that a signal put off by
        // a timer on that clock would be caught too.
        fx.clock.advance(1000);
        QCOMPARE(changed.count(), 1);

        // The result is not checked, since it depends on the build's parameter. What counts is
        // that neither a choice by hand nor the parameter leaves a key in the preferences.
        entry.applyThemeParam();
        fx.clock.advance(1000);
        QVERIFY(fx.prefs.keys().isEmpty());
    }
};

WL_TEST_GUILESS_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
