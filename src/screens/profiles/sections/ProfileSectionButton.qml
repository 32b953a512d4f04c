import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A button of a profile section: an icon and a label, filled with
// `fillColor`, or outlined in `outlineColor` when the fill is transparent.
Button {
    id: root

    property string iconName
    property color fillColor: Theme.primary
    property color outlineColor: "transparent"
    // What reads on the fill; give it for an outlined button.
    property color labelColor: fillColor.a > 0 ? Theme.contrastOn(fillColor) : Theme.primaryText

    implicitHeight: 44
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: 14
    font.bold: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Icon {
            name: root.iconName
            size: 20
            color: root.labelColor
            opacity: root.enabled ? 1 : 0.5
        }
        Label {
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.labelColor
            opacity: root.enabled ? 1 : 0.5
            elide: Text.ElideRight
            Layout.maximumWidth: root.availableWidth - 28
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        radius: 10
        color: root.fillColor.a === 0 ? (root.down ? Theme.hoverColor : "transparent")
                                      : (root.down ? Qt.darker(root.fillColor, 1.15) : root.fillColor)
        opacity: root.enabled ? 1 : 0.45
        border.width: root.outlineColor.a > 0 ? 1.5 : 0
        border.color: root.outlineColor
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 13
            color: "transparent"
            border.width: 2
            border.color: Theme.focusColor
            visible: root.visualFocus
        }
    }
}
