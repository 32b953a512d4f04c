import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Antes de entrar": the age and rules boxes asked for before connecting.
// The login screen sets its state, width and palette once it is made, and
// answers when it closes.
Dialog {
    id: root

    property LoginScreenState controller
    // The rules link was activated.
    signal rulesRequested()

    objectName: "confirmDialog"
    title: qsTr("Antes de entrar")
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }
    header: Label {
        text: root.title
        font.pixelSize: 20
        font.bold: true
        padding: 20
        bottomPadding: 4
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        CheckBox {
            objectName: "confirmAgeCheck"
            text: qsTr("Confirmo que soy mayor de 14 años")
            checked: root.controller?.confirmAgeChecked ?? false
            onToggled: root.controller.confirmAgeChecked = checked
            Layout.fillWidth: true
        }
        Flow {
            Layout.fillWidth: true
            spacing: 0
            CheckBox {
                id: rulesCheck
                objectName: "confirmRulesCheck"
                text: qsTr("Acepto las ")
                Accessible.name: qsTr("Acepto las reglas del canal/red")
                checked: root.controller?.confirmRulesChecked ?? false
                onToggled: root.controller.confirmRulesChecked = checked
            }
            Label {
                id: rulesLink
                objectName: "confirmRulesLink"
                text: qsTr("reglas del canal/red")
                color: Theme.primaryText
                font.underline: true
                height: rulesCheck.height
                verticalAlignment: Text.AlignVCenter
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: root.rulesRequested()
                Keys.onReturnPressed: root.rulesRequested()
                Keys.onSpacePressed: root.rulesRequested()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.rulesRequested() }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.focusColor
                    visible: rulesLink.activeFocus
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "confirmCancelButton"
            text: qsTr("Cancelar")
            flat: true
            Layout.bottomMargin: 16
            onClicked: root.controller.finishConfirmation(false)
        }
        AccentButton {
            objectName: "confirmAcceptButton"
            text: root.controller?.mainButtonText ?? ""
            enabled: root.controller?.confirmButtonEnabled ?? false
            implicitHeight: 40
            font.pixelSize: 14
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.controller.finishConfirmation(true)
        }
    }
}
