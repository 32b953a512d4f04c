import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Tema:" and one round swatch per offered theme; the current one is ringed
// in white, glows and carries a check. A tap makes that theme current.
ColumnLayout {
    id: root
    objectName: "loginThemePalette"
    spacing: 8

    ThemeChoiceModel { id: choices }

    Label {
        text: qsTr("Tema:")
        font.pixelSize: 13
        font.bold: true
        color: Theme.textSecondary
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: choices
            onItemAdded: (index, item) => item.clicked.connect(() => choices.select(index))
            delegate: AbstractButton {
                id: swatch
                readonly property int swatchSize: 40
                required property string name
                required property color primary
                required property color secondary
                required property bool isCurrent
                objectName: "themeSwatch_" + name
                width: swatch.swatchSize + 8
                height: swatch.swatchSize + 8
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: name
                // Checked says which theme is on (a screen reader reads it
                // from the button itself); exclusive, so pressing the
                // current one keeps it.
                checkable: true
                autoExclusive: true
                checked: isCurrent
                Accessible.checkable: true
                Accessible.checked: isCurrent
                ToolTip.visible: hovered && Window.window !== null
                ToolTip.text: name
                ToolTip.delay: 500

                background: Item {
                    // The glow of the current theme.
                    Rectangle {
                        anchors.centerIn: parent
                        width: swatch.swatchSize + 8
                        height: width
                        radius: width / 2
                        visible: swatch.isCurrent
                        color: Qt.rgba(swatch.primary.r, swatch.primary.g, swatch.primary.b, 0.45)
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: swatch.swatchSize
                        height: width
                        radius: width / 2
                        gradient: Gradient {
                            GradientStop { position: 0; color: swatch.primary }
                            GradientStop { position: 1; color: swatch.secondary }
                        }
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: swatch.swatchSize
                        height: width
                        radius: width / 2
                        color: "transparent"
                        border.width: swatch.isCurrent ? 3 : (swatch.visualFocus || swatch.hovered ? 2 : 0)
                        border.color: swatch.isCurrent ? "white"
                                                       : (swatch.visualFocus ? Theme.focusColor
                                                                             : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4))
                    }
                }
                contentItem: Item {
                    // The check's dark edge is four shifted copies under
                    // it: an outlined text style would add two shader
                    // programs to the login screen's first frame.
                    Repeater {
                        model: swatch.isCurrent ? [[-1, 0], [1, 0], [0, -1], [0, 1]] : []
                        Icon {
                            required property var modelData
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: modelData[0]
                            anchors.verticalCenterOffset: modelData[1]
                            name: "check"
                            size: 22
                            color: Qt.rgba(0, 0, 0, 0.2)
                        }
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: swatch.isCurrent
                        name: "check"
                        size: 22
                        color: Theme.contrastOn(swatch.primary)
                    }
                }
            }
        }
    }
}
