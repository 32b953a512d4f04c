import QtQuick

// "Ajustes Avanzados": the three service flows, the release check and the
// connection debug window.
ServiceRowsDialog {
    objectName: "advancedSettingsDialog"
    advanced: true
    rowPrefix: "advancedMenuRow_"
}
