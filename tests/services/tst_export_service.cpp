/*
 * Checks the chat export: the text and HTML builders, the files written from them, and the
 * encrypted variant. The pure parts (file name, builders, escaping, padding, key) are compared
 * with fixed strings and sizes, while the export tests write into a temporary folder and read the
 * result back. An export takes its own time, so those tests recover the moment from the file name
 * and rebuild the expected content with the same builder. Encrypted output is opened by the
 * openssl program, which must therefore be found on the machine running the tests.
 */
#include "services/export_service.h"
#include "test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// IRCMessage needs no Q_DECLARE_METATYPE (Qt 6 registers it on first use);
// declaring it here would fail whenever a file compiled before this one in
// the same unit has used it already.

namespace {

// The date and time carry no zone, so Qt takes them as local time. An export that prints local
// time then shows the same clock in whatever zone the test runs: 9, 5, 7 comes out as 09:05:07.
qint64 localMs(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s)).toMSecsSinceEpoch();
}

// The first text holds the four characters HTML has to escape, the second holds letters outside
// ASCII. The times cover zero padding (09:05:07) and the last second of the day. The expected
// strings below repeat these values, so both sides change together.
QList<IRCMessage> sampleMessages()
{
    return {
        IRCMessage(QStringLiteral("ana"), QStringLiteral("#canal"), QStringLiteral("hola <b>a & b</b> \"x\""),
                   localMs(9, 5, 7)),
        IRCMessage(QStringLiteral("bruno"), QStringLiteral("#canal"), QStringLiteral("¿qué tal? ñandú"),
                   localMs(23, 59, 59)),
    };
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the caller's comparison fails instead of
    // this helper stopping the test.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Decrypts with the openssl command line tool, so the format is checked
// against an independent implementation.
QByteArray opensslDecrypt(const QByteArray& file, const QString& passphrase)
{
    // SHA-256 gives the 32 bytes an AES-256 key needs. The passphrase is hashed as given, without
    // trimming, so callers pass the form the service is expected to use.
    const QByteArray key = QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Sha256);
    QProcess p;
    // With -K and -iv openssl takes key and IV as hex, derives nothing from a password and expects
    // no salt header. The IV is the first 16 bytes of the file. The tool removes the block padding
    // itself, so a match also proves the padding valid.
    p.start(QStringLiteral("openssl"),
            { QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
              QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(file.left(16).toHex()) });
    // Failures come back as text in angle brackets, so the caller's QCOMPARE prints the cause next
    // to the expected plaintext.
    if (!p.waitForStarted())
        return "<openssl missing>";
    // Only the ciphertext after the IV goes in. Closing the channel marks the end of input;
    // without it openssl would keep waiting for more and the wait below would run out.
    p.write(file.mid(16));
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<openssl failed: " + p.readAllStandardError() + ">";
    return p.readAllStandardOutput();
}

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data runs once per
// row of it. QFETCH finds a column by its name, so the names in both slots must agree.
class TestExportService : public QObject {
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void textFormat();
    void textLines_data();
    void textLines();
    void htmlFormat();
    void exportsWriteTheirContent_data();
    void exportsWriteTheirContent();
    void hostileChannelStaysInFolder();
    void unwritableFolderWritesNothing_data();
    void unwritableFolderWritesNothing();
    void encryptedDecryptsWithOpenssl_data();
    void encryptedDecryptsWithOpenssl();
    void shortPassphraseRefused_data();
    void shortPassphraseRefused();
    void freshIvEachTime();
    void padding_data();
    void padding();
};

