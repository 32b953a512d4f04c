// The composer's input rules without a window: the key table, the sent-line
// recall and the drafts, the typing notices on a test clock, the repeated
// focus request, the sidebar handles, the font-size controls, the NOTICE
// toggle and the pickers.

#include "../chat_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/composer/composer_input.h"
#include "services/privacy_service.h"
#include "test_main.h"

#include <QTest>

#include <memory>

using namespace composer;

namespace {

// A composer state from short words: "nofocus", "text=<text>" (the rest of
// the words), "sel=<start>:<end>", "cmd=<rows>:<highlighted>",
// "nick=<rows>:<highlighted>" (either with ":<typed>", the row the text
// already holds), "prev", "next". The text comes last.
ComposerState stateFrom(const QString& words)
{
    // The text is cut off first because it may hold spaces, which separate the other words.
    // "sel=0:4 text=hola mundo" gives the text "hola mundo" and leaves "sel=0:4 " to be split.
    // Whatever no word mentions keeps the default of ComposerState.
    ComposerState state;
    QString rest = words;
    const qsizetype textAt = rest.indexOf(QLatin1String("text="));
    if (textAt >= 0) {
        state.value.text = rest.mid(textAt + 5);
        rest = rest.left(textAt);
    }
    // The caret stands at the end of the text unless a "sel=" word, handled in the loop below,
    // says otherwise.
    state.value.selectionStart = state.value.selectionEnd = state.value.text.size();
    for (const QString& word : rest.split(u' ', Qt::SkipEmptyParts)) {
        // Reads "<a>:<b>" after the equals sign into two numbers. Both must be there, since
        // parts[1] is read without a check.
        const auto pair = [&word](int& a, qsizetype& b) {
            const QStringList parts = word.section(u'=', 1).split(u':');
            a = parts[0].toInt();
            b = parts[1].toInt();
        };
        // Besides the words listed above, "emoji" marks the emoji picker as open. An unknown word
        // ends the run, so a misspelt state cannot quietly test the default one.
        if (word == QLatin1String("nofocus"))
            state.hasFocus = false;
        else if (word == QLatin1String("prev"))
            state.canRecallPrevious = true;
        else if (word == QLatin1String("next"))
            state.canRecallNext = true;
        else if (word == QLatin1String("emoji"))
            state.emojiPickerOpen = true;
        else if (word.startsWith(QLatin1String("sel="))) {
            // The helper fills an int first, while the selection's start has another type, hence
            // the detour through a local.
            int start = 0;
            pair(start, state.value.selectionEnd);
            state.value.selectionStart = start;
        } else if (word.startsWith(QLatin1String("cmd=")) || word.startsWith(QLatin1String("nick="))) {
            // The first letter is enough to tell "cmd" from "nick" once one of the two prefixes
            // has matched.
            PopupState& popup = word.startsWith(u'c') ? state.commandPopup : state.nickPopup;
            qsizetype highlighted = 0;
            pair(popup.rows, highlighted);
            popup.highlighted = int(highlighted);
            const QStringList parts = word.section(u'=', 1).split(u':');
            // The third number is optional. "cmd=3:1:0" means three rows, row 1 highlighted and
            // row 0 equal to what is typed; without it the popup's default for "typed" stays.
            if (parts.size() > 2)
                popup.typed = parts[2].toInt();
        } else
            qFatal("unknown state word %s", qPrintable(word));
    }
    return state;
}

// Builds the answer for a key that is taken. The defaults matter: keyTable compares every field,
// so decideKey must leave index at -1, the code at 0 and the text empty for actions that do not
// use them.
KeyResult result(KeyAction action, int index = -1, char16_t code = 0, const QString& text = {})
{
    KeyResult r;
    r.handled = true;
    r.action = action;
    r.index = index;
    r.formatCode = code;
    r.text = text;
    return r;
}

// Two different ways of doing nothing. With kIgnored the key is not taken and is left to the field
// or the screen; with kHandledNothing it is taken and has no effect, so the field does not get it
// either.
const KeyResult kIgnored {};
const KeyResult kHandledNothing = result(KeyAction::None);

// The notices a ComposerTypingNotices sent, with the test clock's time.
struct TypingLog {
    ManualTimeSource clock;
    // Reads the clock, so it has to be declared after it: members are initialised in the order of
    // declaration.
    qint64 start = clock.monotonicMs();
    bool hidden = false;
    QStringList lines;

    // The three callbacks hold a pointer to this log. It must outlive the notices object that gets
    // them and must not be moved meanwhile; the tests therefore declare the log first.
    ComposerTypingNotices::Sender sender()
    {
        ComposerTypingNotices::Sender s;
        s.typing = [this](const QString& target) { return log(QStringLiteral("typing"), target); };
        s.stop = [this](const QString& target) { return log(QStringLiteral("stop"), target); };
        // Read at each question, not once, so a test can hide typing halfway through its steps.
        s.allowed = [this] { return !hidden; };
        return s;
    }
    bool log(const QString& what, const QString& target)
    {
        // Times are relative to the start of the log, for example "typing #c @500". Returning true
        // tells the notices object that the line was written.
        lines << QStringLiteral("%1 %2 @%3").arg(what, target).arg(clock.monotonicMs() - start);
        return true;
    }
};

} // namespace

// Makes KeyResult usable as a column in the key table's data. It has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(composer::KeyResult)

class TstComposerInput : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here and fills each table from the slot
    // with the same name plus _data, so the two names have to be kept in step.
    void keyTable_data();
    void keyTable();
    void newlineReplacesTheSelection_data();
    void newlineReplacesTheSelection();
    void emoticonConversionMovesTheCaret_data();
    void emoticonConversionMovesTheCaret();

    void historyKeepsTwentyFourLinesWithoutRepeats();
    void recallSequence_data();
    void recallSequence();
    void anEditEndsTheRecall();
    void recallWritesAreNotEdits();
    void draftsFollowTheConversation();

    void typingNotices_data();
    void typingNotices();
    void typingStopsWithTheComposer();
    void engineSenderFollowsThePrivacySwitch();
    void typingNoticesOnTheWire_data();
    void typingNoticesOnTheWire();

    void focusAttempts_data();
    void focusAttempts();

    void resizeHandles_data();
    void resizeHandles();
    void fontSizeControls_data();
    void fontSizeControls();
    void noticeToggle();
    void dismissPickers_data();
    void dismissPickers();
};

// --- keys --------------------------------------------------------------------------------

