import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// Every kind of avatar side by side, each with a caption, for the
// screenshots: pictures, glyphs, robots, badges, presence, away, squares
// and rings. The test fills the state entries the avatars read.
Rectangle {
    id: stage
    objectName: "avatarSheetStage"
    color: Theme.background

    component Cell: Column {
        id: cell
        property string caption
        default property alias content: box.data
        width: 128
        spacing: 8
        Item {
            id: box
            width: 64
            height: 64
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            width: cell.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: cell.caption
            color: Theme.textPrimary
            font.pixelSize: 12
        }
    }

    readonly property color ana: "#7E57C2"
    readonly property color teal: "#00897B"

    Grid {
        anchors.fill: parent
        anchors.margins: 24
        columns: 6
        rowSpacing: 20
        columnSpacing: 8

        Cell {
            caption: "GIF propio (datos)"
            UserAvatar { objectName: "sheetOwnGif"; anchors.centerIn: parent; size: 56; nick: "Nube"; gradientFrom: Theme.primary; gradientTo: Theme.secondary }
        }
        Cell {
            caption: "Inicial"
            UserAvatar { objectName: "sheetInitial"; anchors.centerIn: parent; size: 56; nick: "bruma"; gradientFrom: stage.ana; gradientTo: Qt.rgba(0.49, 0.34, 0.76, 0.7) }
        }
        Cell {
            caption: "Emoji"
            UserAvatar { objectName: "sheetEmoji"; anchors.centerIn: parent; size: 56; nick: "Cira"; icon: "🦊"; gradientFrom: "#FF7043"; gradientTo: "#FFA726" }
        }
        Cell {
            caption: "Imagen «asset:»"
            UserAvatar { objectName: "sheetAsset"; anchors.centerIn: parent; size: 56; nick: "Dario"; icon: "asset:assets/avatars/avatar_llorando.png"; gradientFrom: "#90CAF9"; gradientTo: "#42A5F5" }
        }
        Cell {
            caption: "Robot (anillo)"
            UserAvatar { objectName: "sheetRobot"; anchors.centerIn: parent; size: 56; nick: "RadioBot"; isRobot: true; gradientFrom: "#FFD700"; gradientTo: "#FFA500" }
        }
        Cell {
            caption: "Robot con emoji"
            UserAvatar { objectName: "sheetRobotEmoji"; anchors.centerIn: parent; size: 56; nick: "DadoBot"; isRobot: true; icon: "🎲"; gradientFrom: "#FFD700"; gradientTo: "#FFA500" }
        }
        Cell {
            caption: "Operador @"
            UserAvatar { objectName: "sheetOp"; anchors.centerIn: parent; size: 56; nick: "Elena"; rolePrefix: "@"; gradientFrom: stage.teal; gradientTo: Qt.rgba(0, 0.54, 0.48, 0.7) }
        }
        Cell {
            caption: "Voz +"
            UserAvatar { objectName: "sheetVoice"; anchors.centerIn: parent; size: 56; nick: "Fermin"; rolePrefix: "+"; gradientFrom: "#5C6BC0"; gradientTo: "#7986CB" }
        }
        Cell {
            caption: "Dueña ~"
            UserAvatar { objectName: "sheetOwner"; anchors.centerIn: parent; size: 56; nick: "Gala"; rolePrefix: "~"; gradientFrom: "#EC407A"; gradientTo: "#F06292" }
        }
        Cell {
            caption: "Ausente (WHOIS)"
            UserAvatar { objectName: "sheetAway"; anchors.centerIn: parent; size: 56; nick: "Hugo"; gradientFrom: "#8D6E63"; gradientTo: "#A1887F" }
        }
        Cell {
            caption: "No molestar"
            UserAvatar { objectName: "sheetDnd"; anchors.centerIn: parent; size: 56; nick: "Iris"; gradientFrom: "#26A69A"; gradientTo: "#4DB6AC" }
        }
        Cell {
            caption: "Desconectado"
            UserAvatar { objectName: "sheetOffline"; anchors.centerIn: parent; size: 56; nick: "Olga"; gradientFrom: "#78909C"; gradientTo: "#90A4AE" }
        }
        Cell {
            caption: "Insignia (aura)"
            UserAvatar { objectName: "sheetBadge"; anchors.centerIn: parent; size: 56; nick: "Jacobo"; badgeText: "✨"; gradientFrom: "#FFA000"; gradientTo: "#FFCA28" }
        }
        Cell {
            caption: "Cuadrado %"
            UserAvatar { objectName: "sheetSquare"; anchors.centerIn: parent; size: 56; nick: "Karla"; square: true; rolePrefix: "%"; gradientFrom: "#43A047"; gradientTo: "#66BB6A" }
        }
        Cell {
            caption: "Anillo de color"
            UserAvatar { objectName: "sheetRing"; anchors.centerIn: parent; size: 56; nick: "Lola"; showRing: true; ringColor: "#E91E63"; gradientFrom: "#AB47BC"; gradientTo: "#CE93D8" }
        }
        Cell {
            caption: "Cuadrado con anillo"
            UserAvatar { objectName: "sheetSquareRing"; anchors.centerIn: parent; size: 56; nick: "Mara"; square: true; showRing: true; gradientFrom: "#1E88E5"; gradientTo: "#64B5F6" }
        }
        Cell {
            caption: "Sin nick"
            UserAvatar { objectName: "sheetEmpty"; anchors.centerIn: parent; size: 56; nick: ""; gradientFrom: "#9E9E9E"; gradientTo: "#BDBDBD" }
        }
        Cell {
            caption: "Pequeño (30)"
            UserAvatar { objectName: "sheetSmall"; anchors.centerIn: parent; size: 30; nick: "Ñandú"; rolePrefix: "@"; badgeText: "🔥"; gradientFrom: "#F4511E"; gradientTo: "#FF8A65" }
        }
    }
}
