/*
 * Decides how the composer reacts to keys, and keeps its sent lines, drafts, typing notices and
 * focus attempts, along with small rules for sidebars, font size and pickers. decideKey works on a
 * snapshot of the state and reports an action in a KeyResult instead of performing it.
 * ComposerRecall writes text through a function it is given and must be told of text changes, so
 * that an edit ends a running recall. ComposerTypingNotices tracks one notice at a time and ends
 * it with a single-shot timer that each further call restarts.
 */
#include "screens/chat/composer/composer_input.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "utils/time_source.h"

#include <algorithm>

namespace composer {

// --- keys ----------------------------------------------------------------------------

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Tab with Ctrl, Cmd or Alt belongs to the screen and the system.
bool isPlainTab(const KeyInput& input)
{
    return input.key == Qt::Key_Tab
        && !input.modifiers.testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
}

// Qt can report Shift+Tab as Key_Backtab or as Key_Tab with the Shift flag, so both forms count.
bool isBackTab(const KeyInput& input)
{
    if (input.modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    return input.key == Qt::Key_Backtab || (input.key == Qt::Key_Tab && input.modifiers.testFlag(Qt::ShiftModifier));
}

// Shift+Tab is left out on purpose of the check: even with a pop-up open it reaches step 10 and
// moves the focus back.
bool isPopupKey(const KeyInput& input)
{
    return input.key == Qt::Key_Down || input.key == Qt::Key_Up || input.key == Qt::Key_Escape || isPlainTab(input);
}

// The row Enter or Tab chooses: the highlighted one, the first when none is.
int chosenRow(const PopupState& popup)
{
    // A highlight past the end counts as none: with 3 rows, a highlight of 5 chooses row 0.
    return popup.highlighted >= 0 && popup.highlighted < popup.rows ? popup.highlighted : 0;
}

// With the default action the key is swallowed: the field does not get it and nothing else
// happens.
KeyResult handled(KeyAction action = KeyAction::None)
{
    KeyResult result;
    result.handled = true;
    result.action = action;
    return result;
}

// Steps 6 and 7 for one pop-up.
KeyResult popupKey(const KeyInput& input, const PopupState& popup, KeyAction move, KeyAction close, KeyAction choose)
{
    if (input.key == Qt::Key_Escape)
        return handled(close);
    if (input.key == Qt::Key_Tab) {
        KeyResult result = handled(choose);
        result.index = chosenRow(popup);
        return result;
    }
    // Only Up and Down get this far, since isPopupKey lets through just those two, Escape and
    // plain Tab.
    KeyResult result = handled(move);
    result.index = highlightAfterKey(input.key, input.modifiers, popup.rows, popup.highlighted);
    return result;
}

std::optional<char16_t> formatCodeFor(int key)
{
    switch (key) {
    case Qt::Key_B:
        return kBoldCode;
    case Qt::Key_I:
        return kItalicCode;
    case Qt::Key_U:
        return kUnderlineCode;
    case Qt::Key_S:
        return kStrikethroughCode;
    case Qt::Key_R:
        return kReverseCode;
    case Qt::Key_M:
        return kMonospaceCode;
    default:
        return std::nullopt;
    }
}

} // namespace

// Moves the highlight and wraps at both ends. With 3 rows, Down goes from 2 to 0 and from -1 to 0,
// while Up goes from 0 or -1 to 2. No rows gives -1, which also keeps the modulo below from
// dividing by zero.
int highlightAfterKey(int key, Qt::KeyboardModifiers modifiers, int rows, int highlighted)
{
    if (rows <= 0)
        return -1;
    Q_UNUSED(modifiers);
    if (key == Qt::Key_Up)
        return highlighted > 0 && highlighted < rows ? highlighted - 1 : rows - 1;
    if (key == Qt::Key_Down)
        return highlighted < 0 ? 0 : (highlighted + 1) % rows;
    return highlighted;
}

// The steps run in order and the first match wins, so moving one changes which keys the later ones
// see. An empty KeyResult means the key is not handled here.
KeyResult decideKey(const KeyInput& input, const ComposerState& state)
{
    // 1.
    if (!state.hasFocus)
        return {};

    const bool down = input.phase == KeyPhase::Down;
    const auto mods = input.modifiers;
    // Both flags count because Qt on macOS reports Cmd as ControlModifier and the Ctrl key as
    // MetaModifier by default.
    const bool ctrlOrCmd = mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier);

