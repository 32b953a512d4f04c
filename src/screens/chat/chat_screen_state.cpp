#include "screens/chat/chat_screen_state.h"

#include "models/app_theme.h"
#include "platform/preference_store.h"
#include "providers/assistant_actions.h"
#include "providers/composer_preference_providers.h"
#include "providers/connect_sequence_provider.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_service_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_service_provider.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "providers/server_profile_providers.h"
#include "providers/service_providers.h"
#include "providers/stand_in_providers.h"
#include "providers/theme_provider.h"
#include "providers/update_check.h"
#include "providers/user_profile_provider.h"
#include "providers/voice_channel_provider.h"
#include "screens/chat/chat_screen_reactions.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/timeline/message_jumper.h"
#include "services/global_points_service.h"
#include "services/irc/irc_service.h"
#include "services/local_services.h"
#include "services/nick_service_lines.h"
#include "services/scheduled_messages_service.h"
#include "services/staff_gate.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

ChatMenuEntry menuItem(const QString& label, const QString& value, const QString& icon,
                       const QString& subtitle = QString(), bool danger = false)
{
    return { QStringLiteral("item"), label, subtitle, value, icon, danger };
}

ChatMenuEntry menuDivider()
{
    return { QStringLiteral("divider"), QString(), QString(), QString(), QString(), false };
}

void swallow(const char* what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        WL_DEBUG(lcUi) << "⚠️ [ChatScreen] " << what << ": " << e.what();
    } catch (...) {
        WL_DEBUG(lcUi) << "⚠️ [ChatScreen] " << what;
    }
}

// The composer's way into this screen.
class ScreenComposerHost final : public ComposerHost {
public:
    explicit ScreenComposerHost(ChatScreenState& chat)
        : _chat(chat)
    {
    }

    QString conversation() const override { return _chat.conversation(); }
    QString nick() const override { return _chat.nick(); }
    void showToast(const QString& text, int durationMs) override { emit _chat.toastRequested(text, durationMs); }
    void showSnackBar(const QString& text, int durationMs) override { emit _chat.snackBarRequested(text, durationMs); }

    bool panelShown(Panel panel) const override
    {
        switch (panel) {
        case Panel::EmojiPicker:
            return _chat.showEmojiPicker();
        case Panel::GifPicker:
            return _chat.showGifPicker();
        case Panel::FormatToolbar:
            return _chat.showFormatToolbar();
        }
        return false;
    }
    void setPanelShown(Panel panel, bool shown) override
    {
        switch (panel) {
        case Panel::EmojiPicker:
            _chat.setShowEmojiPicker(shown);
            break;
        case Panel::GifPicker:
            _chat.setShowGifPicker(shown);
            break;
        case Panel::FormatToolbar:
            _chat.setShowFormatToolbar(shown);
            break;
        }
    }
    double sidebarWidth(Sidebar sidebar) const override
    {
        return sidebar == Sidebar::Channels ? _chat.channelSidebarWidth() : _chat.userSidebarWidth();
    }
    void setSidebarWidth(Sidebar sidebar, double width) override
    {
        if (sidebar == Sidebar::Channels)
            _chat.setChannelSidebarWidth(width);
        else
            _chat.setUserSidebarWidth(width);
    }

    void joinChannel(const QString& name, const QString& key) override { _chat.joinChannel(name, key); }
    void disconnect(const QString& reason) override { _chat.disconnect(reason); }
    ScheduledMessagesService* scheduledMessages() const override { return _chat.scheduledMessagesService(); }
    void showChatStyleSheet() override { _chat.showChatStyleSheet(); }

private:
    ChatScreenState& _chat;
};

} // namespace

// A disconnect once started: callers that come while it runs wait for it
// instead of starting another one.
struct ChatScreenState::DisconnectRun {
    bool done = false;
    std::vector<std::function<void()>> finished;
};

// --- construction and tear-down -------------------------------------------------

ChatScreenState::ChatScreenState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _exit([](int status) { QCoreApplication::exit(status); })
{
    _initState();
}

