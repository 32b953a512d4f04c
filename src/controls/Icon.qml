import QtQuick
import Wyrmlight

// One Material icon, drawn from the icon font's ligature of its name
// ("send", "visibility"). Decorative: the button that carries it gives the
// accessible name.
Text {
    id: root

    // The icon's ligature name.
    property string name
    property real size: 24

    text: name
    font.family: iconFont.status === FontLoader.Ready ? iconFont.font.family : "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.textPrimary
    textFormat: Text.PlainText
    Accessible.ignored: true

    FontLoader {
        id: iconFont
        source: "qrc:/qt/qml/Wyrmlight/fonts/MaterialIcons-Regular.ttf"
    }
}
