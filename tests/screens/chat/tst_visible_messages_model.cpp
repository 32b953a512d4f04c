// The chat screen's visible message list: which lines show.

#include "models/irc_message.h"
#include "screens/chat/nick_service_lines.h"

#include <QTest>

// Runs isNickRegistrationMessage over a table of senders and texts: a line counts as a
// registration notice only when both the sender and the wording fit.
class TstVisibleMessagesModel : public QObject {
    Q_OBJECT

private slots:
    void registrationNotice_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notice");
        QTest::newRow("service, registered") << "NickServ"
                                             << "Este nick está registrado y protegido." << true;
        QTest::newRow("service name, any case") << "NICK"
                                                << "El nick NO ESTA REGISTRADO" << true;
        // Upper case, including an accented letter, must not hide the wording.
        QTest::newRow("accented capitals") << "nick"
                                           << "Tu registro EXPIRARÁ pronto" << true;
        QTest::newRow("any nick containing nick") << "MiNickBot"
                                                  << "puedes registrar tu nick" << true;
        // Same text as the row above, so the sender alone turns the answer to false.
        QTest::newRow("other sender") << "ana"
                                      << "puedes registrar tu nick" << false;
        // Here the sender fits and the wording alone decides.
        QTest::newRow("service, other talk") << "NickServ"
                                             << "Hola, bienvenido" << false;
    }
    void registrationNotice()
    {
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, notice);
        // The second argument stays "nickserv" in every row, so it cannot be what tells them
        // apart.
        QCOMPARE(isNickRegistrationMessage(IRCMessage(sender, "nickserv", text, 0)), notice);
    }
};

QTEST_GUILESS_MAIN(TstVisibleMessagesModel)
#include "tst_visible_messages_model.moc"