void TstComposerInput::keyTable_data()
{
    // The groups are numbered in the order of precedence, from the first rule that may take a key
    // to the last. Where two rules could want the same key, a row sets up both states and fixes
    // the winner, so moving a rule in decideKey should fail one of these rows.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("state");
    QTest::addColumn<KeyResult>("expected");

    // Plain ints, because the column is an int and some rows combine modifiers with |.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int cmd = Qt::MetaModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    const int down = int(KeyPhase::Down);
    const int repeat = int(KeyPhase::Repeat);
    const int up = int(KeyPhase::Up);
    // The return type is spelled out because a lambda would otherwise return by value, and
    // QTestData cannot be copied.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    // 1. Without focus nothing is taken, not even the shortcuts.
    row("no focus: Enter") << int(Qt::Key_Return) << none << down << "nofocus text=hola" << kIgnored;
    row("no focus: Ctrl+B") << int(Qt::Key_B) << ctrl << down << "nofocus text=hola" << kIgnored;

    // 2. Copy and select-all.
    row("Ctrl+C copies the selection") << int(Qt::Key_C) << ctrl << down << "sel=0:4 text=hola mundo" << result(KeyAction::Copy, -1, 0, QStringLiteral("hola"));
    // The end of the selection is exclusive: 5 to 10 of "hola mundo" is "mundo".
    row("Cmd+C copies the selection") << int(Qt::Key_C) << cmd << down << "sel=5:10 text=hola mundo" << result(KeyAction::Copy, -1, 0, QStringLiteral("mundo"));
    // A collapsed selection copies nothing and leaves the key alone, and so do the -1 pair and an
    // empty composer below.
    row("Ctrl+C without a selection") << int(Qt::Key_C) << ctrl << down << "sel=2:2 text=hola" << kIgnored;
    row("Ctrl+C with no selection at all") << int(Qt::Key_C) << ctrl << down << "sel=-1:-1 text=hola" << kIgnored;
    row("Ctrl+C on an empty composer") << int(Qt::Key_C) << ctrl << down << "" << kIgnored;
    row("Ctrl+A stays with the field") << int(Qt::Key_A) << ctrl << down << "sel=0:4 text=hola" << kIgnored;

    // 3. Format shortcuts.
    row("Ctrl+B bold") << int(Qt::Key_B) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kBoldCode);
    row("Ctrl+I italic") << int(Qt::Key_I) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kItalicCode);
    row("Ctrl+U underline") << int(Qt::Key_U) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kUnderlineCode);
    row("Ctrl+S strikethrough") << int(Qt::Key_S) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kStrikethroughCode);
    row("Ctrl+R reverse") << int(Qt::Key_R) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kReverseCode);
    row("Ctrl+M monospace") << int(Qt::Key_M) << ctrl << down << "text=x" << result(KeyAction::ToggleFormat, -1, kMonospaceCode);
    row("Cmd+B bold") << int(Qt::Key_B) << cmd << down << "" << result(KeyAction::ToggleFormat, -1, kBoldCode);
    // An extra Shift does not stop a format shortcut.
    row("Ctrl+Shift+B bold") << int(Qt::Key_B) << (ctrl | shift) << down << "" << result(KeyAction::ToggleFormat, -1, kBoldCode);
    row("Ctrl+K colour dialog") << int(Qt::Key_K) << ctrl << down << "" << result(KeyAction::OpenColorPicker);
    row("Cmd+K colour dialog") << int(Qt::Key_K) << cmd << down << "" << result(KeyAction::OpenColorPicker);
    // The shortcuts are looked at before the pop-ups, so the dialog can be opened while
    // suggestions are showing.
    row("Ctrl+K with a pop-up open") << int(Qt::Key_K) << ctrl << down << "cmd=3:-1 text=/jo" << result(KeyAction::OpenColorPicker);
    // Without this a held key would flip the format on and off with every repeat.
    row("held Ctrl+B repeats") << int(Qt::Key_B) << ctrl << repeat << "text=x" << kIgnored;
    row("plain B goes to the field") << int(Qt::Key_B) << none << down << "text=x" << kIgnored;

    // 4. Paste.
    row("Shift+Insert pastes") << int(Qt::Key_Insert) << shift << down << "" << result(KeyAction::Paste);
    // Repeats are taken but do nothing, so holding the keys pastes once. Passing them on instead
    // would leave the repeats to the field, which may paste by itself.
    row("held Shift+Insert is swallowed") << int(Qt::Key_Insert) << shift << repeat << "" << kHandledNothing;
    row("Shift+Insert released") << int(Qt::Key_Insert) << shift << up << "" << kIgnored;
    row("Insert alone") << int(Qt::Key_Insert) << none << down << "" << kIgnored;

    // 5. Repeats and releases.
    row("held Enter") << int(Qt::Key_Return) << none << repeat << "text=hola" << kIgnored;
    row("Enter released") << int(Qt::Key_Return) << none << up << "text=hola" << kIgnored;
    // A held Up moves one line back and no further; each older line takes a new press.
    row("held Up while recalling") << int(Qt::Key_Up) << none << repeat << "prev text=x" << kIgnored;

    // 6. The command pop-up.
    row("command: Down from none") << int(Qt::Key_Down) << none << down << "cmd=3:-1 text=/" << result(KeyAction::MoveCommandHighlight, 0);
    // The highlight runs in a ring: with three rows, Down from row 2 gives (2 + 1) % 3 = 0.
    row("command: Down wraps") << int(Qt::Key_Down) << none << down << "cmd=3:2 text=/" << result(KeyAction::MoveCommandHighlight, 0);
    // With nothing highlighted, -1, Up enters from the bottom, at row 2 of three, just as Down
    // enters from the top.
    row("command: Up from none") << int(Qt::Key_Up) << none << down << "cmd=3:-1 text=/" << result(KeyAction::MoveCommandHighlight, 2);
    row("command: Up from the first") << int(Qt::Key_Up) << none << down << "cmd=3:0 text=/" << result(KeyAction::MoveCommandHighlight, 2);
    row("command: Up") << int(Qt::Key_Up) << none << down << "cmd=3:2 text=/" << result(KeyAction::MoveCommandHighlight, 1);
    row("command: Tab chooses the first") << int(Qt::Key_Tab) << none << down << "cmd=3:-1 text=/" << result(KeyAction::ChooseCommandSuggestion, 0);
    row("command: Tab chooses the highlighted") << int(Qt::Key_Tab) << none << down << "cmd=3:1 text=/" << result(KeyAction::ChooseCommandSuggestion, 1);
    // Tab completes even when the row is already typed in full. Enter treats the same state
    // differently and sends, see group 9.
    row("command: Tab on the typed command") << int(Qt::Key_Tab) << none << down << "cmd=1:-1:0 text=/part" << result(KeyAction::ChooseCommandSuggestion, 0);
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, so both forms are
    // covered. Either one leaves the field and does not choose a suggestion.
    row("command: Shift+Tab (backtab) leaves") << int(Qt::Key_Backtab) << shift << down << "cmd=3:0 text=/" << result(KeyAction::FocusPrevious);
    row("command: Shift+Tab (tab) leaves") << int(Qt::Key_Tab) << shift << down << "cmd=3:1 text=/" << result(KeyAction::FocusPrevious);
    row("command: Escape") << int(Qt::Key_Escape) << none << down << "cmd=3:1 text=/" << result(KeyAction::CloseCommandPopup);
    // If both pop-ups have rows, the command one gets the key.
    row("command before nick") << int(Qt::Key_Down) << none << down << "cmd=2:-1 nick=4:-1 text=/" << result(KeyAction::MoveCommandHighlight, 0);
    // The arrows belong to an open pop-up; the sent lines can be reached again once it is closed.
    row("command: Up wins over recall") << int(Qt::Key_Up) << none << down << "prev cmd=2:-1 text=/" << result(KeyAction::MoveCommandHighlight, 1);

    // 7. The nick pop-up.
    row("nick: Down") << int(Qt::Key_Down) << none << down << "nick=2:0 text=ho al" << result(KeyAction::MoveNickHighlight, 1);
    row("nick: Up from none") << int(Qt::Key_Up) << none << down << "nick=2:-1 text=al" << result(KeyAction::MoveNickHighlight, 1);
    row("nick: Tab chooses the first") << int(Qt::Key_Tab) << none << down << "nick=2:-1 text=Car" << result(KeyAction::ChooseNickSuggestion, 0);
    row("nick: Tab chooses the highlighted") << int(Qt::Key_Tab) << none << down << "nick=2:1 text=al" << result(KeyAction::ChooseNickSuggestion, 1);
    row("nick: Escape") << int(Qt::Key_Escape) << none << down << "nick=2:1 text=al" << result(KeyAction::CloseNickPopup);
    // A pop-up takes just the keys it uses, so the caret can still be moved while it is open.
    row("nick: other keys fall through") << int(Qt::Key_Left) << none << down << "nick=2:1 text=al" << kIgnored;
    // A pop-up counts as open when it has rows. With none, Tab falls through both pop-up rules and
    // reaches the focus rule in group 10.
    row("an empty pop-up is not open") << int(Qt::Key_Tab) << none << down << "cmd=0:-1 nick=0:-1 text=/" << result(KeyAction::FocusNext);
    row("Escape without a pop-up") << int(Qt::Key_Escape) << none << down << "text=hola" << kIgnored;
    // The emoji picker under the field closes on Escape, after the pop-ups.
    row("Escape closes the emoji picker") << int(Qt::Key_Escape) << none << down << "emoji text=hola" << result(KeyAction::CloseEmojiPicker);
    // One Escape closes one thing: here the nick pop-up goes and the picker stays for the next
    // press.
    row("Escape: the pop-up before the picker") << int(Qt::Key_Escape) << none << down << "emoji nick=2:0 text=al" << result(KeyAction::CloseNickPopup);
    // Keeps an Escape held after closing a pop-up from going on to close the picker as well.
    row("held Escape with the picker open") << int(Qt::Key_Escape) << none << repeat << "emoji text=hola" << kIgnored;
    row("no focus: Escape with the picker open") << int(Qt::Key_Escape) << none << down << "nofocus emoji" << kIgnored;
    row("Shift+Escape with the picker open") << int(Qt::Key_Escape) << shift << down << "emoji" << result(KeyAction::CloseEmojiPicker);

    // 8. Recall.
    row("Up recalls") << int(Qt::Key_Up) << none << down << "prev text=a\nb" << result(KeyAction::RecallPrevious);
    // With nothing to recall the key is left to the field, which can use it to move the caret in a
    // text of several lines.
    row("Up without sent lines") << int(Qt::Key_Up) << none << down << "text=a\nb" << kIgnored;
    row("Down while recalling") << int(Qt::Key_Down) << none << down << "prev next text=x" << result(KeyAction::RecallNext);
    // Down needs a recall under way; having sent lines is not enough.
    row("Down while not recalling") << int(Qt::Key_Down) << none << down << "prev text=x" << kIgnored;

    // 9. Enter.
    row("Shift+Enter") << int(Qt::Key_Return) << shift << down << "text=hola" << result(KeyAction::InsertNewline);
    row("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << down << "text=hola" << result(KeyAction::InsertNewline);
    row("Cmd+Enter") << int(Qt::Key_Return) << cmd << down << "text=hola" << result(KeyAction::InsertNewline);
    row("Alt+Enter") << int(Qt::Key_Return) << alt << down << "text=hola" << result(KeyAction::InsertNewline);
    // The modifier is checked before the pop-up, so Shift+Enter breaks the line and does not
    // choose the highlighted row.
    row("Shift+Enter with a pop-up open") << int(Qt::Key_Return) << shift << down << "cmd=3:1 text=/" << result(KeyAction::InsertNewline);
    // Keypad Enter carries KeypadModifier by itself. That one must not count as a held modifier,
    // or the plain keypad Enter below would insert a newline; here it is Shift that makes the
    // difference.
    row("Shift+keypad Enter") << int(Qt::Key_Enter) << (shift | int(Qt::KeypadModifier)) << down << "text=hola" << result(KeyAction::InsertNewline);
    row("Enter sends") << int(Qt::Key_Return) << none << down << "text=hola" << result(KeyAction::Send);
    row("keypad Enter sends") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << down << "text=hola" << result(KeyAction::Send);
    // Blank text is not sent, yet the key is taken, so the field does not insert a line break by
    // itself.
    row("Enter on spaces only") << int(Qt::Key_Return) << none << down << "text=   " << kHandledNothing;
    row("Enter on an empty composer") << int(Qt::Key_Return) << none << down << "" << kHandledNothing;
    // With no row highlighted Enter takes the first one, as Tab does.
    row("Enter: first command") << int(Qt::Key_Return) << none << down << "cmd=3:-1 text=/" << result(KeyAction::ChooseCommandSuggestion, 0);
    row("Enter: highlighted command") << int(Qt::Key_Return) << none << down << "cmd=3:2 text=/" << result(KeyAction::ChooseCommandSuggestion, 2);
    row("Enter: first nick") << int(Qt::Key_Return) << none << down << "nick=2:-1 text=al" << result(KeyAction::ChooseNickSuggestion, 0);
    row("Enter: highlighted nick") << int(Qt::Key_Return) << none << down << "nick=2:1 text=al" << result(KeyAction::ChooseNickSuggestion, 1);
    // The exception to that: row 0 is what the text already says, so choosing it would add nothing
    // and Enter sends instead.
    row("Enter: the typed command sends") << int(Qt::Key_Return) << none << down << "cmd=1:-1:0 text=/part" << result(KeyAction::Send);
    // Highlighted row 2 is also the typed row 2, so the line is sent. In the next row 1 is
    // highlighted and 0 is typed: the user picked something else, and the choice wins.
    row("Enter: the typed command highlighted sends") << int(Qt::Key_Return) << none << down << "cmd=3:2:2 text=/join" << result(KeyAction::Send);
    row("Enter: another row than the typed one") << int(Qt::Key_Return) << none << down << "cmd=3:1:0 text=/part" << result(KeyAction::ChooseCommandSuggestion, 1);
    row("Enter: the typed nick sends") << int(Qt::Key_Return) << none << down << "nick=2:-1:0 text=hola Carlos" << result(KeyAction::Send);
    // "Carlos" is typed in full at row 0, but a longer nick at row 1 is highlighted, so Enter
    // completes to that one.
    row("Enter: a longer nick than the typed one") << int(Qt::Key_Return) << none << down << "nick=2:1:0 text=hola Carlos" << result(KeyAction::ChooseNickSuggestion, 1);

    // 10. Tab leaves the field: it never types a tab character.
    row("Tab without a pop-up moves on") << int(Qt::Key_Tab) << none << down << "text=hola" << result(KeyAction::FocusNext);
    row("Tab on an empty composer moves on") << int(Qt::Key_Tab) << none << down << "" << result(KeyAction::FocusNext);
    row("Shift+Tab (backtab) moves back") << int(Qt::Key_Backtab) << shift << down << "text=hola" << result(KeyAction::FocusPrevious);
    row("Shift+Tab (tab) moves back") << int(Qt::Key_Tab) << shift << down << "text=hola" << result(KeyAction::FocusPrevious);
    // The focus moves once per press. The repeats are taken without an action, so a held Tab
    // neither runs on through the controls nor reaches the field.
    row("held Tab is swallowed") << int(Qt::Key_Tab) << none << repeat << "text=hola" << kHandledNothing;
    row("held Shift+Tab is swallowed") << int(Qt::Key_Backtab) << shift << repeat << "text=hola" << kHandledNothing;
    row("Tab released") << int(Qt::Key_Tab) << none << up << "text=hola" << kIgnored;
    // Any Tab with Ctrl or Alt is passed on, since those combinations have uses outside the
    // composer.
    row("Ctrl+Tab is the screen's") << int(Qt::Key_Tab) << ctrl << down << "text=hola" << kIgnored;
    row("Alt+Tab is the system's") << int(Qt::Key_Tab) << alt << down << "text=hola" << kIgnored;
    row("no focus: Tab") << int(Qt::Key_Tab) << none << down << "nofocus text=hola" << kIgnored;

    // 11.
    row("a letter") << int(Qt::Key_X) << none << down << "text=hola" << kIgnored;
    row("Left") << int(Qt::Key_Left) << none << down << "prev text=hola" << kIgnored;
}

