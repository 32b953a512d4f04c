// The composer's IRC format toggles without a window: the codes wrapping a
// sent line and their order, the colour table and its contrast, "Limpiar
// formato", the format toolbar's focus hand-back, and toggles that outlive
// sends and conversation changes.

#include "../chat_fixture.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/composer/composer_formats.h"
#include "screens/chat/composer/composer_input.h"
#include "test_main.h"

#include "utils/irc_color_parser.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace composer;

// Toggles named by letter: b, i, u, s, r, m.
char16_t codeFor(QChar letter)
{
    // Maps a data row's letter to the code char that toggleActiveFormat takes. A letter outside
    // the six stops the whole run below, so a typo in a row cannot pass as "nothing toggled".
    switch (letter.unicode()) {
    case 'b':
        return kBoldCode;
    case 'i':
        return kItalicCode;
    case 'u':
        return kUnderlineCode;
    case 's':
        return kStrikethroughCode;
    case 'r':
        return kReverseCode;
    case 'm':
        return kMonospaceCode;
    }
    // qFatal does not return, so no value has to follow the switch.
    qFatal("unknown toggle %c", char(letter.unicode()));
}

// The screen, connected as ana, in #sala (confirmed) and with bob open.
struct FormatsFixture : ChatFixture {
    // Must run before a test that reads written(). It returns false as soon as the connection
    // fails, so callers wrap it in QVERIFY. The join comes before the selection, and the wire is
    // cleared last, so that login and join traffic is not counted among the sent lines.
    bool start()
    {
        if (!connect())
            return false;
        // The JOIN carries ana's own prefix: the server's echo is what tells a client that its
        // join went through.
        line(QStringLiteral(":ana!u@h JOIN #sala"));
        setCurrent(QStringLiteral("#sala"));
        clearWire();
        return true;
    }

    ChatComposer& composer() { return *screen().composer(); }
    ComposerFormats& formats() { return *composer().formats(); }

    // Flips one format per letter, in the order given. A repeated letter flips the same format
    // again, so "bb" ends with bold off.
    void toggle(const QString& letters)
    {
        for (const QChar letter : letters)
            formats().toggleActiveFormat(codeFor(letter));
    }

    // Sends a line by the keyboard route: the text is put in the composer, then a plain Return
    // goes through handleKey. The result of handleKey is dropped, so a line that was not sent
    // shows up as a missing entry in written().
    void typeAndEnter(const QString& text)
    {
        screen().composer()->setText(text);
        composer().handleKey(Qt::Key_Return, int(Qt::NoModifier), false);
    }

    // The lookahead drops any PRIVMSG with TYPING in it. Putting text in the composer can make it
    // send typing notices, which are PRIVMSGs too, for example "PRIVMSG bob :\x01TYPING\x01", and
    // they would break an exact comparison of the lines.
    QStringList written() { return wire(QStringLiteral("^PRIVMSG (?!.*TYPING)")); }
};

} // namespace

// The tests share no state: each one either builds its own FormatsFixture or calls the static
// colour functions of ComposerFormats, so they can run alone and in any order. Only
// togglesOutliveSendsAndConversations calls start(); the others work on the unconnected screen.
class TstComposerFormats : public QObject {
    Q_OBJECT
private slots:
    // --- wrapping a line ---------------------------------------------------------------------

