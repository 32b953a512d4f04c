import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The own-nick style sheet "Formato IRC": a modal sheet from the bottom edge
// that shows and changes how the own nick is drawn for everyone. Every
// choice is stored at once by `sheet` (a NickStyleSheetState); closing it
// only hides it.
Drawer {
    id: root

    // A NickStyleSheetState.
    required property var sheet
    property real textScale: 1
    readonly property int maximumHeight: 520
    readonly property int maximumContentWidth: 640
    readonly property int cornerRadius: 20

    objectName: "nickStyleSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Estilo del nick")
    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    interactive: opened
    width: parent ? parent.width : 640
    height: Math.min(root.maximumHeight, content.implicitHeight + 2 * flick.anchors.topMargin,
                     parent ? parent.height : root.maximumHeight)
    padding: 0

    Connections {
        target: root.sheet
        function onOpenRequested() { root.open() }
    }

    // A text size at the screen's text scale.
    function px(size) {
        return Math.round(size * root.textScale)
    }

    function faded(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    // Transparent around the panel; the panel's lower corners lie below the
    // window's edge, so only the top ones show rounded.
    background: Item {
        Rectangle {
            width: Math.min(parent.width, root.maximumContentWidth)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: root.cornerRadius
        }
    }

    component Heading: Label {
        id: heading
        // The screen's text scale.
        property real textScale: 1
        Layout.fillWidth: true
        Layout.topMargin: 14
        Layout.bottomMargin: 6
        textFormat: Text.PlainText
        font.pixelSize: Math.round(14 * heading.textScale)
        font.bold: true
        color: Theme.textPrimary
        Accessible.role: Accessible.Heading
    }

    component SheetSwitch: SwitchDelegate {
        id: sheetSwitch
        property string subtitle
        property string iconName
        property real textScale: 1
        // The stored value; the switch asks for the other one when used.
        property bool value
        signal changeRequested(bool on)
        Layout.fillWidth: true
        leftPadding: 0
        checked: value
        Accessible.name: text
        onToggled: {
            sheetSwitch.changeRequested(sheetSwitch.checked)
            sheetSwitch.checked = Qt.binding(() => sheetSwitch.value)
        }
        contentItem: RowLayout {
            spacing: 12
            Icon {
                visible: sheetSwitch.iconName !== ""
                name: sheetSwitch.iconName
                size: Math.round(22 * sheetSwitch.textScale)
                color: Theme.textSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: sheetSwitch.indicator.width + 8
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: sheetSwitch.text
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(14 * sheetSwitch.textScale)
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: sheetSwitch.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(12 * sheetSwitch.textScale)
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // An outlined button with an icon before its text.
    component SheetButton: Button {
        id: sheetButton
        property string iconName
        property real textScale: 1
        flat: true
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignVCenter
                name: sheetButton.iconName
                size: Math.round(18 * sheetButton.textScale)
                color: Theme.primaryText
            }
            Label {
                Layout.fillWidth: true
                text: sheetButton.text
                textFormat: Text.PlainText
                font.pixelSize: Math.round(14 * sheetButton.textScale)
                font.bold: true
                color: Theme.primaryText
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            implicitHeight: 40
            radius: 10
            color: sheetButton.down ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                                    : (sheetButton.hovered || sheetButton.visualFocus
                                       ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1) : "transparent")
            border.width: 1
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
        }
    }

    // One swatch: a 26 px circle of its colour in a 46 px wide tile.
    component Swatch: AbstractButton {
        id: swatch
        property color swatchColor
        property bool selected
        property string label
        property real textScale: 1
        implicitWidth: 46
        implicitHeight: 46
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        // Checked says which colour is chosen (a screen reader reads it from
        // the button itself); exclusive, so pressing the chosen one keeps it.
        checkable: true
        autoExclusive: true
        checked: swatch.selected
        Accessible.checkable: true
        Accessible.checked: swatch.selected
        ToolTip.visible: (swatch.hovered && swatch.text !== "") && Window.window !== null
        ToolTip.text: swatch.text
        ToolTip.delay: 500
        // The soft glow of a selected tile.
        SoftShadow {
            anchors.fill: parent
            z: -2
            visible: swatch.selected
            radius: 10
            blur: 6
            color: Qt.rgba(swatch.swatchColor.r, swatch.swatchColor.g, swatch.swatchColor.b, 0.4)
        }
        background: Rectangle {
            radius: 10
            color: Theme.surface
            border.width: swatch.selected ? 2.5 : 1
            border.color: swatch.selected ? swatch.swatchColor
                                          : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
        }
        contentItem: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 26
                height: 26
                radius: 13
                color: swatch.swatchColor
                Label {
                    anchors.centerIn: parent
                    visible: swatch.label !== ""
                    text: swatch.label
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(9 * swatch.textScale)
                    font.bold: true
                    color: Theme.onPrimary
                }
            }
        }
    }

    // One slider row of the colour being mixed; released, it stores it.
    component RgbSlider: RowLayout {
        id: rgbRow
        property string label
        property color trackColor
        property int value
        property real textScale: 1
        signal moved(int value)
        signal released()
        spacing: 8
        Layout.fillWidth: true
        Label {
            Layout.preferredWidth: 16
            text: rgbRow.label
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * rgbRow.textScale)
            font.bold: true
            color: Theme.textPrimary
        }
        Slider {
            id: slider
            objectName: "nickStyleSlider" + rgbRow.label
            Layout.fillWidth: true
            from: 0
            to: 255
            stepSize: 1
            value: rgbRow.value
            Accessible.name: rgbRow.label
            onMoved: rgbRow.moved(Math.round(value))
            onPressedChanged: if (!pressed) rgbRow.released()
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Qt.rgba(rgbRow.trackColor.r, rgbRow.trackColor.g, rgbRow.trackColor.b, 0.3)
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: rgbRow.trackColor
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 18
                implicitHeight: 18
                radius: 9
                color: rgbRow.trackColor
                border.width: slider.visualFocus ? 2 : 0
                border.color: Theme.focusColor
            }
        }
        Label {
            objectName: "nickStyleValue" + rgbRow.label
            Layout.preferredWidth: 30
            horizontalAlignment: Text.AlignRight
            text: rgbRow.value
            textFormat: Text.PlainText
            font.pixelSize: Math.round(11 * rgbRow.textScale)
            color: Theme.textPrimary
        }
    }

    Flickable {
        id: flick
        objectName: "nickStyleScroll"
        width: Math.min(parent.width, root.maximumContentWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 20
            width: flick.width - 40
            spacing: 0

            // 1. Header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "color_lens"
                    size: 24
                    color: Theme.primaryText
                }
                Label {
                    objectName: "nickStyleTitle"
                    Layout.fillWidth: true
                    text: qsTr("Formato IRC")
                    textFormat: Text.PlainText
                    font.pixelSize: root.px(18)
                    font.bold: true
                    color: Theme.textPrimary
                    Accessible.role: Accessible.Heading
                }
                IconButton {
                    objectName: "nickStyleCloseButton"
                    text: qsTr("Cerrar")
                    iconName: "close"
                    onClicked: root.close()
                }
            }
            // 2.
            Label {
                Layout.fillWidth: true
                text: qsTr("Personaliza cómo se muestra tu nick")
                textFormat: Text.PlainText
                font.pixelSize: root.px(12)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            // 3. Preview.
            Rectangle {
                objectName: "nickStylePreview"
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: previewRow.implicitHeight + 24
                radius: 12
                color: Theme.background
                border.width: 1
                border.color: root.faded(Theme.textSecondary, 0.2)
                Row {
                    id: previewRow
                    anchors.centerIn: parent
                    spacing: 6
                    Label {
                        objectName: "nickStylePreviewAura"
                        visible: text !== ""
                        text: root.sheet.previewAuraEmoji
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: root.px(16)
                    }
                    Label {
                        objectName: "nickStylePreviewNick"
                        text: root.sheet.previewNick
                        textFormat: Text.PlainText
                        font.pixelSize: root.px(16)
                        font.bold: true
                        color: root.sheet.nickColor.valid ? root.sheet.nickColor : Theme.primaryText
                    }
                }
            }
            // 4.-6. The nick colour.
            Heading {
                text: qsTr("Color del nick")
                textScale: root.textScale
            }
            SheetSwitch {
                textScale: root.textScale
                objectName: "nickStyleLetterColors"
                text: qsTr("Colorear letra por letra")
                subtitle: qsTr("Cada letra de tu nick y de tus mensajes, con colores de la paleta estilo IRC")
                value: root.sheet.letterColors
                onChangeRequested: (on) => root.sheet.setLetterColors(on)
            }
            NickStyleFlow {
                objectName: "nickStyleSwatches"
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 8
                sheet: root.sheet
                textScale: root.textScale
                Swatch {
                    objectName: "nickStyleSwatchAuto"
                    textScale: root.textScale
                    text: qsTr("Auto")
                    label: qsTr("Auto")
                    swatchColor: Theme.primary
                    selected: root.sheet.autoSelected
                    onClicked: root.sheet.chooseAutomaticColor()
                }
                Repeater {
                    model: root.sheet.swatchColors
                    Swatch {
                        id: paletteSwatch
                        required property int index
                        required property color modelData
                        readonly property NickStyleFlow host: paletteSwatch.parent as NickStyleFlow
                        objectName: "nickStyleSwatch_" + paletteSwatch.index
                        text: qsTr("Color %1").arg(paletteSwatch.index + 1)
                        swatchColor: paletteSwatch.modelData
                        selected: paletteSwatch.host !== null && paletteSwatch.host.sheet.selectedSwatch === paletteSwatch.index
                        onClicked: if (paletteSwatch.host) paletteSwatch.host.sheet.chooseSwatch(paletteSwatch.index)
                    }
                }
            }
            // 7.-8. The colour being mixed.
            Heading {
                text: qsTr("Color a medida (mezcla R/G/B)")
                textScale: root.textScale
            }
            RgbSlider {
                textScale: root.textScale
                label: "R"
                trackColor: "#F44336"
                value: root.sheet.customRed
                onMoved: (v) => root.sheet.customRed = v
                onReleased: root.sheet.applyCustomColor()
            }
            RgbSlider {
                textScale: root.textScale
                label: "G"
                trackColor: "#4CAF50"
                value: root.sheet.customGreen
                onMoved: (v) => root.sheet.customGreen = v
                onReleased: root.sheet.applyCustomColor()
            }
            RgbSlider {
                textScale: root.textScale
                label: "B"
                trackColor: "#2196F3"
                value: root.sheet.customBlue
                onMoved: (v) => root.sheet.customBlue = v
                onReleased: root.sheet.applyCustomColor()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                Rectangle {
                    objectName: "nickStyleCustomColor"
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: root.sheet.customColor
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.24)
                }
                SheetButton {
                    textScale: root.textScale
                    objectName: "nickStyleUseCustomColor"
                    text: qsTr("Usar este color")
                    iconName: "check"
                    onClicked: root.sheet.applyCustomColor()
                }
                Item { Layout.fillWidth: true }
            }
            // 9.
            SheetSwitch {
                textScale: root.textScale
                objectName: "nickStyleBold"
                Layout.topMargin: 8
                text: qsTr("Nick en negrita")
                subtitle: qsTr("Mostrar tu nick siempre en negrita en los mensajes")
                iconName: "format_bold"
                value: root.sheet.nickBold
                onChangeRequested: (on) => root.sheet.setNickBold(on)
            }
            // 10. The auras.
            Heading {
                text: qsTr("Aura de nick")
                textScale: root.textScale
            }
            NickStyleFlow {
                objectName: "nickStyleAuras"
                Layout.fillWidth: true
                spacing: 8
                sheet: root.sheet
                textScale: root.textScale
                Repeater {
                    model: root.sheet.auras
                    AbstractButton {
                        id: tile
                        required property int index
                        required property var modelData
                        readonly property NickStyleFlow host: tile.parent as NickStyleFlow
                        readonly property bool selected: tile.host !== null && tile.host.sheet.selectedAura === tile.index
                        readonly property color auraColor: tile.modelData.color
                        objectName: "nickStyleAura_" + tile.modelData.id
                        implicitWidth: 64
                        implicitHeight: 56
                        text: tile.modelData.label
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: tile.text
                        checkable: true
                        autoExclusive: true
                        checked: tile.selected
                        Accessible.checkable: true
                        Accessible.checked: tile.selected
                        onClicked: if (tile.host) tile.host.sheet.chooseAura(tile.index)
                        background: Rectangle {
                            radius: 10
                            color: tile.selected ? Qt.rgba(tile.auraColor.r, tile.auraColor.g, tile.auraColor.b, 0.2) : Theme.surface
                            border.width: tile.selected ? 2 : 1
                            border.color: tile.selected ? tile.auraColor
                                                        : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
                        }
                        contentItem: Column {
                            topPadding: 6
                            spacing: 2
                            // One line height for every emoji, so the
                            // captions of all tiles line up.
                            Label {
                                width: parent.width
                                height: tile.host ? tile.host.px(24) : 24
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: tile.modelData.emoji !== "" ? tile.modelData.emoji : "🚫"
                                textFormat: Text.PlainText
                                // For the ornaments a font draws without colours.
                                color: Theme.textPrimary
                                font.pixelSize: tile.host ? tile.host.px(18) : 18
                            }
                            Label {
                                width: parent.width
                                leftPadding: 2
                                rightPadding: 2
                                horizontalAlignment: Text.AlignHCenter
                                text: tile.text
                                textFormat: Text.PlainText
                                font.pixelSize: tile.host ? tile.host.px(9) : 9
                                font.bold: tile.selected
                                color: tile.selected ? tile.auraColor : Theme.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            // 11.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 12
                SheetButton {
                    textScale: root.textScale
                    objectName: "nickStyleDefaultColor"
                    Layout.fillWidth: true
                    text: qsTr("Color por defecto")
                    iconName: "restore"
                    onClicked: root.sheet.chooseAutomaticColor()
                }
                SheetButton {
                    textScale: root.textScale
                    objectName: "nickStyleRemoveAura"
                    Layout.fillWidth: true
                    text: qsTr("Quitar aura")
                    iconName: "close"
                    onClicked: root.sheet.removeAura()
                }
            }
        }
    }
}
