// Moderation as a person does it, in the real window against InspIRCd with a
// second person on a plain client: a tap on that person's nick in the user
// list opens the user menu, the moderator menu bans them, the snack bar's
// "Ver bans" leads to the channel's ban list, which shows the ban the server
// lists, and its remove button lifts it; a reload then shows the list empty.
// The second person sees each mode change.

#include "../../harness/raw_line_client.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Vereda");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstModerationFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    static QString peerLines(const RawLineClient& peer)
    {
        return peer.lines.mid(std::max<qsizetype>(0, peer.lines.size() - 8)).join(QLatin1Char('\n'));
    }

    // The second person sees a MODE line on the channel from us with `change`
    // ("+b") on a mask of their nick (the server writes "Brezo!*@*").
    bool peerSeesMode(const QString& change, int from)
    {
        const auto match = [&](const QString& line) {
            return RawLineClient::isFrom(line, kNick, QStringLiteral("MODE")) && line.contains(kChannel + QLatin1Char(' ') + change)
                && line.contains(kPeerNick + QLatin1Char('!'));
        };
        return _peer->waitForLine(match, WindowFixture::kDefaultWaitMs, from) >= 0;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // We open the channel first, so the server makes us its operator; then
    // the second person comes in and shows in our user list.
    void loginAsTheChannelsOperator()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        // In the channel (the first member) before the second person comes.
        QVERIFY2(_w->waitShown(QStringLiteral("userRow_") + kNick, WindowFixture::kLoginWaitMs), "we never showed in our user list");
        QVERIFY2(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs), qPrintable(peerLines(*_peer)));
        _peer->join(kChannel);
        QVERIFY2(_w->waitShown(QStringLiteral("userRow_") + kPeerNick), "the second person never showed in the user list");
    }

    void banFromTheModeratorMenuAndLiftItFromTheBanList()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        QVERIFY(_w->click(QStringLiteral("userRow_") + kPeerNick));
        QVERIFY2(_w->waitShown(QStringLiteral("userMenuSheet")), "a tap on the nick opened no user menu");
        // The moderator menu sits in the moderation block, below the rows.
        QVERIFY2(_w->waitFor([&] { return _w->find(QStringLiteral("moderatorMenuButton")) != nullptr; }),
                 "the user menu showed no moderator menu");
        QVERIFY(_w->waitFor([&] { return _w->click(QStringLiteral("moderatorMenuButton")); }));
        QVERIFY(_w->waitShown(QStringLiteral("moderatorItem_ban")));

        int from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("moderatorItem_ban")));
        QVERIFY2(peerSeesMode(QStringLiteral("+b"), from), qPrintable(peerLines(*_peer)));
        QVERIFY(_w->waitFor([&] {
            const QObject* snack = _w->find(QStringLiteral("chatSnack"));
            return snack && snack->property("text").toString() == QStringLiteral("Baneando ") + kPeerNick + QStringLiteral("...");
        }));

        // "Ver bans": the channel's list as the server gives it.
        QVERIFY(_w->waitShown(QStringLiteral("chatSnackAction")));
        QVERIFY(_w->click(QStringLiteral("chatSnackAction")));
        QVERIFY2(_w->waitShown(QStringLiteral("banListDialog")), "\"Ver bans\" opened no ban list");
        QVERIFY2(_w->waitShown(QStringLiteral("banRemove_0")), "the ban never showed in the list");
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("banListCount"), QStringLiteral("1 ban")); }));
        QVERIFY(!_w->screenshot(QStringLiteral("moderation-flow"), QStringLiteral("ban-list")).isEmpty());

        // The row's remove button lifts the listed mask.
        from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("banRemove_0")));
        QVERIFY2(peerSeesMode(QStringLiteral("-b"), from), qPrintable(peerLines(*_peer)));

        // Loaded again, the list is empty.
        QVERIFY(_w->click(QStringLiteral("banListReload")));
        QVERIFY2(_w->waitShown(QStringLiteral("banListEmpty")), "the reloaded list still shows a ban");
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("banListCount"), QStringLiteral("0 bans")); }));
    }
};

WL_TEST_MAIN(TstModerationFlow)
#include "tst_moderation_flow.moc"
