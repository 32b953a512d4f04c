#pragma once

// The composer of the chat screen: it carries out the send path, the key
// decisions, the sent-line recall and drafts, the typing notices, the NOTICE
// toggle, the font-size controls and the sidebar drag handles for
// ComposerArea.qml, which only draws. It owns the text being typed; what it
// needs of the screen around it comes through a ComposerHost.

#include "app_export.h"
#include "screens/chat/composer/chat_media_upload.h"
#include "screens/chat/composer/composer_formats.h"
#include "screens/chat/composer/composer_host.h"
#include "screens/chat/composer/composer_input.h"
#include "screens/chat/composer/composer_suggestions.h"
#include "screens/chat/composer/nick_style_sheet.h"
#include "screens/chat/composer/scheduled_message_dialogs.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ComposerCommands;
class ProviderScope;

class APP_EXPORT ChatComposer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")

    // The text being typed; the conversation switch swaps drafts through it.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

    // The NOTICE toggle (private conversations only).
    Q_PROPERTY(bool showsNoticeToggle READ showsNoticeToggle NOTIFY conversationChanged)
    Q_PROPERTY(bool noticeMode READ noticeMode NOTIFY noticeModeChanged)
    Q_PROPERTY(QString noticeToggleTooltip READ noticeToggleTooltip NOTIFY noticeModeChanged)
    // The font-size controls.
    Q_PROPERTY(QString fontLevelName READ fontLevelName NOTIFY fontSizeChanged)
    Q_PROPERTY(bool canDecreaseFont READ canDecreaseFont NOTIFY fontSizeChanged)
    Q_PROPERTY(bool canIncreaseFont READ canIncreaseFont NOTIFY fontSizeChanged)
    // Simple mode keeps only the font-size controls in the toolbar.
    Q_PROPERTY(bool simpleMode READ simpleMode NOTIFY simpleModeChanged)
    Q_PROPERTY(bool showsCallMenu READ showsCallMenu NOTIFY simpleModeChanged)
    Q_PROPERTY(QString callMenuTooltip READ callMenuTooltip NOTIFY conversationChanged)
    Q_PROPERTY(QStringList quickReplies READ quickReplies NOTIFY quickRepliesChanged)
    // The IRC format toggles and colour that wrap every sent line, with
    // the format toolbar row and the colour dialog.
    Q_PROPERTY(ComposerFormats* formats READ formats CONSTANT)
    Q_PROPERTY(QString voiceRecorderTooltip READ voiceRecorderTooltip CONSTANT)
    // The call menu's first row: a conference in a channel, a call in a
    // private conversation.
    Q_PROPERTY(QString videoCallLabel READ videoCallLabel NOTIFY conversationChanged)
    Q_PROPERTY(QString videoCallIcon READ videoCallIcon NOTIFY conversationChanged)
    // "Pedir canción" shows only in the radio channel.
    Q_PROPERTY(bool showsSongRequest READ showsSongRequest NOTIFY conversationChanged)
    // The colours the field draws its text in, one per visible character in
    // turn: the own nick's letter colours while per-letter nick colours are
    // on and the nick is known; empty (plain text) otherwise.
    Q_PROPERTY(QList<QColor> letterPalette READ letterPalette NOTIFY letterPaletteChanged)
    // The command and nick completion pop-ups over the field.
    Q_PROPERTY(ComposerSuggestions* suggestions READ suggestions CONSTANT)
    // The own-nick style sheet "Formato IRC" of the toolbar.
    Q_PROPERTY(NickStyleSheetState* nickStyleSheet READ nickStyleSheet CONSTANT)
    // The attachment menu's "Programar mensaje" and "Mensajes programados".
    Q_PROPERTY(ScheduleMessageDialogState* scheduleDialog READ scheduleDialog CONSTANT)
    Q_PROPERTY(ScheduledMessagesListState* scheduledList READ scheduledList CONSTANT)
    // Attached images and videos: the file picker, dropped files, uploads.
    Q_PROPERTY(ChatMediaUpload* mediaUpload READ mediaUpload CONSTANT)

