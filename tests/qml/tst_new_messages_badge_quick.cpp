// The jump-to-newest badge in a window, on the application's interface tick
// driven by a clock the test moves: its count pill, its stillness with
// animations reduced, and its leaving the tick when it is destroyed.

#include "../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

class BadgeHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tickListeners READ tickListeners)
    Q_PROPERTY(bool tickRunning READ tickRunning)

public:
    BadgeHarness() { ProviderScope::setRoot(_fx.scope.get()); }
    ~BadgeHarness() override { ProviderScope::setRoot(nullptr); }

    int tickListeners() const { return SharedTicker::ui().callbackCount(); }
    bool tickRunning() const { return SharedTicker::ui().isRunning(); }

    // Moves the clock on by `count` interface ticks.
    Q_INVOKABLE void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            _fx.clock.advance(SharedTicker::kUiPeriodMs);
    }
    Q_INVOKABLE void setReduceMotion(bool on) { _fx.scope->read(reduceMotionProvider).setReduceMotion(on); }

private:
    ScopeFixture _fx;
};

class BadgeQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        if (!_harness)
            _harness = std::make_unique<BadgeHarness>();
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), _harness.get());
    }

private:
    std::unique_ptr<BadgeHarness> _harness;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<BadgeQuickSetup>(argc, argv, "tst_new_messages_badge_quick");
}

#include "tst_new_messages_badge_quick.moc"
