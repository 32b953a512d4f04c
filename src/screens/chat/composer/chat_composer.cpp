#include "screens/chat/composer/chat_composer.h"

#include "models/radio_names.h"
#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_actions.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/composer/chat_media_upload.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/composer/translation_commands.h"
#include "screens/chat/content/nick_presentation.h"
#include "services/emoji_service.h"
#include "services/scheduled_messages_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

ChatComposer::ChatComposer(ProviderScope& scope, ComposerHost& host, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _host(host)
    , _commands(std::make_unique<ComposerCommands>(scope))
    , _recall([this](const QString& text) { _writeText(text); })
    , _typing(std::make_unique<composer::ComposerTypingNotices>(scope.time(),
                                                                composer::ComposerTypingNotices::engineSender(scope)))
    , _focus(std::make_unique<composer::ComposerFocusScheduler>(scope.time(), this,
                                                                [this] { emit focusRequested(); }))
    , _formats(std::make_unique<ComposerFormats>(
          scope.time(), ComposerFormats::Host {
                            [this] { return _text; },
                            [this](const QString& text) { setText(text); },
                            [this] { return _host.panelShown(ComposerHost::Panel::FormatToolbar); },
                            [this](bool shown) { _host.setPanelShown(ComposerHost::Panel::FormatToolbar, shown); },
                        }))
    , _mediaUpload(new ChatMediaUpload(scope, this))
{
    // Every sent line passes the format toggles; the field follows their
    // caret and focus requests.
    _commands->setFormatter([this](const QString& line) { return _formats->applyActiveFormatsToMessage(line); });
    connect(_formats.get(), &ComposerFormats::cursorRequested, this, &ChatComposer::cursorRequested);
    connect(_formats.get(), &ComposerFormats::focusRequested, this, &ChatComposer::focusRequested);
    _commands->setJoinChannel([this](const QString& name, const std::optional<QString>& key) {
        _host.joinChannel(name, key.value_or(QString()));
    });
    _commands->setDisconnect([this](const QString& reason) { _host.disconnect(reason); });

    connect(_commands.get(), &ComposerCommands::toastRequested, this,
            [this](const QString& text, int ms) { _host.showToast(text, ms); });
    connect(_commands.get(), &ComposerCommands::snackBarRequested, this,
            [this](const QString& text, int ms) { _host.showSnackBar(text, ms); });
    connect(_commands.get(), &ComposerCommands::composerTextChanged, this, &ChatComposer::setText);
    connect(_commands.get(), &ComposerCommands::activity, this,
            [this] { _typing->stopTypingNotify(std::nullopt); });
    connect(_commands.get(), &ComposerCommands::focusRequested, this, &ChatComposer::focusRequested);
    connect(_commands.get(), &ComposerCommands::aliasListRequested, this, &ChatComposer::aliasListRequested);
    connect(&_commands->translation(), &TranslationCommands::traductorStatusRequested, this,
            &ChatComposer::traductorStatusRequested);
    // Until the toast draws a bold title, the title is the first line.
    connect(&_commands->translation(), &TranslationCommands::titledToastRequested, this,
            [this](const QString& title, const QString& text, int ms) { _host.showToast(title + u'\n' + text, ms); });

    connect(this, &ChatComposer::textChanged, this, &ChatComposer::_onTextChanged);
    connect(&_scope.read(useNoticeForPrivateProvider), &NotifierBase::changed, this,
            &ChatComposer::noticeModeChanged);
    connect(&_scope.read(chatFontSizeProvider), &NotifierBase::changed, this, &ChatComposer::fontSizeChanged);
    connect(&_scope.read(simpleModeProvider), &NotifierBase::changed, this, &ChatComposer::simpleModeChanged);
    connect(&_scope.read(featureConfigProvider), &NotifierBase::changed, this, &ChatComposer::simpleModeChanged);
    connect(&_scope.read(quickRepliesProvider), &NotifierBase::changed, this, &ChatComposer::quickRepliesChanged);

    _letterPalette = _computeLetterPalette();
    connect(&_scope.read(notificationSettingsProvider), &NotifierBase::changed, this,
            &ChatComposer::_updateLetterPalette);

    // The completion pop-ups read the text and caret as the field last
    // reported them, and write a choice with its caret.
    ComposerSuggestions::Host suggestionsHost;
    suggestionsHost.value = [this] { return WebTextInput::Value { _text, _selectionStart, _selectionEnd }; };
    suggestionsHost.write = [this](const QString& text, int caret) { _writeTextAt(text, caret); };
    suggestionsHost.focus = [this] { _focus->request(); };
    _suggestions = std::make_unique<ComposerSuggestions>(scope, std::move(suggestionsHost), this);
    // The own-nick style sheet of the toolbar.
    _nickStyleSheet = new NickStyleSheetState(scope, this);
    // The scheduled-message dialogs: a scheduled text leaves the composer.
    _scheduleDialog = new ScheduleMessageDialogState(scope.schedulingTime(), this);
    connect(_scheduleDialog, &ScheduleMessageDialogState::scheduled, this, [this](const QString& confirmation) {
        setText(QString());
        _host.showSnackBar(confirmation, scheduling::kSnackMs);
    });
    _scheduledList = new ScheduledMessagesListState(this);
    connect(_scheduledList, &ScheduledMessagesListState::snackBarRequested, this,
            [this](const QString& text, int ms) { _host.showSnackBar(text, ms); });
}

ChatComposer::~ChatComposer() = default;

void ChatComposer::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
}

