// The theme singleton in a real window: bindings to its colours follow the
// current theme, and the edition word takes over only after the window's
// first frame, and only while the item that asked for it still exists.

#include "models/app_theme.h"
#include "providers/theme_provider.h"
#include "qml_test_engine.h"
#include "test_main.h"

#include "../providers/scope_fixture.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVariantMap>

#include <memory>

static const char* themeTestFile();
#define QUICK_TEST_SOURCE_DIR themeTestFile()
#include <QtQuickTest>

static const char* themeTestFile()
{
    static const QByteArray path = [] {
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() : dir + QStringLiteral("/tests/qml");
        return QDir(dir).filePath(QStringLiteral("tst_theme.qml")).toUtf8();
    }();
    return path.constData();
}

class ThemeQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Offscreen windows draw without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        qml_warnings::failAtOnce();
        prepareQmlEngine(*engine);
        if (!_fx) {
            _fx = std::make_unique<ScopeFixture>();
            ProviderScope::setRoot(_fx->scope.get());
        }
        // What the edition word of this build selects, from the tested
        // resolution rather than a copy of the word.
        ThemeNotifier edition;
        edition.applyThemeParam();
        engine->rootContext()->setContextProperty(QStringLiteral("editionTheme"),
                                                  QVariantMap {
                                                      { QStringLiteral("name"), edition.state().name() },
                                                      { QStringLiteral("primary"), QColor::fromRgba(edition.state().primary()) },
                                                      { QStringLiteral("onPrimary"), QColor::fromRgba(AppTheme::contrastOn(edition.state().primary())) },
                                                      { QStringLiteral("background"), QColor::fromRgba(edition.state().background()) },
                                                  });
    }

    void cleanupTestCase()
    {
        ProviderScope::setRoot(nullptr);
        _fx.reset();
    }

private:
    std::unique_ptr<ScopeFixture> _fx;
};

WL_TEST_ENTRY(argc, argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    ThemeQuickSetup setup;
    return quick_test_main_with_setup(argc, argv, "tst_theme_quick", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "tst_theme_quick.moc"
