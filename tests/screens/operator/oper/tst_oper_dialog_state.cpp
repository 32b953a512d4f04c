// The OPER dialog without a window: it starts with the own nick and the
// operator flag as it was at opening; "Autenticarse" needs a name and a
// password after trimming, sends them trimmed, and stays open with a Spanish
// message when nothing was written. The password never reaches a snack bar.

#include "../../chat/chat_area_fixture.h"
#include "screens/operator/oper/oper_dialog_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kTrying = QStringLiteral("Intentando autenticarse como operador IRC...");
const QString kInvalid = QStringLiteral("Por favor ingresa un nick y contraseña válidos");

} // namespace

class TstOperDialogState : public QObject {
    Q_OBJECT

private slots:
    void opening()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        OperDialogState dialog(*f.scope);
        dialog.refresh();
        QCOMPARE(dialog.initialName(), QStringLiteral("ana"));
        QVERIFY(!dialog.alreadyOperator());
        // The flag is read as the dialog opens, not followed while open.
        f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        QVERIFY(!dialog.alreadyOperator());
        dialog.refresh();
        QVERIFY(dialog.alreadyOperator());
    }

    void authenticate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("sent"); // name, password as handed over
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("color");

        QTest::newRow("both") << "opnick"
                              << "s3cret" << true << QStringList { "opnick", "s3cret" } << true << kTrying
                              << "#FF9800";
        QTest::newRow("trimmed") << "  opnick "
                                 << "\t s3cret  " << true << QStringList { "opnick", "s3cret" } << true
                                 << kTrying << "#FF9800";
        QTest::newRow("empty name") << ""
                                    << "s3cret" << true << QStringList() << false << kInvalid << "";
        QTest::newRow("blank name") << "   "
                                    << "s3cret" << true << QStringList() << false << kInvalid << "";
        QTest::newRow("empty password") << "opnick"
                                        << "" << true << QStringList() << false << kInvalid << "";
        QTest::newRow("blank password") << "opnick"
                                        << "  \t " << true << QStringList() << false << kInvalid << "";
        QTest::newRow("not written") << "opnick"
                                     << "s3cret" << false << QStringList { "opnick", "s3cret" } << false
                                     << OperDialogState::kNotSentText << "";
    }
    void authenticate()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, written);
        QFETCH(QStringList, sent);
        QFETCH(bool, closes);
        QFETCH(QString, snack);
        QFETCH(QString, color);

        ChatAreaFixture f;
        OperDialogState dialog(*f.scope);
        QStringList handed;
        dialog.setSender([&](const QString& n, const QString& p) {
            handed << n << p;
            return written;
        });
        QSignalSpy snacks(&dialog, &OperDialogState::snackBarRequested);
        QCOMPARE(dialog.authenticate(name, password), closes);
        QCOMPARE(handed, sent);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), snack);
        QCOMPARE(snacks.at(0).at(1).toInt(), snack == OperDialogState::kNotSentText ? 3000 : 2000);
        QCOMPARE(snacks.at(0).at(3).toString(), color);
        QVERIFY(!snacks.at(0).at(0).toString().contains(QStringLiteral("s3cret")));
    }

    // With the real engine: offline nothing is written and the dialog
    // stays open.
    void offlineStaysOpen()
    {
        ChatAreaFixture f;
        OperDialogState dialog(*f.scope);
        QSignalSpy snacks(&dialog, &OperDialogState::snackBarRequested);
        QVERIFY(!dialog.authenticate(QStringLiteral("opnick"), QStringLiteral("s3cret")));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), OperDialogState::kNotSentText);
    }
};

WL_TEST_GUILESS_MAIN(TstOperDialogState)
#include "tst_oper_dialog_state.moc"
