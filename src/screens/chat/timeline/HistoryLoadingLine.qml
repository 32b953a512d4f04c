import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// "Cargando mensajes anteriores…": always 24 px high, shown while older
// history of the conversation is being fetched, fading over 150 ms.
Item {
    id: root
    objectName: "historyLoadingLine"

    property bool loading
    property real textScale: 1

    implicitHeight: 24
    opacity: loading ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 150 } }

    Row {
        anchors.centerIn: parent
        spacing: 8
        SmallSpinner {
            color: Theme.primary
            running: root.loading
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: qsTr("Cargando mensajes anteriores…")
            textFormat: Text.PlainText
            font.pixelSize: 11 * root.textScale
            color: Theme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
