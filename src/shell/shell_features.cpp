#include "shell/shell_features.h"

#include "screens/network_services/registration/nick_registration_card.h"
#include "screens/radio/radio_cards.h"

#include <QCoreApplication>

namespace shell {

const QList<LayerEntry>& chatLayers()
{
    // Later entries draw over earlier ones, as they did when the screen
    // listed them by hand.
    static const QList<LayerEntry> layers {
        { QStringLiteral("Operator/OperatorLayer.qml"), 1 },
        { QStringLiteral("Profiles/ProfilesLayer.qml"), 2 },
        { QStringLiteral("NetworkServices/NetworkServicesLayer.qml"), 3 },
        { QStringLiteral("Moderation/ModerationLayer.qml"), 4 },
        { QStringLiteral("Calls/CallsLayer.qml"), 5 },
        { QStringLiteral("Gifts/GiftsLayer.qml"), 6 },
        { QStringLiteral("Effects/EffectsLayer.qml"), 7 },
        { QStringLiteral("Effects/scares/ScaresLayer.qml"), 8 },
        { QStringLiteral("Support/SupportLayer.qml"), 9 },
        { QStringLiteral("Werewolf/WerewolfLayer.qml"), 10 },
        { QStringLiteral("Radio/RadioRequestDialog.qml"), 11 },
        { QStringLiteral("Assistant/VoiceAssistantDialog.qml"), 12 },
    };
    return layers;
}

const QList<LayerEntry>& chatBodyLayers()
{
    static const QList<LayerEntry> layers {
        // The scares that come by themselves.
        { QStringLiteral("Effects/scares/GloamtideEffectsLayer.qml"), 0 },
    };
    return layers;
}

const QList<PageEntry>& chatPages()
{
    static const QList<PageEntry> pages {
        { QStringLiteral("settings"), QStringLiteral("Settings/SettingsScreen.qml"), true },
        { QStringLiteral("staff"), QStringLiteral("Staff/StaffAdminScreen.qml"), true },
        // One page per person asked for.
        { QStringLiteral("profile"), QStringLiteral("Profiles/UserProfileScreen.qml"), false },
        { QStringLiteral("emojiRoles"), QStringLiteral("EmojiRoles/EmojiConfigScreen.qml"), true },
    };
    return pages;
}

const QList<PageEntry>& screenPages()
{
    static const QList<PageEntry> pages {
        { QStringLiteral("rules"), QStringLiteral("Rules/RulesScreen.qml") },
        { QStringLiteral("privacy"), QStringLiteral("Privacy/PrivacySettingsScreen.qml") },
        { QStringLiteral("robots"), QStringLiteral("Robots/RobotsSettingsScreen.qml") },
    };
    return pages;
}

const QList<SlotEntry>& featureSlots()
{
    static const QList<SlotEntry> lent {
        { QStringLiteral("clearAllPrivateHistory"), QStringLiteral("Settings/ClearAllPrivateHistoryDialog.qml") },
        { QStringLiteral("radioRequestCard"), QStringLiteral("Radio/DirudozEvuzeRequestProfileCard.qml") },
    };
    return lent;
}

const QList<PickerEntry>& chatPickers()
{
    static const QList<PickerEntry> pickers {
        { QStringLiteral("gif"), QStringLiteral("Gifs/GiphyPicker.qml") },
        { QStringLiteral("gift"), QStringLiteral("Gifts/GiftPicker.qml") },
    };
    return pickers;
}

const QList<SlotEntry>& chatSlots()
{
    static const QList<SlotEntry> places {
        // The strip over the chat that announces a newer release.
        { QStringLiteral("aboveChat"), QStringLiteral("Support/UpdateBanner.qml") },
        // The bar under the channel tree while a channel is on screen.
        { QStringLiteral("channelPanelBar"), QStringLiteral("Radio/RadioControls.qml") },
        // The channel tree's voice row.
        { QStringLiteral("channelTreeVoice"), QStringLiteral("Calls/voice/VoiceChannelsSection.qml") },
    };
    return places;
}

const QList<timeline_cards::Card>& chatCards()
{
    // A registration notice of the nick service before a radio
    // announcement: the first card that takes a message draws it.
    static const QList<timeline_cards::Card> cards {
        nick_registration::timelineCard(),
        radio_cards::timelineCard(),
    };
    return cards;
}

void registerChatCards()
{
    for (const timeline_cards::Card& card : chatCards())
        timeline_cards::registerCard(card);
}

} // namespace shell

namespace {

// Before any screen is made: every message list reads the cards registered.
void registerChatCardsAtStart() { shell::registerChatCards(); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerChatCardsAtStart)
