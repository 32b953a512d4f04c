// The kiss of the user list against a scripted IRC server: the exact
// private line, never a channel line for a nick that looks like one, and
// no line at all without a connection or a nick.

#include "../chat/chat_area_fixture.h"
#include "providers/chat_effects.h"
#include "screens/effects/private_kiss.h"
#include "test_main.h"

#include <QTest>

class TstPrivateKiss : public QObject {
    Q_OBJECT
private slots:
    void exactLine_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QStringList>("lines");
        const QString kiss = QStringLiteral("\u200B"
                                            "ACCION kiss"
                                            "\u200B");
        QTest::newRow("a nick") << "bea" << QStringList { "PRIVMSG bea :" + kiss };
        QTest::newRow("spaces around it") << "  bea " << QStringList { "PRIVMSG bea :" + kiss };
        QTest::newRow("no nick") << "" << QStringList {};
    }
    void exactLine()
    {
        QFETCH(QString, nick);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined(QStringLiteral("#sala"));
        const bool sent = f.scope->read(chatEffectsProvider).sendPrivateKiss(nick);
        QFETCH(QStringList, lines);
        QCOMPARE(sent, !lines.isEmpty());
        QCOMPARE(f.written("PRIVMSG"), lines);
        // Never joined to a channel named after the nick.
        QVERIFY(f.written("JOIN").isEmpty());
    }

    void notConnectedIsNotSent()
    {
        ChatAreaFixture f;
        QVERIFY(!f.scope->read(chatEffectsProvider).sendPrivateKiss(QStringLiteral("bea")));
    }
};

WL_TEST_MAIN(TstPrivateKiss)
#include "tst_private_kiss.moc"
