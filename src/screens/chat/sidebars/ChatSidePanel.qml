import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The frame of a side panel of the chat screen: a header on the theme's
// primary-to-secondary gradient with a title and the panel's buttons, over
// the panel's body (the children given) on the sidebar tone.
Rectangle {
    id: root

    property real panelWidth
    property string title
    // Multiplies every text size.
    property real textScale: 1
    // Buttons at the header's end.
    property alias headerTools: toolsRow.data
    default property alias content: bodyArea.data

    clip: true

    Rectangle {
        id: header
        objectName: root.objectName + "Header"
        width: parent.width
        height: Math.max(48, titleLabel.implicitHeight + 16)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: Theme.secondary }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 4
            spacing: 4
            Label {
                id: titleLabel
                text: root.title
                color: Theme.onBand
                font.pixelSize: 15 * root.textScale
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
            RowLayout {
                id: toolsRow
                spacing: 0
            }
        }
    }

    Item {
        id: bodyArea
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
