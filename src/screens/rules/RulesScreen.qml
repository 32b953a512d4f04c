import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The network's rules of conduct: a read-only page. Accepting them is the
// login confirmation's business; this page records nothing.
Page {
    id: root
    objectName: "rulesScreen"
    padding: 0
    title: qsTr("Reglas de Orbelnet")

    readonly property var sections: [
        {
            heading: qsTr("1. Respeto y convivencia"),
            lines: [
                qsTr("• No se permiten insultos, acoso, amenazas ni ataques personales."),
                qsTr("• No se toleran comentarios racistas, sexistas, homófobos o de odio."),
                qsTr("• Respeta a otros usuarios, al staff y a los canales."),
            ]
        },
        {
            heading: qsTr("2. Contenido inapropiado"),
            lines: [
                qsTr("• Prohibido contenido ilegal, violento o que promueva actividades delictivas."),
                qsTr("• El contenido sexual explícito solo está permitido en canales marcados +18."),
                qsTr("• No se permite compartir datos personales de terceros sin su consentimiento."),
            ]
        },
        {
            heading: qsTr("3. SPAM, publicidad y flood"),
            lines: [
                qsTr("• No hagas spam de webs, servicios o canales sin permiso de la administración."),
                qsTr("• Evita repetir el mismo mensaje muchas veces (flood) o escribir en mayúsculas de forma abusiva."),
                qsTr("• No se permiten bots no autorizados."),
            ]
        },
        {
            heading: qsTr("4. Nicks, identidades y suplantaciones"),
            lines: [
                qsTr("• No uses nicks ofensivos o que puedan inducir a error (por ejemplo, nicks similares a los del staff)."),
                qsTr("• Está prohibido suplantar a otros usuarios o a miembros del equipo."),
                qsTr("• Se recomienda registrar tu nick para proteger tu identidad."),
            ]
        },
        {
            heading: qsTr("5. Menores de edad"),
            lines: [
                qsTr("• El acceso a canales +18 está restringido a usuarios mayores de edad."),
                qsTr("• Cualquier conducta de riesgo con menores será motivo de expulsión inmediata y, si procede, de denuncia ante las autoridades."),
            ]
        },
        {
            heading: qsTr("6. Seguridad y sentido común"),
            lines: [
                qsTr("• No compartas tus contraseñas ni datos sensibles."),
                qsTr("• Desconfía de enlaces sospechosos o ficheros que te envíen usuarios desconocidos."),
                qsTr("• Si detectas comportamientos peligrosos o ilegales, avisa al staff."),
            ]
        },
        {
            heading: qsTr("7. Autoridad del staff"),
            lines: [
                qsTr("• Los operadores de canal y administradores de la red pueden tomar decisiones para garantizar el buen ambiente."),
                qsTr("• Sus indicaciones deben respetarse. Si no estás de acuerdo, puedes exponerlo con educación o contactar con otro miembro del staff."),
            ]
        },
    ]

    function goBack() {
        if (root.StackView.view)
            root.StackView.view.pop()
    }

    Keys.onEscapePressed: goBack()
    Keys.onBackPressed: goBack()

    header: ToolBar {
        id: appBar
        readonly property color onBar: Theme.contrastOn(Theme.primary)
        implicitHeight: 56
        background: Rectangle {
            color: Theme.primary
            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 8
            IconButton {
                objectName: "rulesBackButton"
                text: qsTr("Atrás")
                iconName: "arrow_back"
                iconColor: appBar.onBar
                onClicked: root.goBack()
            }
            Label {
                text: root.title
                color: appBar.onBar
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
        }
    }

    background: Rectangle {
        color: Theme.background
        clip: true
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        // The diagonal wash: primary at 8 %, secondary at 6 %, then the
        // background.
        Rectangle {
            readonly property real diagonal: Math.sqrt(parent.width * parent.width + parent.height * parent.height)
            width: diagonal
            height: diagonal
            anchors.centerIn: parent
            rotation: -45
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) }
                GradientStop { position: 0.5; color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.06) }
                GradientStop { position: 1.0; color: Theme.background }
            }
        }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 16
        radius: 16
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.96)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

        ScrollView {
            id: scroll
            anchors.fill: parent
            anchors.margins: 16
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                width: scroll.availableWidth - 12
                spacing: 0

                Label {
                    text: qsTr("Reglas básicas del canal y de la red")
                    color: Theme.primaryText
                    font.pixelSize: 18
                    font.bold: true
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                }
                Label {
                    text: qsTr("El uso de Orbelnet implica la aceptación de estas normas. El staff podrá tomar medidas (avisos, expulsiones temporales o permanentes) cuando se incumplan.")
                    font.pixelSize: 14
                    lineHeight: 1.5
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                }
                Repeater {
                    // The last section keeps a wider gap to the button.
                    model: root.sections.map((section, i, all) => ({
                        heading: section.heading,
                        lines: section.lines,
                        last: i === all.length - 1,
                    }))
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        spacing: 4
                        Layout.fillWidth: true
                        Layout.bottomMargin: section.modelData.last ? 16 : 12
                        Label {
                            text: section.modelData.heading
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Accessible.role: Accessible.Heading
                        }
                        Label {
                            text: section.modelData.lines.join("\n")
                            font.pixelSize: 14
                            lineHeight: 1.5
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
                Label {
                    text: qsTr("Estas normas pueden ampliarse o modificarse. Consulta periódicamente la web oficial de Orbelnet para la versión actualizada.")
                    color: Theme.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
