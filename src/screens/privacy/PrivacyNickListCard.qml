pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// An expandable card of nicks: title and count, then (expanded) one row
// per nick with its remove button and a last row that adds one. Long lists
// scroll inside the card.
Pane {
    id: root

    property string title
    property string subtitle
    property string iconName
    property string addText
    property PrivacyNickListModel model
    property bool expanded: false

    signal removeRequested(string nick)
    signal addRequested()

    padding: 0
    Layout.fillWidth: true
    background: Rectangle {
        radius: 12
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 0
        ItemDelegate {
            objectName: "privacyListHeader"
            Layout.fillWidth: true
            padding: 16
            Accessible.name: root.title
            onClicked: root.expanded = !root.expanded
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: root.iconName
                    size: 22
                    color: Theme.primaryText
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: root.title
                        color: Theme.textPrimary
                        font.pixelSize: 16
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "privacyListSubtitle"
                        text: root.subtitle
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                }
                Icon {
                    name: root.expanded ? "expand_less" : "expand_more"
                    size: 22
                    color: Theme.textSecondary
                }
            }
        }
        ListView {
            id: list
            objectName: "privacyNickList"
            visible: root.expanded
            clip: true
            model: root.model
            interactive: contentHeight > height
            implicitHeight: Math.min(contentHeight, 320)
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            ScrollBar.vertical: ScrollBar { }
            delegate: ItemDelegate {
                id: row
                required property string nick
                width: ListView.view.width
                Accessible.name: row.nick
                leftPadding: 16
                rightPadding: 8
                contentItem: RowLayout {
                    spacing: 8
                    Label {
                        text: row.nick
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: 15
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    IconButton {
                        objectName: "privacyRemoveNick"
                        text: qsTr("Quitar %1").arg(row.nick)
                        iconName: "remove_circle"
                        iconColor: "#e53935"
                        onClicked: root.removeRequested(row.nick)
                    }
                }
            }
        }
        ItemDelegate {
            objectName: "privacyAddNick"
            visible: root.expanded
            Layout.fillWidth: true
            padding: 16
            Accessible.name: root.addText
            onClicked: root.addRequested()
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: "add"
                    size: 22
                    color: Theme.primaryText
                }
                Label {
                    text: root.addText
                    color: Theme.primaryText
                    font.pixelSize: 15
                    Layout.fillWidth: true
                }
            }
        }
    }
}
