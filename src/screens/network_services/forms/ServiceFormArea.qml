import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A multi-line field of a service form: its label above, an icon in front
// of the text, the rule it failed under it. It grows with the text up to
// `maxLines` lines, then scrolls.
ColumnLayout {
    id: root

    property string label
    property string hint
    property string iconName
    property string error
    property int maxLines: 3
    property real textScale: 1
    // What is typed.
    readonly property alias text: area.text

    function clear() { area.text = "" }

    spacing: 4

    ServiceFieldLabel {
        text: root.label
        error: root.error !== ""
        focused: area.activeFocus
        textScale: root.textScale
    }

    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.implicitHeight,
                                         root.maxLines * area.font.pixelSize * 1.4 + area.topPadding + area.bottomPadding)
        TextArea {
            id: area
            objectName: root.objectName + "Input"
            leftPadding: 40
            rightPadding: 12
            topPadding: 12
            bottomPadding: 12
            wrapMode: TextEdit.Wrap
            placeholderText: root.hint
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            selectByMouse: true
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: area.activeFocus ? 2 : 1
                border.color: root.error !== "" ? Theme.error
                            : (area.activeFocus ? Theme.primary
                                                : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5))
            }
            Accessible.name: root.label
            Accessible.description: root.error
            // Tab moves on, as from the one-line fields, instead of typing
            // a tab.
            Keys.onTabPressed: (event) => {
                area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Keys.onBacktabPressed: (event) => {
                area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                event.accepted = true
            }

            Icon {
                name: root.iconName
                size: 20
                color: area.activeFocus ? Theme.primaryText : Theme.textSecondary
                x: 12
                y: 12
            }
        }
    }

    ServiceFieldMessage {
        objectName: root.objectName + "Message"
        error: root.error
        textScale: root.textScale
    }
}
