#pragma once

#include "app_export.h"
#include "models/user_profile.h"
#include "providers/provider_scope.h"
#include "screens/chat/chat_reactions_host.h"
#include "screens/chat/chat_screen_parts.h"
#include "screens/chat/chat_screen_rows.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/message_actions/message_action_dialogs.h"
#include "screens/chat/message_actions/message_replies.h"
#include "screens/chat/message_actions/message_translation.h"
#include "screens/chat/search_export/conversation_export_state.h"
#include "screens/chat/search_export/message_search_state.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/visible_messages_model.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "utils/channel_names.h"
#include "utils/listener_list.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CallsStandIn;
namespace message_content {
struct ContentInputs;
struct ContentPlan;
} // namespace message_content
class GlobalPointsService;
struct ChatScreenReactions;
class IRCChannel;
class IRCMessage;
class IRCService;
class RadioService;
class ScheduledMessagesService;
class Timer;
class VoiceChannelService;

// The chat screen's state: the hub of the main screen. It owns the screen's
// registrations on the engine (all made with this object as their context,
// so every one of them ends with the screen), its timers, its screen-scoped
// services, the per-conversation drafts and the list of visible messages.
// Every decision the screen makes is taken here; ChatScreen.qml lays the
// frame out, binds to the properties and forwards input to the invokables.
//
// The screen is "mounted" while this object lives: every delayed step runs
// with this object as its context and does nothing once it is gone.
class APP_EXPORT ChatScreenState : public QObject, private ChatReactionsHost {
    Q_OBJECT
    QML_ELEMENT

    // What the screen shows: "chat", "loading" (the channel loading screen
    // for loadingName) or "login" (the login screen in the chat's place).
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString loadingName READ loadingName NOTIFY viewChanged)
    // The conversation on screen ("" while there is none).
    Q_PROPERTY(QString conversation READ conversation NOTIFY conversationChanged)
    // Text scale of the whole screen (0.85, 1.0, 1.15, 1.3).
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)

    // The screen's parts, each with the small interface its views use
    // (chat_screen_parts.h): the header bar, the channel and user panels,
    // the pickers under the composer, the message area with its
    // per-message controls, the shortcuts' and the screen dialogs'
    // actions, and the dialogs of the engine's events.
    Q_PROPERTY(ChatHeaderState* header READ header CONSTANT)
    Q_PROPERTY(ChatPanelsState* panels READ panels CONSTANT)
    Q_PROPERTY(ChatPickersState* pickers READ pickers CONSTANT)
    Q_PROPERTY(ChatTimelineState* timeline READ timeline CONSTANT)
    Q_PROPERTY(ChatScreenActions* actions READ actions CONSTANT)
    Q_PROPERTY(ChatEventDialogsState* eventDialogs READ eventDialogs CONSTANT)
    // The visible messages of the conversation on screen, oldest first.
    Q_PROPERTY(VisibleMessagesModel* messages READ messages CONSTANT)
    // The composer: its text and rules (send path, keys, recall, drafts,
    // toolbar).
    Q_PROPERTY(ChatComposer* composer READ composer CONSTANT)
    // The message search dialog and the export dialogs.
    Q_PROPERTY(MessageSearchState* search READ search CONSTANT)
    Q_PROPERTY(ConversationExportState* exporter READ exporter CONSTANT)

    // The back action's exit dialog is showing.
    Q_PROPERTY(bool exitDialogOpen READ exitDialogOpen NOTIFY exitDialogOpenChanged)
    // The server switch dialog's list: {id, label, useTls}, and the profile
    // it opens with ("" when none is current).
    Q_PROPERTY(QList<ServerProfileEntry> serverProfiles READ serverProfiles CONSTANT)
    Q_PROPERTY(QString currentServerProfileId READ currentServerProfileId NOTIFY currentServerProfileChanged)
    // The message search is shown (from its request until it has closed).
    Q_PROPERTY(bool searchDialogOpen READ searchDialogOpen NOTIFY searchDialogOpenChanged)

