// Radio stations read from a stations list: defaults, the strict text
// rule, the keys that take any value, the song's two keys; and the
// built-in station on the deployment's radio host.

#include "config/deployment_settings.h"
#include "models/radio_station.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Every field on one line; absent optional fields are left out.
QString summary(const RadioStation& s)
{
    // These four parts are written even when empty, so a summary always starts with "id=" and is
    // itself never empty. The order is fixed here and does not follow the JSON.
    QStringList parts { "id=" + s.id(), "name=" + s.name(), "description=" + s.description(), "source=" + s.source() };
    // A field that is set but empty still shows up, as "genre=" for example, so it can be told
    // apart from an absent one.
    const auto add = [&](const char* key, const std::optional<QString>& v) {
        if (v)
            parts << QLatin1String(key) + QLatin1Char('=') + *v;
    };
    add("namesite", s.namesite());
    add("salon", s.salon());
    add("genre", s.genre());
    add("bitrate", s.bitrate());
    add("song", s.currentSong());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The parsing test runs once per table row; the built-in station test temporarily replaces
// settings that the whole process shares.
class TstRadioStation : public QObject {
    Q_OBJECT

private slots:
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // empty: the parse fails

        QTest::newRow("every key") << QByteArray(R"({"id":"r1","name":"Uno","description":"d","source":"https://s/a.mp3",)"
                                                 R"("namesite":"https://s","salon":"#uno","genre":"Pop","bitrate":"96",)"
                                                 R"("current_song":"A - B"})")
                                   << "id=r1|name=Uno|description=d|source=https://s/a.mp3|namesite=https://s|salon=#uno|"
                                      "genre=Pop|bitrate=96|song=A - B";
        // The name falls back to "Radio", but the id stays empty: it copies a name given in the
        // JSON, not the default one.
        QTest::newRow("empty object: defaults") << QByteArray("{}") << "id=|name=Radio|description=|source=";
        QTest::newRow("no id: the name") << QByteArray(R"({"name":"Uno"})") << "id=Uno|name=Uno|description=|source=";
        // A null id behaves like a missing one and takes the name, and null optional fields stay
        // out of the summary.
        QTest::newRow("null reads as absent") << QByteArray(R"({"id":null,"name":"Uno","genre":null,"current_song":null})")
                                              << "id=Uno|name=Uno|description=|source=";
        QTest::newRow("numeric id and bitrate") << QByteArray(R"({"id":7,"name":"Uno","bitrate":128})")
                                                << "id=7|name=Uno|description=|source=|bitrate=128";
        // 0.1 has no exact binary form; written with 17 significant digits it would read
        // 0.10000000000000001.
        QTest::newRow("fractional bitrate, shortest form") << QByteArray(R"({"name":"Uno","bitrate":0.1})")
                                                           << "id=Uno|name=Uno|description=|source=|bitrate=0.1";
        // Large values switch to exponent form, with an explicit plus sign.
        QTest::newRow("huge bitrate") << QByteArray(R"({"name":"Uno","bitrate":1e300})")
                                      << "id=Uno|name=Uno|description=|source=|bitrate=1e+300";
        QTest::newRow("boolean id") << QByteArray(R"({"id":true,"name":"Uno"})") << "id=true|name=Uno|description=|source=";
        QTest::newRow("current_song wins") << QByteArray(R"({"name":"Uno","current_song":"X","currentArtistSong":"Y"})")
                                           << "id=Uno|name=Uno|description=|source=|song=X";
        QTest::newRow("currentArtistSong as fallback") << QByteArray(R"({"name":"Uno","currentArtistSong":"Y"})")
                                                       << "id=Uno|name=Uno|description=|source=|song=Y";
        // Unlike id and bitrate, which accept numbers, the name has to be text, and a wrong type
        // fails the whole station instead of falling back to the default.
        QTest::newRow("numeric name fails") << QByteArray(R"({"name":5})") << QString();
        QTest::newRow("array description fails") << QByteArray(R"({"name":"Uno","description":["d"]})") << QString();
        QTest::newRow("object genre fails") << QByteArray(R"({"name":"Uno","genre":{}})") << QString();
        QTest::newRow("boolean source fails") << QByteArray(R"({"name":"Uno","source":true})") << QString();
        QTest::newRow("numeric song fails") << QByteArray(R"({"name":"Uno","current_song":3})") << QString();
        // The fallback key is checked even though current_song already supplies the song, so
        // picking the song first and skipping the other key would break this row.
        QTest::newRow("bad fallback song fails even behind a good one")
            << QByteArray(R"({"name":"Uno","current_song":"X","currentArtistSong":3})") << QString();
    }

    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Catches a typo in a row's JSON; without it the document would give an empty object,
        // which parses into a station made of defaults.
        QVERIFY(doc.isObject());
        const std::optional<RadioStation> station = RadioStation::fromJson(doc.object());
        // An empty expectation can stand for failure because no summary is empty.
        if (expected.isEmpty()) {
            // value_or gives the message something to format when there is no station, which is
            // the passing case; dereferencing the empty optional there would be undefined.
            QVERIFY2(!station, qPrintable(summary(station.value_or(RadioStation()))));
            return;
        }
        QVERIFY(station);
        QCOMPARE(summary(*station), expected);
    }

    // The built-in station follows the deployment's radio host.
    void networkStationOnTheRadioHost()
    {
        // A copy of the shared settings, kept to put back later; the changed set starts from the
        // same values, so the radio host is the one setting that differs.
        const DeploymentSettings previous = DeploymentSettings::instance();
        DeploymentSettings settings = previous;
        // Verified before setInstance, so a rejected value ends the test with the shared settings
        // untouched.
        QVERIFY(settings.set(QStringLiteral("hosts/radio"), QStringLiteral("https://radio.example.org")));
        DeploymentSettings::setInstance(settings);
        // Must run while the replaced settings are in force, since the station's addresses are
        // built from the radio host.
        const QList<RadioStation> stations = RadioStation::defaultStations();
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the example host in place for whatever runs next.
        DeploymentSettings::setInstance(previous);

        // Also guards first() below, which needs a non-empty list.
        QCOMPARE(stations.size(), 1);
        // Both the stream address and the site address have to follow the replaced host, each with
        // its own path; the remaining fields are fixed text.
        QCOMPARE(summary(stations.first()),
                 "id=tessaly1|name=Tessaly_Radio|description=Tessaly Radio - Canal #DirudozEvuze en IRC Orbelnet|"
                 "source=https://radio.example.org/listen/tessaly_radio/radio.mp3|"
                 "namesite=https://radio.example.org/public/tessaly_radio|salon=#DirudozEvuze|genre=VARIEDAD|bitrate=128");
    }
};

WL_TEST_GUILESS_MAIN(TstRadioStation)
#include "tst_radio_station.moc"
