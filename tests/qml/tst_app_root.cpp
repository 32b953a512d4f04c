// Loading the module's main file starts the application once: one root
// scope and one IRC engine, however many times the file is loaded.

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "qml/app_root.h"
#include "qml_test_engine.h"
#include "services/local_services.h"
#include "test_main.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QUrl kMainUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/qml/Main.qml"));

// Loads the main file in its own engine, as the host does.
std::unique_ptr<QObject> loadMain(QQmlEngine& engine)
{
    prepareQmlEngine(engine);
    // A new engine prints its warnings (the test support's watch turned that
    // off); what the main file does with them is what is checked.
    engine.setOutputWarningsToStandardError(true);
    QQmlComponent component(&engine, kMainUrl);
    std::unique_ptr<QObject> root(component.create());
    if (!root)
        qWarning().noquote() << component.errorString();
    return root;
}

} // namespace

class TstAppRoot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Keep the process's preference and history files out of the user's.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(_home.isValid());
        qputenv("HOME", _home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (_home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (_home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (_home.path() + "/cache").toUtf8());
    }

    void loadingStartsTheProcessOnce()
    {
        QVERIFY(!ProviderScope::root());

        QQmlEngine first;
        std::unique_ptr<QObject> window = loadMain(first);
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("wyrmlightRoot"));
        QCOMPARE(window->property("color").value<QColor>(), QColor(QStringLiteral("#121212")));

        ProviderScope* scope = ProviderScope::root();
        QVERIFY(scope);
        QVERIFY(scope->has(ircServiceProvider));
        IRCService* engine = &scope->read(ircServiceProvider);

        auto* app = window->findChild<AppRoot*>();
        QVERIFY(app);
        QCOMPARE(app->themeParam(), QStringLiteral("gloamtide"));

        // The engine's network access goes through the bounded image cache,
        // and its errors do not reach standard error.
        QVERIFY(first.networkAccessManagerFactory());
        QVERIFY(!first.outputWarningsToStandardError());
        // That cache is the folder the settings screen measures and clears.
        auto* disk = qobject_cast<QNetworkDiskCache*>(first.networkAccessManager()->cache());
        QVERIFY(disk);
        QCOMPARE(QDir::cleanPath(disk->cacheDirectory()), QDir::cleanPath(CacheService::instance().directory()));
        QCOMPARE(disk->maximumCacheSize(), CacheService::kMaxBytes);

        // A failing binding reaches the engine's error hook and prints nothing.
        // This one is on purpose: the test's own fail-on-warning hook is
        // taken off the engine first.
        QObject::disconnect(&first, &QQmlEngine::warnings, nullptr, nullptr);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QSignalSpy warnings(&first, &QQmlEngine::warnings);
        QQmlComponent broken(&first);
        broken.setData("import QtQuick\nItem { width: missingThing.x }", QUrl(QStringLiteral("qrc:/broken.qml")));
        std::unique_ptr<QObject> item(broken.create());
        QVERIFY(item);
        QCOMPARE(warnings.count(), 1);

        // A second load, even in another QML engine, shares everything.
        window.reset();
        QQmlEngine second;
        std::unique_ptr<QObject> again = loadMain(second);
        QVERIFY(again);
        QCOMPARE(ProviderScope::root(), scope);
        QCOMPARE(&scope->read(ircServiceProvider), engine);
        QVERIFY(second.networkAccessManagerFactory());
    }

private:
    QTemporaryDir _home;
};

WL_TEST_MAIN(TstAppRoot)
#include "tst_app_root.moc"
