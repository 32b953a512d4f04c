import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Soporte Remoto": how to get remote help through an outside remote-desktop
// service in the browser, and a button that opens its support page. The
// dialog stays open whatever the browser did. "Ir a #ayuda" closes it and
// then emits goToHelp; no other way of closing it does.
Dialog {
    id: root
    objectName: "remoteSupportDialog"

    // After the dialog was closed through "Ir a #ayuda".
    signal goToHelp()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 560, 560)
    height: Math.min(parent ? parent.height - 32 : 520, 520, card.implicitHeight)
    modal: true
    padding: 0
    title: qsTr("Soporte Remoto")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    RemoteSupportState {
        id: support
        onSnackBarRequested: (text, durationMs) => {
            if (root.opened)
                snack.show(text, durationMs, "")
        }
    }

    // Text on the card: readable on its primary-to-secondary ground in
    // every theme.
    readonly property color _ink: Theme.contrastOn(Theme.primary)
    readonly property color _inkOnAccent: Theme.contrastOn(Theme.accent)

    function _goToHelp() {
        root.close()
        root.goToHelp()
    }

    // A band across the card: a horizontal gradient whose two top (or two
    // bottom) corners follow the card's rounding.
    component Band: Item {
        id: band
        property color from
        property color to
        property bool roundTop
        Item {
            y: band.roundTop ? 0 : band.height - 24
            width: band.width
            height: 24
            clip: true
            Rectangle {
                y: band.roundTop ? 0 : -24
                width: band.width
                height: 48
                radius: 24
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: band.from }
                    GradientStop { position: 1; color: band.to }
                }
            }
        }
        Rectangle {
            y: band.roundTop ? 24 : 0
            width: band.width
            height: band.height - 24
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: band.from }
                GradientStop { position: 1; color: band.to }
            }
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Item {}
    header: Item {}
    footer: Item {}

    contentItem: Item {
        // The card and its soft dark shadow.
        Rectangle {
            anchors.fill: card
            anchors.topMargin: 6
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        // The card's ground: the page beneath never shows through its text.
        Rectangle {
            anchors.fill: card
            radius: 24
            color: Theme.background
        }
        Rectangle {
            id: card
            anchors.fill: parent
            implicitHeight: headerBand.implicitHeight + bodyColumn.implicitHeight + 32 + footerBand.implicitHeight
            radius: 24
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.95) }
                GradientStop { position: 1; color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.95) }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // Header band.
                Band {
                    id: headerBand
                    Layout.fillWidth: true
                    implicitHeight: headerRow.implicitHeight + 32
                    roundTop: true
                    from: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
                    to: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.3)
                    RowLayout {
                        id: headerRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 14
                        Rectangle {
                            implicitWidth: 50
                            implicitHeight: 50
                            radius: 25
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Theme.accent }
                                GradientStop { position: 1; color: Theme.secondary }
                            }
                            Label {
                                anchors.centerIn: parent
                                text: "🖥️"
                                font.pixelSize: 24
                                Accessible.ignored: true
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Soporte Remoto")
                                textFormat: Text.PlainText
                                font.pixelSize: 20
                                font.bold: true
                                color: root._ink
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: "Chrome Remote Desktop"
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                color: root._ink
                                opacity: 0.8
                                elide: Text.ElideRight
                            }
                        }
                        IconButton {
                            objectName: "remoteSupportCloseIcon"
                            iconName: "close"
                            iconColor: root._ink
                            text: qsTr("Cerrar")
                            onClicked: root.close()
                        }
                    }
                }

                // Scrolling body.
                Flickable {
                    id: body
                    objectName: "remoteSupportBody"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: bodyColumn.implicitHeight + 32
                    contentWidth: width
                    contentHeight: bodyColumn.implicitHeight + 32
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: bodyColumn
                        x: 16
                        y: 16
                        width: body.width - 32
                        spacing: 16

                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Para recibir soporte remoto usa Chrome Remote Desktop en el navegador. Chrome ofrece la mejor experiencia (WebRTC y funciones necesarias).")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            lineHeight: 1.5
                            color: root._ink
                            opacity: 0.85
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: adviceRow.implicitHeight + 24
                            radius: 12
                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
                            border.width: 1
                            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
                            RowLayout {
                                id: adviceRow
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 10
                                Icon {
                                    name: "info"
                                    size: 20
                                    color: Theme.accentText
                                    Layout.alignment: Qt.AlignTop
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTr("Si usas otro navegador, la experiencia puede ser limitada. Se recomienda Chrome.")
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 13
                                    color: root._ink
                                }
                            }
                        }
                        Button {
                            id: openButton
                            objectName: "remoteSupportOpen"
                            Layout.fillWidth: true
                            implicitHeight: 48
                            text: qsTr("Abrir Chrome Remote Desktop - Soporte")
                            Accessible.name: text
                            onClicked: support.openSupportPage()
                            contentItem: RowLayout {
                                spacing: 8
                                Item { Layout.fillWidth: true }
                                Icon { name: "open_in_new"; size: 20; color: root._inkOnAccent }
                                Label {
                                    Layout.maximumWidth: openButton.width - 80
                                    text: openButton.text
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    color: root._inkOnAccent
                                    elide: Text.ElideRight
                                }
                                Item { Layout.fillWidth: true }
                            }
                            background: Rectangle {
                                radius: 12
                                color: openButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                                border.width: openButton.visualFocus ? 2 : 0
                                border.color: Theme.focusColor
                            }
                        }
                    }
                }

                // Footer band.
                Band {
                    id: footerBand
                    Layout.fillWidth: true
                    implicitHeight: 72
                    roundTop: false
                    from: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
                    to: from
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Button {
                            id: closeButton
                            objectName: "remoteSupportClose"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 44
                            text: qsTr("Cerrar")
                            Accessible.name: text
                            onClicked: root.close()
                            contentItem: Label {
                                text: closeButton.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: root._ink
                                elide: Text.ElideRight
                            }
                            background: Rectangle {
                                radius: 12
                                color: closeButton.down ? Theme.hoverColor : "transparent"
                                border.width: closeButton.visualFocus ? 2 : 1
                                border.color: closeButton.visualFocus ? Theme.focusColor : root._ink
                            }
                        }
                        Button {
                            id: helpButton
                            objectName: "remoteSupportHelp"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            implicitHeight: 44
                            text: qsTr("Ir a #ayuda")
                            Accessible.name: text
                            onClicked: root._goToHelp()
                            contentItem: Label {
                                text: helpButton.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.bold: true
                                color: root._inkOnAccent
                                elide: Text.ElideRight
                            }
                            background: Rectangle {
                                radius: 12
                                color: helpButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                                border.width: helpButton.visualFocus ? 2 : 0
                                border.color: Theme.focusColor
                            }
                        }
                    }
                }
            }
        }
    }

    PageSnackBar {
        id: snack
        objectName: "remoteSupportSnack"
    }
}
