// The settings screen's cache (the QML engine's image disk cache), the
// services that keep nothing on the desktop, and the video profile.

#include "models/user_profile.h"
#include "services/local_services.h"
#include "test_main.h"

#include <QDir>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// Puts one answer of `bytes` bytes into the disk cache over `directory`, as
// the QML engine's network access does for an image.
void cacheAnswer(const QString& directory, const QUrl& url, qsizetype bytes)
{
    // The order matters: prepare() gives a device only for metadata with a valid URL that may be
    // saved to disk, and the entry is stored only at insert(), after the body is written. The
    // cache owns the device throughout, so it is not deleted here. A failed QVERIFY returns from
    // this helper alone, and the calling test goes on.
    QNetworkDiskCache cache;
    cache.setCacheDirectory(directory);
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    QIODevice* device = cache.prepare(meta);
    QVERIFY(device);
    device->write(QByteArray(bytes, 'x'));
    cache.insert(device);
}

// Turns the callback into a return value. This relies on getCacheSize answering before it returns:
// a later answer would leave -1 here and write to a local that no longer exists.
qint64 sizeOf(CacheService& cache)
{
    qint64 size = -1;
    cache.getCacheSize([&](qint64 s) { size = s; });
    return size;
}

} // namespace

class TstLocalServices : public QObject {
    Q_OBJECT

private slots:
    void profileTakesItsCreationTime()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const UserProfile a(QStringLiteral("ana"), UserRole::user);
        // Times are compared in milliseconds, so without the pause both profiles could get the
        // same one and the strict comparison below would fail.
        QThread::msleep(5);
        const UserProfile b(QStringLiteral("ana"), UserRole::user);
        QVERIFY(a.registrationDate() >= before);
        QVERIFY(b.registrationDate() > a.registrationDate());
        QVERIFY(b.registrationDate() <= QDateTime::currentDateTimeUtc());

        // A given time must replace the creation time, not be adjusted by it.
        const QDateTime given = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        QCOMPARE(UserProfile(QStringLiteral("ana"), UserRole::ircop, { .registrationDate = given }).registrationDate(), given);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const UserProfile original(QStringLiteral("Bea"), UserRole::ircop,
                                   { .age = 31, .gender = QStringLiteral("F"), .interests = { QStringLiteral("radio") } });
        // Names a single field; the checks below show that the others, the registration date
        // included, come from the original and are not set anew.
        const UserProfile accepted = original.copyWith({ .hasAcceptedVideoTerms = true });
        QVERIFY(accepted.hasAcceptedVideoTerms());
        QCOMPARE(accepted.nick(), original.nick());
        QCOMPARE(accepted.role(), original.role());
        QCOMPARE(accepted.registrationDate(), original.registrationDate());
        QCOMPARE(accepted.gender(), original.gender());
        QCOMPARE(accepted.age(), original.age());
        QCOMPARE(accepted.interests(), original.interests());

        // A value can also be cleared.
        const UserProfile cleared = accepted.copyWith({ .age = std::optional<int> {}, .gender = std::optional<QString> {} });
        // Passing an empty optional clears the field, while leaving the field out keeps it: age
        // goes from 31 to nothing, but the accepted terms stay true.
        QCOMPARE(cleared.age(), std::nullopt);
        QCOMPARE(cleared.gender(), std::nullopt);
        QVERIFY(cleared.hasAcceptedVideoTerms());
    }

    void genderLabels_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("M") << "M"
                           << "Masculino";
        QTest::newRow("F") << "F"
                           << "Femenino";
        QTest::newRow("other") << "X"
                               << "Otro";
        // Codes are compared with case, so "m" falls to the same label as an unknown code.
        QTest::newRow("lower case is another value") << "m"
                                                     << "Otro";
    }
    void genderLabels()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QCOMPARE(UserProfile::genderLabel(stored), label);
        // No stored value gets the fallback label too; this does not depend on the row.
        QCOMPARE(UserProfile::genderLabel(std::nullopt), QStringLiteral("Otro"));
    }

    void cacheMeasuresAndClearsTheImageCache()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A subfolder that does not exist yet, unlike the temporary directory itself, so the test
        // can see whether measuring creates it.
        const QString folder = dir.filePath(QStringLiteral("images"));
        CacheService cache(folder);

        // No folder yet: nothing cached, and measuring does not create it.
        QCOMPARE(sizeOf(cache), 0);
        QVERIFY(!QDir(folder).exists());

        const QUrl avatar(QStringLiteral("https://avatar.test/a.png"));
        cacheAnswer(folder, avatar, 20'000);
        cacheAnswer(folder, QUrl(QStringLiteral("https://avatar.test/b.png")), 30'000);
        // A lower bound, because the disk cache stores metadata with each body: 20,000 + 30,000
        // bytes of content take somewhat more than 50,000 on disk.
        QVERIFY(sizeOf(cache) >= 50'000);

        // The outer optional tells whether the callback ran, the inner one whether it brought an
        // error. It is checked straight after the call, so clearing has to answer before it
        // returns.
        std::optional<std::optional<AsyncError>> cleared;
        cache.clearCache([&](std::optional<AsyncError> e) { cleared = e; });
        QVERIFY(cleared);
        QVERIFY(!cleared->has_value());
        QCOMPARE(sizeOf(cache), 0);
        // A separate cache object over the same folder confirms that the entry is gone for other
        // readers as well, not just from the size the service reports.
        QNetworkDiskCache reader;
        reader.setCacheDirectory(folder);
        // data() returns null for a URL that is not stored; otherwise the caller owns the device,
        // hence the unique_ptr.
        QVERIFY(!std::unique_ptr<QIODevice>(reader.data(avatar)));

        // The process's service works on the folder of the platform's cache.
        QCOMPARE(CacheService::instance().directory(), CacheService::defaultDirectory());
    }

    void servicesAnswerEmpty()
    {
        // Without this flag the test would pass even if the callback never ran, as the check for
        // an empty profile sits inside it.
        bool answered = false;
        VideoDatabaseService::instance().getUserProfile([&](std::optional<UserProfile> p) {
            answered = true;
            QVERIFY(!p);
        });
        QVERIFY(answered);
    }
};

WL_TEST_GUILESS_MAIN(TstLocalServices)
#include "tst_local_services.moc"
