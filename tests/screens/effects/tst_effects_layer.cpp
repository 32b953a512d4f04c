// The overlay slots of the chat screen, on a clock the test drives: one
// overlay per kind, a new one replacing the one on screen, kinds side by
// side, late ends and taps of a replaced overlay taking nothing away, the
// kick's countdown and its kinds, and the gate in front of other people's
// overlays.

#include "../../providers/scope_fixture.h"
#include "manual_time_source.h"
#include "providers/composer_preference_providers.h"
#include "providers/service_providers.h"
#include "screens/effects/effects_layer_state.h"
#include "screens/effects/overlay_curves.h"
#include "services/privacy_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace overlay_curves;

namespace {

// Plays scripted steps against one chat-effects layer on a manual clock and compares the resulting
// on-screen texts with those expected. Each step goes through the shell router, the clock, a
// service or the layer itself, and shown() then turns the layer's slots into strings, so most
// tests are rows of steps and texts. A new fixture per test or row starts with a new layer, so no
// step carries over. Refusals by the gate show only as an unchanged or empty screen, because
// step() ignores what offer() returns.
struct LayerFixture : ScopeFixture {
    // Built after the base class, so the scope it reads exists, and destroyed before it, so the
    // layer does not outlive that scope.
    std::unique_ptr<EffectsLayerState> layer = std::make_unique<EffectsLayerState>(*scope);

    shell::Router& router() { return scope->read(shellRouterProvider); }

    // One step of a run: "poke NICK", "action KIND NICK", "kick CHANNEL
    // [REASON]", "wait MS", "tap poke|action|kick", "tap old poke".
    void step(const QString& text)
    {
        // Words are read with value(), which gives an empty string when one is missing: "kick #b"
        // has an empty reason and is shown as "kick: #b () 10". Extra spaces would shift the
        // words.
        const QStringList w = text.split(QLatin1Char(' '));
        const QString& op = w.at(0);
        if (op == "poke") {
            router().offer(shell::ShowPoke { w.value(1) });
        } else if (op == "action") {
            // A kind without a look is dropped here and never offered to the router, so the
            // unicorn row checks this lookup and not the layer.
            const auto look = chat_events::actionLookFor(w.value(1));
            if (look)
                router().offer(shell::ShowActionOverlay { w.value(2), *look });
        } else if (op == "kick") {
            // Everything after the channel is joined again, so "kick #sala fuera de aquí" keeps
            // its reason of three words.
            router().offer(shell::ShowKickOverlay { w.value(1), w.mid(2).join(QLatin1Char(' ')) });
        } else if (op == "wait") {
            clock.advance(w.value(1).toLongLong());
        } else if (op == "tap" && w.value(1) == "poke") {
            // A tap passes the entry number now on screen, as the layer ends an overlay by its
            // number.
            layer->dismissPoke(layer->pokeEntry());
        } else if (op == "tap" && w.value(1) == "action") {
            layer->dismissAction(layer->actionEntry());
        } else if (op == "tap" && w.value(1) == "kick") {
            layer->closeKick(layer->kickEntry());
        } else if (op == "remember") {
            // Kept in the order poke, action, kick, which tapOld reads back by index. Without an
            // earlier "remember", tapOld passes 0 for all three, the number of an empty slot.
            remembered = { layer->pokeEntry(), layer->actionEntry(), layer->kickEntry() };
        } else if (op == "tapOld") {
            layer->dismissPoke(remembered.value(0));
            layer->dismissAction(remembered.value(1));
            layer->closeKick(remembered.value(2));
        } else if (op == "block") {
            scope->read(privacyServiceProvider).blockUser(w.value(1));
        } else if (op == "reduce") {
            scope->read(reduceMotionProvider).setReduceMotion(true);
        } else {
            // A mistyped step, including "tap" with any other target, aborts the run instead of
            // letting a row pass without doing its work.
            qFatal("unknown step %s", qPrintable(text));
        }
    }
    // What is on screen: "poke: TEXT", "action: TEXT", "kick: CHANNEL
    // (REASON) COUNT[ closing]", in that order, those up.
    QStringList shown() const
    {
        QStringList out;
        // Entry 0 means the slot is empty, so only overlays that are up add a line, and the fixed
        // order makes the lists comparable.
        if (layer->pokeEntry())
            out << "poke: " + layer->pokeText();
        if (layer->actionEntry())
            out << "action: " + layer->actionText();
        if (layer->kickEntry())
            out << QStringLiteral("kick: %1 (%2) %3%4")
                       .arg(layer->kickChannel(), layer->kickReason())
                       .arg(layer->kickCountdown())
                       .arg(layer->kickClosing() ? " closing" : "");
        return out;
    }
    QList<int> remembered;
};

} // namespace

