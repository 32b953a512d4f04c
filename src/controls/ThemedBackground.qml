import QtQuick
import Wyrmlight

// The theme's drawn layer behind the messages: the "Lumenfall" and
// "Corvane" themes show their logo, contained and centred; every other
// theme shows the network's name as an ASCII-art banner. A Lumenfall logo
// that is loading or failed shows nothing; a Corvane one shows a spinner
// while it loads and a grey broken-picture icon when it fails.
Item {
    id: root
    property string kind
    Accessible.ignored: true

    BrandBackdropState {
        id: backdrop
        objectName: "brandBackdropState"
        kind: root.kind
    }

    AsciiBackgroundPainter {
        objectName: "asciiBackground"
        anchors.fill: parent
        visible: backdrop.view === BrandBackdropState.Ascii
    }

    Image {
        id: logo
        objectName: "brandLogo"
        anchors.fill: parent
        visible: backdrop.view !== BrandBackdropState.Ascii
                 && backdrop.view !== BrandBackdropState.None
                 && status === Image.Ready
        source: backdrop.logoUrl
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        sourceSize.width: backdrop.decodeWidth
    }

    SmallSpinner {
        objectName: "brandLogoSpinner"
        visible: backdrop.view === BrandBackdropState.Corvane && logo.status === Image.Loading
        running: visible
        color: Theme.textSecondary
        width: 24
        height: 24
        anchors.centerIn: parent
    }

    Icon {
        objectName: "brandLogoBroken"
        visible: backdrop.view === BrandBackdropState.Corvane
                 && (logo.status === Image.Error || logo.status === Image.Null)
        name: "broken_image"
        size: 64
        color: "grey"
        anchors.centerIn: parent
    }
}
