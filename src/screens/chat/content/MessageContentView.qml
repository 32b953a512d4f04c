import QtQuick
import QtQuick.Controls
import Wyrmlight

// A message's content plan laid out top to bottom: one delegate per piece
// kind, each made only for the pieces the plan holds. Every decision (which
// pieces, their text, sizes and colours) was taken by the plan; this only
// draws it.
Column {
    id: root
    objectName: "messageContent"

    // The plan's pieces, in order (maps of the rows' `content` role).
    property var pieces: []
    property real textScale: 1
    // The row's plain text, for the screen reader.
    property string accessibleText

    // The broken-image placeholder's side.
    readonly property int brokenIconSize: 48
    readonly property color orange: "#FF9800"

    spacing: 0

    // A link or a video box was tapped: the address to open.
    signal addressActivated(string address)
    // "Abrir Videoconferencia" was pressed for the link.
    signal conferenceRequested(string url)

    Repeater {
        model: root.pieces
        delegate: Loader {
            required property var modelData
            readonly property var piece: modelData
            width: root.width
            sourceComponent: {
                switch (piece.kind) {
                case "conferenceButton": return conferenceButton
                case "conferenceLink": return conferenceLink
                case "dataImage": return dataImage
                case "videoBox": return videoBox
                case "imageBox": return imageBox
                case "linkPreview": return linkPreview
                case "mediaPreview": return mediaPreview
                case "spacer": return spacer
                case "markdown": return piece.markdown !== undefined ? markdownPiece : textPiece
                default: return textPiece
                }
            }
        }
    }

    Component {
        id: textPiece
        MessageText {
            readonly property var piece: parent.piece
            objectName: "messageTextPiece"
            width: parent.width
            styled: piece.styled !== undefined ? piece.styled : ""
            rich: piece.rich === true
            pixelSize: (piece.pixelSize > 0 ? piece.pixelSize : 15) * root.textScale
            weight: piece.weight > 0 ? piece.weight : Font.Normal
            letterSpacing: piece.letterSpacing !== undefined ? piece.letterSpacing : 0
            lineHeight: piece.lineHeight > 0 ? piece.lineHeight : 1
            accessibleText: root.accessibleText
            onLinkActivated: link => root.addressActivated(link)
        }
    }

    // An image, GIF, video or voice clip named in the text; the players
    // live as long as this piece.
    Component {
        id: mediaPreview
        MediaPreview {
            readonly property var piece: parent.piece
            width: parent.width
            url: piece.address
            isVideo: piece.isVideo === true
            isAudio: piece.isAudio === true
            textScale: root.textScale
        }
    }

    Component {
        id: markdownPiece
        MarkdownMessage {
            readonly property var piece: parent.piece
            width: parent.width
            text: piece.markdown
            dark: piece.dark === true
            baseColor: piece.baseColor !== undefined ? piece.baseColor : Theme.textPrimary
            basePixelSize: (piece.pixelSize > 0 ? piece.pixelSize : 15) * root.textScale
            accessibleText: root.accessibleText
        }
    }

    Component {
        id: spacer
        Item {
            readonly property var piece: parent.piece
            implicitHeight: piece.spacing !== undefined ? piece.spacing : 0
        }
    }

    // "Abrir Videoconferencia": a call in the link's room, else the link.
    Component {
        id: conferenceButton
        Item {
            readonly property var piece: parent.piece
            implicitHeight: button.implicitHeight
            Button {
                id: button
                objectName: "conferenceButton"
                padding: 10
                leftPadding: 16
                rightPadding: 16
                contentItem: Row {
                    spacing: 8
                    Icon {
                        name: "videocam"
                        size: 20 * root.textScale
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: piece.label
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        font.weight: Font.DemiBold
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: button.down ? Qt.darker(root.orange, 1.2) : (button.hovered ? Qt.lighter(root.orange, 1.1) : root.orange)
                    // Raised.
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        anchors.topMargin: 2
                        anchors.bottomMargin: -2
                        radius: parent.radius
                        color: Qt.rgba(0, 0, 0, 0.25)
                    }
                }
                Accessible.name: piece.label
                onClicked: root.conferenceRequested(piece.address)
            }
        }
    }

    // The link on a light orange box: selectable, and a copy button.
    Component {
        id: conferenceLink
        Rectangle {
            readonly property var piece: parent.piece
            objectName: "conferenceLinkRow"
            implicitHeight: linkRow.implicitHeight + 12
            radius: 8
            color: Qt.rgba(1, 0.596, 0, 0.12)
            border.width: 1
            border.color: Qt.rgba(1, 0.596, 0, 0.35)
            Row {
                id: linkRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 4
                spacing: 8
                Icon {
                    name: "link"
                    size: 18 * root.textScale
                    color: root.orange
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextEdit {
                    objectName: "conferenceLinkText"
                    width: linkRow.width - 18 * root.textScale - copyButton.width - 2 * linkRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: piece.address
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.pixelSize: 13 * root.textScale
                    font.underline: true
                    color: piece.linkColor !== undefined ? piece.linkColor : "#2196F3"
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                }
                IconButton {
                    id: copyButton
                    objectName: "conferenceLinkCopy"
                    iconName: "content_copy"
                    iconSize: 18 * root.textScale
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: qsTr("Copiar enlace")
                    // Copied without a word: the button is its own answer.
                    onClicked: TextClipboard.setText(piece.address)
                }
            }
        }
    }

    // An inline picture of the message, at most 300 × 300, cover fit.
    Component {
        id: dataImage
        Item {
            id: holder
            readonly property var piece: parent.piece
            readonly property size most: Qt.size(piece.maxWidth > 0 ? piece.maxWidth : 300,
                                                 piece.maxHeight > 0 ? piece.maxHeight : 300)
            readonly property bool broken: piece.broken === true || picture.status === Image.Error
                                           || (picture.status === Image.Ready && picture.implicitWidth <= 0)
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "dataImageBox"
                width: holder.broken || picture.status !== Image.Ready
                       ? holder.brokenSide : Math.min(holder.most.width, holder.width, picture.implicitWidth)
                height: holder.broken || picture.status !== Image.Ready
                        ? holder.brokenSide : Math.min(holder.most.height, picture.implicitHeight)
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: piece.borderColor !== undefined ? piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
                clip: true
                Image {
                    id: picture
                    objectName: "dataImagePicture"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: !holder.broken
                    asynchronous: true
                    cache: true
                    fillMode: Image.PreserveAspectCrop
                    // Decoded at the size it is shown at, never larger.
                    sourceSize: Qt.size(holder.most.width, holder.most.height)
                    source: piece.broken === true ? "" : "image://dataimage/" + encodeURIComponent(piece.address)
                }
                Icon {
                    objectName: "brokenImageIcon"
                    anchors.centerIn: parent
                    visible: holder.broken
                    name: "broken_image"
                    size: root.brokenIconSize
                    color: Theme.textSecondary
                }
            }
            readonly property int brokenSide: root.brokenIconSize + 24
        }
    }

    // A video link: a dark area with a play icon; a tap opens the address.
    Component {
        id: videoBox
        Item {
            readonly property var piece: parent.piece
            readonly property real most: piece.maxWidth > 0 ? piece.maxWidth : 400
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "videoBox"
                width: Math.min(parent.most, parent.width)
                height: Math.min(piece.maxHeight > 0 ? piece.maxHeight : 300, area.height + label.implicitHeight + 12)
                radius: 8
                color: "#1A1A1A"
                border.width: 1
                border.color: piece.borderColor !== undefined ? piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
                clip: true
                Rectangle {
                    id: area
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 1
                    height: 200
                    radius: 7
                    color: "black"
                    Icon {
                        anchors.centerIn: parent
                        name: "play_circle_filled"
                        size: 56
                        color: "white"
                    }
                }
                Label {
                    id: label
                    objectName: "videoBoxLabel"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    text: piece.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13 * root.textScale
                    color: "white"
                }
                TapHandler {
                    onTapped: root.addressActivated(piece.address)
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                Accessible.role: Accessible.Button
                Accessible.name: piece.label
            }
        }
    }

    // The card of the message's first web link.
    Component {
        id: linkPreview
        LinkPreview {
            readonly property var piece: parent.piece
            width: parent.width
            textScale: root.textScale
            url: piece.address
            onActivated: address => root.addressActivated(address)
        }
    }

    // A picture named by its address, at most 300 × 300, cover fit; a
    // spinner while it loads, the broken-image placeholder when it fails.
    Component {
        id: imageBox
        Item {
            id: holder
            readonly property var piece: parent.piece
            readonly property size most: Qt.size(piece.maxWidth > 0 ? piece.maxWidth : 300,
                                                 piece.maxHeight > 0 ? piece.maxHeight : 300)
            readonly property bool broken: picture.status === Image.Error || picture.status === Image.Null
                                           || (picture.status === Image.Ready && picture.implicitPictureWidth <= 0)
            readonly property bool ready: picture.status === Image.Ready && !broken
            readonly property int placeholderSide: root.brokenIconSize + 24
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "imageBox"
                width: holder.ready ? Math.min(holder.most.width, holder.width, picture.implicitPictureWidth) : holder.placeholderSide
                height: holder.ready ? Math.min(holder.most.height, picture.implicitPictureHeight) : holder.placeholderSide
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: piece.borderColor !== undefined ? piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
                clip: true
                CoverImage {
                    id: picture
                    objectName: "imageBoxPicture"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: holder.ready
                    // Decoded at most this wide, whatever the picture's own
                    // size, and never enlarged.
                    decodeWidth: piece.decodeWidth > 0 ? piece.decodeWidth : 1200
                    source: piece.address
                }
                SmallSpinner {
                    objectName: "imageBoxLoading"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    lineWidth: 2
                    visible: picture.status === Image.Loading
                    running: visible
                }
                Icon {
                    objectName: "brokenImageIcon"
                    anchors.centerIn: parent
                    visible: holder.broken
                    name: "broken_image"
                    size: root.brokenIconSize
                    color: Theme.textSecondary
                }
            }
        }
    }
}
