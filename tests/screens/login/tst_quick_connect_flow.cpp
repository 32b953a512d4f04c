// "Conexión rápida" with nothing typed, in the real window against a private
// InspIRCd: the guest nick and the default channel are filled in, and a
// second person on a plain client sees the guest arrive.

#include "../../harness/raw_line_client.h"
#include "screens/login/login_screen_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstQuickConnectFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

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

    void emptyFieldsEnterAsAGuest()
    {
        QVERIFY(_w->waitShown(QStringLiteral("loginQuickConnectLink")));
        auto* login = qobject_cast<LoginScreenState*>(
            _w->find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        QVERIFY(login);
        // The start step may have put a nick in; the person empties both
        // fields.
        QVERIFY(_w->waitFor([&] { return !login->nick().isEmpty(); }));
        QVERIFY(_w->typeText(QStringLiteral("loginNickField"), QStringLiteral("x")));
        _w->pressKey(Qt::Key_Backspace);
        QTRY_COMPARE(login->nick(), QString());
        login->setChannel(QString());

        QVERIFY(_w->click(QStringLiteral("loginQuickConnectLink")));
        QVERIFY(_w->waitShown(QStringLiteral("confirmDialog")));
        QVERIFY2(_w->acceptEntryConfirmation(), qPrintable(_w->errorString()));

        QVERIFY2(_w->waitForChat(kChannel), qPrintable(_w->errorString()));
        IRCService& engine = WindowFixture::engine();
        QVERIFY(engine.isRegistered());
        const QString nick = engine.currentNick().value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral("^Invitado[0-9]{5}$")).match(nick).hasMatch(), qPrintable(nick));

        // The second person in the channel sees the guest there.
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->send(QStringLiteral("JOIN ") + kChannel);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 ")));
        QVERIFY2(_w->waitFor([&] {
            for (const QString& line : std::as_const(_peer->lines))
                if ((line.contains(QStringLiteral(" 353 ")) && line.contains(nick))
                    || line.startsWith(QStringLiteral(":%1!").arg(nick)))
                    return true;
            return false;
        }),
                 qPrintable(_peer->lines.join(QLatin1Char('\n'))));
    }
};

WL_TEST_MAIN(TstQuickConnectFlow)
#include "tst_quick_connect_flow.moc"
