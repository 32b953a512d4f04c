/*
 * Checks three ways of hiding passwords and keys, each as a table of inputs with the exact text
 * expected back. maskServiceSecrets gets a message already split into target and text,
 * maskLineSecrets gets raw IRC lines and has to find the command itself, and maskFreeTextSecrets
 * gets prose with no reliable structure. The first two can tell an account from a password by
 * position, so they keep more; the last hides more words when it cannot tell. Whole strings are
 * compared, so separators and untouched words are tested along with the mask.
 */
#include "config/deployment_settings.h"
#include "test_main.h"
#include "utils/service_secrets.h"

#include <QTest>

class TstServiceSecrets : public QObject {
    Q_OBJECT

private slots:
    // Sets the shared settings to their defaults before the first row, because the rows count nick
    // as a service name beside NickServ, and chan beside ChanServ.
    void initTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }

    void masking_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The mask is eight asterisks whatever it replaces, so the length of the secret does not
        // show: clave has five letters and secreta, further down, has seven.
        QTest::newRow("identify") << "nick"
                                  << "identify clave"
                                  << "identify ********";
        // The number of arguments decides what is hidden. A single one is the password, as in the
        // row above; with two, the first is the account and stays readable.
        QTest::newRow("identify account") << "NickServ"
                                          << "IDENTIFY ana clave"
                                          << "IDENTIFY ana ********";
        // The order is reversed here: the password comes first and the address after it is kept.
        QTest::newRow("register") << "nick"
                                  << "register clave ana@example.org"
                                  << "register ******** ana@example.org";
        QTest::newRow("recover") << "nick"
                                 << "recover ana clave"
                                 << "recover ana ********";
        QTest::newRow("set password") << "nickserv"
                                      << "set password nueva"
                                      << "set password ********";
        // For the channel service the first argument is the channel, which is kept, so the
        // password is looked for one place later than in a plain identify.
        QTest::newRow("channel identify") << "chan"
                                          << "identify #sala clave"
                                          << "identify #sala ********";
        QTest::newRow("channel key") << "ChanServ"
                                     << "set #sala key secreta"
                                     << "set #sala key ********";
        // Only the word after the channel is the password; the description behind it can have
        // several words and stays as it is.
        QTest::newRow("channel register") << "ChanServ"
                                          << "register #sala clave Sala de ana"
                                          << "register #sala ******** Sala de ana";
        // The secret is the parameter of the k in the mode string, so the letters +nk stay and
        // only the word after them is hidden.
        QTest::newRow("channel key lock") << "ChanServ"
                                          << "set #sala mlock +nk clave"
                                          << "set #sala mlock +nk ********";
        // The closing \x01 must not be swallowed as part of the password. When adding rows, note
        // that a hex escape takes in all hex digits that follow: \x01I ends before the I, but
        // \x01D would become the single character 0x1D.
        QTest::newRow("ctcp") << "NickServ"
                              << "\x01IDENTIFY clave\x01"
                              << "\x01IDENTIFY ********\x01";
        QTest::newRow("identify, tab") << "nick"
                                       << "identify\tclave"
                                       << "identify\t********";
        QTest::newRow("identify account, tabs") << "NickServ"
                                                << "identify\tana\tclave"
                                                << "identify\tana\t********";
        // From the second argument on, everything is taken as the password, so its blanks do not
        // leave larga readable, and one mask covers both words.
        QTest::newRow("identify, password with blanks") << "nick"
                                                        << "IDENTIFY ana clave larga"
                                                        << "IDENTIFY ana ********";
        QTest::newRow("ghost, any case") << "NickServ"
                                         << "gHoSt ana clave"
                                         << "gHoSt ana ********";
        QTest::newRow("release") << "nick"
                                 << "RELEASE ana clave"
                                 << "RELEASE ana ********";
        // With no argument there is nothing to hide, and no mask is added that would suggest a
        // password was sent.
        QTest::newRow("bare identify") << "nick"
                                       << "identify"
                                       << "identify";
        QTest::newRow("other command") << "nick"
                                       << "info ana"
                                       << "info ana";
        // The target decides as much as the text: the same words sent to a person, or to a channel
        // in the next row, are ordinary chat.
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
        // Tags and sender prefix come back unchanged; the command is looked for behind them, and
        // the service name is its first parameter.
        QTest::newRow("echoed identify") << "@msgid=1 :ana!u@h PRIVMSG nick :identify clave"
                                         << "@msgid=1 :ana!u@h PRIVMSG nick :identify ********";
        QTest::newRow("register") << ":ana!u@h PRIVMSG NickServ :REGISTER clave a@b.c"
                                  << ":ana!u@h PRIVMSG NickServ :REGISTER ******** a@b.c";
        // The whole argument goes, user name included, whereas OPER in the next row keeps the name
        // and hides only the second argument.
        QTest::newRow("pass") << "PASS zuser:secreto"
                              << "PASS ********";
        QTest::newRow("oper") << "OPER admin clave"
                              << "OPER admin ********";
        QTest::newRow("other service") << "PRIVMSG OperServ :IDENTIFY clave"
                                       << "PRIVMSG OperServ :IDENTIFY ********";
        QTest::newRow("ctcp to a service") << "PRIVMSG NickServ :\x01IDENTIFY ana clave\x01"
                                           << "PRIVMSG NickServ :\x01IDENTIFY ana ********\x01";
        // With an alias the command itself names the service, so there is no target parameter and
        // the service's own command comes right after it.
        QTest::newRow("ns alias") << "NS IDENTIFY clave"
                                  << "NS IDENTIFY ********";
        // The expected text has no colon before ghost, unlike the PRIVMSG rows, where the colon of
        // the last parameter is kept.
        QTest::newRow("nickserv alias, trailing") << "NICKSERV :ghost ana clave"
                                                  << "NICKSERV ghost ana ********";
        QTest::newRow("cs alias") << "CS SET #sala KEY clave"
                                  << "CS SET #sala KEY ********";
        QTest::newRow("alias without secret") << "NS INFO ana"
                                              << "NS INFO ana";
        // AUTHENTICATE carries either a mechanism name, a lone + or a payload. Only the payload is
        // hidden, so the log still shows which step of the login was reached.
        QTest::newRow("sasl payload") << "AUTHENTICATE AGFuYQBjbGF2ZQ=="
                                      << "AUTHENTICATE ********";
        QTest::newRow("sasl mechanism") << "AUTHENTICATE PLAIN"
                                        << "AUTHENTICATE PLAIN";
        QTest::newRow("sasl scram mechanism") << "AUTHENTICATE SCRAM-SHA-256"
                                              << "AUTHENTICATE SCRAM-SHA-256";
        QTest::newRow("sasl empty answer") << "AUTHENTICATE +"
                                           << "AUTHENTICATE +";
        // The comma-separated key list is replaced as one piece, so the mask does not tell how
        // many keys there were.
        QTest::newRow("join keys") << "JOIN #a,#b clave1,clave2"
                                   << "JOIN #a,#b ********";
        QTest::newRow("join without key") << "JOIN #a"
                                          << "JOIN #a";
        // In an extended JOIN from the server the account and the real name stand where a client's
        // JOIN has its keys, so they must not be mistaken for them.
        QTest::newRow("extended join untouched") << ":ana!u@h JOIN #a cuenta :Ana Real"
                                                 << ":ana!u@h JOIN #a cuenta :Ana Real";
        QTest::newRow("mode key") << "MODE #a +k clave"
                                  << "MODE #a +k ********";
        // Parameters are matched to letters in order: b takes x!*@*, k takes clave and l takes 5.
        // Hiding the first parameter, or the last, would hit the wrong one.
        QTest::newRow("mode key among others") << ":op!u@h MODE #a +bkl x!*@* clave 5"
                                               << ":op!u@h MODE #a +bkl x!*@* ******** 5";
        // A limit being removed takes no parameter, so the only one here belongs to k; counting
        // one for -l would leave the key readable.
        QTest::newRow("mode key removed") << "MODE #a -l+k :clave"
                                          << "MODE #a -l+k :********";
        QTest::newRow("mode without key") << ":op!u@h MODE #a +o bob"
                                          << ":op!u@h MODE #a +o bob";
        // The numeric reply has the receiver's nick before the channel, which moves the mode
        // string and its parameters one place to the right compared with MODE.
        QTest::newRow("channel modes shown") << ":srv 324 ana #a +kl clave 10"
                                             << ":srv 324 ana #a +kl ******** 10";
        QTest::newRow("deployment's nick service, tabs") << "PRIVMSG nick :identify\tana\tclave"
                                                         << "PRIVMSG nick :identify\tana\t********";
        // Only a space ends the tags. If the tab or the no-break space were taken as a separator,
        // the command would be looked for in the wrong place and the password missed. The QChar is
        // joined on separately because a lone A0 byte in the literal would not be valid UTF-8.
        QTest::newRow("blanks inside a tag value") << QString("@+x=a\tb") + QChar(0xA0) + "c :ana!u@h PRIVMSG NickServ :identify clave"
                                                   << QString("@+x=a\tb") + QChar(0xA0) + "c :ana!u@h PRIVMSG NickServ :identify ********";
        QTest::newRow("tab after the command") << "PASS\tclave"
                                               << "PASS\t********";
        QTest::newRow("oper, tabs") << "OPER\tadmin\tclave"
                                    << "OPER\tadmin\t********";
        // Each line of the piece is handled by itself, and the \r\n pairs come back in place and
        // outside the mask.
        QTest::newRow("several lines in one piece") << ":srv PONG srv :1\r\n:ana!u@h PRIVMSG NickServ :IDENTIFY clave\r\n"
                                                    << ":srv PONG srv :1\r\n:ana!u@h PRIVMSG NickServ :IDENTIFY ********\r\n";
        QTest::newRow("chat untouched") << ":bob!u@h PRIVMSG #c :identify clave"
                                        << ":bob!u@h PRIVMSG #c :identify clave";
        QTest::newRow("numeric untouched") << ":srv 001 ana :Hola"
                                           << ":srv 001 ana :Hola";
        // A prefix with no command behind it is returned as it came.
        QTest::newRow("broken") << ":srv"
                                << ":srv";
    }
    void rawLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(maskLineSecrets(line), shown);
    }
    // What a person types into a report: secrets hidden wherever they sit,
    // the rest of the text kept as typed.
    void freeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // With one word after the keyword, only that word can be hidden. Compare the next rows,
        // where up to two words are.
        QTest::newRow("identify alone") << "identify secreto"
                                        << "identify ********";
        // In prose the word after identify may be an account or already the password, so both
        // words are hidden.
        QTest::newRow("identify account and password") << "/msg NickServ identify ana secreto"
                                                       << "/msg NickServ identify ******** ********";
        // The cost of that choice: the harmless y is hidden as the second word. In the row after
        // this one the account and password use up both places, and y stays.
        QTest::newRow("identify mid sentence") << "Escribí /ns IDENTIFY secreto y se cerró"
                                               << "Escribí /ns IDENTIFY ******** ******** se cerró";
        QTest::newRow("identify account and password mid sentence")
            << "Escribí /msg NickServ identify ana secreto y se cerró"
            << "Escribí /msg NickServ identify ******** ******** y se cerró";
        QTest::newRow("identify with tabs") << "/msg nick identify\tana\tsecreto"
                                            << "/msg nick identify\t********\t********";
        // The no-break space counts as a separator here and is itself kept; otherwise identify and
        // the password would look like one word.
        QTest::newRow("identify after a no-break space") << QString("identify") + QChar(0xA0) + "secreto"
                                                         << QString("identify") + QChar(0xA0) + "********";
        // Words run up to the next blank, so the closing quote goes with the password and the y
        // after it is taken as the second word.
        QTest::newRow("identify quoted") << "Puse \"identify secreto\" y nada"
                                         << "Puse \"identify ******** ******** nada";
        QTest::newRow("identify, any case") << "IdEnTiFy: secreto"
                                            << "IdEnTiFy: ********";
        QTest::newRow("register password email") << "REGISTER clave123 ana@example.org"
                                                 << "REGISTER ******** ana@example.org";
        QTest::newRow("register mid sentence") << "Probé /ns register clave123 ana@example.org y falló"
                                               << "Probé /ns register ******** ana@example.org y falló";
        // A first word starting with # or & marks the channel form, where the password comes
        // second, so two words are hidden. Without a channel, as in the rows above, only the first
        // is, and the address stays.
        QTest::newRow("channel register") << "/cs register #sala clave Sala de ana"
                                          << "/cs register ******** ******** Sala de ana";
        QTest::newRow("channel register, '&' channel") << "/cs register &sala clave Sala de ana"
                                                       << "/cs register ******** ******** Sala de ana";
        // The nick after ghost, recover or release is kept and only the word behind it is hidden,
        // since these commands put the password second.
        QTest::newRow("ghost nick password") << "Luego /msg nick GHOST ana clave123 y me echó"
                                             << "Luego /msg nick GHOST ana ******** y me echó";
        QTest::newRow("recover nick password") << "/ns recover Ana clave123"
                                               << "/ns recover Ana ********";
        QTest::newRow("release nick password") << "release\tana\tclave123"
                                               << "release\tana\t********";
        QTest::newRow("set password") << "Cambié con /msg NickServ SET PASSWORD nueva123 y no entra"
                                      << "Cambié con /msg NickServ SET PASSWORD ******** y no entra";
        QTest::newRow("channel key") << "/cs set #sala key secreta"
                                     << "/cs set #sala key ********";
        QTest::newRow("channel key, '&' channel") << "/cs set &sala key secreta"
                                                  << "/cs set &sala key ********";
        QTest::newRow("oper with tabs") << "usé /OPER\tadmin\tclave123 ayer"
                                        << "usé /OPER\tadmin\t******** ayer";
        QTest::newRow("pass, lower case") << "con pass zuser:secreto"
                                          << "con pass ********";
        // The search for a second word stops at the line break. Otherwise the 2. that opens the
        // next step would be hidden too, and the \r must not end up inside the mask.
        QTest::newRow("windows line breaks") << "1. identify clave\r\n2. La app se cierra"
                                             << "1. identify ********\r\n2. La app se cierra";
        QTest::newRow("oper command") << "/oper admin clave123"
                                      << "/oper admin ********";
        QTest::newRow("raw PASS") << "PASS servidor"
                                  << "PASS ********";
        QTest::newRow("steps on several lines") << "1. Abro la app\n2. identify clave\n3. La app se cierra"
                                                << "1. Abro la app\n2. identify ********\n3. La app se cierra";
        QTest::newRow("keyword at the end") << "falla al hacer identify"
                                            << "falla al hacer identify";
        // The double blanks show that words are replaced in place; splitting the text and joining
        // it again with single blanks would fail here.
        QTest::newRow("spacing kept") << "a  identify  x  b  c"
                                      << "a  identify  ********  ********  c";
        QTest::newRow("plain text") << "La app se cierra al entrar"
                                    << "La app se cierra al entrar";
        QTest::newRow("empty") << ""
                               << "";
    }
    void freeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(maskFreeTextSecrets(text), shown);
    }
};

WL_TEST_GUILESS_MAIN(TstServiceSecrets)
#include "tst_service_secrets.moc"