// The expected names show the pattern: "irc_", the channel without its leading hashes, the time
// stamp, the extension. Letters (accented ones too), digits and hyphens stay, while separators,
// dots, colons and control characters each turn into one underscore.
void TestExportService::fileName_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("channel") << "#canal"
                             << ".txt"
                             << "irc_canal_2024-03-05_07-08-09.txt";
    QTest::newRow("two hashes") << "##linux"
                                << ".html"
                                << "irc_linux_2024-03-05_07-08-09.html";
    QTest::newRow("private") << "Bruno-99"
                             << ".enc"
                             << "irc_Bruno-99_2024-03-05_07-08-09.enc";
    QTest::newRow("accented") << "#españa"
                              << ".txt"
                              << "irc_españa_2024-03-05_07-08-09.txt";
    // After the hash come six characters to replace, "../../", and then x. Six underscores after
    // the one in "irc_" give the seven seen here.
    QTest::newRow("traversal") << "#../../x"
                               << ".txt"
                               << "irc_______x_2024-03-05_07-08-09.txt";
    QTest::newRow("backslash, colon") << "#a\\b:c"
                                      << ".txt"
                                      << "irc_a_b_c_2024-03-05_07-08-09.txt";
    QTest::newRow("control") << QStringLiteral("#a\u0001b") << ".txt"
                             << "irc_a_b_2024-03-05_07-08-09.txt";
}

void TestExportService::fileName()
{
    QFETCH(QString, channel);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // Single-digit month, day, hour, minute and second make a lost leading zero visible in the
    // stamp.
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9));
    QCOMPARE(ExportService::fileName(channel, now, extension), expected);
}

void TestExportService::textFormat()
{
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9));
    // Four header lines come first: title, export time, 80 equals signs, a blank line. The message
    // text keeps its tags and quotes, since escaping belongs to HTML only.
    const QString expected = QStringLiteral("IRC Chat Export - #canal\n"
                                            "Exported: 2024-03-05 07:08:09\n")
        + QString(80, QLatin1Char('=')) + QStringLiteral("\n\n"
                                                         "[09:05:07] <ana> hola <b>a & b</b> \"x\"\n"
                                                         "[23:59:59] <bruno> ¿qué tal? ñandú\n");
    QCOMPARE(ExportService::buildText(sampleMessages(), QStringLiteral("#canal"), now), expected);
    // Without messages the header alone is left. The header has no "[", so cutting the expected
    // text at the first one removes exactly the message lines.
    QCOMPARE(ExportService::buildText({}, QStringLiteral("#canal"), now),
             expected.left(expected.indexOf(QLatin1Char('['))));
}

// Each kind of line as a log reads it, without the formatting codes a text
// file cannot show.
void TestExportService::textLines_data()
{
    QTest::addColumn<IRCMessage>("message");
    QTest::addColumn<QString>("line");
    const qint64 t = localMs(10, 0, 1);
    QTest::newRow("spoken") << IRCMessage("Ana", "#canal", "hola", t) << "[10:00:01] <Ana> hola";
    QTest::newRow("action") << IRCMessage("Ana", "#canal", "saluda", t, { .isAction = true })
                            << "[10:00:01] * Ana saluda";
    QTest::newRow("join") << IRCMessage("Ana", "#canal", "→ se unió al canal", t, { .isSystem = true })
                          << "[10:00:01] *** Ana → se unió al canal";
    QTest::newRow("quit") << IRCMessage("Ana", "#canal", "✕ salió del canal (desconectado)", t, { .isSystem = true })
                          << "[10:00:01] *** Ana ✕ salió del canal (desconectado)";
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow, so
    // the 4 would become part of the code. The colour numbers "4,12" go with their code, the
    // second \x03 has none, and the single-character codes vanish without taking text along.
    QTest::newRow("colours, bold, reset")
        << IRCMessage("Ana", "#canal", QStringLiteral("\x03"
                                                      "4,12rojo\x03 \x02negrita\x0F \x1Dy\x1F\x16\x1E\x11 fin"),
                      t)
        << "[10:00:01] <Ana> rojo negrita y fin";
    // Split for the same reason: the b of "baila" is a hex digit.
    QTest::newRow("codes in an action") << IRCMessage("Ana", "#canal", QStringLiteral("\x02"
                                                                                      "baila\x02"),
                                                      t, { .isAction = true })
                                        << "[10:00:01] * Ana baila";
    // The numbers belong to a colour code only when a foreground comes first. Here a comma follows
    // directly, so just the code is dropped and ",5" is kept.
    QTest::newRow("a digit after a bare colour code stays text")
        << IRCMessage("Ana", "#canal", QStringLiteral("\x03"
                                                      ",5 euros"),
                      t)
        << "[10:00:01] <Ana> ,5 euros";
}

