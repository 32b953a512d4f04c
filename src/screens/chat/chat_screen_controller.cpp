// Placeholder implementation: replaced by the real one. It keeps the chat
// screen's QML buildable and drawable: the conversation and the own nick
// follow their entries, the frame is always "chat", and the input does
// nothing beyond sending a typed line.
#include "screens/chat/chat_screen_controller.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "qml/my_app.h"
#include "services/irc/irc_service.h"
#include "services/scheduled_messages_service.h"
#include "utils/time_source.h"

#include <QVariantMap>

// Empty, but it has to be a complete type wherever the unique_ptr in _d creates or destroys it.
struct ChatScreenState::Private { };

namespace {

// All values travel under the same six keys, so the menu can read them from any item; a row
// without a subtitle carries an empty string.
QVariantMap menuRow(const QString& label, const QString& value, const QString& icon, const QString& subtitle = {},
                    bool danger = false)
{
    return QVariantMap {
        { QStringLiteral("kind"), QStringLiteral("item") },
        { QStringLiteral("label"), label },
        { QStringLiteral("subtitle"), subtitle },
        { QStringLiteral("value"), value },
        { QStringLiteral("icon"), icon },
        { QStringLiteral("danger"), danger },
    };
}

// Holds nothing but its kind, so a reader has to check "kind" before asking for a label or a
// value.
QVariantMap divider()
{
    return QVariantMap { { QStringLiteral("kind"), QStringLiteral("divider") } };
}

} // namespace

// Uses the root scope when there is one and otherwise starts the process to get it, then hands
// over to the constructor below.
ChatScreenState::ChatScreenState(QObject* parent)
    : ChatScreenState(ProviderScope::root() ? *ProviderScope::root() : MyApp::startProcess(), parent)
{
}

ChatScreenState::ChatScreenState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _d(std::make_unique<Private>())
{
    // Compares with the stored name first, so a provider change that leaves the name as it was
    // sends no signals. Having no current channel is stored as an empty string, which send and
    // start then treat as nothing to act on.
    const auto syncConversation = [this] {
        const QString name = _scope.read(currentChannelProvider).state().value_or(QString());
        if (name == _conversation)
            return;
        _conversation = name;
        emit conversationChanged();
        emit frameChanged();
    };
    // The menu is announced along with the nick because menuItems shows the profile row only while
    // the nick is not empty.
    const auto syncNick = [this] {
        const QString nick = _scope.read(currentNicknameProvider).state().value_or(QString());
        if (nick == _nick)
            return;
        _nick = nick;
        emit nickChanged();
        emit menuItemsChanged();
    };
    // With `this` as context the connections end together with the screen, so the captured pointer
    // is not used after it is gone.
    connect(&scope.read(currentChannelProvider), &NotifierBase::changed, this, syncConversation);
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, syncNick);
    // The connections report later changes only; these two calls pick up the values the providers
    // already hold.
    syncConversation();
    syncNick();
}

// Defaulted here rather than in the class, because destroying _d needs the full definition of
// Private.
ChatScreenState::~ChatScreenState() = default;

// " #Sala " becomes "#sala"; a name without a prefix gets none.
QString ChatScreenState::normalizeChannelName(const QString& name) { return name.trimmed().toLower(); }
// The given width is ignored: the pair is 220 and 290 for any window.
std::pair<double, double> ChatScreenState::sidebarWidthsFor(double) { return { 220, 290 }; }
// The same blue for any lag, with alpha 153 of 255, which is 60 % opaque.
QColor ChatScreenState::lagColorFor(std::optional<qint64>) { return QColor(0x21, 0x96, 0xF3, 153); }
int ChatScreenState::unreadBadgeCountFor(const QHash<QString, int>&, const QString&) { return 0; }
double ChatScreenState::textScaleFor(int) { return 1.0; }
QColor ChatScreenState::sidebarColorFor(const QColor& background) { return background; }

// Builds the rows top to bottom. Without a nick and without staff rights there are 13, three of
// them dividers; the nick adds the profile row at the top and staff adds two more, which makes 16.
// The value string of a row identifies the choice, while the label is only what is shown.
QVariantList ChatScreenState::menuItemsFor(bool hasNick, bool staff)
{
    QVariantList rows;
    if (hasNick)
        rows << menuRow(QStringLiteral("Mi Perfil"), QStringLiteral("profile"), QStringLiteral("person"));
    rows << menuRow(QStringLiteral("Asistente de voz"), QStringLiteral("voice"), QStringLiteral("mic")) << divider()
         << menuRow(QStringLiteral("Atención al usuario"), QStringLiteral("cau"), QStringLiteral("support_agent"))
         << menuRow(QStringLiteral("Servicios"), QStringLiteral("services"), QStringLiteral("miscellaneous_services"),
                    QStringLiteral("Nick, canal, IP virtual"))
         << menuRow(QStringLiteral("Ajustes Avanzados"), QStringLiteral("advanced"), QStringLiteral("tune"))
         << menuRow(QStringLiteral("Servidor / Red"), QStringLiteral("server"), QStringLiteral("dns"));
    // The staff rows come before the second divider, so they close the group that ends with the
    // server row.
    if (staff)
        rows << menuRow(QStringLiteral("Admin Staff"), QStringLiteral("staff_admin"), QStringLiteral("admin_panel_settings"))
             << menuRow(QStringLiteral("Menú IRCop"), QStringLiteral("ircop"), QStringLiteral("security"));
    // The exit row is the only one marked as dangerous, and the empty braces keep its subtitle
    // blank so that the flag can be passed.
    rows << divider() << menuRow(QStringLiteral("Ajustes Globales"), QStringLiteral("settings"), QStringLiteral("settings"))
         << menuRow(QStringLiteral("Limpiar caché"), QStringLiteral("cache"), QStringLiteral("cleaning_services"))
         << menuRow(QStringLiteral("Exportar conversación"), QStringLiteral("export"), QStringLiteral("download"))
         << menuRow(QStringLiteral("Créditos y Apoyos"), QStringLiteral("credits"), QStringLiteral("info_outline")) << divider()
         << menuRow(QStringLiteral("Salir"), QStringLiteral("exit"), QStringLiteral("exit_to_app"), {}, true);
    return rows;
}

