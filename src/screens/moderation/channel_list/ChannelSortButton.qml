import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One sort key of the channel browser. The active key is tinted, bold and
// carries an arrow for its direction; a tap sorts by it (again: the other
// way round).
Button {
    id: root

    property ChannelListDialogState listState
    property int sortKey: ChannelListDialogState.Users
    property string iconName
    property real textScale: 1

    readonly property bool active: listState !== null && listState.sortType === sortKey
    readonly property bool ascending: listState !== null && listState.sortAscending

    implicitHeight: 40
    font.pixelSize: 13 * textScale
    font.bold: active
    Accessible.name: active ? qsTr("%1, orden %2").arg(text).arg(ascending ? qsTr("ascendente") : qsTr("descendente"))
                            : text
    onClicked: if (listState) listState.changeSortType(sortKey)

    contentItem: RowLayout {
        spacing: 4
        Item { Layout.fillWidth: true }
        Icon {
            name: root.iconName
            size: 18 * root.textScale
            color: root.active ? Theme.primaryText : Theme.textSecondary
        }
        Label {
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.active ? Theme.primaryText : Theme.textPrimary
            elide: Text.ElideRight
        }
        Icon {
            objectName: "sortArrow"
            visible: root.active
            name: root.ascending ? "arrow_upward" : "arrow_downward"
            size: 16 * root.textScale
            color: Theme.primaryText
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        radius: 10
        color: root.active ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
                           : (root.down ? Theme.focusColor : (root.hovered || root.visualFocus ? Theme.hoverColor : "transparent"))
        border.width: root.active ? 2 : 1
        border.color: root.active ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
    }
}
