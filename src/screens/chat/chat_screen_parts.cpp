/*
 * Splits one ChatScreenState into seven smaller QObjects, one for each area of the screen. Each is
 * a child of the screen state, keeps a reference to it, and answers calls by forwarding them
 * there, so rules and data stay in one place. Apart from two small derivations,
 * `hasConversation()` and `rows()`, results come back unchanged. Changes travel the other way as
 * signals: some constructors relay one of the screen's signals, and the screen itself emits
 * `changed()` on the per-message controls.
 */
#include "screens/chat/chat_screen_parts.h"

#include "screens/chat/chat_screen_state.h"
#include "services/global_points_service.h"

// --- header ---------------------------------------------------------------------------------

ChatHeaderState::ChatHeaderState(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
    // Signal to signal: the header re-emits the screen's own signal. Parent and child share a
    // thread, so listeners run inside the screen's emit and read whatever it has stored by then.
    // As a child, this object may be deleted from the QObject destructor of the screen, after
    // ChatScreenState's own members are gone; a destructor added here must therefore not use
    // `_chat`.
    connect(&chat, &ChatScreenState::conversationChanged, this, &ChatHeaderState::conversationChanged);
}

QString ChatHeaderState::title() const { return _chat.title(); }
bool ChatHeaderState::isPrivateConversation() const { return _chat.isPrivateConversation(); }
// The screen listens to this object's `nickChanged` to refresh the per-message controls, because
// whether a message counts as one's own is worked out from the nick.
QString ChatHeaderState::nick() const { return _chat.nick(); }
QColor ChatHeaderState::ownAvatarColor() const { return _chat.ownAvatarColor(); }
int ChatHeaderState::unreadBadgeCount() const { return _chat.unreadBadgeCount(); }
QString ChatHeaderState::unreadBadgeText() const { return _chat.unreadBadgeText(); }
QString ChatHeaderState::lagText() const { return _chat.lagText(); }
QColor ChatHeaderState::lagColor() const { return _chat.lagColor(); }
QString ChatHeaderState::appVersionLabel() const { return _chat.appVersionLabel(); }
QList<ChatMenuEntry> ChatHeaderState::menuItems() const { return _chat.menuItems(); }
void ChatHeaderState::closePrivateConversation() { _chat.closePrivateConversation(); }
void ChatHeaderState::openChannelList() { _chat.openChannelList(); }
void ChatHeaderState::openSearch() { _chat.openSearch(); }
void ChatHeaderState::openFavorites() { _chat.openFavorites(); }
void ChatHeaderState::chooseMenuItem(const QString& value) { _chat.chooseMenuItem(value); }
void ChatHeaderState::openOwnProfileMenu() { _chat.openOwnProfileMenu(); }

// --- panels ---------------------------------------------------------------------------------

ChatPanelsState::ChatPanelsState(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
    connect(&chat, &ChatScreenState::conversationChanged, this, &ChatPanelsState::conversationChanged);
}

ChatSidebars* ChatPanelsState::sidebars() const { return _chat.sidebars(); }
double ChatPanelsState::channelSidebarWidth() const { return _chat.channelSidebarWidth(); }
double ChatPanelsState::userSidebarWidth() const { return _chat.userSidebarWidth(); }
// Widths pass through as given, with no clamping. A limit placed here would be missed by code that
// calls the screen directly.
void ChatPanelsState::setChannelSidebarWidth(double width) { _chat.setChannelSidebarWidth(width); }
void ChatPanelsState::setUserSidebarWidth(double width) { _chat.setUserSidebarWidth(width); }
bool ChatPanelsState::showChannelSidebar() const { return _chat.showChannelSidebar(); }
bool ChatPanelsState::showUserSidebar() const { return _chat.showUserSidebar(); }
void ChatPanelsState::setShowChannelSidebar(bool show) { _chat.setShowChannelSidebar(show); }
void ChatPanelsState::setShowUserSidebar(bool show) { _chat.setShowUserSidebar(show); }
bool ChatPanelsState::userPanelVisible() const { return _chat.userPanelVisible(); }
bool ChatPanelsState::showChannelsButton() const { return _chat.showChannelsButton(); }
bool ChatPanelsState::showUsersButton() const { return _chat.showUsersButton(); }
QColor ChatPanelsState::sidebarColor() const { return _chat.sidebarColor(); }
int ChatPanelsState::userCount() const { return _chat.userCount(); }
bool ChatPanelsState::isChannelConversation() const { return _chat.isChannelConversation(); }
// The header and the timeline have the same entry point, and all three end in the one screen
// method, so a change in behaviour belongs there.
void ChatPanelsState::openChannelList() { _chat.openChannelList(); }

