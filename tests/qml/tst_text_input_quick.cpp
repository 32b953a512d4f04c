// Text input helpers: the colour spans and paste logic on their own, then
// real fields in a window (typing into a coloured field, Shift+Insert).

#include "qml_test_engine.h"
#include "test_main.h"
#include "views/colorful_text_editing_controller.h"
#include "views/web_text_input.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtQuickTest>

#include <memory>

namespace {

// Checks how the colouring controller gives each grapheme its palette colour, and how the paste
// helpers change a text value and recognise the shortcut. `TstTextInputLogic` covers this in C++
// without a window. `QuickTestProbe` then reaches the QML tests as `probe`, through which they
// read drawn colours, fill the clipboard and send repeated keys. Both parts read colours through
// `drawnColorAt`, so an uncoloured position means the same to each. The entry point runs one after
// the other and returns the sum of their failures.
const QColor kRed(0xFF, 0, 0);
const QColor kGreen(0, 0xFF, 0);
const QColor kBlue(0, 0, 0xFF);
// Three entries, so the grapheme at index i takes entry i % 3 and the fourth one is red again.
const QList<QColor> kThree { kRed, kGreen, kBlue };

// A thumb and a skin tone: two code points that form one grapheme. Each lies outside the basic
// plane and takes two UTF-16 units, so the string has size 4.
QString thumbsUpMediumSkin()
{
    return QStringLiteral("\U0001F44D\U0001F3FD");
}

// The foreground colour drawn at `position` of the document, as "#rrggbb",
// or "" where the text keeps its default colour.
QString drawnColorAt(const QQuickTextDocument* wrapper, int position)
{
    // "?" means that there was nothing to look at, which keeps a missing document or layout apart
    // from text that is simply uncoloured.
    if (!wrapper || !wrapper->textDocument())
        return QStringLiteral("?");
    // Format ranges count from the start of their block, not of the document. In "abc\nde"
    // position 4 is the "d": its block starts at 4, so its offset is 0.
    const QTextBlock block = wrapper->textDocument()->findBlock(position);
    if (!block.isValid() || !block.layout())
        return QStringLiteral("?");
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // The end of a range is exclusive. The property is tested because a range may carry a
        // format without a colour, such as an underline, and its default brush would then be read
        // as a colour.
        if (range.start <= offset && offset < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            return range.format.foreground().color().name(QColor::HexRgb);
    }
    return QString();
}

} // namespace

// Registers the types used as data columns, since addColumn and QFETCH pass values by their
// metatype.
Q_DECLARE_METATYPE(QList<GraphemeSpan>)
Q_DECLARE_METATYPE(WebTextInput::Value)