QString ChatScreenState::view() const { return QStringLiteral("chat"); }
QString ChatScreenState::loadingName() const { return _conversation; }
// The comparison stops an echo: a field that writes back the text it was just given raises no
// further signal.
void ChatScreenState::setComposerText(const QString& text)
{
    if (text == _composerText)
        return;
    _composerText = text;
    emit composerTextChanged();
}
int ChatScreenState::unreadBadgeCount() const { return 0; }
QString ChatScreenState::unreadBadgeText() const { return {}; }
QString ChatScreenState::lagText() const { return QStringLiteral("..."); }
QColor ChatScreenState::lagColor() const { return lagColorFor(std::nullopt); }
// Staff is passed as false, so this list never holds the two staff rows; menuItemsFor gives them
// when asked directly.
QVariantList ChatScreenState::menuItems() const { return menuItemsFor(!_nick.isEmpty(), false); }
double ChatScreenState::textScale() const { return 1.0; }
double ChatScreenState::fontSizeFactor() const { return 1.0; }
// frameChanged is shared by both widths, both sidebar switches and a change of conversation, so
// whoever listens to it reads all of them again.
void ChatScreenState::setChannelSidebarWidth(double width)
{
    _channelSidebarWidth = width;
    emit frameChanged();
}
void ChatScreenState::setUserSidebarWidth(double width)
{
    _userSidebarWidth = width;
    emit frameChanged();
}
void ChatScreenState::setShowChannelSidebar(bool show)
{
    _showChannelSidebar = show;
    emit frameChanged();
}
void ChatScreenState::setShowUserSidebar(bool show)
{
    _showUserSidebar = show;
    emit frameChanged();
}
QColor ChatScreenState::sidebarColor() const { return QColor(Qt::gray); }
int ChatScreenState::userCount() const { return 0; }
void ChatScreenState::setScrolledAwayFromBottom(bool away) { _scrolledAwayFromBottom = away; }
void ChatScreenState::setShowEmojiPicker(bool show) { _showEmojiPicker = show; }
void ChatScreenState::setShowGifPicker(bool show) { _showGifPicker = show; }
void ChatScreenState::setShowGiftPicker(bool show) { _showGiftPicker = show; }
void ChatScreenState::setShowFormatToolbar(bool show) { _showFormatToolbar = show; }
QVariantList ChatScreenState::serverProfiles() const { return {}; }
QString ChatScreenState::currentServerProfileId() const { return {}; }

// Only the first call has an effect. The width is not used.
void ChatScreenState::start(double)
{
    if (_started)
        return;
    _started = true;
    // The conversation is read when the timer fires, not when it is set: if the user moves from
    // "#uno" to "#dos" during the delay, "#dos" is joined. An empty name or a private conversation
    // fails the '#' test and joins nothing.
    _scope.time().singleShot(kFirstJoinDelayMs, this, [this] {
        if (_conversation.startsWith(u'#'))
            _irc.joinChannel(_conversation);
    });
}

void ChatScreenState::joinChannel(const QString&, const QString&) { }
void ChatScreenState::retryChannelJoin() { }
void ChatScreenState::disconnect(const QString&) { }
void ChatScreenState::exitApplication() { }
void ChatScreenState::onBackPress() { }
void ChatScreenState::backExitDialogClosed(bool) { }
void ChatScreenState::chooseMenuItem(const QString&) { }
void ChatScreenState::closePrivateConversation() { }
void ChatScreenState::switchServer(const QString&) { }

// False means that nothing was sent, or is the service's own answer. Trimming serves only to
// detect a blank line; the text goes out with its spaces as typed.
bool ChatScreenState::send(const QString& text)
{
    if (_conversation.isEmpty() || text.trimmed().isEmpty())
        return false;
    // The first character picks the route: "#sala" goes out as a channel message, "ana" as a
    // private one.
    if (_conversation.startsWith(u'#'))
        return _irc.sendMessage(_conversation, text);
    return _irc.sendPrivateMessage(_conversation, text);
}

void ChatScreenState::openChannelList() { }
void ChatScreenState::openSearch() { }
void ChatScreenState::openFavorites() { }
void ChatScreenState::didChangeAppLifecycleState(Qt::ApplicationState) { }
