pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The switch rows of a settings page, one per row of `model`.
ColumnLayout {
    id: root

    property SwitchRowsModel model

    spacing: 0
    Layout.fillWidth: true

    Repeater {
        model: root.model
        delegate: SettingsSwitchRow {
            id: switchRow
            required property int index
            required property var model
            objectName: "switchRow_" + model.key
            iconName: model.icon
            title: model.title
            subtitle: model.subtitle
            checked: model.checked
            Layout.fillWidth: true
            onToggled: (requested) => root.model.toggle(switchRow.index, requested)
        }
    }
}
