import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The strip above the chat that announces a newer release: nothing (no
// height) until the release check finds one. "Ver detalles" opens the
// update dialog, "Actualizar" opens the release page, "Cerrar" removes the
// strip until a later check finds a newer release again.
Item {
    id: root
    objectName: "updateBanner"

    // The release's details (replaceable by a test).
    property Component dialogComponent: Component { UpdateDialog {} }
    // The result messages (shown by the screen that holds the banner).
    signal snackBarRequested(string text, int durationMs)

    readonly property bool shown: update.available

    implicitHeight: shown ? strip.implicitHeight + 12 : 0
    visible: shown

    UpdateBannerState {
        id: update
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
    }

    function _showUpdateDialog(info) {
        const dialog = root.dialogComponent.createObject(root, { info: info, banner: update })
        // Closed as the banner goes (the chat screen left with the dialog
        // open), it is being destroyed with it already and has no methods.
        dialog.closed.connect(() => {
            if (typeof dialog.destroy === "function")
                dialog.destroy()
        })
        dialog.open()
        return dialog
    }

    SoftShadow {
        anchors.fill: strip
        radius: strip.radius
        blur: 6
        offsetY: 2
    }

    Rectangle {
        id: strip
        anchors.fill: parent
        anchors.margins: 6
        radius: 10
        implicitHeight: row.implicitHeight + 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            // Deep enough at both ends for its white text.
            GradientStop { position: 0; color: "#1565C0" }
            GradientStop { position: 1; color: "#0D47A1" }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 12

            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.2)
                Icon { anchors.centerIn: parent; name: "system_update"; size: 22; color: "white" }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: qsTr("¡Nueva versión disponible!")
                    color: "white"
                    font.bold: true
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "updateBannerSubtitle"
                    Layout.fillWidth: true
                    text: update.subtitle
                    color: Qt.rgba(1, 1, 1, 0.9)
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            SmallSpinner {
                objectName: "updateBannerSpinner"
                visible: update.isDownloading
                running: visible
                color: "white"
                implicitWidth: 20
                implicitHeight: 20
                lineWidth: 2
            }
            DialogTextButton {
                objectName: "updateBannerDetails"
                visible: !update.isDownloading
                text: qsTr("Ver detalles")
                textColor: "white"
                onClicked: root._showUpdateDialog(update.info)
            }
            DialogTextButton {
                objectName: "updateBannerUpdate"
                visible: !update.isDownloading
                text: qsTr("Actualizar")
                filledColor: "white"
                textColor: "#1565C0"
                onClicked: update.download()
            }
            IconButton {
                objectName: "updateBannerClose"
                visible: !update.isDownloading
                text: qsTr("Cerrar")
                iconName: "close"
                iconColor: "white"
                onClicked: update.dismiss()
            }
        }
    }
}
