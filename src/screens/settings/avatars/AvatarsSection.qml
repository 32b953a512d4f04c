import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The body of "Avatares y Estado": the own animated avatar, the avatar
// generator, resetting and removing the own avatar, and the default away
// text. Everything it shows and changes is the section state's.
Item {
    id: root
    objectName: "avatarsSection"

    readonly property AvatarsSectionState sectionState: section

    implicitWidth: 480
    implicitHeight: 720

    AvatarsSectionState {
        id: section
        onPickerRequested: gifPicker.open()
        onGifConfirmRequested: gifConfirm.open()
        onRemoveAvatarConfirmRequested: removeConfirm.open()
        onSnackBarRequested: (text, durationMs, tone) => snack.show(text, durationMs, tone)
        onAwayTextChanged: {
            // The field keeps what the user is typing; a text arriving from
            // elsewhere shows while the field is not being edited.
            if (!awayField.activeFocus)
                awayField.showStored()
        }
    }

    // A heading: an icon, a title and the line under it.
    component Heading: RowLayout {
        id: heading
        property string iconName
        property string title
        property string subtitle
        Layout.fillWidth: true
        spacing: 12
        Icon {
            name: heading.iconName
            size: 24
            color: Theme.primaryText
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: heading.title
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: heading.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    // A button with an icon: filled (`fill`), outlined (`outline`) or a
    // text button (neither).
    component SectionButton: Button {
        id: button
        property string iconName
        property color ink: Theme.primary
        property color fill: "transparent"
        property color outline: "transparent"
        implicitHeight: 40
        leftPadding: 14
        rightPadding: 16
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 8
            Icon {
                name: button.iconName
                size: 18
                color: button.ink
                opacity: button.enabled ? 1 : 0.45
            }
            Label {
                Layout.fillWidth: true
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: button.ink
                opacity: button.enabled ? 1 : 0.45
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 8
            color: button.fill.a > 0 ? (button.down ? Qt.darker(button.fill, 1.15) : button.fill)
                                     : (button.hovered ? Theme.hoverColor : "transparent")
            opacity: button.enabled ? 1 : 0.45
            border.width: button.visualFocus ? 2 : (button.outline.a > 0 ? 1 : 0)
            border.color: button.visualFocus ? Theme.focusColor : button.outline
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        id: list
        objectName: "avatarsSectionList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 12 + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 12
            width: list.width - 32
            spacing: 12

            Heading {
                iconName: "image"
                title: qsTr("Avatar global (GIF)")
                subtitle: qsTr("Elige un GIF como avatar. Se sube automáticamente al servidor (xmlrpc en cedar); los demás lo verán sin entrar en ninguna web.")
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                SettingsAvatarPreview {
                    objectName: "avatarGifPreview"
                    visible: section.hasAvatarGif
                    value: section.avatarGif
                    radius: 8
                }
                SectionButton {
                    objectName: "uploadGifButton"
                    text: qsTr("Subir GIF")
                    iconName: "file_upload"
                    fill: Theme.primary
                    ink: Theme.contrastOn(Theme.primary)
                    onClicked: section.pickGif()
                }
                SectionButton {
                    objectName: "removeGifButton"
                    visible: section.hasAvatarGif
                    text: qsTr("Quitar")
                    iconName: "delete"
                    ink: Theme.textSecondary
                    onClicked: section.removeGif()
                }
                Item { Layout.fillWidth: true }
            }

            Heading {
                Layout.topMargin: 12
                iconName: "auto_awesome"
                title: qsTr("Generar Avatar SVG")
                subtitle: qsTr("Crea un avatar personalizado con el generador SVG")
            }
            SectionButton {
                objectName: "generateAvatarButton"
                text: qsTr("Generar Avatar SVG")
                iconName: "auto_awesome"
                fill: Theme.primary
                ink: Theme.contrastOn(Theme.primary)
                enabled: section.hasNick
                onClicked: section.openGenerator()
            }
            SectionButton {
                objectName: "regenerateAvatarButton"
                text: qsTr("Regenerar avatar (limpia GIF subido)")
                iconName: "refresh"
                outline: Theme.primary
                enabled: section.hasNick
                onClicked: section.regenerate()
            }
            SectionButton {
                objectName: "removeAvatarButton"
                text: qsTr("Quitar Avatar")
                iconName: "remove_circle_outline"
                ink: "#E53935"
                outline: "#E53935"
                enabled: section.hasNick
                onClicked: section.askRemoveAvatar()
            }

            Heading {
                Layout.topMargin: 12
                iconName: "flight"
                title: qsTr("Mensaje de Ausencia por Defecto")
                subtitle: qsTr("Mensaje que se usará cuando actives away sin especificar uno")
            }
            TextArea {
                id: awayField
                objectName: "defaultAwayField"
                Layout.fillWidth: true
                // Up to two lines show; a longer text scrolls inside.
                Layout.maximumHeight: 2 * font.pixelSize * 1.4 + topPadding + bottomPadding
                placeholderText: qsTr("Ej: Estoy ocupado, volveré pronto")
                placeholderTextColor: Theme.textSecondary
                color: Theme.textPrimary
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                padding: 12
                Accessible.name: qsTr("Mensaje de ausencia por defecto")
                // Tab moves on, as in every other field, instead of typing a
                // tab into the text.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                background: Rectangle {
                    radius: 8
                    color: Theme.background
                    border.width: awayField.activeFocus ? 2 : 1
                    border.color: Theme.primary
                }
                // Set while the stored text is put in, which is no edit.
                property bool showingStored: false
                function showStored() {
                    showingStored = true
                    text = section.awayText
                    showingStored = false
                }
                Component.onCompleted: showStored()
                onTextChanged: {
                    if (!showingStored)
                        section.setAwayText(text)
                }
            }
        }
    }

    FileDialog {
        id: gifPicker
        objectName: "gifPicker"
        title: qsTr("Seleccionar GIF")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("GIF (*.gif)")]
        onAccepted: section.filesPicked(selectedFiles)
        onRejected: section.filesPicked([])
    }

    AvatarGifConfirmDialog {
        id: gifConfirm
        dataUri: section.pendingDataUri
        fileName: section.pendingFileName
        onAccepted: section.useGif()
        onRejected: section.cancelGif()
    }

    RemoveAvatarDialog {
        id: removeConfirm
        onAccepted: section.removeAvatar()
    }

    PageSnackBar {
        id: snack
        objectName: "avatarsSnack"
    }
}
