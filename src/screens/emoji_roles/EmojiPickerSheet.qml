pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The emoji sheet of one role: a sheet from the bottom edge with the picture
// presets and a field for a Unicode code. It shows while `config` has a
// role's sheet open; a pick closes it.
Drawer {
    id: root

    required property EmojiConfigState config
    readonly property int cornerRadius: 24
    readonly property int maximumContentWidth: 640

    objectName: "emojiPickerSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    onAboutToShow: root.contentItem.parent.Accessible.name = root.config.pickerTitle
    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    interactive: opened
    width: parent ? parent.width : 480
    height: Math.min(body.implicitHeight, parent ? parent.height * 0.9 : body.implicitHeight)
    padding: 0

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    Connections {
        target: root.config
        function onPickerChanged() {
            if (root.config.pickerOpen) {
                codeField.text = ""
                root.open()
            } else {
                root.close()
            }
        }
    }
    onClosed: root.config.closePicker()

    // Transparent around the panel; its lower corners lie below the window's
    // edge, so only the top ones show rounded.
    background: Item {
        Rectangle {
            width: Math.min(parent.width, root.maximumContentWidth)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.background
            radius: root.cornerRadius
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(flick.width, root.maximumContentWidth)
            x: (flick.width - width) / 2
            spacing: 0

            // --- header ----------------------------------------------------
            Item {
                objectName: "emojiSheetHeader"
                implicitHeight: 64
                clip: true
                Layout.fillWidth: true
                // Rounded at the top only: the lower corners lie below the
                // header's edge.
                Rectangle {
                    width: parent.width
                    height: parent.height + radius
                    radius: root.cornerRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.primary }
                        GradientStop { position: 1; color: Theme.secondary }
                    }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 8
                    spacing: 12
                    Icon { name: "emoji_emotions"; size: 24; color: Theme.onBand }
                    Label {
                        objectName: "emojiSheetTitle"
                        text: root.config.pickerTitle
                        textFormat: Text.PlainText
                        color: Theme.onBand
                        font.pixelSize: 18
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                    }
                    IconButton {
                        objectName: "closeEmojiSheet"
                        text: qsTr("Cerrar")
                        iconName: "close"
                        iconColor: Theme.onBand
                        onClicked: root.close()
                    }
                }
            }

            // --- presets ---------------------------------------------------
            Grid {
                id: grid
                objectName: "emojiPresetGrid"
                // Four square cells a row across the sheet, its margins left out.
                readonly property real cell: Math.floor((body.width - 2 * 16 - 3 * 12) / 4)
                columns: 4
                spacing: 12
                Layout.fillWidth: true
                Layout.margins: 16
                Repeater {
                    model: root.config.presets
                    delegate: AbstractButton {
                        id: cellItem
                        required property int index
                        required property string name
                        required property string url
                        required property bool selected
                        objectName: "emojiPreset_" + name
                        width: grid.cell
                        height: grid.cell
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: name
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onClicked: root.config.pickPreset(cellItem.index)
                        Keys.onReturnPressed: root.config.pickPreset(cellItem.index)
                        background: Rectangle {
                            radius: 12
                            color: cellItem.selected ? root.withAlpha(Theme.primary, 0.3) : Theme.surface
                            border.width: cellItem.selected || cellItem.visualFocus ? 2 : 0
                            border.color: Theme.primary
                        }
                        Image {
                            id: cellImage
                            objectName: "emojiPresetImage_" + cellItem.name
                            width: 40
                            height: 40
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: cellName.top
                            anchors.bottomMargin: 4
                            source: cellItem.url
                            sourceSize.width: 80
                            sourceSize.height: 80
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        Icon {
                            anchors.centerIn: cellImage
                            visible: cellImage.status === Image.Error
                            name: "error_outline"
                            size: 40
                            color: Theme.textSecondary
                        }
                        Label {
                            id: cellName
                            // The picture and the name together, centred.
                            y: (cellItem.height + 40 + 4 - height) / 2
                            x: 4
                            width: cellItem.width - 8
                            text: cellItem.name
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: 10
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }

            // --- code ------------------------------------------------------
            Label {
                text: qsTr("O ingresar código Unicode (ej: 1f451)")
                color: Theme.textSecondary
                font.pixelSize: 12
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
            }
            TextField {
                id: codeField
                objectName: "emojiCodeField"
                placeholderText: "1f451"
                // In the theme's colours: the sheet is a popup, which does
                // not take the screens' palette.
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                background: Rectangle {
                    implicitHeight: 40
                    radius: 8
                    color: Theme.surface
                    border.width: codeField.activeFocus ? 2 : 1
                    border.color: codeField.activeFocus ? Theme.primary
                                                        : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g,
                                                                  Theme.textSecondary.b, 0.5)
                }
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                Accessible.name: qsTr("Código Unicode")
                Accessible.description: qsTr("O ingresar código Unicode (ej: 1f451)")
                onTextEdited: root.config.clearCodeError()
                onAccepted: root.config.submitCode(codeField.text)
            }
            Label {
                objectName: "emojiCodeError"
                visible: text !== ""
                text: root.config.codeError
                textFormat: Text.PlainText
                color: Theme.errorText
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Item { implicitHeight: 24 }
        }
    }
}