public:
    // A picker opened from the toolbar hands the focus back to the field
    // after this long.
    static constexpr int kPickerFocusDelayMs = 100;

    // `host` outlives the composer.
    ChatComposer(ProviderScope& scope, ComposerHost& host, QObject* parent = nullptr);
    ~ChatComposer() override;

    QString text() const { return _text; }
    void setText(const QString& text);

    bool showsNoticeToggle() const;
    bool noticeMode() const;
    QString noticeToggleTooltip() const { return composer::noticeToggleTooltip(noticeMode()); }
    QString fontLevelName() const { return _fontControls().levelName; }
    bool canDecreaseFont() const { return _fontControls().canDecrease; }
    bool canIncreaseFont() const { return _fontControls().canIncrease; }
    bool simpleMode() const;
    bool showsCallMenu() const;
    QString callMenuTooltip() const;
    QStringList quickReplies() const;
    ComposerFormats* formats() const { return _formats.get(); }
    QString voiceRecorderTooltip() const { return composer::kVoiceRecorderTooltip; }
    QString videoCallLabel() const;
    QString videoCallIcon() const;
    bool showsSongRequest() const;
    QList<QColor> letterPalette() const { return _letterPalette; }
    NickStyleSheetState* nickStyleSheet() const { return _nickStyleSheet; }
    ScheduleMessageDialogState* scheduleDialog() const { return _scheduleDialog; }
    ScheduledMessagesListState* scheduledList() const { return _scheduledList; }
    ChatMediaUpload* mediaUpload() const { return _mediaUpload; }

    ComposerCommands& commands() { return *_commands; }
    composer::ComposerRecall& recall() { return _recall; }
    ComposerSuggestions* suggestions() const { return _suggestions.get(); }

    // Sends `text` as the composer's line (Enter, the send button). False
    // when nothing went out; a refused chat line comes back to the composer.
    Q_INVOKABLE bool send(const QString& text);
    // Sends the composer's current text.
    Q_INVOKABLE bool sendComposerText();
    // A key in the text field. True when the composer took it (neither the
    // field nor the screen's shortcuts get it).
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool isRepeat, int selectionStart = -1, int selectionEnd = -1,
                               bool hasFocus = true);
    // Whether the composer takes this key before the screen's shortcuts
    // (its Ctrl/Cmd keys win while the field has the focus).
    Q_INVOKABLE bool claimsShortcut(int key, int modifiers, int selectionStart, int selectionEnd) const;
    Q_INVOKABLE void toggleNoticeMode();
    Q_INVOKABLE void decreaseFontSize();
    Q_INVOKABLE void increaseFontSize();
    // The drag handles right of the channel sidebar and left of the user
    // sidebar moved by `dx` pixels.
    Q_INVOKABLE void dragChannelSidebar(double dx);
    Q_INVOKABLE void dragUserSidebar(double dx);
    // The quick reply `index` goes in at the caret (`cursor`, -1: none).
    Q_INVOKABLE void insertQuickReply(int index, int cursor);
    Q_INVOKABLE void voiceRecorderPressed();
    // A toolbar control whose screen is not built yet.
    Q_INVOKABLE void unavailablePressed();
    // An emoji chosen in the picker goes in at the field's caret, in place
    // of its selection (at the end without one), as the emoji itself when
    // the code names one; the caret follows it and the field takes the
    // keyboard focus back.
    Q_INVOKABLE void insertPickedEmoji(const QString& code);
    // A text put together elsewhere (a ready-made warning) replaces the
    // whole field, the caret goes to its end with nothing selected and the
    // field takes the keyboard focus from wherever it is. Nothing is sent.
    Q_INVOKABLE void replaceText(const QString& text);
    // A picker finished its work (a GIF went out): the field takes the
    // keyboard focus back.
    Q_INVOKABLE void pickerDone();
    // The emoji and GIF toolbar buttons: each flips its picker, closing the
    // other one when it opens.
    Q_INVOKABLE void toggleEmojiPicker();
    Q_INVOKABLE void toggleGifPicker();
    // The field's selection as the text last changed (-1: none); the live
    // emoticon conversion moves the caret from it.
    Q_INVOKABLE void setSelection(int start, int end);
    // The caret or selection moved without an edit: the completion pop-ups
    // are computed again at the new caret.
    Q_INVOKABLE void caretMoved(int start, int end);
    // A row of the attachment menu: "pick", "chat_style", "schedule" or
    // "view_scheduled".
    Q_INVOKABLE void chooseAttachment(const QString& value);
    // The scheduled messages of the conversation on screen, counted when
    // the attachment menu opens (the badge of "Ver mensajes programados").
    Q_INVOKABLE int scheduledCount() const;
    // A row of the call menu: "video" or "voice".
    Q_INVOKABLE void chooseCall(const QString& value);
    // "Pedir canción": the song request for the channel on screen.
    Q_INVOKABLE void requestSong();
    // The delete button of a row of the alias list.
    Q_INVOKABLE void removeAlias(const QString& name);

    // The conversation on screen changed: the drafts are swapped (only
    // between two conversations) and the field asks for the focus.
    void switchConversation(const QString& previous, const QString& next);
    // The own nick changed: the field's letter colours follow it.
    void ownNickChanged();

