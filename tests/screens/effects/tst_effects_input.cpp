// The overlays and scares over the real chat screen, driven as a person
// drives it: while any of them is up, the mouse wheel still scrolls the
// messages and keys still type into the composer. A click reaches the
// channel list below the aura burst, the nun, the critter and the
// blackout; the overlays that a tap takes away (kick, poke, action, stare,
// hand, clip) take that one click and nothing below sees it. The idle
// clock comes and goes with the conversation clicked in the channel list.
// Pictures: the kick in its three kinds, the aura burst over the channel
// a click opened below it, and the idle clock after the switch.

#include "../../qml/shot_case.h"
#include "controls/idle_clock_state.h"
#include "manual_time_source.h"
#include "providers/composer_preference_providers.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "screens/effects/effects_layer_state.h"
#include "screens/effects/overlay_curves.h"
#include "screens/effects/scares/scare_bodies.h"
#include "screens/effects/scares/scare_stage.h"
#include "services/action_looks.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QWheelEvent>

namespace {

const QString kOrbelnet = QStringLiteral("#orbelnet");
const QString kIdle = QStringLiteral("#idle");

} // namespace

class TstEffectsInput : public ShotCase {
    Q_OBJECT

    // The scheduled scares run on a clock of their own that stands still,
    // so that none comes by itself while the test clicks.
    ManualTimeSource _scareClock;
    QElapsedTimer _sinceStart;

    // Nube in #orbelnet and #idle, #orbelnet on screen, both with enough
    // lines to scroll, motion on.
    void openChatWithHistory()
    {
        _sinceStart.start();
        _fx->scope->setScareTime(&_scareClock);
        joinOrbelnetAsNube();
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN ") + kIdle);
        _fx->scope->read(currentChannelProvider).set(kOrbelnet);
        ChatScreenState* chat = openChat(QStringLiteral("Oscuro"));
        QVERIFY(chat);
        // The screen's first join (after its first frame) puts #orbelnet on
        // screen.
        QVERIFY(QTest::qWaitFor([&] {
            _fx->clock.advance(ChatScreenState::kFirstJoinDelayMs);
            return chat->initialJoinDone();
        }));
        QCOMPARE(current(), kOrbelnet);
        for (const QString& channel : { kOrbelnet, kIdle })
            for (int i = 1; i <= 60; ++i)
                _fx->engine().handleIncomingLine(
                    QStringLiteral(":Ana!a@h PRIVMSG %1 :mensaje número %2").arg(channel).arg(i));
        QTRY_VERIFY(shown(QStringLiteral("chatComposerInput")));
        QTRY_VERIFY(shown(QStringLiteral("channelEntry_") + kIdle));
        QTRY_VERIFY(list() && list()->property("contentHeight").toDouble() > 2 * list()->height());
        QVERIFY(_saver->settle());
        // The screen came in still; the effects move.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
    }

    QQuickItem* list() const { return item(QStringLiteral("chatMessageList")); }
    QString current() const { return _fx->scope->read(currentChannelProvider).state().value_or(QString()); }
    QString composerText() const { return item(QStringLiteral("chatComposerInput"))->property("text").toString(); }
    EffectsLayerState* layer() const
    {
        QQuickItem* effects = item(QStringLiteral("effectsLayer"));
        return effects ? effects->property("effectsState").value<EffectsLayerState*>() : nullptr;
    }

