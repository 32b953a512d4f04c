pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Qt.labs.qmlmodels
import Wyrmlight

// The scare bodies over everything: this layer puts itself in the window's
// top-level overlay, above every screen and dialog, and draws each entry of
// its ScareBodies (newest on top) until the entry leaves. The motion runs
// on Qt Quick animators over the curves of ScareBodies; under reduced
// motion, or frozen at `bodies.seekMs`, each body shows one still frame.
// Only the stare and the hand take taps (a tap ends them); the rest lets
// every tap through to the chat below.
Item {
    id: root
    objectName: "scareBodiesLayer"

    property ScareBodies bodies: ScareBodies {}

    // Once in a window, the layer moves to the window's own content item,
    // above the popup overlay (z 1000001 there), so the bodies cover every
    // screen, dialog and popup; it returns where it was declared when the
    // window goes.
    Binding {
        target: root
        property: "parent"
        value: root.Window.window ? root.Window.window.contentItem : null
        when: root.Window.window !== null
    }
    anchors.fill: parent
    z: 1000100
    // With no body on screen the layer is out of the way. Above the popup
    // overlay, a full-window item under the pointer makes the overlay take
    // every wheel turn for one aimed outside the open modal dialog, so no
    // dialog or sheet would scroll.
    visible: bodies.count > 0

    // "run": animators; "seek": frozen at bodies.seekMs; "still": reduced motion.
    readonly property string mode: bodies.seekMs >= 0 ? "seek" : (bodies.animate ? "run" : "still")
    readonly property int frameMs: mode === "seek" ? bodies.seekMs : -1

    Repeater {
        model: root.bodies
        // One body per entry, chosen by its kind; the newest is drawn on top.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "nunSlam"
                NunSlamBody { bodies: root.bodies; mode: root.mode; frameMs: root.frameMs }
            }
            DelegateChoice {
                roleValue: "stare"
                StareBody { bodies: root.bodies; mode: root.mode; frameMs: root.frameMs }
            }
            DelegateChoice {
                roleValue: "critter"
                CritterBody { bodies: root.bodies; mode: root.mode; frameMs: root.frameMs; windowWidth: root.width }
            }
            DelegateChoice {
                roleValue: "handGlass"
                HandGlassBody { bodies: root.bodies; mode: root.mode; frameMs: root.frameMs }
            }
            DelegateChoice {
                roleValue: "blackout"
                BlackoutBody { bodies: root.bodies; mode: root.mode; frameMs: root.frameMs }
            }
        }
    }

    // What every body shares: its entry, its run, and how it is shown.
    component BodyBase: Item {
        id: base
        required property int entry
        required property int durationMs
        property ScareBodies bodies
        property string mode
        property int frameMs: -1
        // Asks the body to set its still or frozen frame; a running body
        // then starts `run`.
        signal placeRequested()
        property Animation run
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        onModeChanged: restart()
        onFrameMsChanged: restart()
        Component.onCompleted: restart()
        function restart() {
            if (run)
                run.stop()
            placeRequested()
            if (mode === "run" && run)
                run.start()
        }
    }

    component TapCatcher: MouseArea {
        required property int entry
        required property ScareBodies bodies
        anchors.fill: parent
        // The tap ends the body and goes no further.
        onClicked: bodies.tap(entry)
    }

    component NunFrame: Image {
        property int frame
        objectName: "nunFrame" + frame
        anchors.fill: parent
        source: "qrc:/assets/img/nun_p" + frame + ".webp"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        opacity: 0
    }

    // --- nun slam: a hooded figure slams close, shakes and fades -------------
    component NunSlamBody: BodyBase {
        id: nun
        objectName: "nunSlamBody"
        onPlaceRequested: {
            const f = nun.bodies.nunSlamFrame(nun.frameMs)
            ground.opacity = 0.96 * f.fade
            shaker.x = f.shakeX
            shaker.y = f.shakeY
            scaler.scale = f.scale
            scaler.opacity = f.fade
            const frames = [frame0, frame1, frame2, frame3]
            for (let i = 0; i < 4; ++i)
                frames[i].opacity = i === f.frame ? 1 : 0
            vignette.opacity = f.fade
            flash.opacity = f.flash
        }
        Rectangle { id: ground; anchors.fill: parent; color: "black" }
        Item {
            id: shaker
            width: parent.width
            height: parent.height
            Item {
                id: scaler
                anchors.fill: parent
                // All four frames stay loaded and are switched by opacity,
                // so a swap never shows a blank.
                NunFrame { id: frame0; frame: 0 }
                NunFrame { id: frame1; frame: 1 }
                NunFrame { id: frame2; frame: 2 }
                NunFrame { id: frame3; frame: 3 }
            }
        }
        ScareVignette {
            id: vignette
            anchors.fill: parent
            radiusFactor: 1.05
            innerStop: 0.58
            edgeColor: Qt.rgba(0, 0, 0, 0.75)
        }
        Rectangle { id: flash; objectName: "nunFlash"; anchors.fill: parent; color: "white"; opacity: 0 }

        run: ParallelAnimation {
            OpacityAnimator { target: ground; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunBackdropCurve }
            XAnimator { target: shaker; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunShakeXCurve }
            YAnimator { target: shaker; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunShakeYCurve }
            ScaleAnimator { target: scaler; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunScaleCurve }
            OpacityAnimator { target: scaler; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFadeCurve }
            OpacityAnimator { target: frame0; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFrameCurve(0) }
            OpacityAnimator { target: frame1; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFrameCurve(1) }
            OpacityAnimator { target: frame2; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFrameCurve(2) }
            OpacityAnimator { target: frame3; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFrameCurve(3) }
            OpacityAnimator { target: vignette; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFadeCurve }
            OpacityAnimator { target: flash; from: 0; to: 1; duration: nun.durationMs; easing: nun.bodies.nunFlashCurve }
        }
    }

    // --- stare: the figure looks at you, blinks, comes a little closer -------
    component StareBody: BodyBase {
        id: stareBody
        objectName: "stareBody"
        onPlaceRequested: {
            const f = stareBody.bodies.stareFrame(stareBody.frameMs)
            content.opacity = f.opacity
            stareGround.opacity = f.backdrop
            grower.scale = f.scale
            stare0.opacity = f.frame === 0 ? 1 : 0
            stare1.opacity = f.frame === 1 ? 1 : 0
            blink.opacity = f.blink
        }
        Item {
            id: content
            anchors.fill: parent
            Rectangle { id: stareGround; anchors.fill: parent; color: "black" }
            Item {
                anchors.fill: parent
                clip: true
                Item {
                    id: grower
                    width: parent.width
                    height: parent.height
                    Image {
                        id: stare0
                        objectName: "stareFrame0"
                        readonly property rect box: stareBody.bodies.coverRect(Qt.size(grower.width, grower.height),
                                                                               Qt.size(implicitWidth, implicitHeight), 0, -0.35)
                        x: box.x; y: box.y; width: box.width; height: box.height
                        source: "qrc:/assets/img/nun_p0.webp"
                        smooth: true
                        mipmap: true
                    }
                    Image {
                        id: stare1
                        objectName: "stareFrame1"
                        readonly property rect box: stareBody.bodies.coverRect(Qt.size(grower.width, grower.height),
                                                                               Qt.size(implicitWidth, implicitHeight), 0, -0.35)
                        x: box.x; y: box.y; width: box.width; height: box.height
                        source: "qrc:/assets/img/nun_p1.webp"
                        smooth: true
                        mipmap: true
                        opacity: 0
                    }
                }
            }
            ScareVignette {
                anchors.fill: parent
                centreY: -0.2
                radiusFactor: 0.85
                innerStop: 0.4
                edgeColor: Qt.rgba(0, 0, 0, 0.82)
            }
            Rectangle { id: blink; objectName: "stareBlink"; anchors.fill: parent; color: "black"; opacity: 0 }
        }
        TapCatcher { entry: stareBody.entry; bodies: stareBody.bodies }

        run: ParallelAnimation {
            OpacityAnimator { target: content; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareOpacityCurve }
            OpacityAnimator { target: stareGround; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareBackdropCurve }
            ScaleAnimator { target: grower; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareScaleCurve }
            OpacityAnimator { target: stare0; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareFrameCurve(0) }
            OpacityAnimator { target: stare1; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareFrameCurve(1) }
            OpacityAnimator { target: blink; from: 0; to: 1; duration: stareBody.durationMs; easing: stareBody.bodies.stareBlinkCurve }
        }
    }

    // --- a spider or a cockroach crawling along a strip of the screen ---------
    component CritterBody: BodyBase {
        id: crawler
        objectName: "critterBody"
        required property bool roach
        required property bool reverse
        property real windowWidth
        readonly property var look: bodies ? bodies.critterLook(roach) : ({ width: 0, height: 0, wobble: 0, tiltDegrees: 0 })
        // The zone when the crawl began; a zone that moves later carries the
        // crawl with it (`follow`). Its length stays the one it began with.
        property rect startZone: bodies ? bodies.critterZone(windowWidth) : Qt.rect(0, 0, 0, 0)
        property rect zone: startZone
        readonly property bool down: zone.height >= 1.6 * zone.width
        readonly property var pathStart: bodies ? bodies.critterFrame(roach, false, startZone, 0) : ({ x: 0, y: 0 })
        readonly property var pathEnd: bodies ? bodies.critterFrame(roach, false, startZone, durationMs) : ({ x: 0, y: 0 })

        Connections {
            target: crawler.bodies
            function onZonesChanged() { crawler.zone = crawler.bodies.critterZone(crawler.windowWidth) }
        }

        onPlaceRequested: {
            const f = crawler.bodies.critterFrame(crawler.roach, crawler.reverse, crawler.startZone, crawler.frameMs)
            mover.x = f.x
            mover.y = f.y
            mover.opacity = f.opacity
            wobbler.x = 0
            wobbler.y = 0
            picture.rotation = f.angle
        }

        Item {
            id: follow
            x: crawler.zone.x - crawler.startZone.x
            y: crawler.zone.y - crawler.startZone.y
            Item {
                id: mover
                Item {
                    id: wobbler
                    Image {
                        id: picture
                        objectName: "critterImage"
                        width: crawler.look.width
                        height: crawler.look.height
                        source: crawler.roach ? "qrc:/assets/img/gt_roach.png" : "qrc:/assets/img/gt_spider.png"
                        sourceSize.width: 2 * crawler.look.width
                        mirror: crawler.reverse
                        smooth: true
                    }
                }
            }
        }

        run: ParallelAnimation {
            // Both axes run on the same eased progress; along the zone one of
            // them stays put.
            XAnimator {
                target: mover; duration: crawler.durationMs; easing: crawler.bodies.critterProgressCurve
                from: crawler.reverse ? crawler.pathEnd.x : crawler.pathStart.x
                to: crawler.reverse ? crawler.pathStart.x : crawler.pathEnd.x
            }
            YAnimator {
                target: mover; duration: crawler.durationMs; easing: crawler.bodies.critterProgressCurve
                from: crawler.reverse ? crawler.pathEnd.y : crawler.pathStart.y
                to: crawler.reverse ? crawler.pathStart.y : crawler.pathEnd.y
            }
            OpacityAnimator { target: mover; from: 0; to: 1; duration: crawler.durationMs; easing: crawler.bodies.critterOpacityCurve }
            // The sway, across the crawl.
            XAnimator {
                target: wobbler; from: 0; to: crawler.down ? crawler.look.wobble : 0
                duration: crawler.durationMs; easing: crawler.bodies.critterWobbleCurve(crawler.roach)
            }
            YAnimator {
                target: wobbler; from: 0; to: crawler.down ? 0 : crawler.look.wobble
                duration: crawler.durationMs; easing: crawler.bodies.critterWobbleCurve(crawler.roach)
            }
            RotationAnimator {
                target: picture; from: 0; to: crawler.look.tiltDegrees
                duration: crawler.durationMs; easing: crawler.bodies.critterTiltCurve(crawler.roach)
            }
        }
    }

    // --- a hand pressed on the glass, flickering in the dark --------------------
    component HandGlassBody: BodyBase {
        id: hand
        objectName: "handGlassBody"
        onPlaceRequested: {
            const f = hand.bodies.handGlassFrame(hand.frameMs)
            handContent.opacity = f.opacity
            handScaler.scale = f.scale
        }
        Item {
            id: handContent
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "black" }
            Item {
                anchors.fill: parent
                clip: true
                Item {
                    id: handScaler
                    width: parent.width
                    height: parent.height
                    Image {
                        objectName: "handImage"
                        readonly property rect box: hand.bodies.coverRect(Qt.size(handScaler.width, handScaler.height),
                                                                          Qt.size(implicitWidth, implicitHeight), -0.55, 0.1)
                        x: box.x; y: box.y; width: box.width; height: box.height
                        source: "qrc:/assets/img/gt_hand.jpg"
                        smooth: true
                        mipmap: true
                    }
                }
            }
            Rectangle { anchors.fill: parent; color: "#0B0E14"; opacity: 0.28 }
            ScareVignette {
                anchors.fill: parent
                radiusFactor: 0.9
                innerStop: 0.45
                edgeColor: Qt.rgba(0, 0, 0, 0.72)
            }
        }
        TapCatcher { entry: hand.entry; bodies: hand.bodies }

        run: ParallelAnimation {
            OpacityAnimator { target: handContent; from: 0; to: 1; duration: hand.durationMs; easing: hand.bodies.handOpacityCurve }
            ScaleAnimator { target: handScaler; from: 0; to: 1; duration: hand.durationMs; easing: hand.bodies.handScaleCurve }
        }
    }

    // --- the lights go out, an ember glows in the middle -------------------------
    component BlackoutBody: BodyBase {
        id: dark
        objectName: "blackoutBody"
        onPlaceRequested: {
            const f = dark.bodies.blackoutFrame(dark.frameMs)
            darkness.opacity = f.darkness
            glow.opacity = f.glow
        }
        Rectangle { id: darkness; anchors.fill: parent; color: "black"; opacity: 0 }
        Rectangle {
            id: glow
            objectName: "blackoutGlow"
            anchors.centerIn: parent
            width: 300
            height: 300
            color: "transparent"
            opacity: 0
            Canvas {
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const g = ctx.createRadialGradient(150, 150, 0, 150, 150, 150)
                    g.addColorStop(0, "#FF8A1F")
                    g.addColorStop(1, "rgba(255, 138, 31, 0)")
                    ctx.fillStyle = g
                    ctx.fillRect(0, 0, width, height)
                }
            }
        }

        run: ParallelAnimation {
            OpacityAnimator { target: darkness; from: 0; to: 1; duration: dark.durationMs; easing: dark.bodies.blackoutDarknessCurve }
            OpacityAnimator { target: glow; from: 0; to: 1; duration: dark.durationMs; easing: dark.bodies.blackoutGlowCurve }
        }
    }
}
