import QtQuick
import Wyrmlight

// The support centre held by the chat screen: the sheet and the two
// dialogs it opens, which outlive it and belong to the screen.
Item {
    id: root

    property ChatScreenState chatState: null

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openSheet() { sheet.open() }

    // The chat screen's "Soporte" asks for the sheet.
    Connections {
        target: root.chatState
        function onSupportDialogRequested() { root.openSheet() }
    }

    SupportSheet {
        id: sheet
        chat: root.chatState
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs, "", "")
        onJoinChannelRequested: (name) => root.chatState.joinChannel(name)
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