class TstTextInputLogic : public QObject {
    Q_OBJECT

private slots:
    void buildTextSpan_data()
    {
        QTest::addColumn<QList<QColor>>("palette");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("composingStart");
        QTest::addColumn<int>("composingEnd");
        QTest::addColumn<bool>("withComposing");
        QTest::addColumn<QList<GraphemeSpan>>("expected");

        // A start and end of -1 mean that no text is being composed. Without a palette, or without
        // text, the list of spans is empty rather than holding spans with a default colour.
        QTest::newRow("no palette draws plainly")
            << QList<QColor>() << QStringLiteral("abc") << -1 << -1 << false << QList<GraphemeSpan>();
        QTest::newRow("empty text draws plainly")
            << kThree << QString() << -1 << -1 << false << QList<GraphemeSpan>();
        QTest::newRow("five graphemes wrap the palette")
            << kThree << QStringLiteral("abcde") << -1 << -1 << false
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 1, kGreen }, { 2, 1, kBlue }, { 3, 1, kRed }, { 4, 1, kGreen } };
        // Starts and lengths count UTF-16 units, but colours advance per grapheme: the emoji
        // covers 1 to 4, and "b" starts at 5 yet takes the third colour.
        QTest::newRow("skin-toned emoji takes one colour")
            << kThree << (QStringLiteral("a") + thumbsUpMediumSkin() + QStringLiteral("b")) << -1 << -1 << false
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 4, kGreen }, { 5, 1, kBlue } };
        // The end is exclusive: 1 to 3 underlines "b" at 1 and "c" at 2, but not "d" at 3.
        QTest::newRow("composing range underlines where graphemes start")
            << kThree << QStringLiteral("abcd") << 1 << 3 << true
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 1, kGreen, true }, { 2, 1, kBlue, true }, { 3, 1, kRed } };
        QTest::newRow("composing range ignored when not asked")
            << kThree << QStringLiteral("ab") << 0 << 2 << false
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 1, kGreen } };
        // A start of -1 makes the whole range invalid, even though its end lies inside the text.
        QTest::newRow("invalid composing range underlines nothing")
            << kThree << QStringLiteral("ab") << -1 << 2 << true
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 1, kGreen } };
        QTest::newRow("empty composing range underlines nothing")
            << kThree << QStringLiteral("ab") << 1 << 1 << true
            << QList<GraphemeSpan> { { 0, 1, kRed }, { 1, 1, kGreen } };
        // Whether a grapheme is underlined depends on where it starts. The emoji starts at 0,
        // before the range, and stays plain although units 2 and 3 are inside; "b" starts at 4,
        // within 2 to 5.
        QTest::newRow("range starting inside an emoji leaves it plain")
            << kThree << (thumbsUpMediumSkin() + QStringLiteral("b")) << 2 << 5 << true
            << QList<GraphemeSpan> { { 0, 4, kRed }, { 4, 1, kGreen, true } };
    }

    void buildTextSpan()
    {
        QFETCH(QList<QColor>, palette);
        QFETCH(QString, text);
        QFETCH(int, composingStart);
        QFETCH(int, composingEnd);
        QFETCH(bool, withComposing);
        QFETCH(QList<GraphemeSpan>, expected);

        ColorfulTextEditingController controller;
        controller.updatePalette(palette);
        // The text is passed in, so no document has to be attached to the controller for this
        // test.
        const QList<GraphemeSpan> spans = controller.buildTextSpan(text, TextRange { composingStart, composingEnd }, withComposing);
        // The sizes are compared first, and a mismatch ends the test here, so that the loop cannot
        // index past the expected list.
        QCOMPARE(spans.size(), expected.size());
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const GraphemeSpan& got = spans.at(i);
            const GraphemeSpan& want = expected.at(i);
            QCOMPARE(got.start, want.start);
            QCOMPARE(got.length, want.length);
            QCOMPARE(got.color, want.color);
            QCOMPARE(got.underline, want.underline);
        }
    }

    // The colours drawn in a text field's document, one letter per UTF-16
    // position of the text: R, G, B for the palette's entries, "-" for the
    // field's own colour. The line break is not drawn but takes its turn,
    // so the next line goes on where the previous one stopped.
    void documentColours_data()
    {
        QTest::addColumn<QList<QColor>>("palette");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colours");

        // Three emoji of two units each and two joiners of one unit: 8 units in a single grapheme,
        // hence eight times the same letter below.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("plain letters wrap the palette") << kThree << QStringLiteral("hola!") << QStringLiteral("RGBRG");
        // The break has index 3 and uses up red, so "d" at index 4 is green and "e" blue.
        QTest::newRow("two lines") << kThree << QStringLiteral("abc\nde") << QStringLiteral("RGB-GB");
        // Both breaks count, at indexes 2 and 3, so "c" has index 4 and takes entry 4 % 3 = 1,
        // green.
        QTest::newRow("three lines, an empty one") << kThree << QStringLiteral("ab\n\nc") << QStringLiteral("RG--G");
        QTest::newRow("skin-toned emoji is one letter")
            << kThree << (QStringLiteral("a") + thumbsUpMediumSkin() + QStringLiteral("b")) << QStringLiteral("RGGGGB");
        QTest::newRow("joined family emoji is one letter")
            << kThree << (family + QStringLiteral("xy")) << QStringLiteral("RRRRRRRRGB");
        // The accent is a code point of its own, so the "e" covers two units and both are green.
        QTest::newRow("combining accent stays with its letter")
            << kThree << QStringLiteral("ce\u0301u") << QStringLiteral("RGGB");
        QTest::newRow("emoji on the second line")
            << kThree << (QStringLiteral("a\n") + thumbsUpMediumSkin()) << QStringLiteral("R-BBBB");
        QTest::newRow("no palette draws plainly") << QList<QColor>() << QStringLiteral("ab\nc") << QStringLiteral("----");
    }

    void documentColours()
    {
        QFETCH(QList<QColor>, palette);
        QFETCH(QString, text);
        QFETCH(QString, colours);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit {}", QUrl());
        // The created object belongs to the caller. As it is declared after the engine and the
        // component, it is destroyed before them.
        std::unique_ptr<QObject> field(component.create());
        QVERIFY2(field, qPrintable(component.errorString()));
        auto* document = field->property("textDocument").value<QQuickTextDocument*>();
        QVERIFY(document);

        ColorfulTextEditingController controller;
        controller.setTextDocument(document);
        controller.updatePalette(palette);
        // The text comes last, with document and palette already attached, so the colours must be
        // applied in answer to a text change and not just when the palette is set.
        field->setProperty("text", text);

        // Keys are written as `drawnColorAt` returns them, "#rrggbb" or empty. Anything else, its
        // "?" included, becomes "?", which no expected string contains, so the comparison fails
        // and shows the position.
        const QHash<QString, QChar> letters { { kRed.name(), u'R' }, { kGreen.name(), u'G' }, { kBlue.name(), u'B' }, { QString(), u'-' } };
        QString got;
        // Walks UTF-16 units, which match document positions because a line break also takes
        // exactly one.
        for (int i = 0; i < text.size(); ++i)
            got += letters.value(drawnColorAt(document, i), u'?');
        QCOMPARE(got, colours);
    }

    void updatePaletteNotifiesOnlyRealChanges()
    {
        ColorfulTextEditingController controller;
        QSignalSpy changed(&controller, &ColorfulTextEditingController::paletteChanged);

        // A new controller has no palette, so setting an empty one is no change and must not
        // signal.
        controller.updatePalette(QList<QColor>());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!controller.palette());

        controller.updatePalette(kThree);
        QCOMPARE(changed.count(), 1);
        // A separate list with equal entries: palettes are compared by value.
        controller.updatePalette(QList<QColor> { kRed, kGreen, kBlue });
        QCOMPARE(changed.count(), 1);

        // Same colours in another order are another palette.
        controller.updatePalette(QList<QColor> { kBlue, kGreen, kRed });
        QCOMPARE(changed.count(), 2);

        // From QML: names and colours alike; an entry that is no colour is skipped.
        controller.updatePalette(QVariantList { QStringLiteral("#0000ff"), QVariant::fromValue(kGreen), QStringLiteral("nocolour"), QStringLiteral("red") });
        // With the invalid name dropped, the list is blue, green, red, the palette already in use,
        // so the count stays at 2.
        QCOMPARE(changed.count(), 2);

        controller.updatePalette(QList<QColor>());
        // Going from a palette to none is a real change; the empty QVariantList after it finds
        // nothing left to clear.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!controller.palette());
        controller.updatePalette(QVariantList());
        QCOMPARE(changed.count(), 3);
    }

    void insertAtSelection_data()
    {
        QTest::addColumn<WebTextInput::Value>("before");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<WebTextInput::Value>("after");

        // With both ends at -1 the text goes to the end, and the caret lands behind it: 4 + 6 =
        // 10.
        QTest::newRow("no selection appends") << WebTextInput::Value { "hola", -1, -1 } << " mundo" << WebTextInput::Value { "hola mundo", 10, 10 };
        QTest::newRow("caret in the middle") << WebTextInput::Value { "hola", 2, 2 } << "XY" << WebTextInput::Value { "hoXYla", 4, 4 };
        QTest::newRow("selection replaced") << WebTextInput::Value { "hola mundo", 5, 10 } << "amigo" << WebTextInput::Value { "hola amigo", 10, 10 };
        // The ends are put in order first, so a selection from 10 back to 5 gives the same result
        // as one from 5 to 10.
        QTest::newRow("backwards selection replaced") << WebTextInput::Value { "hola mundo", 10, 5 } << "amigo" << WebTextInput::Value { "hola amigo", 10, 10 };
        // A missing end counts as the end of the text: everything from 1 on is replaced, leaving
        // "h" plus "X".
        QTest::newRow("only the end missing") << WebTextInput::Value { "hola", 1, -1 } << "X" << WebTextInput::Value { "hX", 2, 2 };
        // Positions beyond the text are brought back to its length, 2, so the insertion becomes an
        // append.
        QTest::newRow("caret past the end") << WebTextInput::Value { "ab", 7, 9 } << "X" << WebTextInput::Value { "abX", 3, 3 };
        // Inserting nothing returns the value as it was. The selected "ol" is not deleted and
        // stays selected.
        QTest::newRow("empty text changes nothing") << WebTextInput::Value { "hola", 1, 3 } << "" << WebTextInput::Value { "hola", 1, 3 };
        // The caret counts UTF-16 units, so a single emoji moves it by 2.
        QTest::newRow("into an empty field") << WebTextInput::Value { "", 0, 0 } << "\U0001F44D" << WebTextInput::Value { "\U0001F44D", 2, 2 };
    }

    void insertAtSelection()
    {
        QFETCH(WebTextInput::Value, before);
        QFETCH(QString, inserted);
        QFETCH(WebTextInput::Value, after);
        const WebTextInput::Value got = WebTextInput::insertAtSelection(before, inserted);
        QCOMPARE(got.text, after.text);
        QCOMPARE(got.selectionStart, after.selectionStart);
        QCOMPARE(got.selectionEnd, after.selectionEnd);
    }

    void pasteShortcut_data()
    {
        // Event type, key and modifiers travel as plain ints, and `pasteShortcut` turns them back
        // into Qt types.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("expected");

        QTest::newRow("shift+insert") << int(QEvent::KeyPress) << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << false << true;
        // Shift is what makes Insert a paste; an additional Ctrl does not prevent it, but Ctrl
        // without Shift is no paste.
        QTest::newRow("ctrl+shift+insert") << int(QEvent::KeyPress) << int(Qt::Key_Insert) << int(Qt::ShiftModifier | Qt::ControlModifier) << false << true;
        QTest::newRow("insert alone") << int(QEvent::KeyPress) << int(Qt::Key_Insert) << int(Qt::NoModifier) << false << false;
        QTest::newRow("ctrl+v") << int(QEvent::KeyPress) << int(Qt::Key_V) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("ctrl+insert") << int(QEvent::KeyPress) << int(Qt::Key_Insert) << int(Qt::ControlModifier) << false << false;
        // Repeats and releases are refused, so holding the key down or letting it go does not
        // paste a second time.
        QTest::newRow("key repeat") << int(QEvent::KeyPress) << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true << false;
        QTest::newRow("key release") << int(QEvent::KeyRelease) << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << false << false;
    }

    void pasteShortcut()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, expected);
        const QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers::fromInt(modifiers), QString(), autoRepeat);
        QCOMPARE(WebTextInput::isPasteShortcut(event), expected);
    }
};