void ChatScreenState::_initState()
{
    _header = new ChatHeaderState(*this);
    _panels = new ChatPanelsState(*this);
    _pickers = new ChatPickersState(*this);
    _rowActions = new MessageRowActionsState(*this);
    _timeline = new ChatTimelineState(*this, *_rowActions);
    _actions = new ChatScreenActions(*this);
    _eventDialogs = new ChatEventDialogsState(*this);
    // The favourites' jump is this screen's while it lives.
    if (auto* jumper = dynamic_cast<SelectConversationJumper*>(&_scope.read(messageJumperProvider)))
        jumper->setScreenJump(this, [this](const IRCMessage& message) { jumpToMessage(message); });
    auto& nickEntry = _scope.read(currentNicknameProvider);
    _nick = nickEntry.state().value_or(QString());
    connect(&nickEntry, &NotifierBase::changed, this, &ChatScreenState::_onNickEntryChanged);
    // A published colour that arrives later repaints the own avatar.
    connect(&_scope.read(remoteNickStylesProvider), &NotifierBase::changed, _header, &ChatHeaderState::ownAvatarColorChanged);

    _voiceChannels = &_scope.read(voiceChannelsProvider);
    swallow("sondeo de salas de voz", [this] { _voiceChannels->startPolling(); });

    // Started, not waited for; the screen works without any of them.
    swallow("notificaciones", [this] { _scope.read(notificationServiceProvider).initialize(); });
    _radio = &_scope.read(radioServiceProvider);
    swallow("radio", [this] { _radio->initialize(); });

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &ChatScreenState::didChangeAppLifecycleState);

    _inactivityTimer = _scope.time().createTimer();
    _inactivityTimer->setSingleShot(true);
    _inactivityTimer->setCallback([this] { _onInactivityReminder(); });
    _resetInactivityTimer();
    _backPressTimer = _scope.time().createTimer();
    _backPressTimer->setSingleShot(true);
    _backPressTimer->setCallback([this] { _backPressCount = 0; });

    _pointsService = std::make_unique<GlobalPointsService>(_scope.time());
    _pointsService->start();
    _scheduledMessagesService = std::make_unique<ScheduledMessagesService>(_scope.preferences(), _scope.schedulingTime(), &_irc);
    _scheduledMessagesService->onSend = ScheduledMessagesService::sendThrough(_irc);

    _irc.setDefaultAwayMessage(_scope.read(defaultAwayMessageProvider).state());

    _loadAppVersion();
    _initializeUserProfile();
    _reactions = std::make_unique<ChatScreenReactions>(static_cast<ChatReactionsHost&>(*this));
    _registerEngineCallbacks();

    // The state entries the screen shows.
    auto& current = _scope.read(currentChannelProvider);
    _channelAtStart = current.state();
    _conversation = current.state().value_or(QString());
    connect(&current, &NotifierBase::changed, this, &ChatScreenState::_onConversationChanged);
    connect(&_scope.read(connectionStatusProvider), &NotifierBase::changed, this, &ChatScreenState::viewChanged);
    connect(&_scope.read(unreadMessagesProvider), &NotifierBase::changed, _header, &ChatHeaderState::unreadBadgeChanged);
    connect(&_scope.read(lagProvider), &NotifierBase::changed, _header, &ChatHeaderState::lagChanged);
    connect(&_scope.read(chatFontSizeProvider), &NotifierBase::changed, this, &ChatScreenState::textScaleChanged);
    connect(&_scope.read(messageFormatPreferencesProvider), &NotifierBase::changed, this,
            &ChatScreenState::textScaleChanged);
    connect(&_scope.read(themeProvider), &NotifierBase::changed, _panels, &ChatPanelsState::sidebarColorChanged);
    connect(&_scope.read(channelsProvider), &NotifierBase::changed, _panels, &ChatPanelsState::userCountChanged);
    connect(&_scope.read(currentServerProfileProvider), &NotifierBase::changed, this,
            &ChatScreenState::currentServerProfileChanged);

    // The side panels: a tap on a channel joins it as the screen does, and
    // their feedback is the screen's snack bar.
    _sidebars = new ChatSidebars(_scope, this);
    _sidebars->channelTree()->setJoinHandler([this](const QString& name) { joinChannel(name); });
    connect(_sidebars, &ChatSidebars::snackBarRequested, this, &ChatScreenState::snackBarRequested);

    // The visible messages follow the message store from here on.
    PrivacyService& privacy = _scope.read(privacyServiceProvider);
    _messages.setSources(
        &_scope.read(messagesProvider), &_scope.time(),
        [privacy = QPointer<PrivacyService>(&privacy)](const QString& nick) { return privacy && privacy->isUserBlocked(nick); },
        [](const IRCMessage& message) { return isNickRegistrationMessage(message); });
    connect(&privacy, &PrivacyService::changed, &_messages, &VisibleMessagesModel::refresh);
    connect(&_messages, &VisibleMessagesModel::countChanged, this, &ChatScreenState::_updateUnseenCounter);
    // A private peer's spelling becomes known with his first line or when a
    // user list names him.
    const auto privateTitleMayChange = [this] {
        if (isPrivateConversation())
            emit _header->titleChanged();
    };
    connect(&_messages, &VisibleMessagesModel::countChanged, this, privateTitleMayChange);
    connect(&_scope.read(channelsProvider), &NotifierBase::changed, this, privateTitleMayChange);
    _showConversation();
    _updateUnseenCounter();
    _initMessageArea();
}

void ChatScreenState::_initMessageArea()
{
    _messageArea = std::make_unique<MessageAreaState>(_scope);
    _messageArea->rows()->setSource(&_messages, [this](int row) -> const IRCMessage* {
        return row >= 0 && row < _messages.rowCount() ? &_messages.messageAt(row) : nullptr;
    });
    // The list's scrolling moves the screen's new-message counter.
    _messageArea->setCounter({ [this] { return _scrolledAwayFromBottom; }, [this] { return _unseenMessageCount; },
                               [this] { setScrolledAwayFromBottom(true); }, [this] { setScrolledAwayFromBottom(false); } });
    _topicBar = std::make_unique<TopicBarState>(_scope);
    _composerHost = std::make_unique<ScreenComposerHost>(*this);
    _composer = std::make_unique<ChatComposer>(_scope, *_composerHost, this);
    connect(this, &ChatScreenState::conversationChanged, _composer.get(), &ChatComposer::conversationChanged);
    connect(_header, &ChatHeaderState::nickChanged, _composer.get(), &ChatComposer::ownNickChanged);
    connect(&_composer->commands(), &ComposerCommands::activity, this, &ChatScreenState::_resetInactivityTimer);
    _search = std::make_unique<MessageSearchState>(_scope);
    _exporter = std::make_unique<ConversationExportState>(_scope);
    connect(_exporter.get(), &ConversationExportState::snackBarRequested, this, &ChatScreenState::snackBarRequested);
    _messageDialogs = std::make_unique<MessageActionDialogs>(_scope, _irc);
    connect(_messageDialogs.get(), &MessageActionDialogs::snackBarRequested, this, &ChatScreenState::snackBarRequested);
    _initTranslation();
    // A cleared channel's preloaded lines go with its stored history.
    connect(_topicBar.get(), &TopicBarState::channelHistoryCleared, this, [this](const QString& channel) {
        _preloadedHistory.remove(channel);
        if (_conversation.toLower() == channel)
            _showConversation();
    });
    const auto follow = [this] {
        _messageArea->setConversation(_conversation);
        _topicBar->setConversation(_conversation);
    };
    connect(this, &ChatScreenState::conversationChanged, this, follow);
    follow();
    _initReplies();
    _initMessageActions();
    _registerShellHandlers();
}

