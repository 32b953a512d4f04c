import QtQuick
import Wyrmlight

// The support centre held by the chat screen: the sheet and the two
// dialogs it opens, which outlive it and belong to the screen. The layer
// lives exactly as long as the chat screen.
Item {
    id: root

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // The help channel, joined (or selected) by the chat screen.
    signal joinChannelRequested(string name)

    function openSheet() { sheet.open() }

    // The chat screen's "Soporte" asks the shell for the support centre,
    // the advanced settings' "Debug (Conexión)" for the debug window.
    SupportLayerState {
        onSheetRequested: root.openSheet()
        onDebugWindowRequested: (lines) => {
            const window = debugWindow.createObject(root, { lines: lines })
            window.open()
        }
    }

    SupportSheet {
        id: sheet
        screen: root
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs, "", "")
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
        onRemoteSupportDialogRequested: remoteSupport.open()
        onErrorReportDialogRequested: (nick) => {
            const dialog = errorReport.createObject(root, { nick: nick })
            dialog.open()
        }
    }
    RemoteSupportDialog {
        id: remoteSupport
        onGoToHelp: sheet.controller.goToHelp()
    }
    // A new window each time: auto-scroll starts on at every opening.
    Component {
        id: debugWindow
        DebugConnectionWindow {
            id: debugWindowItem
            onClosed: debugWindowItem.destroy()
        }
    }
    // A new dialog each time: the texts and choices start afresh.
    Component {
        id: errorReport
        ErrorReportDialog {
            id: errorReportItem
            onAcceptedReport: (text, durationMs, color) => root.snackBarRequested(text, durationMs, "", color)
            onClosed: errorReportItem.destroy()
        }
    }
}