    // 2. and 3.
    if (down && ctrlOrCmd) {
        if (input.key == Qt::Key_C) {
            const auto& v = state.value;
            // The selection may be unset or lie outside the text, so it is checked before the cut.
            // A bare caret copies nothing and leaves the key unhandled.
            const bool valid = v.selectionStart >= 0 && v.selectionEnd >= v.selectionStart && v.selectionEnd <= v.text.size();
            if (!valid || v.selectionStart == v.selectionEnd)
                return {};
            const QString selected = v.text.mid(v.selectionStart, v.selectionEnd - v.selectionStart);
            if (selected.isEmpty())
                return {};
            KeyResult result = handled(KeyAction::Copy);
            result.text = selected;
            return result;
        }
        if (input.key == Qt::Key_A)
            return {};
        // Other Ctrl or Cmd combinations are not stopped in this block; Ctrl+Enter, for one, goes
        // on to step 9 and inserts a newline.
        if (const auto code = formatCodeFor(input.key)) {
            KeyResult result = handled(KeyAction::ToggleFormat);
            result.formatCode = *code;
            return result;
        }
        if (input.key == Qt::Key_K)
            return handled(KeyAction::OpenColorPicker);
    }

    // 4. The paste shortcut; a held one's repeats are swallowed without
    // pasting, as the paste helper does, so the field does not paste them.
    if (input.key == Qt::Key_Insert && mods.testFlag(Qt::ShiftModifier) && input.phase != KeyPhase::Up)
        return handled(down ? KeyAction::Paste : KeyAction::None);

    // 5. A held Tab must not reach the field either: it would type tabs.
    if (!down)
        return input.phase == KeyPhase::Repeat && (isPlainTab(input) || isBackTab(input)) ? handled() : KeyResult {};

    // 6. and 7.
    if (isPopupKey(input)) {
        // The command pop-up wins when both are open. With neither open, Up, Down and Tab go on to
        // the recall and focus steps below.
        if (state.commandPopup.open())
            return popupKey(input, state.commandPopup, KeyAction::MoveCommandHighlight, KeyAction::CloseCommandPopup,
                            KeyAction::ChooseCommandSuggestion);
        if (state.nickPopup.open())
            return popupKey(input, state.nickPopup, KeyAction::MoveNickHighlight, KeyAction::CloseNickPopup,
                            KeyAction::ChooseNickSuggestion);
        if (input.key == Qt::Key_Escape && state.emojiPickerOpen)
            return handled(KeyAction::CloseEmojiPicker);
    }

    // 8.
    if (input.key == Qt::Key_Up)
        return state.canRecallPrevious ? handled(KeyAction::RecallPrevious) : KeyResult {};
    // With no recall running the key stays unhandled, so the field keeps its own use of it.
    if (input.key == Qt::Key_Down)
        return state.canRecallNext ? handled(KeyAction::RecallNext) : KeyResult {};

    // 9.
    if (isEnter(input.key)) {
        // Checked before the pop-ups, so Shift+Enter breaks the line even while suggestions show.
        // KeypadModifier is not in the mask, so a plain keypad Enter can still send.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
            return handled(KeyAction::InsertNewline);
        // A suggestion the text already holds would change nothing: the
        // line goes out at the first Enter.
        const auto choose = [](const PopupState& popup, KeyAction action) -> std::optional<KeyResult> {
            // With no highlight and `typed` at 0, row 0 is already in the text and the result is
            // empty. With the highlight on row 1 instead, row 1 is chosen.
            const int row = chosenRow(popup);
            if (row == popup.typed)
                return std::nullopt;
            KeyResult result = handled(action);
            result.index = row;
            return result;
        };
        // When `choose` comes back empty, control leaves this block and the line is sent below.
        if (state.commandPopup.open()) {
            if (const auto chosen = choose(state.commandPopup, KeyAction::ChooseCommandSuggestion))
                return *chosen;
        } else if (state.nickPopup.open()) {
            if (const auto chosen = choose(state.nickPopup, KeyAction::ChooseNickSuggestion))
                return *chosen;
        }
        // Enter on a blank line is swallowed, so it neither sends nor adds a newline.
        if (state.value.text.trimmed().isEmpty())
            return handled();
        return handled(KeyAction::Send);
    }