void TstComposerInput::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, phase);
    QFETCH(QString, state);
    QFETCH(KeyResult, expected);

    // decideKey takes the key and a state and returns what to do, without doing it, which is why
    // the whole table can run without a window or a composer. It relies on the state telling the
    // truth about pop-ups and recall.
    const KeyResult got = decideKey({ key, Qt::KeyboardModifiers::fromInt(modifiers), KeyPhase(phase) }, stateFrom(state));
    QCOMPARE(got.handled, expected.handled);
    // Fields are compared one at a time so that a failure names the one that differs; the casts to
    // int let the enum and the char be printed as numbers.
    QCOMPARE(int(got.action), int(expected.action));
    QCOMPARE(got.index, expected.index);
    QCOMPARE(int(got.formatCode), int(expected.formatCode));
    QCOMPARE(got.text, expected.text);
}

void TstComposerInput::newlineReplacesTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    // The caret lands after the break: position 4 plus one character is 5.
    QTest::newRow("at the caret") << "holamundo" << 4 << 4 << "hola\nmundo" << 5;
    // The selection 4 to 5 is the space, which the break replaces, so the text keeps its length
    // and no space is left at the start of the second line.
    QTest::newRow("in place of the selection") << "hola mundo" << 4 << 5 << "hola\nmundo" << 5;
    // A selection of -1 is treated as the end of the text: 4 characters, so the break goes in at 4
    // and the caret to 5.
    QTest::newRow("no selection: at the end") << "hola" << -1 << -1 << "hola\n"
                                              << 5;
    QTest::newRow("empty composer") << "" << 0 << 0 << "\n"
                                    << 1;
}

