// The composer's slash commands typed in the real window against a private
// InspIRCd, with a second person on a plain client who sees what each one
// put on the wire. The steps run in order on one session; "/quit" ends it.

#include "../../../harness/raw_line_client.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kNewNick = QStringLiteral("Niebla");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kOther = QStringLiteral("#x");
const QString kComposer = QStringLiteral("chatComposerInput");

} // namespace

class TstComposerFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    // The application user's nick as the server knows it now.
    QString _nick = kNick;

    // Types `text` into the composer and presses the send button.
    bool sendTyped(const QString& text)
    {
        return _w->typeText(kComposer, text) && _w->click(QStringLiteral("chatSendButton"));
    }

    QString composerText() const
    {
        const QObject* field = _w->find(kComposer);
        return field ? field->property("text").toString() : QString();
    }

    // The second person receives `command` from the application's user since
    // `from`, with `text` somewhere in the line.
    bool peerSees(const QString& command, const QString& text, int from)
    {
        return _peer->waitForLine(
                   [&](const QString& line) { return RawLineClient::isFrom(line, _nick, command) && line.contains(text); },
                   WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

    // The second person joins `channel` and the server has told him who is in it.
    bool peerJoins(const QString& channel)
    {
        const int from = _peer->mark();
        _peer->join(channel);
        return _peer->waitForLine(
                   [&](const QString& line) {
                       return RawLineClient::command(line) == QLatin1String("366") && line.contains(channel, Qt::CaseInsensitive);
                   },
                   WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

    // The second person's latest lines, for a failure message.
    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The second person is in both channels first, so the server makes
        // him their operator.
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        QVERIFY(peerJoins(kChannel));
        QVERIFY(peerJoins(kOther));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void joinIsSeenByTheOtherMember()
    {
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/join ") + kOther));
        QVERIFY2(peerSees(QStringLiteral("JOIN"), kOther, from), qPrintable(peerLines()));
        QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + kOther));
        QTRY_COMPARE(composerText(), QString());
    }

    void meArrivesAsAction()
    {
        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kOther));
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/me saluda")));
        QVERIFY2(_peer->waitForPrivmsg(_nick, kOther, QStringLiteral("\x01"
                                                                     "ACTION saluda\x01"),
                                       WindowFixture::kDefaultWaitMs, from),
                 qPrintable(peerLines()));
    }

    void msgOpensThePrivateConversation()
    {
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/msg %1 hola").arg(kPeerNick)));
        QVERIFY2(_peer->waitForPrivmsg(_nick, kPeerNick, QStringLiteral("hola"), WindowFixture::kDefaultWaitMs, from),
                 qPrintable(peerLines()));
        QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + kPeerNick.toLower()));
    }

    void nickChangesTheOwnNick()
    {
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/nick ") + kNewNick));
        QVERIFY2(peerSees(QStringLiteral("NICK"), kNewNick, from), qPrintable(peerLines()));
        _nick = kNewNick;
    }

    // The channel's operator makes the user one too (the server lets only
    // operators invite) and leaves; the user asks him back in.
    void inviteReachesTheInvited()
    {
        int from = _peer->mark();
        _peer->send(QStringLiteral("MODE %1 +o %2").arg(kOther, _nick));
        _peer->send(QStringLiteral("PART ") + kOther);
        QVERIFY2(_peer->waitForLine([&](const QString& line) { return RawLineClient::isFrom(line, kPeerNick, QStringLiteral("PART")); },
                                    WindowFixture::kDefaultWaitMs, from)
                     >= 0,
                 qPrintable(peerLines()));
        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kOther));
        from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/invite %1 %2").arg(kPeerNick, kOther)));
        QVERIFY2(peerSees(QStringLiteral("INVITE"), kOther, from), qPrintable(peerLines()));
    }

    void partLeavesTheChannel()
    {
        QVERIFY(peerJoins(kOther));
        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kOther));
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/part ") + kOther));
        QVERIFY2(peerSees(QStringLiteral("PART"), kOther, from), qPrintable(peerLines()));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("channelEntry_") + kOther); }));
    }

    // The away message shows in the second person's WHOIS of the user.
    void awayShowsInWhois()
    {
        const QString reason = QStringLiteral("vuelvo enseguida");
        QVERIFY(sendTyped(QStringLiteral("/away ") + reason));
        // Each WHOIS is answered in full before its end line; the AWAY may
        // still be on its way, so the question is asked again until the
        // answer holds the message.
        const bool shown = _w->waitFor([&] {
            const int from = _peer->mark();
            _peer->send(QStringLiteral("WHOIS ") + _nick);
            const int end = _peer->waitForLine([](const QString& line) { return RawLineClient::command(line) == QLatin1String("318"); },
                                               WindowFixture::kDefaultWaitMs, from);
            for (int i = from; i >= 0 && i <= end; ++i)
                if (RawLineClient::command(_peer->lines[i]) == QLatin1String("301") && _peer->lines[i].endsWith(reason))
                    return true;
            return false;
        });
        QVERIFY2(shown, qPrintable(peerLines()));
    }

    // Kicked from the only channel left, the screen stays on it: a line
    // typed there is not sent and stays in the composer; a typed "/join"
    // brings the user back in.
    void lineRefusedWhileNotJoinedComesBack()
    {
        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kChannel));
        const int kicked = _peer->mark();
        _peer->send(QStringLiteral("KICK %1 %2 :fuera").arg(kChannel, _nick));
        QVERIFY2(_peer->waitForLine([&](const QString& line) { return RawLineClient::command(line) == QLatin1String("KICK"); },
                                    WindowFixture::kDefaultWaitMs, kicked)
                     >= 0,
                 qPrintable(peerLines()));
        QVERIFY(_w->waitFor([&] { return !WindowFixture::engine().isChannelJoined(kChannel); }));
        // The kick's countdown covers the screen: a tap sends it away.
        QVERIFY(_w->waitShown(QStringLiteral("kickAnimation")));
        QVERIFY(_w->click(QStringLiteral("kickAnimation")));
        QVERIFY(_w->waitFor([&] { return !WindowFixture::shows(_w->find(QStringLiteral("kickAnimation"))); }));

        const QString text = QStringLiteral("sigo aquí");
        const int from = _peer->mark();
        QVERIFY(sendTyped(text));
        // The send runs within the click: the composer is settled now.
        QCOMPARE(composerText(), text);
        QCOMPARE(_peer->waitForLine([&](const QString& line) { return RawLineClient::isFrom(line, _nick, QStringLiteral("PRIVMSG")); },
                                    0, from),
                 -1);

        // Back in, so the second person shares a channel with the user again.
        QVERIFY(sendTyped(QStringLiteral("/join ") + kChannel));
        QVERIFY2(_peer->waitForMember(kChannel, _nick, WindowFixture::kDefaultWaitMs, from), qPrintable(peerLines()));
    }

    // Last: it ends the session.
    void quitCarriesItsReason()
    {
        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("/quit adiós")));
        QVERIFY2(_peer->waitForQuit(_nick, QStringLiteral("adiós"), WindowFixture::kDefaultWaitMs, from), qPrintable(peerLines()));
    }
};

WL_TEST_MAIN(TstComposerFlow)
#include "tst_composer_flow.moc"
