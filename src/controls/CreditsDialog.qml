import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// "Créditos y Apoyos": who made the program and whom it thanks. Opened by the
// login screen's action bar and by the chat screen's menu; it keeps no state.
Popup {
    id: root
    objectName: "creditsDialog"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Créditos y Apoyos")

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 500, 500)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    background: Rectangle {
        radius: 16
        clip: true
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.surface }
            GradientStop { position: 1; color: Qt.darker(Theme.surface, Theme.isDark ? 1.15 : 1.04) }
        }
    }

    // A framed box of the dialog.
    component Box: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        radius: 12
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
        }
    }
    component BoxHeading: RowLayout {
        property alias icon: headIcon.name
        property alias text: headText.text
        spacing: 8
        Icon { id: headIcon; size: 20; color: Theme.primaryText }
        Label {
            id: headText
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    component ThanksColumn: ColumnLayout {
        id: thanksColumn
        property int column
        spacing: 8
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        Repeater {
            model: CreditsInfo.rowsInColumn(thanksColumn.column)
            RowLayout {
                id: thanksRow
                required property var modelData
                spacing: 6
                Layout.fillWidth: true
                Rectangle {
                    width: 6; height: 6; radius: 3
                    color: Theme.secondary
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 7
                }
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Label {
                        text: thanksRow.modelData.nick
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 13
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: thanksRow.modelData.thanks
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header band.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.secondary }
            }
            // Square the band's lower corners.
            Rectangle {
                id: topLeftRadiusWorkaround
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.primary }
                    GradientStop { position: 1; color: Theme.secondary }
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10
                Icon { name: "info_outline"; size: 24; color: Theme.onBand }
                Label {
                    text: qsTr("Créditos y Apoyos")
                    color: Theme.onBand
                    font.pixelSize: 19
                    font.bold: true
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: body.implicitHeight + 32
            contentHeight: body.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Box {
                    objectName: "creditsLeadBox"
                    BoxHeading { icon: "code"; text: qsTr("Programador Principal") }
                    Label {
                        objectName: "creditsLead"
                        visible: CreditsInfo.lead !== ""
                        text: CreditsInfo.lead
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 16
                        color: Theme.textPrimary
                        Layout.leftMargin: 28
                    }
                }

                Box {
                    BoxHeading { icon: "public"; text: qsTr("Uso Exclusivo") }
                }

                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        implicitHeight: freeRow.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(0.18, 0.65, 0.3, 0.15)
                        border.width: 1
                        border.color: Qt.rgba(0.18, 0.65, 0.3, 0.5)
                        RowLayout {
                            id: freeRow
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 8
                            Icon { name: "celebration"; size: 20; color: Theme.isDark ? "#6fd08c" : "#1e7d3a" }
                            Label {
                                text: qsTr("Uso completamente gratuito")
                                font.pixelSize: 13
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        implicitHeight: thanksRow.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                        border.width: 1
                        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                        RowLayout {
                            id: thanksRow
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 8
                            Icon { name: "favorite"; size: 20; color: "#e53935" }
                            Label {
                                text: qsTr("Gracias por usar Orbelnet IRC")
                                font.pixelSize: 13
                                font.italic: true
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                Box {
                    objectName: "creditsThanksBox"
                    BoxHeading { icon: "people"; text: qsTr("Agradecimientos a la comunidad Orbelnet:") }
                    RowLayout {
                        visible: CreditsInfo.rows.length > 0
                        spacing: 12
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        ThanksColumn { column: 0 }
                        ThanksColumn { column: 1 }
                    }
                    Label {
                        text: qsTr("Gracias a todos por hacer de Murmurline una mejor aplicación.")
                        font.pixelSize: 12
                        font.italic: true
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                    }
                }

                AccentButton {
                    objectName: "creditsCloseButton"
                    text: qsTr("Cerrar")
                    Layout.fillWidth: true
                    implicitHeight: 44
                    font.pixelSize: 15
                    onClicked: root.close()
                }
            }
        }
    }
}
