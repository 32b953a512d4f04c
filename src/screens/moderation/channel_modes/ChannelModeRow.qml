import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One simple mode of the channel: its symbol and label, a tag "+x" in the
// primary colour while the mode is on, and the switch. The switch shows what
// the engine knows: moved by hand it asks for the change and falls back to
// the model's value until the server's change arrives.
Item {
    id: row

    required property string letter
    required property string label
    required property string icon
    required property string description
    required property bool on
    property real textScale: 1

    signal toggleRequested(string letter, bool on)

    implicitWidth: modeSwitch.implicitWidth
    implicitHeight: modeSwitch.implicitHeight

    SwitchDelegate {
        id: modeSwitch
        objectName: "channelMode_" + row.letter
        anchors.fill: parent
        leftPadding: 4
        rightPadding: 4
        topPadding: 4
        bottomPadding: 4
        text: row.label
        checked: row.on
        Accessible.name: qsTr("%1 (+%2)").arg(row.label).arg(row.letter)
        Accessible.description: row.description
        ToolTip.visible: hovered && Window.window !== null
        ToolTip.text: row.description
        ToolTip.delay: 500

        onToggled: {
            const wanted = modeSwitch.checked
            modeSwitch.checked = Qt.binding(() => row.on)
            row.toggleRequested(row.letter, wanted)
        }

        contentItem: RowLayout {
            spacing: 12
            Icon {
                name: row.icon
                size: Math.round(22 * row.textScale)
                color: row.on ? Theme.primaryText : Theme.textSecondary
            }
            Label {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                font.pixelSize: Math.round(14 * row.textScale)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                Layout.rightMargin: modeSwitch.indicator.width + 8
                text: "+" + row.letter
                textFormat: Text.PlainText
                leftPadding: 6
                rightPadding: 6
                topPadding: 2
                bottomPadding: 2
                font.family: "monospace"
                font.bold: true
                font.pixelSize: Math.round(12 * row.textScale)
                color: row.on ? Theme.primaryText : Theme.textSecondary
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: 1
                    border.color: row.on ? Theme.primary : Theme.textSecondary
                }
            }
        }
    }
}
