import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Votar para matar": the nick of the player to vote against. "Votar" and
// Enter hand it to the layer's state, which closes the dialog once the
// vote went out; a blank nick leaves it open.
Dialog {
    id: root
    objectName: "werewolfVoteDialog"

    property WerewolfLayerState layerState
    property real textScale: 1

    function submit() {
        if (root.layerState)
            root.layerState.vote(field.text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Votar para matar")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()
    onClosed: if (root.layerState) root.layerState.closeVote()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        elide: Text.ElideRight
        padding: 20
        bottomPadding: 0
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: qsTr("Nick del jugador")
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: field
            objectName: "werewolfVoteField"
            Layout.fillWidth: true
            placeholderText: qsTr("Ej: Usuario123")
            Accessible.name: qsTr("Nick del jugador")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            onAccepted: root.submit()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "werewolfVoteCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "werewolfVoteSubmit"
            text: qsTr("Votar")
            textScale: root.textScale
            onClicked: root.submit()
        }
    }
}