    // 10.
    if (isPlainTab(input))
        return handled(KeyAction::FocusNext);
    if (isBackTab(input))
        return handled(KeyAction::FocusPrevious);

    // 11.
    return {};
}

WebTextInput::Value insertNewlineAtCursor(const WebTextInput::Value& value)
{
    return WebTextInput::insertAtSelection(value, QStringLiteral("\n"));
}

// Runs `convert` over the whole text and returns the new value with a collapsed selection, or
// nothing when the text is unchanged.
std::optional<WebTextInput::Value> convertWhileTyping(const WebTextInput::Value& value,
                                                      const std::function<QString(const QString&)>& convert)
{
    const QString converted = convert(value.text);
    if (converted == value.text)
        return std::nullopt;
    const qsizetype length = converted.size();
    const bool validSelection = value.selectionStart >= 0 && value.selectionEnd >= 0;
    // The caret moves by the change in length, which keeps its distance to the end of the text: at
    // 4 of 6 characters, a conversion down to 5 puts it at 3.
    const qsizetype caret = validSelection ? value.selectionStart + (length - value.text.size()) : length;
    // A caret near the start can fall below zero: at 1, with the text 3 shorter, it would be -2
    // and becomes 0.
    const qsizetype clamped = std::clamp<qsizetype>(caret, 0, length);
    return WebTextInput::Value { converted, clamped, clamped };
}

// --- sent lines and drafts -----------------------------------------------------------

ComposerRecall::ComposerRecall(TextWriter write)
    : _writeText(std::move(write))
{
}

// Records a sent line under the lower-cased conversation name, then drops that conversation's
// draft and ends the recall, since the text has gone out.
void ComposerRecall::lineSent(const QString& conversation, const QString& line)
{
    const QString key = conversation.toLower();
    QStringList& lines = _history[key];
    // Only a direct repeat is merged: "a", "a" is stored once, but "a", "b", "a" keeps all three.
    if (lines.isEmpty() || lines.last() != line)
        lines.append(line);
    // The oldest lines sit at the front and go first.
    while (lines.size() > kHistoryLimit)
        lines.removeFirst();
    _drafts.remove(key);
    _endRecall();
}

bool ComposerRecall::canRecallPrevious(const QString& conversation) const
{
    return !conversation.isEmpty() && !_history.value(conversation.toLower()).isEmpty();
}

bool ComposerRecall::canRecallNext(const QString& conversation) const
{
    // An index of -1 means that no recall is running.
    return _recallIndex >= 0 && !conversation.isEmpty();
}

// The first call saves the typed text and shows the newest line; later calls step back and stay on
// the oldest. With 3 lines the index goes 2, 1, 0, 0.
bool ComposerRecall::recallPrevious(const QString& conversation, const QString& composerText)
{
    if (!canRecallPrevious(conversation))
        return false;
    const QStringList lines = _history.value(conversation.toLower());
    // An index past the end of this history is treated as no recall, so the at() below stays in
    // range.
    if (_recallIndex < 0 || _recallIndex >= lines.size()) {
        _recallDraft = composerText;
        _recallIndex = int(lines.size()) - 1;
    } else if (_recallIndex > 0) {
        --_recallIndex;
    }
    _write(lines.at(_recallIndex));
    return true;
}

bool ComposerRecall::recallNext(const QString& conversation)
{
    if (!canRecallNext(conversation))
        return false;
    const QStringList lines = _history.value(conversation.toLower());
    if (_recallIndex < lines.size() - 1) {
        ++_recallIndex;
        _write(lines.at(_recallIndex));
    } else {
        _recallIndex = -1;
        // The saved text goes back and stays empty afterwards, as after any
        // end of the recall.
        const QString saved = std::exchange(_recallDraft, QString());
        _write(saved);
    }
    return true;
}

// A change made by _write is ignored, any other ends the recall. This relies on the call arriving
// while _write is still running; a delayed one would count as an edit.
void ComposerRecall::textChanged()
{
    if (!_recallInProgress)
        _endRecall();
}

