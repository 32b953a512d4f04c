import QtQuick
import Wyrmlight

// The werewolf game over the chat screen: the command sheet, its vote
// dialog and the introduction. The chat screen holds one; its snack bars
// go out as a signal.
Item {
    id: root
    objectName: "werewolfLayer"

    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    readonly property WerewolfLayerState state: layerState

    WerewolfLayerState {
        id: layerState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onMenuOpenChanged: layerState.menuOpen ? sheet.open() : sheet.close()
        onVoteOpenChanged: layerState.voteOpen ? voteDialog.open() : voteDialog.close()
        onIntroOpenChanged: layerState.introOpen ? intro.open() : intro.close()
    }

    WerewolfSheet {
        id: sheet
        layerState: layerState
        textScale: root.textScale
    }
    WerewolfVoteDialog {
        id: voteDialog
        layerState: layerState
        textScale: root.textScale
    }
    WerewolfIntroDialog {
        id: intro
        layerState: layerState
        textScale: root.textScale
    }
}
