pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Historial de Acciones": every executed KILL and ban of the page, newest
// first.
Dialog {
    id: root
    objectName: "staffActionLogDialog"

    property StaffActionLogModel log: null

    title: qsTr("Historial de Acciones")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 520, 520)
    modal: true
    padding: 16
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "staffActionLogList"
        implicitHeight: 400
        width: parent.width
        clip: true
        model: root.log
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: row
            required property string action
            required property string target
            required property string reason
            required property string time
            required property string actionIcon
            required property color actionColor
            width: ListView.view.width
            implicitHeight: rowLayout.implicitHeight + 12
            Accessible.role: Accessible.ListItem
            Accessible.name: action + " " + target + ", " + reason + ", " + time
            RowLayout {
                id: rowLayout
                x: 8
                y: 6
                width: parent.width - 16
                spacing: 16
                Icon {
                    name: row.actionIcon
                    size: 24
                    color: row.actionColor
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: row.action + " <b>" + row.target.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
                        textFormat: Text.StyledText
                        color: Theme.textPrimary
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: row.reason + " • " + row.time
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "staffActionLogClose"
            text: qsTr("Cerrar")
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
    }
}
