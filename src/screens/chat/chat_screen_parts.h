#pragma once

// The chat screen's parts as QML sees them: each part of the screen (the
// header, the side panels, the pickers under the composer, the timeline,
// the per-message controls, the desktop shortcuts and dialogs) gets the
// small interface it uses instead of the whole ChatScreenState. Each part
// is one property of the hub and reads and asks the hub, which keeps the
// state and every decision; what a part tells its view (a change, a
// scroll) the hub says through the part.

#include "app_export.h"
#include "screens/chat/chat_screen_rows.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/message_actions/message_action_dialogs.h"
#include "screens/chat/message_actions/message_replies.h"
#include "screens/chat/message_actions/message_translation.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/message_row_actions_state.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "screens/chat/topic/topic_bar_state.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ChatScreenState;
class GlobalPointsService;

// The header bar: the title, the own avatar and its badge, lag, version,
// the main menu and the header's buttons.
class APP_EXPORT ChatHeaderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
    // The first line: the channel, the private peer's nick as the server
    // spells it, or "Cliente IRC".
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // A private conversation is on screen (the title's close button).
    Q_PROPERTY(bool isPrivateConversation READ isPrivateConversation NOTIFY conversationChanged)
    // The own nick ("" while unknown) and its avatar's colour (invalid
    // while the nick is unknown).
    Q_PROPERTY(QString nick READ nick NOTIFY nickChanged)
    Q_PROPERTY(QColor ownAvatarColor READ ownAvatarColor NOTIFY ownAvatarColorChanged)
    // The own avatar's badge ("" when hidden), lag and version.
    Q_PROPERTY(int unreadBadgeCount READ unreadBadgeCount NOTIFY unreadBadgeChanged)
    Q_PROPERTY(QString unreadBadgeText READ unreadBadgeText NOTIFY unreadBadgeChanged)
    Q_PROPERTY(QString lagText READ lagText NOTIFY lagChanged)
    Q_PROPERTY(QColor lagColor READ lagColor NOTIFY lagChanged)
    Q_PROPERTY(QString appVersionLabel READ appVersionLabel NOTIFY appVersionLabelChanged)
    // The main menu's rows, in order.
    Q_PROPERTY(QList<ChatMenuEntry> menuItems READ menuItems NOTIFY menuItemsChanged)
public:
    explicit ChatHeaderState(ChatScreenState& chat);

    QString title() const;
    bool isPrivateConversation() const;
    QString nick() const;
    QColor ownAvatarColor() const;
    int unreadBadgeCount() const;
    QString unreadBadgeText() const;
    QString lagText() const;
    QColor lagColor() const;
    QString appVersionLabel() const;
    QList<ChatMenuEntry> menuItems() const;

    // The title's close button of a private conversation.
    Q_INVOKABLE void closePrivateConversation();
    // The header's tool buttons.
    Q_INVOKABLE void openChannelList();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openFavorites();
    // A main-menu row was chosen (its value).
    Q_INVOKABLE void chooseMenuItem(const QString& value);
    // A tap on the own avatar: the own-profile menu.
    Q_INVOKABLE void openOwnProfileMenu();

signals:
    void titleChanged();
    void conversationChanged();
    void nickChanged();
    void ownAvatarColorChanged();
    void unreadBadgeChanged();
    void lagChanged();
    void appVersionLabelChanged();
    void menuItemsChanged();

private:
    ChatScreenState& _chat;
};

