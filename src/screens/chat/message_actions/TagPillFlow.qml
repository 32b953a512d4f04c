import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The labels of the labels dialog as pills, side by side and wrapping; a
// tap on one asks for its label to be assigned or taken off.
Flow {
    id: flow

    // The dialog's pills (MessageTagsDialogState.pills).
    property var pills: []
    property real textScale: 1

    signal toggled(string tagId)

    spacing: 6

    // One label: its name, selected while the message carries it.
    component TagPill: AbstractButton {
        id: pill
        property color tagColor
        property bool selected
        property real textScale: 1
        function faded(color, alpha) {
            return Qt.rgba(color.r, color.g, color.b, alpha)
        }
        // Checked says whether the tag is on (a screen reader reads it from
        // the button itself); a press flips it as it flips the tag.
        checkable: true
        checked: pill.selected
        implicitHeight: 32 * pill.textScale
        leftPadding: 10
        rightPadding: 12
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        Accessible.role: Accessible.CheckBox
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        contentItem: RowLayout {
            spacing: 4
            Icon {
                visible: pill.selected
                name: "check"
                size: 16 * pill.textScale
                color: Theme.textPrimary
            }
            Rectangle {
                visible: !pill.selected
                width: 10
                height: 10
                radius: 5
                color: pill.tagColor
            }
            Label {
                text: pill.text
                textFormat: Text.PlainText
                font.pixelSize: 13 * pill.textScale
                color: Theme.textPrimary
            }
        }
        background: Rectangle {
            radius: 8
            color: pill.selected ? pill.faded(pill.tagColor, 0.3)
                                 : (pill.hovered ? Theme.hoverColor : "transparent")
            border.width: 1
            border.color: pill.selected ? pill.tagColor : pill.faded(Theme.textSecondary, 0.5)
        }
    }

    Repeater {
        model: flow.pills
        delegate: TagPill {
            id: tagPill
            required property var modelData
            // The pills' row, through the parent: a delegate does not
            // reach the ids around it.
            readonly property TagPillFlow host: tagPill.parent as TagPillFlow
            objectName: "tagPill_" + modelData.name
            text: modelData.name
            tagColor: modelData.color
            selected: modelData.selected
            textScale: host ? host.textScale : 1
            onClicked: if (host) host.toggled(modelData.id)
        }
    }
}
