#pragma once

// The composer's input rules, without a window: what each key does in the
// text field, the sent-line recall and the drafts of each conversation, the
// typing notices, the repeated focus request, the sidebar drag handles, the
// font-size controls, the NOTICE toggle, the voice button of the desktop
// build and the closing of the pickers. The chat screen's state owns one
// ComposerRecall, one ComposerTypingNotices and one ComposerFocusScheduler
// and carries the key decisions out; ComposerArea.qml forwards the keys.

#include "app_export.h"
#include "utils/channel_names.h"
#include "views/web_text_input.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ChatFontSizeNotifier;
class ProviderScope;
class TimeSource;
class Timer;
class UseNoticeForPrivateNotifier;

namespace composer {

// --- keys ----------------------------------------------------------------------------

// The formatting codes the Ctrl/Cmd shortcuts switch on and off.
inline constexpr char16_t kBoldCode = 0x02;
inline constexpr char16_t kItalicCode = 0x1D;
inline constexpr char16_t kUnderlineCode = 0x1F;
inline constexpr char16_t kStrikethroughCode = 0x1E;
inline constexpr char16_t kReverseCode = 0x16;
inline constexpr char16_t kMonospaceCode = 0x11;

// A key event as the field saw it: a first press, a key repeat (held down)
// or a release.
enum class KeyPhase {
    Down,
    Repeat,
    Up
};

struct KeyInput {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    KeyPhase phase = KeyPhase::Down;
};

// One of the two suggestion pop-ups: its rows, the highlighted one (-1:
// none) and the row the text already holds as typed, whose choice would
// change nothing (-1: none). A pop-up that is not shown has no rows.
struct PopupState {
    int rows = 0;
    int highlighted = -1;
    int typed = -1;

    bool open() const { return rows > 0; }
};

// What the key handler needs to know about the composer.
struct ComposerState {
    bool hasFocus = true;
    WebTextInput::Value value;
    PopupState commandPopup;
    PopupState nickPopup;
    // Up would recall an older line / Down a newer one or the saved text
    // (ComposerRecall::canRecallPrevious / canRecallNext).
    bool canRecallPrevious = false;
    bool canRecallNext = false;
    // The emoji picker is open under the field.
    bool emojiPickerOpen = false;
};

enum class KeyAction {
    None,
    Copy,                    // put `text` on the clipboard (a failure is ignored)
    ToggleFormat,            // toggle `formatCode` in the composer
    OpenColorPicker,         // the format colour dialog
    Paste,                   // WebTextInput::handlePasteKey starts the paste
    MoveCommandHighlight,    // the command pop-up highlights row `index`
    CloseCommandPopup,       //
    MoveNickHighlight,       // the nick pop-up highlights row `index`
    CloseNickPopup,          // (its word start is forgotten too)
    CloseEmojiPicker,        // the emoji picker under the field closes
    RecallPrevious,          // ComposerRecall::recallPrevious
    RecallNext,              // ComposerRecall::recallNext
    InsertNewline,           // insertNewlineAtCursor
    ChooseCommandSuggestion, // the command row `index` is written in
    ChooseNickSuggestion,    // the nick row `index` is written in
    Send,                    // the composer's line goes out
    FocusNext,               // the keyboard focus moves on from the field
    FocusPrevious,           // the keyboard focus moves back from the field
};

struct KeyResult {
    // The composer took the key: neither the field nor the screen's
    // shortcuts see it.
    bool handled = false;
    KeyAction action = KeyAction::None;
    char16_t formatCode = 0;
    int index = -1;
    QString text;