void TstComposerInput::newlineReplacesTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    // Both ends are checked because the new value must have a collapsed selection; otherwise the
    // next character typed would replace something.
    const WebTextInput::Value next = insertNewlineAtCursor({ text, start, end });
    QCOMPARE(next.text, expected);
    QCOMPARE(next.selectionStart, caret);
    QCOMPARE(next.selectionEnd, caret);
}

void TstComposerInput::emoticonConversionMovesTheCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected"); // empty: nothing written
    QTest::addColumn<int>("caret");

    // The stand-in conversion turns ":)" into one emoji (two UTF-16 units).
    QTest::newRow("typed at the end") << "hola :)" << 7 << 7 << QString::fromUtf8("hola 🙂") << 7;
    // ":)" and the emoji both take two units, so the caret after the pair stays at 3, in front of
    // "b". A caret counted in visible characters would come out as 2.
    QTest::newRow("typed in the middle") << "a:)b" << 3 << 3 << QString::fromUtf8("a🙂b") << 3;
    // Without a valid position the caret goes to the end: 1 + 2 + 1 = 4 units.
    QTest::newRow("invalid selection: at the end") << "x:)y" << -1 << -1 << QString::fromUtf8("x🙂y") << 4;
    QTest::newRow("two at once") << ":):)" << 4 << 4 << QString::fromUtf8("🙂🙂") << 4;
    QTest::newRow("nothing to convert") << "hola" << 4 << 4 << QString() << -1;
}

void TstComposerInput::emoticonConversionMovesTheCaret()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    // The conversion is passed in as a function, so these rows check the caret arithmetic and do
    // not depend on the real list of emoticons.
    const auto smiley = [](const QString& typed) {
        QString out = typed;
        return out.replace(QStringLiteral(":)"), QString::fromUtf8("🙂"));
    };
    const std::optional<WebTextInput::Value> next = convertWhileTyping({ text, start, end }, smiley);
    // No value means that there is nothing to write. Callers can then leave the field alone, and
    // the caret with it, on every ordinary keystroke.
    if (expected.isEmpty()) {
        QVERIFY(!next);
        return;
    }
    QVERIFY(next);
    QCOMPARE(next->text, expected);
    QCOMPARE(next->selectionStart, caret);
    QCOMPARE(next->selectionEnd, caret);
}

