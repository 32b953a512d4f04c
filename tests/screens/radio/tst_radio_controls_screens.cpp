// The radio bar and the station list as a person sees them over the chat
// screen, in a real X window: the bar in an ordinary channel, dark in the
// radio channel with a station that would not play, and the station list
// with its stations and empty.

#include "../../qml/shot_case.h"
#include "fake_stream_player.h"
#include "models/radio_names.h"
#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "services/radio_service.h"
#include "test_main.h"

class TstRadioControlsScreens : public ShotCase {
    Q_OBJECT

private slots:
    void radioBar_data() { themeRows({ "Oscuro", "Claro" }); }
    void radioBar()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("radio-bar"), theme);

        // Streams are not opened for pictures.
        QVERIFY(_fx->scope->install(radioServiceProvider,
                                    std::make_unique<RadioService>(
                                        _fx->scope->time(), _fx->scope->read(soundServiceProvider), [this] {
                                            FakeStreamPlayer::Script script;
                                            script.playError = _playError;
                                            return std::make_unique<FakeStreamPlayer>(_fx->clock, script);
                                        })));
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        QTRY_VERIFY(s.find(QStringLiteral("radioControls")));
        RadioNotifier& radio = _fx->scope->read(radioProvider);
        QTRY_VERIFY(!radio.state().stations().isEmpty());
        radio.setVolume(0.6);
        QVERIFY(s.settle());
        saved(QStringLiteral("channel"));

        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN ") + radio::kChannel);
        _fx->scope->read(currentChannelProvider).set(radio::kChannel);
        QTRY_VERIFY(s.find(QStringLiteral("radioControls"))->property("dark").toBool());
        radio.setVolume(0.85);
        QVERIFY(s.settle());
        saved(QStringLiteral("radio-channel"));

        // A station whose stream will not open: the orange snack bar with
        // the error cut short and "Cerrar".
        _playError = QStringLiteral("El servidor respondió:   ") + QString(280, QLatin1Char('x'));
        QMetaObject::invokeMethod(s.find(QStringLiteral("radioPlayButton")), "clicked");
        for (int i = 0; i < 200 && !opened(s, QStringLiteral("chatSnack")); ++i) {
            _fx->clock.advance(100);
            QTest::qWait(2);
        }
        QVERIFY(opened(s, QStringLiteral("chatSnack")));
        QVERIFY(radio.state().hasError());
        QVERIFY(s.settle());
        saved(QStringLiteral("play-error"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("chatSnackAction")), "clicked");
        QTRY_VERIFY(!opened(s, QStringLiteral("chatSnack")));

        QObject* list = s.find(QStringLiteral("radioStationsList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "open");
        QTRY_VERIFY(opened(s, QStringLiteral("radioStationsList")));
        radio.toggleStarred(radio.state().stations().first());
        QVERIFY(s.settle());
        saved(QStringLiteral("stations"));

        radio.set(RadioState(QList<RadioStation> {}));
        QTRY_VERIFY(s.find(QStringLiteral("radioStationsEmpty"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("stations-empty"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

private:
    std::optional<QString> _playError;
};

WL_SHOTS_MAIN(TstRadioControlsScreens)
#include "tst_radio_controls_screens.moc"
