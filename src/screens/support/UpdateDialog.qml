import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The details of a newer release: installed and new version, publish date
// and notes. It keeps the release it was opened with; "Descargar
// actualización" closes it and then opens the release page.
Dialog {
    id: root
    objectName: "updateDialog"
    // Its heading is its own header row, not a title: the name says it.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Nueva actualización")

    // Fixed when the dialog opens.
    property updateInfo info
    // The banner's state: the launch under way and the launch itself.
    property UpdateBannerState banner

    readonly property bool _launching: banner ? banner.isDownloading : false
    // A faint box that reads as light grey on a light theme and stays
    // readable on a dark one.
    readonly property color _boxColor: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.06)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 480, 480)
    height: Math.min(parent ? parent.height - 32 : 560, implicitHeight)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    header: RowLayout {
        spacing: 12
        Item { implicitWidth: 12 }
        Rectangle {
            Layout.topMargin: 16
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(0.13, 0.59, 0.95, 0.15)
            Icon { anchors.centerIn: parent; name: "system_update"; size: 24; color: "#1E88E5" }
        }
        Label {
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: qsTr("Nueva actualización")
            color: Theme.textPrimary
            font.pixelSize: 20
            font.bold: true
        }
    }

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth
        implicitHeight: content.implicitHeight

        ColumnLayout {
            id: content
            width: scroller.availableWidth
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: versions.implicitHeight + 24
                radius: 10
                color: root._boxColor
                RowLayout {
                    id: versions
                    anchors.fill: parent
                    anchors.margins: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label { text: qsTr("Versión actual"); color: Theme.textSecondary; font.pixelSize: 12 }
                        Label {
                            objectName: "updateDialogCurrent"
                            text: root.info.currentVersion
                            color: Theme.textPrimary
                            font.pixelSize: 20
                            font.bold: true
                        }
                    }
                    Icon { name: "arrow_forward"; size: 24; color: Theme.textSecondary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: qsTr("Nueva versión")
                            color: Theme.textSecondary
                            font.pixelSize: 12
                        }
                        Label {
                            objectName: "updateDialogLatest"
                            Layout.alignment: Qt.AlignRight
                            text: root.info.latestVersion
                            color: "#43A047"
                            font.pixelSize: 20
                            font.bold: true
                        }
                    }
                }
            }
            RowLayout {
                spacing: 6
                Icon { name: "calendar_today"; size: 16; color: Theme.textSecondary }
                Label {
                    objectName: "updateDialogDate"
                    text: qsTr("Publicado ") + root.info.formattedDate
                    color: Theme.textSecondary
                }
            }
            Label {
                text: qsTr("Notas de la versión:")
                color: Theme.textPrimary
                font.bold: true
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Math.min(200, notes.implicitHeight + 2)
                radius: 8
                color: "transparent"
                border.color: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.2)
                ScrollView {
                    id: notesScroller
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    contentWidth: availableWidth
                    Label {
                        id: notes
                        objectName: "updateDialogNotes"
                        width: notesScroller.availableWidth
                        padding: 10
                        text: root.info.notesText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "updateDialogLater"
            Layout.bottomMargin: 12
            text: qsTr("Más tarde")
            onClicked: root.close()
        }
        SmallSpinner {
            objectName: "updateDialogSpinner"
            Layout.bottomMargin: 12
            visible: root._launching
            running: visible
            implicitWidth: 18
            implicitHeight: 18
        }
        DialogTextButton {
            objectName: "updateDialogDownload"
            Layout.bottomMargin: 12
            visible: !root._launching
            text: qsTr("Descargar actualización")
            filledColor: "#1E88E5"
            onClicked: {
                root.close()
                if (root.banner)
                    root.banner.download()
            }
        }
        Item { implicitWidth: 12 }
    }
}
