import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The switch in the private messages' heading that silences every private
// message: "ON" on red, "OFF" faint.
AbstractButton {
    id: root

    property bool on
    property string label: on ? "ON" : "OFF"
    property string tooltip
    property real textScale: 1

    // The red of "ON" over the panel, and the text that reads on it.
    readonly property color _onFill: Qt.rgba(0.898, 0.224, 0.208, 0.8)
    readonly property color _onInk: Theme.contrastOn(Qt.tint(Theme.background, _onFill))

    implicitWidth: row.implicitWidth + 12
    implicitHeight: Math.round(20 * root.textScale)
    checkable: false
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.on
    Accessible.name: root.tooltip
    Accessible.onPressAction: root.clicked()
    ToolTip.visible: hovered && Window.window !== null
    ToolTip.text: root.tooltip
    ToolTip.delay: 500

    background: Rectangle {
        radius: 10
        color: root.on ? root._onFill : Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.12)
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusColor
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 3
            Icon {
                name: root.on ? "block" : "check_circle_outline"
                size: Math.round(12 * root.textScale)
                color: root.on ? root._onInk : Theme.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: root.label
                textFormat: Text.PlainText
                font.pixelSize: Math.round(9 * root.textScale)
                font.bold: true
                color: root.on ? root._onInk : Theme.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