// --- recall and drafts -------------------------------------------------------------------

void TstComposerInput::historyKeepsTwentyFourLinesWithoutRepeats()
{
    // The callback is how a recall writes to the composer. Sending lines writes nothing, so an
    // empty one will do here.
    ComposerRecall recall([](const QString&) {});
    recall.lineSent(QStringLiteral("#c"), QStringLiteral("uno"));
    // The same line in the same conversation, as names are matched without regard to case. A line
    // equal to the one just before it is not stored again.
    recall.lineSent(QStringLiteral("#C"), QStringLiteral("uno"));
    recall.lineSent(QStringLiteral("#c"), QStringLiteral("dos"));
    // Equal to an older line but not to the latest, so it is kept: just direct repeats are
    // dropped.
    recall.lineSent(QStringLiteral("#c"), QStringLiteral("uno"));
    QCOMPARE(recall.history(QStringLiteral("#c")), QStringList({ "uno", "dos", "uno" }));
    QVERIFY(recall.history(QStringLiteral("#otro")).isEmpty());

    // Sends "0" to "29" on top of the three lines above. The oldest go first: of the thirty, the
    // last 24 stay, which makes the first one 30 - 24 = 6.
    for (int i = 0; i < 30; ++i)
        recall.lineSent(QStringLiteral("#c"), QString::number(i));
    const QStringList lines = recall.history(QStringLiteral("#c"));
    QCOMPARE(lines.size(), ComposerRecall::kHistoryLimit);
    QCOMPARE(lines.first(), QStringLiteral("6"));
    QCOMPARE(lines.last(), QStringLiteral("29"));
}

void TstComposerInput::recallSequence_data()
{
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("composer");
    QTest::addColumn<QString>("keys");
    // What each key left in the composer; "-" when the key was passed on.
    QTest::addColumn<QStringList>("after");

    // Listed in the order sent, so "tres" is the newest and the first one Up brings back.
    const QStringList three { "uno", "dos", "tres" };
    // The fourth Up is still taken and leaves "uno" in place; the history does not wrap round to
    // the newest line.
    QTest::newRow("up to the oldest and stays")
        << "#c" << three << "borrador"
        << "UUUU" << QStringList { "tres", "dos", "uno", "uno" };
    // Stepping down past "tres" brings back "borrador", the text from before the first Up. That
    // also ends the recall, so the fifth key is passed on.
    QTest::newRow("down past the newest restores the text")
        << "#c" << three << "borrador"
        << "UUDDD" << QStringList { "tres", "dos", "tres", "borrador", "-" };
    QTest::newRow("down while not recalling") << "#c" << three << "x"
                                              << "D" << QStringList { "-" };
    // The lines are sent to "#c", so this conversation has none and neither key is taken.
    QTest::newRow("up without sent lines") << "#vacio" << three << "x"
                                           << "UD" << QStringList { "-", "-" };
    QTest::newRow("no conversation") << "" << three << "x"
                                     << "UD" << QStringList { "-", "-" };
    // The restored text may be empty: after Down the composer holds "", and the key still counts
    // as taken.
    QTest::newRow("other letter case, same conversation") << "#C" << three << ""
                                                          << "UD" << QStringList { "tres", "" };
    QTest::newRow("recall again after the end")
        << "#c" << three << "b"
        << "UDU" << QStringList { "tres", "b", "tres" };
}

void TstComposerInput::recallSequence()
{
    QFETCH(QString, conversation);
    QFETCH(QStringList, sent);
    QFETCH(QString, composer);
    QFETCH(QString, keys);
    QFETCH(QStringList, after);

    QString text = composer;
    // The variable plays the composer: the recall writes through the callback, and the test passes
    // the current text back in, as recallPrevious needs it to save the draft.
    ComposerRecall recall([&text](const QString& t) { text = t; });
    for (const QString& line : sent)
        recall.lineSent(QStringLiteral("#c"), line);

    QStringList got;
    for (const QChar key : keys) {
        // Asked before the recall moves, since the move itself changes the answer.
        const bool can = key == u'U' ? recall.canRecallPrevious(conversation) : recall.canRecallNext(conversation);
        const bool took = key == u'U' ? recall.recallPrevious(conversation, text) : recall.recallNext(conversation);
        // The key table decides with canRecallPrevious and canRecallNext, and the recall then
        // acts. If the two disagreed, a key would be swallowed without effect, or moved without
        // having been claimed.
        QCOMPARE(took, can);
        got << (took ? text : QStringLiteral("-"));
    }
    QCOMPARE(got, after);
    QVERIFY(recall.recallIndex() == -1 || recall.recallIndex() < sent.size());
}

void TstComposerInput::anEditEndsTheRecall()
{
    QString text = QStringLiteral("borrador");
    ComposerRecall recall([&text](const QString& t) { text = t; });
    const QString c = QStringLiteral("#c");
    for (const char* line : { "uno", "dos", "tres" })
        recall.lineSent(c, QString::fromLatin1(line));

    recall.recallPrevious(c, text);
    recall.recallPrevious(c, text);
    QCOMPARE(text, QStringLiteral("dos"));

    // Plays a user's edit: the text changes without the recall's callback, and then the recall is
    // told.
    text = QStringLiteral("dos!");
    recall.textChanged();
    QCOMPARE(recall.recallIndex(), -1);
    // The saved "borrador" is dropped as well. The edited line is now what the user is writing,
    // and bringing the old draft back later would overwrite it.
    QVERIFY(recall.recallDraft().isEmpty());
    QVERIFY(!recall.canRecallNext(c));

    // The edited text is saved and the recall starts from the newest again.
    recall.recallPrevious(c, text);
    // Starts again at the newest line and not at "uno", the one before the edited "dos".
    QCOMPARE(text, QStringLiteral("tres"));
    recall.recallNext(c);
    QCOMPARE(text, QStringLiteral("dos!"));

    // A send ends the recall too.
    recall.recallPrevious(c, text);
    // Sent in the middle of a recall, so both the index and the way back down have to go.
    recall.lineSent(c, QStringLiteral("cuatro"));
    QCOMPARE(recall.recallIndex(), -1);
    QVERIFY(!recall.canRecallNext(c));
}

