import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Color mIRC": the 16 colours of the format toggles, four to a row. A cell
// chooses its colour, "Sin color" removes the colour, "Cancelar" keeps it.
Dialog {
    id: root
    objectName: "mircColorDialog"

    required property ComposerFormats formats

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 20
    contentWidth: 320
    title: qsTr("Color mIRC")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: Theme.textPrimary
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }

    GridLayout {
        width: root.availableWidth
        columns: 4
        rowSpacing: 8
        columnSpacing: 8

        Repeater {
            // The 16 colours, each with its code and the text colour that
            // reads on it.
            model: {
                const colors = []
                for (let index = 0; index < 16; ++index) {
                    const fill = root.formats.colorAt(index)
                    colors.push({ code: root.formats.codeAt(index), fill: fill,
                                  textColor: root.formats.colorTextContrast(fill) })
                }
                return colors
            }
            // One colour: its fill, its two-digit code in a contrasting colour.
            delegate: AbstractButton {
                id: cell
                required property var modelData
                readonly property color fill: cell.modelData.fill

                objectName: "mircColor_" + text
                text: cell.modelData.code
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 40
                Accessible.name: text
                contentItem: Text {
                    text: cell.text
                    font.pixelSize: 11
                    font.bold: true
                    color: cell.modelData.textColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 8
                    color: cell.fill
                    border.width: cell.visualFocus ? 2 : 1
                    border.color: cell.visualFocus ? Theme.focusColor
                                                   : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
                    opacity: cell.down ? 0.8 : 1
                }
            }
            // A cell sees nothing outside itself: its choice is tied to the
            // dialog as it is made.
            onItemAdded: (index, item) => {
                (item as AbstractButton).clicked.connect(() => {
                    root.close()
                    root.formats.chooseColor(index)
                })
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "mircColorCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "mircColorNone"
            text: qsTr("Sin color")
            onClicked: {
                root.close()
                root.formats.clearColor()
            }
        }
    }
}
