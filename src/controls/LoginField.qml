import QtQuick
import QtQuick.Controls
import Wyrmlight

// A form field of the login screen: a paste-aware line with an optional icon
// in front, framed in the theme's primary colour (thicker when focused).
// Buttons placed inside sit at its right end; `trailingWidth` keeps the text
// clear of them.
WebTextInput {
    id: root

    property string leadingIcon
    property real trailingWidth: 0

    implicitHeight: 48
    leftPadding: leadingIcon !== "" ? 44 : 14
    rightPadding: 14 + trailingWidth
    color: Theme.textPrimary
    placeholderTextColor: Theme.textSecondary
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    font.pixelSize: 15
    // A field's placeholder is only its description to a screen reader;
    // its name is what the field is for.
    Accessible.name: placeholderText

    background: Rectangle {
        radius: 10
        color: Theme.background
        border.width: root.activeFocus ? 2 : 1.5
        border.color: root.activeFocus ? Theme.primary : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    Icon {
        visible: root.leadingIcon !== ""
        name: root.leadingIcon
        size: 20
        color: root.activeFocus ? Theme.primaryText : Theme.textSecondary
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