public:
    static inline const QString kDefaultChannel = QStringLiteral("#orbelnet");
    static inline const QString kNoConversationTitle = QStringLiteral("Cliente IRC");
    static inline const QString kConnectingName = QStringLiteral("Conectando...");
    static inline const QString kDefaultQuitReason = QStringLiteral("Goodbye");
    static inline const QString kInactivityText = QStringLiteral("Llevas un rato sin escribir. ¿Seguimos ahí?");
    static inline const QString kBackAgainText = QStringLiteral("Pulsa atrás 1 vez más para salir");
    static constexpr qint64 kFirstJoinDelayMs = 50;
    static constexpr qint64 kInactivityMs = 7200LL * 1000;
    static constexpr int kInactivitySnackMs = 4000;
    static constexpr qint64 kRefreshAfterJoinMs = 800;
    static constexpr qint64 kSecondRefreshAfterJoinMs = 2000;
    static constexpr qint64 kBackPressWindowMs = 2000;
    static constexpr int kBackSnackMs = 1500;
    // When the server accepts our OPER.
    static inline const QString kIRCOpIdentifiedText = QStringLiteral("Te has identificado como operador IRC exitosamente");
    static constexpr int kIRCOpIdentifiedSnackMs = 5000;
    static constexpr int kPreloadLimit = 200;
    static constexpr int kDefaultToastMs = 2000;
    // The avatars of the own nick reload on return from the settings and
    // once more this much later.
    static constexpr qint64 kSecondAvatarRefreshMs = 3000;
    // A jump looks for its message's row this many times, this far apart,
    // scrolls it to the middle over kDeepLinkScrollMs and keeps it
    // highlighted for kDeepLinkHighlightMs.
    static constexpr int kDeepLinkAttempts = 8;
    static constexpr qint64 kDeepLinkAttemptMs = 800;
    static constexpr int kDeepLinkScrollMs = 400;
    static constexpr qint64 kDeepLinkHighlightMs = 6000;
    static inline const QString kMessageNotFoundText = QStringLiteral("El mensaje ya no está en la conversación");
    static constexpr int kMessageNotFoundSnackMs = 3000;

    // Over `scope`: the application's root scope when QML makes it (the
    // engine's way in), a given one in tests.
    explicit ChatScreenState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    // The tear-down: timers, screen-scoped services, and every registration
    // this screen made on the engine.
    ~ChatScreenState() override;

    // --- pure decisions (tested without a window) ------------------------
    // "#name" lower-cased: trimmed, one leading ":" dropped, "##" reduced,
    // "#" put in front; "" for a blank name.
    static QString normalizeChannelName(const QString& name, QStringView chanTypes = irc::kDefaultChanTypes);
    // Sidebar widths for a window width: {channel, user}.
    static std::pair<double, double> sidebarWidthsFor(double windowWidth);
    // Dot colour of the lag indicator (none: no lag known yet).
    static QColor lagColorFor(std::optional<qint64> lagMs);
    // Conversations with unread messages other than the one on screen.
    static int unreadBadgeCountFor(const QHash<QString, int>& unread, const QString& current);
    // 0.85, 1.0, 1.15 or 1.3 for the index 0..3 (1.0 otherwise).
    static double textScaleFor(int index);
    // The sidebars' tone: the background moved 8 % toward black (light
    // backgrounds) or white (dark ones).
    static QColor sidebarColorFor(const QColor& background);
    // The main menu's rows for a known or unknown own nick and staff flag.
    static QList<ChatMenuEntry> menuItemsFor(bool hasNick, bool staff);
    // The join dialog's channel: the typed name trimmed, "#" put in front
    // when missing; "" for a blank name.
    static QString channelToJoinFrom(const QString& typed, QStringView chanTypes = irc::kDefaultChanTypes);
    // The conversation on screen once `closed` is gone: the first channel
    // among `keys` (in their order) other than `closed`, compared ignoring
    // case; never a private conversation; none when no channel is left.
    static std::optional<QString> conversationAfterClosing(const QStringList& keys, const QString& closed,
                                                           QStringView chanTypes = irc::kDefaultChanTypes);

    // --- properties -----------------------------------------------------
    QString view() const;
    QString loadingName() const;
    QString conversation() const { return _conversation; }
    QString title() const;
    bool isPrivateConversation() const;
    bool isChannelConversation() const;
    QString nick() const { return _nick; }
    QColor ownAvatarColor() const;
    VisibleMessagesModel* messages() { return &_messages; }
    ChatSidebars* sidebars() const { return _sidebars; }
    MessageAreaState* messageArea() { return _messageArea.get(); }
    TopicBarState* topicBar() { return _topicBar.get(); }
    ChatComposer* composer() { return _composer.get(); }
    MessageSearchState* search() { return _search.get(); }
    ConversationExportState* exporter() { return _exporter.get(); }
    MessageActionDialogs* messageDialogs() { return _messageDialogs.get(); }
    TranslateMessageDialogState* translateDialog() { return _translateDialog.get(); }
    int unreadBadgeCount() const;
    QString unreadBadgeText() const;
    QString lagText() const;
    QColor lagColor() const;
    QString appVersionLabel() const { return _appVersionLabel; }
    QList<ChatMenuEntry> menuItems() const;
    double textScale() const;
    double fontSizeFactor() const;
    double channelSidebarWidth() const { return _channelSidebarWidth; }
    double userSidebarWidth() const { return _userSidebarWidth; }
    void setChannelSidebarWidth(double width);
    void setUserSidebarWidth(double width);
    bool showChannelSidebar() const { return _showChannelSidebar; }
    bool showUserSidebar() const { return _showUserSidebar; }
    void setShowChannelSidebar(bool show);
    void setShowUserSidebar(bool show);
    bool userPanelVisible() const { return isChannelConversation() && _showUserSidebar; }
    bool showChannelsButton() const { return !_showChannelSidebar; }
    bool showUsersButton() const { return isChannelConversation() && !_showUserSidebar; }
    QColor sidebarColor() const;
    int userCount() const;
    bool scrolledAwayFromBottom() const { return _scrolledAwayFromBottom; }
    void setScrolledAwayFromBottom(bool away);
    int unseenMessageCount() const { return _unseenMessageCount; }
    bool showEmojiPicker() const { return _showEmojiPicker; }
    bool showGifPicker() const { return _showGifPicker; }
    bool showGiftPicker() const { return _showGiftPicker; }
    QString giftTargetNick() const { return _giftTargetNick; }
    void setGiftTargetNick(const QString& nick);
    bool showFormatToolbar() const { return _showFormatToolbar; }
    void setShowEmojiPicker(bool show);
    void setShowGifPicker(bool show);
    void setShowGiftPicker(bool show);
    void setShowFormatToolbar(bool show);
    bool exitDialogOpen() const { return _exitDialogOpen; }
    QList<ServerProfileEntry> serverProfiles() const;
    QString currentServerProfileId() const;
    bool searchDialogOpen() const { return _searchDialogOpen; }
    QString deepLinkTarget() const { return _deepLinkTarget.value_or(QString()); }
    bool deepLinkHighlight() const { return _deepLinkHighlight; }
    ReactionPickerState* reactionPicker() const { return _reactionPicker; }
    ChatHeaderState* header() const { return _header; }
    ChatPanelsState* panels() const { return _panels; }
    ChatPickersState* pickers() const { return _pickers; }
    ChatTimelineState* timeline() const { return _timeline; }
    MessageRowActionsState* rowActions() const { return _rowActions; }
    ChatScreenActions* actions() const { return _actions; }
    ChatEventDialogsState* eventDialogs() const { return _eventDialogs; }
    ReplyDialogState* replyDialog() const { return _replyDialog; }
    ThreadSheetState* threadSheet() const { return _threadSheet; }

    // --- input ----------------------------------------------------------
    // The first frame is on screen, in a window this wide: the sidebar
    // widths, then the first join 50 ms later. Runs once.
    Q_INVOKABLE void start(double windowWidth);
    // Joins (or only selects, when already joined) a channel.
    Q_INVOKABLE void joinChannel(const QString& name, const QString& key = QString());
    // "Reintentar" of the loading screen.
    Q_INVOKABLE void retryChannelJoin();
    // "Desconectar", /quit, the back action: back to the login screen.
    Q_INVOKABLE void disconnect(const QString& reason = kDefaultQuitReason);
    // "Salir" of the exit dialog: the disconnect, then the process ends with
    // exit status 0 once it has finished.
    Q_INVOKABLE void exitApplication();
    // The platform's back action (mouse back button, Alt+Left).
    Q_INVOKABLE void onBackPress();
    // The back action's exit dialog closed: true for "Salir".
    Q_INVOKABLE void backExitDialogClosed(bool leave);
    // A main-menu row was chosen (its value).
    void chooseMenuItem(const QString& value);
    // The title's close button of a private conversation.
    void closePrivateConversation();
    // "Cambiar y reconectar" with the chosen profile id.
    Q_INVOKABLE void switchServer(const QString& profileId);
    // A typed line from the composer (slash commands included): false, and
    // nothing sent, for a blank line or no conversation; a refused chat
    // line comes back to the composer.
    Q_INVOKABLE bool send(const QString& text);
    // The header's tool buttons.
    void openChannelList();
    void openSearch();
    void openFavorites();
    // The main menu's "Mi Perfil" and a tap on the own avatar: the own-profile menu.
    void openOwnProfileMenu();
    // The answers of the dialogs the engine's events open. A refused JOIN's
    // retry: false, and nothing joined, for a blank key.
    bool retryJoinWithKey(const QString& channel, const QString& typedKey);
    // "Unirse a la multisala" (the key may be blank).
    void acceptInvitation(const QString& channel, const QString& typedKey);
    // The call question `questionId` was answered (false: declined or dismissed).
    void answerCallQuestion(int questionId, bool accepted);

    // The actions behind the desktop shortcuts, the header's buttons and
    // the main menu (chat_screen_actions.cpp).
    // The message search: one at a time; a second request while it is
    // shown does nothing.
    void handleFind();
    void handleFindNext();
    // The message search has closed, however it closed.
    void searchDialogClosed();
    // "Unirse a canal".
    void handleNewChannel();
    // Its "Unirse": false, and nothing joined, for a blank name (the dialog
    // stays open); the password is trimmed, blank for none.
    bool joinFromDialog(const QString& name, const QString& password);
    // Leaves the current channel (its PART goes out) or closes the current
    // private conversation (nothing is sent); the next channel goes on screen.
    void handleCloseTab();
    // The settings page goes on the page stack (settingsRequested).
    void handlePreferences();
    // The settings page was closed: the own avatars reload, and again 3 s
    // later (a new avatar chosen there may take a moment to be served).
    void settingsClosed();
    // The channel list (a stand-in until it exists).
    void handleChannelList();
    // Exports the current conversation.
    void handleExportLogs();
    // Switches to the message's conversation (opened again when it was
    // closed: a channel is joined, a private conversation reopened without
    // sending anything) and brings the message into view, highlighted. The
    // message search and the favourites call it.
    void jumpToMessage(const IRCMessage& message);
    // The message list's row `row` holds the jumped-to message.
    bool isDeepLinkRow(int row) const;

    // Operations on the message at a row of messageArea.rows; each copies
    // the message as it opens. A row out of range opens nothing.
    void showReactionPicker(int row);
    void showReplyDialog(int row);
    // Nothing opens for a message without an id.
    void showThreadSheet(int row);

    // How a message text is drawn (the content chain), with the settings,
    // the own nick, the theme and the emoji size read once for the build.
    message_content::ContentPlan buildMessageContent(const QString& text, bool onOwnBubble, bool isRobot,
                                                     std::optional<qreal> emojiSizeOverride = std::nullopt);
    message_content::ContentInputs contentInputs();
    // A message's conference button: the call in the link's room, else the
    // link in the browser.
    void openConferenceLink(const QString& url);
    // An address taken from a message (a video box's tap), opened in the
    // browser when the launcher can open it.
    void openMessageAddress(const QString& address);

    // Dialogs on the message of row `row` of messageArea.rows, copied when
    // the dialog opens; a row out of range opens nothing
    // (chat_screen_message_dialogs.cpp). The labels dialog opens for
    // channel messages only.
    void showMessageTagsDialog(int row);
    void showEditMessageDialog(int row);
    void showTemporaryMessageDialog(int row);
    // "Estilo de chat" (the composer's attachment menu).
    void showChatStyleSheet();
    // The translate dialog on the message of the list's row `row` (its text
    // taken now); nothing for a row out of range (chat_screen_translation.cpp).
    void showTranslateMessageDialog(int row);
    // --- per-message controls (chat_screen_message_actions.cpp) -------------
    // `row` is a row of messageArea.rows; an unknown row does nothing.
    static constexpr int kCompactCopySnackMs = 1000;
    int messageActionsRevision() const { return _messageActionsRevision; }
    // What the controls of a row show: "valid", "own", "channel", "hasId",
    // "system", "pinned", "favorite", "locallyPinned", "reactionsOn", the
    // bar's "showReact", "showEdit", "showPin", its "barEmoji", the
    // "reactions" pills ({emoji, count}; a last pill without an emoji sums
    // what is not drawn), and the menus' "moreItems" and "compactItems"
    // ({value, label, icon, filled, amber}).
    message_rows::RowActions messageActions(int row) const;
    // A menu opened on a row keeps its message's key and finds its row again
    // when a choice is made: rows shift as messages arrive. -1 when the
    // message is no longer listed.
    QString messageKey(int row) const;
    int rowOfMessage(const QString& key) const;
    // The reaction strip's quick panel.
    QStringList quickReactionEmoji() const;
    // Toggles the own reaction `emoji` on the row's message.
    void toggleMessageReaction(int row, const QString& emoji);
    // Pins the row's channel message, or unpins it when pinned.
    void toggleMessagePin(int row);
    // A choice of the action bar ("responder", "editar") or of its
    // "Más opciones" menu.
    void chooseMessageOption(int row, const QString& value);
    // A choice of the compact rows' menu.
    void handleCompactMenuAction(int row, const QString& value);
    // The same operations on a message (a copy from a row).
    void toggleMessageReaction(const IRCMessage& message, const QString& emoji);
    void toggleMessagePin(const IRCMessage& message);
    QString messagePermalink(const IRCMessage& message) const;

    // The application's lifecycle (resume re-arms the inactivity reminder).
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // --- tests ----------------------------------------------------------
    bool initialJoinDone() const { return _initialJoinDone; }
    const QHash<QString, QList<IRCMessage>>& preloadedHistory() const { return _preloadedHistory; }
    int backPressCount() const { return _backPressCount; }
    ScheduledMessagesService* scheduledMessagesService() const { return _scheduledMessagesService.get(); }
    GlobalPointsService* pointsService() const { return _pointsService.get(); }
    // What the screen asked of the call stand-in.
    CallsStandIn& callsStandIn() const;
    // How the process ends after "Salir" (QCoreApplication::exit by
    // default); tests put their own.
    using ExitFunction = std::function<void(int status)>;
    void setExitFunction(ExitFunction exit) { _exit = std::move(exit); }

