pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The channels of a LIST answer in the server's order: name, topic (or
// "Sin topic" when the server sent none) and the user count; a tap closes
// the window and joins the channel.
ResultWindowDialog {
    id: root
    objectName: "listResultsDialog"

    property ListResultsModel channels
    signal channelChosen(string name)

    iconName: "list"
    emptyText: qsTr("No se encontraron canales")
    listName: qsTr("Canales")
    model: channels

    // The user count on a rounded badge in the theme's primary colour.
    component CountBadge: Rectangle {
        id: badge
        property int count
        implicitWidth: countText.implicitWidth + 14
        implicitHeight: countText.implicitHeight + 6
        radius: height / 2
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
        Label {
            id: countText
            anchors.centerIn: parent
            text: badge.count
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 12 * root.textScale
            color: Theme.primaryText
        }
    }

    delegate: ItemDelegate {
        id: row
        required property string channel
        required property int users
        required property string topic
        required property bool hasTopic
        required property string usersText

        width: ListView.view ? ListView.view.width - 10 : 0
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        rightPadding: 8
        Accessible.name: qsTr("Unirse a %1, %2").arg(channel).arg(usersText)
        Accessible.description: topicText
        readonly property string topicText: hasTopic ? topic : qsTr("Sin topic")
        onClicked: {
            root.close()
            root.channelChosen(channel)
        }

        contentItem: RowLayout {
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.channel
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: row.topicText
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * root.textScale
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            CountBadge {
                Layout.alignment: Qt.AlignVCenter
                count: row.users
            }
        }
    }
}