void TestExportService::textLines()
{
    QFETCH(IRCMessage, message);
    QFETCH(QString, line);
    const QString text = ExportService::buildText({ message }, QStringLiteral("#canal"), QDateTime::currentDateTime());
    // Sections count from 0 and the header fills 0 to 3, so the first message is section 4. The
    // export time stands in the header, which is why the current time will do here.
    QCOMPARE(text.section(QLatin1Char('\n'), 4, 4), line);
    QVERIFY(text.endsWith(line + QLatin1Char('\n')));
}

void TestExportService::htmlFormat()
{
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The channel "#a<&>" proves that the name is escaped in both the title and the heading.
    // Unlike in the file name, its hash stays.
    const QString expected = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>IRC Chat Export - #a&lt;&amp;&gt;</title></head><body>\n"
        "<h1>IRC Chat Export - #a&lt;&amp;&gt;</h1>\n"
        "<p>Exported: 2024-03-05 07:08:09</p><hr>\n"
        "<p><strong>[09:05:07]</strong> &lt;ana&gt; hola &lt;b&gt;a &amp; b&lt;/b&gt; &quot;x&quot;</p>\n"
        "<p><strong>[23:59:59]</strong> &lt;bruno&gt; ¿qué tal? ñandú</p>\n"
        "</body></html>\n");
    QCOMPARE(ExportService::buildHTML(sampleMessages(), QStringLiteral("#a<&>"), now), expected);
    // "&" goes first, so an entity already in the text is not left as one.
    QCOMPARE(ExportService::escapeHtml(QStringLiteral("&lt;\"")), QStringLiteral("&amp;lt;&quot;"));
}

void TestExportService::exportsWriteTheirContent_data()
{
    QTest::addColumn<bool>("html");
    QTest::newRow("text") << false;
    QTest::newRow("html") << true;
}

