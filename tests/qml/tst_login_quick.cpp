// The login screen in a window: tabs and the password, the "Antes de
// entrar" boxes, the rules page and back.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "screens/login/channel_directory_model.h"
#include "test_env.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// Channel directories the QML tests fill as they need.
class TestDirectories : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QObject* create() { return new ChannelDirectoryModel(this); }
    // `rows`: objects with name, users and topic.
    Q_INVOKABLE void setChannels(QObject* directory, const QVariantList& rows)
    {
        auto* model = qobject_cast<ChannelDirectoryModel*>(directory);
        Q_ASSERT(model);
        QList<ChannelInfo> channels;
        for (const QVariant& row : rows) {
            const QVariantMap map = row.toMap();
            channels.append(ChannelInfo(map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("users")).toInt(),
                                        map.value(QStringLiteral("topic")).toString()));
        }
        model->setChannels(std::move(channels));
    }
};

// Lets a test case start the next one from fresh login preferences (a
// confirmed connect stores the age and rules flags).
class TestScope : public QObject {
    Q_OBJECT

public:
    explicit TestScope(ScopeFixture& fx)
        : _fx(fx)
    {
    }
    Q_INVOKABLE void forgetPreferences()
    {
        for (const QString& key : _fx.prefs.keys())
            _fx.prefs.remove(key);
    }

private:
    ScopeFixture& _fx;
};

class LoginQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Every host on a loopback address where nothing listens: the
        // directory and the probe fail at once, and nothing leaves the machine.
        DeploymentSettings settings = loopbackDeploymentSettings(uniqueLoopbackAddress());
        settings.set(QStringLiteral("hosts/channel_directory"),
                     QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
        DeploymentSettings::setInstance(settings);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("directories"), &_directories);
        if (!_fx) {
            _fx = std::make_unique<ScopeFixture>();
            ProviderScope::setRoot(_fx->scope.get());
            _testScope = std::make_unique<TestScope>(*_fx);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("testScope"), _testScope.get());
    }

    void cleanupTestCase()
    {
        ProviderScope::setRoot(nullptr);
    }

private:
    std::unique_ptr<ScopeFixture> _fx;
    TestDirectories _directories;
    std::unique_ptr<TestScope> _testScope;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<LoginQuickSetup>(argc, argv, "tst_login_quick");
}

#include "tst_login_quick.moc"
