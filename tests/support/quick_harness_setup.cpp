/*
 * Quick Test hooks that choose software drawing, then share one lazily made object among the QML
 * engines.
 */
#include "quick_harness_setup.h"
#include "qml_test_engine.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

QuickHarnessSetup::QuickHarnessSetup(Factory factory)
    : _factory(std::move(factory))
{
}

QuickHarnessSetup::~QuickHarnessSetup() = default;

// Must run before the first window's scene graph starts.
void QuickHarnessSetup::applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

void QuickHarnessSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    prepareQmlEngine(*engine);
    if (!_harness)
        _harness = _factory();
    // The context only borrows this pointer; _harness keeps ownership until cleanupTestCase.
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), _harness.get());
}

void QuickHarnessSetup::cleanupTestCase() { _harness.reset(); }