void ChatComposer::ownNickChanged() { _updateLetterPalette(); }

bool ChatComposer::_isChannelConversation() const
{
    return _scope.read(ircServiceProvider).isChannelName(_host.conversation());
}

bool ChatComposer::showsNoticeToggle() const
{
    return !_host.conversation().isEmpty()
        && composer::showsNoticeToggle(_host.conversation(), _scope.read(ircServiceProvider).chanTypes());
}

bool ChatComposer::noticeMode() const { return _scope.read(useNoticeForPrivateProvider).state(); }

bool ChatComposer::simpleMode() const { return _scope.read(simpleModeProvider).state(); }

bool ChatComposer::showsCallMenu() const
{
    return !simpleMode() && _scope.read(featureConfigProvider).state().videoCallsEnabled();
}

QString ChatComposer::callMenuTooltip() const
{
    const QString conversation = _host.conversation();
    return _isChannelConversation() ? QStringLiteral("Iniciar conferencia del canal")
                                    : QStringLiteral("Llamada con ") + conversation;
}

QString ChatComposer::videoCallLabel() const
{
    return _isChannelConversation() ? QStringLiteral("Videoconferencia") : QStringLiteral("Videollamada");
}

QString ChatComposer::videoCallIcon() const
{
    return _isChannelConversation() ? QStringLiteral("videocam") : QStringLiteral("video_call");
}

bool ChatComposer::showsSongRequest() const { return _host.conversation().toLower() == radio::kChannel; }

QStringList ChatComposer::quickReplies() const { return _scope.read(quickRepliesProvider).state(); }

QList<QColor> ChatComposer::_computeLetterPalette() const
{
    return nick_presentation::nickLetterColors(_host.nick(),
                                               _scope.read(notificationSettingsProvider).state().nickLetterColors);
}

// The settings change for many other reasons; the field is told only when
// its colours do.
void ChatComposer::_updateLetterPalette()
{
    QList<QColor> next = _computeLetterPalette();
    if (next == _letterPalette)
        return;
    _letterPalette = std::move(next);
    emit letterPaletteChanged();
}

composer::FontSizeControls ChatComposer::_fontControls() const
{
    return composer::fontSizeControlsFor(_scope.read(chatFontSizeProvider).state());
}