// The channel and user panels: their lists and actions, their widths and
// whether they show, and the floating buttons that bring them back.
class APP_EXPORT ChatPanelsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
    // The panels' lists and actions.
    Q_PROPERTY(ChatSidebars* sidebars READ sidebars CONSTANT)
    Q_PROPERTY(double channelSidebarWidth READ channelSidebarWidth WRITE setChannelSidebarWidth NOTIFY frameChanged)
    Q_PROPERTY(double userSidebarWidth READ userSidebarWidth WRITE setUserSidebarWidth NOTIFY frameChanged)
    Q_PROPERTY(bool showChannelSidebar READ showChannelSidebar WRITE setShowChannelSidebar NOTIFY frameChanged)
    Q_PROPERTY(bool showUserSidebar READ showUserSidebar WRITE setShowUserSidebar NOTIFY frameChanged)
    // The user panel is placed (a channel on screen and the panel shown).
    Q_PROPERTY(bool userPanelVisible READ userPanelVisible NOTIFY frameChanged)
    // The floating "Canales" and "Usuarios" buttons.
    Q_PROPERTY(bool showChannelsButton READ showChannelsButton NOTIFY frameChanged)
    Q_PROPERTY(bool showUsersButton READ showUsersButton NOTIFY frameChanged)
    // Background tone of both panels.
    Q_PROPERTY(QColor sidebarColor READ sidebarColor NOTIFY sidebarColorChanged)
    // Users of the channel on screen (0 without one).
    Q_PROPERTY(int userCount READ userCount NOTIFY userCountChanged)
    // A channel is on screen (the user panel and its floating button).
    Q_PROPERTY(bool isChannelConversation READ isChannelConversation NOTIFY conversationChanged)
public:
    explicit ChatPanelsState(ChatScreenState& chat);

    ChatSidebars* sidebars() const;
    double channelSidebarWidth() const;
    double userSidebarWidth() const;
    void setChannelSidebarWidth(double width);
    void setUserSidebarWidth(double width);
    bool showChannelSidebar() const;
    bool showUserSidebar() const;
    void setShowChannelSidebar(bool show);
    void setShowUserSidebar(bool show);
    bool userPanelVisible() const;
    bool showChannelsButton() const;
    bool showUsersButton() const;
    QColor sidebarColor() const;
    int userCount() const;
    bool isChannelConversation() const;

    // The channel panel's "Explorar canales".
    Q_INVOKABLE void openChannelList();

signals:
    void frameChanged();
    void sidebarColorChanged();
    void userCountChanged();
    void conversationChanged();

private:
    ChatScreenState& _chat;
};

// The pickers and the format row under the composer (the back action
// closes them), with what they act on.
class APP_EXPORT ChatPickersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
    Q_PROPERTY(bool showEmojiPicker READ showEmojiPicker WRITE setShowEmojiPicker NOTIFY pickersChanged)
    Q_PROPERTY(bool showGifPicker READ showGifPicker WRITE setShowGifPicker NOTIFY pickersChanged)
    Q_PROPERTY(bool showGiftPicker READ showGiftPicker WRITE setShowGiftPicker NOTIFY pickersChanged)
    Q_PROPERTY(bool showFormatToolbar READ showFormatToolbar WRITE setShowFormatToolbar NOTIFY pickersChanged)
    // The recipient the gift picker opens with (the user menu's gift row).
    Q_PROPERTY(QString giftTargetNick READ giftTargetNick WRITE setGiftTargetNick NOTIFY pickersChanged)
    // The gift picker's balance.
    Q_PROPERTY(GlobalPointsService* pointsService READ pointsService CONSTANT)
    Q_MOC_INCLUDE("services/global_points_service.h")
    // A conversation is on screen (the pickers show only with one).
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY conversationChanged)
    // Where a picked emoji goes and where GIFs and gifts are sent from.
    Q_PROPERTY(ChatComposer* composer READ composer CONSTANT)
    Q_PROPERTY(MessageAreaState* area READ area CONSTANT)
public:
    explicit ChatPickersState(ChatScreenState& chat);

    bool showEmojiPicker() const;
    bool showGifPicker() const;
    bool showGiftPicker() const;
    bool showFormatToolbar() const;
    QString giftTargetNick() const;
    void setShowEmojiPicker(bool show);
    void setShowGifPicker(bool show);
    void setShowGiftPicker(bool show);
    void setShowFormatToolbar(bool show);
    void setGiftTargetNick(const QString& nick);
    GlobalPointsService* pointsService() const;
    bool hasConversation() const;
    ChatComposer* composer() const;
    MessageAreaState* area() const;

signals:
    void pickersChanged();
    void conversationChanged();

private:
    ChatScreenState& _chat;
};

