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
        QTest::newRow("identify") << "nick"
                                  << "identify clave"
                                  << "identify ********";
        QTest::newRow("identify account") << "NickServ"
                                          << "IDENTIFY ana clave"
                                          << "IDENTIFY ana ********";
        QTest::newRow("register") << "nick"
                                  << "register clave ana@example.org"
                                  << "register ******** ana@example.org";
        QTest::newRow("recover") << "nick"
                                 << "recover ana clave"
                                 << "recover ana ********";
        QTest::newRow("set password") << "nickserv"
                                      << "set password nueva"
                                      << "set password ********";
        QTest::newRow("channel identify") << "chan"
                                          << "identify #sala clave"
                                          << "identify #sala ********";
        QTest::newRow("channel key") << "ChanServ"
                                     << "set #sala key secreta"
                                     << "set #sala key ********";
        QTest::newRow("bare identify") << "nick"
                                       << "identify"
                                       << "identify";
        QTest::newRow("other command") << "nick"
                                       << "info ana"
                                       << "info ana";
        QTest::newRow("other target") << "bob"
                                      << "identify clave"
                                      << "identify clave";
        QTest::newRow("channel") << "#sala"
                                 << "identify clave"
                                 << "identify clave";
    }
    void masking()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(maskServiceSecrets(target, text), shown);
    }

    void rawLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("echoed identify") << "@msgid=1 :ana!u@h PRIVMSG nick :identify clave"
                                         << "@msgid=1 :ana!u@h PRIVMSG nick :identify ********";
        QTest::newRow("register") << ":ana!u@h PRIVMSG NickServ :REGISTER clave a@b.c"
                                  << ":ana!u@h PRIVMSG NickServ :REGISTER ******** a@b.c";
        QTest::newRow("pass") << "PASS zuser:secreto"
                              << "PASS ********";
        QTest::newRow("oper") << "OPER admin clave"
                              << "OPER admin ********";
        QTest::newRow("chat untouched") << ":bob!u@h PRIVMSG #c :identify clave"
                                        << ":bob!u@h PRIVMSG #c :identify clave";
        QTest::newRow("numeric untouched") << ":srv 001 ana :Hola"
                                           << ":srv 001 ana :Hola";
        QTest::newRow("broken") << ":srv"
                                << ":srv";
    }
    void rawLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(maskLineSecrets(line), shown);
    }
};

QTEST_GUILESS_MAIN(TstServiceSecrets)
#include "tst_service_secrets.moc"