// What the QML tests need to look at and drive from outside the scene.
class QuickTestProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The foreground colour drawn at `position` of the document, as "#rrggbb",
    // or "" where the text keeps its default colour.
    Q_INVOKABLE QString colorAt(QObject* quickDocument, int position) const
    {
        // An object of another type casts to null, which is answered with "?" instead of a crash.
        return drawnColorAt(qobject_cast<QQuickTextDocument*>(quickDocument), position);
    }

    Q_INVOKABLE void setClipboardText(const QString& text) const
    {
        QGuiApplication::clipboard()->setText(text);
    }

    Q_INVOKABLE void setClipboardImageOnly() const
    {
        // The clipboard takes ownership of the data, so it is not deleted here. Only image data is
        // set, which leaves a text paste with nothing to insert.
        auto* data = new QMimeData;
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    Q_INVOKABLE void clearClipboard() const
    {
        QGuiApplication::clipboard()->clear();
    }

    // Sends a key press to the item's window as a held-down key would.
    Q_INVOKABLE void sendKeyRepeat(QQuickItem* item, int key, int modifiers) const
    {
        if (!item || !item->window())
            return;
        // The last argument marks the press as an auto-repeat. It goes to the window, which passes
        // it to the item with the focus, so `item` must be focused to receive it. sendEvent is
        // synchronous and does not take ownership, so a local event is enough.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers), QString(), true);
        QGuiApplication::sendEvent(item->window(), &press);
    }
};

class QuickSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), &_probe);
    }

private:
    QuickTestProbe _probe;
};

WL_TEST_ENTRY(argc, argv)
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    int failures = 0;
    {
        TstTextInputLogic logic;
        failures += QTest::qExec(&logic, argc, argv);
    }

    // Only this test's own QML file, even when others sit next to it.
    QString qmlDir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    // The environment variable, when set, names the source root; otherwise the folder is taken
    // from the path of this file as compiled in.
    qmlDir = qmlDir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : qmlDir + QStringLiteral("/tests/qml");
    // Kept in a named variable because the call below receives only a pointer into its bytes.
    const QByteArray qmlFile = QDir(qmlDir).filePath(QStringLiteral("tst_text_input_quick.qml")).toLocal8Bit();
    QuickSetup setup;
    // Called after the logic tests have finished, just before the QML run starts.
    qml_warnings::failAtOnce();
    failures += quick_test_main_with_setup(argc, argv, "tst_text_input_quick", qmlFile.constData(), &setup);
    return failures;
}

#include "tst_text_input_quick.moc"