// The message area: the list and its topic bar, the new-message counter,
// the jump to a message and what a row's content opens.
class APP_EXPORT ChatTimelineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
    Q_PROPERTY(MessageAreaState* area READ area CONSTANT)
    Q_PROPERTY(TopicBarState* topicBar READ topicBar CONSTANT)
    // The message area's font-size factor (the conversation kind's size / 15).
    Q_PROPERTY(double fontSizeFactor READ fontSizeFactor NOTIFY fontSizeFactorChanged)
    // The new-message counter of the message list.
    Q_PROPERTY(bool scrolledAwayFromBottom READ scrolledAwayFromBottom WRITE setScrolledAwayFromBottom NOTIFY unseenChanged)
    Q_PROPERTY(int unseenMessageCount READ unseenMessageCount NOTIFY unseenChanged)
    // The message a jump brings into view (its id, else its favourite key;
    // "" for none) and whether its row is drawn highlighted.
    Q_PROPERTY(QString deepLinkTarget READ deepLinkTarget NOTIFY deepLinkChanged)
    Q_PROPERTY(bool deepLinkHighlight READ deepLinkHighlight NOTIFY deepLinkChanged)
    // The per-message controls.
    Q_PROPERTY(MessageRowActionsState* rowActions READ rowActions CONSTANT)
public:
    explicit ChatTimelineState(ChatScreenState& chat, MessageRowActionsState& rowActions);

    MessageAreaState* area() const;
    TopicBarState* topicBar() const;
    double fontSizeFactor() const;
    bool scrolledAwayFromBottom() const;
    void setScrolledAwayFromBottom(bool away);
    int unseenMessageCount() const;
    QString deepLinkTarget() const;
    bool deepLinkHighlight() const;
    MessageRowActionsState* rowActions() const { return &_rowActions; }

    // A message's conference button: the call in the link's room, else the
    // link in the browser.
    Q_INVOKABLE void openConferenceLink(const QString& url);
    // An address taken from a message, opened in the browser.
    Q_INVOKABLE void openMessageAddress(const QString& address);
    // The empty state's "Explorar canales".
    Q_INVOKABLE void openChannelList();

signals:
    void fontSizeFactorChanged();
    void unseenChanged();
    void deepLinkChanged();
    // The message list is to bring `row` to its middle over durationMs.
    void scrollToMessageRequested(int row, int durationMs);

private:
    ChatScreenState& _chat;
    MessageRowActionsState& _rowActions;
};

// What the desktop shortcuts and the screen's own dialogs (join a
// channel, the search) ask of the screen (chat_screen_actions.cpp).
class APP_EXPORT ChatScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
public:
    explicit ChatScreenActions(ChatScreenState& chat);

    Q_INVOKABLE void handleFind();
    Q_INVOKABLE void handleFindNext();
    Q_INVOKABLE void handleNewChannel();
    Q_INVOKABLE void handleCloseTab();
    Q_INVOKABLE void handlePreferences();
    Q_INVOKABLE void handleChannelList();
    Q_INVOKABLE void handleExportLogs();
    // "Unirse a canal"'s "Unirse": false, and nothing joined, for a blank
    // name (the dialog stays open).
    Q_INVOKABLE bool joinFromDialog(const QString& name, const QString& password);
    // The message search has closed, however it closed.
    Q_INVOKABLE void searchDialogClosed();
    // The settings page was closed.
    Q_INVOKABLE void settingsClosed();

private:
    ChatScreenState& _chat;
};

// The answers of the dialogs the engine's events open: a refused JOIN, an
// invitation to a multi-room, a call invitation.
class APP_EXPORT ChatEventDialogsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
public:
    explicit ChatEventDialogsState(ChatScreenState& chat);

    // A refused JOIN's retry: false, and nothing joined, for a blank key.
    Q_INVOKABLE bool retryJoinWithKey(const QString& channel, const QString& typedKey);
    // "Unirse a la multisala" (the key may be blank).
    Q_INVOKABLE void acceptInvitation(const QString& channel, const QString& typedKey);
    // The call question `questionId` was answered (false: declined or dismissed).
    Q_INVOKABLE void answerCallQuestion(int questionId, bool accepted);

signals:
    // A refused JOIN (with a key field and a retry when asksForKey).
    void joinFailureDialogRequested(const QString& channel, const QString& title, const QString& message, bool asksForKey);
    // An invitation to a multi-room.
    void invitationDialogRequested(const QString& inviter, const QString& channel);
    // Whether to accept a call invitation; answered with answerCallQuestion.
    void callQuestionRequested(int questionId, const QString& title, const QString& message);

private:
    ChatScreenState& _chat;
};
