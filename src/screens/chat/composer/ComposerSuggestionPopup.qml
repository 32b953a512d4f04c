import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// One completion pop-up over the composer: the slash commands (`nicks`
// false) or the channel's nicks being typed. As tall as its rows up to
// 200 px, then it scrolls. It never takes the keyboard focus: the keys stay
// in the field, and a click only chooses.
Rectangle {
    id: root

    required property ComposerSuggestions suggestions
    property bool nicks: false
    property real textScale: 1
    // The field's row prefix for tests: "commandSuggestion_" / "nickSuggestion_".
    readonly property string rowName: nicks ? "nickSuggestion_" : "commandSuggestion_"
    readonly property color tint: nicks ? Theme.accent : Theme.primary
    readonly property var rows: nicks ? suggestions.nickSuggestions : suggestions.commandSuggestions
    readonly property int selected: nicks ? suggestions.selectedNickIndex : suggestions.selectedCommandIndex
    readonly property int maximumHeight: 200

    // A row was clicked.
    signal chosen(int index)

    Accessible.role: Accessible.List
    Accessible.name: nicks ? qsTr("Nicks sugeridos") : qsTr("Comandos sugeridos")
    visible: (nicks ? suggestions.showNickSuggestions : suggestions.showCommandSuggestions) && rows.length > 0
    height: Math.min(list.contentHeight + 2 * border.width, maximumHeight)
    radius: 8
    color: Theme.surface
    border.width: 1
    border.color: tint
    clip: true

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: root.border.width
        model: root.rows
        currentIndex: root.selected
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        // The key handler moves the highlight; the list follows it.
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)

        delegate: Item {
            id: row
            required property int index
            required property var modelData
            readonly property bool highlighted: index === root.selected

            objectName: root.rowName + index
            Accessible.role: Accessible.ListItem
            Accessible.name: root.nicks ? String(row.modelData)
                                        : ["/" + (row.modelData.command || ""), row.modelData.description || "",
                                           row.modelData.usage || ""].filter(part => part !== "").join(", ")
            Accessible.selected: row.highlighted
            Accessible.onPressAction: root.chosen(row.index)
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 16 + divider.height

            // 1 px between rows.
            Rectangle {
                id: divider
                width: parent.width
                height: row.index > 0 ? 1 : 0
                color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.1)
            }
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: divider.height
                color: row.highlighted ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.2) : "transparent"
            }

            Loader {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: divider.height / 2
                sourceComponent: root.nicks ? nickRow : commandRow
            }

            // "/command", its description and its usage, all on one line.
            Component {
                id: commandRow
                RowLayout {
                    spacing: 8
                    Text {
                        text: "/" + (row.modelData.command || "")
                        color: Theme.primary
                        font.pixelSize: 14 * root.textScale
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.description || ""
                        color: Theme.textSecondary
                        font.pixelSize: 12 * root.textScale
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        Layout.maximumWidth: row.width * 0.4
                        text: row.modelData.usage || ""
                        visible: text.length > 0
                        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
                        font.pixelSize: 11 * root.textScale
                        font.italic: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            // A person icon and the nick.
            Component {
                id: nickRow
                RowLayout {
                    spacing: 8
                    Icon {
                        name: "person"
                        size: 16
                        color: Theme.accent
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData
                        textFormat: Text.PlainText
                        color: Theme.accent
                        font.pixelSize: 14 * root.textScale
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.chosen(row.index)
            }
        }
    }
}
