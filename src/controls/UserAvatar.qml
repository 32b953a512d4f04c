import QtQuick
import Wyrmlight

// A nick's avatar: the nick's picture from the avatar service (animated when
// it is a GIF), else its glyph (an emoji, a letter, a picture address, a
// packaged picture or the robot), on a gradient in a circle or a rounded
// square, with its border and shadow, the away or presence badge, the role
// badge, a corner badge and a ring. UserAvatarState decides all of it; this
// file lays it out. The item is exactly `size` square; badges and the ring
// reach past it.
Item {
    id: root
    objectName: "userAvatar"

    property string nick
    property real size: 40
    // An emoji, "http(s)://" picture address or "asset:" path; "" for the
    // nick's own glyph.
    property string icon
    // The background behind the picture and the glyph, top to bottom;
    // none when not given.
    property color gradientFrom
    property color gradientTo
    // The border; when no colour is given, white at 0.9, 2 px wide.
    property color borderColor
    property real borderWidth: 1
    // False for no shadow; when no colour is given, black at 0.35, 2 px
    // down, blurred over 6 px.
    property bool shadow: true
    property color shadowColor
    property real shadowOffsetX: 0
    property real shadowOffsetY: 0
    property real shadowBlur: 0
    property bool isRobot: false
    // "~", "&", "!", "@", "%", "+" or "" for none.
    property string rolePrefix
    property string badgeText
    property bool showRing: false
    // Cyan when not given.
    property color ringColor
    property bool square: false

    // The state's decisions, for tests and callers.
    readonly property UserAvatarState avatar: avatarState

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    UserAvatarState {
        id: avatarState
        nick: root.nick
        size: root.size
        icon: root.icon
        isRobot: root.isRobot
        rolePrefix: root.rolePrefix
        badgeText: root.badgeText
        showRing: root.showRing
        ringColor: root.ringColor
        square: root.square
        gradientFrom: root.gradientFrom
        gradientTo: root.gradientTo
        borderColor: root.borderColor
        borderWidth: root.borderWidth
        noShadow: !root.shadow
        shadowColor: root.shadowColor
        shadowOffset: Qt.point(root.shadowOffsetX, root.shadowOffsetY)
        shadowBlur: root.shadowBlur
    }

    Loader {
        objectName: "avatarRing"
        active: avatarState.ring !== UserAvatarState.NoRing
        anchors.centerIn: parent
        sourceComponent: SpinningAvatarRing {
            // The loader's parent: components reach the avatar through it.
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            size: host ? host.size : 0
            spinning: host ? host.avatar.ring === UserAvatarState.Spinning : false
            color: host ? host.avatar.ringPaint : "transparent"
        }
    }

    // The shadow and the background: one picture shared by every avatar of
    // the same look, so a redraw of the animated picture above it repaints
    // one layer instead of a rectangle per shadow ring.
    Image {
        objectName: "avatarFrameBack"
        visible: status === Image.Ready
        x: -avatarState.frameBackPad
        y: -avatarState.frameBackPad
        width: root.size + 2 * avatarState.frameBackPad
        height: width
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        source: avatarState.frameBackSource
        cache: true
        smooth: false
    }

    Loader {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        active: avatarState.picture !== UserAvatarState.NoPicture
        sourceComponent: avatarState.picture === UserAvatarState.StillAddress ? stillPicture : gifPicture
    }

    Component {
        id: gifPicture
        PacedGifImage {
            objectName: "avatarGif"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            size: host ? host.size : 0
            // Frames at the pixels the avatar shows on this screen, not
            // three times its size: a chat of animated avatars holds no
            // more than it draws.
            decodeForBox: true
            radius: host ? host.avatar.clipRadius : 0
            bytes: host ? host.avatar.pictureBytes : ""
            url: host ? host.avatar.pictureUrl : ""
            onBrokenChanged: if (broken && host) host.avatar.pictureFailed(url)
        }
    }

    Component {
        id: stillPicture
        RoundedStillImage {
            objectName: "avatarStill"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            cover: true
            radius: host ? host.avatar.clipRadius : 0
            sourceWidth: 256
            source: host ? host.avatar.pictureUrl : ""
            onStatusChanged: if (status === RoundedStillImage.Error && host) host.avatar.pictureFailed(host.avatar.pictureUrl)
        }
    }

    Loader {
        id: glyph
        objectName: "avatarGlyph"
        anchors.fill: parent
        active: avatarState.picture === UserAvatarState.NoPicture
        sourceComponent: avatarState.glyph === UserAvatarState.Robot ? robotGlyph
                       : avatarState.glyph === UserAvatarState.Text ? textGlyph
                       : imageGlyph
    }

    Component {
        id: robotGlyph
        Item {
            id: robotBox
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            RobotAvatar {
                anchors.centerIn: parent
                size: robotBox.host ? robotBox.host.size : 0
            }
        }
    }

    Component {
        id: textGlyph
        Item {
            id: textBox
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            Text {
                objectName: "avatarGlyphText"
                anchors.centerIn: parent
                text: textBox.host ? textBox.host.avatar.glyphText : ""
                textFormat: Text.PlainText
                // What reads on the gradient's start (a nick colour may be
                // pale); white where no gradient is given.
                color: textBox.host && textBox.host.gradientFrom.a > 0 ? Theme.contrastOn(textBox.host.gradientFrom)
                                                                      : "white"
                font.bold: true
                font.pixelSize: Math.max(1, 0.6 * (textBox.host ? textBox.host.size : 0))
            }
        }
    }

    Component {
        id: imageGlyph
        Image {
            objectName: "avatarGlyphImage"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            source: host ? host.avatar.glyphSource : ""
            sourceSize.width: host ? host.avatar.glyphDecodeWidth : 0
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
            onStatusChanged: if (status === Image.Error && host) host.avatar.glyphImageFailed()
        }
    }

    Image {
        objectName: "avatarFrameBorder"
        visible: status === Image.Ready
        anchors.fill: parent
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        source: avatarState.frameBorderSource
        cache: true
        smooth: false
    }

    // The badges are made only while shown.
    Loader {
        active: avatarState.status !== UserAvatarState.NoStatus
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: Rectangle {
            id: statusBadge
            objectName: "avatarStatusBadge"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            readonly property UserAvatarState look: host ? host.avatar : null
            width: look ? look.statusDiameter : 0
            height: width
            radius: width / 2
            color: look ? look.statusColor : "transparent"
            border.color: "white"
            border.width: look ? look.statusBorderWidth : 0
            Icon {
                objectName: "avatarAwayIcon"
                visible: statusBadge.look ? statusBadge.look.status === UserAvatarState.Away : false
                anchors.centerIn: parent
                name: "flight"
                size: 12
                color: statusBadge.look ? Theme.contrastOn(statusBadge.look.statusColor) : "white"
            }
        }
    }

    Loader {
        active: avatarState.roleEmoji !== ""
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        sourceComponent: Rectangle {
            id: roleBadge
            objectName: "avatarRoleBadge"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            readonly property UserAvatarState look: host ? host.avatar : null
            width: look ? look.roleDiameter : 0
            height: width
            radius: width / 2
            color: look ? Qt.rgba(look.roleColor.r, look.roleColor.g, look.roleColor.b, 0.9) : "transparent"
            border.color: "white"
            border.width: 1.5
            Text {
                anchors.centerIn: parent
                text: roleBadge.look ? roleBadge.look.roleEmoji : ""
                textFormat: Text.PlainText
                font.pixelSize: Math.max(1, 0.55 * roleBadge.width)
            }
        }
    }

    Loader {
        active: avatarState.cornerBadge
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: -3
        anchors.topMargin: -3
        sourceComponent: Rectangle {
            id: cornerBadge
            objectName: "avatarCornerBadge"
            readonly property UserAvatar host: parent ? parent.parent as UserAvatar : null
            readonly property UserAvatarState look: host ? host.avatar : null
            width: look ? look.cornerDiameter : 0
            height: width
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.6)
            border.color: "white"
            border.width: 1.5
            Text {
                anchors.centerIn: parent
                text: cornerBadge.host ? cornerBadge.host.badgeText : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: cornerBadge.look ? cornerBadge.look.cornerFontSize : 1
            }
        }
    }
}