void TstComposerInput::recallWritesAreNotEdits()
{
    // The composer's listener runs inside every write; the recall's own
    // writes (and draft restores) must not end the recall.
    QString text;
    // Records at each write whether the recall says that it is the one writing.
    QList<bool> inProgress;
    // Declared before it is created because the callback refers to the recall itself. The callback
    // does not run until the first write, when the pointer is set.
    std::unique_ptr<ComposerRecall> recall;
    recall = std::make_unique<ComposerRecall>([&](const QString& t) {
        text = t;
        inProgress << recall->recallInProgress();
        // Plays the composer's change listener, which cannot tell who wrote. Without the guard
        // this call would end the recall at its first step, and the second Up would start from the
        // newest line again.
        recall->textChanged();
    });
    const QString c = QStringLiteral("#c");
    recall->lineSent(c, QStringLiteral("uno"));
    recall->lineSent(c, QStringLiteral("dos"));

    QVERIFY(recall->recallPrevious(c, QStringLiteral("b")));
    QVERIFY(recall->recallPrevious(c, text));
    // The index counts from the oldest line: of "uno" and "dos", two steps back lead from 1 to 0.
    QCOMPARE(recall->recallIndex(), 0);
    QVERIFY(recall->recallNext(c));
    QCOMPARE(text, QStringLiteral("dos"));
    // Restoring a draft goes through the same callback, so it needs the guard too.
    QVERIFY(recall->switchConversation(c, QStringLiteral("#d"), text));
    // Four writes, namely two steps back, one forward and one switch, and each of them saw the
    // guard up.
    QCOMPARE(inProgress, QList<bool>({ true, true, true, true }));
    QVERIFY(!recall->recallInProgress());

    // A write that fails leaves the guard down.
    ComposerRecall failing([](const QString&) { throw std::runtime_error("write failed"); });
    failing.lineSent(c, QStringLiteral("uno"));
    // The exception reaches the caller; the recall does not swallow it.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.recallPrevious(c, QString()));
    // If the guard stayed up after a failure, later edits would be taken for the recall's own
    // writes and would no longer end a recall.
    QVERIFY(!failing.recallInProgress());
}

void TstComposerInput::draftsFollowTheConversation()
{
    QString text;
    // Counts the writes, as a write of the same text would not show in the text itself.
    int writes = 0;
    ComposerRecall recall([&](const QString& t) {
        text = t;
        ++writes;
    });
    const QString a = QStringLiteral("#Uno");
    const QString b = QStringLiteral("bob");

    // The first selection keeps whatever the composer holds.
    text = QStringLiteral("antes");
    // There is no conversation to leave, so the switch returns false and writes nothing.
    QVERIFY(!recall.switchConversation(QString(), a, text));
    QCOMPARE(text, QStringLiteral("antes"));

    // A conversation never visited shows an empty composer.
    text = QStringLiteral("para uno");
    // The text is passed in before it is replaced: the switch saves it for the conversation being
    // left and then writes the draft of the one being entered, here an empty text.
    QVERIFY(recall.switchConversation(a, b, text));
    QCOMPARE(text, QString());
    // Saved under "#Uno" and read back as "#uno": drafts, like the history, ignore letter case.
    QCOMPARE(recall.draft(QStringLiteral("#uno")), QStringLiteral("para uno"));

    // Back again: the text is restored, and the empty one of B is kept.
    QVERIFY(recall.switchConversation(b, QStringLiteral("#UNO"), text));
    QCOMPARE(text, QStringLiteral("para uno"));
    // An empty draft is stored as such and is not the same as no draft at all, which is what a
    // send leaves behind further down.
    QCOMPARE(recall.draft(b), QString(""));
    // One write for each of the two real switches; the first selection did not add one.
    QCOMPARE(writes, 2);

    // A switch ends the recall; a send drops the conversation's draft.
    recall.lineSent(a, QStringLiteral("hola"));
    QVERIFY(!recall.draft(a));
    // Starts a recall in the first conversation so that the switch has something to end. Otherwise
    // Down in bob's conversation could bring in a line or draft from another one.
    recall.recallPrevious(a, text);
    QVERIFY(recall.switchConversation(a, b, text));
    QCOMPARE(recall.recallIndex(), -1);
    QVERIFY(recall.recallDraft().isEmpty());
    QVERIFY(!recall.canRecallNext(b));
}

// --- typing notices ----------------------------------------------------------------------

void TstComposerInput::typingNotices_data()
{
    // Each step: "+<ms> <text>" (wait, then the composer holds the text),
    // "+<ms> send", "+<ms> hide", "+<ms> conv=<name>" (the conversation on
    // screen; "#c" at the start). Ten seconds pass after the last step.
    QTest::addColumn<QStringList>("steps");
    // Each entry is "<notice> <target> @<ms since the start>".
    QTest::addColumn<QStringList>("expected");

    // The notice goes out with the first key, and the stop follows 4000 ms after the last one.
    QTest::newRow("one keystroke") << QStringList { "+0 h" } << QStringList { "typing #c @0", "stop #c @4000" };
    QStringList steady;
    // Twelve keys, at 500 to 6000 ms. The notice is not sent for each: it is renewed at 500, 3000
    // and 5500, 2500 ms apart. Each key puts the stop off, so it comes at 6000 + 4000 = 10000.
    for (int i = 0; i < 12; ++i)
        steady << QStringLiteral("+500 ") + QString(i + 1, u'h');
    QTest::newRow("steady typing")
        << steady << QStringList { "typing #c @500", "typing #c @3000", "typing #c @5500", "stop #c @10000" };
    // The second step has nothing after its space, which means that the composer was emptied.
    QTest::newRow("clearing stops at once") << QStringList { "+0 h", "+1000 " } << QStringList { "typing #c @0", "stop #c @1000" };
    QTest::newRow("spaces only") << QStringList { "+0    " } << QStringList {};
    QTest::newRow("a command sends nothing") << QStringList { "+0 /jo", "+500 /join" } << QStringList {};
    // A slash counts like an empty text: it starts no notice and ends the one in force at once.
    QTest::newRow("a command ends the notice") << QStringList { "+0 h", "+500 /" } << QStringList { "typing #c @0", "stop #c @500" };
    // No stop is sent, since the message itself tells the other side that the typing is over.
    QTest::newRow("a send ends it silently") << QStringList { "+0 h", "+500 send" } << QStringList { "typing #c @0" };
    QTest::newRow("typing hidden") << QStringList { "+0 hide", "+0 h", "+3000 ho" } << QStringList {};
    // Hiding blocks new notices but not the stop of one already out; the other side would
    // otherwise go on showing it. The key at 3000 sends no renewal but still moves the stop, to
    // 3000 + 4000 = 7000.
    QTest::newRow("hidden while in force: the stop still comes")
        << QStringList { "+0 h", "+1000 hide", "+2000 ho" } << QStringList { "typing #c @0", "stop #c @7000" };
    QTest::newRow("no conversation") << QStringList { "+0 conv=", "+0 h" } << QStringList {};
    // The notice belongs to a conversation. Text in another one first stops the old notice and
    // then starts the new one, both at 1000, and the 4000 ms count anew from there.
    QTest::newRow("a draft in another conversation")
        << QStringList { "+0 h", "+1000 conv=bob", "+0 borrador" }
        << QStringList { "typing #c @0", "stop #c @1000", "typing bob @1000", "stop bob @5000" };
    QTest::newRow("an empty draft ends the notice")
        << QStringList { "+0 h", "+1000 conv=bob", "+0 " } << QStringList { "typing #c @0", "stop #c @1000" };
}

