import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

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

    spacing: 0

    // A link or a video box was tapped: the address to open.
    signal addressActivated(string address)
    // "Abrir Videoconferencia" was pressed for the link.
    signal conferenceRequested(string url)

    // One slot per place in the plan. A list view reuses its rows for other
    // messages, and every row it shows anew brings a new plan: by place,
    // the slots and their text items stay while the number of pieces does,
    // and only their values change, instead of every piece being made
    // again for every row that comes into view.
    Repeater {
        id: slots
        model: root.pieces ? root.pieces.length : 0
        delegate: ContentPieceLoader {}
        // A delegate does not reach the ids here: each piece is given the
        // view's values and the component of its kind as it is added.
        onItemAdded: (index, item) => {
            const slot = item as ContentPieceLoader
            slot.width = Qt.binding(() => root.width)
            slot.textScale = Qt.binding(() => root.textScale)
            slot.accessibleText = Qt.binding(() => root.accessibleText)
            slot.piece = (root.pieces && root.pieces[slot.index]) || ({})
            slot.addressActivated.connect(root.addressActivated)
            slot.conferenceRequested.connect(root.conferenceRequested)
            slot.pieceChanged.connect(() => root.load(slot))
            root.load(slot)
        }
    }

    // A new plan: each slot that stays takes the piece at its place. A slot
    // past the new plan's end keeps its piece until the Repeater drops it,
    // so what it shows never reads a piece that is not there.
    onPiecesChanged: {
        for (let i = 0; i < slots.count; ++i) {
            const slot = slots.itemAt(i) as ContentPieceLoader
            if (slot && root.pieces && i < root.pieces.length && slot.piece !== root.pieces[i])
                slot.piece = root.pieces[i]
        }
    }

    // Plain text and spacers take a new piece as new values; every other
    // kind (cards, pictures, players, Markdown) is made again for it, as
    // it was made for its piece alone.
    function load(slot) {
        const component = componentFor(slot.piece)
        if (component === slot.sourceComponent && (component === textPiece || component === spacer)) {
            // A selection belongs to the text it was made in.
            const text = slot.item as MessageText
            if (text)
                text.selecting = false
            return
        }
        slot.sourceComponent = null
        slot.sourceComponent = component
    }

    function componentFor(piece) {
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

    Component {
        id: textPiece
        MessageText {
            id: textItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            objectName: "messageTextPiece"
            width: parent.width
            styled: textItem.piece.styled !== undefined ? textItem.piece.styled : ""
            rich: textItem.piece.rich === true
            pixelSize: (textItem.piece.pixelSize > 0 ? textItem.piece.pixelSize : 15) * textItem.slot.textScale
            weight: textItem.piece.weight > 0 ? textItem.piece.weight : Font.Normal
            letterSpacing: textItem.piece.letterSpacing !== undefined ? textItem.piece.letterSpacing : 0
            lineHeight: textItem.piece.lineHeight > 0 ? textItem.piece.lineHeight : 1
            accessibleText: textItem.slot.accessibleText
            onLinkActivated: link => textItem.slot.addressActivated(link)
        }
    }

    // An image, GIF, video or voice clip named in the text; the players
    // live as long as this piece.
    Component {
        id: mediaPreview
        MediaPreview {
            id: mediaItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            width: parent.width
            url: mediaItem.piece.address
            isVideo: mediaItem.piece.isVideo === true
            isAudio: mediaItem.piece.isAudio === true
            textScale: mediaItem.slot.textScale
        }
    }

    Component {
        id: markdownPiece
        MarkdownMessage {
            id: markdownItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            width: parent.width
            text: markdownItem.piece.markdown
            dark: markdownItem.piece.dark === true
            baseColor: markdownItem.piece.baseColor !== undefined ? markdownItem.piece.baseColor : Theme.textPrimary
            basePixelSize: (markdownItem.piece.pixelSize > 0 ? markdownItem.piece.pixelSize : 15) * markdownItem.slot.textScale
            accessibleText: markdownItem.slot.accessibleText
        }
    }

    Component {
        id: spacer
        Item {
            id: spacerItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            implicitHeight: spacerItem.piece.spacing !== undefined ? spacerItem.piece.spacing : 0
        }
    }

    // "Abrir Videoconferencia": a call in the link's room, else the link.
    Component {
        id: conferenceButton
        Item {
            id: conferenceButtonItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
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
                        size: 20 * conferenceButtonItem.slot.textScale
                        color: Theme.contrastOn(conferenceButtonItem.slot.orange)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: conferenceButtonItem.piece.label
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * conferenceButtonItem.slot.textScale
                        font.weight: Font.DemiBold
                        color: Theme.contrastOn(conferenceButtonItem.slot.orange)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: button.down ? Qt.darker(conferenceButtonItem.slot.orange, 1.2) : (button.hovered ? Qt.lighter(conferenceButtonItem.slot.orange, 1.1) : conferenceButtonItem.slot.orange)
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
                Accessible.name: conferenceButtonItem.piece.label
                onClicked: conferenceButtonItem.slot.conferenceRequested(conferenceButtonItem.piece.address)
            }
        }
    }

    // The link on a light orange box: selectable, and a copy button.
    Component {
        id: conferenceLink
        Rectangle {
            id: conferenceLinkItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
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
                    size: 18 * conferenceLinkItem.slot.textScale
                    color: conferenceLinkItem.slot.orange
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextEdit {
                    objectName: "conferenceLinkText"
                    width: linkRow.width - 18 * conferenceLinkItem.slot.textScale - copyButton.width - 2 * linkRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: conferenceLinkItem.piece.address
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.pixelSize: 13 * conferenceLinkItem.slot.textScale
                    font.underline: true
                    color: conferenceLinkItem.piece.linkColor !== undefined ? conferenceLinkItem.piece.linkColor : "#2196F3"
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                }
                IconButton {
                    id: copyButton
                    objectName: "conferenceLinkCopy"
                    iconName: "content_copy"
                    iconSize: 18 * conferenceLinkItem.slot.textScale
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.name: qsTr("Copiar enlace")
                    // Copied without a word: the button is its own answer.
                    onClicked: TextClipboard.setText(conferenceLinkItem.piece.address)
                }
            }
        }
    }

    // An inline picture of the message, at most 300 × 300, cover fit.
    Component {
        id: dataImage
        Item {
            id: holder
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            readonly property size most: Qt.size(holder.piece.maxWidth > 0 ? holder.piece.maxWidth : 300,
                                                 holder.piece.maxHeight > 0 ? holder.piece.maxHeight : 300)
            // A GIF plays on the shared picture tick, in a box of the
            // largest size.
            readonly property bool gif: holder.piece.isGif === true
            readonly property bool broken: holder.piece.broken === true
                                           || (holder.gif ? gifView.failed
                                                          : picture.status === Image.Error
                                                            || (picture.status === Image.Ready && picture.implicitWidth <= 0))
            readonly property bool shown: holder.gif || picture.status === Image.Ready
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "dataImageBox"
                width: holder.broken || !holder.shown
                       ? holder.brokenSide
                       : Math.min(holder.most.width, holder.width, holder.gif ? holder.most.width : picture.implicitWidth)
                height: holder.broken || !holder.shown
                        ? holder.brokenSide : Math.min(holder.most.height, holder.gif ? holder.most.height : picture.implicitHeight)
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: holder.piece.borderColor !== undefined ? holder.piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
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
                    sourceSize.width: holder.most.width
                    sourceSize.height: holder.most.height
                    source: holder.piece.broken === true || holder.gif ? "" : "image://dataimage/" + encodeURIComponent(holder.piece.address)
                }
                AnimatedGifImage {
                    id: gifView
                    objectName: "dataImageGif"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: holder.gif && holder.piece.broken !== true
                    url: holder.gif && holder.piece.broken !== true ? holder.piece.address : ""
                    errorView: Component {
                        Item {
                            id: errorBox
                            Icon {
                                objectName: "brokenGifIcon"
                                anchors.centerIn: parent
                                name: "broken_image"
                                // The broken box is the icon and 12 px on each
                                // side, less the 1 px margins around this view.
                                size: Math.max(1, Math.min(errorBox.width, errorBox.height) - 22)
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
                Icon {
                    objectName: "brokenImageIcon"
                    anchors.centerIn: parent
                    visible: holder.broken && !gifView.visible
                    name: "broken_image"
                    size: holder.slot.brokenIconSize
                    color: Theme.textSecondary
                }
            }
            readonly property int brokenSide: holder.slot.brokenIconSize + 24
        }
    }

    // A video link: a dark area with a play icon; a tap opens the address.
    Component {
        id: videoBox
        Item {
            id: videoItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            readonly property real most: videoItem.piece.maxWidth > 0 ? videoItem.piece.maxWidth : 400
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "videoBox"
                width: Math.min(parent.most, parent.width)
                height: Math.min(videoItem.piece.maxHeight > 0 ? videoItem.piece.maxHeight : 300, area.height + label.implicitHeight + 12)
                radius: 8
                color: "#1A1A1A"
                border.width: 1
                border.color: videoItem.piece.borderColor !== undefined ? videoItem.piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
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
                    text: videoItem.piece.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13 * videoItem.slot.textScale
                    color: "white"
                }
                TapHandler {
                    onTapped: videoItem.slot.addressActivated(videoItem.piece.address)
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                Accessible.role: Accessible.Button
                Accessible.name: videoItem.piece.label
            }
        }
    }

    // The card of the message's first web link.
    Component {
        id: linkPreview
        LinkPreview {
            id: linkItem
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            width: parent.width
            textScale: linkItem.slot.textScale
            url: linkItem.piece.address
            onActivated: address => linkItem.slot.addressActivated(address)
        }
    }

    // A picture named by its address, at most 300 × 300, cover fit; a
    // spinner while it loads, the broken-image placeholder when it fails.
    Component {
        id: imageBox
        Item {
            id: holder
            // The piece and the view's values, through the loader: a loaded
            // item does not reach the ids around it.
            readonly property ContentPieceLoader slot: parent as ContentPieceLoader
            readonly property var piece: slot ? slot.piece : ({})
            readonly property size most: Qt.size(holder.piece.maxWidth > 0 ? holder.piece.maxWidth : 300,
                                                 holder.piece.maxHeight > 0 ? holder.piece.maxHeight : 300)
            readonly property bool broken: picture.status === Image.Error || picture.status === Image.Null
                                           || (picture.status === Image.Ready && picture.implicitPictureWidth <= 0)
            readonly property bool ready: picture.status === Image.Ready && !broken
            readonly property int placeholderSide: holder.slot.brokenIconSize + 24
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "imageBox"
                width: holder.ready ? Math.min(holder.most.width, holder.width, picture.implicitPictureWidth) : holder.placeholderSide
                height: holder.ready ? Math.min(holder.most.height, picture.implicitPictureHeight) : holder.placeholderSide
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: holder.piece.borderColor !== undefined ? holder.piece.borderColor : Qt.rgba(0.5, 0.5, 0.5, 0.3)
                clip: true
                CoverImage {
                    id: picture
                    objectName: "imageBoxPicture"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: holder.ready
                    // Decoded at most this wide, whatever the picture's own
                    // size, and never enlarged.
                    decodeWidth: holder.piece.decodeWidth > 0 ? holder.piece.decodeWidth : 1200
                    source: holder.piece.address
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
                    size: holder.slot.brokenIconSize
                    color: Theme.textSecondary
                }
            }
        }
    }
}
