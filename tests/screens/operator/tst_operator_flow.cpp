// The IRC-operator tools as a person uses them, in the real window against
// InspIRCd with a second person on a plain client. A staff member opens
// "Menú IRCop" from the main menu (not an operator yet: the banner), logs in
// through the OPER dialog (the orange snack bar, then the operator
// subtitle), disconnects the second person with the KILL tile and reads
// LUSERS in the results window. Then, under a nick off the staff list, the
// server still makes us an operator (the snack bar says so) but the
// interface offers none of the tools.

#include "../../harness/raw_line_client.h"
#include "screens/operator/menu/ircop_menu_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Vereda");
const QString kOffListNick = QStringLiteral("Ajeno");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kIdentified = QStringLiteral("Te has identificado como operador IRC exitosamente");
const QString kDenied = QStringLiteral("No tienes permiso para usar herramientas de IRCop");

} // namespace

class TstOperatorFlow : public QObject {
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

    bool openIRCOpMenuFromMainMenu()
    {
        return _w->click(QStringLiteral("chatMenuButton")) && _w->waitShown(QStringLiteral("chatMenuItem_ircop"))
            && _w->click(QStringLiteral("chatMenuItem_ircop")) && _w->waitShown(QStringLiteral("ircOpMenu"));
    }

    // The tile scrolled into the menu's list, then tapped.
    bool tapTile(const QString& id)
    {
        const QList<IRCOpMenuItem>& table = IRCOpMenuState::table();
        int index = -1;
        for (int i = 0; i < table.size(); ++i)
            if (table.at(i).id == id)
                index = i;
        QObject* tiles = _w->find(QStringLiteral("ircOpMenuTiles"));
        if (index < 0 || !tiles)
            return false;
        QMetaObject::invokeMethod(tiles, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* ListView.Center */));
        const QString name = QStringLiteral("ircOpTile_") + id;
        return _w->waitShown(name) && _w->click(name);
    }

    // The results window's rows, as their texts.
    QStringList resultRows() const
    {
        QStringList out;
        const QObject* list = _w->find(QStringLiteral("ircOpResultsList"));
        const auto* model = list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
        if (!model)
            return out;
        const int role = model->roleNames().key("text", -1);
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(role).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("staff/nicks"), kNick));
        DeploymentSettings::setInstance(settings);
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void staffMemberUsesTheOperatorTools()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login");
        // Not an operator yet: the menu says so.
        QVERIFY(openIRCOpMenuFromMainMenu());
        QVERIFY2(_w->waitShown(QStringLiteral("ircOpMenuBanner")), "the menu showed no \"not an operator\" banner");
        QVERIFY(_w->showsText(QStringLiteral("ircOpMenuSubtitle"), IRCOpMenuState::kNotOperatorSubtitle));
        QVERIFY(_w->click(QStringLiteral("ircOpMenuClose")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("ircOpMenu")); }));

        // The OPER dialog, opened where the screens open it, filled by hand.
        QObject* layer = _w->find(QStringLiteral("operatorLayer"));
        QVERIFY(layer);
        QObject* layerState = layer->property("state").value<QObject*>();
        QVERIFY(layerState);
        QVERIFY(QMetaObject::invokeMethod(layerState, "openOperDialog"));
        QVERIFY2(_w->waitShown(QStringLiteral("operNameField")), qPrintable(snackReport()));
        QVERIFY(_w->typeText(QStringLiteral("operNameField"), _w->ircd().operName()));
        QVERIFY(_w->typeText(QStringLiteral("operPasswordField"), _w->ircd().operPassword()));
        QVERIFY(_w->click(QStringLiteral("operDialogAuthenticate")));
        QVERIFY2(snackShows(kIdentified), qPrintable(snackReport()));
        QCOMPARE(_w->find(QStringLiteral("chatSnack"))->property("tint").value<QColor>(), QColor(0xFF, 0x98, 0x00));
        QVERIFY(WindowFixture::engine().isIRCOp());

        // Reopened, the menu knows we are an operator.
        QVERIFY(openIRCOpMenuFromMainMenu());
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("ircOpMenuSubtitle"), IRCOpMenuState::kOperatorSubtitle); }));
        QVERIFY(!_w->isShown(QStringLiteral("ircOpMenuBanner")));

        // KILL: the second person is disconnected by the server.
        QVERIFY(tapTile(QStringLiteral("kill")));
        QVERIFY(_w->waitShown(QStringLiteral("operCommandInput0")));
        QVERIFY(_w->typeText(QStringLiteral("operCommandInput0"), kPeerNick));
        const QString reasonField = _w->isShown(QStringLiteral("operCommandInput1")) ? QStringLiteral("operCommandInput1")
                                                                                     : QStringLiteral("operCommandArea1");
        QVERIFY(_w->typeText(reasonField, QStringLiteral("pruebas de operador")));
        const int from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("operCommandConfirm")));
        QVERIFY2(_peer->waitForLine([](const QString& l) { return l.startsWith(QLatin1String("ERROR")) && l.contains(QLatin1String("Killed")); },
                                    WindowFixture::kDefaultWaitMs, from)
                     >= 0,
                 qPrintable(_peer->lines.mid(from).join(QLatin1Char('\n'))));
        QVERIFY(_w->waitFor([&] { return _peer->socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("operCommandDialog")); }));

        // LUSERS: the results window fills with the server's counts.
        if (!_w->isShown(QStringLiteral("ircOpMenu")))
            QVERIFY(openIRCOpMenuFromMainMenu());
        QVERIFY(tapTile(QStringLiteral("lusers")));
        QVERIFY2(_w->waitShown(QStringLiteral("ircOpResultsWindow")), "LUSERS opened no results window");
        QVERIFY(_w->waitFor([&] { return !resultRows().isEmpty(); }));
        const QString rows = resultRows().join(QLatin1Char('\n'));
        QVERIFY2(rows.contains(QLatin1String("users")) && rows.contains(QLatin1String("operator")), qPrintable(rows));
        QVERIFY(_w->click(QStringLiteral("ircOpResultsClose")));
    }

    // Under a nick off the staff list the server still decides: OPER works
    // and is announced, but the interface offers no operator tool.
    void operatorOffTheStaffListIsRefused()
    {
        IRCService& engine = WindowFixture::engine();
        QVERIFY2(engine.isRegistered(), "needs the login");
        QVERIFY(engine.sendRaw(QStringLiteral("MODE %1 -o").arg(kNick)));
        QVERIFY(_w->waitFor([&] { return !engine.isIRCOp(); }));
        QVERIFY(engine.changeNick(kOffListNick));
        QVERIFY(_w->waitFor([&] { return engine.currentNick() == kOffListNick; }));

        QVERIFY(engine.oper(_w->ircd().operName(), _w->ircd().operPassword()));
        QVERIFY2(snackShows(kIdentified), qPrintable(snackReport()));
        QVERIFY(engine.isIRCOp());

        // The main menu offers no operator row...
        QVERIFY(_w->click(QStringLiteral("chatMenuButton")));
        QVERIFY(_w->waitShown(QStringLiteral("chatMenuItem_settings")));
        QVERIFY(_w->find(QStringLiteral("chatMenuItem_ircop")) == nullptr || !_w->isShown(QStringLiteral("chatMenuItem_ircop")));
        _w->pressKey(Qt::Key_Escape);
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("chatMenuItem_settings")); }));

        // ...and the menu and the OPER dialog refuse whoever opens them.
        QObject* layerState = _w->find(QStringLiteral("operatorLayer"))->property("state").value<QObject*>();
        for (const char* open : { "openIRCOpMenu", "openOperDialog" }) {
            _w->find(QStringLiteral("chatSnack"))->setProperty("text", QString());
            QVERIFY(QMetaObject::invokeMethod(layerState, open));
            QVERIFY2(snackShows(kDenied), qPrintable(snackReport()));
        }
        QVERIFY(!_w->isShown(QStringLiteral("ircOpMenu")));
        QVERIFY(!_w->isShown(QStringLiteral("operDialog")));

        // So do the operator slash words.
        _w->find(QStringLiteral("chatSnack"))->setProperty("text", QString());
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("/links")));
        _w->pressKey(Qt::Key_Return);
        QVERIFY2(snackShows(kDenied), qPrintable(snackReport()));
        QVERIFY(!_w->isShown(QStringLiteral("ircOpResultsWindow")));
    }
};

WL_TEST_MAIN(TstOperatorFlow)
#include "tst_operator_flow.moc"
