/*
 * Tests the one-pass reader decodeStoredMessages against a slower reference that goes through
 * QJsonDocument and IRCMessage::fromJson. Hand-written documents say whether the one-pass reader
 * has to accept them, and randomly built messages are written out, read both ways and compared
 * with the originals. Lists are compared through the JSON bytes that toJson gives for each
 * message, so a difference counts if it shows up in that output. The last test goes through
 * MessagesNotifier::decodeStoredList and checks whether a list came back, how many messages it
 * holds and which comes first.
 */
#include "models/irc_message.h"
#include "models/irc_message_list_json.h"
#include "providers/messages_provider.h"
#include "test_main.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <iterator>

namespace {

// The general reading: QJsonDocument, then IRCMessage::fromJson per element.
std::optional<QList<IRCMessage>> generalDecode(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // All or nothing: a parse error, a top level that is not an array or one bad element rejects
    // the whole list. An empty array is still a success and gives an empty list, which differs
    // from nullopt.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<IRCMessage> out;
    for (const QJsonValue& v : doc.array()) {
        // toObject() turns a non-object into an empty object, so without this check `[1]` would
        // reach fromJson looking like `[{}]`.
        if (!v.isObject())
            return std::nullopt;
        auto m = IRCMessage::fromJson(v.toObject());
        if (!m)
            return std::nullopt;
        out.append(*m);
    }
    return out;
}

// One byte string per message, so a failed comparison can point at the message that differs
// instead of at one long text.
QByteArrayList dump(const QList<IRCMessage>& list)
{
    QByteArrayList out;
    for (const IRCMessage& m : list)
        out << m.toJson().toJson();
    return out;
}

// Joins the messages with bare commas and no whitespace; an empty list gives `[]`. It relies on
// writeTo appending to `out`, since the bracket and the earlier messages are already there.
QByteArray storedForm(const QList<IRCMessage>& list)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The comma goes in front of each message but the first, because JSON does not allow one
        // before the closing bracket.
        if (i)
            out += ',';
        list[i].toJson().writeTo(out);
    }
    out += ']';
    return out;
}

// One stored message with every field set, in the order toJson writes them.
QByteArray fullMessage()
{
    IRCMessage::Options o;
    o.isSystem = true;
    o.isPending = true;
    o.pendingId = QStringLiteral("p-1");
    // A negative delay, so the sign has to survive as well as the digits.
    o.delaySeconds = -30;
    o.isAction = true;
    o.messageId = QStringLiteral("srv-9");
    o.isEdited = true;
    o.editedAt = 1'700'000'000'500;
    o.replyToMessageId = QStringLiteral("srv-1");
    o.reactions = { { QStringLiteral("👍"), 3 }, { QStringLiteral("❤️"), 1 } };
    // The second reaction has an empty nick list, so an empty inner array is part of the fully
    // populated case.
    o.reactionUsers = { { QStringLiteral("👍"), { QStringLiteral("ana"), QStringLiteral("beto") } },
                        { QStringLiteral("❤️"), {} } };
    o.isPinned = true;
    // -1 here and the 0 in readBy are real values; a reader that used either one to mean "not set"
    // would lose them.
    o.pinnedAt = -1;
    o.pinnedBy = QStringLiteral("Çelia");
    // The top of the accepted time range: the "time limit" row takes the same size with a minus
    // sign, and "beyond time limit" is one more than this.
    o.expiresAt = 8'640'000'000'000'000LL;
    o.readBy = { { QStringLiteral("ana"), 1'700'000'000'001 }, { QStringLiteral("zoë"), 0 } };
    return storedForm({ IRCMessage(QStringLiteral("ana"), QStringLiteral("#canal"),
                                   QStringLiteral("hola \"mundo\"\n\ttab \\ ñ 😀"), 1'700'000'000'000, o) });
}