// What the other features ask of this screen through the shell.
void ChatScreenState::_registerShellHandlers()
{
    shell::Router& router = _scope.read(shellRouterProvider);
    router.handleAlways<shell::ShowSnack>(this, [this](const shell::ShowSnack& r) {
        if (r.icon.isEmpty() && r.color.isEmpty())
            emit snackBarRequested(r.text, r.durationMs);
        else
            emit iconSnackBarRequested(r.text, r.durationMs, r.icon, r.color.isEmpty() ? QColor() : QColor(r.color));
    });
    router.handleAlways<shell::ShowToast>(this, [this](const shell::ShowToast& r) { emit toastRequested(r.text, r.durationMs); });
    router.handleAlways<shell::JoinChannel>(this, [this](const shell::JoinChannel& r) { joinChannel(r.name); });
    router.handleAlways<shell::OpenPrivateConversation>(
        this, [this](const shell::OpenPrivateConversation& r) { _sidebars->channelTree()->openPrivateMessage(r.nick); });
    router.handleAlways<shell::ReplaceComposerText>(
        this, [this](const shell::ReplaceComposerText& r) { _composer->replaceText(r.text); });
    router.handleAlways<shell::StartVoiceMessage>(this, [this](const auto&) { _composer->chooseCall(QStringLiteral("voice")); });
    router.handleAlways<shell::ConfirmClearChannelHistory>(
        this, [this](const shell::ConfirmClearChannelHistory& r) { _topicBar->requestClearChannelHistory(r.channel); });
    router.handleAlways<shell::OpenGiftPicker>(this, [this](const shell::OpenGiftPicker& r) {
        // The gift picker takes the place of the emoji and GIF pickers.
        setShowEmojiPicker(false);
        setShowGifPicker(false);
        setGiftTargetNick(r.nick);
        setShowGiftPicker(true);
    });
    router.handleAlways<shell::CloseGiftPicker>(this, [this](const auto&) { setShowGiftPicker(false); });
}

ChatScreenState::~ChatScreenState()
{
    _scope.read(shellRouterProvider).release(this);
    _inactivityTimer.reset();
    _backPressTimer.reset();
    swallow("radio", [this] { _radio->stop(); });
    swallow("salas de voz", [this] {
        if (_voiceChannels->joinedRoom() && !_nick.isEmpty())
            _voiceChannels->leaveRoom(_nick);
        _voiceChannels->stopPolling();
    });
    _pointsService->dispose();
    _scheduledMessagesService->dispose();
    _removeEngineCallbacks();
}

void ChatScreenState::_registerEngineCallbacks()
{
    const auto keep = [this](void (IRCService::*remove)(ListenerHandle), ListenerHandle handle) {
        _registrations.push_back({ remove, handle });
    };
    IRCService& irc = _irc;
    keep(&IRCService::removeTypingListener,
         irc.addTypingListener([this](const QString& c, const QString& n, bool t) { _onUserTypingEvent(c, n, t); }, this));
    keep(&IRCService::removeAvatarChangedListener,
         irc.addAvatarChangedListener([this](const QString& nick) { _onRemoteAvatarChanged(nick); }, this));

    keep(&IRCService::removeUserListListener,
         irc.addUserListListener([this](const QString& c) { _onUserListChanged(c); }, this));
    keep(&IRCService::removeTopicListener, irc.addTopicListener([this](const QString& c) { _onTopicChanged(c); }, this));
    keep(&IRCService::removeMessageListener,
         irc.addMessageListener([this](const IRCMessage& m) { _onMessageReceived(m); }, this));
    keep(&IRCService::removeConnectionListener,
         irc.addConnectionListener([this] { _onIrcConnectedForNickStatusCheck(); }, this));
    if (irc.isConnected())
        _onIrcConnectedForNickStatusCheck();
    keep(&IRCService::removeNickChangeListener,
         irc.addNickChangeListener([this](const QString& nick) { _onNickChanged(nick); }, this));
    keep(&IRCService::removeKickListener,
         irc.addKickListener([this](const QString& c, const QString& r) { _onKicked(c, r); }, this));
    keep(&IRCService::removeJoinFailListener,
         irc.addJoinFailListener(
             [this](const QString& c, const QString& t, const QString& n) { _onJoinFailed(c, t, n); }, this));
    keep(&IRCService::removeInviteListener,
         irc.addInviteListener([this](const QString& from, const QString& c) { _onInviteReceived(from, c); }, this));
    keep(&IRCService::removeIRCOpListener, irc.addIRCOpListener([this] { _onIRCOpIdentified(); }, this));
    keep(&IRCService::removeLagListener, irc.addLagListener([this](qint64 ms) { _onLagUpdated(ms); }, this));

    keep(&IRCService::removePokeListener, irc.addPokeListener([this](const QString& n) { _onPokeReceived(n); }, this));
    keep(&IRCService::removeKissListener, irc.addKissListener([this](const QString& n) { _onKissReceived(n); }, this));
    // After _onMessageReceived, which sees the same lines first.
    keep(&IRCService::removeMessageListener,
         irc.addMessageListener([this](const IRCMessage& m) { _onGiftLine(m); }, this));
    keep(&IRCService::removeActionListener,
         irc.addActionListener([this](const QString& kind, const QString& n) { _onActionReceived(kind, n); }, this));
    keep(&IRCService::removeAwayStatusListener,
         irc.addAwayStatusListener(
             [this](bool away, const std::optional<QString>& message) { _onAwayStatusChanged(away, message); }, this));
    // The connection log takes the engine's lines itself from its first read.
    _scope.read(debugLogProvider);
    keep(&IRCService::removeHelpChannelJoinListener,
         irc.addHelpChannelJoinListener([this](const QString& c) { _onHelpChannelJoined(c); }, this));
    keep(&IRCService::removeWerewolfChannelJoinListener,
         irc.addWerewolfChannelJoinListener([this](const QString& c) { _onWerewolfChannelJoined(c); }, this));
}

