import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Estilo de chat": a sheet from the bottom edge with the avatars' size and
// two avatar switches. Every change is stored at once by `sheet` (a
// ChatStyleSheetState), so the rows behind it change while it is open. It
// opens at half the window's height; its handle drags it between 30 % and
// 70 %, and a drag further down closes it.
Drawer {
    id: root
    objectName: "chatStyleSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Estilo de chat")

    property ChatStyleSheetState sheet
    property real textScale: 1
    // The share of the window's height the sheet takes.
    property real fraction: defaultFraction
    readonly property real defaultFraction: 0.5
    readonly property real minimumFraction: 0.3
    readonly property real maximumFraction: 0.7
    // A drag this far below the lowest height closes the sheet.
    readonly property real closingOvershoot: 0.08

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    // The handle drags the sheet; the slider keeps its own drags.
    interactive: false
    width: parent ? parent.width : 640
    height: parent ? Math.round(parent.height * fraction) : 400
    padding: 0

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    // Only the top corners show rounded: the lower ones lie below the edge.
    background: Item {
        Rectangle {
            width: parent.width
            height: parent.height + radius
            color: Theme.background
            radius: 20
        }
    }

    Connections {
        target: root.sheet
        function onOpenRequested() {
            root.fraction = root.defaultFraction
            root.open()
        }
    }

    function faded(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    component StyleSwitch: SwitchDelegate {
        id: styleSwitch
        property string iconName
        property string subtitle
        // The stored value; the switch asks for the other one when used.
        property bool value
        property real textScale: 1
        signal changeRequested(bool on)
        function faded(color, alpha) {
            return Qt.rgba(color.r, color.g, color.b, alpha)
        }
        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        checked: value
        Accessible.name: text
        onToggled: {
            changeRequested(checked)
            checked = Qt.binding(() => styleSwitch.value)
        }
        indicator: Rectangle {
            implicitWidth: 40
            implicitHeight: 22
            x: styleSwitch.width - width - styleSwitch.rightPadding
            y: (styleSwitch.height - height) / 2
            radius: 11
            color: styleSwitch.checked ? styleSwitch.faded(Theme.primary, 0.4) : styleSwitch.faded(Theme.textSecondary, 0.3)
            Rectangle {
                width: 18
                height: 18
                radius: 9
                y: 2
                x: styleSwitch.checked ? parent.width - width - 2 : 2
                color: styleSwitch.checked ? Theme.primary : Theme.surface
                border.width: styleSwitch.checked ? 0 : 1
                border.color: Theme.textSecondary
            }
        }
        background: Rectangle {
            color: styleSwitch.hovered ? Theme.hoverColor : "transparent"
            radius: 8
        }
        contentItem: RowLayout {
            spacing: 8
            Icon {
                name: styleSwitch.iconName
                size: 18
                color: Theme.textSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: styleSwitch.indicator.width + 8
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: styleSwitch.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * styleSwitch.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: styleSwitch.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * styleSwitch.textScale
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The grab handle and the strip around it move the sheet.
    MouseArea {
        id: dragStrip
        objectName: "chatStyleDragStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 28
        z: 2
        cursorShape: Qt.SizeVerCursor
        property real startY: 0
        property real startFraction: 0
        property bool closing: false
        onPressed: (mouse) => {
            startY = mapToItem(null, mouse.x, mouse.y).y
            startFraction = root.fraction
            closing = false
        }
        onPositionChanged: (mouse) => {
            if (!pressed || !root.parent)
                return
            const wanted = startFraction - (mapToItem(null, mouse.x, mouse.y).y - startY) / root.parent.height
            closing = wanted < root.minimumFraction - root.closingOvershoot
            root.fraction = Math.max(root.minimumFraction, Math.min(root.maximumFraction, wanted))
        }
        onReleased: if (closing) root.close()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight + 12 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            y: 12
            width: flick.width - 40
            spacing: 0

            Rectangle {
                width: 40
                height: 4
                radius: 2
                color: root.faded(Theme.textSecondary, 0.3)
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16
            }
            Label {
                text: qsTr("Estilo de chat")
                textFormat: Text.PlainText
                font.pixelSize: 22 * root.textScale
                font.bold: true
                color: Theme.textPrimary
                Layout.bottomMargin: 24
                Accessible.role: Accessible.Heading
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Icon {
                    name: "photo_size_select_large"
                    size: 18
                    color: Theme.textSecondary
                }
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("Tamaño de avatares")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textPrimary
                    }
                    Slider {
                        id: scaleSlider
                        objectName: "avatarScaleSlider"
                        Layout.fillWidth: true
                        from: root.sheet ? root.sheet.minimumScale : 0.6
                        to: root.sheet ? root.sheet.maximumScale : 1.6
                        stepSize: root.sheet ? root.sheet.scaleStep : 0.05
                        snapMode: Slider.SnapAlways
                        value: root.sheet ? root.sheet.avatarScale : 1
                        Accessible.name: qsTr("Tamaño de avatares")
                        onMoved: {
                            root.sheet.setAvatarScale(value)
                            value = Qt.binding(() => root.sheet.avatarScale)
                        }
                        background: Rectangle {
                            x: scaleSlider.leftPadding
                            y: scaleSlider.topPadding + scaleSlider.availableHeight / 2 - height / 2
                            width: scaleSlider.availableWidth
                            height: 4
                            radius: 2
                            color: root.faded(Theme.textSecondary, 0.2)
                            Rectangle {
                                width: scaleSlider.visualPosition * parent.width
                                height: parent.height
                                radius: 2
                                color: Theme.primary
                            }
                        }
                        handle: Rectangle {
                            x: scaleSlider.leftPadding + scaleSlider.visualPosition * (scaleSlider.availableWidth - width)
                            y: scaleSlider.topPadding + scaleSlider.availableHeight / 2 - height / 2
                            width: 20
                            height: 20
                            radius: 10
                            color: Theme.primary

                            // The value while the slider moves.
                            Rectangle {
                                objectName: "avatarScaleValueLabel"
                                visible: scaleSlider.pressed
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.bottom: parent.top
                                anchors.bottomMargin: 6
                                width: valueText.implicitWidth + 16
                                height: valueText.implicitHeight + 8
                                radius: 6
                                color: Theme.primary
                                Label {
                                    id: valueText
                                    anchors.centerIn: parent
                                    text: root.sheet ? root.sheet.avatarScaleLabel : ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12 * root.textScale
                                    color: Theme.onPrimary
                                }
                            }
                        }
                    }
                }
            }

            StyleSwitch {
                Layout.topMargin: 8
                iconName: "animation"
                objectName: "animatedAvatarsSwitch"
                textScale: root.textScale
                text: qsTr("Avatares animados")
                subtitle: qsTr("Usar avatares GIF animados en los nicks")
                value: root.sheet ? root.sheet.animatedAvatars : false
                onChangeRequested: (on) => root.sheet.setAnimatedAvatars(on)
            }
            StyleSwitch {
                Layout.topMargin: 8
                iconName: "account_circle"
                objectName: "inlineChannelAvatarSwitch"
                textScale: root.textScale
                text: qsTr("Avatar en canales")
                subtitle: qsTr("Mostrar avatar pequeño junto al nick en los mensajes")
                value: root.sheet ? root.sheet.inlineChannelAvatar : false
                onChangeRequested: (on) => root.sheet.setInlineChannelAvatar(on)
            }
            Item { implicitHeight: 24 }
        }
    }
}