// A minimal message whose one value is `value` under `key` (other required
// keys filled in unless `key` is one of them).
QByteArray withValue(const char* key, const QByteArray& value)
{
    // `value` is pasted in as raw JSON text, so strings must bring their own quotes and malformed
    // text can be passed on purpose. withValue("nick", "5") gives
    // `[{"nick":5,"channel":"#c","message":"hola","timestamp":1700000000000}]`.
    QByteArray fields[4][2] = { { "nick", "\"ana\"" },
                                { "channel", "\"#c\"" },
                                { "message", "\"hola\"" },
                                { "timestamp", "1700000000000" } };
    QByteArray out = "[{";
    bool replaced = false;
    for (auto& f : fields) {
        // QByteArray compares its contents with the C string here, not the pointers. Replacing in
        // place keeps a required key from appearing twice, which would turn the row into a
        // repeated-key case.
        if (f[0] == key) {
            f[1] = value;
            replaced = true;
        }
        out += '"' + f[0] + "\":" + f[1] + ',';
    }
    if (!replaced)
        out += '"' + QByteArray(key) + "\":" + value + ',';
    // Each pair was written with a comma after it, so the last one has to go before the object is
    // closed.
    out.chop(1);
    return out + "}]";
}

// The length is drawn from 0 to maxLength code points, so empty text occurs. Code points above
// U+FFFF take two UTF-16 units, so size() can reach twice maxLength.
QString randomText(QRandomGenerator& rng, int maxLength)
{
    // Characters with a short JSON escape, plus control characters. U+0000 is left out because the
    // "escaped nul" row does not require the one-pass reader to take it, while the random test
    // requires every generated list to be taken.
    static const char16_t specials[] = { u'"', u'\\', u'/', u'\n', u'\r', u'\t', u'\b', u'\f', 0x01, 0x1f, 0x7f };
    QString s;
    const int n = int(rng.bounded(maxLength + 1));
    for (int i = 0; i < n; ++i) {
        // Out of ten draws, five give printable ASCII, one a special character, two the rest of
        // the basic plane, one an emoji and one a higher plane.
        const quint32 kind = rng.bounded(10);
        char32_t cp;
        if (kind < 5) {
            cp = char32_t(rng.bounded(0x20, 0x7f));
        } else if (kind == 5) {
            cp = specials[rng.bounded(int(std::size(specials)))];
        } else if (kind < 8) {
            // Draws again on surrogates, which UTF-8 cannot encode alone, and on noncharacters.
            // The mask finds the last two code points of a plane: both 0xFFFE & 0xFFFE and 0xFFFF
            // & 0xFFFE give 0xFFFE.
            do
                cp = char32_t(rng.bounded(0x80, 0x10000));
            while ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE);
        } else if (kind == 8) {
            cp = char32_t(rng.bounded(0x1F300, 0x1FB00)); // emoji
        } else {
            // Surrogates lie below this range, so the plane-end noncharacters are what is left to
            // avoid, for example 0x1FFFF & 0xFFFE = 0xFFFE.
            do
                cp = char32_t(rng.bounded(0x10000, 0x110000));
            while ((cp & 0xFFFE) == 0xFFFE);
        }
        s.append(QString::fromUcs4(&cp, 1));
    }
    return s;
}

// A quarter of the draws land exactly on one of the two limits, a quarter between 0 and 2e12, and
// half anywhere in the range. The limit 8.64e15 is below 2^53 (about 9.007e15), so whole values up
// to it fit a double exactly.
qint64 randomTime(QRandomGenerator& rng)
{
    constexpr qint64 max = 8'640'000'000'000'000LL;
    switch (rng.bounded(4)) {
    case 0: return rng.bounded(2) ? max : -max;
    case 1: return qint64(rng.bounded(2'000'000'000'000.0));
    default: return qint64(rng.bounded(2.0 * double(max)) - double(max));
    }
}

