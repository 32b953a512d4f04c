// What an attached file is uploaded as, and the bytes of a picked file: the
// picker's own read, else the file at its path, else none.

#include "services/upload_media.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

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
    QByteArray out = QByteArray("\0\0\0\x18", 4) + "ftyp" + brand;
    out.resize(size, '\0');
    return out;
}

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
    int calls = 0;
    std::optional<AsyncError> error;
    std::optional<QByteArray> bytes;
};

} // namespace

class TstUploadMedia : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("png content, .mov name") << "a.mov" << bytesOf({ 0x89, 0x50, 0x4E, 0x47 }, 8) << false << "image/png";
        QTest::newRow("png signature in 7 bytes, .gif name") << "a.gif" << bytesOf({ 0x89, 0x50, 0x4E, 0x47 }, 7) << false << "image/gif";
        QTest::newRow("jpeg content, .webm name") << "a.webm" << bytesOf({ 0xFF, 0xD8, 0xFF }) << false << "image/jpeg";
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
        QTest::newRow("ending elsewhere") << "v.mp4.txt" << plain << false << "image/jpeg";
        // Short content.
        QTest::newRow("empty") << "file" << QByteArray() << false << "image/jpeg";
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
        QByteArray large(3 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 31 % 251);
        const QString largePath = writeFile(dir, QStringLiteral("large.bin"), large);
        const QString emptyPath = writeFile(dir, QStringLiteral("empty.bin"), QByteArray());
        QVERIFY(!largePath.isEmpty() && !emptyPath.isEmpty());

        const auto read = [](const QString& path) {
            auto outcome = std::make_shared<Outcome>();
            readBytesFromPath(path, nullptr, [outcome](std::optional<AsyncError> error, const QByteArray& bytes) {
                ++outcome->calls;
                outcome->error = std::move(error);
                outcome->bytes = bytes;
            });
            return outcome;
        };
        const auto large1 = read(largePath);
        const auto empty = read(emptyPath);
        const auto missing = read(dir.filePath(QStringLiteral("nothing-here")));
        const auto folder = read(dir.path());
        QCOMPARE(large1->calls + empty->calls + missing->calls + folder->calls, 0);

        QTRY_COMPARE(large1->calls, 1);
        QVERIFY(!large1->error);
        QVERIFY(large1->bytes == large);
        QTRY_COMPARE(empty->calls, 1);
        QVERIFY(!empty->error);
        QCOMPARE(empty->bytes, QByteArray());
        QTRY_COMPARE(missing->calls, 1);
        QVERIFY(missing->error);
        QTRY_COMPARE(folder->calls, 1);
        QVERIFY(folder->error);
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
        readBytesFromPath(path, context.get(), [&calls](std::optional<AsyncError>, const QByteArray&) { ++calls; });
        QCoreApplication::processEvents(); // one piece read
        context.reset();
        QObject witness;
        bool other = false;
        readBytesFromPath(path, &witness, [&other](std::optional<AsyncError>, const QByteArray&) { other = true; });
        QTRY_VERIFY(other);
        QCOMPARE(calls, 0);
    }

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
        if (path == QLatin1String("file"))
            file.path = onDisk;
        else if (path == QLatin1String("missing"))
            file.path = dir.filePath(QStringLiteral("gone.bin"));
        if (ownRead != 0) {
            file.read = [ownRead](std::function<void(std::optional<QByteArray>)> answer) {
                answer(ownRead == 1 ? std::nullopt : std::optional<QByteArray>(ownRead == 2 ? QByteArray() : QByteArray("own")));
            };
        }

        Outcome outcome;
        QObject context;
        bytesFromPlatformFile(file, &context, [&outcome](std::optional<AsyncError> error, std::optional<QByteArray> got) {
            ++outcome.calls;
            outcome.error = std::move(error);
            outcome.bytes = std::move(got);
        });
        QCOMPARE(outcome.calls, 0);
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(bool(outcome.error), failed);
        QCOMPARE(outcome.bytes, bytes);
    }
};

QTEST_GUILESS_MAIN(TstUploadMedia)
#include "tst_upload_media.moc"