    void lineIsWrappedInTheActiveCodes_data()
    {
        QTest::addColumn<QString>("toggles"); // switched on in this order
        QTest::addColumn<int>("color");       // -1: none
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sent");

        // With nothing active there is no closing \x0F either, so an unformatted line goes through
        // unchanged.
        QTest::newRow("nothing active: as typed, no reset") << "" << -1 << "hola"
                                                            << "hola";
        QTest::newRow("bold") << "b" << -1 << "hola"
                              << "\x02hola\x0F";
        // The order of switching on does not count: "ub" still gives \x02 before \x1F. The same
        // set of toggles therefore gives the same bytes however the user got there.
        QTest::newRow("underline then bold: fixed order") << "ub" << -1 << "hola"
                                                          << "\x02\x1Fhola\x0F";
        // Gives the whole order: bold, italic, underline, strikethrough, reverse, monospace. The
        // toggles run exactly the other way round, so codes appended in click order would fail
        // here.
        QTest::newRow("all six, backwards") << "mrsuib" << -1 << "x"
                                            << "\x02\x1D\x1F\x1E\x16\x11x\x0F";
        // The colour comes after the format codes. The literal is cut after \x03 because a C++ hex
        // escape takes in every hex digit that follows; "\x0304" would be read as a single escape.
        QTest::newRow("bold and red") << "b" << 4 << "hola"
                                      << "\x02\x03"
                                         "04hola\x0F";
        // The reason for two-digit colour codes. Colour 3 goes out as "03", so the line's own 5
        // stays text: "\x03" + "03" + "5 gatos". With a single digit the reader would see "35" and
        // take the 5 as part of the colour.
        QTest::newRow("colour only, line starting with a digit") << "" << 3 << "5 gatos"
                                                                 << "\x03"
                                                                    "035 gatos\x0F";
        // Two flips cancel out, and the reset goes away along with the code.
        QTest::newRow("toggled twice is off") << "bb" << -1 << "hola"
                                              << "hola";
        // The wrapping does not look at what the line says, so a leading slash changes nothing:
        // "/no" gets its italic code in front and the reset behind.
        QTest::newRow("a slash line is wrapped like any other") << "i" << -1 << "/no"
                                                                << "\x1D/no\x0F";
        // One prefix before the first line and one reset after the last; the newline in between is
        // left as it is, and the codes are not repeated after it.
        QTest::newRow("several lines wrapped once") << "b" << 15 << "a\nb"
                                                    << "\x02\x03"
                                                       "15a\nb\x0F";
    }
    void lineIsWrappedInTheActiveCodes()
    {
        QFETCH(QString, toggles);
        QFETCH(int, color);
        QFETCH(QString, line);
        QFETCH(QString, sent);

        // No start() here: the wrapping depends on the toggles and the colour alone, not on a
        // connection. A colour of -1 skips chooseColor, which leaves the colour unset.
        FormatsFixture f;
        f.toggle(toggles);
        if (color >= 0)
            f.formats().chooseColor(color);
        QCOMPARE(f.formats().applyActiveFormatsToMessage(line), sent);
    }

    // The toggles reach the wire through the send path and stay on for the
    // next lines and in another conversation, until switched off.
    void togglesOutliveSendsAndConversations()
    {
        FormatsFixture f;
        QVERIFY(f.start());
        // A private message from bob gives the test a second conversation to switch to later on.
        f.line(QStringLiteral(":bob!b@h PRIVMSG ana :hola"));
        // Underline goes on before bold, yet the lines below start with \x02\x1F, so the fixed
        // order also holds on the wire. The toggles are set by shortcut here to cover the path
        // from the key to the format.
        QVERIFY(f.composer().handleKey(Qt::Key_U, int(Qt::ControlModifier), false));
        QVERIFY(f.composer().handleKey(Qt::Key_B, int(Qt::ControlModifier), false));
        f.formats().chooseColor(4);
        f.typeAndEnter(QStringLiteral("uno"));
        f.typeAndEnter(QStringLiteral("dos"));
        f.setCurrent(QStringLiteral("bob"));
        f.typeAndEnter(QStringLiteral("tres"));
        // Colour and bold go off while underline is left on. The last line then has to carry \x1F
        // alone, which shows that each toggle is switched off by itself.
        f.formats().clearColor();
        QVERIFY(f.composer().handleKey(Qt::Key_B, int(Qt::ControlModifier), false));
        f.typeAndEnter(QStringLiteral("cuatro"));
        // The whole list is compared, so a lost line, a doubled one or one sent to the wrong
        // conversation fails as well. "cuatro" has its own literal because its c is a hex digit
        // and would be drawn into \x1F.
        QCOMPARE(f.written(), (QStringList { "PRIVMSG #sala :\x02\x1F\x03"
                                             "04uno\x0F",
                                             "PRIVMSG #sala :\x02\x1F\x03"
                                             "04dos\x0F",
                                             "PRIVMSG bob :\x02\x1F\x03"
                                             "04tres\x0F",
                                             "PRIVMSG bob :\x1F"
                                             "cuatro\x0F" }));
    }

