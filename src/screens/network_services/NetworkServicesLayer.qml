import QtQuick
import Wyrmlight
import Wyrmlight.NetworkServices

// The network-service views over the chat screen: the nick service's
// identify and registration dialogs, the services menus, the vhost and
// channel-registration forms, the multi-room dialog, the nick recovery, the
// moderation templates and the channel insights. The chat screen holds one;
// what they ask of the screen goes out as signals.
Item {
    id: root
    objectName: "networkServicesLayer"

    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // Replace the composer's text with `text`, caret at its end, and give
    // the composer the keyboard focus.
    signal composerTextRequested(string text)
    // Join `name` and make it the current conversation, before this signal
    // returns (what the caller writes next must follow the JOIN).
    signal joinChannelRequested(string name)

    readonly property NetworkServicesLayerState state: layerState

    NetworkServicesLayerState {
        id: layerState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onNickIdentifyDialogRequested: identifyDialog.openDialog()
        onNickRegistrationDialogRequested: registrationDialog.openDialog()
        onServicesMenuRequested: servicesMenu.openMenu()
        onAdvancedSettingsRequested: advancedSettings.openMenu()
        onVirtualIPDialogRequested: virtualIPDialog.openDialog()
        onChannelRegistrationDialogRequested: channelRegistrationDialog.openDialog()
        onRecoverNickDialogRequested: recoverDialog.openDialog()
        onModerationTemplatesRequested: (channel) => templatesDialog.openFor(channel)
        onChannelInsightsRequested: (channel) => insightsDialog.openFor(channel)
        onMultisalaDialogRequested: (channel) => multisalaDialog.openFor(channel)
    }

    // --- the nick service --------------------------------------------------
    NickIdentifyDialog {
        id: identifyDialog
        flow: layerState.nickIdentify
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    NickServiceRegistrationDialog {
        id: registrationDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    // --- the services menus and their forms --------------------------------
    ServicesMenu {
        id: servicesMenu
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    AdvancedSettingsDialog {
        id: advancedSettings
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    VirtualIPDialog {
        id: virtualIPDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    ChannelRegistrationDialog {
        id: channelRegistrationDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    // --- the options sheet's and the side panel's dialogs ------------------
    RecoverNickDialog {
        id: recoverDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    ModerationTemplatesDialog {
        id: templatesDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onComposerTextRequested: (text) => root.composerTextRequested(text)
    }
    ChannelInsightsDialog {
        id: insightsDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    MultisalaDialog {
        id: multisalaDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
    }
}