bool ComposerRecall::switchConversation(const QString& previous, const QString& next, const QString& composerText)
{
    // The index belongs to the previous conversation's history and must not carry over to the
    // next.
    _endRecall();
    if (previous.isEmpty() || next.isEmpty() || previous == next)
        return false;
    // Saved before the next draft is read, so two names that differ only in case, such as "#Qt"
    // and "#qt", get the same text back.
    _drafts.insert(previous.toLower(), composerText);
    _write(_drafts.value(next.toLower()));
    return true;
}

// Nothing when no draft was stored; a draft stored as empty text comes back as an empty string.
std::optional<QString> ComposerRecall::draft(const QString& conversation) const
{
    const auto it = _drafts.constFind(conversation.toLower());
    if (it == _drafts.constEnd())
        return std::nullopt;
    return *it;
}

void ComposerRecall::_write(const QString& text)
{
    // Cleared also when the write fails, so the next edit is seen as one.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard { _recallInProgress };
    // Set before the writer runs, because textChanged may be called from inside it.
    _recallInProgress = true;
    if (_writeText)
        _writeText(text);
}

// Forgets only the position and the saved text; the history and the drafts stay.
void ComposerRecall::_endRecall()
{
    _recallIndex = -1;
    _recallDraft.clear();
}

// --- typing notices ------------------------------------------------------------------

ComposerTypingNotices::Sender ComposerTypingNotices::engineSender(ProviderScope& scope)
{
    // The functions below hold both services by reference, so the services must outlive the
    // Sender.
    IRCService& engine = scope.read(ircServiceProvider);
    PrivacyService& privacy = scope.read(privacyServiceProvider);
    Sender sender;
    // A notice to a channel the user is not in (kicked, parted, refused)
    // would only bring back the server's "cannot send" refusal, which the
    // engine reports as a refused join.
    const auto reachable = [&engine](const QString& target) {
        return !engine.isChannelName(target) || engine.isChannelJoined(target);
    };
    // Membership is checked at each call, not once, because the user may leave the channel between
    // two notices.
    sender.typing = [&engine, reachable](const QString& target) { return reachable(target) && engine.sendTyping(target); };
    sender.stop = [&engine, reachable](const QString& target) { return reachable(target) && engine.sendTypingStop(target); };
    // Also asked each time, so a changed setting takes effect while the user is typing.
    sender.allowed = [&privacy] { return privacy.sendsTypingNotices(); };
    return sender;
}

ComposerTypingNotices::ComposerTypingNotices(TimeSource& time, Sender sender)
    : _time(time)
    , _sender(std::move(sender))
{
}

// Sends no stop by itself; a notice in force has to be ended through stopTypingNotify beforehand.
ComposerTypingNotices::~ComposerTypingNotices() = default;

// Called as the text changes. Each call that counts as typing pushes the stop back by
// kStopAfterMs, while the notice itself is repeated only after kRefreshMs.
void ComposerTypingNotices::notifyTypingIfNeeded(const QString& conversation, const QString& text)
{
    if (conversation.isEmpty())
        return;
    // Blank text and lines that start with a slash do not count as typing, and they end a running
    // notice at once.
    if (text.trimmed().isEmpty() || text.startsWith(u'/')) {
        stopTypingNotify(conversation);
        return;
    }
    // A notice in force for another conversation (the screen moved on with
    // a draft) ends there before this one starts.
    if (_active && _target.compare(conversation, Qt::CaseInsensitive) != 0)
        stopTypingNotify(_target);
    // A Sender without an `allowed` function counts as allowed.
    if (_sender.allowed && !_sender.allowed()) {
        // Typing is hidden: nothing new goes out; a notice shown before the
        // switch was turned on still ends on time.
        if (!_active)
            return;
    } else {
        const qint64 now = _time.monotonicMs();
        if (!_active || now - _lastSentAt >= kRefreshMs) {
            // Recorded whatever `typing` returns, so an attempt that was refused also waits
            // kRefreshMs before the next one.
            _active = true;
            _target = conversation;
            _lastSentAt = now;
            if (_sender.typing)
                _sender.typing(conversation);
        }
    }
    // One timer is made on first use and then reused, so a restart replaces the earlier deadline.
    if (!_stopTimer) {
        _stopTimer = _time.createTimer();
        _stopTimer->setSingleShot(true);
    }
    // Set anew each time because the conversation may differ from that of the last call.
    _stopTimer->setCallback([this, conversation] { stopTypingNotify(conversation); });
    _stopTimer->start(kStopAfterMs);
}