class TstEffectsLayer : public QObject {
    Q_OBJECT
private slots:
    void oneSlotPerKind_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");

        // The pair of 1699 and 1700 ms pins the end: the poke is still up one millisecond before
        // it and gone on it.
        QTest::newRow("a poke plays to its end")
            << QStringList { "poke bea", "wait 1699" } << QStringList { "poke: bea te ha dado un zumbido" };
        QTest::newRow("a poke is gone by 1.7 s") << QStringList { "poke bea", "wait 1700" } << QStringList {};
        // At 1799 ms in all, the first poke's end at 1700 has passed. If that end were not tied to
        // its own entry, it would have removed the second poke.
        QTest::newRow("two pokes 100 ms apart: only the second, to its own end")
            << QStringList { "poke bea", "wait 100", "poke ana", "wait 1699" }
            << QStringList { "poke: ana te ha dado un zumbido" };
        QTest::newRow("two pokes 100 ms apart: the second leaves on its own time")
            << QStringList { "poke bea", "wait 100", "poke ana", "wait 1700" } << QStringList {};
        QTest::newRow("a poke and a hug together")
            << QStringList { "poke bea", "action hug ana" }
            << QStringList { "poke: bea te ha dado un zumbido", "action: ana te ha dado un abrazo" };
        // The poke comes in at 1899 ms, so one millisecond later the action has ended while the
        // poke has barely started; each slot keeps its own time.
        QTest::newRow("an action is gone by 1.9 s")
            << QStringList { "action hug ana", "wait 1899", "poke bea", "wait 1" }
            << QStringList { "poke: bea te ha dado un zumbido" };
        QTest::newRow("an unknown kind shows nothing") << QStringList { "action unicorn ana" } << QStringList {};
        QTest::newRow("a tap takes the poke away at once")
            << QStringList { "poke bea", "action wave ana", "wait 300", "tap poke" }
            << QStringList { "action: ana te ha saludado" };
        // The last wait equals the kick's fade of 600 ms. Had the old number closed the new kick,
        // it would be gone by then, not still showing 10.
        QTest::newRow("a tap on a replaced overlay takes the new one nowhere")
            << QStringList { "poke bea", "action kiss ana", "kick #a", "remember", "wait 200", "poke eva",
                             "action coffee eva", "kick #b", "tapOld", "wait 600" }
            << QStringList { "poke: eva te ha dado un zumbido", "action: eva te ha dado un café", "kick: #b () 10" };
        // The first tick comes at 1800 ms and the others a second apart, so 10 holds until 1799
        // and 0 is reached at 1800 + 9 × 1000 = 10800. The fade then takes 600 ms, to 11400.
        QTest::newRow("the kick counts down every second")
            << QStringList { "kick #sala fuera de aquí", "wait 1799" } << QStringList { "kick: #sala (fuera de aquí) 10" };
        QTest::newRow("the kick after one tick")
            << QStringList { "kick #sala fuera", "wait 1800" } << QStringList { "kick: #sala (fuera) 9" };
        QTest::newRow("the kick closing at zero")
            << QStringList { "kick #sala fuera", "wait 10800" } << QStringList { "kick: #sala (fuera) 0 closing" };
        QTest::newRow("the kick gone after its fade")
            << QStringList { "kick #sala fuera", "wait 11400" } << QStringList {};
        QTest::newRow("a tap on the kick fades it once")
            << QStringList { "kick #sala", "wait 200", "tap kick", "wait 599", "tap kick" }
            << QStringList { "kick: #sala () 10 closing" };
        // The waits add up to 2800 ms, past the first tick due at 1800, so a tick that outlived
        // the tap would show here.
        QTest::newRow("a tapped kick is gone 600 ms later, no tick restarts it")
            << QStringList { "kick #sala", "wait 200", "tap kick", "wait 600", "wait 2000" } << QStringList {};
        QTest::newRow("a kick replacing a kick starts again")
            << QStringList { "kick #a uno", "wait 3000", "kick #b dos" } << QStringList { "kick: #b (dos) 10" };
        // The second kick starts at 1300 and ticks once at 3100. Ticks of the first at 1800 and
        // 2800 would have brought it down to 7.
        QTest::newRow("a replaced kick's ticks do not count the new one")
            << QStringList { "kick #a uno", "wait 1300", "kick #b dos", "wait 1800" }
            << QStringList { "kick: #b (dos) 9" };
    }
    void oneSlotPerKind()
    {
        QFETCH(QStringList, steps);
        // A new fixture for each row, as blocked nicks and the gate's counts would otherwise reach
        // the next one.
        LayerFixture f;
        for (const QString& s : steps)
            f.step(s);
        QTEST(f.shown(), "shown");
    }

    // The gate: other people's overlays and the own kicks, spaced and
    // counted.
    void gate_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a blocked sender starts nothing")
            << QStringList { "block bea", "poke bea", "action hug bea" } << QStringList {};
        QTest::newRow("blocking is by nick, whatever the case")
            << QStringList { "block Bea", "poke bEA" } << QStringList {};
        // The wait outlasts the first poke's 1700 ms, so an empty screen means the second was
        // refused, not that the first hid it.
        QTest::newRow("one poke per sender per 10 s")
            << QStringList { "poke bea", "wait 1800", "poke bea" } << QStringList {};
        QTest::newRow("the same sender again after 10 s")
            << QStringList { "poke bea", "wait 10000", "poke BEA" } << QStringList { "poke: BEA te ha dado un zumbido" };
        QTest::newRow("the same sender, another kind")
            << QStringList { "poke bea", "wait 100", "action hug bea" }
            << QStringList { "poke: bea te ha dado un zumbido", "action: bea te ha dado un abrazo" };
        // Spacing is per sender and kind of action, so the slap passes 100 ms after the hug and
        // replaces it in the one action slot.
        QTest::newRow("the same sender, two kinds of action")
            << QStringList { "action hug bea", "wait 100", "action slap bea" }
            << QStringList { "action: bea te ha dado una bofetada" };
        // Seven different nicks keep the per-sender spacing out of it. The seventh is refused and
        // leaves the sixth on screen.
        QTest::newRow("at most six overlays in 10 s from everyone")
            << QStringList { "poke a1", "poke a2", "poke a3", "poke a4", "poke a5", "poke a6", "poke a7" }
            << QStringList { "poke: a6 te ha dado un zumbido" };
        QTest::newRow("the seventh after the window")
            << QStringList { "poke a1", "poke a2", "poke a3", "poke a4", "poke a5", "poke a6", "wait 10000",
                             "poke a7" }
            << QStringList { "poke: a7 te ha dado un zumbido" };
        // Channels match whatever their case. The count of 1 proves the first kick ran on: nine
        // ticks, from 1800 to 9800, by 9999 ms.
        QTest::newRow("one kick overlay per channel in 10 s")
            << QStringList { "kick #a uno", "wait 9999", "kick #A dos" } << QStringList { "kick: #a (uno) 1" };
        QTest::newRow("the kick of another channel shows")
            << QStringList { "kick #a uno", "wait 500", "kick #b dos" } << QStringList { "kick: #b (dos) 10" };
        QTest::newRow("the same channel after 10 s")
            << QStringList { "kick #a uno", "wait 11400", "wait 100", "kick #a dos" } << QStringList { "kick: #a (dos) 10" };
    }
    void gate()
    {
        // QFETCH and QTEST read the row of the running test function, so this call gets
        // gate_data()'s rows. Both tables must therefore keep the column names "steps" and
        // "shown".
        oneSlotPerKind();
    }

    // The three kinds of removal and how each looks; any other kind looks
    // like a kick. A kind lasts as long as its overlay: the next kick
    // looks like a kick again.
    void kickKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("kick") << "kick"
                              << "KICKEADO"
                              << "👢" << QRgb(0xFFFFA000);
        QTest::newRow("ban") << "ban"
                             << "BANEADO"
                             << "🚫" << QRgb(0xFFF44336);
        QTest::newRow("expulsion") << "expulsion"
                                   << "EXPULSADO"
                                   << "⛔" << QRgb(0xFFEF6C00);
        QTest::newRow("an unknown kind") << "gline"
                                         << "KICKEADO"
                                         << "👢" << QRgb(0xFFFFA000);
        // Unlike nicks and channels, the kind is compared with its case, so "BAN" falls back to
        // the look of a kick.
        QTest::newRow("kinds are exact") << "BAN"
                                         << "KICKEADO"
                                         << "👢" << QRgb(0xFFFFA000);
        QTest::newRow("no kind") << ""
                                 << "KICKEADO"
                                 << "👢" << QRgb(0xFFFFA000);
    }
    void kickKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, emoji);
        QFETCH(QRgb, color);
        QCOMPARE(EffectsLayerState::kickLookFor(kind), (KickLook { title, emoji, color }));

        LayerFixture f;
        QSignalSpy changed(f.layer.get(), &EffectsLayerState::kickChanged);
        // Called on the layer directly, as the "kick" step can pass only a channel and a reason,
        // not a kind.
        f.layer->showKick(QStringLiteral("#sala"), QStringLiteral("fuera"), kind);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.layer->kickTitle(), title);
        QCOMPARE(f.layer->kickEmoji(), emoji);
        // fromRgba() keeps the alpha byte of the expected value, so opacity is compared along with
        // the color.
        QCOMPARE(f.layer->kickColor(), QColor::fromRgba(color));
        QCOMPARE(f.shown(), QStringList { "kick: #sala (fuera) 10" });

        // Through its fade and gone; the chat screen's next kick is a kick.
        f.step("tap kick");
        // The clock has not moved since the tap, so the overlay is still fading and must keep the
        // look of its kind.
        QCOMPARE(f.layer->kickTitle(), title);
        f.step("wait 600");
        // Another channel, so the ten-second spacing per channel cannot be what decides this step.
        f.step("kick #otra");
        QCOMPARE(f.layer->kickKind(), EffectsLayerState::kKickKind);
        QCOMPARE(f.layer->kickTitle(), QStringLiteral("KICKEADO"));
        QCOMPARE(f.layer->kickColor(), QColor::fromRgba(0xFFFFA000));
    }

    // Reduced motion keeps texts and times; nothing floats.
    void reducedMotion()
    {
        LayerFixture f;
        QSignalSpy animate(f.layer.get(), &EffectsLayerState::animateChanged);
        f.step("action kiss bea");
        QCOMPARE(f.layer->actionParticles().size(), kActionParticleCount);
        QVERIFY(f.layer->animate());
        // Switched on while the action is up: the particles must go at once, without waiting for
        // the next overlay.
        f.step("reduce");
        QVERIFY(!animate.isEmpty());
        QVERIFY(!f.layer->animate());
        QVERIFY(f.layer->actionParticles().isEmpty());
        QCOMPARE(f.shown(), QStringList { "action: bea te ha dado un beso" });
        // The clock has stood still since the action began, so this is its full 1900 ms: the
        // switch neither shortened nor restarted it.
        f.step("wait 1900");
        QCOMPARE(f.shown(), QStringList {});
    }

    // Remote texts stay as given: markup is no markup, a huge nick is kept.
    void textsAsGiven()
    {
        LayerFixture f;
        const QString nick = QStringLiteral("<b>x</b>") + QString(400, QLatin1Char('n'));
        f.router().offer(shell::ShowPoke { nick });
        QCOMPARE(f.layer->pokeText(), nick + EffectsLayerState::kPokeSuffix);
    }

    // Without a layer the shell says nothing was shown; a layer that went
    // takes its overlay handlers with it.
    void toolsWithoutALayer()
    {
        LayerFixture f;
        // The true result here gives the false ones below their meaning: the same kind of request
        // is taken while the layer lives.
        QVERIFY(f.router().offer(shell::ShowPoke { "bea" }));
        f.layer.reset();
        QVERIFY(!f.router().offer(shell::ShowPoke { "ana" }));
        QVERIFY(!f.router().offer(shell::ShowKickOverlay { "#a", "x" }));
    }
};

WL_TEST_MAIN(TstEffectsLayer)
#include "tst_effects_layer.moc"
