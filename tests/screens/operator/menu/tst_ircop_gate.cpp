// The staff gate of the operator tools in both directions: the menu, the
// OPER dialog and the operator-only slash words go by the staff allow-list
// of the own nick, never by the server's operator status, while the server's
// 381 is announced to anyone it made an operator.

#include "../../chat/chat_fixture.h"
#include "providers/ircop_gate.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/operator/operator_layer_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kDeny = QStringLiteral("No tienes permiso para usar herramientas de IRCop");
const QString kIdentified = QStringLiteral("Te has identificado como operador IRC exitosamente");

// A staff list of one nick, compared as the allow-list compares.
struct StaffList {
    explicit StaffList(const QString& nick)
    {
        IrcopGate::setStaffTest([nick](const std::optional<QString>& own) {
            return own && own->trimmed().toLower() == nick;
        });
    }
    ~StaffList() { IrcopGate::setStaffTest({}); }
};

QStringList firstArguments(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

class TstIrcopGate : public QObject {
    Q_OBJECT

private slots:
    void bothDirections_data()
    {
        QTest::addColumn<QString>("staffNick");
        QTest::addColumn<bool>("serverOperator");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("staff, not an operator") << QStringLiteral("ana") << false << true;
        QTest::newRow("staff and operator") << QStringLiteral("ana") << true << true;
        QTest::newRow("operator off the staff list") << QStringLiteral("bruma") << true << false;
        QTest::newRow("neither") << QStringLiteral("bruma") << false << false;
    }
    void bothDirections()
    {
        QFETCH(QString, staffNick);
        QFETCH(bool, serverOperator);
        QFETCH(bool, admitted);

        ChatFixture f;
        const StaffList staff(staffNick);
        QVERIFY(f.connect(QStringLiteral("ana")));
        ChatScreenState& chat = f.screen();
        OperatorLayerState layer(*f.scope);
        ComposerCommands composer(*f.scope);
        QSignalSpy identified(&chat, &ChatScreenState::iconSnackBarRequested);
        QSignalSpy layerSnacks(&layer, &OperatorLayerState::snackBarRequested);
        QSignalSpy composerSnacks(&composer, &ComposerCommands::snackBarRequested);
        QSignalSpy menus(&layer, &OperatorLayerState::ircOpMenuRequested);
        QSignalSpy operDialogs(&layer, &OperatorLayerState::operDialogRequested);

        if (serverOperator) {
            f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
            QVERIFY(f.engine().isIRCOp());
            // Staff or not: the server's word is announced.
            QCOMPARE(identified.size(), 1);
            QCOMPARE(identified.at(0).at(0).toString(), kIdentified);
            QCOMPARE(identified.at(0).at(1).toInt(), 5000);
            QCOMPARE(identified.at(0).at(2).toString(), QStringLiteral("admin_panel_settings"));
            QCOMPARE(identified.at(0).at(3).value<QColor>(), QColor(QStringLiteral("#FF9800")));
        }
        QCOMPARE(identified.isEmpty(), !serverOperator);

        // The main menu's row, the OPER dialog and a restricted word.
        chat.chooseMenuItem(QStringLiteral("ircop"));
        QVERIFY(layer.openOperDialog());
        composer.handleCommand(QStringLiteral("/kill bob"));

        QCOMPARE(menus.size(), admitted ? 1 : 0);
        QCOMPARE(operDialogs.size(), admitted ? 1 : 0);
        QCOMPARE(firstArguments(layerSnacks), admitted ? QStringList() : (QStringList { kDeny, kDeny }));
        if (!admitted)
            QCOMPARE(layerSnacks.at(0).at(1).toInt(), 3000);
        QCOMPARE(firstArguments(composerSnacks).contains(kDeny), !admitted);
    }

    // Without the operator views (no chat screen holds them) the main menu's
    // row says so instead of doing nothing.
    void menuWithoutViews()
    {
        ChatFixture f;
        const StaffList staff(QStringLiteral("ana"));
        QVERIFY(f.connect(QStringLiteral("ana")));
        ChatScreenState& chat = f.screen();
        QSignalSpy snacks(&chat, &ChatScreenState::snackBarRequested);
        chat.chooseMenuItem(QStringLiteral("ircop"));
        QCOMPARE(firstArguments(snacks), QStringList { QStringLiteral("No disponible todavía") });
    }
};

WL_TEST_GUILESS_MAIN(TstIrcopGate)
#include "tst_ircop_gate.moc"