void TestExportService::exportsWriteTheirContent()
{
    QFETCH(bool, html);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Taken before the export, as the reference for the time stamp in the file name.
    const QDateTime before = QDateTime::currentDateTime();
    const ExportResult r = html ? ExportService::exportToHTML(sampleMessages(), QStringLiteral("#canal"), dir.path())
                                : ExportService::exportToText(sampleMessages(), QStringLiteral("#canal"), dir.path());
    QVERIFY2(r.fileName.has_value(), qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.filePath, QDir(dir.path()).absoluteFilePath(*r.fileName));
    QVERIFY(r.fileName->startsWith(QStringLiteral("irc_canal_")));
    QVERIFY(r.fileName->endsWith(html ? QStringLiteral(".html") : QStringLiteral(".txt")));

    // The content is the builder's output for the moment named in the file.
    const QString stamp = r.fileName->mid(10, 19);
    // "irc_canal_" is 10 characters long and the stamp 19, hence mid(10, 19). Another channel name
    // would shift the offset.
    const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QVERIFY(when.isValid());
    // The stamp drops fractions of a second, so it can lie slightly before the reference. Two
    // seconds also leave room for a slow write.
    QVERIFY(qAbs(when.secsTo(before)) <= 2);
    // This can match only if the export uses one moment for both the name and the "Exported" line.
    // Taking the time twice could differ by a second.
    const QString expected = html ? ExportService::buildHTML(sampleMessages(), QStringLiteral("#canal"), when)
                                  : ExportService::buildText(sampleMessages(), QStringLiteral("#canal"), when);
    QCOMPARE(QString::fromUtf8(readAll(r.filePath)), expected);
    // Hidden files are counted too, so a temporary file left beside the export would fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestExportService::hostileChannelStaysInFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Climbing two levels from "exports" ends in "a", still inside the temporary root, where the
    // listings at the end would show the stray entry.
    const QString folder = root.filePath(QStringLiteral("a/b/exports"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& channel : { QStringLiteral("#../../x"), QStringLiteral("#/etc/passwd"), QStringLiteral("#..") }) {
        const ExportResult t = ExportService::exportToText(sampleMessages(), channel, folder);
        QVERIFY2(t.fileName.has_value(), qPrintable(t.error));
        // Comparing the parent folder catches a separator that survived in the name, even when the
        // write itself succeeded.
        QCOMPARE(QFileInfo(t.filePath).absolutePath(), QDir(folder).absolutePath());
        const ExportResult e = ExportService::exportEncryptedLogs(channel, QStringLiteral("clave-secreta"), sampleMessages(), folder);
        QVERIFY2(e.fileName.has_value(), qPrintable(e.error));
        QCOMPARE(QFileInfo(e.filePath).absolutePath(), QDir(folder).absolutePath());
    }
    // Nothing appeared anywhere above the export folder.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { QStringLiteral("a") });
    QCOMPARE(QDir(root.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("b") });
    QCOMPARE(QDir(root.filePath(QStringLiteral("a/b"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("exports") });
}

void TestExportService::unwritableFolderWritesNothing_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("text") << 0;
    QTest::newRow("html") << 1;
    QTest::newRow("encrypted") << 2;
}

void TestExportService::unwritableFolderWritesNothing()
{
    QFETCH(int, format);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A folder below a regular file can be neither created nor written, even
    // for root.
    QFile blocker(root.filePath(QStringLiteral("archivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = root.filePath(QStringLiteral("archivo/exports"));

    ExportResult r;
    // The numbers match the rows above; anything other than 0 or 1 takes the encrypted path.
    if (format == 0)
        r = ExportService::exportToText(sampleMessages(), QStringLiteral("#canal"), folder);
    else if (format == 1)
        r = ExportService::exportToHTML(sampleMessages(), QStringLiteral("#canal"), folder);
    else
        r = ExportService::exportEncryptedLogs(QStringLiteral("#canal"), QStringLiteral("clave-secreta"),
                                               sampleMessages(), folder);
    // A failed export leaves the name unset and the path empty, and gives one fixed message for
    // all three formats.
    QVERIFY(!r.fileName.has_value());
    QVERIFY(r.filePath.isEmpty());
    QCOMPARE(r.error, QStringLiteral("No se pudo guardar la exportación en la carpeta elegida."));
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { QStringLiteral("archivo") });
    // The regular file standing in the way must stay as it was, empty.
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

void TestExportService::encryptedDecryptsWithOpenssl_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("effective");
    QTest::newRow("plain") << "clave-secreta"
                           << "clave-secreta";
    // Blanks and tabs at the ends are dropped before the key is made, while the blank between the
    // words counts.
    QTest::newRow("trimmed") << "  clave secreta \t"
                             << "clave secreta";
    // Characters of two and three UTF-8 bytes show that the key comes from the UTF-8 form of the
    // passphrase.
    QTest::newRow("non-ascii") << "contraseña€ñ"
                               << "contraseña€ñ";
}

void TestExportService::encryptedDecryptsWithOpenssl()
{
    QFETCH(QString, given);
    QFETCH(QString, effective);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ExportResult r = ExportService::exportEncryptedLogs(QStringLiteral("#canal"), given, sampleMessages(), dir.path());
    QVERIFY2(r.fileName.has_value(), qPrintable(r.error));
    QVERIFY(r.fileName->startsWith(QStringLiteral("irc_canal_")));
    QVERIFY(r.fileName->endsWith(QStringLiteral(".enc")));

    const QByteArray file = readAll(r.filePath);
    QVERIFY(file.size() > 16);
    // After the 16 bytes of IV there must be whole cipher blocks of 16.
    QCOMPARE((file.size() - 16) % 16, 0);
    const QDateTime when = QDateTime::fromString(r.fileName->mid(10, 19), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QVERIFY(when.isValid());
    // The encrypted export holds the same text as the plain one, header included, encoded as
    // UTF-8.
    const QByteArray expected = ExportService::buildText(sampleMessages(), QStringLiteral("#canal"), when).toUtf8();
    QCOMPARE(opensslDecrypt(file, effective), expected);
}

void TestExportService::shortPassphraseRefused_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "            ";
    QTest::newRow("seven") << "1234567";
    // The minimum of eight is counted after trimming: nine characters are typed here, seven
    // remain.
    QTest::newRow("seven with spaces") << " 1234567 ";
}

void TestExportService::shortPassphraseRefused()
{
    QFETCH(QString, passphrase);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ExportResult r = ExportService::exportEncryptedLogs(QStringLiteral("#canal"), passphrase, sampleMessages(), dir.path());
    QVERIFY(!r.fileName.has_value());
    QCOMPARE(r.error, QStringLiteral("La clave debe tener al menos 8 caracteres"));
    // The refusal comes before anything is written, so not even an empty file may appear.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestExportService::freshIvEachTime()
{
    const QByteArray plain = "mismo texto";
    const QByteArray a = ExportService::_encryptAES(plain, QStringLiteral("clave-secreta"));
    const QByteArray b = ExportService::_encryptAES(plain, QStringLiteral("clave-secreta"));
    // The text has 11 bytes, padded to 16, plus 16 of IV: 32.
    QCOMPARE(a.size(), 32);
    QCOMPARE(b.size(), 32);
    // Same text and same key, yet both the IV and the ciphertext must differ between two calls,
    // while each still decrypts to the same plaintext.
    QVERIFY(a.left(16) != b.left(16));
    QVERIFY(a.mid(16) != b.mid(16));
    QCOMPARE(opensslDecrypt(a, QStringLiteral("clave-secreta")), plain);
    QCOMPARE(opensslDecrypt(b, QStringLiteral("clave-secreta")), plain);
    QCOMPARE(ExportService::_deriveKey(QStringLiteral(" clave-secreta ")),
             QCryptographicHash::hash("clave-secreta", QCryptographicHash::Sha256));
}

void TestExportService::padding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("added");
    // Padding fills up to the next multiple of 16, and a length that is already a multiple gets a
    // whole extra block: 15 adds 1, 16 adds 16, 33 adds 15 to reach 48.
    QTest::newRow("empty") << 0 << 16;
    QTest::newRow("one") << 1 << 15;
    QTest::newRow("fifteen") << 15 << 1;
    QTest::newRow("block") << 16 << 16;
    QTest::newRow("two blocks") << 32 << 16;
    QTest::newRow("33") << 33 << 15;
}

void TestExportService::padding()
{
    QFETCH(int, length);
    QFETCH(int, added);
    const QByteArray data(length, 'x');
    const QByteArray padded = ExportService::_pad(data);
    QCOMPARE(padded.size(), length + added);
    QCOMPARE(padded.left(length), data);
    // Each added byte holds the number of bytes added, so the last byte tells how many to remove.
    // That is why there can be no padding of zero bytes.
    QCOMPARE(padded.mid(length), QByteArray(added, char(added)));
    // The cipher adds nothing beyond that padding.
    QCOMPARE(ExportService::_encryptAES(data, QStringLiteral("clave-secreta")).size(), 16 + length + added);
}

WL_TEST_GUILESS_MAIN(TestExportService)
#include "tst_export_service.moc"
