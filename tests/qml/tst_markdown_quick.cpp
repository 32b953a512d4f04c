// The Markdown view and its code boxes in a window: code shows at once in
// the root colours and takes the highlighter's spans when they arrive;
// links are drawn as links and a tap on one opens nothing.

#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "services/code_highlight.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

class MarkdownQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        // The views' module lives in the App library: using it keeps the
        // library linked in, and the ids the boxes can be asked for are known.
        QVERIFY(HighlightEngine::languageIds().contains(QStringLiteral("python")));
    }
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<MarkdownQuickSetup>(argc, argv, "tst_markdown_quick");
}

#include "tst_markdown_quick.moc"
