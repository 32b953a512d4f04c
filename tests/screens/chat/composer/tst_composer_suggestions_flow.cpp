// Nick completion typed in the real window against a private InspIRCd: the
// user types the start of a second person's nick, chooses it in the pop-up
// and sends; the second person, on a plain client, receives the mention.

#include "../../../harness/raw_line_client.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("Bruma");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kComposer = QStringLiteral("chatComposerInput");

} // namespace

class TstComposerSuggestionsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString composerText() const
    {
        const QObject* field = _w->find(kComposer);
        return field ? field->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        const int from = _peer->mark();
        _peer->join(kChannel);
        QVERIFY(_peer->waitForLine([](const QString& line) { return RawLineClient::command(line) == QLatin1String("366"); },
                                   WindowFixture::kDefaultWaitMs, from)
                >= 0);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void chosenNickReachesThePeer()
    {
        // The channel's member list has arrived once the user sees the peer
        // in it.
        QVERIFY(_w->typeText(kComposer, QStringLiteral("hola @br")));
        QVERIFY(_w->waitShown(QStringLiteral("nickSuggestionPopup")));
        QVERIFY(_w->showsText(QStringLiteral("nickSuggestion_0"), kPeerNick));
        QVERIFY(_w->click(QStringLiteral("nickSuggestion_0")));
        QTRY_COMPARE(composerText(), QStringLiteral("hola @Bruma "));
        QVERIFY(!_w->isShown(QStringLiteral("nickSuggestionPopup")));

        const int from = _peer->mark();
        QVERIFY(_w->typeText(kComposer, QStringLiteral("¿vienes?"), false));
        QVERIFY(_w->click(QStringLiteral("chatSendButton")));
        QVERIFY(_peer->waitForPrivmsg(kNick, kChannel, QStringLiteral("hola @Bruma ¿vienes?"), WindowFixture::kDefaultWaitMs,
                                      from));
    }
};

WL_TEST_MAIN(TstComposerSuggestionsFlow)
#include "tst_composer_suggestions_flow.moc"