void TstComposerInput::typingNotices()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    // Declared before the notices object so that it is destroyed after it, because the callbacks
    // point into the log.
    TypingLog log;
    ComposerTypingNotices typing(log.clock, log.sender());
    QString conversation = QStringLiteral("#c");
    for (const QString& step : steps) {
        const qsizetype space = step.indexOf(u' ');
        // Takes the digits between the plus and the first space: for "+500 hh" the space is at 4,
        // so mid(1, 3) is "500". Everything after that one space is the text, further spaces
        // included.
        log.clock.advance(step.mid(1, space - 1).toLongLong());
        const QString what = step.mid(space + 1);
        // A send stops the notice with no target, which means that nobody is told. A "conv=" step
        // just changes the name; the notices object learns of it with the next text.
        if (what == QLatin1String("send"))
            typing.stopTypingNotify(std::nullopt);
        else if (what == QLatin1String("hide"))
            log.hidden = true;
        else if (what.startsWith(QLatin1String("conv=")))
            conversation = what.mid(5);
        else
            typing.notifyTypingIfNeeded(conversation, what);
    }
    // Longer than the 4000 ms of the stop, so a pending one has to show up, and a second one would
    // show up too.
    log.clock.advance(10'000);
    QCOMPARE(log.lines, expected);
    QVERIFY(!typing.active());
}

void TstComposerInput::typingStopsWithTheComposer()
{
    TypingLog log;
    auto typing = std::make_unique<ComposerTypingNotices>(log.clock, log.sender());
    typing->notifyTypingIfNeeded(QStringLiteral("#c"), QStringLiteral("h"));
    // Destroyed with the stop still pending. The timer has to go with it: otherwise the advance
    // below would call into a freed object.
    typing.reset();
    log.clock.advance(10'000);
    // Closing the composer sends no stop either.
    QCOMPARE(log.lines, QStringList { "typing #c @0" });
}

void TstComposerInput::engineSenderFollowsThePrivacySwitch()
{
    ScopeFixture fixture;
    const ComposerTypingNotices::Sender sender = ComposerTypingNotices::engineSender(*fixture.scope);
    // All three callbacks must be set, since the notices object calls them to do its work.
    QVERIFY(sender.typing && sender.stop && sender.allowed);
    QVERIFY(sender.allowed());
    // Changed after the sender was made, so allowed() has to read the setting at each call; a
    // value kept from the start would still say yes.
    fixture.scope->read(privacyServiceProvider).setHideTyping(true);
    QVERIFY(!sender.allowed());
    // Not connected: nothing can be written, and that is said.
    QVERIFY(!sender.typing(QStringLiteral("#c")));
}

void TstComposerInput::typingNoticesOnTheWire_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hideTyping");
    QTest::addColumn<QStringList>("afterTyping");
    QTest::addColumn<QStringList>("afterStop");

    // The CTCP delimiter, which stands at both ends of the request.
    const QString ctcp = QStringLiteral("\x01");
    // The stop is the same request with a 0 as its argument.
    QTest::newRow("shown") << QStringLiteral("bob") << false << QStringList { "PRIVMSG bob :" + ctcp + "TYPING" + ctcp }
                           << QStringList { "PRIVMSG bob :" + ctcp + "TYPING 0" + ctcp };
    // With typing hidden from the start no notice goes out, so there is none to stop later.
    QTest::newRow("hidden") << QStringLiteral("bob") << true << QStringList {} << QStringList {};
    // The server would answer a channel the user is not in with a refusal
    // that reads as a refused join (kicked, parted).
    QTest::newRow("channel not joined") << QStringLiteral("#fuera") << false << QStringList {} << QStringList {};
}

void TstComposerInput::typingNoticesOnTheWire()
{
    QFETCH(QString, target);
    QFETCH(bool, hideTyping);
    QFETCH(QStringList, afterTyping);
    QFETCH(QStringList, afterStop);

    ChatFixture fixture;
    QVERIFY(fixture.connect());
    // Set before any text is typed, so the first notice already meets the setting.
    fixture.scope->read(privacyServiceProvider).setHideTyping(hideTyping);
    ComposerTypingNotices typing(fixture.clock, ComposerTypingNotices::engineSender(*fixture.scope));
    // Drops the login traffic, so the comparisons see what typing causes.
    fixture.clearWire();

    typing.notifyTypingIfNeeded(target, QStringLiteral("hola"));
    QCOMPARE(fixture.wire(QStringLiteral("TYPING")), afterTyping);
    // Cleared again between the two checks, so that afterStop lists the stop alone and not the
    // first notice once more.
    fixture.clearWire();
    // Advances by exactly the delay, so the stop has to be due at kStopAfterMs and not later.
    fixture.clock.advance(ComposerTypingNotices::kStopAfterMs);
    QCOMPARE(fixture.wire(QStringLiteral("TYPING")), afterStop);
}

// --- focus -------------------------------------------------------------------------------

void TstComposerInput::focusAttempts_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("attempts");

    // The attempts come 60, 250, 500 and 900 ms after the request. The rows sit on both sides of
    // these times, and the counts add up: at 500 ms three have run.
    QTest::newRow("59 ms") << qint64(59) << 0;
    QTest::newRow("60 ms") << qint64(60) << 1;
    QTest::newRow("249 ms") << qint64(249) << 1;
    QTest::newRow("250 ms") << qint64(250) << 2;
    QTest::newRow("500 ms") << qint64(500) << 3;
    QTest::newRow("899 ms") << qint64(899) << 3;
    QTest::newRow("900 ms") << qint64(900) << 4;
    // Four attempts are all there are; the request does not go on repeating.
    QTest::newRow("later") << qint64(5000) << 4;
}

