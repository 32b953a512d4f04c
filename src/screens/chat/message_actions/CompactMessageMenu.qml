import QtQml.Models
import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The menu of a compact row: opened at the pointer by a right click, at a
// fixed place by a double tap or a long press. Its items come from the
// row's actions (else `controls.messageActions(row)`); the choice goes to the
// chat screen for the message it was opened on (found again by its key:
// rows shift as messages arrive). A dismissed menu does nothing.
Menu {
    id: root
    objectName: "compactMessageMenu"

    property MessageRowActionsState controls
    // The fixed place: left, top, right and bottom margins.
    readonly property real fixedLeft: 100
    readonly property real fixedTop: 200
    readonly property real fixedRight: 100
    readonly property real fixedBottom: 100

    property string messageKey
    // Where it was placed, in the window's coordinates.
    property real windowX: 0
    property real windowY: 0

    // x, y in the window's coordinates; atPointer false: the fixed place.
    function openFor(row, x, y, atPointer) {
        if (controls)
            openWith(controls.messageActions(row), row, x, y, atPointer)
    }
    // The same with the row's actions already read (the rows' `actions`).
    function openWith(actions, row, x, y, atPointer) {
        if (!controls || !parent || !actions)
            return
        if (!actions.valid)
            return
        messageKey = controls.messageKey(row)
        entries.model = actions.compactItems
        const w = parent.Window.width
        const h = parent.Window.height
        if (atPointer && w > 0 && h > 0) {
            windowX = Math.max(0, Math.min(x, w - root.width))
            windowY = Math.max(0, Math.min(y, h - root.implicitHeight))
        } else {
            windowX = fixedLeft
            windowY = fixedTop
        }
        const local = parent.mapFromItem(null, windowX, windowY)
        root.x = local.x
        root.y = local.y
        open()
    }

    modal: false
    width: 260
    topPadding: 6
    bottomPadding: 6
    background: Rectangle {
        implicitWidth: 260
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    Instantiator {
        id: entries
        model: []
        onObjectAdded: (index, object) => root.insertItem(index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
        delegate: MenuItem {
            id: item
            required property var modelData
            objectName: "compactMenu_" + modelData.value
            text: modelData.label
            implicitHeight: 48
            leftPadding: 16
            rightPadding: 16
            background: Rectangle { color: item.highlighted ? Theme.hoverColor : "transparent" }
            contentItem: Row {
                spacing: 8
                Icon {
                    name: item.modelData.icon
                    size: 18
                    anchors.verticalCenter: parent.verticalCenter
                    color: item.modelData.amber ? "#FFC107"
                                                : (item.modelData.value === "fijar" && item.modelData.filled ? Theme.primary : Theme.textSecondary)
                }
                Label {
                    text: item.text
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onTriggered: {
                if (!root.controls)
                    return
                const at = root.controls.rowOfMessage(root.messageKey)
                if (at >= 0)
                    root.controls.handleCompactMenuAction(at, item.modelData.value)
            }
        }
    }
}
