// The overlays in a real X window, caught at given moments of their motion:
// the kick's countdown, the poke's rings, a kiss with its particles and the
// aura burst, in the dark and light themes. The animations run in real
// time alongside the scope's clock, so a picture shows about that moment.

#include "../../qml/shot_case.h"
#include "providers/composer_preference_providers.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "screens/effects/effects_layer_state.h"
#include "services/action_looks.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>

class TstEffectsScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        const QString dir = source.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                             : source + QStringLiteral("/tests/screens/effects");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("EffectsStage.qml")));
    }

    // Both clocks forward: the animations' (real time) and the scope's
    // (slots, countdown).
    void forward(qint64 ms)
    {
        QTest::qWait(int(ms));
        _fx->clock.advance(ms);
        QVERIFY(_saver->settle());
    }

private slots:
    void overlays_data() { themeRows({ "Oscuro", "Claro" }); }
    void overlays()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("effects"), theme);
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(900, 600), stage()));
        shell::Router& router = _fx->scope->read(shellRouterProvider);
        auto* layer = s.find(QStringLiteral("stageEffects"))->property("effectsState").value<EffectsLayerState*>();
        QVERIFY(layer);

        // The kick: dropped and settled, two seconds counted.
        router.offer(shell::ShowKickOverlay { QStringLiteral("#orbelnet"), QStringLiteral("Flood en el canal") });
        forward(2800);
        QCOMPARE(layer->kickCountdown(), 8);
        saved(QStringLiteral("kick-countdown"));
        layer->closeKick(layer->kickEntry());
        forward(1000);
        QCOMPARE(layer->kickEntry(), 0);

        // The poke: the fist landed, its rings spreading.
        // While it is up the layer says so (the chat screen holds the emoji
        // warm-up back meanwhile).
        QObject* effects = s.find(QStringLiteral("stageEffects"));
        router.offer(shell::ShowPoke { QStringLiteral("Bea") });
        forward(700);
        QVERIFY(effects->property("showing").toBool());
        saved(QStringLiteral("poke-ripple"));
        forward(1200);
        QCOMPARE(layer->pokeEntry(), 0);
        QVERIFY(!effects->property("showing").toBool());

        // A kiss: the big emoji up, the particles rising.
        const auto kiss = chat_events::actionLookFor(QStringLiteral("kiss"));
        QVERIFY(kiss);
        router.offer(shell::ShowActionOverlay { QStringLiteral("Ana"), *kiss });
        forward(600);
        QVERIFY(!layer->actionParticles().isEmpty());
        saved(QStringLiteral("kiss-particles"));
        forward(1500);
        QCOMPARE(layer->actionEntry(), 0);

        // The aura burst in a channel, a second in.
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        _fx->scope->read(notificationSettingsProvider).setNickAura(QStringLiteral("stars"));
        QVERIFY(layer->auraEntry() != 0);
        forward(1000);
        saved(QStringLiteral("aura-burst"));
        forward(3500);
        QCOMPARE(layer->auraEntry(), 0);
    }
};

WL_SHOTS_MAIN(TstEffectsScreens)
#include "tst_effects_screens.moc"
