pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The GLINE, KLINE, ZLINE and SHUN dialog: mask, duration and reason. It
// closes only once the ban was written to the server; otherwise it stays
// open with what was typed and, when there is something to say, says it in
// red.
Dialog {
    id: root
    objectName: "staffBanDialog"

    property StaffAdminState admin: null
    property string type

    function openFor(type, title, maskLabel, maskHint, mask) {
        root.type = type
        root.title = title
        maskName.text = maskLabel
        maskField.placeholderText = maskHint
        maskField.text = mask
        durationField.text = "30d"
        reasonArea.text = ""
        root.open()
    }
    function execute() {
        if (root.admin && root.admin.executeBan(root.type, maskField.text, durationField.text, reasonArea.text))
            root.close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        objectName: "staffBanTitle"
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component FieldName: Label {
        color: Theme.textSecondary
        font.pixelSize: 12
        Layout.fillWidth: true
    }
    component FieldBackground: Rectangle {
        property bool focused
        radius: 8
        color: Theme.background
        border.width: focused ? 2 : 1
        border.color: Theme.primary
    }

    ColumnLayout {
        width: parent.width
        spacing: 6
        FieldName { id: maskName }
        WebTextInput {
            id: maskField
            objectName: "staffBanMask"
            Layout.fillWidth: true
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: maskName.text
            background: FieldBackground { focused: maskField.activeFocus }
            onAccepted: root.execute()
        }
        FieldName {
            text: qsTr("Duración")
            Layout.topMargin: 8
        }
        WebTextInput {
            id: durationField
            objectName: "staffBanDuration"
            Layout.fillWidth: true
            placeholderText: qsTr("30d, 1h, 10m, 0 para permanente")
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Duración")
            background: FieldBackground { focused: durationField.activeFocus }
            onAccepted: root.execute()
        }
        FieldName {
            text: qsTr("Razón (obligatorio)")
            Layout.topMargin: 8
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            contentWidth: availableWidth
            // Two lines show; more scroll.
            Layout.preferredHeight: 2 * reasonArea.font.pixelSize * 1.4 + reasonArea.topPadding + reasonArea.bottomPadding
            TextArea {
                id: reasonArea
                objectName: "staffBanReason"
                placeholderText: qsTr("Ej: Spam repetido, Flood")
                wrapMode: TextEdit.Wrap
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectByMouse: true
                Accessible.name: qsTr("Razón")
                background: FieldBackground { focused: reasonArea.activeFocus }
            }
        }
        Label {
            objectName: "staffBanMessage"
            visible: text !== ""
            text: root.admin ? root.admin.dialogMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13
            Layout.fillWidth: true
            Layout.topMargin: 4
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "staffBanCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "staffBanExecute"
            text: qsTr("Ejecutar ") + root.type
            filledColor: "#F44336"
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.execute()
        }
    }

    onOpened: maskField.forceActiveFocus()
}