signals:
    void viewChanged();
    void conversationChanged();
    void textScaleChanged();
    void exitDialogOpenChanged();
    void currentServerProfileChanged();

    // A toast over everything (dialogs included) for durationMs.
    void toastRequested(const QString& text, int durationMs);
    // A snack bar for durationMs (the previous one is hidden first).
    void snackBarRequested(const QString& text, int durationMs);
    // The same in a colour of its own.
    void coloredSnackBarRequested(const QString& text, int durationMs, const QColor& color);
    // The same with a Material icon before the text.
    void iconSnackBarRequested(const QString& text, int durationMs, const QString& icon, const QColor& color);
    // Dialogs the screen opens.
    void exitDialogRequested();     // "¿Salir de la aplicación?" (menu)
    void backExitDialogRequested(); // "Salir de la app" (back action)
    void serverSwitchDialogRequested();
    void creditsDialogRequested();
    // The chat screen gives way to a new login screen.
    void loginRequested();
    void searchDialogOpenChanged();
    // The message search is to be shown (the screen answers with
    // searchDialogClosed once it has closed).
    void searchDialogRequested();
    // "Unirse a canal" is to be shown, its fields empty.
    void joinChannelDialogRequested();
    // The current conversation's export is to be offered.
    void exportRequested();
    // The settings page is to go on the page stack.
    void settingsRequested();
    // "Admin Staff": the staff administration page is to go on the page
    // stack (the page itself checks the own nick).
    void staffAdminRequested();

