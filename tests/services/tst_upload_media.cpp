// What an attached file is uploaded as, and the bytes of a picked file: the
// picker's own read, else the file at its path, else none.

#include "services/upload_media.h"
#include "test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

// QTest can only store a column type that the meta type system knows. This lets pickedFile_data()
// put optional bytes in its table and QFETCH take them out again. The macro has to stand at global
// scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Takes unsigned values so that bytes such as 0x89 or 0xFF can be written without a narrowing
// error. padTo is a minimum length and never cuts: four values with padTo 8 give those four bytes
// and "zzzz".
QByteArray bytesOf(std::initializer_list<unsigned char> values, qsizetype padTo = 0)
{
    QByteArray out;
    for (unsigned char v : values)
        out += char(v);
    while (out.size() < padTo)
        out += 'z';
    return out;
}

// An ISO base media header: a box size, "ftyp" and the brand.
QByteArray ftyp(const QByteArray& brand, qsizetype size = 12)
{
    // The explicit length 4 is needed because the literal starts with a zero byte, at which a
    // constructor that looks for the terminator would stop and give an empty array.
    QByteArray out = QByteArray("\0\0\0\x18", 4) + "ftyp" + brand;
    // Brings the header to the exact size asked for. A four-letter brand already makes 4 + 4 + 4 =
    // 12 bytes, so the default changes nothing, while 20 appends eight zero bytes.
    out.resize(size, '\0');
    return out;
}

// Returns an empty path when the file cannot be opened or is written short, which callers check
// before they go on. QFile closes the file on return, so the content is flushed by the time the
// path is used.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return QString();
    return path;
}

// What a read ended with.
struct Outcome {
    // Answers are counted rather than flagged, so that a second answer to the same read shows up
    // as 2.
    int calls = 0;
    std::optional<AsyncError> error;
    // Stays unset until an answer stores bytes, which keeps "no bytes" apart from "zero bytes".
    std::optional<QByteArray> bytes;
    bool tooLarge = false;
};

// Resident memory of this process, in bytes (0 where it cannot be told).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages, taken here as 4096 bytes each: 2500 pages
    // give 10,240,000 bytes. Where the file is not there, both readings of a test are 0 and their
    // difference is 0 too.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

} // namespace

// Covers three layers: choosing a type from name and bytes, reading a path on a worker with an
// optional limit, and choosing between a picker's own read and its path. The type tests are plain
// calls. The read tests start a read, check or rely on nothing having been answered yet, and then
// turn the event loop until the callback has filled in its result. kLimit is 4,194,304 bytes,
// small enough to create files around it quickly.
class TstUploadMedia : public QObject {
    Q_OBJECT