IRCMessage randomMessage(QRandomGenerator& rng)
{
    // True one time in three; when it is false the field keeps the default from Options, so set
    // and unset fields get mixed within one message.
    const auto maybe = [&] { return rng.bounded(3) == 0; };
    IRCMessage::Options o;
    o.isSystem = rng.bounded(2);
    o.isPending = rng.bounded(2);
    if (maybe())
        o.pendingId = randomText(rng, 12);
    // The cast spreads 32 random bits over the whole int range, negative values included.
    if (maybe())
        o.delaySeconds = int(rng.generate());
    o.isAction = rng.bounded(2);
    if (rng.bounded(4) != 0)
        o.messageId = randomText(rng, 24);
    o.isEdited = rng.bounded(2);
    if (maybe())
        o.editedAt = randomTime(rng);
    if (maybe())
        o.replyToMessageId = randomText(rng, 24);
    if (maybe()) {
        // Zero to three entries. The key text may itself be empty, so an empty reaction name is
        // tried too.
        for (int i = int(rng.bounded(4)); i > 0; --i)
            o.reactions.insert(randomText(rng, 3), int(rng.generate()));
    }
    if (maybe()) {
        for (int i = int(rng.bounded(4)); i > 0; --i) {
            QStringList nicks;
            // One nick in three is the fixed "ana", which makes repeats inside a list common; they
            // have to be kept, as in the "repeated nick in reaction users" row.
            for (int j = int(rng.bounded(5)); j > 0; --j)
                nicks << (rng.bounded(3) ? randomText(rng, 6) : QStringLiteral("ana"));
            o.reactionUsers.insert(randomText(rng, 3), nicks);
        }
    }
    o.isPinned = rng.bounded(2);
    if (maybe())
        o.pinnedAt = randomTime(rng);
    if (maybe())
        o.pinnedBy = randomText(rng, 10);
    if (maybe())
        o.expiresAt = randomTime(rng);
    if (maybe()) {
        for (int i = int(rng.bounded(4)); i > 0; --i)
            o.readBy.insert(randomText(rng, 8), randomTime(rng));
    }
    return IRCMessage(randomText(rng, 16), randomText(rng, 16), randomText(rng, 200), randomTime(rng), o);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching `_data` slot once per row
// of that table.
class TestIrcMessageListJson : public QObject {
    Q_OBJECT

private slots:
    // Whatever the one-pass reader returns must be what the general reading
    // gives; where it declines (nullopt) the general reading decides.
    // `fastTakes` marks the inputs the one-pass reader must take itself.
    void matchesGeneralReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fastTakes");

        const auto row = [](const char* name, const QByteArray& json, bool fastTakes) {
            QTest::newRow(name) << json << fastTakes;
        };

        // The stored form itself.
        row("empty list", "[]", true);
        // Uses the four whitespace characters JSON allows: space, tab, carriage return and line
        // feed.
        row("whitespace everywhere", " \r\n\t[ \n{ \"nick\" : \"a\" ,\t\"channel\":\"#c\" ,\"message\" :\"m\","
                                     "\"timestamp\": 5 } \n] \t\r\n",
            true);
        row("every field set", fullMessage(), true);
        row("required keys only", withValue("nick", "\"ana\""), true);
        // The required keys are out of order with an optional one among them, so the reader cannot
        // count on the order toJson writes.
        row("keys in another order", "[{\"timestamp\":1,\"message\":\"m\",\"readBy\":{},\"channel\":\"#c\","
                                     "\"nick\":\"n\"}]",
            true);
        // chopped(1) drops the first list's `]` and sliced(1) the second list's `[`, which leaves
        // `[{...},{...}]`.
        row("two messages", fullMessage().chopped(1) + "," + withValue("nick", "\"beto\"").sliced(1), true);
        row("nulls everywhere",
            "[{\"nick\":\"a\",\"channel\":\"#c\",\"message\":\"m\",\"timestamp\":1,\"isSystem\":null,"
            "\"isPending\":null,\"pendingId\":null,\"delaySeconds\":null,\"isAction\":null,\"messageId\":null,"
            "\"isEdited\":null,\"editedAt\":null,\"replyToMessageId\":null,\"reactions\":null,"
            "\"reactionUsers\":null,\"isPinned\":null,\"pinnedAt\":null,\"pinnedBy\":null,\"expiresAt\":null,"
            "\"readBy\":null}]",
            true);
        row("repeated nick in reaction users", withValue("reactionUsers", "{\"x\":[\"a\",\"b\",\"a\"],\"y\":[]}"),
            true);

        // Strings.
        row("simple escapes", withValue("message", "\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\""), true);
        row("unicode escapes", withValue("message", "\"\\u00e9\\u20AC\\u0001\\u001f\""), true);
        // Both halves have to be joined: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, the same emoji
        // whichever case the hex digits use.
        row("surrogate pair escape", withValue("message", "\"x\\ud83d\\ude00y\\uD83D\\uDE00\""), true);
        // The last four bytes encode U+10FFFD, the highest code point that is not a noncharacter.
        row("raw utf-8", withValue("message", "\"ñ€😀\xf4\x8f\xbf\xbd\""), true);
        row("escaped emoji reaction", withValue("reactions", "{\"\\ud83d\\udc4d\":2}"), true);
        row("lone high surrogate", withValue("message", "\"\\ud83d\""), false);
        row("high surrogate then text", withValue("message", "\"\\ud83dabcdef\""), false);
        row("lone low surrogate", withValue("message", "\"\\ude00\""), false);
        row("two high surrogates", withValue("message", "\"\\ud83d\\ud83d\""), false);
        row("escaped nul", withValue("message", "\"a\\u0000b\""), false);
        row("escaped noncharacter", withValue("message", "\"\\uffff\""), false);
        row("short unicode escape", withValue("message", "\"\\u12\""), false);
        row("bad hex", withValue("message", "\"\\u12g4\""), false);
        row("unknown escape", withValue("message", "\"\\x41\""), false);
        // The letter after `\x01` must not be a hex digit, or C++ would read it as part of the
        // escape; `z` ends it. The same goes for `\xffz` below.
        row("raw control character", withValue("message", "\"a\x01z\""), false);
        row("raw newline", withValue("message", "\"a\nz\""), false);
        row("invalid byte", withValue("message", "\"a\xffz\""), false);
        // C0 AF spells `/` (0x2F) in two bytes where one is enough, and UTF-8 allows just the
        // shortest form.
        row("overlong encoding", withValue("message", "\"\xc0\xaf\""), false);
        // The first two bytes of the three-byte `€`, with the closing quote where the third should
        // be.
        row("truncated sequence", withValue("message", "\"\xe2\x82\""), false);
        row("encoded surrogate", withValue("message", "\"\xed\xa0\x80\""), false);
        row("beyond U+10FFFF", withValue("message", "\"\xf4\x90\x80\x80\""), false);
        row("unterminated string", "[{\"nick\":\"a", false);
        row("escaped key", "[{\"ni\\u0063k\":\"a\",\"channel\":\"#c\",\"message\":\"m\",\"timestamp\":1}]", false);

        // Numbers.
        row("negative time", withValue("timestamp", "-1700000000000"), true);
        row("negative zero", withValue("timestamp", "-0"), true);
        row("exponent", withValue("timestamp", "1.7e12"), true);
        row("capital exponent with sign", withValue("timestamp", "17E+11"), true);
        row("zero fraction", withValue("timestamp", "1700000000000.000"), true);
        // 15000e-1 is 1500, a whole number, so it counts as a time; 15e-1 further down is 1.5 and
        // does not.
        row("negative exponent integral", withValue("timestamp", "15000e-1"), true);
        // 8.64e18 still fits a qint64 but is a thousand times the time limit, so an overflow check
        // alone would let it through.
        row("largest time", withValue("timestamp", "8640000000000000000"), false);
        row("time limit", withValue("editedAt", "-8640000000000000"), true);
        row("beyond time limit", withValue("editedAt", "8640000000000001"), false);
        row("fraction", withValue("timestamp", "2.5"), false);
        row("negative exponent fraction", withValue("timestamp", "15e-1"), false);
        row("huge exponent", withValue("timestamp", "1e400"), false);
        row("19 digits", withValue("timestamp", "1234567890123456789"), false);
        row("20 digits", withValue("timestamp", "12345678901234567890"), false);
        row("leading zero", withValue("timestamp", "0123"), false);
        row("plus sign", withValue("timestamp", "+5"), false);
        row("bare minus", withValue("timestamp", "-"), false);
        row("dot without digits", withValue("timestamp", "1."), false);
        row("exponent without digits", withValue("timestamp", "1e"), false);
        row("delay at int limit", withValue("delaySeconds", "-2147483648"), true);
        row("delay beyond int", withValue("delaySeconds", "2147483648"), false);
        // 4294967296 is 2^32, which would become 0 if it were cut to 32 bits.
        row("reaction beyond int", withValue("reactions", "{\"x\":4294967296}"), false);

        // Missing keys and wrong types.
        row("empty object", "[{}]", false);
        row("no timestamp", "[{\"nick\":\"a\",\"channel\":\"#c\",\"message\":\"m\"}]", false);
        row("null timestamp", withValue("timestamp", "null"), false);
        row("text timestamp", withValue("timestamp", "\"1\""), false);
        row("null nick", withValue("nick", "null"), false);
        row("number nick", withValue("nick", "5"), false);
        row("number flag", withValue("isSystem", "1"), false);
        row("text flag", withValue("isPinned", "\"true\""), false);
        row("number id", withValue("messageId", "7"), false);
        row("boolean time", withValue("pinnedAt", "true"), false);
        row("reactions as list", withValue("reactions", "[1]"), false);
        row("reaction count as text", withValue("reactions", "{\"x\":\"1\"}"), false);
        row("reaction users not a list", withValue("reactionUsers", "{\"x\":\"a\"}"), false);
        row("reaction user not text", withValue("reactionUsers", "{\"x\":[\"a\",1]}"), false);
        row("nested reaction users", withValue("reactionUsers", "{\"x\":[[\"a\"]]}"), false);
        row("read receipt as text", withValue("readBy", "{\"a\":\"1\"}"), false);
        row("read receipt object", withValue("readBy", "{\"a\":{\"b\":1}}"), false);

        // Shapes the stored form never has.
        row("unknown key", withValue("extra", "{\"deep\":[1,{\"x\":null}]}"), false);
        // The value carries a second pair with it, giving `"isSystem":true,"isSystem":false`.
        row("repeated key", withValue("isSystem", "true,\"isSystem\":false"), false);
        // The escaped and the raw thumbs-up are one key after decoding, so repeats cannot be found
        // by comparing the raw bytes.
        row("repeated reaction", withValue("reactions", "{\"\\ud83d\\udc4d\":1,\"👍\":2}"), false);
        row("deep nesting", QByteArray(2000, '[') + QByteArray(2000, ']'), false);
        row("byte order mark", "\xef\xbb\xbf[]", false);

        // Not a list of messages at all.
        row("nothing", "", false);
        row("only spaces", "   ", false);
        row("object at top", "{}", false);
        row("number in list", "[1]", false);
        row("null in list", "[null]", false);
        row("open list", "[", false);
        row("unclosed object", "[{\"nick\":\"a\"", false);
        row("trailing comma", withValue("nick", "\"a\"").chopped(1) + ",]", false);
        row("missing comma", "[{\"nick\":\"a\" \"channel\":\"#c\"}]", false);
        row("text after list", "[] x", false);
        row("second list", "[][]", false);
        // The explicit length keeps the trailing nul; built from the literal alone, the array
        // would stop there and equal the accepted `[]`.
        row("nul after list", QByteArray("[]\0", 3), false);
        row("misspelt literal", withValue("isSystem", "tru"), false);
        row("capital literal", withValue("isSystem", "True"), false);
    }

    void matchesGeneralReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fastTakes);

        const auto general = generalDecode(json);
        const auto fast = decodeStoredMessages(json);
        // A row marked false does not demand a refusal: declining passes, and so does an answer
        // equal to the general one.
        if (fastTakes)
            QVERIFY2(fast.has_value(), "the one-pass reader refused the stored form");
        // Agreement is checked in one direction. Whatever the one-pass reader accepts, the general
        // reading must accept too, with the same messages in the same order.
        if (fast) {
            QVERIFY2(general.has_value(), "the one-pass reader took what the general reading refuses");
            QCOMPARE(dump(*fast), dump(*general));
        }
    }

    // Random messages written in the stored form come back field for field,
    // the same both ways.
    void randomMessagesRoundTrip()
    {
        // A new seed on each run, printed when a message check fails; putting that number here in
        // place of the call repeats the run.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        QList<IRCMessage> messages;
        for (int i = 0; i < 2000; ++i)
            messages << randomMessage(rng);
        const QByteArray json = storedForm(messages);

        const auto fast = decodeStoredMessages(json);
        const auto general = generalDecode(json);
        QVERIFY2(fast.has_value(), qPrintable(QStringLiteral("seed %1").arg(seed)));
        QVERIFY(general.has_value());
        const QByteArrayList expected = dump(messages);
        const QByteArrayList fastDump = dump(*fast);
        const QByteArrayList generalDump = dump(*general);
        // Checked before the loop, which indexes fastDump by position in `expected`.
        QCOMPARE(fastDump.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The two readers are compared first: a failure here means they disagree, while a
            // failure in the next check means they agree but the message changed between writing
            // and reading.
            QVERIFY2(fastDump[i] == generalDump[i],
                     qPrintable(QStringLiteral("seed %1, message %2").arg(seed).arg(i)));
            QVERIFY2(fastDump[i] == expected[i], qPrintable(QStringLiteral("seed %1, message %2").arg(seed).arg(i)));
        }
    }

    // The store reads what the one-pass reader declines the general way and
    // still drops repeated messages on either way.
    void storeFallsBackAndDropsRepeats_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("expected"); // -1: nothing read

        // `a` and `b` share an id but differ in nick, text and time, so the id alone makes them
        // repeats. `c` has no id and carries an unknown key.
        const QByteArray a = "{\"nick\":\"a\",\"channel\":\"#c\",\"message\":\"m\",\"timestamp\":1,\"messageId\":\"x\"}";
        const QByteArray b = "{\"nick\":\"b\",\"channel\":\"#c\",\"message\":\"n\",\"timestamp\":2,\"messageId\":\"x\"}";
        const QByteArray c = "{\"nick\":\"c\",\"channel\":\"#c\",\"message\":\"o\",\"timestamp\":3,\"other\":1}";
        QTest::newRow("stored form, repeated id") << "[" + a + "," + b + "]" << 1;
        // `b` is dropped as a repeat of `a`, which leaves `a` and `c`.
        QTest::newRow("unknown key, repeated id") << "[" + a + "," + b + "," + c + "]" << 2;
        // The good first message is not rescued: one bad element means no list at all.
        QTest::newRow("one bad message") << "[" + a + ",{\"nick\":1}]" << -1;
        QTest::newRow("not json") << QByteArray("[{") << -1;
    }

    void storeFallsBackAndDropsRepeats()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, expected);

        const auto list = MessagesNotifier::decodeStoredList(QString::fromUtf8(json));
        // Separates "nothing read" from a list of any length, so a row expecting 0 would mean an
        // empty list that was read.
        QCOMPARE(list.has_value(), expected >= 0);
        if (list) {
            QCOMPARE(list->size(), expected);
            // Of two messages with one id, the earlier stays. first() needs a non-empty list,
            // which the size check ensures as long as rows that give a list expect at least 1.
            QCOMPARE(list->first().nick(), QStringLiteral("a"));
        }
    }
};

WL_TEST_GUILESS_MAIN(TestIrcMessageListJson)
#include "tst_irc_message_list_json.moc"
