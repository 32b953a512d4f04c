// The login screen driven as a person does it, in the real window against a
// private InspIRCd, with a second person on a plain client.

#include "../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");
constexpr int kLoginWaitMs = 30'000;

// The conversation targets stored in the history folder.
QStringList storedTargets(const QString& dir)
{
    QStringList targets;
    for (const QString& name : QDir(dir).entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        const std::optional<QString> key = ChatHistoryService::keyForFileName(name);
        if (key)
            targets << key->section(QLatin1Char('|'), 1);
    }
    return targets;
}

bool hasPrivate(const QStringList& targets)
{
    for (const QString& t : targets)
        if (!t.startsWith(QLatin1Char('#')))
            return true;
    return false;
}

} // namespace

class TstLoginFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    void shootBothThemes(const QString& screen, const QString& state)
    {
        for (const QString& theme : { QStringLiteral("Gloamtide"), QStringLiteral("Claro") }) {
            QVERIFY(_w->setTheme(theme));
            QVERIFY(!_w->screenshot(screen, state).isEmpty());
        }
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The second person registers while the window opens (InspIRCd
        // welcomes a client about a second after it connects).
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // The form's server refuses the connection, so the sequence goes on to
    // Alder (the test server); the person only sees the chat open.
    void guestEntersTheDefaultChannelAndChats()
    {
        QVERIFY(_w->waitShown(QStringLiteral("loginScreen")));
        QVERIFY(_w->waitShown(QStringLiteral("loginEnterButton")));
        shootBothThemes(QStringLiteral("login"), QStringLiteral("wide"));

        const QHostAddress refusing = uniqueLoopbackAddress(); // nothing listens there
        QVERIFY(_w->typeText(QStringLiteral("loginNickField"), kNick));
        if (!_w->isShown(QStringLiteral("loginHostField")))
            QVERIFY(_w->click(QStringLiteral("loginMoreOptions")));
        QVERIFY(_w->waitShown(QStringLiteral("loginHostField")));
        QVERIFY(_w->typeText(QStringLiteral("loginHostField"), refusing.toString()));

        QVERIFY(_w->click(QStringLiteral("loginEnterButton")));
        QVERIFY(_w->waitShown(QStringLiteral("confirmDialog")));
        QVERIFY(_w->waitShown(QStringLiteral("confirmAcceptButton")));
        QVERIFY(!_w->item(QStringLiteral("confirmAcceptButton"))->isEnabled());
        QVERIFY(_w->click(QStringLiteral("confirmAgeCheck")));
        QVERIFY(_w->click(QStringLiteral("confirmRulesCheck")));
        QTRY_VERIFY(_w->item(QStringLiteral("confirmAcceptButton"))->isEnabled());
        shootBothThemes(QStringLiteral("confirm"), QStringLiteral("both-ticked"));
        QElapsedTimer sinceConfirm;
        sinceConfirm.start();
        QVERIFY(_w->click(QStringLiteral("confirmAcceptButton")));

        QVERIFY(_w->waitShown(QStringLiteral("chatScreen"), kLoginWaitMs));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatScreen"), kChannel); }));
        IRCService& engine = WindowFixture::engine();
        QVERIFY(engine.isRegistered());
        QCOMPARE(engine.currentServer(), std::optional<QString>(deployment().alderServerHost()));
        qInfo("refused form server -> registered on Alder after %lld ms", sinceConfirm.elapsed());

        // The second person joins and speaks: the line shows in the list.
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), kLoginWaitMs));
        _peer->send(QStringLiteral("JOIN ") + kChannel);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 ")));
        // The chat joins just after its first frame: wait until the second
        // person sees us in the channel (names list or our join).
        QVERIFY2(_w->waitFor([&] {
            for (const QString& line : std::as_const(_peer->lines))
                if ((line.contains(QStringLiteral(" 353 ")) && line.contains(kNick))
                    || line.startsWith(QStringLiteral(":%1!").arg(kNick)))
                    return true;
            return false;
        }),
                 qPrintable(_peer->lines.join(QLatin1Char('\n'))));
        const QString theirs = QStringLiteral("Hola, ¿qué tal por aquí?");
        _peer->send(QStringLiteral("PRIVMSG %1 :%2").arg(kChannel, theirs));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatMessageList"), theirs); }));

        // A line typed in the composer reaches the second person.
        const QString mine = QStringLiteral("Muy bien, gracias");
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), mine));
        QObject* input = _w->find(QStringLiteral("chatComposerInput"));
        QCOMPARE(input->property("text").toString(), mine);
        QVERIFY(_w->click(QStringLiteral("chatSendButton")));
        QTRY_COMPARE(input->property("text").toString(), QString());
        QVERIFY(_peer->waitFor(QStringLiteral("PRIVMSG %1 :%2").arg(kChannel, mine)));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatMessageList"), mine); }));
        shootBothThemes(QStringLiteral("chat-frame"), QStringLiteral("two-lines"));
    }

    void quittingDeletesThePrivateConversations()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the connection of the previous step");
        const QString dir = _w->historyDir();
        _peer->send(QStringLiteral("PRIVMSG %1 :Esto queda entre nosotros").arg(kNick));
        // The history is written shortly after the last line arrives.
        QVERIFY2(_w->waitFor([&] { return hasPrivate(storedTargets(dir)); }),
                 qPrintable(storedTargets(dir).join(QLatin1Char(','))));
        QVERIFY(storedTargets(dir).contains(kChannel));

        WindowFixture::emitAboutToQuit();

        const QStringList left = storedTargets(dir);
        QVERIFY2(!hasPrivate(left), qPrintable(left.join(QLatin1Char(','))));
        QVERIFY(left.contains(kChannel));
    }
};

WL_TEST_MAIN(TstLoginFlow)
#include "tst_login_flow.moc"
