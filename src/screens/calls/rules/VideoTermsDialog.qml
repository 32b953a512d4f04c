pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Antes de entrar": the call rules, which must be scrolled to their end
// before the call can start, and the devices the call will use. A tap
// outside does not close it.
Dialog {
    id: root
    objectName: "videoTermsDialog"
    // Drawn by the dialog itself; the title names it for a screen reader.
    title: qsTr("Antes de entrar")
    header: null

    // The dialog's state; it may go before this view does.
    property VideoTermsDialogState dialogState
    property real textScale: 1

    readonly property bool audioOnly: dialogState ? dialogState.audioOnly : false
    readonly property bool loadingDevices: dialogState ? dialogState.loadingDevices : true
    readonly property bool reachedEnd: dialogState ? dialogState.reachedEnd : false

    readonly property color orange: "#FB8C00"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 640, 640)
    height: Math.min(parent ? parent.height - 32 : 680, 680)
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    // Opens with the rules at their start.
    function openAtTop() {
        rules.contentY = 0
        open()
    }

    // Closed by other means than its buttons: the call does not start.
    onClosed: if (root.dialogState) root.dialogState.reject()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 20; color: Theme.surface; clip: true }

    component RuleRow: ColumnLayout {
        id: ruleRow
        property string title
        property string explanation
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: ruleRow.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: ruleRow.explanation
            textFormat: Text.PlainText
            font.pixelSize: 13 * root.textScale
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    component StepRow: RowLayout {
        id: stepRow
        property string number
        property string text
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: root.orange
            Label {
                anchors.centerIn: parent
                text: stepRow.number
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 12 * root.textScale
                color: Theme.contrastOn(root.orange)
            }
        }
        Label {
            Layout.fillWidth: true
            text: stepRow.text
            textFormat: Text.PlainText
            font.pixelSize: 13 * root.textScale
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
    }

    component SectionCard: Rectangle {
        id: card
        property string iconName
        property string title
        property string subtitle
        property color tint: Theme.primary
        default property alias rows: cardRows.data
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 28
        radius: 14
        color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.08)
        border.color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.35)
        border.width: 1
        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    name: card.iconName
                    size: 22
                    color: card.tint
                }
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 16 * root.textScale
                    color: card.tint
                    wrapMode: Text.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                visible: card.subtitle !== ""
                text: card.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                id: cardRows
                Layout.fillWidth: true
                spacing: 10
            }
        }
    }

    component NoDeviceBox: ColumnLayout {
        id: deviceBox
        property string iconName
        property string label
        Layout.fillWidth: true
        spacing: 4
        RowLayout {
            spacing: 6
            Icon {
                name: deviceBox.iconName
                size: 18
                color: Theme.textSecondary
            }
            Label {
                text: deviceBox.label
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textPrimary
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 8
            color: "transparent"
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
            Label {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                text: qsTr("No se encontraron dispositivos")
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // --- header --------------------------------------------------------
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 36
            radius: 20
            gradient: headerGradient
            // Square lower corners under the rounded upper ones.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 20
                gradient: headerGradient
            }
            Gradient {
                id: headerGradient
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.secondary }
            }
            RowLayout {
                id: headerColumn
                anchors.fill: parent
                anchors.margins: 18
                spacing: 14
                Icon {
                    name: "videocam"
                    size: 32
                    color: Theme.onBand
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Antes de entrar")
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 20 * root.textScale
                        color: Theme.onBand
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Lee las normas y prepara tus dispositivos")
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * root.textScale
                        color: Theme.onBand
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // --- body ----------------------------------------------------------
        Flickable {
            id: rules
            objectName: "videoTermsBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "videoTermsScrollBar"
                Accessible.name: qsTr("Desplazar las normas")
            }
            Accessible.role: Accessible.Pane
            Accessible.name: qsTr("Normas de las videollamadas")
            onContentYChanged: if (root.dialogState) root.dialogState.checkScrollPosition(contentY, Math.max(0, contentHeight - height))

            ColumnLayout {
                id: bodyColumn
                x: 16
                y: 16
                width: rules.width - 32
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        size: 22
                        color: Theme.primaryText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Las videollamadas son espacios públicos. Entrar implica aceptar estas normas. Tómate un momento para leerlas.")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                    }
                }

                SectionCard {
                    iconName: "verified_user"
                    title: qsTr("Reglas esenciales")
                    tint: Theme.primary
                    RuleRow { title: qsTr("Respeto ante todo"); explanation: qsTr("Trata a los demás como quieres que te traten.") }
                    RuleRow { title: qsTr("Vas a estar en pantalla"); explanation: qsTr("Es un espacio público: compórtate como si estuvieras en la calle.") }
                    RuleRow { title: qsTr("Modera tu sonido"); explanation: qsTr("Silencia tu micrófono cuando no hables.") }
                    RuleRow { title: qsTr("Revisa tus dispositivos"); explanation: qsTr("Elige tu micrófono y cámara aquí abajo antes de entrar.") }
                }
                SectionCard {
                    iconName: "block"
                    title: qsTr("No está permitido")
                    tint: Theme.error
                    RuleRow { title: qsTr("Contenido sexual o desnudos"); explanation: qsTr("Nada de contenido inapropiado.") }
                    RuleRow { title: qsTr("Acoso o abuso"); explanation: qsTr("No toleramos intimidación ni amenazas.") }
                    RuleRow { title: qsTr("Violencia o armas"); explanation: qsTr("Nada de actos violentos.") }
                    RuleRow { title: qsTr("Spam o publicidad"); explanation: qsTr("Sin promociones no autorizadas.") }
                    RuleRow { title: qsTr("Suplantación"); explanation: qsTr("No te hagas pasar por otras personas.") }
                }
                SectionCard {
                    iconName: "gavel"
                    title: qsTr("Si incumples las normas")
                    tint: root.orange
                    StepRow { number: "1"; text: qsTr("Expulsión inmediata de la videollamada") }
                    StepRow { number: "2"; text: qsTr("Suspensión temporal o permanente del servicio") }
                    StepRow { number: "3"; text: qsTr("Bloqueo permanente de tu cuenta") }
                    StepRow { number: "4"; text: qsTr("Reporte a las autoridades en casos graves") }
                }
                SectionCard {
                    iconName: "shield"
                    title: qsTr("Moderación")
                    tint: Theme.secondary
                    RuleRow { title: qsTr("Monitoreo"); explanation: qsTr("Los moderadores pueden supervisar las llamadas.") }
                    RuleRow { title: qsTr("Reportes"); explanation: qsTr("Cualquier usuario puede reportar conductas inapropiadas.") }
                    RuleRow { title: qsTr("3 reportes"); explanation: qsTr("Tres reportes suponen expulsión inmediata.") }
                    RuleRow { title: qsTr("Privacidad"); explanation: qsTr("Las llamadas no están cifradas de extremo a extremo: su clave sale del nombre de la sala, que cualquiera puede conocer.") }
                }
                SectionCard {
                    objectName: "videoTermsDevices"
                    iconName: root.audioOnly ? "mic" : "videocam"
                    title: root.dialogState ? root.dialogState.deviceCardTitle : ""
                    subtitle: qsTr("Configura tus dispositivos. Solo te lo preguntamos una vez: la próxima vez entrarás directamente.")
                    tint: Theme.accent

                    RowLayout {
                        objectName: "videoTermsScanning"
                        visible: root.loadingDevices
                        spacing: 10
                        SmallSpinner {
                            implicitWidth: 16
                            implicitHeight: 16
                            color: Theme.accent
                            running: parent.visible
                        }
                        Label {
                            text: qsTr("Buscando tus dispositivos…")
                            textFormat: Text.PlainText
                            font.pixelSize: 13 * root.textScale
                            color: Theme.textSecondary
                        }
                    }
                    NoDeviceBox {
                        objectName: "videoTermsMicrophone"
                        visible: !root.loadingDevices
                        iconName: "mic"
                        label: qsTr("Micrófono")
                    }
                    NoDeviceBox {
                        objectName: "videoTermsCamera"
                        visible: !root.loadingDevices && !root.audioOnly
                        iconName: "videocam"
                        label: qsTr("Cámara")
                    }
                    NoDeviceBox {
                        objectName: "videoTermsSpeaker"
                        visible: !root.loadingDevices
                        iconName: "volume_up"
                        label: qsTr("Altavoz")
                    }
                    RowLayout {
                        visible: !root.loadingDevices
                        Layout.fillWidth: true
                        spacing: 8
                        DialogTextButton {
                            objectName: "videoTermsRescan"
                            text: qsTr("Volver a escanear")
                            textColor: Theme.accentText
                            textScale: root.textScale
                            Accessible.name: text
                            onClicked: if (root.dialogState) root.dialogState.loadDevices()
                        }
                        Item { Layout.fillWidth: true }
                        Label {
                            text: qsTr("Solo se pregunta una vez")
                            textFormat: Text.PlainText
                            font.pixelSize: 12 * root.textScale
                            color: Theme.textSecondary
                        }
                    }
                    Label {
                        objectName: "videoTermsNoDevicesNote"
                        Layout.fillWidth: true
                        visible: root.dialogState ? root.dialogState.noDevices : false
                        text: qsTr("No se encontraron dispositivos. Puedes seguir y usar los predeterminados del navegador.")
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * root.textScale
                        color: Theme.errorText
                        wrapMode: Text.Wrap
                    }
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Al pulsar «Aceptar y entrar» confirmas que has leído y entiendes estas normas, y que aceptas ser monitoreado y moderado por la comunidad.")
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * root.textScale
                    font.italic: true
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        // --- footer --------------------------------------------------------
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 10
            RowLayout {
                objectName: "videoTermsScrollHint"
                visible: !root.reachedEnd
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Icon {
                    name: "arrow_downward"
                    size: 18
                    color: root.orange
                }
                Label {
                    text: qsTr("Desplázate hasta el final para continuar")
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * root.textScale
                    color: root.orange
                }
            }
            RowLayout {
                Layout.fillWidth: true
                DialogTextButton {
                    objectName: "videoTermsCancel"
                    text: qsTr("Cancelar")
                    textScale: root.textScale
                    Accessible.name: text
                    onClicked: if (root.dialogState) root.dialogState.reject()
                }
                Item { Layout.fillWidth: true }
                DialogTextButton {
                    objectName: "videoTermsAccept"
                    text: qsTr("Aceptar y entrar")
                    enabled: root.reachedEnd
                    filledColor: enabled ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
                    textColor: enabled ? Theme.onPrimary : Theme.textPrimary
                    textScale: root.textScale
                    Accessible.name: text
                    onClicked: if (root.dialogState) root.dialogState.accept()
                }
            }
        }
    }
}