    bool operator==(const KeyResult&) const = default;
};

// The composer's key handler: the first rule that applies decides.
//  1. no focus: ignored;
//  2. Ctrl/Cmd+C copies a non-empty selection (ignored without one);
//     Ctrl/Cmd+A is left to the field;
//  3. Ctrl/Cmd+B, I, U, S, R, M toggle a format, Ctrl/Cmd+K opens the
//     colour dialog;
//  4. Shift+Insert pastes;
//  5. repeats and releases: ignored, but a held Tab or Shift+Tab is
//     swallowed;
//  6/7. Down and Up move the highlight of the open command pop-up, else of
//     the open nick pop-up, Escape closes it and a plain Tab chooses its
//     highlighted row (the first when none is); with no pop-up open, Escape
//     closes the open emoji picker;
//  8. Up and Down recall sent lines when there is one to recall;
//  9. Enter with Shift, Ctrl, Cmd or Alt inserts a new line; a plain Enter
//     chooses the highlighted suggestion (the first when none is) unless the
//     text already holds it as typed, sends a non-blank line and does
//     nothing on a blank one;
// 10. otherwise a plain Tab moves the focus on and Shift+Tab back: the
//     field never takes a tab character, so the keyboard can leave it;
// 11. anything else goes to the field.
APP_EXPORT KeyResult decideKey(const KeyInput& input, const ComposerState& state);

// The highlighted row after Down or Up in a pop-up of `rows` rows (> 0) with
// `highlighted` (-1: none). Down goes forward (from none to the first row),
// Up back (from none or the first row to the last), both wrapping.
APP_EXPORT int highlightAfterKey(int key, Qt::KeyboardModifiers modifiers, int rows, int highlighted);

// The composer after Shift/Ctrl/Cmd/Alt+Enter: a new line in place of the
// selection (at the end without one), the caret right after it.
APP_EXPORT WebTextInput::Value insertNewlineAtCursor(const WebTextInput::Value& value);

// A typed change run through `convert` (the live emoticon conversion): the
// converted text with a collapsed caret moved by the change in length (at
// the end when the old selection was invalid); none when nothing changed.
APP_EXPORT std::optional<WebTextInput::Value> convertWhileTyping(const WebTextInput::Value& value,
                                                                 const std::function<QString(const QString&)>& convert);

// --- sent lines and drafts -----------------------------------------------------------

// The lines sent from the composer, per conversation (lower-cased names),
// the Up/Down recall through them and the unsent text of each conversation.
// Everything lives as long as the chat screen.
//
// The composer's text is written through the writer given at construction;
// while it runs recallInProgress() is true, so that the text listener
// neither converts emoticons nor ends the recall for that write.
class APP_EXPORT ComposerRecall {
public:
    static constexpr int kHistoryLimit = 24;

    // Writes the composer's text with the caret at its end.
    using TextWriter = std::function<void(const QString& text)>;
    explicit ComposerRecall(TextWriter write);

    // A line went out from the composer to `conversation`: it is appended
    // (unless it equals the newest entry; the oldest goes beyond 24), the
    // recall ends and the conversation's draft is dropped.
    void lineSent(const QString& conversation, const QString& line);

    // Up: the newest line (saving the composer's text first), then older
    // ones, staying on the oldest. False (the field moves the caret) without
    // a conversation or a sent line in it.
    bool recallPrevious(const QString& conversation, const QString& composerText);
    // Down: a newer line, or past the newest the saved text, which ends the
    // recall. False while not recalling or without a conversation.
    bool recallNext(const QString& conversation);
    bool canRecallPrevious(const QString& conversation) const;
    bool canRecallNext(const QString& conversation) const;

    // The composer's text or caret changed: unless this object wrote it, the
    // recall ends (an edited recalled line starts again from the newest).
    void textChanged();

    // The conversation on screen changed: the composer's text is kept as the
    // draft of `previous` and the draft of `next` (empty when it has none)
    // is written. Only between two conversations; either way the recall
    // ends. True when the composer was written.
    bool switchConversation(const QString& previous, const QString& next, const QString& composerText);

    QStringList history(const QString& conversation) const { return _history.value(conversation.toLower()); }
    std::optional<QString> draft(const QString& conversation) const;
    int recallIndex() const { return _recallIndex; }
    QString recallDraft() const { return _recallDraft; }
    bool recallInProgress() const { return _recallInProgress; }

private:
    void _write(const QString& text);
    void _endRecall();

    TextWriter _writeText;
    QHash<QString, QStringList> _history;
    QHash<QString, QString> _drafts;
    int _recallIndex = -1;
    QString _recallDraft;
    bool _recallInProgress = false;
};

// --- typing notices ------------------------------------------------------------------

// Tells the conversation on screen that the user is typing: a notice at
// most every 2.5 s while the text changes, and a stop notice 4 s after the
// last change, at once on an empty text or a command, or never when the
// privacy switch hides typing. A send ends the notice without a stop.
class APP_EXPORT ComposerTypingNotices {
public:
    static constexpr qint64 kRefreshMs = 2500;
    static constexpr qint64 kStopAfterMs = 4000;

    // Where the notices go. `allowed` tells whether typing notices may go
    // out at all (the privacy switch); none: always.
    struct Sender {
        std::function<bool(const QString& target)> typing;
        std::function<bool(const QString& target)> stop;
        std::function<bool()> allowed;
    };
    // The scope's engine, under the scope's privacy switches.
    static Sender engineSender(ProviderScope& scope);