private:
    friend class TstChatScreenState;
    // What the engine events' reactions need of the screen
    // (chat_screen_reactions.cpp).
    QObject& reactionContext() override;
    void showReactionSnackBar(const QString& text, int durationMs) override;
    SoundService& sounds() override;
    DesktopNotificationService& notifications() override;
    void askCallQuestion(int questionId, const QString& title, const QString& text) override;
    void refreshConversations() override;

    // What a disconnect does besides the common steps: the server switch
    // keeps automatic reconnection on and connects to the new server once
    // the old connection is gone (before the login screen is asked for);
    // exit ends the process once everything is done.
    struct DisconnectPlan {
        bool keepAutoReconnect = false;
        std::function<void(ProviderScope&)> afterRelease;
        std::function<void()> finished;
    };
    struct DisconnectRun;

    void _initState();
    void _registerEngineCallbacks();
    void _removeEngineCallbacks();
    void _loadAppVersion();
    void _initializeUserProfile();
    void _resetInactivityTimer();
    void _onInactivityReminder();
    void _joinChannel(const QString& name, const std::optional<QString>& key = std::nullopt);
    void _loadHistoryIfNeeded(const QString& conversation);
    void _disconnect(const QString& reason, DisconnectPlan plan);
    void _onConversationChanged();
    void _onNickEntryChanged();
    void _showConversation();
    void _initMessageArea();
    void _initReplies();
    void _initTranslation();
    void _updateUnseenCounter();
    void _countUnseen();
    void _setInitialJoinDone();
    void _joinHandedOverChannels(const QString& onScreen);
    void _showNotAvailableYet();
    void _registerShellHandlers();
    void _showSupportDialog();
    // "Menú IRCop", behind the staff gate of the operator views.
    void _showIRCOpMenu();
    // "Servicios" and "Ajustes Avanzados", in the network-service views.
    void _showServicesMenu();
    void _showAdvancedSettingsDialog();
    void _initMessageActions();
    void _runMessageAction(int row, const QString& value);
    void _bumpMessageActions();
    message_rows::RowActions _messageActionsOf(const IRCMessage& message) const;
    void _deepLinkAttempt(int generation, int attemptsLeft);
    void _tryScrollToDeepLinkMessage();
    // The message list's row of the jumped-to message; -1 when not built.
    int _deepLinkRow() const;
    void _setDeepLink(std::optional<QString> target, bool highlight);
    bool _isStaff() const;
    // The record of a conversation (its key compared ignoring case); none
    // without a name or a record.
    const IRCChannel* _getChannelDataFor(const QString& conversation) const;

    // Engine events. What the screen does about each of them comes with its
    // event reactions; these names are where they go.
    void _onUserTypingEvent(const QString& conversation, const QString& nick, bool typing);
    void _onRemoteAvatarChanged(const QString& nick);
    void _onUserListChanged(const QString& conversation);
    void _onTopicChanged(const QString& conversation);
    void _onMessageReceived(const IRCMessage& message);
    void _onGiftLine(const IRCMessage& message);
    void _onIrcConnectedForNickStatusCheck();
    void _onNickChanged(const QString& nick);
    void _onKicked(const QString& channel, const QString& reason);
    void _onJoinFailed(const QString& channel, const QString& text, const QString& numeric);
    void _onInviteReceived(const QString& from, const QString& channel);
    void _onIRCOpIdentified();
    void _onLagUpdated(qint64 ms);
    void _onPokeReceived(const QString& nick);
    void _onKissReceived(const QString& nick);
    void _onActionReceived(const QString& kind, const QString& nick);
    void _onAwayStatusChanged(bool away, const std::optional<QString>& message);
    void _onHelpChannelJoined(const QString& channel);
    // The help assistant's dialog, welcoming the user to `channel`.
    void _showHelpChannelAssistantDialog(const QString& channel);
    void _onWerewolfChannelJoined(const QString& channel);
    // Leaving `channel` (kicked, refused): the next joined channel goes on
    // screen when `channel` was the one on screen.
    void _switchAwayFromChannel(const QString& channel);

    ProviderScope& _scope;
    IRCService& _irc;
    // The parts' interfaces, made first: the hub speaks through them.
    ChatHeaderState* _header = nullptr;
    ChatPanelsState* _panels = nullptr;
    ChatPickersState* _pickers = nullptr;
    MessageRowActionsState* _rowActions = nullptr;
    ChatTimelineState* _timeline = nullptr;
    ChatScreenActions* _actions = nullptr;
    ChatEventDialogsState* _eventDialogs = nullptr;
    VisibleMessagesModel _messages;
    ChatSidebars* _sidebars = nullptr;

    QString _conversation;
    QString _nick;
    QString _appVersionLabel;
    double _channelSidebarWidth = 220;
    double _userSidebarWidth = 290;
    bool _showChannelSidebar = true;
    bool _showUserSidebar = true;
    bool _scrolledAwayFromBottom = false;
    int _unseenMessageCount = 0;
    int _seenMessageCount = 0;
    std::optional<QString> _unseenCounterChannel;
    bool _showEmojiPicker = false;
    bool _showGifPicker = false;
    bool _showGiftPicker = false;
    QString _giftTargetNick;
    bool _showFormatToolbar = false;
    // The window is in front (the application is active); until the
    // application says otherwise it counts as in front.
    bool _windowActive = true;
    bool _exitDialogOpen = false;
    bool _searchDialogOpen = false;
    std::optional<QString> _deepLinkTarget;
    bool _deepLinkHighlight = false;
    // A newer jump ends the attempts of the one before.
    int _deepLinkGeneration = 0;
    int _backPressCount = 0;
    bool _initialJoinDone = false;
    bool _started = false;
    // The current conversation when the screen was built: the first join's.
    std::optional<QString> _channelAtStart;
    QHash<QString, QList<IRCMessage>> _preloadedHistory;
    std::optional<UserProfile> _userProfile;
    std::unique_ptr<ScheduledMessagesService> _scheduledMessagesService;
    std::unique_ptr<GlobalPointsService> _pointsService;
    // The process's voice rooms and radio (they outlive the screen).
    VoiceChannelService* _voiceChannels = nullptr;
    RadioService* _radio = nullptr;
    std::unique_ptr<Timer> _inactivityTimer;
    std::unique_ptr<Timer> _backPressTimer;
    ExitFunction _exit;
    std::shared_ptr<DisconnectRun> _disconnectRun;
    // Favourite message keys and local pin keys, hashed for the rows'
    // look-ups; rebuilt when their state entries change.
    QSet<QString> _favoriteMessageKeys;
    QSet<QString> _localPinKeys;
    int _messageActionsRevision = 0;
    bool _messageActionsBumpQueued = false;

    // Every registration of this screen on the engine, in the order made;
    // the tear-down removes each one.
    struct Registration {
        void (IRCService::*remove)(ListenerHandle);
        ListenerHandle handle;
    };
    std::vector<Registration> _registrations;
    std::unique_ptr<ChatScreenReactions> _reactions;
    // Made last, so they go first: they read the list and the counter.
    std::unique_ptr<MessageAreaState> _messageArea;
    std::unique_ptr<TopicBarState> _topicBar;
    // What the composer reaches of this screen; it outlives the composer.
    std::unique_ptr<ComposerHost> _composerHost;
    // Made last, so it goes first: it follows the conversation.
    std::unique_ptr<ChatComposer> _composer;
    std::unique_ptr<MessageSearchState> _search;
    std::unique_ptr<ConversationExportState> _exporter;
    ReactionPickerState* _reactionPicker = nullptr;
    ReplyDialogState* _replyDialog = nullptr;
    ThreadSheetState* _threadSheet = nullptr;
    std::unique_ptr<MessageActionDialogs> _messageDialogs;
    // Made last, so they go first: they follow the rows.
    std::unique_ptr<TranslateMessageDialogState> _translateDialog;
    std::unique_ptr<MessageTranslationLines> _translationLines;
};
