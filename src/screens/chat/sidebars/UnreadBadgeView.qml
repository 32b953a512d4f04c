import QtQuick
import QtQuick.Controls
import Wyrmlight

// The unread count of a conversation entry, pulsing on the shared tick
// while it is on screen (steady when animations are turned down).
Rectangle {
    id: root

    property int count
    // The tick to pulse on (none: the application's).
    property var ticker: null
    property real textScale: 1

    UnreadBadge {
        id: pulse
        count: root.count
        shown: root.visible
        animationsDisabled: Theme.reduceMotion
        ticker: root.ticker
    }

    implicitHeight: Math.round(18 * root.textScale)
    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 10)
    radius: 10
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, pulse.backgroundOpacity)
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, pulse.backgroundOpacity / 2)
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1 sin leer").arg(pulse.text)

    Label {
        id: label
        anchors.centerIn: parent
        text: pulse.text
        textFormat: Text.PlainText
        font.pixelSize: Math.round(10 * root.textScale)
        font.bold: true
        color: Theme.contrastOn(Theme.accent)
    }
}
