// The screens' theme object: "Sistema" drawn as the desktop asks, every
// other theme as it is, and the transitions turned off by reduce motion.

#include "../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/theme_provider.h"
#include "test_main.h"
#include "views/theme.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Checks which colours and durations the theme object hands out as the chosen theme, the desktop's
// dark setting and reduce motion change. The choice of the drawn theme is tested as a static
// function; the other tests each build their own fixture, read the theme object from its scope,
// change settings through the other providers and count signals with a spy. Expected colours are
// read from the named theme, so editing a palette does not break them. `themeNamed` dereferences
// the lookup unchecked, so it may only be given names that are in the list.
AppTheme themeNamed(const QString& name)
{
    return AppTheme::themes().at(*AppTheme::indexOf(name));
}

} // namespace

class TstThemeObject : public QObject {
    Q_OBJECT

private slots:
    void drawnTheme_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<QString>("drawn");
        // "Sistema" is resolved to one of two other themes, so the drawn name differs from the
        // chosen one in these first two rows alone.
        QTest::newRow("Sistema, light desktop") << "Sistema" << false << "Claro";
        QTest::newRow("Sistema, dark desktop") << "Sistema" << true << "Oscuro";
        QTest::newRow("Gloamtide ignores a dark desktop") << "Gloamtide" << true << "Gloamtide";
        QTest::newRow("Claro ignores a dark desktop") << "Claro" << true << "Claro";
        QTest::newRow("Oscuro ignores a light desktop") << "Oscuro" << false << "Oscuro";
    }

    void drawnTheme()
    {
        QFETCH(QString, current);
        QFETCH(bool, platformDark);
        QFETCH(QString, drawn);
        QCOMPARE(Theme::drawnTheme(themeNamed(current), platformDark).name(), drawn);
    }

    void systemThemeFollowsTheDesktopWhileCurrent()
    {
        ScopeFixture f;
        Theme& theme = f.scope->read(themeObjectProvider);
        // The spy is attached before the first change, so it also counts the signals of the steps
        // leading up to the comparison further down.
        QSignalSpy changed(&theme, &Theme::themeChanged);
        Notifier<bool>& desktopDark = f.scope->read(platformDarkModeProvider);

        f.scope->read(themeProvider).set(themeNamed(QStringLiteral("Sistema")));
        // The name stays that of the chosen theme, while the colours come from the one drawn in
        // its place.
        QCOMPARE(theme.name(), QStringLiteral("Sistema"));
        // The desktop setting has not been touched yet, so this relies on it starting out as light
        // in the fixture.
        QCOMPARE(theme.background(), QColor::fromRgba(themeNamed(QStringLiteral("Claro")).background()));
        QVERIFY(!theme.isDark());
        // The text colours worked out from the drawn theme follow it.
        QCOMPARE(theme.errorText(), QColor::fromRgba(themeNamed(QStringLiteral("Claro")).errorText()));
        QCOMPARE(theme.accentText(), QColor::fromRgba(themeNamed(QStringLiteral("Claro")).accentText()));

        desktopDark.set(true);
        QCOMPARE(theme.background(), QColor::fromRgba(themeNamed(QStringLiteral("Oscuro")).background()));
        QVERIFY(theme.isDark());
        QCOMPARE(theme.errorText(), QColor::fromRgba(themeNamed(QStringLiteral("Oscuro")).errorText()));
        QCOMPARE(theme.primaryText(), QColor::fromRgba(themeNamed(QStringLiteral("Oscuro")).primaryText()));
        QCOMPARE(theme.onBand(), QColor::fromRgba(themeNamed(QStringLiteral("Oscuro")).onPrimaryBand()));
        // The count so far is remembered instead of fixed to a number; what matters is that the
        // next switch adds exactly one signal and the desktop change after it none.
        const int afterDark = changed.count();

        f.scope->read(themeProvider).set(themeNamed(QStringLiteral("Gloamtide")));
        QCOMPARE(theme.background(), QColor::fromRgba(themeNamed(QStringLiteral("Gloamtide")).background()));
        QCOMPARE(theme.accentText(), QColor::fromRgba(themeNamed(QStringLiteral("Gloamtide")).accentText()));
        QCOMPARE(changed.count(), afterDark + 1);
        // Another theme does not listen to the desktop.
        desktopDark.set(false);
        QCOMPARE(changed.count(), afterDark + 1);
        QCOMPARE(theme.background(), QColor::fromRgba(themeNamed(QStringLiteral("Gloamtide")).background()));
    }

    void reduceMotionStopsTheTransitions()
    {
        ScopeFixture f;
        Theme& theme = f.scope->read(themeObjectProvider);
        QSignalSpy changed(&theme, &Theme::reduceMotionChanged);
        QCOMPARE(theme.transitionDuration(), Theme::kTransitionMs);
        // Pins the value itself, since the comparisons against the constant would pass with any
        // duration.
        QCOMPARE(Theme::kTransitionMs, 200);
        f.scope->read(reduceMotionProvider).setReduceMotion(true);
        QVERIFY(theme.reduceMotion());
        // A duration of 0 makes an animation reach its end value at once, so bindings need no
        // separate case for reduced motion.
        QCOMPARE(theme.transitionDuration(), 0);
        QCOMPARE(changed.count(), 1);
        f.scope->read(reduceMotionProvider).setReduceMotion(false);
        QCOMPARE(theme.transitionDuration(), Theme::kTransitionMs);
        // Turning it off signals too, and the full duration comes back.
        QCOMPARE(changed.count(), 2);
    }
};

WL_TEST_MAIN(TstThemeObject)
#include "tst_theme_object.moc"
