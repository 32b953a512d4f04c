pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// "Formato de Mensajes": the layout of channel and private conversations,
// and eight switches.
ColumnLayout {
    id: root
    spacing: 12
    Layout.fillWidth: true

    FormatSectionState {
        id: format
    }

    Label {
        text: qsTr("Formato en Canales")
        color: Theme.textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    FormatOptionRow {
        objectName: "channelFormats"
        model: format.channelFormats
    }
    Label {
        text: qsTr("Formato en Privados")
        color: Theme.textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
        Layout.topMargin: 8
    }
    FormatOptionRow {
        objectName: "privateFormats"
        model: format.privateFormats
    }
    SwitchRowsColumn {
        model: format.switches
        Layout.topMargin: 8
    }
}
