pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The look every settings page shares: a bar in the theme's primary colour
// with the page's title, over the theme's background, and a scrolling
// column (16 units of margin left and right, 12 at the top, 24 at the
// bottom) holding the page's body. Escape, the back key and the bar's back
// button leave the page.
Page {
    id: root
    objectName: "settingsSectionPage"
    padding: 0

    // The page's body, top to bottom.
    default property alias content: column.data
    // False for a body that scrolls itself and brings its own margins: it
    // then fills the page.
    property bool scrolls: true
    // Shows a short message at the bottom of the page.
    function showSnack(text, durationMs, icon, color) {
        snack.show(text, durationMs, icon, color)
    }
    // Scrolls so that `item` (inside the body) is in view.
    function ensureVisible(item) {
        if (!item)
            return
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 8)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height + 8)
    }
    function goBack() {
        if (root.StackView.view && root.StackView.view.currentItem === root)
            root.StackView.view.pop()
    }

    Keys.onEscapePressed: goBack()
    Keys.onBackPressed: goBack()

    header: ToolBar {
        id: appBar
        readonly property color onBar: Theme.contrastOn(Theme.primary)
        implicitHeight: 56
        background: Rectangle {
            color: Theme.primary
            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 8
            IconButton {
                objectName: "settingsBackButton"
                text: qsTr("Atrás")
                iconName: "arrow_back"
                iconColor: appBar.onBar
                focusPolicy: Qt.NoFocus
                onClicked: root.goBack()
            }
            Label {
                objectName: "settingsPageTitle"
                text: root.title
                color: appBar.onBar
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
        }
    }

    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.scrolls ? column.implicitHeight + 12 + 24 : height
        interactive: root.scrolls
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: root.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            x: root.scrolls ? 16 : 0
            y: root.scrolls ? 12 : 0
            width: flick.width - (root.scrolls ? 32 : 0)
            height: root.scrolls ? implicitHeight : flick.height
            spacing: 8
        }
    }

    SettingsSnackBar {
        id: snack
        parent: root.contentItem
    }
}
