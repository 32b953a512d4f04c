import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One channel of the browser: a "#" tile, the name (with "Canal Oficial"
// for the network's own channel), the user count, the topic in up to two
// lines and "Unirse". A tap anywhere on the row joins too.
ItemDelegate {
    id: row
    objectName: "channelListRow_" + row.channel

    required property string channel
    required property int users
    required property string topic
    required property bool isOfficial
    required property int index

    readonly property ChannelListView view: ListView.view as ChannelListView
    readonly property real textScale: view ? view.textScale : 1

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: content.implicitHeight + 20
    Accessible.name: qsTr("Unirse a %1").arg(row.channel)
    onClicked: if (row.view) row.view.joinRequested(row.channel)

    background: Rectangle {
        radius: 12
        color: row.down ? Theme.focusColor : (row.hovered || row.visualFocus ? Theme.hoverColor : Theme.background)
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        // Room for the list's scroll bar.
        anchors.rightMargin: 18
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40 * row.textScale
            implicitHeight: 40 * row.textScale
            radius: 8
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
            Icon {
                anchors.centerIn: parent
                name: "tag"
                size: 22 * row.textScale
                color: Theme.primaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "channelRowName"
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: row.channel
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 15 * row.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: "channelRowOfficial"
                    visible: row.isOfficial
                    implicitWidth: officialRow.implicitWidth + 12
                    implicitHeight: officialRow.implicitHeight + 4
                    radius: 6
                    color: "#FFC107"
                    RowLayout {
                        id: officialRow
                        anchors.centerIn: parent
                        spacing: 3
                        Icon {
                            name: "verified"
                            size: 13 * row.textScale
                            color: "#3E2723"
                        }
                        Label {
                            text: qsTr("Canal Oficial")
                            textFormat: Text.PlainText
                            font.pixelSize: 11 * row.textScale
                            font.bold: true
                            color: "#3E2723"
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    implicitWidth: usersRow.implicitWidth + 12
                    implicitHeight: usersRow.implicitHeight + 4
                    radius: 6
                    color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.15)
                    RowLayout {
                        id: usersRow
                        anchors.centerIn: parent
                        spacing: 3
                        Icon {
                            name: "people"
                            size: 14 * row.textScale
                            color: Theme.textSecondary
                        }
                        Label {
                            objectName: "channelRowUsers"
                            text: String(row.users)
                            textFormat: Text.PlainText
                            font.pixelSize: 12 * row.textScale
                            color: Theme.textPrimary
                        }
                    }
                }
            }
            Label {
                objectName: "channelRowTopic"
                Layout.fillWidth: true
                visible: row.topic !== ""
                text: row.topic
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13 * row.textScale
                color: Theme.textSecondary
            }
        }
        DialogTextButton {
            objectName: "channelRowJoin"
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("Unirse")
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            textScale: row.textScale
            Accessible.name: qsTr("Unirse a %1").arg(row.channel)
            onClicked: if (row.view) row.view.joinRequested(row.channel)
        }
    }
}