signals:
    void textChanged();
    // Emitted by the screen once the conversation on screen has changed.
    void conversationChanged();
    void noticeModeChanged();
    void fontSizeChanged();
    void simpleModeChanged();
    void quickRepliesChanged();
    void letterPaletteChanged();
    // The field's caret goes to `position`.
    void cursorRequested(int position);
    // The field takes the keyboard focus.
    void focusRequested();
    // The field takes the keyboard focus from wherever it is: the user just
    // put something into it from outside (a picker).
    void focusReturnRequested();
    // Tab / Shift+Tab in the field: the focus moves to the next (`forward`)
    // or the previous item of the window's focus chain.
    void focusMoveRequested(bool forward);
    // The field pastes the clipboard at its selection.
    void pasteRequested();
    // "Mensaje de voz" opens its dialog.
    void voiceMessageDialogRequested();
    // "Alias de comandos (/alias)": rows {name, template} sorted by name.
    void aliasListRequested(const QVariantList& rows);
    // "/tradstatus": the "AutoTraductor" dialog opens with this content
    // (TranslationCommands::traductorStatus()).
    void traductorStatusRequested(const QVariantMap& status);

private:
    // The conversation on screen is a channel, by the server's CHANTYPES.
    bool _isChannelConversation() const;
    // Runs `call` on the screen's call tools; says so when no call view is up.
    template <typename Request>
    void _showCalls(const Request& request);
    composer::FontSizeControls _fontControls() const;
    void _onTextChanged();
    void _writeText(const QString& text);
    // Writes the text with the caret at `caret`.
    void _writeTextAt(const QString& text, int caret);
    QList<QColor> _computeLetterPalette() const;
    void _updateLetterPalette();

    ProviderScope& _scope;
    ComposerHost& _host;
    QString _text;
    std::unique_ptr<ComposerCommands> _commands;
    composer::ComposerRecall _recall;
    std::unique_ptr<composer::ComposerTypingNotices> _typing;
    std::unique_ptr<composer::ComposerFocusScheduler> _focus;
    std::unique_ptr<ComposerFormats> _formats;
    int _selectionStart = -1;
    int _selectionEnd = -1;
    bool _convertingEmoticons = false;
    QList<QColor> _letterPalette;
    // The completion pop-ups; recomputed on every text change.
    std::unique_ptr<ComposerSuggestions> _suggestions;
    // The composer is writing a text with its own caret.
    bool _writingText = false;
    // The own-nick style sheet (a child of this object).
    NickStyleSheetState* _nickStyleSheet = nullptr;
    // The scheduled-message dialogs (children of this object).
    ScheduleMessageDialogState* _scheduleDialog = nullptr;
    ScheduledMessagesListState* _scheduledList = nullptr;
    // The attachment uploads (a child of this object).
    ChatMediaUpload* _mediaUpload = nullptr;
};
