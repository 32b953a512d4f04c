pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Wyrmlight

// "Sonidos y Notificaciones": do-not-disturb and the event sounds.
ColumnLayout {
    spacing: 0
    Layout.fillWidth: true

    SoundsSectionState {
        id: sounds
    }
    SwitchRowsColumn {
        model: sounds.switches
    }
}