// --- pickers --------------------------------------------------------------------------------

ChatPickersState::ChatPickersState(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
    // `hasConversation()` depends on the conversation name, so without this relay its readers
    // would not hear that the answer may have changed.
    connect(&chat, &ChatScreenState::conversationChanged, this, &ChatPickersState::conversationChanged);
}

bool ChatPickersState::showEmojiPicker() const { return _chat.showEmojiPicker(); }
bool ChatPickersState::showGifPicker() const { return _chat.showGifPicker(); }
bool ChatPickersState::showGiftPicker() const { return _chat.showGiftPicker(); }
bool ChatPickersState::showFormatToolbar() const { return _chat.showFormatToolbar(); }
QString ChatPickersState::giftTargetNick() const { return _chat.giftTargetNick(); }
void ChatPickersState::setShowEmojiPicker(bool show) { _chat.setShowEmojiPicker(show); }
void ChatPickersState::setShowGifPicker(bool show) { _chat.setShowGifPicker(show); }
void ChatPickersState::setShowGiftPicker(bool show) { _chat.setShowGiftPicker(show); }
void ChatPickersState::setShowFormatToolbar(bool show) { _chat.setShowFormatToolbar(show); }
void ChatPickersState::setGiftTargetNick(const QString& nick) { _chat.setGiftTargetNick(nick); }
GlobalPointsService* ChatPickersState::pointsService() const { return _chat.pointsService(); }
// An empty name means no conversation is on screen: "" gives false, "#qt" gives true.
bool ChatPickersState::hasConversation() const { return !_chat.conversation().isEmpty(); }
ChatComposer* ChatPickersState::composer() const { return _chat.composer(); }
MessageAreaState* ChatPickersState::area() const { return _chat.messageArea(); }

// --- per-message controls -------------------------------------------------------------------

MessageRowActionsState::MessageRowActionsState(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
}

// The screen raises this number before it emits `changed()` here, so a listener already reads the
// new value. Requests within one event loop turn are merged: forty changed rows can move it from 7
// to 8, not to 47.
int MessageRowActionsState::revision() const { return _chat.messageActionsRevision(); }
MessageListRows* MessageRowActionsState::rows() const
{
    // Gives null while there is no message area. The row methods below use the area inside the
    // screen without this test, so they may be called only once it exists.
    return _chat.messageArea() ? _chat.messageArea()->rows() : nullptr;
}
ReactionPickerState* MessageRowActionsState::reactionPicker() const { return _chat.reactionPicker(); }
ReplyDialogState* MessageRowActionsState::replyDialog() const { return _chat.replyDialog(); }
ThreadSheetState* MessageRowActionsState::threadSheet() const { return _chat.threadSheet(); }
MessageActionDialogs* MessageRowActionsState::messageDialogs() const { return _chat.messageDialogs(); }
TranslateMessageDialogState* MessageRowActionsState::translateDialog() const { return _chat.translateDialog(); }
// A row without a message gives a default RowActions; `valid` is set to true only when a message
// was found. The rows' own actions role uses the same calculation, so both agree.
message_rows::RowActions MessageRowActionsState::messageActions(int row) const { return _chat.messageActions(row); }
// Take the key before the list can shift and look the row up again afterwards: a message at row 5
// is found at row 7 once two lines are inserted above it. No message gives an empty key.
QString MessageRowActionsState::messageKey(int row) const { return _chat.messageKey(row); }
// Scans from row 0 and returns the first match, or -1 for an empty or unknown key. The cost grows
// with the list, so avoid calling it for each row.
int MessageRowActionsState::rowOfMessage(const QString& key) const { return _chat.rowOfMessage(key); }
QStringList MessageRowActionsState::quickReactionEmoji() const { return _chat.quickReactionEmoji(); }
void MessageRowActionsState::toggleMessageReaction(int row, const QString& emoji)
{
    // The row is resolved at the moment of the call, so a stale index would act on another
    // message. A blank emoji or a row without a message changes nothing.
    _chat.toggleMessageReaction(row, emoji);
}
// The direction comes from the message itself: pinned becomes unpinned and the reverse. System
// messages and private conversations are ignored.
void MessageRowActionsState::toggleMessagePin(int row) { _chat.toggleMessagePin(row); }
void MessageRowActionsState::chooseMessageOption(int row, const QString& value)
{
    // Only this menu's own values pass: "temporal" runs, while "fijar" is dropped. A new entry
    // needs both a place in the screen's accepted set and a branch in `_runMessageAction()`.
    _chat.chooseMessageOption(row, value);
}
void MessageRowActionsState::handleCompactMenuAction(int row, const QString& value)
{
    // Has its own accepted set, where "fijar" passes and "temporal" does not. Choices that need a
    // dialog come back through this object: "responder" makes the screen emit `operationRequested`
    // here, and its handler then opens the reply dialog.
    _chat.handleCompactMenuAction(row, value);
}

