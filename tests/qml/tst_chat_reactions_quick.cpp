// The dialogs the chat screen opens on the engine's events, in a window, as
// a person answers them; a stand-in state records what they hand back.

#include "../providers/scope_fixture.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

class ChatReactionsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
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
    return runQuickTest<ChatReactionsQuickSetup>(argc, argv, "tst_chat_reactions_quick");
}

#include "tst_chat_reactions_quick.moc"
