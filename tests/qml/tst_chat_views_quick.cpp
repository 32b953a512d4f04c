// The chat screen's views in a window, each fed with plain values (no live
// session behind them).

#include "../providers/scope_fixture.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

class ChatViewsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Software drawing, so the tests can read pixels back.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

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
    return runQuickTest<ChatViewsQuickSetup>(argc, argv, "tst_chat_views_quick");
}

#include "tst_chat_views_quick.moc"
