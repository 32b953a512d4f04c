// Scrolling a Flickable does not do by itself: where a key takes an area,
// how little an item's reveal moves it, and, in a window, which area a key
// moves (the one around the focus, or the open modal dialog's when the
// focus was left under it) and an item revealed once its layout settles.

#include "qml_test_engine.h"
#include "test_main.h"
#include "views/scrolling.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(ScrollExtent)

namespace {

// A view 400 high over 2000 of content.
constexpr ScrollExtent kTall { 600, 400, 0, 1600 };

// ScrollingStage.qml: a chat-like field that keeps the focus, an area of
// its own, and a modal dialog with a long body and a field.
QUrl stageUrl()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : dir + QStringLiteral("/tests/views");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ScrollingStage.qml")));
}

// The stage in a shown window; null when it did not load.
std::unique_ptr<QQuickView> showStage()
{
    auto view = std::make_unique<QQuickView>();
    prepareQmlEngine(*view->engine());
    view->setSource(stageUrl());
    if (view->status() != QQuickView::Ready)
        return nullptr;
    view->show();
    view->requestActivate();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    return view;
}

} // namespace

class TstScrolling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void keyTarget_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<ScrollExtent>("extent");
        QTest::addColumn<qreal>("expected"); // -1: not a scroll key
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("down: a line") << int(Qt::Key_Down) << none << kTall << 640.0;
        QTest::newRow("up: a line") << int(Qt::Key_Up) << none << kTall << 560.0;
        // A page keeps one line of what was shown.
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << kTall << 960.0;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << kTall << 240.0;
        QTest::newRow("keypad page down") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::KeypadModifier) << kTall
                                          << 960.0;
        QTest::newRow("home") << int(Qt::Key_Home) << none << kTall << 0.0;
        QTest::newRow("ctrl+end") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << kTall << 1600.0;
        // Never past either end.
        QTest::newRow("page down near the end") << int(Qt::Key_PageDown) << none << ScrollExtent { 1500, 400, 0, 1600 }
                                                << 1600.0;
        QTest::newRow("up at the top") << int(Qt::Key_Up) << none << ScrollExtent { 0, 400, 0, 1600 } << 0.0;
        // A view shorter than a line still moves a line a page.
        QTest::newRow("tiny view") << int(Qt::Key_PageDown) << none << ScrollExtent { 0, 30, 0, 500 } << 40.0;
        // Keys that are not for scrolling, or that select text.
        QTest::newRow("letter") << int(Qt::Key_A) << none << kTall << -1.0;
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << kTall << -1.0;
        QTest::newRow("shift+down selects") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << kTall
                                            << -1.0;
        QTest::newRow("alt+up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier) << kTall << -1.0;
    }
    void keyTarget()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(ScrollExtent, extent);
        QFETCH(qreal, expected);
        const std::optional<qreal> to = KeyboardScrolling::keyTarget(key, modifiers, extent);
        if (expected < 0)
            QVERIFY(!to);
        else
            QCOMPARE(to.value_or(-1), expected);
    }

    void revealTarget_data()
    {
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("expected");
        // The view shows 600..1000 of the content; 16 of room at the edge.
        QTest::newRow("shown already: stays") << 700.0 << 50.0 << 600.0;
        QTest::newRow("below: its bottom at the edge") << 1200.0 << 60.0 << 876.0;
        QTest::newRow("above: its top at the edge") << 300.0 << 50.0 << 284.0;
        QTest::newRow("cut at the bottom edge") << 980.0 << 40.0 << 636.0;
        QTest::newRow("taller than the view: its top") << 1000.0 << 900.0 << 984.0;
        QTest::newRow("at the very end: no further than the end") << 1960.0 << 40.0 << 1600.0;
        QTest::newRow("at the very top") << 0.0 << 40.0 << 0.0;
    }
    void revealTarget()
    {
        QFETCH(qreal, top);
        QFETCH(qreal, height);
        QFETCH(qreal, expected);
        QCOMPARE(ScrollIntoView::revealTarget(top, height, kTall), expected);
    }

    // In a window: the keys go to the area the user is in.
    void keysInAWindow()
    {
        const std::unique_ptr<QQuickView> shown = showStage();
        QVERIFY(shown);
        QQuickView& view = *shown;
        QQuickItem* root = view.rootObject();
        auto item = [root](const char* name) { return root->property(name).value<QQuickItem*>(); };
        QQuickItem* field = item("field");
        QQuickItem* side = item("side");
        QQuickItem* body = item("body");
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());

        // A field that keeps the focus, outside any area: the keys are the
        // field's, nothing scrolls.
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(side->property("contentY").toReal(), 0.0);

        // The focus in an area: it scrolls.
        side->forceActiveFocus();
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(side->property("contentY").toReal(), 60.0);
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(side->property("contentY").toReal(), 900.0);

        // A modal dialog opens and takes the focus itself: its body scrolls.
        QObject* dialog = root->property("dialog").value<QObject*>();
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(body->property("contentY").toReal(), KeyboardScrolling::kLineStep);
        QCOMPARE(side->property("contentY").toReal(), 900.0);
        // The focus put back under it: still the dialog's body, not the area
        // under it, and the field under it gets no key.
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(body->property("contentY").toReal(), 2 * KeyboardScrolling::kLineStep);
        QCOMPARE(side->property("contentY").toReal(), 900.0);
        QCOMPARE(field->property("cursorPosition").toInt(), 0);

        // The focus in the dialog's field: the field keeps its own keys
        // (Home moves its cursor); Page Down is the body's.
        item("dialogField")->forceActiveFocus();
        for (char c : { 'h', 'o', 'l', 'a' })
            QTest::keyClick(&view, c);
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(item("dialogField")->property("cursorPosition").toInt(), 0);
        QCOMPARE(body->property("contentY").toReal(), 2 * KeyboardScrolling::kLineStep);
        QTest::keyClick(&view, Qt::Key_PageDown);
        QVERIFY(body->property("contentY").toReal() > 2 * KeyboardScrolling::kLineStep);
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(body->property("contentY").toReal(), 0.0);
    }

    // An item that only now becomes visible at the end of the body is
    // shown once its place is known.
    void revealAfterLayout()
    {
        const std::unique_ptr<QQuickView> shown = showStage();
        QVERIFY(shown);
        QQuickView& view = *shown;
        QQuickItem* root = view.rootObject();
        QObject* dialog = root->property("dialog").value<QObject*>();
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* body = root->property("body").value<QQuickItem*>();
        auto* late = root->property("late").value<QQuickItem*>();

        late->setVisible(true);
        ScrollIntoView::reveal(late);
        QTRY_COMPARE(body->property("contentY").toReal() + body->height(),
                     body->property("contentHeight").toReal());
        const QPointF top = late->mapToItem(body, QPointF(0, 0));
        QVERIFY(top.y() >= 0 && top.y() + late->height() <= body->height());
    }
};

WL_TEST_MAIN(TstScrolling)
#include "tst_scrolling.moc"
