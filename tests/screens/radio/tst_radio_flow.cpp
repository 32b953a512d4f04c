// The radio driven as a person does it, in the real window against InspIRCd,
// the network's web API on a local HTTPS server and a local stream server,
// with the DJ robot "quillon" on a plain client: entering the radio channel
// darkens the radio bar, polls the radio status and shows it in the strip;
// the robot's "on air" line becomes a card in the conversation and turns the
// strip live; "Pedir canción" and "Peticiones" open the one request dialog,
// whose request reaches the robot as ".pedir ..."; play opens the stream.
// Then pictures of the bar, a card row and the open dialog in both themes.

#include "../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "fake_network_web_api.h"
#include "fake_stream_server.h"
#include "models/radio_names.h"
#include "services/irc/irc_service.h"
#include "services/tessaly_radio_api_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QAudioDevice>
#include <QImage>
#include <QMediaDevices>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Vereda");
const QString kFirstChannel = QStringLiteral("#orbelnet");
const QString kDjLine = QStringLiteral("🔴 EN VIVO: DJ Marta DJ está al aire");
const QString kSong = QStringLiteral("Nacha Pop - Chica de ayer");
// What the radio status says: the automatic DJ playing kSong.
const QByteArray kAutoDjStatus = R"({"ok":true,"fetched_at":1700000000,"channel":"#tessalyradio",
    "live":{"is_live":false,"streamer_name":""},"now_playing":{"display":"Nacha Pop - Chica de ayer"}})";
// The same once the DJ is on air, so a later poll agrees with the robot.
const QByteArray kLiveStatus = R"({"ok":true,"fetched_at":1700000100,"channel":"#tessalyradio",
    "live":{"is_live":true,"label":"EN VIVO","streamer_name":"Marta"},
    "now_playing":{"display":"Nacha Pop - Chica de ayer"}})";

} // namespace

class TstRadioFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<FakeNetworkWebApi> _api;
    std::unique_ptr<FakeStreamServer> _stream;
    std::unique_ptr<RawLineClient> _quillon;
    // The dialog the first of the two buttons opened.
    QPointer<QObject> _dialog;

    QString quillonLines() const
    {
        return _quillon->lines.mid(std::max<qsizetype>(0, _quillon->lines.size() - 8)).join(QLatin1Char('\n'));
    }

    int statusPolls() const
    {
        int n = 0;
        for (const FakeHttpServer::Request& r : _api->http().requests())
            n += r.path == DirudozEvuzeApiService::kPath;
        return n;
    }

    // The strip's badge and text as drawn.
    QString badgeText() const
    {
        QQuickItem* badge = _w->item(QStringLiteral("nowPlayingBadge"));
        const QList<QQuickItem*> children = badge ? badge->childItems() : QList<QQuickItem*>();
        return children.isEmpty() ? QString() : children.first()->property("text").toString();
    }
    QString marqueeText() const
    {
        const QObject* text = _w->find(QStringLiteral("nowPlayingText"));
        return text ? text->property("text").toString() : QString();
    }

    // The card drawn in the row of the robot's line; null while none is.
    QQuickItem* djCard() const
    {
        return WindowFixture::descendant(_w->messageRow(kDjLine), QStringLiteral("radioCard_djLive"));
    }

    bool dialogShown() const
    {
        const QObject* dialog = _w->find(QStringLiteral("radioRequestDialog"));
        return dialog && dialog->property("opened").toBool();
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The web API takes every web host, the radio's included...
        _api = std::make_unique<FakeNetworkWebApi>();
        QVERIFY2(_api->isReady(), qPrintable(_api->errorString()));
        _api->http().route("GET", DirudozEvuzeApiService::kPath, FakeHttpServer::Response::json(kAutoDjStatus));
        // ...then the radio host is the stream server, where the network
        // station's stream lives.
        _stream = std::make_unique<FakeStreamServer>();
        QVERIFY2(_stream->listen(), qPrintable(_stream->errorString()));
        QUrl radioHost(_stream->url());
        radioHost.setPath(QString());
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("hosts/radio"), radioHost.toString()));
        DeploymentSettings::setInstance(settings);

        _quillon = WindowFixture::connectPeer(_w->ircd(), radio::kDjBotNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _quillon.reset();
        _w.reset();
        _api.reset();
        _stream.reset();
    }

    // A step that failed with the dialog open does not leave it over the
    // next one.
    void cleanup()
    {
        if (_w && dialogShown()) {
            _w->pressKey(Qt::Key_Escape);
            _w->waitFor([&] { return !dialogShown(); });
        }
    }

    // Logged in to an ordinary channel, the bar is there in its usual look;
    // "/join" into the radio channel darkens it and asks for the status.
    void enteringTheRadioChannelShowsTheBar()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kFirstChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY2(_w->waitShown(QStringLiteral("radioControls")), "no radio bar in the channel panel");
        QVERIFY(!_w->find(QStringLiteral("radioControls"))->property("dark").toBool());
        const int pollsBefore = statusPolls();

        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("/join ") + radio::kChannel));
        QVERIFY(_w->click(QStringLiteral("chatSendButton")));
        QVERIFY2(_w->waitForChat(radio::kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_w->waitShown(QStringLiteral("radioControls")), "no radio bar in the radio channel");
        QVERIFY(_w->waitFor([&] { return _w->find(QStringLiteral("radioControls"))->property("dark").toBool(); }));
        QVERIFY2(_w->waitFor([&] { return statusPolls() > pollsBefore; }), "the radio status was never asked for");
        QVERIFY2(_w->waitFor([&] { return marqueeText().contains(QStringLiteral("♪ ") + kSong); }), qPrintable(marqueeText()));
        QCOMPARE(badgeText(), QStringLiteral("AUTO DJ"));

        // The robot comes in after us.
        QVERIFY2(_quillon->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs), qPrintable(quillonLines()));
        const int from = _quillon->mark();
        _quillon->join(radio::kChannel);
        QVERIFY2(_quillon->waitForMember(radio::kChannel, radio::kDjBotNick, WindowFixture::kDefaultWaitMs, from),
                 qPrintable(quillonLines()));
        QVERIFY2(_w->waitShown(QStringLiteral("userRow_") + radio::kDjBotNick), "the robot never showed in the user list");
    }

    // The robot's "on air" line: a "DJ AL AIRE" card in the conversation
    // and the strip live.
    void djLineBecomesACardAndTheStripGoesLive()
    {
        QVERIFY2(WindowFixture::engine().isChannelJoined(radio::kChannel), "needs the login of the previous step");
        _quillon->say(radio::kChannel, kDjLine);
        QVERIFY2(_w->waitFor([&] { return djCard() && WindowFixture::shows(djCard()); }), "the robot's line drew no DJ card");
        QVERIFY(_w->showsText(QStringLiteral("radioCard_djLive"), QStringLiteral("DJ AL AIRE")));
        QVERIFY(_w->showsText(QStringLiteral("radioCard_djLive"), QStringLiteral("Marta")));
        QVERIFY2(_w->waitFor([&] { return badgeText() == QLatin1String("EN VIVO"); }), qPrintable(badgeText()));
        QVERIFY(marqueeText().contains(kSong));
        // From here on the status agrees, so a later poll keeps the strip live.
        _api->http().route("GET", DirudozEvuzeApiService::kPath, FakeHttpServer::Response::json(kLiveStatus));
    }

    // Both buttons open the one dialog; the request, trimmed, reaches the
    // robot in the channel.
    void bothButtonsSendTheRequest_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("Pedir canción") << "composerSongRequestButton"
                                       << "  X - Y  "
                                       << ".pedir X - Y";
        QTest::newRow("Peticiones") << "songRequestsButton"
                                    << "  Radio Futura - Escuela de calor "
                                    << ".pedir Radio Futura - Escuela de calor";
    }
    void bothButtonsSendTheRequest()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QVERIFY2(WindowFixture::engine().isChannelJoined(radio::kChannel), "needs the login of the first step");
        QVERIFY(!dialogShown());
        QVERIFY(_w->waitShown(button));
        QVERIFY(_w->click(button));
        QVERIFY2(_w->waitFor([&] { return dialogShown(); }), "the button opened no request dialog");
        QCOMPARE(_w->findAll(QStringLiteral("radioRequestDialog")).size(), 1);
        if (!_dialog)
            _dialog = _w->find(QStringLiteral("radioRequestDialog"));
        QCOMPARE(_w->find(QStringLiteral("radioRequestDialog")), _dialog.data());

        QVERIFY(_w->waitFor([&] { return _w->item(QStringLiteral("radioRequestField"))->hasActiveFocus(); }));
        QVERIFY(_w->typeText(QStringLiteral("radioRequestField"), typed));
        QCOMPARE(_w->find(QStringLiteral("radioRequestField"))->property("text").toString(), typed);
        const int from = _quillon->mark();
        QVERIFY(_w->click(QStringLiteral("radioRequestSendButton")));
        QVERIFY2(_quillon->waitForPrivmsg(kNick, radio::kChannel, sent, WindowFixture::kDefaultWaitMs, from),
                 qPrintable(quillonLines()));
        QVERIFY2(_w->waitFor([&] { return !dialogShown(); }), "the dialog stayed open after a sent request");
        // One line, not one per button or per attempt (a second copy would
        // come in the same burst).
        int privmsgs = 0;
        for (int i = from; i < _quillon->lines.size(); ++i)
            privmsgs += RawLineClient::isFrom(_quillon->lines[i], kNick, QStringLiteral("PRIVMSG"));
        QCOMPARE(privmsgs, 1);
    }

    // Play opens the network station's stream on the stream server, the bar
    // shows it playing, and stop ends it. The player needs a sound device
    // (the test script starts a PulseAudio null sink).
    void playOpensTheStream()
    {
        QVERIFY2(WindowFixture::engine().isChannelJoined(radio::kChannel), "needs the login of the first step");
        WL_REQUIRE_SERVICE(!QMediaDevices::audioOutputs().isEmpty(), "an audio output (PulseAudio null sink)");
        QQuickItem* play = _w->item(QStringLiteral("radioPlayButton"));
        QVERIFY(play);
        QCOMPARE(play->property("iconName").toString(), QStringLiteral("play_arrow"));
        const int before = _stream->requestCount();
        QVERIFY(_w->click(QStringLiteral("radioPlayButton")));
        QVERIFY2(_w->waitFor([&] { return _stream->requestCount() > before; }, 15'000), "play asked the stream server nothing");
        QVERIFY2(_w->waitFor([&] { return play->property("iconName").toString() == QLatin1String("pause"); }, 15'000),
                 "the bar never showed the station playing");
        QVERIFY(_stream->liveStreams() >= 1);
        QVERIFY(_w->click(QStringLiteral("radioStopButton")));
        QVERIFY(_w->waitFor([&] { return play->property("iconName").toString() == QLatin1String("play_arrow"); }));
    }

    // Pictures: the bar with the real strip and the card row, then the
    // dialog open over the chat, in both themes.
    void pictures_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << "Oscuro";
        QTest::newRow("Claro") << "Claro";
    }
    void pictures()
    {
        QFETCH(QString, theme);
        QVERIFY2(WindowFixture::engine().isChannelJoined(radio::kChannel), "needs the login of the first step");
        QVERIFY(_w->setTheme(theme));
        // The pointer rests on the conversation, so no button shows its tip.
        QTest::mouseMove(_w->view(), QPoint(_w->view()->width() / 2, _w->view()->height() / 3));
        QVERIFY(djCard() && WindowFixture::shows(djCard()));
        QVERIFY(_w->showsText(QStringLiteral("nowPlayingText"), kSong));
        const QString barPath = _w->screenshot(QStringLiteral("radio-flow"), QStringLiteral("bar-and-card"));
        QVERIFY(!barPath.isEmpty());

        QVERIFY(_w->click(QStringLiteral("songRequestsButton")));
        QVERIFY(_w->waitFor([&] { return dialogShown(); }));
        QVERIFY(_w->typeText(QStringLiteral("radioRequestField"), kSong));
        const QString dialogPath = _w->screenshot(QStringLiteral("radio-flow"), QStringLiteral("request-dialog"));
        QVERIFY(!dialogPath.isEmpty());
        // The chat behind the dialog is dimmed: the user list's empty space,
        // away from the dialog, is drawn much darker than without it.
        const QImage bar(barPath);
        const QImage dialog(dialogPath);
        const QPoint behind(bar.width() * 9 / 10, bar.height() * 5 / 6);
        const int before = qGray(bar.pixel(behind));
        const int after = qGray(dialog.pixel(behind));
        QVERIFY2(after * 10 < before * 7, qPrintable(QStringLiteral("no dim layer behind the dialog: %1 -> %2").arg(before).arg(after)));
        QVERIFY(_w->click(QStringLiteral("radioRequestCancelButton")));
        QVERIFY(_w->waitFor([&] { return !dialogShown(); }));
    }
};

WL_TEST_MAIN(TstRadioFlow)
#include "tst_radio_flow.moc"
