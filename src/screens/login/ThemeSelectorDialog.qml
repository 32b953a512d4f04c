import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Seleccionar Tema": one row per offered theme with its swatch; the current
// row is framed and checked. Choosing a row makes that theme current and
// closes the dialog.
Dialog {
    id: root
    objectName: "themeSelectorDialog"
    title: qsTr("Seleccionar Tema")
    modal: true
    anchors.centerIn: parent
    width: Math.min((parent ? parent.width : 480) - 32, 440)
    height: Math.min((parent ? parent.height : 640) - 48, 640)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 12
    topPadding: 4

    // The theme current at opening, for the title's badge.
    property color openedPrimary: Theme.primary
    property color openedSecondary: Theme.secondary
    onAboutToShow: {
        openedPrimary = Theme.primary
        openedSecondary = Theme.secondary
        list.positionViewAtIndex(Math.max(0, choices.currentIndex), ListView.Contain)
    }

    ThemeChoiceModel { id: choices }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    header: RowLayout {
        spacing: 12
        Rectangle {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            Layout.bottomMargin: 8
            width: 36
            height: 36
            radius: 10
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.openedPrimary }
                GradientStop { position: 1; color: root.openedSecondary }
            }
            Icon {
                anchors.centerIn: parent
                name: "palette"
                size: 22
                color: Theme.contrastOn(root.openedPrimary)
            }
        }
        Label {
            text: root.title
            font.pixelSize: 20
            font.bold: true
            color: Theme.textPrimary
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.bottomMargin: 8
            Layout.rightMargin: 20
            elide: Text.ElideRight
        }
    }

    contentItem: PickListView {
        id: list
        objectName: "themeSelectorList"
        onPicked: (index) => {
            choices.select(index)
            root.close()
        }
        clip: true
        spacing: 8
        model: choices
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string name
            required property color primary
            required property color secondary
            required property color accent
            required property bool isCurrent
            objectName: "themeRow_" + name
            width: ListView.view.width
            height: 68
            padding: 10
            Accessible.role: Accessible.RadioButton
            Accessible.name: name
            Accessible.checkable: true
            Accessible.checked: isCurrent
            onClicked: (row.ListView.view as PickListView).picked(row.index)

            background: Rectangle {
                radius: 12
                border.width: row.isCurrent ? 2.5 : (row.visualFocus ? 2 : 1)
                border.color: row.isCurrent ? row.primary
                                            : (row.visualFocus ? Theme.focusColor
                                                               : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3))
                gradient: row.isCurrent ? tint : null
                color: row.hovered ? Theme.hoverColor : "transparent"
                Gradient {
                    id: tint
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(row.primary.r, row.primary.g, row.primary.b, 0.1) }
                    GradientStop { position: 1; color: Qt.rgba(row.secondary.r, row.secondary.g, row.secondary.b, 0.1) }
                }
            }

            contentItem: RowLayout {
                spacing: 14
                // The swatch: shaded from the primary colour (top left) to
                // the secondary one (bottom right), the accent in the middle.
                Canvas {
                    id: swatch
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    property color from: row.primary
                    property color to: row.secondary
                    onFromChanged: requestPaint()
                    onToChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const g = ctx.createLinearGradient(0, 0, width, height)
                        g.addColorStop(0, from)
                        g.addColorStop(1, to)
                        ctx.fillStyle = g
                        ctx.beginPath()
                        ctx.roundedRect(0, 0, width, height, 10, 10)
                        ctx.fill()
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        radius: 12
                        color: row.accent
                        border.width: 2
                        border.color: "white"
                    }
                }
                Label {
                    text: row.name
                    font.pixelSize: 15
                    font.bold: row.isCurrent
                    color: row.isCurrent ? row.primary : Theme.textPrimary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Rectangle {
                    objectName: "themeRowCheck"
                    visible: row.isCurrent
                    width: 28
                    height: 28
                    radius: 14
                    color: row.primary
                    Icon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 18
                        color: Theme.contrastOn(row.primary)
                    }
                }
            }
        }
    }
}
