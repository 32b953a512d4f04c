import QtQuick
import Wyrmlight
import Wyrmlight.Operator

// The IRC-operator views over the chat screen: the operator menu, its
// command dialogs, the OPER dialog and the results window. The chat screen
// holds one; what they ask of the screen (a snack bar) goes out as a signal.
Item {
    id: root
    objectName: "operatorLayer"

    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // A page of the shell's table (the menu's "Panel de Administración":
    // "staff") goes on the chat screen's page stack.
    signal pageRequested(string name, var properties)

    readonly property OperatorLayerState state: layerState

    OperatorLayerState {
        id: layerState
        onIrcOpMenuRequested: menu.openMenu()
        onOperDialogRequested: (name) => operDialog.openDialog(name)
        onResultsRequested: (title) => results.openFor(title)
        onCommandDialogRequested: (id) => commandDialog.openFor(id)
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    IRCOpMenu {
        id: menu
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onCommandDialogRequested: (id) => layerState.openCommandDialog(id)
        onResultsRequested: (title) => layerState.showIRCOpResults(title)
        onOperDialogRequested: layerState.openOperDialog()
        onStaffPanelRequested: root.pageRequested("staff", {})
    }
    OperDialog {
        id: operDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    OperCommandDialog {
        id: commandDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onResultsRequested: (title) => layerState.showIRCOpResults(title)
    }
    IRCOpResultsWindow {
        id: results
        textScale: root.textScale
    }
}