    // The timers come from `time`; they end with this object, so no stop
    // notice runs after it is gone.
    ComposerTypingNotices(TimeSource& time, Sender sender);
    ~ComposerTypingNotices();

    // The composer's text changed while `conversation` is on screen.
    void notifyTypingIfNeeded(const QString& conversation, const QString& text);
    // Ends a notice in force; when a conversation is given (a send gives
    // none) the stop notice goes to the conversation the notice went to.
    void stopTypingNotify(const std::optional<QString>& conversation);

    bool active() const { return _active; }

private:
    TimeSource& _time;
    Sender _sender;
    std::unique_ptr<Timer> _stopTimer;
    bool _active = false;
    // The conversation the notice in force went to.
    QString _target;
    qint64 _lastSentAt = 0;
};

// --- focus ---------------------------------------------------------------------------

// The composer asks for the keyboard focus several times after a change of
// conversation or a pop-up: the field may not be ready to take it at once.
class APP_EXPORT ComposerFocusScheduler {
public:
    static constexpr std::array<qint64, 4> kAttemptDelaysMs { 60, 250, 500, 900 };

    // `attempt` requests the focus when the field can take it and lacks it;
    // it never runs once `context` (the screen) is gone.
    ComposerFocusScheduler(TimeSource& time, QObject* context, std::function<void()> attempt);

    // Schedules the four attempts.
    void request();

private:
    TimeSource& _time;
    QObject* _context;
    std::function<void()> _attempt;
};

// --- sidebars, font size, toggles ----------------------------------------------------

inline constexpr double kChannelSidebarMinWidth = 150;
inline constexpr double kChannelSidebarMaxWidth = 400;
inline constexpr double kUserSidebarMinWidth = 150;
inline constexpr double kUserSidebarMaxWidth = 520;

// A drag of `dx` on the handle right of the channel sidebar (it grows with
// dx) or left of the user sidebar (it shrinks with dx), within its bounds.
APP_EXPORT double channelSidebarWidthAfterDrag(double width, double dx);
APP_EXPORT double userSidebarWidthAfterDrag(double width, double dx);

// "A-" / level name / "A+" under the chat text size step.
struct FontSizeControls {
    QString levelName;
    bool canDecrease = false;
    bool canIncrease = false;

    bool operator==(const FontSizeControls&) const = default;
};
inline const std::array<QString, 4> kFontSizeLevelNames {
    QStringLiteral("A-"),
    QStringLiteral("A"),
    QStringLiteral("A+"),
    QStringLiteral("A++"),
};
// A stored step outside 0..3 counts as the nearest valid one.
APP_EXPORT FontSizeControls fontSizeControlsFor(qint64 step);
// "A-" and "A+": one step down or up; nothing at the ends.
APP_EXPORT void decreaseFontSize(ChatFontSizeNotifier& fontSize);
APP_EXPORT void increaseFontSize(ChatFontSizeNotifier& fontSize);

// The NOTICE toggle of private conversations.
inline const QString kNoticeOnText = QStringLiteral("Modo NOTICE activado");
inline const QString kPrivmsgOnText = QStringLiteral("Modo PRIVMSG activado");
inline const QString kSwitchToPrivmsgTooltip = QStringLiteral("Cambiar a PRIVMSG");
inline const QString kSwitchToNoticeTooltip = QStringLiteral("Cambiar a NOTICE");
inline constexpr int kNoticeToggleSnackMs = 1000;
// Shown for a private conversation only.
APP_EXPORT bool showsNoticeToggle(const QString& conversation, QStringView chanTypes = irc::kDefaultChanTypes);
APP_EXPORT QString noticeToggleTooltip(bool noticeOn);
// Flips the choice and gives the snack bar's text for the new value.
APP_EXPORT QString toggleNoticeMode(UseNoticeForPrivateNotifier& notice);

// The voice button records nothing in the desktop build.
inline const QString kVoiceRecorderTooltip = QStringLiteral("Grabar voz (solo disponible en web)");
inline const QString kVoiceRecorderWebOnlyText = QStringLiteral("La grabación de voz solo está disponible en la versión web.");
inline constexpr int kVoiceRecorderSnackMs = 3000;

// The three pickers under the composer.
struct Pickers {
    bool emoji = false;
    bool gif = false;
    bool gift = false;

    bool operator==(const Pickers&) const = default;
};
// Closes all three; false (nothing to redraw) when none was open.
APP_EXPORT bool dismissPickers(Pickers& pickers);

} // namespace composer
