import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Canales disponibles": the directory, searched by name and topic, one row
// per channel; an empty directory offers "Reintentar".
Dialog {
    id: root
    objectName: "channelDialog"
    modal: true
    anchors.centerIn: parent
    width: Math.min((parent ? parent.width : 528) - 48, 480)
    height: Math.min((parent ? parent.height : 700) * 0.6, 420)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    topPadding: 8

    property ChannelDirectoryModel channels: null

    // A row was chosen.
    signal chosen(string name)
    // "Reintentar": the dialog has closed; load the directory again.
    signal retryRequested()

    // Every opening starts with an empty search.
    onAboutToShow: {
        search.text = ""
        list.positionViewAtBeginning()
    }
    onOpened: search.forceActiveFocus()

    ChannelFilterModel {
        id: filtered
        source: root.channels
        query: search.text
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    header: RowLayout {
        spacing: 10
        Label {
            text: qsTr("Canales disponibles")
            font.pixelSize: 20
            font.bold: true
            color: Theme.textPrimary
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: 18
        }
        Rectangle {
            objectName: "channelDialogCount"
            property int value: filtered.count
            Layout.rightMargin: 20
            Layout.topMargin: 18
            implicitWidth: Math.max(28, countLabel.implicitWidth + 16)
            implicitHeight: 24
            radius: 12
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
            Label {
                id: countLabel
                anchors.centerIn: parent
                text: filtered.count
                font.pixelSize: 12
                font.bold: true
                color: Theme.primaryText
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 10

        WebTextInput {
            id: search
            objectName: "channelDialogSearch"
            Layout.fillWidth: true
            implicitHeight: 44
            leftPadding: 40
            placeholderText: qsTr("Buscar canal...")
            Accessible.name: qsTr("Buscar canal")
            // Enter takes the channel typed, listed or not.
            onAccepted: {
                const name = filtered.nameToEnter(search.text)
                if (name !== "")
                    root.chosen(name)
            }
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            font.pixelSize: 15
            background: Rectangle {
                radius: 10
                color: Theme.background
                border.width: search.activeFocus ? 2 : 1
                border.color: search.activeFocus ? Theme.primary : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
            }
            Icon {
                name: "search"
                size: 20
                color: Theme.textSecondary
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // The directory could not be loaded.
        ColumnLayout {
            objectName: "channelDialogEmpty"
            visible: filtered.sourceCount === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            Item { Layout.fillHeight: true }
            Icon {
                name: "cloud_off"
                size: 44
                color: Theme.textSecondary
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: qsTr("No se pudieron cargar los canales")
                color: Theme.textSecondary
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            AccentButton {
                objectName: "channelDialogRetry"
                text: qsTr("Reintentar")
                implicitHeight: 40
                font.pixelSize: 14
                Layout.alignment: Qt.AlignHCenter
                leftPadding: 44
                Icon {
                    name: "refresh"
                    size: 20
                    color: Theme.onPrimary
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
                onClicked: {
                    root.close()
                    root.retryRequested()
                }
            }
            Item { Layout.fillHeight: true }
        }

        // Nothing matches the search.
        Label {
            objectName: "channelDialogNoMatch"
            visible: filtered.sourceCount > 0 && filtered.count === 0
            text: qsTr("No se encontraron canales")
            color: Theme.textSecondary
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        PickListView {
            id: list
            objectName: "channelDialogList"
            onPicked: (name) => root.chosen(name)
            visible: filtered.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: filtered
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

            delegate: ItemDelegate {
                id: row
                required property string name
                required property int users
                required property string shortTopic
                width: ListView.view.width - 12
                padding: 8
                leftPadding: 10
                rightPadding: 10
                Accessible.name: name
                onClicked: (row.ListView.view as PickListView).picked(row.name)
                background: Rectangle {
                    radius: 8
                    color: row.down ? Theme.focusColor : (row.hovered || row.visualFocus ? Theme.hoverColor : "transparent")
                }
                contentItem: ColumnLayout {
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Label {
                            text: row.name
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.textPrimary
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                        }
                        Rectangle {
                            implicitWidth: usersLabel.implicitWidth + 14
                            implicitHeight: 20
                            radius: 10
                            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                            Label {
                                id: usersLabel
                                anchors.centerIn: parent
                                text: row.users
                                font.pixelSize: 11
                                font.bold: true
                                color: Theme.primaryText
                            }
                        }
                    }
                    Label {
                        visible: row.shortTopic !== ""
                        text: row.shortTopic
                        font.pixelSize: 12
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