void ChatScreenState::_removeEngineCallbacks()
{
    for (const Registration& r : _registrations)
        (_irc.*r.remove)(r.handle);
    _registrations.clear();
}

// --- start-up -----------------------------------------------------------------------------------

void ChatScreenState::_loadAppVersion()
{
    const QString version = QCoreApplication::applicationVersion().trimmed();
    const QString label = version.isEmpty() ? QString() : QStringLiteral("v") + version;
    if (label == _appVersionLabel)
        return;
    _appVersionLabel = label;
    emit _header->appVersionLabelChanged();
}

void ChatScreenState::_initializeUserProfile()
{
    const QString nick = _nick.trimmed();
    if (nick.isEmpty())
        return;
    const QPointer<ChatScreenState> self(this);
    const auto install = [self, nick](const std::optional<UserProfile>& stored) {
        if (!self)
            return;
        self->_userProfile = stored ? *stored
                                    : UserProfile(nick, self->_irc.isIRCOp() ? UserRole::ircop : UserRole::user);
        self->_scope.read(currentUserProfileProvider).set(self->_userProfile);
    };
    try {
        VideoDatabaseService::instance().getUserProfile(install);
    } catch (...) {
        install(std::nullopt);
    }
}

// --- application lifecycle and inactivity ------------------------------------------------

void ChatScreenState::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    _windowActive = state == Qt::ApplicationActive;
    switch (state) {
    case Qt::ApplicationActive:
        _resetInactivityTimer();
        break;
    case Qt::ApplicationInactive:
    case Qt::ApplicationSuspended:
        // Armed again when the application comes back or the user sends.
        _inactivityTimer->stop();
        break;
    case Qt::ApplicationHidden:
        break;
    }
}

void ChatScreenState::_resetInactivityTimer()
{
    _inactivityTimer->stop();
    _inactivityTimer->start(kInactivityMs);
}

void ChatScreenState::_onInactivityReminder()
{
    emit snackBarRequested(kInactivityText, kInactivitySnackMs);
    _resetInactivityTimer();
}

bool ChatScreenState::isPrivateConversation() const
{
    return !_conversation.isEmpty() && !_irc.isChannelName(_conversation);
}

bool ChatScreenState::isChannelConversation() const { return _irc.isChannelName(_conversation); }

// --- pure decisions ------------------------------------------------------------------------

QString ChatScreenState::normalizeChannelName(const QString& name, QStringView chanTypes)
{
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n = n.mid(1).trimmed();
    if (n.isEmpty())
        return QString();
    return irc::withChannelPrefix(irc::withSinglePrefix(n, chanTypes), chanTypes).toLower();
}

std::pair<double, double> ChatScreenState::sidebarWidthsFor(double windowWidth)
{
    if (windowWidth < 600)
        return { 180, 280 };
    if (windowWidth < 900)
        return { 200, 300 };
    if (windowWidth < 1200)
        return { 220, 330 };
    return { 250, 360 };
}

QColor ChatScreenState::lagColorFor(std::optional<qint64> lagMs)
{
    if (!lagMs)
        return QColor(0x21, 0x96, 0xF3, 153); // 60 %
    if (*lagMs < 100)
        return QColor(0xFF4CAF50);
    if (*lagMs < 300)
        return QColor(0xFFFFEB3B);
    if (*lagMs < 500)
        return QColor(0xFFFF9800);
    return QColor(0xFFF44336);
}

int ChatScreenState::unreadBadgeCountFor(const QHash<QString, int>& unread, const QString& current)
{
    const QString key = current.toLower();
    int count = 0;
    for (auto it = unread.cbegin(); it != unread.cend(); ++it)
        if (it.value() > 0 && it.key().toLower() != key)
            ++count;
    return count;
}

double ChatScreenState::textScaleFor(int index)
{
    static constexpr double kScales[] { 0.85, 1.0, 1.15, 1.3 };
    return index >= 0 && index < 4 ? kScales[index] : 1.0;
}

QColor ChatScreenState::sidebarColorFor(const QColor& background)
{
    const QRgb b = background.rgba();
    const double luminance = AppTheme::relativeLuminance(b);
    // A luminance that cannot be computed counts as light.
    const int target = std::isnan(luminance) || luminance >= 0.5 ? 0 : 255;
    const auto mix = [](int from, int to) { return qBound(0, qRound(from + (to - from) * 0.08), 255); };
    return QColor(mix(qRed(b), target), mix(qGreen(b), target), mix(qBlue(b), target), mix(qAlpha(b), 255));
}

