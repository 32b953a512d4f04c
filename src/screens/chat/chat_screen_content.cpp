/*
 * Collects the settings a message's content depends on and routes taps on links. contentInputs
 * reads the providers afresh on each call and buildMessageContent passes the result straight on,
 * so a plan reflects the nick, theme and emoji size of that moment and has to be built again after
 * a change. Conference links and ordinary addresses take separate paths that share the same URL
 * launcher.
 */
#include "config/deployment_settings.h"
#include "platform/url_launcher.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/theme_provider.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/content/content_chain.h"
#include "shell/requests/shell_router.h"

message_content::ContentInputs ChatScreenState::contentInputs()
{
    message_content::ContentInputs inputs;
    inputs.nickLetterColors = _scope.read(notificationSettingsProvider).state().nickLetterColors;
    // An unknown nick becomes an empty string here, while openConferenceLink passes a missing
    // profile on as nullopt.
    inputs.currentNick = _scope.read(currentNicknameProvider).state().value_or(QString());
    const AppTheme& theme = _scope.read(themeProvider).state();
    inputs.textPrimary = theme.textPrimary();
    inputs.darkTheme = theme.isDark();
    inputs.preferredEmojiSize = _scope.read(messageFormatPreferencesProvider).state().emojiSize;
    return inputs;
}

message_content::ContentPlan ChatScreenState::buildMessageContent(const QString& text, bool onOwnBubble, bool isRobot,
                                                                  std::optional<qreal> emojiSizeOverride)
{
    return message_content::buildMessageContent(text, onOwnBubble, isRobot, false, contentInputs(),
                                                emojiSizeOverride);
}

void ChatScreenState::openConferenceLink(const QString& url)
{
    // The profile may be absent, so its nick is read only behind this check.
    const std::optional<QString> nick = _userProfile ? std::optional<QString>(_userProfile->nick()) : std::nullopt;
    message_content::runConferenceAction(url, deployment().conferenceHost(), nick, _scope.read(shellRouterProvider), urlLauncher());
}

void ChatScreenState::openMessageAddress(const QString& address)
{
    openAddressWith(urlLauncher(), address);
}