    // One notch of the mouse wheel over the middle of the message list, as
    // the window gets it from the pointer.
    void wheelOverMessages()
    {
        QQuickItem* target = list();
        QVERIFY(target);
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseMove(_saver->view(), at.toPoint());
        QWheelEvent wheel(at, _saver->view()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Stamped like the pointer's events: the list measures the wheel's
        // speed between them.
        wheel.setTimestamp(ulong(1000 + _sinceStart.elapsed()));
        QCoreApplication::sendEvent(_saver->view(), &wheel);
    }

    // The wheel scrolls the messages and a key types into the composer,
    // whatever is drawn over them.
    void wheelAndKeysReachTheChat(const QByteArray& what = {})
    {
        const double before = list()->property("contentY").toDouble();
        wheelOverMessages();
        QTRY_VERIFY2(list()->property("contentY").toDouble() != before, "the wheel did not scroll the messages " + what);
        const QString typed = composerText();
        // One press and release per letter, as the keyboard sends them.
        for (const char letter : { 'h', 'o', 'l', 'a' })
            QTest::keyClick(_saver->view(), letter);
        QCOMPARE(composerText(), typed + QStringLiteral("hola"));
    }

    // Whatever shows for `kind`, raised as its caller raises it.
    void raise(const QString& kind)
    {
        shell::Router& router = _fx->scope->read(shellRouterProvider);
        ScareStage* stage = _fx->scope->read(scareStageSlotProvider).scareStage();
        QVERIFY(stage);
        if (kind == u"kick" || kind == u"ban" || kind == u"expulsion")
            // A channel each: one kick overlay per channel in ten seconds.
            layer()->showKick(QStringLiteral("#") + kind, QStringLiteral("Flood en el canal"), kind);
        else if (kind == u"poke")
            router.offer(shell::ShowPoke { QStringLiteral("Bea") });
        else if (kind == u"action")
            router.offer(shell::ShowActionOverlay { QStringLiteral("Bea"), *chat_events::actionLookFor(QStringLiteral("kiss")) });
        else if (kind == u"nunSlam")
            stage->showNunSlam();
        else if (kind == u"stare")
            stage->showStare();
        else if (kind == u"roach")
            stage->showZoneCritter(true);
        else if (kind == u"handGlass")
            stage->showHandGlass();
        else if (kind == u"blackout")
            stage->showBlackout();
        else if (kind == u"clip")
            // The longest clip: it is still playing when the click comes.
            stage->showClip(QStringLiteral("corridor"), false);
        else
            QFAIL(qPrintable(kind));
    }

    // Raises each kind in turn over the chat and checks that the wheel and
    // keys reach the chat; then clicks the channel list where it is drawn.
    // `tappedAway`: the click takes the overlay away and nothing below
    // sees it; otherwise the click opens the other channel under it.
    void checkKinds(const QList<std::pair<QString, QString>>& kinds, bool tappedAway)
    {
        for (const auto& [kind, shows] : kinds) {
            const QByteArray what = kind.toUtf8();
            // The composer keeps the keys (a click in the channel list may
            // have moved them).
            QVERIFY2(click(QStringLiteral("chatComposerInput")), what);
            QTRY_VERIFY2(item(QStringLiteral("chatComposerInput"))->hasActiveFocus(), what);
            raise(kind);
            QTRY_VERIFY2(shown(shows), what);

            if (shows == u"kickAnimation") {
                // Dropped, shaken and two seconds counted: the picture.
                QObject* run = item(shows)->findChild<QObject*>(QStringLiteral("kickRun"));
                QVERIFY2(run, what);
                QTRY_VERIFY2(!run->property("running").toBool(), what);
                _fx->clock.advance(2800);
                QCOMPARE(layer()->kickCountdown(), 8);
                QCOMPARE(layer()->kickKind(), kind);
                QVERIFY(_saver->settle());
                saverFor(QStringLiteral("kick-overlay"), QStringLiteral("Oscuro"))(kind);
            }

            // From the newest message, one notch of the wheel.
            QVERIFY(QMetaObject::invokeMethod(list(), "positionViewAtBeginning"));
            wheelAndKeysReachTheChat(what);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(shown(shows), what);

            const QString before = current();
            const QString other = before == kIdle ? kOrbelnet : kIdle;
            QVERIFY2(click(QStringLiteral("channelEntry_") + other), what);
            if (tappedAway) {
                // Gone (the kick after its fade), the channel list untouched.
                _fx->clock.advance(overlay_curves::kKickFadeMs);
                QTRY_VERIFY2(!shown(shows), what);
                QCOMPARE(current(), before);
            } else {
                QTRY_COMPARE(current(), other);
                QVERIFY2(shown(shows), what);
                // Its run over; the next starts on a clear screen.
                _fx->clock.advance(8000);
                QTRY_VERIFY2(!shown(shows), what);
            }
        }
    }

private slots:
    // Kick, ban and expulsion (each pictured), poke, action, stare, hand
    // and clip: a click takes them away; the wheel and keys go through.
    void overlaysTappedAway()
    {
        openChatWithHistory();
        if (QTest::currentTestFailed())
            return;
        checkKinds({ { "kick", "kickAnimation" },
                     { "ban", "kickAnimation" },
                     { "expulsion", "kickAnimation" },
                     { "poke", "pokeAnimation" },
                     { "action", "actionAnimation" },
                     { "stare", "stareBody" },
                     { "handGlass", "handGlassBody" },
                     { "clip", "scareClipOverlay" } },
                   true);
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The nun, the critter and the blackout let everything through.
    void scaresPassThrough()
    {
        openChatWithHistory();
        if (QTest::currentTestFailed())
            return;
        checkKinds({ { "nunSlam", "nunSlamBody" }, { "roach", "critterBody" }, { "blackout", "blackoutBody" } }, false);
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // A new aura chosen in #orbelnet: while its burst glitters over the
    // window, the wheel scrolls the messages, keys type, and a click on
    // "#idle" in the channel list opens it under the burst.
    void auraBurst()
    {
        openChatWithHistory();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(QStringLiteral("chatComposerInput")));
        QTRY_VERIFY(item(QStringLiteral("chatComposerInput"))->hasActiveFocus());
        _fx->scope->read(notificationSettingsProvider).setNickAura(QStringLiteral("stars"));
        QVERIFY(layer()->auraEntry() != 0);
        QTRY_VERIFY(shown(QStringLiteral("auraBurst")));

        wheelAndKeysReachTheChat();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(QStringLiteral("channelEntry_") + kIdle));
        QTRY_COMPARE(current(), kIdle);
        QVERIFY(layer()->auraEntry() != 0);
        QVERIFY(_saver->settle());
        saverFor(QStringLiteral("aura-burst"), QStringLiteral("Oscuro"))(QStringLiteral("click-below"));

        _fx->clock.advance(aura_burst::kRemoveMs);
        QCOMPARE(layer()->auraEntry(), 0);
        QTRY_VERIFY(!shown(QStringLiteral("auraBurst")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The idle clock shows and ticks after a click moves from #orbelnet to
    // #idle, and stops and hides after a click back.
    void idleClockFollowsTheSwitch()
    {
        openChatWithHistory();
        if (QTest::currentTestFailed())
            return;
        QObject* clock = _saver->find(QStringLiteral("idleClockState"));
        QVERIFY(clock);
        QVERIFY(!shown(QStringLiteral("idleClockBackground")));
        QVERIFY(!clock->property("ticking").toBool());

        QVERIFY(click(QStringLiteral("channelEntry_") + kIdle));
        QTRY_COMPARE(current(), kIdle);
        QTRY_VERIFY(shown(QStringLiteral("idleClockBackground")));
        QVERIFY(clock->property("ticking").toBool());
        const QString seconds = clock->property("secondsText").toString();
        _fx->clock.advance(IdleClockState::kTickMs);
        QCOMPARE_NE(clock->property("secondsText").toString(), seconds);
        QVERIFY(_saver->settle());
        saverFor(QStringLiteral("idle-clock"), QStringLiteral("Oscuro"))(QStringLiteral("after-switch"));

        QVERIFY(click(QStringLiteral("channelEntry_") + kOrbelnet));
        QTRY_COMPARE(current(), kOrbelnet);
        QTRY_VERIFY(!shown(QStringLiteral("idleClockBackground")));
        QVERIFY(!clock->property("ticking").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstEffectsInput)
#include "tst_effects_input.moc"