void TstComposerInput::focusAttempts()
{
    QFETCH(qint64, elapsed);
    QFETCH(int, attempts);

    ManualTimeSource clock;
    // Stands for the screen: the scheduler ties its attempts to the life of this object.
    auto screen = std::make_unique<QObject>();
    int count = 0;
    ComposerFocusScheduler focus(clock, screen.get(), [&count] { ++count; });
    // Makes no attempt by itself: the first one comes from the clock.
    focus.request();
    clock.advance(elapsed);
    QCOMPARE(count, attempts);

    // Once the screen is gone no attempt runs.
    screen.reset();
    // In the early rows some attempts are still due within this second, so an unchanged count
    // shows that they were dropped with the screen.
    clock.advance(1000);
    QCOMPARE(count, attempts);
}

// --- sidebars, font size, toggles --------------------------------------------------------

void TstComposerInput::resizeHandles_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("expected");

    // The channel sidebar is on the left and its handle on its right edge, so a drag to the right
    // adds: 220 + 30 = 250.
    QTest::newRow("channel grows") << true << 220.0 << 30.0 << 250.0;
    QTest::newRow("channel shrinks") << true << 220.0 << -20.0 << 200.0;
    // 390 + 50 would be 440 and is held at 400; in the next row 160 - 100 = 60 is held at 150.
    QTest::newRow("channel stops at 400") << true << 390.0 << 50.0 << 400.0;
    QTest::newRow("channel stops at 150") << true << 160.0 << -100.0 << 150.0;
    // On the other side the sign turns round: dragging right makes the user sidebar narrower, 290
    // - 40 = 250.
    QTest::newRow("user shrinks to the right") << false << 290.0 << 40.0 << 250.0;
    QTest::newRow("user grows to the left") << false << 290.0 << -40.0 << 330.0;
    // 500 + 100 = 600 is held at 520. The upper limit differs from the channel sidebar's, the
    // lower one is the same 150.
    QTest::newRow("user stops at 520") << false << 500.0 << -100.0 << 520.0;
    QTest::newRow("user stops at 150") << false << 160.0 << 100.0 << 150.0;
}

void TstComposerInput::resizeHandles()
{
    QFETCH(bool, left);
    QFETCH(double, width);
    QFETCH(double, dx);
    QFETCH(double, expected);

    QCOMPARE(left ? channelSidebarWidthAfterDrag(width, dx) : userSidebarWidthAfterDrag(width, dx), expected);
}

void TstComposerInput::fontSizeControls_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("canDecrease");
    QTest::addColumn<bool>("canIncrease");
    QTest::addColumn<int>("afterDecrease");
    QTest::addColumn<int>("afterIncrease");

    // At either end the button is off, and calling the function anyway leaves the step where it
    // is: 0 stays 0, and 3 stays 3 in the last row.
    QTest::newRow("0") << 0 << "A-" << false << true << 0 << 1;
    QTest::newRow("1") << 1 << "A" << true << true << 0 << 2;
    QTest::newRow("2") << 2 << "A+" << true << true << 1 << 3;
    QTest::newRow("3") << 3 << "A++" << true << false << 2 << 3;
}

void TstComposerInput::fontSizeControls()
{
    QFETCH(int, step);
    QFETCH(QString, name);
    QFETCH(bool, canDecrease);
    QFETCH(bool, canIncrease);
    QFETCH(int, afterDecrease);
    QFETCH(int, afterIncrease);

    // Depends on the step alone, so it needs no notifier.
    QCOMPARE(fontSizeControlsFor(step), (FontSizeControls { name, canDecrease, canIncrease }));

    ScopeFixture fixture;
    ChatFontSizeNotifier& fontSize = fixture.scope->read(chatFontSizeProvider);
    fontSize.setFontSize(step);
    decreaseFontSize(fontSize);
    QCOMPARE(fontSize.state(), afterDecrease);
    // Set again because the decrease moved it; both changes have to start from the same step.
    fontSize.setFontSize(step);
    increaseFontSize(fontSize);
    QCOMPARE(fontSize.state(), afterIncrease);

    // A stored step beyond the range shows and moves as the nearest one.
    QCOMPARE(fontSizeControlsFor(7), (FontSizeControls { QStringLiteral("A++"), true, false }));
    // Below the range the controls are those of step 0: no further decrease, but the way up is
    // open.
    QCOMPARE(fontSizeControlsFor(-2), (FontSizeControls { QStringLiteral("A-"), false, true }));
}

void TstComposerInput::noticeToggle()
{
    // The toggle concerns private conversations, so a channel does not show it, and neither does
    // an empty name.
    QVERIFY(showsNoticeToggle(QStringLiteral("bob")));
    QVERIFY(!showsNoticeToggle(QStringLiteral("#orbelnet")));
    QVERIFY(!showsNoticeToggle(QString()));
    // The tooltip names the mode a click would switch to, so with NOTICE on it offers PRIVMSG. The
    // message that toggleNoticeMode returns works the other way and names the mode now on.
    QCOMPARE(noticeToggleTooltip(true), QStringLiteral("Cambiar a PRIVMSG"));
    QCOMPARE(noticeToggleTooltip(false), QStringLiteral("Cambiar a NOTICE"));

    ScopeFixture fixture;
    UseNoticeForPrivateNotifier& notice = fixture.scope->read(useNoticeForPrivateProvider);
    // Private lines go out as PRIVMSG until the user asks for NOTICE.
    QVERIFY(!notice.state());
    QCOMPARE(toggleNoticeMode(notice), QStringLiteral("Modo NOTICE activado"));
    QVERIFY(notice.state());
    // The second call goes back, so the function flips the stored state and does not just set it.
    QCOMPARE(toggleNoticeMode(notice), QStringLiteral("Modo PRIVMSG activado"));
    QVERIFY(!notice.state());
}

void TstComposerInput::dismissPickers_data()
{
    QTest::addColumn<bool>("emoji");
    QTest::addColumn<bool>("gif");
    QTest::addColumn<bool>("gift");
    QTest::addColumn<bool>("changed");

    QTest::newRow("none open") << false << false << false << false;
    QTest::newRow("emoji") << true << false << false << true;
    QTest::newRow("gif") << false << true << false << true;
    QTest::newRow("gift") << false << false << true << true;
    // Several may be open at once; a single call closes them all and reports one change.
    QTest::newRow("all") << true << true << true << true;
}

void TstComposerInput::dismissPickers()
{
    QFETCH(bool, emoji);
    QFETCH(bool, gif);
    QFETCH(bool, gift);
    QFETCH(bool, changed);

    Pickers pickers { emoji, gif, gift };
    // The namespace is needed: inside this slot the bare name finds the slot itself. The return
    // value tells whether anything was open, so a caller can see if the call had an effect.
    QCOMPARE(composer::dismissPickers(pickers), changed);
    // Compared as a whole with a default Pickers, so a picker added to the struct is covered here
    // as well.
    QCOMPARE(pickers, Pickers {});
}

WL_TEST_MAIN(TstComposerInput)
#include "tst_composer_input.moc"
