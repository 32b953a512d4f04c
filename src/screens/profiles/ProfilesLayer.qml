import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// The profile views over the chat screen: the own-profile menu and its
// dialogs (photo, nick, avatar removal, clearing). The chat screen holds
// one; what they ask of the screen (a snack bar, a page on its stack) goes
// out as signals.
Item {
    id: root
    objectName: "profilesLayer"

    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // A page of the shell's table goes on the chat screen's page stack:
    // "profile" (the profile page of `properties.nick`), "emojiRoles"
    // ("Configurar Emoticonos") or "staff" ("Panel de Administración").
    signal pageRequested(string name, var properties)

    readonly property ProfilesLayerState state: layerState
    readonly property ProfileConfigMenu menu: configMenu

    // The nick the avatar removal and the photo picker were asked about.
    property string _avatarNick
    property string _photoNick

    function _snack(text, durationMs, icon, color) {
        root.snackBarRequested(text, durationMs, icon, color === "primary" ? String(Theme.primary) : color)
    }

    ProfilesLayerState {
        id: layerState
        onUserProfileRequested: (nick) => root.pageRequested("profile", { nick: nick })
        onProfileConfigMenuRequested: (nick) => configMenu.openMenu(nick)
    }

    ProfileMenuActions {
        id: menuActions
        objectName: "profileMenuActions"
        onSnackBarRequested: (text, durationMs, icon, color) => root._snack(text, durationMs, icon, color)
    }
    ProfilePhotoUpload {
        id: photoUpload
        objectName: "profilePhotoUpload"
        onSnackBarRequested: (text, durationMs, icon, color) => root._snack(text, durationMs, icon, color)
    }

    ProfileConfigMenu {
        id: configMenu
        textScale: root.textScale
    }
    Connections {
        target: configMenu.menuState
        function onPhotoPickRequested(nick) {
            root._photoNick = nick
            photoPicker.open()
        }
        function onChangeNickDialogRequested(nick) { nickDialog.openFor(nick) }
        function onRemoveAvatarDialogRequested(nick) {
            root._avatarNick = nick
            removeAvatarDialog.open()
        }
        function onClearPrivateHistoryDialogRequested() { (clearPrivateDialog.item as Dialog)?.open() }
        function onClearFavoritesDialogRequested() { clearFavoritesDialog.open() }
        function onEmojiConfigRequested() { root.pageRequested("emojiRoles", {}) }
        function onStaffPanelRequested() { root.pageRequested("staff", {}) }
        function onSnackBarRequested(text, durationMs, icon, color) { root._snack(text, durationMs, icon, color) }
    }

    FileDialog {
        id: photoPicker
        title: qsTr("Elige una foto de perfil")
        nameFilters: [qsTr("Imágenes (*.jpg *.jpeg *.png *.gif *.webp *.bmp)")]
        onAccepted: photoUpload.uploadFile(photoPicker.selectedFile, root._photoNick)
    }
    ProfileNickDialog {
        id: nickDialog
        menuActions: menuActions
    }
    // The same confirmations as the settings screen's: the clearing of
    // every private conversation is the settings' own, lent through the
    // shell.
    RemoveAvatarDialog {
        id: removeAvatarDialog
        onAccepted: menuActions.removeAvatar(root._avatarNick)
    }
    Loader {
        id: clearPrivateDialog
        source: ShellTables.slotUrl("clearAllPrivateHistory")
    }
    Connections {
        target: clearPrivateDialog.item
        ignoreUnknownSignals: true
        function onSnackBarRequested(text, durationMs, icon, color) { root._snack(text, durationMs, icon, color) }
    }
    ClearFavoritesDialog {
        id: clearFavoritesDialog
        menuActions: menuActions
    }
}
