// The real host program, started as a user starts it and driven from
// outside with the pointer and the keyboard, against a private InspIRCd with
// a second person on a plain client: logging in, then leaving through the
// main menu's "Salir" ends the session with the quit reason and the program
// with exit status 0.

#include "host_session.h"
#include "inspircd_fixture.h"
#include "raw_line_client.h"
#include "test_env.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Salida");
const QString kPeerNick = QStringLiteral("Testigo");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kQuitReason = QStringLiteral("Goodbye");
constexpr int kLoginWaitMs = 30'000;

const QString kButton = QStringLiteral("push button");
const QString kCheckBox = QStringLiteral("check box");
const QString kMenuItem = QStringLiteral("menu item");

} // namespace

class TstHostExit : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<RawLineClient> _peer;
    std::unique_ptr<AtSpiClient> _atspi;
    std::unique_ptr<HostSession> _host;

    // What the test saw of the window, for a failure message.
    QString tree() const { return QStringLiteral("\nwindow:\n") + _host->dump() + QStringLiteral("\nprogram output:\n") + _host->output(); }

private slots:
    void initTestCase()
    {
        QString why;
        WL_REQUIRE_SERVICE(HostSession::isAvailable(&why), qPrintable(why));
        _atspi = std::make_unique<AtSpiClient>();
        WL_REQUIRE_SERVICE(_atspi->connect(), qPrintable(_atspi->errorString()));
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        // The second person registers while the program starts (InspIRCd
        // welcomes a client about a second after it connects).
        _peer = std::make_unique<RawLineClient>();
        _peer->connectPlain(_ircd->host(), InspircdFixture::kPlainPort);
        _peer->registerAs(kPeerNick);
        _host = std::make_unique<HostSession>(*_atspi);
    }

    void cleanupTestCase()
    {
        _host.reset();
        _peer.reset();
        _ircd.reset();
        _atspi.reset();
    }

    void salirEndsTheSessionAndTheProgram()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(_host->start(HostSession::binaryPath(), _ircd->deploymentIniPath()), qPrintable(_host->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 ")));

        // The login form: the nick typed over the proposed one, "Entrar",
        // then both boxes of "Antes de entrar" and its "Entrar".
        const std::optional<AtSpiNode> nickField = _host->waitFor(QStringLiteral("text"), QStringLiteral("Nick"));
        QVERIFY2(nickField, qPrintable(tree()));
        QVERIFY2(_host->click(*nickField), qPrintable(_host->errorString()));
        QVERIFY2(_host->pressKeys(QStringLiteral("ctrl+a")), qPrintable(_host->errorString()));
        QVERIFY2(_host->typeText(kNick), qPrintable(_host->errorString()));
        QTRY_COMPARE(_host->text(*nickField), kNick);
        QVERIFY2(_host->click(kButton, QStringLiteral("Entrar")), qPrintable(_host->errorString() + tree()));

        const QString confirmTitle = QStringLiteral("Antes de entrar");
        for (const QString& box : { QStringLiteral("Confirmo que soy mayor de 14 años"), QStringLiteral("Acepto las reglas del canal/red") }) {
            const std::optional<AtSpiNode> check = _host->waitForIn(confirmTitle, kCheckBox, box);
            QVERIFY2(check, qPrintable(box + tree()));
            QVERIFY2(_host->click(*check), qPrintable(_host->errorString()));
            QTRY_VERIFY(_host->isChecked(*check));
        }
        const std::optional<AtSpiNode> enter = _host->waitForIn(confirmTitle, kButton, QStringLiteral("Entrar"));
        QVERIFY2(enter, qPrintable(tree()));
        QTRY_VERIFY(_host->isEnabled(*enter));
        QVERIFY2(_host->click(*enter), qPrintable(_host->errorString()));

        // The chat: the second person sees the user arrive in the channel.
        QVERIFY2(_peer->waitForMember(kChannel, kNick, kLoginWaitMs), qPrintable(_peer->lines.join(QLatin1Char('\n')) + tree()));
        qInfo("logged in after %lld ms", clock.elapsed());

        // The main menu at the header's end, its last item "Salir", and the
        // confirmation's "Salir"; first the login screen has gone (a page
        // change under way takes no clicks).
        QVERIFY2(_host->waitGone(kButton, QStringLiteral("Entrar")), qPrintable(tree()));
        QVERIFY2(_host->click(kButton, QStringLiteral("Configuración")), qPrintable(_host->errorString() + tree()));
        QVERIFY2(_host->click(kMenuItem, QStringLiteral("Salir")), qPrintable(_host->errorString() + tree()));
        const std::optional<AtSpiNode> leave = _host->waitForIn(QStringLiteral("¿Salir de la aplicación?"), kButton, QStringLiteral("Salir"));
        QVERIFY2(leave, qPrintable(tree()));
        const int beforeQuit = _peer->mark();
        QVERIFY2(_host->click(*leave), qPrintable(_host->errorString()));

        QVERIFY2(_peer->waitForQuit(kNick, kQuitReason, HostSession::kExitWaitMs, beforeQuit),
                 qPrintable(_peer->lines.mid(beforeQuit).join(QLatin1Char('\n')) + tree()));
        QVERIFY2(_host->waitForExit(), qPrintable(tree()));
        QCOMPARE(_host->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(_host->process().exitCode(), 0);
        // Nothing warned on the way out (the program's warnings go to its
        // standard error).
        const QString output = _host->output();
        QVERIFY2(!output.contains(QStringLiteral("invalid nullptr parameter")), qPrintable(output));
        qInfo("quit and exit %lld ms after start", clock.elapsed());
    }
};

WL_TEST_GUILESS_MAIN(TstHostExit)
#include "tst_host_exit.moc"
