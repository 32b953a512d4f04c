// The engine's traffic in the wyrmlight.irc log: every line written and
// read is there, with its passwords and keys masked; the wire keeps them.

#include "engine_harness.h"
#include "test_main.h"

#include "utils/log_categories.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

// Filled by capture() and emptied by init() before each data row, so a row finds only what its own
// connection logged.
QStringList logged;

// Stands in for Qt's message handler and keeps the bare text of one category; messages of other
// categories are dropped, not passed on to the previous handler.
void capture(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "wyrmlight.irc") == 0)
        logged << text;
}

} // namespace

class TstIrcServiceLogging : public QObject {
    Q_OBJECT

    QtMessageHandler _previous = nullptr;

private slots:
    // The handler is installed before debug output is switched on, and the one it replaces is kept
    // so that cleanupTestCase() can put it back.
    void initTestCase()
    {
        _previous = qInstallMessageHandler(capture);
        QLoggingCategory::setFilterRules(QStringLiteral("wyrmlight.irc.debug=true"));
    }
    void cleanupTestCase()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(_previous);
    }
    void init() { logged.clear(); }

    // A row gives the direction, the line, the text that may appear in no log entry, and the
    // complete entry expected, with "→" for written lines and "←" for read ones.
    void traffic_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        const auto out = [](const char* name, const char* line, const char* secret, const char* kept) {
            QTest::newRow(name) << true << QString::fromUtf8(line) << QString::fromUtf8(secret) << QString::fromUtf8(kept);
        };
        const auto in = [](const char* name, const char* line, const char* secret, const char* kept) {
            QTest::newRow(name) << false << QString::fromUtf8(line) << QString::fromUtf8(secret) << QString::fromUtf8(kept);
        };
        out("PASS", "PASS ana:Bouncer-Clave", "Bouncer-Clave", "→ PASS ********");
        // Only the password is masked: the operator name before it stays readable.
        out("OPER", "OPER admin Oper-Clave", "Oper-Clave", "→ OPER admin ********");
        out("SASL payload", "AUTHENTICATE AGFuYQBTYXNsQ2xhdmU=", "AGFuYQBTYXNsQ2xhdmU=", "→ AUTHENTICATE ********");
        out("identify", "PRIVMSG NickServ :IDENTIFY ana Nick-Clave", "Nick-Clave",
            "→ PRIVMSG NickServ :IDENTIFY ana ********");
        out("NS alias", "NS GHOST ana Nick-Clave", "Nick-Clave", "→ NS GHOST ana ********");
        out("ChanServ", "PRIVMSG ChanServ :SET #sala PASSWORD Canal-Clave", "Canal-Clave",
            "→ PRIVMSG ChanServ :SET #sala PASSWORD ********");
        out("JOIN key", "JOIN #sala Canal-Clave", "Canal-Clave", "→ JOIN #sala ********");
        out("MODE +k", "MODE #sala +k Canal-Clave", "Canal-Clave", "→ MODE #sala +k ********");
        // The counterpart of the identify rows: the same word sent to a channel is ordinary chat,
        // so masking has to look at the target as well as the text.
        out("chat untouched", "PRIVMSG #sala :IDENTIFY no-es-secreto", "", "→ PRIVMSG #sala :IDENTIFY no-es-secreto");
        in("echoed identify", "@msgid=7 :ana!u@h PRIVMSG NickServ :IDENTIFY Nick-Clave", "Nick-Clave",
           "← @msgid=7 :ana!u@h PRIVMSG NickServ :IDENTIFY ********");
        in("key set", ":op!u@h MODE #sala +k Canal-Clave", "Canal-Clave", "← :op!u@h MODE #sala +k ********");
        // In the mode reply, n takes no argument, so the one argument belongs to k and is masked.
        in("modes shown", ":irc.test 324 ana #sala +nk Canal-Clave", "Canal-Clave", "← :irc.test 324 ana #sala +nk ********");
    }
    void traffic()
    {
        QFETCH(bool, outgoing);
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        if (outgoing) {
            QVERIFY(h.engine->sendRaw(line));
            // The server gets the line as written.
            QVERIFY(h.server.waitForLine([&](const QString& l) { return l == line; }).has_value());
        } else {
            QVERIFY(h.sendAndWait(line));
        }
        // The list is searched for a whole entry, not for part of one, so the arrow and everything
        // around the mask must match too.
        QVERIFY2(logged.contains(kept), qPrintable(logged.join(u'\n')));
        // Goes through every entry of the row, so a secret that leaked into a second entry fails
        // as well. A row without a secret skips the test, as every string contains the empty one.
        for (const QString& l : logged)
            QVERIFY2(secret.isEmpty() || !l.contains(secret), qPrintable(l));
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceLogging)
#include "tst_irc_service_logging.moc"
