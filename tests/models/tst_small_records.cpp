/*
 * Pins down the exact JSON, the date handling, the equality and the names of the small value
 * records: message tags, custom actions and robots, the emoji configuration, nick auras and user
 * roles. Records are written to bytes, parsed again by the object helper and handed to the type's
 * fromJson, which answers with an empty optional when a key is missing or has the wrong type. The
 * image address test depends on the CDN host that initTestCase installs before any other test
 * runs.
 */
#include "models/custom_action.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"
#include "models/message_tag.h"
#include "models/nick_aura.h"
#include "models/user_role.h"
#include "test_main.h"

#include "config/deployment_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// Text that does not parse gives a null document, and an array gives one that holds no object; in
// both cases object() returns an empty QJsonObject. The "garbage" and "not an object" rows
// therefore reach fromJson as an object without keys, and are refused for what is missing.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Fixed to UTC so that expected values do not depend on the time zone of the machine running the
// tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Each call builds a separate tag with equal contents, which the equality and hash test relies on.
// The 42 milliseconds make padding visible, since they must be written as ".042".
MessageTag sampleTag(qint64 uses = 3)
{
    return MessageTag(QStringLiteral("t1"), QStringLiteral("Trabajo"), QStringLiteral("#FF5722"),
                      QStringLiteral("Cosas del curro"), utc(2024, 3, 5, 14, 7, 9, 42), uses);
}

} // namespace

class TestSmallRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DeploymentSettings settings;
        // Qt Test runs initTestCase once, ahead of the other tests, and runs none of them if it
        // fails. The address expected in emojiConfigImageAddress_data starts with this host, so
        // the two must be changed together.
        QVERIFY(settings.set(QStringLiteral("emoji/cdn_host"), QStringLiteral("https://cdn.example.test")));
        DeploymentSettings::setInstance(settings);
    }

    // --- MessageTag ---------------------------------------------------------

    void messageTagWritesKeysInOrder()
    {
        // The comparison is byte for byte, so key order and the absence of spaces are part of the
        // format. The order id, name, color is not alphabetical, which is how a plain QJsonObject
        // would write its keys.
        QCOMPARE(sampleTag().toJson().toJson(),
                 QByteArray(R"({"id":"t1","name":"Trabajo","color":"#FF5722","description":"Cosas del curro",)"
                            R"("createdAt":"2024-03-05T14:07:09.042Z","usageCount":3})"));
        // A missing description is written as null and its key stays. A zero count and zero
        // milliseconds are written out too.
        const MessageTag bare(QStringLiteral("t2"), QStringLiteral("x"), QStringLiteral("#000"), std::nullopt,
                              utc(2024, 1, 1, 0, 0, 0, 0), 0);
        QCOMPARE(bare.toJson().toJson(),
                 QByteArray(R"({"id":"t2","name":"x","color":"#000","description":null,)"
                            R"("createdAt":"2024-01-01T00:00:00.000Z","usageCount":0})"));
    }

    void createdAtIsoForm_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("iso");
        QTest::newRow("utc gets Z") << utc(2024, 3, 5, 14, 7, 9, 42) << "2024-03-05T14:07:09.042Z";
        // Local time gets no suffix, and that absence is what lets the parser bring it back as
        // local time instead of UTC.
        QTest::newRow("local has no zone")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 7), Qt::LocalTime) << "2023-12-31T23:59:58.007";
        // An offset is converted, not kept: 7200 seconds is two hours, so 12:00 becomes 10:00 with
        // a Z.
        QTest::newRow("offset written as utc")
            << QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200)
            << "2024-06-01T10:00:00.000Z";
        QTest::newRow("small year padded") << utc(987, 1, 2, 3, 4, 5, 6) << "0987-01-02T03:04:05.006Z";
    }

    void createdAtIsoForm()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, iso);
        QCOMPARE(toIso8601String(time), iso);
    }

    void createdAtParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("utc millis") << "2024-03-05T14:07:09.042Z" << true << utc(2024, 3, 5, 14, 7, 9, 42);
        // Digits past the milliseconds are cut off, not rounded: .042999 gives 42, where rounding
        // would give 43.
        QTest::newRow("micros dropped") << "2024-03-05T14:07:09.042999Z" << true << utc(2024, 3, 5, 14, 7, 9, 42);
        QTest::newRow("offset to utc") << "2024-03-05T16:07:09+02:00" << true << utc(2024, 3, 5, 14, 7, 9, 0);
        // The offset is subtracted to reach UTC, so 09:07:09 at -0500 becomes 14:07:09. It is
        // accepted without a colon as well as with one, as in the row above.
        QTest::newRow("negative compact offset") << "2024-03-05T09:07:09-0500" << true << utc(2024, 3, 5, 14, 7, 9, 0);
        QTest::newRow("local") << "2024-03-05T14:07:09.500" << true
                               << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 500), Qt::LocalTime);
        // Without a time the result is midnight, and without a zone it is local, just like the row
        // before.
        QTest::newRow("date only") << "2024-03-05" << true << QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("space separator") << "2024-03-05 14:07Z" << true << utc(2024, 3, 5, 14, 7, 0, 0);
        QTest::newRow("month 13") << "2024-13-05T14:07:09Z" << false << QDateTime();
        // Impossible dates are refused, not carried over into the next month; 2024 is a leap year,
        // but its February still ends on the 29th.
        QTest::newRow("feb 30") << "2024-02-30T00:00:00Z" << false << QDateTime();
        QTest::newRow("hour 25") << "2024-03-05T25:00:00Z" << false << QDateTime();
        QTest::newRow("words") << "ayer por la tarde" << false << QDateTime();
        QTest::newRow("empty") << "" << false << QDateTime();
        QTest::newRow("trailing junk") << "2024-03-05T14:07:09Zx" << false << QDateTime();
    }

    void createdAtParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QDateTime, expected);
        const auto parsed = parseIso8601(text);
        QCOMPARE(parsed.has_value(), valid);
        // Refused rows have no parsed value to dereference, and their expected date is only a
        // placeholder for the column.
        if (valid) {
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            // Comparing instants cannot tell UTC from local time when both name the same moment,
            // so the time specification is checked separately.
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
        }
    }

    void messageTagRoundTrips()
    {
        const MessageTag tag = sampleTag();
        const auto back = MessageTag::fromJson(object(tag.toJson().toJson()));
        QVERIFY(back);
        QCOMPARE(*back, tag);

        // Covers what sampleTag does not: a local creation time, which is written without a zone,
        // and no description. Both must survive the trip through text.
        const MessageTag local(QStringLiteral("t3"), QStringLiteral("Casa"), QStringLiteral("blue"), std::nullopt,
                               QDateTime(QDate(2024, 7, 1), QTime(8, 30, 0, 250), Qt::LocalTime), 12);
        const auto localBack = MessageTag::fromJson(object(local.toJson().toJson()));
        QVERIFY(localBack);
        QCOMPARE(*localBack, local);
        QCOMPARE(localBack->createdAt().timeSpec(), Qt::LocalTime);
        QVERIFY(!localBack->description());
    }

    void messageTagOptionalKeys()
    {
        const auto noCount = MessageTag::fromJson(
            object(R"({"id":"a","name":"b","color":"c","createdAt":"2024-01-01T00:00:00.000Z"})"));
        QVERIFY(noCount);
        QCOMPARE(noCount->usageCount(), 0);
        QVERIFY(!noCount->description());

        // An explicit null counts the same as a missing key for usageCount and description. The
        // creation time here also has no milliseconds, which fromJson accepts.
        const auto nullCount = MessageTag::fromJson(object(
            R"({"id":"a","name":"b","color":"c","description":null,"createdAt":"2024-01-01T00:00:00Z","usageCount":null})"));
        QVERIFY(nullCount);
        QCOMPARE(nullCount->usageCount(), 0);
    }

    void messageTagRejectsMalformed_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A valid creation time to splice into the rows, so that each of them has a single defect.
        // The rows that test createdAt itself leave it out.
        const QByteArray good = R"("createdAt":"2024-01-01T00:00:00Z")";
        QTest::newRow("missing id") << QByteArray(R"({"name":"b","color":"c",)" + good + "}");
        QTest::newRow("numeric name") << QByteArray(R"({"id":"a","name":5,"color":"c",)" + good + "}");
        QTest::newRow("null color") << QByteArray(R"({"id":"a","name":"b","color":null,)" + good + "}");
        QTest::newRow("missing createdAt") << QByteArray(R"({"id":"a","name":"b","color":"c"})");
        QTest::newRow("bad createdAt") << QByteArray(R"({"id":"a","name":"b","color":"c","createdAt":"pronto"})");
        QTest::newRow("numeric createdAt")
            << QByteArray(R"({"id":"a","name":"b","color":"c","createdAt":1700000000000})");
        // The description may be null or missing, but a value of another type makes the whole tag
        // invalid instead of being dropped.
        QTest::newRow("description number")
            << QByteArray(R"({"id":"a","name":"b","color":"c","description":1,)" + good + "}");
        QTest::newRow("usageCount text")
            << QByteArray(R"({"id":"a","name":"b","color":"c","usageCount":"3",)" + good + "}");
        // Counts are not coerced: 2.5 is not cut to 2, and the text "3" in the row above is not
        // read as a number.
        QTest::newRow("usageCount fraction")
            << QByteArray(R"({"id":"a","name":"b","color":"c","usageCount":2.5,)" + good + "}");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("garbage") << QByteArray("{{{ nope");
    }

    void messageTagRejectsMalformed()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!MessageTag::fromJson(object(json)));
    }

    void messageTagEqualityAndHash()
    {
        const MessageTag a = sampleTag();
        const MessageTag b = sampleTag();
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // One entry for each of the six fields: id, name, color, description, createdAt and
        // usageCount. A new field changes this number.
        QCOMPARE(a.props().size(), 6);

        const MessageTag used = a.copyWith(4);
        QCOMPARE(used.usageCount(), 4);
        QCOMPARE(used.id(), a.id());
        QCOMPARE(used.createdAt(), a.createdAt());
        QVERIFY(used != a);

        // Three tags go in and two stay: a and b are equal and hash alike, so they collapse into
        // one, while used differs by its count of 4 against 3.
        QSet<MessageTag> set { a, b, used };
        QCOMPARE(set.size(), 2);
    }

    // --- CustomAction / CustomRobot -----------------------------------------

    void customActionJson()
    {
        const CustomAction action(QStringLiteral("🎉"), QStringLiteral("Fiesta"));
        QCOMPARE(action.toJson().toJson(), QByteArray(R"({"emoji":"🎉","label":"Fiesta"})"));
        QCOMPARE(CustomAction::fromJson(object(action.toJson().toJson())), std::optional(action));
        QVERIFY(!CustomAction::fromJson(object(R"({"emoji":"🎉"})")));
        QVERIFY(!CustomAction::fromJson(object(R"({"emoji":1,"label":"x"})")));
    }

    void customRobotJson()
    {
        // A null icon is written as an empty string, while a missing host is written as null. The
        // icon is read back as empty text, which still equals the original because QString's
        // comparison treats null and empty as equal.
        const CustomRobot noHost(QStringLiteral("Vigilante"), QString());
        QCOMPARE(noHost.toJson().toJson(), QByteArray(R"({"nick":"Vigilante","icon":"","host":null})"));
        const auto back = CustomRobot::fromJson(object(noHost.toJson().toJson()));
        QVERIFY(back);
        QVERIFY(!back->host());
        QCOMPARE(*back, noHost);

        const CustomRobot withHost(QStringLiteral("Dado"), QStringLiteral("🎲"), QStringLiteral("juegos.example"));
        QCOMPARE(withHost.toJson().toJson(),
                 QByteArray(R"({"nick":"Dado","icon":"🎲","host":"juegos.example"})"));
        QCOMPARE(CustomRobot::fromJson(object(withHost.toJson().toJson())), std::optional(withHost));

        // The icon may be empty and the host key may be absent, but the icon key itself is
        // required, as the next check shows.
        QVERIFY(CustomRobot::fromJson(object(R"({"nick":"a","icon":""})")));
        QVERIFY(!CustomRobot::fromJson(object(R"({"nick":"a"})")));
        QVERIFY(!CustomRobot::fromJson(object(R"({"nick":"a","icon":"","host":5})")));
        QVERIFY(!CustomRobot::fromJson(object(R"({"icon":""})")));
    }

    // --- EmojiConfig --------------------------------------------------------

    void emojiConfigDefaultsAndCopy()
    {
        const EmojiConfig d = EmojiConfig::defaultConfig();
        QCOMPARE(d.ownerEmoji(), QStringLiteral("👑"));
        QCOMPARE(d.operatorEmoji(), QStringLiteral("⚡"));
        QCOMPARE(d.halfopEmoji(), QStringLiteral("🎵"));
        QCOMPARE(d.voiceEmoji(), QStringLiteral("⭐"));
        QCOMPARE(d.userEmoji(), QStringLiteral("👤"));
        QCOMPARE(d.robotEmoji(), QStringLiteral("🤖"));

        const EmojiConfig c = d.copyWith({ .robotEmoji = QStringLiteral("🦾") });
        QCOMPARE(c.robotEmoji(), QStringLiteral("🦾"));
        // Putting back the one changed emoji gives a value equal to the defaults, which proves
        // that copyWith left the other five alone.
        QCOMPARE(c.copyWith({ .robotEmoji = d.robotEmoji() }), d);
        QCOMPARE(d.copyWith({}), d);
    }

    void emojiConfigImageAddress_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("url");
        const QString base = QStringLiteral("https://cdn.example.test/joypixels/assets/9.0/png/unicode/64/");
        QTest::newRow("one code point") << "U+1F600" << base + "1f600.png";
        // Each code point loses its "U+" and is put in lower case, and the spaces between them
        // become hyphens, so three code points form one file name.
        QTest::newRow("sequence") << "U+1F468 U+200D U+1F4BB" << base + "1f468-200d-1f4bb.png";
        QTest::newRow("bare lower") << "1f451" << base + "1f451.png";
        QTest::newRow("mixed case prefix") << "u+2764" << base + "2764.png";
    }

    void emojiConfigImageAddress()
    {
        QFETCH(QString, code);
        QFETCH(QString, url);
        QCOMPARE(EmojiConfig::getEmojiFromUrl(code), url);
    }

    // --- NickAura / UserRole ------------------------------------------------

    void nickAuraOrderAndNames()
    {
        // The order matters as much as the names: the loop expects each aura's integer value to
        // equal its position here, so an aura inserted in the middle shifts every later one.
        const QStringList expected = QStringLiteral(
                                         "none heart kiss storm stars notes moons flowers butterflies fire airplane sunny diamond rainbow "
                                         "lightning crown clover waves snowflake sparkle paw cherry unicorn rocket cat dog fox panda penguin "
                                         "turtle dolphin octopus ladybug bee crab fish ghost alien skull devil monster wizard fairy vampire "
                                         "pumpkin zombie bat spider witch blackCat spiderweb haunted party confetti balloon gift cake cookie "
                                         "pizza candy cocktail lollipop sunflower palm cactus mushroom seedling leaf herb tulip shell whale "
                                         "shark jellyfish star comet planet ufo anchor guitar microphone drum trophy soccer basketball medal "
                                         "gamepad dice crystal candle bell key shield")
                                         .split(QLatin1Char(' '));
        QCOMPARE(expected.size(), 93);
        const auto& all = NickAura::values();
        // Both sizes are checked before the loop, which indexes the two lists up to 92; a failed
        // check leaves the test before anything is read out of range.
        QCOMPARE(int(all.size()), 93);
        QSet<QString> labels;
        for (int i = 0; i < 93; ++i) {
            QCOMPARE(all[i].name(), expected[i]);
            QCOMPARE(int(all[i]), i);
            QCOMPARE(NickAura::fromId(expected[i]), all[i]);
            QVERIFY2(!all[i].label().isEmpty(), qPrintable(expected[i]));
            QVERIFY2(all[i].color().isValid() && all[i].color().alpha() == 255, qPrintable(expected[i]));
            QCOMPARE(all[i].emoji().isEmpty(), i == 0); // only none has no ornament
            // Labels go into a set, so two auras sharing a label would leave fewer than 93 entries
            // at the end.
            labels.insert(all[i].label());
        }
        QCOMPARE(labels.size(), 93);
        QCOMPARE(NickAura(NickAura::blackCat).toString(), QStringLiteral("NickAura.blackCat"));
    }

    void nickAuraFromId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("aura");
        QTest::newRow("fire") << "fire" << int(NickAura::fire);
        QTest::newRow("last") << "shield" << int(NickAura::shield);
        // Ids match exactly, case included; whatever is not a known name falls back to none, with
        // no error reported.
        QTest::newRow("capitalised") << "Fire" << int(NickAura::none);
        QTest::newRow("empty") << "" << int(NickAura::none);
        QTest::newRow("unknown") << "sparkles" << int(NickAura::none);
        // The qualified form that toString writes is not accepted back; fromId takes the bare
        // name.
        QTest::newRow("qualified") << "NickAura.fire" << int(NickAura::none);
    }

    void nickAuraFromId()
    {
        QFETCH(QString, id);
        QFETCH(int, aura);
        QCOMPARE(int(NickAura::fromId(id)), aura);
    }

    void userRoleNames()
    {
        QCOMPARE(UserRole().toString(), QStringLiteral("UserRole.user"));
        QCOMPARE(UserRole(UserRole::ircop).toString(), QStringLiteral("UserRole.ircop"));
        QCOMPARE(UserRole(UserRole::banned).name(), QStringLiteral("banned"));
        QCOMPARE(UserRole::fromId(u"banned"), UserRole(UserRole::banned));
        // An id that matches no role gives user, the same role a default-constructed UserRole has.
        QCOMPARE(UserRole::fromId(u"Admin"), UserRole(UserRole::user));
    }
};

WL_TEST_GUILESS_MAIN(TestSmallRecords)
#include "tst_small_records.moc"
