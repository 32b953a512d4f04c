pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Settings

// "Ajustes Globales": the session statistics, the menu cards and the
// simple-mode switch. Each card opens its section on a page of its own
// (pushed on the same page stack), a stand-in page for the screens still
// to come, or a dialog. The screen owns no setting: every control shows a
// stored entry through its page's state.
SettingsSectionPage {
    id: root
    objectName: "settingsScreen"
    title: screenState.title
    focus: true

    readonly property SettingsScreenState controller: screenState

    // The page left the page stack.
    signal closed()
    StackView.onRemoved: root.closed()

    SettingsScreenState {
        id: screenState
        readonly property string title: qsTr("Ajustes Globales")
        onSectionRequested: (key, title) => root.openSection(key, title)
        onShareRequested: shareDialog.open()
    }

    // "Compartir App": the web-chat address as a QR code.
    ShareAppDialog {
        id: shareDialog
    }

    // Pushes a page made by `page` (a component or a file) titled `title`
    // on this page's stack.
    function push(page, title) {
        const view = root.StackView.view
        if (!view)
            return null
        return view.push(page, { title: title })
    }
    // The sections other features own are the shell's pages, by name.
    readonly property var _shellSections: ["privacy", "robots"]
    function openSection(key, title) {
        const pages = {
            "format": formatPage,
            "avatars": avatarsPage,
            "sounds": soundsPage,
            "accessibility": accessibilityPage,
            "quickReplies": quickRepliesPage,
            "backgrounds": backgroundsPage,
            "history": historyPage,
            "backup": backupPage,
            "cache": cachePage
        }
        if (pages[key]) {
            root.push(pages[key], title)
        } else if (root._shellSections.includes(key)) {
            const page = ShellTables.pageUrl(key)
            if (page !== "")
                root.push(page, title)
        }
    }

    StackView.onActivated: root.forceActiveFocus()

    // --- the statistics card -------------------------------------------------
    Pane {
        objectName: "settingsStatsCard"
        padding: 16
        Layout.fillWidth: true
        background: Rectangle {
            radius: 12
            color: Theme.surface
        }
        contentItem: RowLayout {
            spacing: 16
            Icon {
                name: "bar_chart"
                size: 28
                color: Theme.primaryText
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Label {
                    text: qsTr("Estadísticas de sesión")
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    font.bold: true
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "settingsSentCount"
                    text: screenState.sentText
                    color: Theme.textSecondary
                    font.pixelSize: 14
                    Layout.fillWidth: true
                }
            }
        }
    }
    Item {
        implicitHeight: 8
    }

    // --- the menu ------------------------------------------------------------
    Repeater {
        model: screenState.menu
        delegate: ColumnLayout {
            id: entry
            required property var model
            spacing: 0
            Layout.fillWidth: true
            SettingsMenuCard {
                id: card
                objectName: "settingsCard_" + entry.model.key
                text: entry.model.title
                subtitle: entry.model.subtitle
                iconName: entry.model.icon
                hasTrailing: entry.model.hasSwitch
                Layout.fillWidth: true
                onActivated: screenState.activate(entry.model.key)
                onActiveFocusChanged: if (activeFocus) root.ensureVisible(card)
                trailing: Switch {
                    objectName: entry.model.hasSwitch ? "simpleModeSwitch" : ""
                    visible: entry.model.hasSwitch
                    enabled: visible
                    checked: screenState.simpleMode
                    palette.highlight: Theme.primary
                    Accessible.name: entry.model.title
                    onActiveFocusChanged: if (activeFocus) root.ensureVisible(card)
                    onToggled: {
                        const requested = checked
                        checked = Qt.binding(() => screenState.simpleMode)
                        screenState.toggleSimpleMode(requested)
                    }
                }
            }
            Item {
                visible: entry.model.dividerAfter
                implicitHeight: 32
                Layout.fillWidth: true
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
                }
            }
        }
    }

    // --- the pages -----------------------------------------------------------
    Component {
        id: formatPage
        SettingsSectionPage {
            id: page
            objectName: "formatSectionPage"
            FormatSection {}
        }
    }
    Component {
        id: avatarsPage
        SettingsSectionPage {
            objectName: "avatarsSectionPage"
            // The section scrolls itself and shows its own messages.
            scrolls: false
            AvatarsSection {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
    Component {
        id: soundsPage
        SettingsSectionPage {
            objectName: "soundsSectionPage"
            SoundsSection {}
        }
    }
    Component {
        id: accessibilityPage
        SettingsSectionPage {
            objectName: "accessibilitySectionPage"
            AccessibilitySection {}
        }
    }
    Component {
        id: quickRepliesPage
        SettingsSectionPage {
            objectName: "quickRepliesSectionPage"
            QuickRepliesSection {}
        }
    }
    Component {
        id: backgroundsPage
        SettingsSectionPage {
            id: page
            objectName: "backgroundsSectionPage"
            BackgroundsSection {
                onSnackBarRequested: (text, ms, icon, color) => page.showSnack(text, ms, icon, color)
            }
        }
    }
    Component {
        id: historyPage
        SettingsSectionPage {
            id: page
            objectName: "historySectionPage"
            HistorySection {
                onSnackBarRequested: (text, ms, icon, color) => page.showSnack(text, ms, icon, color)
            }
        }
    }
    Component {
        id: backupPage
        SettingsSectionPage {
            id: page
            objectName: "backupSectionPage"
            BackupSection {
                onSnackBarRequested: (text, ms, icon, color) => page.showSnack(text, ms, icon, color)
            }
        }
    }
    Component {
        id: cachePage
        SettingsSectionPage {
            id: page
            objectName: "cacheSectionPage"
            CacheSection {
                onSnackBarRequested: (text, ms, icon, color) => page.showSnack(text, ms, icon, color)
            }
        }
    }
}
