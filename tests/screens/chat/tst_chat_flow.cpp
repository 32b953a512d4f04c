// The chat screen driven as a person does it, in the real window against two
// private InspIRCd servers (Alder and Birch) with a second person on a plain
// client on each: the login screen leads to the channel, lines travel both
// ways, a server restart shows the channel's loading screen until the engine
// is back by itself, and the server switch lands on Birch with the same nick
// and channels through one login screen.

#include "../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Vereda");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kBirchPeerNick = QStringLiteral("Acebo");
const QString kChannel = QStringLiteral("#orbelnet");
// A second open channel, not the one on screen.
const QString kOtherChannel = QStringLiteral("#mesa");
const QString kBirchLabel = QStringLiteral("Orbelnet · Birch (6697 SSL)");
// How long the engine takes to join the channels of a session again after a
// reconnect (the second one included), with a margin.
constexpr int kRejoinWaitMs = int(IRCService::kRestoreJoinFirstMs + 2 * IRCService::kRestoreJoinSpacingMs) + 2000;

} // namespace

class TstChatFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    std::unique_ptr<RawLineClient> _birchPeer;

    // The second person, once welcomed, joins `channels` one by one.
    static bool peerJoins(RawLineClient& peer, const QStringList& channels)
    {
        if (!peer.waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs))
            return false;
        for (const QString& channel : channels) {
            const int from = peer.mark();
            peer.join(channel);
            const auto namesEnd = [&](const QString& line) {
                return RawLineClient::command(line) == QLatin1String("366") && line.section(QLatin1Char(' '), 3, 3) == channel;
            };
            if (peer.waitForLine(namesEnd, WindowFixture::kDefaultWaitMs, from) < 0)
                return false;
        }
        return true;
    }

    // A line from the second person reaches the message list.
    bool theirLineShows(RawLineClient& peer, const QString& text)
    {
        peer.say(kChannel, text);
        return _w->waitFor([&] { return _w->showsText(QStringLiteral("chatMessageList"), text); });
    }

    // A line typed in the composer and sent reaches the second person.
    bool myLineArrives(RawLineClient& peer, const QString& text)
    {
        const int from = peer.mark();
        if (!_w->typeText(QStringLiteral("chatComposerInput"), text) || !_w->click(QStringLiteral("chatSendButton")))
            return false;
        return peer.waitForPrivmsg(kNick, kChannel, text, 5000, from);
    }

    // The second person's latest lines (a failure message keeps about 1000
    // characters).
    static QString peerLines(const RawLineClient& peer)
    {
        constexpr int kShown = 8;
        return peer.lines.mid(std::max<qsizetype>(0, peer.lines.size() - kShown)).join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        WL_REQUIRE_SERVICE(_w->startBirchServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        _birchPeer = WindowFixture::connectPeer(_w->birch(), kBirchPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _birchPeer.reset();
        _w.reset();
    }

    // "Reconectar al abrir" ticked, then the nick typed and the Alder server
    // written into the form, "Entrar" and both boxes of "Antes de entrar".
    void loginLeadsToTheChannel()
    {
        QVERIFY(_w->waitShown(QStringLiteral("loginEnterButton")));
        if (!_w->isShown(QStringLiteral("loginHostField")))
            QVERIFY(_w->click(QStringLiteral("loginMoreOptions")));
        QVERIFY(_w->waitShown(QStringLiteral("loginAutoReconnect")));
        if (!_w->find(QStringLiteral("loginAutoReconnect"))->property("checked").toBool())
            QVERIFY(_w->click(QStringLiteral("loginAutoReconnect")));
        QTRY_VERIFY(_w->find(QStringLiteral("loginAutoReconnect"))->property("checked").toBool());

        QElapsedTimer clock;
        clock.start();
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QCOMPARE(WindowFixture::engine().currentServer(), std::optional<QString>(deployment().alderServerHost()));
        QVERIFY2(peerJoins(*_peer, { kChannel }), qPrintable(peerLines(*_peer)));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines(*_peer)));
        qInfo("chat on screen and joined %lld ms after the login form was filled in", clock.elapsed());
    }

    void linesTravelBothWays()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        QVERIFY(theirLineShows(*_peer, QStringLiteral("Hola, ¿qué tal por aquí?")));
        QVERIFY2(myLineArrives(*_peer, QStringLiteral("Muy bien, gracias")), qPrintable(peerLines(*_peer)));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatMessageList"), QStringLiteral("Muy bien, gracias")); }));
        QTRY_COMPARE(_w->find(QStringLiteral("chatComposerInput"))->property("text").toString(), QString());
        QVERIFY(!_w->screenshot(QStringLiteral("chat-flow"), QStringLiteral("two-lines")).isEmpty());
    }

    // The server goes away: the channel's loading screen; it is back: the
    // engine reconnects by itself and the chat returns.
    void serverRestartShowsTheLoadingScreenUntilReconnected()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the first step");
        _w->ircd().stop();
        const QString connecting = QStringLiteral("Conectando a %1...").arg(kChannel);
        QVERIFY2(_w->waitFor([&] { return _w->showsText(QStringLiteral("loadingTitle"), connecting); }),
                 "the loading screen for #orbelnet never showed");
        QVERIFY(!_w->isShown(QStringLiteral("chatComposerInput")));
        QVERIFY(!_w->screenshot(QStringLiteral("chat-flow"), QStringLiteral("loading")).isEmpty());

        QElapsedTimer clock;
        clock.start();
        QVERIFY2(_w->ircd().start(), qPrintable(_w->ircd().errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->waitForChat(kChannel), "the chat never came back after the restart");
        QVERIFY(!_w->isShown(QStringLiteral("loadingTitle")));
        QVERIFY2(peerJoins(*_peer, { kChannel }), qPrintable(peerLines(*_peer)));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines(*_peer)));
        qInfo("chat back and channel joined %lld ms after the server started again", clock.elapsed());
        QVERIFY(theirLineShows(*_peer, QStringLiteral("¿Sigues ahí?")));
        QVERIFY2(myLineArrives(*_peer, QStringLiteral("Sí, de vuelta")), qPrintable(peerLines(*_peer)));
    }

    // "Servidor / Red", Birch, "Cambiar y reconectar": one login screen
    // that connects by itself to Birch with the same nick and joins the
    // channels that were open.
    void switchToBirchKeepsNickAndChannels()
    {
        IRCService& engine = WindowFixture::engine();
        QVERIFY2(engine.isRegistered(), "needs the connection of the previous steps");
        // The chat screen offers no way yet to open another channel: the
        // engine joins it, as the rest of the application would.
        QVERIFY(engine.joinChannel(kOtherChannel));
        QTRY_VERIFY_WITH_TIMEOUT(engine.isChannelJoined(kOtherChannel), WindowFixture::kDefaultWaitMs);
        QVERIFY(_w->showsText(QStringLiteral("chatHeaderTitle"), kChannel));
        // On Birch, the second person waits in both channels.
        QVERIFY2(peerJoins(*_birchPeer, { kChannel, kOtherChannel }), qPrintable(peerLines(*_birchPeer)));

        ShownInstances logins(*_w, QStringLiteral("loginScreen"));
        ShownInstances chats(*_w, QStringLiteral("chatScreen"));
        QCOMPARE(logins.count(), 0);
        QCOMPARE(chats.count(), 1);

        QVERIFY(_w->click(QStringLiteral("chatMenuButton")));
        QVERIFY(_w->waitShown(QStringLiteral("chatMenuItem_server")));
        QVERIFY(_w->click(QStringLiteral("chatMenuItem_server")));
        QVERIFY(_w->waitShown(QStringLiteral("serverSwitchCombo")));
        QVERIFY(_w->click(QStringLiteral("serverSwitchCombo")));
        QVERIFY(_w->waitFor([&] { return _w->clickText(kBirchLabel); }));
        QTRY_COMPARE(_w->find(QStringLiteral("serverSwitchCombo"))->property("currentText").toString(), kBirchLabel);
        QTRY_VERIFY(_w->item(QStringLiteral("serverSwitchConfirm"))->isEnabled());
        const int beforeQuit = _peer->mark();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(_w->click(QStringLiteral("serverSwitchConfirm")));

        QVERIFY2(_peer->waitForQuit(kNick, QStringLiteral("Goodbye"), WindowFixture::kLoginWaitMs, beforeQuit), qPrintable(peerLines(*_peer)));
        // The login screen takes over, connects by itself and hands over to
        // a new chat screen.
        QVERIFY2(_w->waitFor([&] { return logins.count() > 0; }, WindowFixture::kLoginWaitMs), "no login screen after the switch");
        QVERIFY2(_w->waitFor([&] { return chats.count() > 1; }, WindowFixture::kLoginWaitMs), "no new chat screen after the switch");
        QVERIFY2(_w->waitForChat(kChannel), "the new chat screen does not show #orbelnet");
        QCOMPARE(engine.currentServer(), std::optional<QString>(deployment().birchServerHost()));
        QVERIFY2(_birchPeer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines(*_birchPeer)));
        QVERIFY2(_birchPeer->namesInclude(kChannel, kNick), qPrintable(peerLines(*_birchPeer)));
        qInfo("on Birch in %s %lld ms after \"Cambiar y reconectar\"", qPrintable(kChannel), clock.elapsed());
        QCOMPARE(logins.count(), 1);
        QCOMPARE(chats.count(), 2);
        QVERIFY(theirLineShows(*_birchPeer, QStringLiteral("Bienvenida a Birch")));
        QVERIFY(!_w->screenshot(QStringLiteral("chat-flow"), QStringLiteral("on-birch")).isEmpty());

        // The other channel that was open is joined again on Birch too.
        QVERIFY2(_birchPeer->waitForMember(kOtherChannel, kNick, kRejoinWaitMs), qPrintable(peerLines(*_birchPeer)));
    }
};

WL_TEST_MAIN(TstChatFlow)
#include "tst_chat_flow.moc"
