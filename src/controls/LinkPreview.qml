import QtQuick
import QtQuick.Controls
import Wyrmlight

// The card under a message that holds a web link: a loading row while the
// page's metadata is read, then the page's image, site name, title and
// description; nothing at all when the read fails or the page has nothing
// worth showing. A tap on the card (not on the loading row) asks to open
// the address.
Item {
    id: root
    objectName: "linkPreview"

    // The address to preview and to open; the first one set is read.
    property string url
    property real textScale: 1

    // The card was tapped: the address to open.
    signal activated(string url)

    // Space above and below the box.
    readonly property int outerGap: 8
    readonly property int innerSpace: 12
    readonly property int imageHeight: 200
    // The card's image is decoded at this width whatever its size.
    readonly property int imageDecodeWidth: 200
    readonly property color borderColor: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g,
                                                 Theme.textSecondary.b, 0.2)
    readonly property bool showsCard: !preview.isLoading && !preview.hasError

    implicitHeight: preview.isLoading ? loadingBox.height + 2 * outerGap
                                      : (showsCard ? card.height + 2 * outerGap : 0)
    visible: implicitHeight > 0

    LinkPreviewState {
        id: preview
        url: root.url
    }

    Rectangle {
        id: loadingBox
        objectName: "linkPreviewLoading"
        visible: preview.isLoading
        y: root.outerGap
        width: root.width
        height: loadingRow.implicitHeight + 2 * root.innerSpace
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: root.borderColor
        Row {
            id: loadingRow
            x: root.innerSpace
            y: root.innerSpace
            width: parent.width - 2 * root.innerSpace
            spacing: 12
            SmallSpinner {
                id: spinner
                width: 16
                height: 16
                lineWidth: 2
                running: preview.isLoading
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "linkPreviewLoadingText"
                width: loadingRow.width - spinner.width - loadingRow.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: "Cargando preview..."
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12 * root.textScale
                color: Theme.textSecondary
            }
        }
    }

    Rectangle {
        id: card
        objectName: "linkPreviewCard"
        visible: root.showsCard
        y: root.outerGap
        width: root.width
        height: cardColumn.height
        radius: 8
        color: Theme.surface
        clip: true

        Column {
            id: cardColumn
            width: parent.width
            CoverImage {
                id: picture
                objectName: "linkPreviewImage"
                width: parent.width
                // The area stays while the picture loads; a picture that
                // cannot be loaded leaves no empty space.
                height: visible ? root.imageHeight : 0
                visible: source != "" && status !== Image.Error
                         && !(status === Image.Ready && implicitPictureWidth <= 0)
                decodeWidth: root.imageDecodeWidth
                source: root.showsCard ? preview.imageUrl : ""
            }
            Column {
                id: facts
                x: root.innerSpace
                width: parent.width - 2 * root.innerSpace
                topPadding: root.innerSpace
                bottomPadding: root.innerSpace
                Label {
                    objectName: "linkPreviewSite"
                    width: parent.width
                    visible: preview.siteName !== ""
                    bottomPadding: 4
                    text: preview.siteName.toUpperCase()
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11 * root.textScale
                    font.weight: Font.Medium
                    font.letterSpacing: 0.5
                    color: Theme.textSecondary
                }
                Label {
                    objectName: "linkPreviewTitle"
                    width: parent.width
                    visible: preview.title !== ""
                    text: preview.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 14 * root.textScale
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Item {
                    objectName: "linkPreviewGap"
                    width: 1
                    height: 4
                    visible: preview.title !== "" && preview.description !== ""
                }
                Label {
                    objectName: "linkPreviewDescription"
                    width: parent.width
                    visible: preview.description !== ""
                    text: preview.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                }
            }
        }

        // The border over the picture's edge.
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: root.borderColor
        }

        TapHandler {
            enabled: root.showsCard
            onTapped: root.activated(root.url)
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        Accessible.role: Accessible.Link
        Accessible.name: preview.title !== "" ? preview.title : root.url
    }
}