// --- timeline -------------------------------------------------------------------------------

ChatTimelineState::ChatTimelineState(ChatScreenState& chat, MessageRowActionsState& rowActions)
    : QObject(&chat)
    , _chat(chat)
    , _rowActions(rowActions)
{
    // The signal changes name on the way: a new text scale in the screen is what makes
    // `fontSizeFactor()` worth reading again.
    connect(&chat, &ChatScreenState::textScaleChanged, this, &ChatTimelineState::fontSizeFactorChanged);
}

MessageAreaState* ChatTimelineState::area() const { return _chat.messageArea(); }
TopicBarState* ChatTimelineState::topicBar() const { return _chat.topicBar(); }
double ChatTimelineState::fontSizeFactor() const { return _chat.fontSizeFactor(); }
bool ChatTimelineState::scrolledAwayFromBottom() const { return _chat.scrolledAwayFromBottom(); }
void ChatTimelineState::setScrolledAwayFromBottom(bool away) { _chat.setScrolledAwayFromBottom(away); }
int ChatTimelineState::unseenMessageCount() const { return _chat.unseenMessageCount(); }
QString ChatTimelineState::deepLinkTarget() const { return _chat.deepLinkTarget(); }
bool ChatTimelineState::deepLinkHighlight() const { return _chat.deepLinkHighlight(); }
void ChatTimelineState::openConferenceLink(const QString& url) { _chat.openConferenceLink(url); }
void ChatTimelineState::openMessageAddress(const QString& address) { _chat.openMessageAddress(address); }
void ChatTimelineState::openChannelList() { _chat.openChannelList(); }

// --- shortcuts and the screen's dialogs -----------------------------------------------------

ChatScreenActions::ChatScreenActions(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
}

void ChatScreenActions::handleFind() { _chat.handleFind(); }
void ChatScreenActions::handleFindNext() { _chat.handleFindNext(); }
void ChatScreenActions::handleNewChannel() { _chat.handleNewChannel(); }
void ChatScreenActions::handleCloseTab() { _chat.handleCloseTab(); }
void ChatScreenActions::handlePreferences() { _chat.handlePreferences(); }
void ChatScreenActions::handleChannelList() { _chat.handleChannelList(); }
void ChatScreenActions::handleExportLogs() { _chat.handleExportLogs(); }
bool ChatScreenActions::joinFromDialog(const QString& name, const QString& password)
{
    // Both strings go on untrimmed, so an empty password arrives as empty, and the screen's
    // verdict is returned as it is.
    return _chat.joinFromDialog(name, password);
}
void ChatScreenActions::searchDialogClosed() { _chat.searchDialogClosed(); }
void ChatScreenActions::settingsClosed() { _chat.settingsClosed(); }

// --- the engine events' dialogs -------------------------------------------------------------

ChatEventDialogsState::ChatEventDialogsState(ChatScreenState& chat)
    : QObject(&chat)
    , _chat(chat)
{
}

bool ChatEventDialogsState::retryJoinWithKey(const QString& channel, const QString& typedKey)
{
    // Unlike `acceptInvitation()`, this reports a result to the caller.
    return _chat.retryJoinWithKey(channel, typedKey);
}
void ChatEventDialogsState::acceptInvitation(const QString& channel, const QString& typedKey)
{
    _chat.acceptInvitation(channel, typedKey);
}
void ChatEventDialogsState::answerCallQuestion(int questionId, bool accepted)
{
    // The id travels with the answer, so questions 3 and 4 can be told apart whichever is answered
    // first.
    _chat.answerCallQuestion(questionId, accepted);
}
