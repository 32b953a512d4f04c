import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// Who is typing in the conversation: a 24 px box whose line fades in and
// out over 180 ms.
Item {
    id: root
    objectName: "typingLine"

    // "nick está escribiendo..." ("" for nobody).
    property string text
    property real textScale: 1

    implicitHeight: 24
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: text === ""

    Rectangle {
        anchors.fill: parent
        opacity: root.text !== "" ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 180; easing.type: Easing.InOutQuad } }
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.5)

        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 12
            spacing: 8
            SmallSpinner {
                color: Theme.accent
                running: root.text !== ""
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "typingText"
                text: root.text
                textFormat: Text.PlainText
                font.pixelSize: 11 * root.textScale
                font.italic: true
                color: Theme.textSecondary
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
