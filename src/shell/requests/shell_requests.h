#pragma once

// What one feature of the chat screen asks of another: one plain value per
// ask, routed by its type through the shell (shell_router.h). A feature that
// answers a type registers a handler for it while its layer is up; the asker
// names only the value, never the feature that answers it.

#include "models/voice_channel.h"
#include "services/action_looks.h"

#include <QString>
#include <QStringList>

#include <optional>

class IRCMessage;

namespace shell {

// --- the screen itself --------------------------------------------------------------

// A short message at the bottom of the screen. `icon` is a Material icon
// name, `color` the bar's; both optional.
struct ShowSnack {
    QString text;
    int durationMs = 0;
    QString icon;
    QString color;
};
// A toast over the conversation.
struct ShowToast {
    QString text;
    int durationMs = 0;
};
struct JoinChannel {
    QString name;
};
struct OpenPrivateConversation {
    QString nick;
};
// The composer's line, replaced by `text`.
struct ReplaceComposerText {
    QString text;
};
// The composer's voice message.
struct StartVoiceMessage {
};
// The gift picker for `nick`, in the place of the emoji and GIF pickers.
struct OpenGiftPicker {
    QString nick;
};
struct CloseGiftPicker {
};
// The channel-history confirmation of `channel`.
struct ConfirmClearChannelHistory {
    QString channel;
};
// The support centre ("Soporte" of the main menu).
struct OpenSupportCentre {
};
// The connection debug window over `lines`, the connection log as it stood
// when the person asked for it.
struct OpenConnectionDebug {
    QStringList lines;
};
// A person's profile page, pushed over the chat screen.
struct OpenUserProfile {
    QString nick;
};

// --- moderation ---------------------------------------------------------------------

// The user menu of a nick.
struct OpenUserMenu {
    QString nick;
};
// The WHOIS window of a nick; the request itself went out already.
struct OpenWhois {
    QString nick;
};
// The NAMES window of a channel (the users held now), and the LIST and WHO
// windows, which wait for the answer to a request already sent.
struct OpenNamesResults {
    QString channel;
};
struct OpenListResults {
    std::optional<QString> pattern;
};
struct OpenWhoResults {
    QString target;
};
// The channel browser; it sends its own LIST.
struct OpenChannelList {
};
struct OpenChannelModes {
    QString channel;
};
struct OpenBanList {
    QString channel;
};
// The confirmation "Borrar historial del privado".
struct OpenClearPrivateHistory {
    QString nick;
};
struct OpenChannelSettingsMenu {
    QString channel;
};

// --- network services ---------------------------------------------------------------

struct OpenNickIdentify {
};
struct OpenNickRegistration {
};
struct OpenServicesMenu {
};
struct OpenAdvancedSettings {
};
struct OpenVirtualIp {
};
struct OpenChannelRegistration {
};
struct OpenRecoverNick {
};
// `channel` is empty without a current conversation.
struct OpenModerationTemplates {
    QString channel;
};
struct OpenChannelInsights {
    QString channel;
};
struct OpenMultisala {
    QString channel;
};
// The chat screen's hooks for every received line that is not blocked:
// first before its conversation is made recent (a notice of the nick
// service may open the identify dialog), then after it, before it is
// counted or notified; the second is handled when the line must be
// neither (a line of the nick service's conversation once the own nick is
// identified). `message` outlives the request.
struct NoticeIncomingLine {
    const IRCMessage* message = nullptr;
};
struct TakeIncomingLine {
    const IRCMessage* message = nullptr;
};
// After each connect, once NICK and USER went out.
struct ServerConnected {
};

// --- IRC operators ------------------------------------------------------------------

struct OpenIrcOpMenu {
};
// The OPER dialog, its operator name prefilled with `name` (none: the own
// nick).
struct OpenOperDialog {
    QString name;
};
// The results window titled `title`, waiting for the capture of an operator
// command already sent.
struct OpenIrcOpResults {
    QString title;
};

// --- profiles -----------------------------------------------------------------------

// The own-profile menu about `nick` (the own nick).
struct OpenProfileMenu {
    QString nick;
};

// --- calls --------------------------------------------------------------------------

// The call page for `room` as `identity`.
struct StartCall {
    QString room;
    QString identity;
    bool audioOnly = false;
    bool isOwner = false;
    bool viewerOnly = false;
};
// The composer's call button: a conference of the current channel, or a
// private video call.
struct StartChannelConference {
};
struct StartPrivateVideoCall {
    QString nick;
};
// The call sheet of a conversation.
struct OpenConferenceMenu {
    QString target;
};
// After a voice or stream room was joined (created false) or created.
struct JoinVoiceRoomCall {
    VoiceRoom room;
    QString role;
    bool created = false;
};

// --- gifts and effects --------------------------------------------------------------

// The confirmation of a gift for `recipient` in `conversation`.
struct ConfirmGift {
    int giftId = 0;
    QString giftName;
    QString conversation;
    QString recipient;
};
// The card of a gift `sender` sent.
struct ShowGiftCard {
    QString emoji;
    QString giftName;
    QString sender;
};
// The mass scare to a conversation.
struct SendMassScare {
    QString conversation;
};
// Another user's scare aimed at the own user (`sender` is the nick of the
// line's IRC prefix): the local scare, when the sender may set it off now.
struct ShowRemoteScare {
    QString sender;
};
// The poke, action and kick overlays.
struct ShowPoke {
    QString sender;
};
struct ShowActionOverlay {
    QString sender;
    chat_events::ActionLook look;
};
struct ShowKickOverlay {
    QString channel;
    QString reason;
};

// --- werewolf -----------------------------------------------------------------------

struct OpenWerewolfMenu {
};
struct OpenWerewolfIntro {
};

} // namespace shell
