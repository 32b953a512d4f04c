// The window of tst_scrolling.
import QtQuick
import QtQuick.Controls
import Wyrmlight
Item {
    width: 400; height: 400
    KeyboardScrolling { item: parent }
    property alias dialog: dialog
    property alias field: field
    property alias dialogField: dialogField
    property alias body: body
    property alias side: side
    property alias late: late
    TextField { id: field; width: 200; focus: true }
    Flickable {
        id: side
        y: 50; width: 200; height: 100
        contentHeight: 1000
        Rectangle { width: 200; height: 1000; color: "grey" }
    }
    Dialog {
        id: dialog
        parent: Overlay.overlay
        x: 200; width: 200; height: 300
        modal: true
        contentItem: Flickable {
            id: body
            clip: true
            contentHeight: column.implicitHeight
            Column {
                id: column
                width: body.width
                TextField { id: dialogField; width: parent.width }
                Rectangle { width: parent.width; height: 900; color: "grey" }
                Rectangle { id: late; visible: false; width: parent.width; height: 60; color: "red" }
            }
        }
    }
}
