import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The label above a service form's field: red when the field failed a
// rule, in the primary colour while it is being typed in.
Label {
    property bool error: false
    property bool focused: false
    property real textScale: 1

    Layout.fillWidth: true
    textFormat: Text.PlainText
    font.pixelSize: 12 * textScale
    font.weight: Font.Medium
    color: error ? Theme.errorText : (focused ? Theme.primaryText : Theme.textSecondary)
    wrapMode: Text.Wrap
}