QList<ChatMenuEntry> ChatScreenState::menuItemsFor(bool hasNick, bool staff)
{
    QList<ChatMenuEntry> rows;
    if (hasNick)
        rows << menuItem(QStringLiteral("Mi Perfil"), QStringLiteral("profile"), QStringLiteral("person"));
    rows << menuItem(QStringLiteral("Asistente de voz"), QStringLiteral("voice"), QStringLiteral("record_voice_over"));
    rows << menuDivider();
    rows << menuItem(QStringLiteral("Atención al usuario"), QStringLiteral("cau"), QStringLiteral("support_agent"));
    rows << menuItem(QStringLiteral("Servicios"), QStringLiteral("services"), QStringLiteral("miscellaneous_services"),
                     QStringLiteral("Nick, canal, IP virtual"));
    rows << menuItem(QStringLiteral("Ajustes Avanzados"), QStringLiteral("advanced"), QStringLiteral("tune"));
    rows << menuItem(QStringLiteral("Servidor / Red"), QStringLiteral("server"), QStringLiteral("dns"));
    if (staff) {
        rows << menuItem(QStringLiteral("Admin Staff"), QStringLiteral("staff_admin"),
                         QStringLiteral("admin_panel_settings"));
        rows << menuItem(QStringLiteral("Menú IRCop"), QStringLiteral("ircop"), QStringLiteral("security"));
    }
    rows << menuDivider();
    rows << menuItem(QStringLiteral("Ajustes Globales"), QStringLiteral("settings"), QStringLiteral("settings"));
    rows << menuItem(QStringLiteral("Limpiar caché"), QStringLiteral("cache"), QStringLiteral("cleaning_services"));
    rows << menuItem(QStringLiteral("Exportar conversación"), QStringLiteral("export"), QStringLiteral("file_download"));
    rows << menuItem(QStringLiteral("Créditos y Apoyos"), QStringLiteral("credits"), QStringLiteral("info"));
    rows << menuDivider();
    rows << menuItem(QStringLiteral("Salir"), QStringLiteral("exit"), QStringLiteral("exit_to_app"), QString(), true);
    return rows;
}

// --- properties ------------------------------------------------------------------------------

QString ChatScreenState::view() const
{
    if (_scope.read(connectionStatusProvider).state() || _irc.isConnected())
        return QStringLiteral("chat");
    if (!_conversation.isEmpty() || _initialJoinDone)
        return QStringLiteral("loading");
    return QStringLiteral("login");
}

QString ChatScreenState::loadingName() const
{
    if (view() != QLatin1String("loading"))
        return QString();
    return _conversation.isEmpty() ? kConnectingName : _conversation;
}

int ChatScreenState::unreadBadgeCount() const
{
    return unreadBadgeCountFor(_scope.read(unreadMessagesProvider).state(), _conversation);
}

