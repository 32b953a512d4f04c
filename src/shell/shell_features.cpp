#include "shell/shell_features.h"

namespace shell {

const QList<LayerEntry>& chatLayers()
{
    // Later entries draw over earlier ones, as they did when the screen
    // listed them by hand.
    static const QList<LayerEntry> layers {
        { QStringLiteral("screens/operator/OperatorLayer.qml"), 1 },
        { QStringLiteral("screens/profiles/ProfilesLayer.qml"), 2 },
        { QStringLiteral("screens/network_services/NetworkServicesLayer.qml"), 3 },
        { QStringLiteral("screens/moderation/ModerationLayer.qml"), 4 },
        { QStringLiteral("screens/calls/CallsLayer.qml"), 5 },
        { QStringLiteral("screens/gifts/GiftsLayer.qml"), 6 },
        { QStringLiteral("screens/effects/EffectsLayer.qml"), 7 },
        { QStringLiteral("screens/effects/scares/ScaresLayer.qml"), 8 },
        { QStringLiteral("screens/support/SupportLayer.qml"), 9 },
        { QStringLiteral("screens/werewolf/WerewolfLayer.qml"), 10 },
        { QStringLiteral("screens/radio/RadioRequestDialog.qml"), 11 },
        { QStringLiteral("screens/assistant/VoiceAssistantDialog.qml"), 12 },
    };
    return layers;
}

const QList<LayerEntry>& chatBodyLayers()
{
    static const QList<LayerEntry> layers {
        // The scares that come by themselves.
        { QStringLiteral("screens/effects/scares/GloamtideEffectsLayer.qml"), 0 },
    };
    return layers;
}

const QList<PageEntry>& chatPages()
{
    static const QList<PageEntry> pages {
        { QStringLiteral("settings"), QStringLiteral("screens/settings/SettingsScreen.qml"), true },
        { QStringLiteral("staff"), QStringLiteral("screens/staff/StaffAdminScreen.qml"), true },
        // One page per person asked for.
        { QStringLiteral("profile"), QStringLiteral("screens/profiles/UserProfileScreen.qml"), false },
        { QStringLiteral("emojiRoles"), QStringLiteral("screens/emoji_roles/EmojiConfigScreen.qml"), true },
    };
    return pages;
}

const QList<PickerEntry>& chatPickers()
{
    static const QList<PickerEntry> pickers {
        { QStringLiteral("gif"), QStringLiteral("screens/gifs/GiphyPicker.qml") },
        { QStringLiteral("gift"), QStringLiteral("screens/gifts/GiftPicker.qml") },
    };
    return pickers;
}

} // namespace shell
