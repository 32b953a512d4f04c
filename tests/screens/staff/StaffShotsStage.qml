import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Staff

// The staff page on a page stack of its own, pushed over a first page as
// the chat screen pushes it, for the screenshots.
Rectangle {
    color: Theme.background

    function openStaff() { stack.push(staffPage) }

    Component {
        id: staffPage
        StaffAdminScreen {}
    }
    StackView {
        id: stack
        objectName: "staffStack"
        anchors.fill: parent
        initialItem: Item { objectName: "stageBase" }
    }
}