QString ChatScreenState::unreadBadgeText() const
{
    const int count = unreadBadgeCount();
    if (count <= 0)
        return QString();
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QString ChatScreenState::lagText() const
{
    const std::optional<qint64>& lag = _scope.read(lagProvider).state();
    return lag ? QString::number(*lag) + QStringLiteral("ms") : QStringLiteral("...");
}

QColor ChatScreenState::lagColor() const
{
    return lagColorFor(_scope.read(lagProvider).state());
}

QList<ChatMenuEntry> ChatScreenState::menuItems() const
{
    return menuItemsFor(!_nick.isEmpty(), _isStaff());
}

bool ChatScreenState::_isStaff() const
{
    return isAuthorizedStaffNick(_nick.isEmpty() ? std::nullopt : std::optional<QString>(_nick));
}

double ChatScreenState::textScale() const
{
    return textScaleFor(_scope.read(chatFontSizeProvider).state());
}

double ChatScreenState::fontSizeFactor() const
{
    const MessageFormatPreferences& prefs = _scope.read(messageFormatPreferencesProvider).state();
    const bool isPrivate = !_conversation.isEmpty() && !_irc.isChannelName(_conversation);
    return (isPrivate ? prefs.privateFontSize : prefs.channelFontSize) / 15.0;
}

void ChatScreenState::setChannelSidebarWidth(double width)
{
    if (width == _channelSidebarWidth)
        return;
    _channelSidebarWidth = width;
    emit _panels->frameChanged();
}

void ChatScreenState::setUserSidebarWidth(double width)
{
    if (width == _userSidebarWidth)
        return;
    _userSidebarWidth = width;
    emit _panels->frameChanged();
}

void ChatScreenState::setShowChannelSidebar(bool show)
{
    if (show == _showChannelSidebar)
        return;
    _showChannelSidebar = show;
    emit _panels->frameChanged();
}

void ChatScreenState::setShowUserSidebar(bool show)
{
    if (show == _showUserSidebar)
        return;
    _showUserSidebar = show;
    emit _panels->frameChanged();
}

QColor ChatScreenState::sidebarColor() const
{
    return sidebarColorFor(QColor::fromRgba(_scope.read(themeProvider).state().background()));
}

const IRCChannel* ChatScreenState::_getChannelDataFor(const QString& conversation) const
{
    if (conversation.isEmpty())
        return nullptr;
    for (const auto& [key, channel] : _irc.conversations().conversations())
        if (key.compare(conversation, Qt::CaseInsensitive) == 0)
            return &channel;
    return nullptr;
}

int ChatScreenState::userCount() const
{
    if (!isChannelConversation())
        return 0;
    const IRCChannel* channel = _getChannelDataFor(_conversation);
    return channel ? int(channel->users().size()) : 0;
}

void ChatScreenState::setScrolledAwayFromBottom(bool away)
{
    if (away == _scrolledAwayFromBottom)
        return;
    const auto before = std::pair(_scrolledAwayFromBottom, _unseenMessageCount);
    _scrolledAwayFromBottom = away;
    // Back at the newest message: everything has been seen.
    if (!away)
        _unseenMessageCount = 0;
    _countUnseen();
    if (before != std::pair(_scrolledAwayFromBottom, _unseenMessageCount))
        emit _timeline->unseenChanged();
}

void ChatScreenState::_updateUnseenCounter()
{
    const auto before = std::pair(_scrolledAwayFromBottom, _unseenMessageCount);
    _countUnseen();
    if (before != std::pair(_scrolledAwayFromBottom, _unseenMessageCount))
        emit _timeline->unseenChanged();
}

void ChatScreenState::_countUnseen()
{
    // A new conversation starts at its newest message.
    const QString key = _conversation.toLower();
    if (_unseenCounterChannel != key) {
        _unseenCounterChannel = key;
        _scrolledAwayFromBottom = false;
        _unseenMessageCount = 0;
    }
    // While away the baseline stays; lines beyond it are the unseen ones.
    const int count = _messages.rowCount();
    if (!_scrolledAwayFromBottom)
        _seenMessageCount = count;
    else if (count > _seenMessageCount)
        _unseenMessageCount = count - _seenMessageCount;
}

void ChatScreenState::setShowEmojiPicker(bool show)
{
    if (show == _showEmojiPicker)
        return;
    _showEmojiPicker = show;
    emit _pickers->pickersChanged();
}

void ChatScreenState::setShowGifPicker(bool show)
{
    if (show == _showGifPicker)
        return;
    _showGifPicker = show;
    emit _pickers->pickersChanged();
}

void ChatScreenState::setShowGiftPicker(bool show)
{
    if (show == _showGiftPicker)
        return;
    _showGiftPicker = show;
    emit _pickers->pickersChanged();
}

void ChatScreenState::setGiftTargetNick(const QString& nick)
{
    if (nick == _giftTargetNick)
        return;
    _giftTargetNick = nick;
    emit _pickers->pickersChanged();
}

void ChatScreenState::setShowFormatToolbar(bool show)
{
    if (show == _showFormatToolbar)
        return;
    _showFormatToolbar = show;
    emit _pickers->pickersChanged();
}

QList<ServerProfileEntry> ChatScreenState::serverProfiles() const
{
    QList<ServerProfileEntry> rows;
    for (const ServerProfile& p : _scope.read(serverProfilesProvider).state())
        rows << ServerProfileEntry { p.id(), p.label(), p.useTls() };
    return rows;
}

QString ChatScreenState::currentServerProfileId() const
{
    const std::optional<ServerProfile>& profile = _scope.read(currentServerProfileProvider).state();
    return profile ? profile->id() : QString();
}

// --- the conversation on screen -------------------------------------------------------------

void ChatScreenState::_onConversationChanged()
{
    const QString next = _scope.read(currentChannelProvider).state().value_or(QString());
    if (next == _conversation)
        return;
    const QString previous = _conversation;
    if (_irc.isChannelName(next))
        swallow("historial inicial", [this, next] { _scope.read(messagesProvider).ensureInitialHistory(next); });
    // The composer keeps a draft per conversation; the first selection
    // keeps whatever it holds.
    _composer->switchConversation(previous, next);
    _conversation = next;
    // What comes on screen is read, however it got there (a tap, /part or
    // a kick moving on, a closed conversation): no stale badge stays on it.
    if (!next.isEmpty())
        _scope.read(unreadMessagesProvider).markAsRead(next);
    _showConversation();
    _updateUnseenCounter();
    emit conversationChanged();
    emit _header->titleChanged();
    emit viewChanged();
    emit _header->unreadBadgeChanged();
    emit textScaleChanged();
    emit _panels->frameChanged();
    emit _panels->userCountChanged();
}

QString ChatScreenState::title() const
{
    if (_conversation.isEmpty())
        return kNoConversationTitle;
    if (!isPrivateConversation())
        return _conversation;
    return _sidebars ? _sidebars->channelTree()->displayNickFor(_conversation) : _conversation;
}

void ChatScreenState::_showConversation()
{
    _messages.setConversation(_conversation, _preloadedHistory.value(_conversation.toLower()));
}

QColor ChatScreenState::ownAvatarColor() const
{
    return _nick.isEmpty() ? QColor() : displayColorForNick(_nick, _scope);
}

void ChatScreenState::_onNickEntryChanged()
{
    const QString nick = _scope.read(currentNicknameProvider).state().value_or(QString());
    if (nick == _nick)
        return;
    _nick = nick;
    emit _header->nickChanged();
    emit _header->ownAvatarColorChanged();
    emit _header->menuItemsChanged();
}

// --- joining ----------------------------------------------------------------------------------

void ChatScreenState::start(double windowWidth)
{
    if (_started)
        return;
    _started = true;
    const auto [channelWidth, userWidth] = sidebarWidthsFor(windowWidth);
    _channelSidebarWidth = channelWidth;
    _userSidebarWidth = userWidth;
    emit _panels->frameChanged();

    const QString channel = _channelAtStart && !_channelAtStart->isEmpty() ? *_channelAtStart : kDefaultChannel;
    _scope.time().singleShot(kFirstJoinDelayMs, this, [this, channel] {
        if (_initialJoinDone)
            return;
        _setInitialJoinDone();
        _joinChannel(channel);
        _joinHandedOverChannels(normalizeChannelName(channel, _irc.chanTypes()));
    });
}

// The channels a server switch handed over were open on the old server: they
// are joined here too (the one on screen was joined above). The engine only
// keeps them for joining again after a lost connection, which a fresh login
// never goes through. The hand-over is used up: a later login starts from
// what it is handed then.
void ChatScreenState::_joinHandedOverChannels(const QString& onScreen)
{
    auto& handedOver = _scope.read(autoJoinChannelsProvider);
    const QStringList names = handedOver.state();
    if (names.isEmpty())
        return;
    handedOver.set({});
    for (const QString& name : names) {
        const QString channel = normalizeChannelName(name, _irc.chanTypes());
        if (channel.isEmpty() || channel == onScreen || _irc.isChannelJoined(channel))
            continue;
        _irc.joinChannel(channel);
    }
}

void ChatScreenState::_setInitialJoinDone()
{
    _initialJoinDone = true;
    emit viewChanged();
}

void ChatScreenState::joinChannel(const QString& name, const QString& key)
{
    _joinChannel(name, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
}

void ChatScreenState::_joinChannel(const QString& name, const std::optional<QString>& key)
{
    const QString channel = normalizeChannelName(name, _irc.chanTypes());
    if (channel.isEmpty())
        return;
    auto& current = _scope.read(currentChannelProvider);
    auto& last = _scope.read(lastChannelProvider);
    auto& recent = _scope.read(recentChannelsProvider);
    auto& channels = _scope.read(channelsProvider);

    // Already in: only put it on screen.
    if (_irc.isChannelJoined(channel)) {
        current.set(channel);
        last.set(channel);
        recent.addRecent(channel);
        channels.updateChannels();
        return;
    }

    // A record left from a failed or lost join would hide the new one.
    if (_irc.conversations().contains(channel))
        _irc.abandonLocalChannel(channel);
    _irc.joinChannel(channel, key);
    // Preloaded before the channel goes on screen, so the list is built once.
    _loadHistoryIfNeeded(channel);
    current.set(channel);
    last.set(channel);
    recent.addRecent(channel);
    _scope.read(unreadMessagesProvider).markAsRead(channel);
    channels.updateChannels();
    // What the JOIN brings (names, topic) arrives meanwhile.
    for (const qint64 delay : { kRefreshAfterJoinMs, kSecondRefreshAfterJoinMs })
        _scope.time().singleShot(delay, this, [this] { _scope.read(channelsProvider).updateChannels(); });
}

void ChatScreenState::_loadHistoryIfNeeded(const QString& conversation)
{
    const QString key = conversation.toLower();
    if (_preloadedHistory.contains(key))
        return;
    QList<IRCMessage> earlier;
    if (_irc.isChannelName(conversation)) {
        for (const IRCMessage& m : _scope.read(messagesProvider).state())
            if (m.channel().toLower() == key)
                earlier.append(m);
        std::stable_sort(earlier.begin(), earlier.end(),
                         [](const IRCMessage& a, const IRCMessage& b) { return a.time() < b.time(); });
        if (earlier.size() > kPreloadLimit)
            earlier = earlier.mid(earlier.size() - kPreloadLimit);
    }
    _preloadedHistory.insert(key, earlier);
    if (key == _conversation.toLower())
        _showConversation();
}

void ChatScreenState::retryChannelJoin()
{
    const QString current = _scope.read(currentChannelProvider).state().value_or(QString());
    if (current.isEmpty())
        return;
    _scope.read(channelsProvider).updateChannels();
    _joinChannel(current);
}

// --- leaving --------------------------------------------------------------------------------

void ChatScreenState::disconnect(const QString& reason)
{
    _disconnect(reason, {});
}

void ChatScreenState::exitApplication()
{
    DisconnectPlan plan;
    plan.finished = [exit = _exit] {
        if (exit)
            exit(0);
    };
    _disconnect(kDefaultQuitReason, std::move(plan));
}

void ChatScreenState::_disconnect(const QString& reason, DisconnectPlan plan)
{
    if (_disconnectRun) {
        if (plan.finished)
            _disconnectRun->finished.push_back(std::move(plan.finished));
        return;
    }
    auto run = std::make_shared<DisconnectRun>();
    if (plan.finished)
        run->finished.push_back(std::move(plan.finished));
    _disconnectRun = run;

    auto& current = _scope.read(currentChannelProvider);
    if (current.state() && !current.state()->isEmpty())
        _scope.read(lastChannelProvider).set(*current.state());
    swallow("historial del servicio de nicks", [this] { _scope.read(messagesProvider).clearNickServHistory(); });

    // The rest runs once the engine has let go of its connection, whether
    // or not this screen is still there by then; the scope outlives both.
    ProviderScope* scope = &_scope;
    const QPointer<ChatScreenState> self(this);
    auto rest = [scope, self, run, keepAutoReconnect = plan.keepAutoReconnect,
                 afterRelease = std::move(plan.afterRelease)](std::optional<AsyncError>) {
        scope->read(currentNicknameProvider).set(std::nullopt);
        scope->read(currentChannelProvider).set(std::nullopt);
        swallow("preferencia de reconexión", [scope, keepAutoReconnect] {
            scope->preferences().setBool(kAutoReconnectKey, keepAutoReconnect);
        });
        if (afterRelease)
            swallow("conexión al nuevo servidor", [scope, &afterRelease] { afterRelease(*scope); });
        run->done = true;
        if (self) {
            // A later request is a new one.
            if (self->_disconnectRun == run)
                self->_disconnectRun.reset();
            emit self->loginRequested();
        }
        const auto finished = std::move(run->finished);
        run->finished.clear();
        for (const auto& f : finished)
            f();
    };
    try {
        _irc.disconnect(reason, rest);
    } catch (...) {
        // Should the engine fail, the login is reached all the same.
        WL_DEBUG(lcUi) << "⚠️ [ChatScreen] Error desconectando";
        if (!run->done)
            rest(std::nullopt);
    }
}

void ChatScreenState::switchServer(const QString& profileId)
{
    std::optional<ServerProfile> chosen;
    for (const ServerProfile& p : _scope.read(serverProfilesProvider).state())
        if (p.id() == profileId)
            chosen = p;
    if (!chosen)
        return;

    ServerSwitchTarget target;
    target.profile = *chosen;
    target.nick = _scope.read(currentNicknameProvider).state().value_or(QString());
    target.channel = _scope.read(currentChannelProvider).state().value_or(QString());
    QStringList openChannels;
    for (const auto& [key, channel] : _scope.read(channelsProvider).state())
        if (_irc.isChannelName(key))
            openChannels << key;

    _scope.read(currentServerProfileProvider).setServerProfile(*chosen);
    // The new connect starts once the disconnect has let go of the old one
    // and cleared the session; the login screen that follows shows it.
    DisconnectPlan plan;
    plan.keepAutoReconnect = true;
    const bool currentIsChannel = _irc.isChannelName(target.channel);
    plan.afterRelease = [target, currentIsChannel, openChannels](ProviderScope& scope) {
        // The open channels are joined again on the new server.
        if (!openChannels.isEmpty())
            scope.read(autoJoinChannelsProvider).set(openChannels);
        if (currentIsChannel)
            scope.read(lastChannelProvider).set(target.channel);
        startServerSwitchConnect(scope, target);
    };
    _disconnect(kDefaultQuitReason, std::move(plan));
}

// --- back action, menus, header --------------------------------------------------------------

void ChatScreenState::onBackPress()
{
    if (_showEmojiPicker || _showGifPicker || _showGiftPicker || _showFormatToolbar) {
        _showEmojiPicker = _showGifPicker = _showGiftPicker = _showFormatToolbar = false;
        emit _pickers->pickersChanged();
        return;
    }
    if (_conversation.isEmpty()) {
        _backPressTimer->stop();
        if (++_backPressCount >= 2) {
            _backPressCount = 0;
            disconnect();
            return;
        }
        emit snackBarRequested(kBackAgainText, kBackSnackMs);
        _backPressTimer->start(kBackPressWindowMs);
        return;
    }
    if (_exitDialogOpen)
        return;
    _exitDialogOpen = true;
    emit exitDialogOpenChanged();
    emit backExitDialogRequested();
}

void ChatScreenState::backExitDialogClosed(bool leave)
{
    if (_exitDialogOpen) {
        _exitDialogOpen = false;
        emit exitDialogOpenChanged();
    }
    if (leave)
        disconnect();
}

void ChatScreenState::chooseMenuItem(const QString& value)
{
    if (value == QLatin1String("exit")) {
        emit exitDialogRequested();
    } else if (value == QLatin1String("server")) {
        emit serverSwitchDialogRequested();
    } else if (value == QLatin1String("credits")) {
        emit creditsDialogRequested();
    } else if (value == QLatin1String("settings")) {
        handlePreferences();
    } else if (value == QLatin1String("export")) {
        handleExportLogs();
    } else if (value == QLatin1String("ircop")) {
        _showIRCOpMenu();
    } else if (value == QLatin1String("services")) {
        _showServicesMenu();
    } else if (value == QLatin1String("advanced")) {
        _showAdvancedSettingsDialog();
    } else if (value == QLatin1String("cau")) {
        _showSupportDialog();
    } else if (value == QLatin1String("staff_admin")) {
        emit staffAdminRequested();
    } else if (value == QLatin1String("voice")) {
        _scope.read(assistantActionsProvider).showVoiceAssistantDialog(QString());
    } else if (value == QLatin1String("cache")) {
        support::_checkForUpdates(_scope);
        emit coloredSnackBarRequested(
            support::kCheckingUpdatesText, support::kCheckingUpdatesSnackMs, support::kCheckingUpdatesColor);
    } else if (value == QLatin1String("profile")) {
        openOwnProfileMenu();
    } else {
        // A row this screen does not know: the person is told rather than left waiting.
        _showNotAvailableYet();
    }
}

void ChatScreenState::openOwnProfileMenu()
{
    // Without the profile views in place, or before the own nick is known, there is nothing to
    // open.
    _scope.read(shellRouterProvider).request(shell::OpenProfileMenu { _nick });
}

void ChatScreenState::openChannelList() { handleChannelList(); }

void ChatScreenState::openSearch() { handleFind(); }

void ChatScreenState::_showNotAvailableYet()
{
    _scope.read(shellRouterProvider).answerUnavailable();
}

void ChatScreenState::_showSupportDialog()
{
    _scope.read(shellRouterProvider).request(shell::OpenSupportCentre {});
}

void ChatScreenState::_showIRCOpMenu()
{
    // Without the operator views in place there is nothing to open.
    _scope.read(shellRouterProvider).request(shell::OpenIrcOpMenu {});
}

void ChatScreenState::_showServicesMenu()
{
    _scope.read(shellRouterProvider).request(shell::OpenServicesMenu {});
}

void ChatScreenState::_showAdvancedSettingsDialog()
{
    _scope.read(shellRouterProvider).request(shell::OpenAdvancedSettings {});
}

void ChatScreenState::openFavorites()
{
    _sidebars->channelTree()->openFavorites();
}

void ChatScreenState::closePrivateConversation()
{
    if (!isPrivateConversation())
        return;
    const QString conversation = _conversation;
    _irc.removePrivateConversation(conversation);
    _scope.read(unreadMessagesProvider).markAsRead(conversation);
    _scope.read(channelsProvider).updateChannels();
    _scope.read(recentChannelsProvider).removeRecent(conversation);
    auto& current = _scope.read(currentChannelProvider);
    // The next conversation is the one opened first, not the first by name.
    const QStringList left = _irc.conversations().keysInOpenOrder();
    if (left.isEmpty()) {
        current.set(std::nullopt);
        return;
    }
    const QString first = left.constFirst();
    current.set(first);
    _scope.read(lastChannelProvider).set(first);
}

bool ChatScreenState::send(const QString& text)
{
    if (_conversation.isEmpty() || text.trimmed().isEmpty())
        return false;
    return _composer->send(text);
}

// --- engine events ------------------------------------------------------------------------------

void ChatScreenState::_onIrcConnectedForNickStatusCheck()
{
    _scope.read(shellRouterProvider).offer(shell::ServerConnected {});
}

// Any nick the server makes an operator hears of it, staff or not: the
// allow-list only decides which tools the interface offers.
void ChatScreenState::_onIRCOpIdentified()
{
    emit iconSnackBarRequested(kIRCOpIdentifiedText, kIRCOpIdentifiedSnackMs, QStringLiteral("admin_panel_settings"),
                               QColor(0xFF, 0x98, 0x00));
}