bool ChatComposer::send(const QString& typed)
{
    // A copy: sending clears the composer's text, which `typed` may be.
    const QString text = typed;
    const QString key = _host.conversation().toLower();
    const QStringList before = _commands->sentHistory(key);
    const bool sent = _commands->sendMessage(text);
    // The commands keep no line that handed a password over; the recall
    // takes only what they kept.
    const QStringList after = _commands->sentHistory(key);
    if (sent && after != before && !after.isEmpty())
        _recall.lineSent(key, after.last());
    return sent;
}

bool ChatComposer::sendComposerText() { return send(_text); }

bool ChatComposer::handleKey(int key, int modifiers, bool isRepeat, int selectionStart, int selectionEnd,
                             bool hasFocus)
{
    const QString conversation = _host.conversation();
    composer::ComposerState state;
    state.hasFocus = hasFocus;
    state.value.text = _text;
    state.value.selectionStart = selectionStart;
    state.value.selectionEnd = selectionEnd;
    state.canRecallPrevious = _recall.canRecallPrevious(conversation);
    state.canRecallNext = _recall.canRecallNext(conversation);
    state.commandPopup = _suggestions->commandPopup();
    state.nickPopup = _suggestions->nickPopup();
    state.emojiPickerOpen = _host.panelShown(ComposerHost::Panel::EmojiPicker);
    const composer::KeyInput input { key, Qt::KeyboardModifiers(modifiers),
                                     isRepeat ? composer::KeyPhase::Repeat : composer::KeyPhase::Down };
    const composer::KeyResult result = composer::decideKey(input, state);

    using composer::KeyAction;
    switch (result.action) {
    case KeyAction::Copy:
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(result.text);
        break;
    case KeyAction::ToggleFormat:
        _formats->toggleActiveFormat(result.formatCode);
        break;
    case KeyAction::OpenColorPicker:
        _formats->openFormatColorPicker();
        break;
    case KeyAction::Paste:
        emit pasteRequested();
        break;
    case KeyAction::RecallPrevious:
        _recall.recallPrevious(conversation, QString(_text));
        break;
    case KeyAction::RecallNext:
        _recall.recallNext(conversation);
        break;
    case KeyAction::InsertNewline: {
        const WebTextInput::Value next = composer::insertNewlineAtCursor(state.value);
        setText(next.text);
        emit cursorRequested(int(next.selectionEnd));
        break;
    }
    case KeyAction::Send:
        send(_text);
        break;
    case KeyAction::MoveCommandHighlight:
        _suggestions->setSelectedCommandIndex(result.index);
        break;
    case KeyAction::CloseCommandPopup:
        _suggestions->closeCommandSuggestions();
        break;
    case KeyAction::MoveNickHighlight:
        _suggestions->setSelectedNickIndex(result.index);
        break;
    case KeyAction::CloseNickPopup:
        _suggestions->closeNickSuggestions();
        break;
    case KeyAction::CloseEmojiPicker:
        _host.setPanelShown(ComposerHost::Panel::EmojiPicker, false);
        break;
    case KeyAction::ChooseCommandSuggestion:
        _suggestions->selectCommandSuggestion(result.index);
        break;
    case KeyAction::ChooseNickSuggestion:
        _suggestions->selectNickSuggestion(result.index, state.value);
        break;
    case KeyAction::FocusNext:
        emit focusMoveRequested(true);
        break;
    case KeyAction::FocusPrevious:
        emit focusMoveRequested(false);
        break;
    case KeyAction::None:
        break;
    }
    return result.handled;
}

bool ChatComposer::claimsShortcut(int key, int modifiers, int selectionStart, int selectionEnd) const
{
    const auto flags = Qt::KeyboardModifiers(modifiers);
    if (!flags.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier))
        return false;
    composer::ComposerState state;
    state.value.text = _text;
    state.value.selectionStart = selectionStart;
    state.value.selectionEnd = selectionEnd;
    return composer::decideKey({ key, flags, composer::KeyPhase::Down }, state).handled;
}

