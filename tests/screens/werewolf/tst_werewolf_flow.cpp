// The werewolf game as a person plays it, in the real window against
// InspIRCd with a second person in #werewolf on a plain client: joining
// #werewolf with "/join" brings the introduction, "Ver comandos del
// juego" the command sheet; the chip "Unirse" and a vote typed with blanks
// around the nick arrive in the channel exactly, each confirmed by the
// snack bar.

#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Aldeana");
const QString kPeerNick = QStringLiteral("Lobo");
const QString kChannel = QStringLiteral("#werewolf");
const QString kLobby = QStringLiteral("#orbelnet");

} // namespace

class TstWerewolfFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString snackText() const
    {
        const QObject* snack = _w->find(QStringLiteral("chatSnack"));
        return snack && WindowFixture::shows(snack) ? snack->property("text").toString() : QString();
    }
    bool snackShows(const QString& text) const
    {
        return _w->waitFor([&] { return snackText() == text; });
    }
    QString snackReport() const { return QStringLiteral("snack bar: \"%1\"").arg(snackText()); }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY(_peer->waitForMember(kChannel, kPeerNick));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kLobby, _w->ircd().host()), qPrintable(_w->errorString()));
        // Into the game's channel as a person goes: "/join" in the composer.
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("/join ") + kChannel));
        _w->pressKey(Qt::Key_Return);
        QVERIFY(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs));
    }
    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void playsFromTheSheet()
    {
        // The introduction comes by itself after the JOIN.
        QVERIFY2(_w->waitShown(QStringLiteral("werewolfIntroDialog")), "no introduction after joining #werewolf");
        QVERIFY(_w->showsText(QStringLiteral("werewolfIntroDialog"), QStringLiteral("Bienvenido a #werewolf")));
        QVERIFY(_w->click(QStringLiteral("werewolfIntroCommandsButton")));
        QVERIFY(_w->waitShown(QStringLiteral("werewolfSheet")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("werewolfIntroDialog")); }));

        // "Unirse": the other person reads ".joingame" from us.
        const int start = int(_peer->lines.size());
        QVERIFY(_w->waitShown(QStringLiteral("werewolfChip_joingame")));
        QVERIFY(_w->click(QStringLiteral("werewolfChip_joingame")));
        QVERIFY2(_peer->waitForPrivmsg(kNick, kChannel, QStringLiteral(".joingame"), 5000, start),
                 qPrintable(_peer->lines.mid(start).join(QLatin1Char('\n'))));
        QVERIFY2(snackShows(QStringLiteral("Comando \".joingame\" enviado a #werewolf")), qPrintable(snackReport()));
        QVERIFY(_w->isShown(QStringLiteral("werewolfSheet")));

        // "Votar matar": the nick typed with blanks around it, Enter.
        QVERIFY(_w->click(QStringLiteral("werewolfChip_votekill")));
        QVERIFY(_w->waitShown(QStringLiteral("werewolfVoteField")));
        QVERIFY(_w->typeText(QStringLiteral("werewolfVoteField"), QStringLiteral("  Pepe ")));
        _w->pressKey(Qt::Key_Return);
        QVERIFY2(_peer->waitForPrivmsg(kNick, kChannel, QStringLiteral(".votekill Pepe"), 5000, start),
                 qPrintable(_peer->lines.mid(start).join(QLatin1Char('\n'))));
        QVERIFY2(snackShows(QStringLiteral("Comando \".votekill Pepe\" enviado a #werewolf")), qPrintable(snackReport()));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("werewolfVoteDialog")); }));

        // The X closes the sheet.
        QVERIFY(_w->click(QStringLiteral("werewolfSheetClose")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("werewolfSheet")); }));
    }
};

WL_TEST_MAIN(TstWerewolfFlow)
#include "tst_werewolf_flow.moc"
