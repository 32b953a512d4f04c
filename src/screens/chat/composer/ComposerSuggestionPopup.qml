import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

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

    ComposerSuggestionList {
        id: list
        anchors.fill: parent
        anchors.margins: root.border.width
        model: root.rows
        nicks: root.nicks
        tint: root.tint
        textScale: root.textScale
        rowName: root.rowName
        selected: root.selected
        currentIndex: root.selected
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        // The key handler moves the highlight; the list follows it.
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        onChosen: (index) => root.chosen(index)

        delegate: Item {
            id: row
            required property int index
            required property var modelData
            // The list, through the view: a delegate does not reach the ids
            // around it.
            readonly property ComposerSuggestionList host: row.ListView.view as ComposerSuggestionList
            readonly property bool nicks: row.host ? row.host.nicks : false
            readonly property color tint: row.host ? row.host.tint : "transparent"
            readonly property real textScale: row.host ? row.host.textScale : 1
            readonly property bool highlighted: row.host !== null && row.index === row.host.selected

            objectName: (row.host ? row.host.rowName : "") + row.index
            Accessible.role: Accessible.ListItem
            Accessible.name: row.nicks ? String(row.modelData)
                                       : ["/" + (row.modelData.command || ""), row.modelData.description || "",
                                          row.modelData.usage || ""].filter(part => part !== "").join(", ")
            Accessible.selected: row.highlighted
            Accessible.onPressAction: if (row.host) row.host.chosen(row.index)
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 16 + divider.height

            // 1 px between rows.
            Rectangle {
                id: divider
                width: parent.width
                height: row.index > 0 ? 1 : 0
                color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.1)
            }
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: divider.height
                color: row.highlighted ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.2) : "transparent"
            }

            // The command's or the nick's line, whichever the list holds.
            Item {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: divider.height / 2
                implicitHeight: row.nicks ? nickLine.implicitHeight : commandLine.implicitHeight

                // "/command", its description and its usage, all on one line.
                RowLayout {
                    id: commandLine
                    width: parent.width
                    visible: !row.nicks
                    spacing: 8
                    Text {
                        text: row.nicks ? "" : "/" + (row.modelData.command || "")
                        color: Theme.primaryText
                        font.pixelSize: 14 * row.textScale
                        font.bold: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.nicks ? "" : row.modelData.description || ""
                        color: Theme.textSecondary
                        font.pixelSize: 12 * row.textScale
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        Layout.maximumWidth: row.width * 0.4
                        text: row.nicks ? "" : row.modelData.usage || ""
                        visible: text.length > 0
                        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
                        font.pixelSize: 11 * row.textScale
                        font.italic: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                // A person icon and the nick.
                RowLayout {
                    id: nickLine
                    width: parent.width
                    visible: row.nicks
                    spacing: 8
                    Icon {
                        name: "person"
                        size: 16
                        color: Theme.accentText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.nicks ? String(row.modelData) : ""
                        textFormat: Text.PlainText
                        color: Theme.accentText
                        font.pixelSize: 14 * row.textScale
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (row.host) row.host.chosen(row.index)
            }
        }
    }
}