void ChatComposer::toggleNoticeMode()
{
    const QString text = composer::toggleNoticeMode(_scope.read(useNoticeForPrivateProvider));
    _host.showSnackBar(text, composer::kNoticeToggleSnackMs);
}

void ChatComposer::decreaseFontSize() { composer::decreaseFontSize(_scope.read(chatFontSizeProvider)); }

void ChatComposer::increaseFontSize() { composer::increaseFontSize(_scope.read(chatFontSizeProvider)); }

void ChatComposer::dragChannelSidebar(double dx)
{
    _host.setSidebarWidth(ComposerHost::Sidebar::Channels,
                          composer::channelSidebarWidthAfterDrag(_host.sidebarWidth(ComposerHost::Sidebar::Channels), dx));
}

void ChatComposer::dragUserSidebar(double dx)
{
    _host.setSidebarWidth(ComposerHost::Sidebar::Users,
                          composer::userSidebarWidthAfterDrag(_host.sidebarWidth(ComposerHost::Sidebar::Users), dx));
}

void ChatComposer::insertQuickReply(int index, int cursor)
{
    const QStringList replies = quickReplies();
    if (index < 0 || index >= replies.size())
        return;
    const QString text = _text;
    const qsizetype at = std::clamp<qsizetype>(cursor, 0, text.size());
    const QString& reply = replies.at(index);
    setText(text.left(at) + reply + text.mid(at));
    emit cursorRequested(int(at + reply.size()));
    emit focusRequested();
}

void ChatComposer::voiceRecorderPressed()
{
    _host.showSnackBar(composer::kVoiceRecorderWebOnlyText, composer::kVoiceRecorderSnackMs);
}

void ChatComposer::unavailablePressed()
{
    _scope.read(shellRouterProvider).answerUnavailable();
}

void ChatComposer::insertPickedEmoji(const QString& code)
{
    if (code.isEmpty())
        return;
    // The field shows emoji, as the live emoticon conversion writes them; a
    // code without one (an animated emoji) goes in as it is.
    const QString emoji = EmojiService::getEmojiUnicode(code).value_or(code);
    const WebTextInput::Value next = WebTextInput::insertAtSelection({ _text, _selectionStart, _selectionEnd }, emoji);
    _writeTextAt(next.text, int(next.selectionEnd));
    emit focusReturnRequested();
}

void ChatComposer::replaceText(const QString& text)
{
    _writeTextAt(text, int(text.size()));
    emit focusReturnRequested();
}

void ChatComposer::pickerDone() { emit focusReturnRequested(); }

void ChatComposer::toggleEmojiPicker()
{
    const bool open = !_host.panelShown(ComposerHost::Panel::EmojiPicker);
    _host.setPanelShown(ComposerHost::Panel::EmojiPicker, open);
    if (open) {
        _host.setPanelShown(ComposerHost::Panel::GifPicker, false);
        _scope.time().singleShot(kPickerFocusDelayMs, this, [this] { emit focusRequested(); });
    }
}

void ChatComposer::toggleGifPicker()
{
    const bool open = !_host.panelShown(ComposerHost::Panel::GifPicker);
    _host.setPanelShown(ComposerHost::Panel::GifPicker, open);
    if (open) {
        _host.setPanelShown(ComposerHost::Panel::EmojiPicker, false);
        _scope.time().singleShot(kPickerFocusDelayMs, this, [this] { emit focusRequested(); });
    }
}

void ChatComposer::chooseAttachment(const QString& value)
{
    if (value == QLatin1String("pick"))
        _mediaUpload->pickAndSendImage();
    else if (value == QLatin1String("schedule"))
        _scheduleDialog->open(_host.scheduledMessages(), _host.conversation(), _text);
    else if (value == QLatin1String("view_scheduled"))
        _scheduledList->open(_host.scheduledMessages(), _host.conversation());
    else if (value == QLatin1String("chat_style"))
        _host.showChatStyleSheet();
    else if (value == QLatin1String("call"))
        _showCalls(shell::OpenConferenceMenu { _host.conversation() });
    else
        unavailablePressed();
}

