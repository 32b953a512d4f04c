import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Calls

// The calls over the chat screen: the call page, the call rules dialog,
// the progress dialog of a starting call and the call sheet. The chat
// screen holds one; what they ask of the screen goes out as signals.
Item {
    id: root
    objectName: "callsLayer"

    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // The chat screen's voice-message dialog for `target`.
    signal voiceMessageRequested(string target)

    readonly property CallsLayerState state: layerState

    CallsLayerState {
        id: layerState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onVoiceMessageRequested: (target) => root.voiceMessageRequested(target)
        onCallSheetRequested: (target, channel) => callSheet.openFor(target, channel)
    }

    // --- the call page, over the whole screen ------------------------------
    CallPage {
        anchors.fill: parent
        z: 10
        visible: layerState.page !== null
        page: layerState.page
        textScale: root.textScale
        onVisibleChanged: if (visible) forceActiveFocus()
    }

    // --- the call rules ----------------------------------------------------
    VideoTermsDialog {
        id: termsDialog
        dialogState: layerState.terms
        textScale: root.textScale
    }
    Connections {
        target: layerState
        function onTermsChanged() {
            if (layerState.terms)
                termsDialog.openAtTop()
            else
                termsDialog.close()
        }
    }

    // --- a call on its way -------------------------------------------------
    Popup {
        id: progress
        objectName: "callProgressDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: layerState.progressText !== ""
        padding: 24
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }
        contentItem: RowLayout {
            spacing: 16
            Accessible.role: Accessible.Dialog
            Accessible.name: layerState.progressText
            BusyIndicator {
                objectName: "callProgressSpinner"
                Accessible.name: qsTr("Cargando")
                running: progress.visible
                implicitWidth: 32
                implicitHeight: 32
            }
            Label {
                objectName: "callProgressText"
                text: layerState.progressText
                textFormat: Text.PlainText
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
            }
        }
    }

    // --- the call sheet ----------------------------------------------------
    CallSheet {
        id: callSheet
        textScale: root.textScale
        onChosen: (target, value) => layerState.chooseSheetEntry(target, value)
    }
}
