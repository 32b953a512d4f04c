pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The users of a WHO answer in the order received: nick, user@host, the
// real name when there is one, and the status flags at the right.
ResultWindowDialog {
    id: root
    objectName: "whoResultsDialog"

    property WhoResultsModel users

    iconName: "people"
    emptyText: qsTr("No se encontraron usuarios")
    listName: qsTr("Usuarios")
    model: users

    delegate: Item {
        id: row
        required property string nick
        required property string userHost
        required property string realname
        required property string status

        width: ListView.view ? ListView.view.width - 10 : 0
        implicitHeight: content.implicitHeight + 12
        Accessible.role: Accessible.ListItem
        Accessible.name: nick + " " + userHost + (status !== "" ? " " + status : "")

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    Layout.fillWidth: true
                    text: row.nick
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: row.userHost
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * root.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: row.realname !== ""
                    text: row.realname
                    textFormat: Text.PlainText
                    font.pixelSize: 10 * root.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }
            Label {
                text: row.status
                textFormat: Text.PlainText
                font.pixelSize: 11 * root.textScale
                color: Theme.primaryText
            }
        }
    }
}
