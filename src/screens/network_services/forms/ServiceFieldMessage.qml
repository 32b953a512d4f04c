import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The line under a service form's field: the rule it failed, else its
// explanatory line, else nothing.
Label {
    property string error
    property string helper
    property real textScale: 1

    Layout.fillWidth: true
    visible: text !== ""
    text: error !== "" ? error : helper
    textFormat: Text.PlainText
    font.pixelSize: 12 * textScale
    color: error !== "" ? (Theme.isDark ? Qt.lighter(Theme.errorText, 1.35) : Theme.errorText) : Theme.textSecondary
    wrapMode: Text.Wrap
    Accessible.role: error !== "" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: text
}
