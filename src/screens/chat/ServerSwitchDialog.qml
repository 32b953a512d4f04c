import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Cambiar de servidor / red": picks one of the offered server profiles.
// The list and the preselected profile are read once, when it opens;
// choosing an entry only changes the selection. "Cambiar y reconectar"
// (enabled with a selection) answers switchRequested(id) and closes;
// "Cancelar", Escape or a tap outside close it with no answer.
Dialog {
    id: root
    objectName: "serverSwitchDialog"

    // The offered profiles: {id, label, useTls}.
    property var profiles: []
    // The profile selected when the dialog opens ("" for none).
    property string currentProfileId
    // Multiplies every text size.
    property real textScale: 1

    signal switchRequested(string profileId)

    title: qsTr("Cambiar de servidor / red")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12

    onAboutToShow: {
        combo.model = root.profiles.slice()
        combo.currentIndex = combo.indexOfValue(root.currentProfileId)
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }
    header: Label {
        text: root.title
        color: Theme.textPrimary
        font.pixelSize: 20 * root.textScale
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    // A profile's lock and label, in the field and in its list.
    component ProfileRow: RowLayout {
        id: profileRow
        // A ServerProfileEntry (or an object with its fields), or null.
        property var profile
        property real textScale: 1
        readonly property bool secure: !!profileRow.profile && profileRow.profile.useTls
        spacing: 10
        Icon {
            objectName: "profileLock"
            name: profileRow.secure ? "lock" : "lock_open"
            size: 20 * profileRow.textScale
            color: profileRow.secure ? "#4CAF50" : Theme.textSecondary
        }
        Label {
            text: profileRow.profile ? profileRow.profile.label : ""
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 15 * profileRow.textScale
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Label {
            text: qsTr("Selecciona un servidor de Orbelnet.")
            color: Theme.textPrimary
            font.pixelSize: 15 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Se cerrará la conexión actual y volverás al login.")
            color: Theme.textSecondary
            font.pixelSize: 13 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        // The field's label sits above it once a server is chosen and stands
        // in for the empty field before.
        Label {
            text: qsTr("Servidor / Red")
            color: combo.activeFocus ? Theme.primaryText : Theme.textSecondary
            font.pixelSize: 12 * root.textScale
            opacity: combo.currentIndex >= 0 ? 1 : 0
            Layout.topMargin: 14
        }
        ComboBox {
            id: combo
            objectName: "serverSwitchCombo"
            textRole: "label"
            valueRole: "id"
            Layout.fillWidth: true
            implicitHeight: 48
            leftPadding: 12
            rightPadding: 40
            Accessible.name: qsTr("Servidor / Red")
            // Every text inside sets its own size; this carries the scale to
            // the popup's rows.
            font.pixelSize: 15 * root.textScale

            contentItem: Item {
                implicitHeight: 24
                ProfileRow {
                    anchors.fill: parent
                    visible: combo.currentIndex >= 0
                    profile: combo.currentIndex >= 0 ? combo.model[combo.currentIndex] : null
                    textScale: root.textScale
                }
                Label {
                    anchors.fill: parent
                    visible: combo.currentIndex < 0
                    text: qsTr("Servidor / Red")
                    color: Theme.textSecondary
                    font.pixelSize: 15 * root.textScale
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
            indicator: Icon {
                x: combo.width - width - 10
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 24
                color: Theme.textSecondary
            }
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: combo.activeFocus ? 2 : 1
                border.color: combo.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            delegate: ItemDelegate {
                id: option
                required property var modelData
                // The dialog's text scale, passed down as the field's font
                // (its popup and rows inherit it).
                readonly property real textScale: option.font.pixelSize / 15
                objectName: "serverSwitchOption_" + modelData.id
                // The popup's list, whose current row follows the highlight.
                width: option.ListView.view ? option.ListView.view.width : 0
                height: 44
                highlighted: option.ListView.isCurrentItem
                Accessible.name: modelData.label
                contentItem: ProfileRow {
                    profile: option.modelData
                    textScale: option.textScale
                }
                background: Rectangle {
                    color: option.highlighted || option.down ? Theme.hoverColor : "transparent"
                }
            }
            popup: Popup {
                y: combo.height + 2
                width: combo.width
                // The popup lives in the overlay, outside the field: it takes
                // the field's font (and so its scale) by hand.
                font: combo.font
                implicitHeight: contentItem.implicitHeight + 8
                padding: 4
                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: combo.popup.visible ? combo.delegateModel : null
                    currentIndex: combo.highlightedIndex
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Servidor / Red")
                }
                background: Item {
                    SoftShadow {
                        anchors.fill: parent
                        radius: 8
                        color: Qt.rgba(0, 0, 0, 0.2)
                        offsetY: 2
                        blur: 6
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.background
                        border.width: 1
                        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.35)
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "serverSwitchCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "serverSwitchConfirm"
            text: qsTr("Cambiar y reconectar")
            textScale: root.textScale
            enabled: combo.currentIndex >= 0
            filledColor: Theme.primary
            textColor: Theme.onPrimary
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: {
                const id = combo.currentValue
                root.close()
                root.switchRequested(id)
            }
        }
    }
}
