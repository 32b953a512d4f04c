#include "config/deployment_settings.h"
#include "utils/service_secrets.h"

#include <QTest>

class TstServiceSecrets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }

    void masking_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("identify") << "nick" << "identify clave" << "identify ********";
        QTest::newRow("identify account") << "NickServ" << "IDENTIFY ana clave" << "IDENTIFY ana ********";
        QTest::newRow("register") << "nick" << "register clave ana@example.org" << "register ******** ana@example.org";
        QTest::newRow("recover") << "nick" << "recover ana clave" << "recover ana ********";
        QTest::newRow("set password") << "nickserv" << "set password nueva" << "set password ********";
        QTest::newRow("channel identify") << "chan" << "identify #sala clave" << "identify #sala ********";
        QTest::newRow("channel key") << "ChanServ" << "set #sala key secreta" << "set #sala key ********";
        QTest::newRow("bare identify") << "nick" << "identify" << "identify";
        QTest::newRow("other command") << "nick" << "info ana" << "info ana";
        QTest::newRow("other target") << "bob" << "identify clave" << "identify clave";
        QTest::newRow("channel") << "#sala" << "identify clave" << "identify clave";
    }
    void masking()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(maskServiceSecrets(target, text), shown);
    }
};

QTEST_GUILESS_MAIN(TstServiceSecrets)
#include "tst_service_secrets.moc"
