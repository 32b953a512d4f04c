import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// A titled card of the profile page: the title in bold on the first line,
// then the children in order, on the surface colour with a faint primary
// border.
Rectangle {
    id: section

    property string title
    default property alias body: content.data

    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
    implicitHeight: column.implicitHeight + 32
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        Label {
            text: section.title
            color: Theme.textPrimary
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
        }
        ColumnLayout {
            id: content
            spacing: 0
            Layout.fillWidth: true
        }
    }
}
