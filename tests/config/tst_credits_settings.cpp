// The credits' nicks as a deployment file gives them, and the rows the
// credits dialog shows from them.

#include "config/deployment_settings.h"
#include "controls/credits_info.h"
#include "test_main.h"

#include <QTemporaryDir>
#include <QTest>

using Row = CreditsInfo::Row;
// Lets the expected rows travel through the test table as a column type.
Q_DECLARE_METATYPE(QList<Row>)

namespace {

// The place in the list decides the text: these are places one to four and, last, seven. The texts
// of places five and six are spelled out in the one data row that needs them.
const QString kFeedback = QStringLiteral("Feedback y contribuciones");
const QString kIdeas = QStringLiteral("Aportes y sugerencias");
const QString kSupport = QStringLiteral("Apoyo y contribuciones");
const QString kTesting = QStringLiteral("Testeo y avisos de fallos");
const QString kReports = QStringLiteral("Agradecimiento por su ayuda y reporte de errores");

} // namespace

class TstCreditsSettings : public QObject {
    Q_OBJECT

private slots:
    // Settings built without any file hold no names, so the dialog has no rows to show.
    void deliveredSettingsNameNobody()
    {
        const DeploymentSettings d;
        QCOMPARE(d.creditsLead(), QString());
        QVERIFY(d.creditsContributors().isEmpty());
        QVERIFY(CreditsInfo::rows(d).isEmpty());
    }

    // The INI line as a deployment writes it; an empty place leaves its row out.
    void rowsFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<Row>>("rows");
        QTest::newRow("nobody") << QByteArray("contributors=") << QList<Row> {};
        QTest::newRow("first place only, case kept") << QByteArray("contributors=AnaB") << QList<Row> { { "AnaB", kFeedback, 0 } };
        // An empty place does not move later nicks up: Luis is still third and gets the third
        // text. The last number of a row is 0 for places one to three and 1 from the fourth on.
        QTest::newRow("gaps leave rows out")
            << QByteArray("contributors=Ana,,Luis,Marta") << QList<Row> { { "Ana", kFeedback, 0 }, { "Luis", kSupport, 0 }, { "Marta", kTesting, 1 } };
        // Blanks around a nick are trimmed and a place holding only blanks counts as empty, so
        // Zoe, after six commas, is seventh.
        QTest::newRow("quoted list with blanks")
            << QByteArray("contributors=\" Ana , , ,,,,Zoe\"") << QList<Row> { { "Ana", kFeedback, 0 }, { "Zoe", kReports, 1 } };
        // Seven places have a text; the eighth nick, h, yields no row.
        QTest::newRow("places past the seventh are ignored")
            << QByteArray("contributors=a,b,c,d,e,f,g,h")
            << QList<Row> { { "a", kFeedback, 0 },
                            { "b", kIdeas, 0 },
                            { "c", kSupport, 0 },
                            { "d", kTesting, 1 },
                            { "e", QStringLiteral("Ayuda incansable durante años"), 1 },
                            { "f", QStringLiteral("Estar siempre ahí ayudándome"), 1 },
                            { "g", kReports, 1 } };
        // A malformed value keeps the delivered (empty) one.
        QTest::newRow("a nick with a blank is refused") << QByteArray("contributors=Ana Bel,Luis") << QList<Row> {};
    }

    void rowsFromTheFile()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<Row>, rows);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("deployment.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The lead is written in the same section so that the check on it below shows the file was
        // read, even in the cases that expect no rows.
        file.write("[credits]\nlead=NubeMayor\n" + line + "\n");
        // Closing flushes the text to disk before load() opens the same path.
        file.close();

        const DeploymentSettings d = DeploymentSettings::load(path);
        QCOMPARE(d.creditsLead(), QStringLiteral("NubeMayor"));
        QCOMPARE(CreditsInfo::rows(d), rows);
    }
};

WL_TEST_GUILESS_MAIN(TstCreditsSettings)
#include "tst_credits_settings.moc"
