pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The users of a channel as the client holds them: each with the badge of
// his prefix; a tap closes the window and opens the user's menu.
ResultWindowDialog {
    id: root
    objectName: "namesResultsDialog"

    property NamesResultsModel names
    signal userChosen(string nick)

    iconName: "people"
    emptyText: qsTr("No hay usuarios en este canal")
    listName: qsTr("Usuarios")
    model: names

    function badgeColor(kind: int): color {
        switch (kind) {
        case NamesResultsModel.RedBadge: return "#F44336"
        case NamesResultsModel.PurpleBadge: return "#9C27B0"
        case NamesResultsModel.OrangeBadge: return "#FF9800"
        case NamesResultsModel.GreenBadge: return "#4CAF50"
        default: return "#2196F3"
        }
    }

    // A prefix in its colour on the same colour, faint.
    component PrefixBadge: Rectangle {
        id: badge
        property string prefix
        property color tint
        implicitWidth: Math.max(22 * root.textScale, badgeText.implicitWidth + 10)
        implicitHeight: badgeText.implicitHeight + 4
        radius: 6
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.2)
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: badge.prefix
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 12 * root.textScale
            color: badge.tint
        }
    }

    delegate: ItemDelegate {
        id: row
        required property string nick
        required property string prefix
        required property int badgeKind

        width: ListView.view ? ListView.view.width - 10 : 0
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        rightPadding: 8
        Accessible.name: prefix + nick
        Accessible.description: qsTr("Abrir las opciones de %1").arg(nick)
        onClicked: {
            root.close()
            root.userChosen(nick)
        }

        readonly property color badgeColor: root.badgeColor(badgeKind)

        contentItem: RowLayout {
            spacing: 10
            PrefixBadge {
                visible: row.prefix !== ""
                prefix: row.prefix
                tint: row.badgeColor
            }
            Label {
                Layout.fillWidth: true
                text: row.nick
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
    }
}