// The argument only decides whether a stop is sent: without a conversation, or with an empty one,
// the notice ends silently. The timer is stopped in either case, and a second call sends nothing.
void ComposerTypingNotices::stopTypingNotify(const std::optional<QString>& conversation)
{
    if (_stopTimer)
        _stopTimer->stop();
    if (!_active)
        return;
    _active = false;
    // The stop goes where the notice went.
    if (conversation && !conversation->isEmpty() && _sender.stop)
        _sender.stop(_target);
}

// --- focus ---------------------------------------------------------------------------

ComposerFocusScheduler::ComposerFocusScheduler(TimeSource& time, QObject* context, std::function<void()> attempt)
    : _time(time)
    , _context(context)
    , _attempt(std::move(attempt))
{
}

// Schedules one attempt per delay and cancels none when an earlier one succeeds, so the attempt
// must bear being repeated.
void ComposerFocusScheduler::request()
{
    for (const qint64 delay : kAttemptDelaysMs)
        _time.singleShot(delay, _context, _attempt);
}

// --- sidebars, font size, toggles ----------------------------------------------------

double channelSidebarWidthAfterDrag(double width, double dx)
{
    return std::clamp(width + dx, kChannelSidebarMinWidth, kChannelSidebarMaxWidth);
}

double userSidebarWidthAfterDrag(double width, double dx)
{
    // The sign is opposite to the channel sidebar's: from 200, a dx of -30 gives 230 before the
    // limits apply.
    return std::clamp(width - dx, kUserSidebarMinWidth, kUserSidebarMaxWidth);
}

namespace {

int validStep(qint64 step)
{
    // Clamped as a 64-bit value before the narrowing, so a huge stored step cannot wrap into a
    // wrong int.
    return int(std::clamp<qint64>(step, ChatFontSizeNotifier::kMinStep, ChatFontSizeNotifier::kMaxStep));
}

} // namespace

FontSizeControls fontSizeControlsFor(qint64 step)
{
    const int level = validStep(step);
    // The names need an entry for each step up to kMaxStep, because the level indexes them
    // directly. Each button is disabled at its own end of the range.
    return { kFontSizeLevelNames.at(level), level > ChatFontSizeNotifier::kMinStep, level < ChatFontSizeNotifier::kMaxStep };
}

// An out-of-range step is brought into range first: from anything above kMaxStep, one decrease
// gives kMaxStep - 1.
void decreaseFontSize(ChatFontSizeNotifier& fontSize)
{
    const int level = validStep(fontSize.state());
    if (level > ChatFontSizeNotifier::kMinStep)
        fontSize.setFontSize(level - 1);
}

void increaseFontSize(ChatFontSizeNotifier& fontSize)
{
    const int level = validStep(fontSize.state());
    // At the upper end nothing is written, so the notifier is left alone.
    if (level < ChatFontSizeNotifier::kMaxStep)
        fontSize.setFontSize(level + 1);
}

// True only for a private conversation; `chanTypes` supplies the prefixes that mark a channel.
bool showsNoticeToggle(const QString& conversation, QStringView chanTypes)
{
    return !conversation.isEmpty() && !irc::isChannelName(conversation, chanTypes);
}

QString noticeToggleTooltip(bool noticeOn)
{
    return noticeOn ? kSwitchToPrivmsgTooltip : kSwitchToNoticeTooltip;
}

QString toggleNoticeMode(UseNoticeForPrivateNotifier& notice)
{
    // Toggled before the state is read, so the returned text names the mode now in force.
    notice.toggle();
    return notice.state() ? kNoticeOnText : kPrivmsgOnText;
}

// Resets all pickers to their default state and returns whether that changed anything, so a caller
// can tell if there was something to dismiss.
bool dismissPickers(Pickers& pickers)
{
    if (pickers == Pickers {})
        return false;
    pickers = {};
    return true;
}

} // namespace composer
