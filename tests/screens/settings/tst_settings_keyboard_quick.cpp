// The settings screen driven from the keyboard, on the page stack it lives
// on: Tab walks the menu, Space and Enter open every card's page, and each
// page is left with Escape.

#include "../../providers/scope_fixture.h"
#include "providers/provider_scope.h"
#include "qml_test_engine.h"
#include "test_main.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <memory>

class SettingsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        if (!_fx) {
            _fx = std::make_unique<ScopeFixture>();
            ProviderScope::setRoot(_fx->scope.get());
        }
    }

    void cleanupTestCase() { ProviderScope::setRoot(nullptr); }

private:
    std::unique_ptr<ScopeFixture> _fx;
};

WL_TEST_ENTRY(argc, argv)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    const QByteArray qmlFile = QDir(source + QStringLiteral("/tests/screens/settings"))
                                   .filePath(QStringLiteral("tst_settings_keyboard_quick.qml"))
                                   .toLocal8Bit();
    QGuiApplication app(argc, argv);
    qml_warnings::failAtOnce();
    SettingsQuickSetup setup;
    return quick_test_main_with_setup(argc, argv, "tst_settings_keyboard_quick", qmlFile.constData(), &setup);
}

#include "tst_settings_keyboard_quick.moc"