int ChatComposer::scheduledCount() const
{
    const ScheduledMessagesService* scheduled = _host.scheduledMessages();
    const QString conversation = _host.conversation();
    if (!scheduled || conversation.isEmpty())
        return 0;
    return int(scheduled->getScheduledMessagesForChannel(conversation).size());
}

void ChatComposer::chooseCall(const QString& value)
{
    const QString conversation = _host.conversation();
    if (value == QLatin1String("voice")) {
        emit voiceMessageDialogRequested();
    } else if (value == QLatin1String("video") && !conversation.isEmpty()) {
        if (_isChannelConversation())
            _showCalls(shell::StartChannelConference {});
        else
            _showCalls(shell::StartPrivateVideoCall { conversation });
    }
}

template <typename Request>
void ChatComposer::_showCalls(const Request& request)
{
    // Without the screen's call views nothing can start: say so.
    if (!_scope.read(shellRouterProvider).offer(request))
        _host.showSnackBar(chat_events::kVideoCallsUnavailable, chat_events::kVideoCallsUnavailableSnackMs);
}

void ChatComposer::requestSong()
{
    if (showsSongRequest())
        _scope.read(radioActionsProvider).showRequestDialog(QString());
}

void ChatComposer::removeAlias(const QString& name) { _commands->removeAliasFromList(name); }

void ChatComposer::switchConversation(const QString& previous, const QString& next)
{
    _recall.switchConversation(previous, next, QString(_text));
    if (!next.isEmpty() && next != previous)
        _focus->request();
}

void ChatComposer::_writeText(const QString& text) { _writeTextAt(text, int(text.size())); }

void ChatComposer::_writeTextAt(const QString& text, int caret)
{
    // The text listener (the suggestions) sees this caret, not the one the
    // field reports for the text being replaced.
    _selectionStart = _selectionEnd = caret;
    _writingText = true;
    setText(text);
    _writingText = false;
    // A live emoticon conversion of the text has placed the caret itself.
    if (_text == text)
        emit cursorRequested(caret);
}

void ChatComposer::setSelection(int start, int end)
{
    if (_writingText)
        return;
    _selectionStart = start;
    _selectionEnd = end;
}

void ChatComposer::caretMoved(int start, int end)
{
    if (_writingText || (start == _selectionStart && end == _selectionEnd))
        return;
    _selectionStart = start;
    _selectionEnd = end;
    // Only the completion pop-ups follow a caret that moved without an edit:
    // moving it is not typing.
    const QString text = _text;
    _suggestions->textChanged(text, start >= 0 && start <= text.size() ? start : int(text.size()));
}

void ChatComposer::_onTextChanged()
{
    if (_convertingEmoticons)
        return;
    const bool recalled = _recall.recallInProgress();
    if (!recalled) {
        const WebTextInput::Value typed { _text, _selectionStart, _selectionEnd };
        if (const auto converted = composer::convertWhileTyping(typed, &EmojiService::convertAsciiEmoticonsLive)) {
            _convertingEmoticons = true;
            setText(converted->text);
            _convertingEmoticons = false;
            _selectionStart = _selectionEnd = int(converted->selectionEnd);
            emit cursorRequested(_selectionEnd);
        }
    }
    // Recalled lines and restored drafts are what the user is about to
    // send: they count as typing too.
    _typing->notifyTypingIfNeeded(_host.conversation(), _text);
    if (!recalled)
        _recall.textChanged();
    // The completion pop-ups follow the text, at the caret the field
    // reported (the end when it reported none inside the text).
    const QString text = _text;
    const int caret = _selectionStart >= 0 && _selectionStart <= text.size() ? _selectionStart : int(text.size());
    _suggestions->textChanged(text, caret);
}
