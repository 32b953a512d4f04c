import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts

// Content of a snack bar: an icon (when it has one), a small gap, then the
// text, which wraps and narrows when the bar has less room than it would
// like; both in `ink`.
RowLayout {
    id: root

    property url iconSource
    // A Material icon by name, drawn in the image's place when given.
    property string iconName
    property string text
    // The colour of the text and icon: what reads on the bar's tint.
    property color ink: "white"

    spacing: 8

    IconImage {
        // No room is kept for an icon the bar does not have.
        visible: root.iconName !== "" || String(root.iconSource) !== ""
        source: root.iconName === "" ? root.iconSource : ""
        color: root.ink
        sourceSize.width: 18
        sourceSize.height: 18
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18
        Layout.alignment: Qt.AlignVCenter

        Icon {
            anchors.centerIn: parent
            visible: root.iconName !== ""
            name: root.iconName
            size: 18
            color: root.ink
        }
    }

    Text {
        text: root.text
        textFormat: Text.PlainText
        color: root.ink
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        Layout.alignment: Qt.AlignVCenter
    }
}