    // Switching a format on or off leaves the typed text alone and hands the
    // focus to the field at once.
    void toggleKeepsTheTextAndFocusesTheField()
    {
        // The text already holds a bold code. Had the toggle written its code into the field, or
        // stripped the one that is there, the comparison after it would show it.
        FormatsFixture f;
        f.screen().composer()->setText(QStringLiteral("a\x02"
                                                      "b"));
        // Both spies are made after setText, so they count what the toggle emits and not what the
        // set-up did.
        QSignalSpy focus(&f.composer(), &ChatComposer::focusRequested);
        QSignalSpy changed(&f.formats(), &ComposerFormats::formatsChanged);
        f.toggle(QStringLiteral("b"));
        QCOMPARE(f.screen().composer()->text(), QStringLiteral("a\x02"
                                                               "b"));
        // The clock is not advanced, so the request has to come from within the toggle itself,
        // unlike the delayed one of the toolbar button.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(changed.size(), 1);
        // activeFormats() is the string of codes itself, not a list of names: bold alone reads
        // "\x02".
        QCOMPARE(f.formats().activeFormats(), QStringLiteral("\x02"));
    }

    // --- the colour ----------------------------------------------------------------------------

    void colourButtonColour_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<uint>("argb");

        // The code is the two-digit text that goes out after \x03, and the expected value is
        // 0xAARRGGBB with full alpha. Code "12" is red 00, green 00, blue FC.
        QTest::newRow("12") << "12" << 0xFF0000FCu;
        QTest::newRow("00") << "00" << 0xFFFFFFFFu;
        QTest::newRow("04") << "04" << 0xFFFC0000u;
        QTest::newRow("15") << "15" << 0xFFD2D2D2u;
        // From here on every code is unusable, and each gives white instead of an invalid colour,
        // so whatever paints with the result needs no check of its own.
        QTest::newRow("no colour: white") << "" << 0xFFFFFFFFu;
        QTest::newRow("out of the table: white") << "99" << 0xFFFFFFFFu;
        QTest::newRow("16: white") << "16" << 0xFFFFFFFFu;
        QTest::newRow("unreadable: white") << "x1" << 0xFFFFFFFFu;
        QTest::newRow("negative: white") << "-1" << 0xFFFFFFFFu;
    }
    void colourButtonColour()
    {
        QFETCH(QString, code);
        QFETCH(uint, argb);
        QCOMPARE(ComposerFormats::mircColorFor(code).rgba(), QRgb(argb));
    }

    void chosenColourShowsOnTheButton()
    {
        FormatsFixture f;
        // White before any choice is also what code "00" gives. The button's colour cannot tell
        // "no colour" from "white chosen"; activeColorCode() can, since it is empty when nothing
        // is chosen.
        QCOMPARE(f.formats().activeMircColor().rgba(), 0xFFFFFFFFu);
        f.formats().chooseColor(12);
        QCOMPARE(f.formats().activeColorCode(), "12");
        QCOMPARE(f.formats().activeMircColor().rgba(), 0xFF0000FCu);
        // Only the table's cells exist.
        f.formats().chooseColor(16);
        // A refused index leaves the earlier choice in place. In particular -1 is no way of saying
        // "none": that takes clearColor().
        f.formats().chooseColor(-1);
        QCOMPARE(f.formats().activeColorCode(), "12");
        f.formats().clearColor();
        QCOMPARE(f.formats().activeColorCode(), QString());
        QCOMPARE(f.formats().applyActiveFormatsToMessage(QStringLiteral("x")), "x");
    }

    void cellTextContrast_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<uint>("text");

        const uint black = 0xFF000000u;
        const uint white = 0xFFFFFFFFu;
        // The fill decides between two text colours. The light fills 0, 8, 9, 11 and 15 take
        // black, the others listed take white. Greys 14 and 15 fall on opposite sides, so a change
        // to the threshold is likely to show there first.
        QTest::newRow("00 white fill") << 0 << black;
        QTest::newRow("01 black fill") << 1 << white;
        QTest::newRow("02 navy") << 2 << white;
        QTest::newRow("04 red") << 4 << white;
        QTest::newRow("08 yellow") << 8 << black;
        QTest::newRow("09 light green") << 9 << black;
        QTest::newRow("11 cyan") << 11 << black;
        QTest::newRow("12 blue") << 12 << white;
        QTest::newRow("13 magenta") << 13 << white;
        QTest::newRow("14 grey") << 14 << white;
        QTest::newRow("15 light grey") << 15 << black;
    }
    void cellTextContrast()
    {
        QFETCH(int, index);
        QFETCH(uint, text);
        // The fill is looked up through colorAt, so a changed table entry can flip a row even when
        // the contrast rule itself stays the same.
        QCOMPARE(ComposerFormats::colorTextContrast(ComposerFormats::colorAt(index)).rgba(), QRgb(text));
    }

    // The swatches are the colours a sent line is drawn in, index by index.
    void swatchesMatchTheRenderedColours()
    {
        // Checks both ways to a colour for each cell: straight by index, and through the text
        // code, where 9 becomes "09" and is read back. The dereference is fine within
        // kPaletteSize; past it the table has no entry.
        for (int i = 0; i < IRCColorParser::kPaletteSize; ++i) {
            QCOMPARE(ComposerFormats::colorAt(i).rgba(), QRgb(*IRCColorParser::rgbaForIndex(i)));
            QCOMPARE(ComposerFormats::mircColorFor(ComposerFormats::codeAt(i)).rgba(),
                     QRgb(*IRCColorParser::rgbaForIndex(i)));
        }
        // Just outside either end colorAt gives an invalid QColor. mircColorFor differs here: it
        // answers white to a code it cannot use.
        QVERIFY(!ComposerFormats::colorAt(IRCColorParser::kPaletteSize).isValid());
        QVERIFY(!ComposerFormats::colorAt(-1).isValid());
    }

    void cellCodesHaveTwoDigits()
    {
        QCOMPARE(ComposerFormats::codeAt(0), "00");
        QCOMPARE(ComposerFormats::codeAt(9), "09");
        QCOMPARE(ComposerFormats::codeAt(15), "15");
    }

    // --- "Limpiar formato" --------------------------------------------------------------------

    void removeFormatting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret"); // -1: not moved

        // The digits are ordinary text once \x03 is gone, so "04" is left behind. The caret keeps
        // its number, 2, although a character before it was removed: it is not shifted by the
        // codes that go.
        QTest::newRow("colour codes: the digits stay") << "a\x03"
                                                          "04b\x0F"
                                                       << 2 << 2 << "a04b" << 2;
        // Covers the limit on the caret. The text is 8 characters long with the caret at 8, but
        // just "x" is left, so the caret is pulled back to the new length, 1.
        QTest::newRow("every format code") << "\x02\x1D\x1F\x1E\x16\x11x\x0F" << 8 << 8 << "x" << 1;
        QTest::newRow("a selection: the caret at its start") << "\x02"
                                                                "abc"
                                                             << 1 << 3 << "abc" << 1;
        // With -1 there is no position to keep, so the text is rewritten without any cursor
        // request.
        QTest::newRow("no selection: the caret stays") << "\x02"
                                                          "abc"
                                                       << -1 << -1 << "abc" << -1;
        QTest::newRow("plain text: untouched") << "hola" << 2 << 2 << "hola" << -1;
        // Just the formatting codes are taken out. \x01 and \x04 are control characters too, but
        // they stay, and as the text is then the same no cursor is requested.
        QTest::newRow("other control characters stay") << "a\x01"
                                                          "b\x04"
                                                       << 0 << 0 << "a\x01"
                                                                    "b\x04"
                                                       << -1;
    }
    void removeFormatting()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, after);
        QFETCH(int, caret);

        FormatsFixture f;
        // Toggles and a colour are on before each row, so even "plain text: untouched" shows that
        // the active formats are cleared when the text has nothing to remove.
        f.toggle(QStringLiteral("bu"));
        f.formats().chooseColor(4);
        f.screen().composer()->setText(text);
        // As the spies come after setText, a cursor or focus request here can be put down to
        // removeFormatting.
        QSignalSpy cursor(&f.composer(), &ChatComposer::cursorRequested);
        QSignalSpy focus(&f.composer(), &ChatComposer::focusRequested);
        f.formats().removeFormatting(selectionStart, selectionEnd);

        QCOMPARE(f.screen().composer()->text(), after);
        QCOMPARE(f.formats().activeFormats(), QString());
        QCOMPARE(f.formats().activeColorCode(), QString());
        // Turns "no signal" into the -1 of the table; otherwise the last requested position
        // counts.
        QCOMPARE(cursor.isEmpty() ? -1 : cursor.last().first().toInt(), caret);
        // The focus goes back to the field just when the text was rewritten. Clearing the toggles
        // alone does not ask for it.
        QCOMPARE(focus.size(), after == text ? 0 : 1);
    }

    // --- the toolbar and the colour dialog ------------------------------------------------------

    // The toolbar button flips the row; the field gets the focus back 100 ms
    // later, each time.
    void toolbarButtonFlipsTheRowAndRefocuses()
    {
        FormatsFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy focus(&f.composer(), &ChatComposer::focusRequested);
        f.formats().toggleFormatToolbar();
        QVERIFY(chat.showFormatToolbar());
        // One millisecond short of the delay, so the request must still be pending; the next
        // millisecond reaches it exactly.
        f.clock.advance(ComposerFormats::kToolbarFocusDelayMs - 1);
        QCOMPARE(focus.size(), 0);
        f.clock.advance(1);
        QCOMPARE(focus.size(), 1);
        f.formats().toggleFormatToolbar();
        QVERIFY(!chat.showFormatToolbar());
        f.clock.advance(ComposerFormats::kToolbarFocusDelayMs);
        // The count is running: one request from showing the row and one from hiding it.
        QCOMPARE(focus.size(), 2);
    }

    // Ctrl/Cmd+K in the composer asks for the colour dialog, and nothing
    // else: no snack bar, no change of the toggles.
    void ctrlKOpensTheColourDialog_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Cmd") << int(Qt::MetaModifier);
    }
    void ctrlKOpensTheColourDialog()
    {
        QFETCH(int, modifiers);
        FormatsFixture f;
        QSignalSpy picker(&f.formats(), &ComposerFormats::colorPickerRequested);
        QSignalSpy snack(&f.screen(), &ChatScreenState::snackBarRequested);
        // The composer has to claim the shortcut as well as act on it; the two answers are given
        // by separate calls and must agree for both modifiers.
        QVERIFY(f.composer().claimsShortcut(Qt::Key_K, modifiers, 0, 0));
        QVERIFY(f.composer().handleKey(Qt::Key_K, modifiers, false));
        QCOMPARE(picker.size(), 1);
        QCOMPARE(snack.size(), 0);
        // Asking for the dialog chooses nothing yet: the colour stays empty until chooseColor is
        // called.
        QCOMPARE(f.formats().activeColorCode(), QString());
    }
};

// A Q_OBJECT class declared in a .cpp needs its moc output included in that same file, after the
// class.
WL_TEST_MAIN(TstComposerFormats)
#include "tst_composer_formats.moc"
