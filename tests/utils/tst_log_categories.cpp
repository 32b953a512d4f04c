/*
 * Sends messages through the listed logging categories with a capturing Qt message handler
 * installed and compares what arrives with what was asked for. categories() switches areas on and
 * off with filter rules, while secretsMasked() passes lines with secrets to logIrcLine and
 * inspects the stored text. Both read the file-wide logged list, which init() empties together
 * with the rules before each data row, so an expected size of 1 refers to that row alone.
 */
#include "config/deployment_settings.h"
#include "secret_bearing_lines.h"
#include "test_main.h"
#include "utils/log_categories.h"

#include <QLoggingCategory>
#include <QTest>

using CategoryFn = const QLoggingCategory& (*)();
Q_DECLARE_METATYPE(CategoryFn)

namespace {

struct Logged {
    QtMsgType type;
    QString category;
    QString text;
};
QList<Logged> logged;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The message is stored and not passed on to the previous handler. fromUtf8 copies the
    // category name, so an entry does not depend on the context once the handler returns.
    logged << Logged { type, QString::fromUtf8(context.category), text };
}

const QList<QPair<const char*, CategoryFn>>& categories()
{
    static const QList<QPair<const char*, CategoryFn>> all {
        { "wyrmlight.irc", &lcIrc },
        { "wyrmlight.history", &lcHistory },
        { "wyrmlight.web", &lcWeb },
        { "wyrmlight.services", &lcServices },
        { "wyrmlight.ui", &lcUi },
        { "wyrmlight.startup", &lcStartup },
    };
    return all;
}

} // namespace

class TstLogCategories : public QObject {
    Q_OBJECT

    QtMessageHandler _previous = nullptr;

private slots:
    void initTestCase()
    {
        DeploymentSettings::setInstance(DeploymentSettings());
        _previous = qInstallMessageHandler(capture);
    }
    void cleanupTestCase() { qInstallMessageHandler(_previous); }
    void init()
    {
        // An empty string drops the rules set by the previous row; otherwise its .debug=true rule
        // would still hold when the next row checks that debug is off.
        QLoggingCategory::setFilterRules(QString());
        logged.clear();
    }

    void categories_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CategoryFn>("category");
        // The :: picks the table in the unnamed namespace, because inside the class the plain name
        // finds the test slot.
        for (const auto& [name, fn] : ::categories())
            QTest::newRow(name) << QString::fromLatin1(name) << fn;
    }
    // Off unless a rule names the area; warnings always on; a line that is
    // off evaluates nothing.
    void categories()
    {
        QFETCH(QString, name);
        QFETCH(CategoryFn, category);
        // Qt gives the rules in this variable precedence over setFilterRules, so the on and off
        // states checked below would not be decided by the test.
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            QSKIP("QT_LOGGING_RULES is set in the environment");
        QCOMPARE(QString::fromLatin1(category().categoryName()), name);
        QVERIFY(!category().isDebugEnabled());
        QVERIFY(category().isWarningEnabled());

        int evaluated = 0;
        const auto costly = [&] { return ++evaluated; };
        WL_DEBUG(category) << costly();
        logIrcLine(category(), u"→ ", QStringLiteral("PRIVMSG #sala :hola"));
        QCOMPARE(evaluated, 0);
        QVERIFY(logged.isEmpty());

        // A rule for another area leaves this one off.
        const QString other = name == u"wyrmlight.ui" ? QStringLiteral("wyrmlight.irc") : QStringLiteral("wyrmlight.ui");
        QLoggingCategory::setFilterRules(other + QStringLiteral(".debug=true"));
        WL_DEBUG(category) << costly();
        QCOMPARE(evaluated, 0);

        QLoggingCategory::setFilterRules(name + QStringLiteral(".debug=true"));
        WL_DEBUG(category) << "valor " << costly();
        QCOMPARE(evaluated, 1);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].type, QtDebugMsg);
        QCOMPARE(logged[0].category, name);
        // QDebug by default adds a blank after each item, which would make two here, so the
        // expected text also requires WL_DEBUG to write without that spacing. The 1 is the first
        // value costly() returns.
        QCOMPARE(logged[0].text, QStringLiteral("valor 1"));
    }

    void secretsMasked_data()
    {
        QTest::addColumn<CategoryFn>("category");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        for (const auto& [name, fn] : ::categories())
            for (const SecretBearingLine& k : secretBearingLines())
                QTest::addRow("%s %s", k.name, name) << fn << k.line << k.secret << k.kept;
    }
    // Every kind of secret an IRC line carries, through every category: the
    // log shows the line without it.
    void secretsMasked()
    {
        QFETCH(CategoryFn, category);
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        QLoggingCategory::setFilterRules(QStringLiteral("wyrmlight.*.debug=true"));
        logIrcLine(category(), u"→ ", line);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].category, QString::fromLatin1(category().categoryName()));
        QVERIFY2(!logged[0].text.contains(secret), qPrintable(logged[0].text));
        QVERIFY2(logged[0].text.startsWith(QStringLiteral("→ ")), qPrintable(logged[0].text));
        // Without this check a log text that lost the whole line along with the secret could pass.
        QVERIFY2(logged[0].text.contains(kept), qPrintable(logged[0].text));
        QVERIFY2(logged[0].text.contains(QStringLiteral("********")), qPrintable(logged[0].text));
    }
};

WL_TEST_GUILESS_MAIN(TstLogCategories)
#include "tst_log_categories.moc"