    static constexpr qint64 kLimit = 4 * 1024 * 1024;

private slots:
    // Rows that test one rule keep the others out of play. Name rows use bytes without a
    // signature, and brand rows use the name "file", which has no ending, so only the brand can
    // decide.
    void mediaType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("mimeType");
        const QByteArray plain("no signature at all here");
        // Content first, before the name.
        QTest::newRow("gif content, .mp4 name") << "clip.mp4" << QByteArray("GIF89a") << false << "image/gif";
        QTest::newRow("gif signature in 4 bytes") << "x" << QByteArray("GIF8") << false << "image/gif";
        // Only the first four bytes are the PNG signature and the rest is filler, so four matching
        // bytes decide as long as at least eight are there.
        QTest::newRow("png content, .mov name") << "a.mov" << bytesOf({ 0x89, 0x50, 0x4E, 0x47 }, 8) << false << "image/png";
        // One byte short of the eight that PNG needs, so the content does not count and the name's
        // ending gives image/gif.
        QTest::newRow("png signature in 7 bytes, .gif name") << "a.gif" << bytesOf({ 0x89, 0x50, 0x4E, 0x47 }, 7) << false << "image/gif";
        QTest::newRow("jpeg content, .webm name") << "a.webm" << bytesOf({ 0xFF, 0xD8, 0xFF }) << false << "image/jpeg";
        // JPEG takes three matching bytes. With two, the decision falls to the name, and the file
        // becomes a video.
        QTest::newRow("two jpeg bytes, .mp4 name") << "a.mp4" << bytesOf({ 0xFF, 0xD8 }) << true << "video/mp4";
        // By the name's ending.
        QTest::newRow(".mp4") << "v.mp4" << plain << true << "video/mp4";
        QTest::newRow(".webm") << "v.webm" << plain << true << "video/webm";
        QTest::newRow(".mov") << "v.mov" << plain << true << "video/quicktime";
        QTest::newRow(".MOV") << "VIDEO.MOV" << plain << true << "video/quicktime";
        QTest::newRow(".png") << "i.png" << plain << false << "image/png";
        QTest::newRow(".gif") << "i.gif" << plain << false << "image/gif";
        QTest::newRow(".webp") << "i.webp" << plain << false << "image/webp";
        QTest::newRow(".heic") << "i.heic" << plain << false << "image/heic";
        QTest::newRow(".heif") << "i.HEIF" << plain << false << "image/heic";
        QTest::newRow(".jpg") << "i.jpg" << plain << false << "image/jpeg";
        QTest::newRow(".jpeg") << "i.jpeg" << plain << false << "image/jpeg";
        // Only the last ending counts. ".txt" is not a known one, so the ".mp4" before it does not
        // make this a video and the image/jpeg fallback applies.
        QTest::newRow("ending elsewhere") << "v.mp4.txt" << plain << false << "image/jpeg";
        // Short content.
        QTest::newRow("empty") << "file" << QByteArray() << false << "image/jpeg";
        // Size, "ftyp" and brand need 12 bytes in all. With 11 the brand is incomplete and is not
        // looked at, which leaves the fallback.
        QTest::newRow("ftyp in 11 bytes") << "file" << ftyp("qt ", 11) << false << "image/jpeg";
        // ISO base media brands.
        QTest::newRow("heic brand") << "file" << ftyp("heic") << false << "image/heic";
        QTest::newRow("heix brand") << "file" << ftyp("heix") << false << "image/heic";
        QTest::newRow("mif1 brand") << "file" << ftyp("mif1") << false << "image/heic";
        QTest::newRow("HEIC brand in capitals") << "file" << ftyp("HEIC") << false << "image/heic";
        QTest::newRow("qt brand in 20 bytes") << "file" << ftyp("qt  ", 20) << true << "video/quicktime";
        QTest::newRow("mp41 brand") << "file" << ftyp("mp41") << true << "video/mp4";
        QTest::newRow("isom brand") << "file" << ftyp("isom") << true << "video/mp4";
        QTest::newRow("M4V brand") << "file" << ftyp("M4V ") << false << "image/jpeg";
        QTest::newRow("no ftyp") << "file" << plain << false << "image/jpeg";
    }
    void mediaType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isVideo);
        QFETCH(QString, mimeType);
        const UploadMediaType type = resolveUploadMediaType(name, bytes);
        QCOMPARE(type.isVideo, isVideo);
        QCOMPARE(type.mimeType, mimeType);
    }

    // A file of several read pieces, an empty file, and the failures: each
    // answers once, on a later turn of the event loop.
    void readFromPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The size, 3,145,745 bytes, is odd, so no even piece size divides it and the last piece
        // is a partial one.
        QByteArray large(3 * 1024 * 1024 + 17, '\0');
        // The pattern repeats every 251 bytes, a prime. Pieces of a power-of-two size therefore
        // never start at the same point of it, and a swapped, repeated or lost piece changes the
        // comparison.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 31 % 251);
        const QString largePath = writeFile(dir, QStringLiteral("large.bin"), large);
        const QString emptyPath = writeFile(dir, QStringLiteral("empty.bin"), QByteArray());
        QVERIFY(!largePath.isEmpty() && !emptyPath.isEmpty());

        // The answer comes after this lambda has returned, so the callback and the test share the
        // outcome. It also stays alive for a late answer if a failed check leaves the test early.
        const auto read = [](const QString& path) {
            auto outcome = std::make_shared<Outcome>();
            readBytesFromPath(path, {}, nullptr,
                              [outcome](std::optional<AsyncError> error, const QByteArray& bytes, bool tooLarge) {
                                  ++outcome->calls;
                                  outcome->error = std::move(error);
                                  outcome->bytes = bytes;
                                  outcome->tooLarge = tooLarge;
                              });
            return outcome;
        };
        const auto large1 = read(largePath);
        const auto empty = read(emptyPath);
        const auto missing = read(dir.filePath(QStringLiteral("nothing-here")));
        const auto folder = read(dir.path());
        // Checked before the event loop turns: even the missing file and the folder, which fail,
        // must not call back from inside readBytesFromPath().
        QCOMPARE(large1->calls + empty->calls + missing->calls + folder->calls, 0);

        QTRY_COMPARE(large1->calls, 1);
        QVERIFY(!large1->error);
        QVERIFY(large1->bytes == large);
        QVERIFY(!large1->tooLarge);
        QTRY_COMPARE(empty->calls, 1);
        QVERIFY(!empty->error);
        // An empty file is a success that holds zero bytes, not an error.
        QCOMPARE(empty->bytes, QByteArray());
        QTRY_COMPARE(missing->calls, 1);
        QVERIFY(missing->error);
        QTRY_COMPARE(folder->calls, 1);
        QVERIFY(folder->error);
        // One more turn of the loop gives a wrongly queued second answer the chance to arrive
        // before the count is checked again.
        QTest::qWait(0);
        QCOMPARE(large1->calls, 1);
    }

    void readStopsWithItsContext()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.bin"), QByteArray(3 * 1024 * 1024, 'a'));
        QVERIFY(!path.isEmpty());
        int calls = 0;
        auto context = std::make_unique<QObject>();
        readBytesFromPath(path, {}, context.get(), [&calls](std::optional<AsyncError>, const QByteArray&, bool) { ++calls; });
        // Gone while the worker reads: its answer is dropped.
        context.reset();
        // A missing answer cannot be waited for. The same file is read again for a living context,
        // and the arrival of that later answer marks the point at which the dropped one is
        // checked.
        QObject witness;
        bool other = false;
        readBytesFromPath(path, {}, &witness, [&other](std::optional<AsyncError>, const QByteArray&, bool) { other = true; });
        QTRY_VERIFY(other);
        QCOMPARE(calls, 0);
    }

    // What is not a regular file is refused without a read, and no read goes
    // past the limit plus one byte, also when the file grows after its size
    // was looked at. Meanwhile the event loop keeps turning and memory stays
    // where it was.
    void boundedRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<qint64>("bytes"); // how many the answer holds
        // This device never reaches an end, so reading until end of file would not return.
        QTest::newRow("/dev/zero") << "zero" << true << false << qint64(0);
        // A plain open for reading blocks on a FIFO until a writer comes. Without the refusal the
        // worker would hang and the wait for the answer would time out.
        QTest::newRow("FIFO without a writer") << "fifo" << true << false << qint64(0);
        // An answer that is too large is not an error. It carries the head of the file,
        // kReadHeadBytes long, instead of the whole content.
        QTest::newRow("grown after the size was looked at") << "grows" << false << true << kReadHeadBytes;
        QTest::newRow("over the limit by its size") << "over" << false << true << kReadHeadBytes;
        // The limit is inclusive: 4,194,304 bytes are read in full, while one byte more, in the
        // row above, is too large.
        QTest::newRow("exactly the limit") << "limit" << false << false << kLimit;
    }
    void boundedRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, failed);
        QFETCH(bool, tooLarge);
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("archivo.png"));
        if (kind == u"zero") {
            path = QStringLiteral("/dev/zero");
        } else if (kind == u"fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            QFile f(path);
            // Setting the length avoids writing megabytes of content. "grows" starts at exactly
            // kLimit, so its size passes when it is looked at and only the later read can notice
            // the growth.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(kind == u"over" ? kLimit + 1 : kLimit));
        }
        // Called on the worker after the file was opened and its size read.
        const ReadLimit limit = [kind, path](const QByteArray&) {
            if (kind == u"grows") {
                QFile f(path);
                if (f.open(QIODevice::Append))
                    f.write(QByteArray(8 * kLimit, 'x'));
            }
            return kLimit;
        };

        const qint64 before = residentBytes();
        Outcome outcome;
        QObject context;
        readBytesFromPath(path, limit, &context,
                          [&outcome](std::optional<AsyncError> error, const QByteArray& got, bool large) {
                              ++outcome.calls;
                              outcome.error = std::move(error);
                              outcome.bytes = got;
                              outcome.tooLarge = large;
                          });
        int ticks = 0;
        // A timer of interval 0 fires whenever the loop turns, so a count above 0 shows that the
        // loop was running while the answer was awaited.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(0);
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(ticks > 0);
        QCOMPARE(bool(outcome.error), failed);
        if (failed)
            QVERIFY2(outcome.error->message.contains(u"no es un archivo normal"), qPrintable(outcome.error->message));
        QCOMPARE(outcome.tooLarge, tooLarge);
        QCOMPARE(outcome.bytes.value_or(QByteArray()).size(), bytes);
        // The bound is 16 MiB. Holding on to the whole grown file, 36 MiB, would break it.
        QVERIFY(residentBytes() - before < 4 * kLimit);
    }

    // The table fixes the order of the sources: a non-empty own read, then the path, then nothing.
    // An own read that fails or comes back empty only moves on to the path.
    void pickedFile_data()
    {
        QTest::addColumn<int>("ownRead");  // 0: none, 1: fails, 2: empty, 3: gives "own"
        QTest::addColumn<QString>("path"); // "file": an existing file holding "on disk"
        QTest::addColumn<bool>("failed");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        using Bytes = std::optional<QByteArray>;
        QTest::newRow("own read") << 3 << "file" << false << Bytes("own");
        QTest::newRow("own read, no path") << 3 << "" << false << Bytes("own");
        QTest::newRow("own read fails, path") << 1 << "file" << false << Bytes("on disk");
        QTest::newRow("own read empty, path") << 2 << "file" << false << Bytes("on disk");
        QTest::newRow("no own read, path") << 0 << "file" << false << Bytes("on disk");
        // Having no source left is not a failure: the answer has neither error nor bytes. An error
        // needs a path that was given and could not be read, as in the last row.
        QTest::newRow("own read fails, no path") << 1 << "" << false << Bytes();
        QTest::newRow("own read empty, no path") << 2 << "" << false << Bytes();
        QTest::newRow("nothing at all") << 0 << "" << false << Bytes();
        QTest::newRow("own read fails, path unreadable") << 1 << "missing" << true << Bytes();
    }
    void pickedFile()
    {
        QFETCH(int, ownRead);
        QFETCH(QString, path);
        QFETCH(bool, failed);
        QFETCH(std::optional<QByteArray>, bytes);

        QTemporaryDir dir;
        const QString onDisk = writeFile(dir, QStringLiteral("picked.bin"), QByteArray("on disk"));
        QVERIFY(!onDisk.isEmpty());
        PickedFile file;
        // The table cannot know the temporary folder, so its words are turned into real paths
        // here. An empty word leaves the path unset.
        if (path == QLatin1String("file"))
            file.path = onDisk;
        else if (path == QLatin1String("missing"))
            file.path = dir.filePath(QStringLiteral("gone.bin"));
        if (ownRead != 0) {
            // Answers from inside the call, the hardest case for the check below that
            // bytesFromPlatformFile() itself never calls back before it returns.
            file.read = [ownRead](std::function<void(std::optional<QByteArray>)> answer) {
                answer(ownRead == 1 ? std::nullopt : std::optional<QByteArray>(ownRead == 2 ? QByteArray() : QByteArray("own")));
            };
        }

        Outcome outcome;
        QObject context;
        bytesFromPlatformFile(file, {}, &context,
                              [&outcome](std::optional<AsyncError> error, std::optional<QByteArray> got, bool tooLarge) {
                                  ++outcome.calls;
                                  outcome.error = std::move(error);
                                  outcome.bytes = std::move(got);
                                  outcome.tooLarge = tooLarge;
                              });
        QCOMPARE(outcome.calls, 0);
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(bool(outcome.error), failed);
        // Compares the optionals themselves, so an empty array where no bytes are expected would
        // fail.
        QCOMPARE(outcome.bytes, bytes);
    }
};

WL_TEST_GUILESS_MAIN(TstUploadMedia)
#include "tst_upload_media.moc"
