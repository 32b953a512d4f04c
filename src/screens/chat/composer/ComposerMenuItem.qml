import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A row of the composer's attachment and call menus: an icon, the text and,
// with a count, a small badge in the primary colour.
MenuItem {
    id: root

    property string iconName
    // Shown as a badge when above zero.
    property int badge: 0

    contentItem: RowLayout {
        spacing: 12
        Icon {
            name: root.iconName
            size: 22
            color: Theme.primaryText
        }
        Label {
            text: root.text
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 14
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: root.objectName + "Badge"
            visible: root.badge > 0
            radius: height / 2
            color: Theme.primary
            implicitHeight: 20
            implicitWidth: Math.max(20, badgeText.implicitWidth + 10)
            Label {
                id: badgeText
                anchors.centerIn: parent
                text: root.badge
                color: Theme.onPrimary
                font.pixelSize: 12
            }
        }
    }
}
