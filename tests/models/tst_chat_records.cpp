/*
 * Builds chat records in memory, sends them through JSON text or a series of changes, and compares
 * what comes out with expected values. Message and channel-listing tests turn text into a
 * QJsonObject and hand it to a fromJson that gives either a value or an error text. Channel tests
 * start from a new IRCChannel, change it and read back its lists, with checkIndex comparing the id
 * lookup against a plain scan. No state passes from one test to the next, so they can run in any
 * order or alone.
 */
#include "models/channel_ban.h"
#include "models/channel_info.h"
#include "models/irc_channel.h"
#include "models/irc_message.h"
#include "models/prefix_model.h"
#include "models/whois_info.h"
#include "test_main.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// The order matters as much as the names: messageJsonRoundTrip compares this list with the keys as
// written, so a key that is added, dropped or moved in the written form has to be changed here
// too.
const QStringList kMessageKeys = {
    "nick",
    "channel",
    "message",
    "timestamp",
    "isSystem",
    "isPending",
    "pendingId",
    "delaySeconds",
    "isAction",
    "messageId",
    "isEdited",
    "editedAt",
    "replyToMessageId",
    "reactions",
    "reactionUsers",
    "isPinned",
    "pinnedAt",
    "pinnedBy",
    "expiresAt",
    "readBy",
};

// The odd 123 at the end makes lost precision visible: a time cut to whole seconds would come back
// as 1700000000000 and fail the comparison. The value does not fit in 32 bits, hence qint64 and
// LL.
constexpr qint64 kT0 = 1700000000123LL; // an arbitrary time in ms

// JSON text written with ' for " so that it reads well in a C++ literal.
QByteArray j(const char* text)
{
    // The replacement covers the whole text, so a literal passed here cannot hold a real
    // apostrophe. Where a test value needs one, it has to be written another way, as the topic
    // rows do with &#39;.
    return QByteArray(text).replace('\'', '"');
}

// Text that does not parse gives a null document, and object() of that, or of an array document,
// is an empty object. Bad text therefore reaches fromJson as {} and is refused there for its
// missing keys, not by the parser.
QJsonObject parseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Writes and reads back through the on-disk text.
std::optional<IRCMessage> roundTrip(const IRCMessage& m)
{
    // The first toJson() builds the ordered JSON value and the second turns it into bytes. Reading
    // back goes through QJsonObject, which does not keep the written key order, so a successful
    // round trip says nothing about order; that is checked separately.
    return IRCMessage::fromJson(parseObject(m.toJson().toJson()));
}

// Leaving out the id gives a message with no id at all, while QString("") gives one whose id is
// present but empty. Several tests depend on that difference.
IRCMessage plain(const QString& text, const std::optional<QString>& id = std::nullopt)
{
    return IRCMessage("bob", "#c", text, kT0, { .messageId = id });
}

// The fields that are stored as JSON get values unlike their defaults, and the times differ from
// one another (kT0 + 1 to kT0 + 5). A field that is dropped, or swapped with a neighbour such as
// editedAt with pinnedAt, then shows up in a comparison.
IRCMessage fullMessage()
{
    // The literal is split after \x03 because a hex escape takes in as many hex digits as follow:
    // joined up, the 0 and 4 of "04rojo" would become part of the escape. The text also carries a
    // line break and an emoji outside the 16-bit range to exercise escaping and surrogate pairs.
    return IRCMessage("Bob", "#canal", QString::fromUtf8("¡hola! \x03"
                                                         "04rojo\nsegunda línea 😀"),
                      kT0,
                      {
                          .isSystem = true,
                          .isPending = true,
                          .pendingId = "p1",
                          .delaySeconds = 5,
                          .isAction = true,
                          .messageId = "abc",
                          .isEdited = true,
                          .editedAt = kT0 + 1,
                          .replyToMessageId = "xyz",
                          .reactions = { { "👍", 2 }, { "❤", 1 } },
                          .reactionUsers = { { "👍", { "ana", "luis" } }, { "❤", { "ana" } } },
                          .isPinned = true,
                          .pinnedAt = kT0 + 2,
                          .pinnedBy = "ana",
                          .expiresAt = kT0 + 3,
                          .readBy = { { "ana", kT0 + 4 }, { "luis", kT0 + 5 } },
                      });
}

// A failing QCOMPARE returns from this helper but not from the test that called it. The test is
// marked as failed and its later lines still run, so callers must not count on equality after the
// call. The service mark is not compared here; serviceMarkIsNeverStored looks at it directly.
void compareMessages(const IRCMessage& a, const IRCMessage& b)
{
    QCOMPARE(a.nick(), b.nick());
    QCOMPARE(a.channel(), b.channel());
    QCOMPARE(a.message(), b.message());
    QCOMPARE(a.time(), b.time());
    QCOMPARE(a.isSystem(), b.isSystem());
    QCOMPARE(a.isPending(), b.isPending());
    QCOMPARE(a.pendingId(), b.pendingId());
    QCOMPARE(a.delaySeconds(), b.delaySeconds());
    QCOMPARE(a.isAction(), b.isAction());
    QCOMPARE(a.messageId(), b.messageId());
    QCOMPARE(a.isEdited(), b.isEdited());
    QCOMPARE(a.editedAt(), b.editedAt());
    QCOMPARE(a.replyToMessageId(), b.replyToMessageId());
    QCOMPARE(a.reactions(), b.reactions());
    QCOMPARE(a.reactionUsers(), b.reactionUsers());
    QCOMPARE(a.isPinned(), b.isPinned());
    QCOMPARE(a.pinnedAt(), b.pinnedAt());
    QCOMPARE(a.pinnedBy(), b.pinnedBy());
    QCOMPARE(a.expiresAt(), b.expiresAt());
    QCOMPARE(a.readBy(), b.readBy());
}

// The id index must always answer what a scan of the list answers: for
// every id held and for each of `absentToo`.
void checkIndex(const IRCChannel& ch, const QStringList& absentToo)
{
    // Maps an id to the first position that holds it. With ids x, y, x the result is x at 0 and y
    // at 1, because the second x finds 0 already stored and writes 0 again. Messages without an id
    // are skipped.
    QHash<QString, qsizetype> first;
    for (qsizetype i = 0; i < ch.messages().size(); ++i) {
        if (const auto id = ch.messages()[i].messageId())
            first.insert(*id, first.value(*id, i));
    }
    // Ids that are present must be found at their first position, even when a later message
    // repeats them.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QCOMPARE(ch.indexOfMessageId(it.key()), it.value());
    // The ids passed in may in fact be present: then their position is expected, and -1 otherwise.
    // Callers can thus hand over a whole pool of ids without knowing which ones are held at the
    // moment.
    for (const QString& id : absentToo)
        QCOMPARE(ch.indexOfMessageId(id), first.value(id, -1));
}

} // namespace

// Qt Test runs the private slots as tests. When a slot has a partner with the suffix _data, that
// one runs first to fill a table, and the test body then runs once per row. The class has no data
// members, so a row cannot see what an earlier one did.
class TestChatRecords : public QObject {
    Q_OBJECT

private slots:
    // --- IRCMessage -------------------------------------------------------------

    // The id and the text are kept as UTF-8 in one block: each reads back
    // as Qt's own UTF-8 round trip gives it, whatever it holds.
    void messageTextAndIdReadBack_data()
    {
        // Column names and types must agree with the QFETCH lines of the test, which look a column
        // up by name at run time; a mismatch is not found by the compiler.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "srv-1"
                               << "hola a todos";
        QTest::newRow("accents and emoji") << "ñ-🎉"
                                           << "¿qué tal? 💋 ok";
        // Half of a surrogate pair has no UTF-8 form, so the encoder puts a replacement in its
        // place and the original text cannot come back. The row checks that this ends in the same
        // text Qt itself produces.
        QTest::newRow("lone high surrogate") << "id" << QString(QChar(0xD83D)) + "x";
        QTest::newRow("lone low surrogate in id") << QString(QChar(0xDC00)) << "texto";
        QTest::newRow("empty text") << "m"
                                    << "";
    }
    void messageTextAndIdReadBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        const IRCMessage m("ana", "#sala", text, 1, { .messageId = id });
        // The expected value goes through UTF-8 as well instead of being the input itself; for the
        // rows with a lone surrogate the two differ.
        QCOMPARE(m.message(), QString::fromUtf8(text.toUtf8()));
        // Wrapping the expected id in an optional makes a lost id fail, which a comparison with
        // plain text could hide when the id is empty.
        QCOMPARE(m.messageId(), std::optional<QString>(QString::fromUtf8(id.toUtf8())));
    }

    void messageJsonRoundTrip_data()
    {
        // The message itself is the column type, so a row can state any mix of fields without a
        // column for each one.
        QTest::addColumn<IRCMessage>("message");
        QTest::newRow("every field set") << fullMessage();
        QTest::newRow("only the required fields") << IRCMessage("ana", "luis", "hola", kT0);
        // The id must be written as "" and not as null, otherwise it would come back as no id and
        // the field comparison would fail.
        QTest::newRow("empty id is kept apart from no id") << plain("x", QString(""));
        // Exactly one day before the epoch, with empty text: a negative time and an empty message
        // are both valid content.
        QTest::newRow("time before the epoch") << IRCMessage("a", "#c", "", -86400000);
        // This is 100,000,000 days of 86,400,000 ms, the same limit that JavaScript dates have. It
        // lies below 2^53, so even a JSON number held as a double keeps it exact. One more
        // millisecond is refused, as a row of messageFromJsonRejects shows.
        QTest::newRow("latest representable time") << IRCMessage("a", "#c", "m", 8640000000000000LL);
    }

    void messageJsonRoundTrip()
    {
        QFETCH(IRCMessage, message);
        const QByteArray text = message.toJson().toJson();

        // All 20 keys, always, in their fixed order.
        const OrderedJson written = message.toJson();
        // Has to pass before the loop, which dereferences members() without a check of its own.
        QVERIFY(written.isObject());
        QStringList keys;
        for (const auto& [key, value] : *written.members())
            keys << key;
        // One list comparison covers the number of keys, their names and their order.
        QCOMPARE(keys, kMessageKeys);

        const auto back = roundTrip(message);
        // Ends the test here if reading failed, since the next lines dereference the optional.
        QVERIFY(back.has_value());
        compareMessages(*back, message);
        // Writing again gives the same text: nothing drifts between versions.
        QCOMPARE(back->toJson().toJson(), text);
    }

    void messageJsonWrittenForm()
    {
        // The round trip alone would also pass if writer and reader shared the same odd form. Here
        // the text is read with Qt's own JSON classes instead. toInteger() falls back to 0 for
        // anything that is not a whole number, so a time written as text would fail.
        const QJsonObject o = parseObject(fullMessage().toJson().toJson());
        QCOMPARE(o.value("timestamp").toInteger(), kT0);
        QCOMPARE(o.value("editedAt").toInteger(), kT0 + 1);
        QCOMPARE(o.value("readBy").toObject().value("luis").toInteger(), kT0 + 5);
        QCOMPARE(o.value("reactionUsers").toObject().value("👍").toArray(), QJsonArray({ "ana", "luis" }));
        QCOMPARE(o.value("reactions").toObject().value("👍").toInteger(), 2);

        const QJsonObject bare = parseObject(IRCMessage("a", "#c", "m", kT0).toJson().toJson());
        // An absent key gives an undefined value, for which isNull() is false. The check therefore
        // proves that the unset fields are written out as null and not left out.
        for (const char* key : { "pendingId", "delaySeconds", "messageId", "editedAt", "replyToMessageId", "pinnedAt",
                                 "pinnedBy", "expiresAt" })
            QVERIFY2(bare.value(key).isNull(), key);
        QCOMPARE(bare.value("reactions").toObject(), QJsonObject());
        // Compared as a JSON value and not through toBool(), so that null or a missing key does
        // not pass for false.
        QCOMPARE(bare.value("isPinned"), QJsonValue(false));
    }

    void messageFromJsonDefaults_data()
    {
        // The three rows differ in their text but must give the same message: an optional key may
        // be missing or null with the same effect, and keys that are not known do no harm.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("only the four required keys")
            << j("{'nick':'a','channel':'#c','message':'m','timestamp':5}");
        QTest::newRow("optional keys null")
            << j("{'nick':'a','channel':'#c','message':'m','timestamp':5,'isSystem':null,"
                 "'isPending':null,'pendingId':null,'delaySeconds':null,'isAction':null,"
                 "'messageId':null,'isEdited':null,'editedAt':null,'replyToMessageId':null,"
                 "'reactions':null,'reactionUsers':null,'isPinned':null,'pinnedAt':null,"
                 "'pinnedBy':null,'expiresAt':null,'readBy':null}");
        QTest::newRow("unknown keys ignored")
            << j("{'nick':'a','channel':'#c','message':'m','timestamp':5,'avatar':{'x':1},'v':2}");
    }

    void messageFromJsonDefaults()
    {
        QFETCH(QByteArray, json);
        const auto m = IRCMessage::fromJson(parseObject(json));
        QVERIFY(m.has_value());
        // The expected message is built without options, which ties the defaults of the reader to
        // those of the constructor.
        compareMessages(*m, IRCMessage("a", "#c", "m", 5));
        // The comparison above would also pass if both sides had the same wrong default, so the
        // defaults are stated outright here.
        QVERIFY(!m->isSystem() && !m->isPending() && !m->isAction() && !m->isEdited() && !m->isPinned());
        QVERIFY(!m->messageId() && !m->pendingId() && !m->delaySeconds() && !m->expiresAt());
        QVERIFY(m->reactions().isEmpty() && m->reactionUsers().isEmpty() && m->readBy().isEmpty());
    }

    void messageFromJsonRepeatedReactionNick()
    {
        const auto m = IRCMessage::fromJson(parseObject(
            j("{'nick':'a','channel':'#c','message':'m','timestamp':5,'reactionUsers':{'👍':['ana','luis','ana']}}")));
        QVERIFY(m.has_value());
        // The second "ana" is dropped and the order of first appearance stays, so three entries
        // become two.
        QCOMPARE(m->reactionUsers().value("👍"), QStringList({ "ana", "luis" }));
    }

    void messageFromJsonRejects_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Three valid required keys without braces. A row adds its own part after them, so the
        // added part is the one thing that can cause the refusal.
        const QByteArray head = j("'nick':'a','channel':'#c','message':'m'");
        auto row = [&](const char* name, const QByteArray& rest) {
            QTest::newRow(name) << QByteArray("{" + head + "," + rest + "}");
        };
        // Cut off inside a literal, this text cannot be parsed and arrives at fromJson as an empty
        // object, like the two rows after it.
        QTest::newRow("garbage text") << QByteArray("{\"nick\": tru");
        QTest::newRow("array document") << j("[{'nick':'a'}]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("nick missing") << j("{'channel':'#c','message':'m','timestamp':5}");
        QTest::newRow("nick not text") << j("{'nick':7,'channel':'#c','message':'m','timestamp':5}");
        QTest::newRow("channel null") << j("{'nick':'a','channel':null,'message':'m','timestamp':5}");
        // Uses the common part with nothing added, so the other three required keys are there and
        // the time alone is absent.
        QTest::newRow("timestamp missing") << QByteArray("{" + head + "}");
        row("timestamp null", j("'timestamp':null"));
        row("timestamp text", j("'timestamp':'1700000000000'"));
        // A JSON number, yet not a whole one: it must be refused, not rounded to 1 or 2.
        row("timestamp fractional", j("'timestamp':1.5"));
        // One millisecond past the latest time that messageJsonRoundTrip accepts; together the two
        // rows fix the boundary exactly.
        row("timestamp beyond the date range", j("'timestamp':8640000000000001"));
        row("timestamp far before the epoch", j("'timestamp':-8640000000000001"));
        row("isSystem text", j("'timestamp':5,'isSystem':'true'"));
        row("pendingId number", j("'timestamp':5,'pendingId':3"));
        row("delaySeconds text", j("'timestamp':5,'delaySeconds':'5'"));
        // A whole number, but far above 2147483647, the largest 32-bit int. It must be refused and
        // not wrapped round to some other delay.
        row("delaySeconds beyond int", j("'timestamp':5,'delaySeconds':99999999999"));
        row("messageId object", j("'timestamp':5,'messageId':{}"));
        row("editedAt fractional", j("'timestamp':5,'editedAt':2.25"));
        row("reactions array", j("'timestamp':5,'reactions':[1]"));
        row("reaction count not an integer", j("'timestamp':5,'reactions':{'x':'2'}"));
        row("reactionUsers value not an array", j("'timestamp':5,'reactionUsers':{'x':'ana'}"));
        row("reactionUsers nick not text", j("'timestamp':5,'reactionUsers':{'x':['ana',1]}"));
        // Far outside what a 64-bit integer can hold, so the range has to be tested while the
        // value is still a double; converting first would be undefined in C++.
        row("pinnedAt out of range", j("'timestamp':5,'pinnedAt':1e300"));
        row("readBy time text", j("'timestamp':5,'readBy':{'ana':'ayer'}"));
        row("expiresAt bool", j("'timestamp':5,'expiresAt':true"));
    }

    void messageFromJsonRejects()
    {
        QFETCH(QByteArray, json);
        QString error;
        const auto m = IRCMessage::fromJson(parseObject(json), &error);
        // Both halves of the contract are checked: no message comes back, and the caller gets a
        // text that says why.
        QVERIFY(!m.has_value());
        QVERIFY(!error.isEmpty());
    }

    void generateMessageId()
    {
        // The anchors make the whole id match, so nothing may come before or after the two
        // numbers. The first group is a time in milliseconds and the second one in microseconds.
        static const QRegularExpression shape("^msg_(\\d+)_(\\d+)$");
        const QString id = IRCMessage::generateMessageId();
        const auto match = shape.match(id);
        QVERIFY2(match.hasMatch(), qPrintable(id));
        const qint64 ms = match.captured(1).toLongLong();
        const qint64 us = match.captured(2).toLongLong();
        // Allows five seconds between making the id and reading the clock here, so a slow machine
        // does not fail the test.
        QVERIFY(qAbs(ms - QDateTime::currentMSecsSinceEpoch()) < 5000);
        // The microsecond reading is taken after the millisecond one.
        QVERIFY(us >= ms * 1000);
        // The two readings may lie up to one second apart. For a first number of 5, the second has
        // to be from 5000 up to but not including 1005000.
        QVERIFY(us < (ms + 1000) * 1000);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const IRCMessage base = fullMessage();
        const IRCMessage edited = base.copyWith({ .message = "nuevo" });
        QCOMPARE(edited.message(), QString("nuevo"));
        // copyWith returns a new message; the one it was called on must still hold its old text.
        QCOMPARE(base.message(), fullMessage().message());
        IRCMessage expected("Bob", "#canal", "nuevo", kT0, base.options());
        compareMessages(edited, expected);

        // An absent (null) value keeps the current one.
        QCOMPARE(base.copyWith({ .messageId = std::nullopt }).messageId(), QString("abc"));

        // The base has its three flags here set to true, so passing false shows that false counts
        // as a given value and is not mistaken for "keep the current one".
        const IRCMessage changed = base.copyWith({
            .isPending = false,
            .delaySeconds = 9,
            .messageId = "srv1",
            .isEdited = false,
            .editedAt = 11,
            .reactions = IRCMessage::ReactionCounts { { "x", 1 } },
            .reactionUsers = IRCMessage::ReactionUsers { { "x", { "zoe", "zoe" } } },
            .isPinned = false,
            .pinnedAt = 12,
            .pinnedBy = "zoe",
            .expiresAt = 13,
            .readBy = IRCMessage::ReadReceipts { { "zoe", 14 } },
        });
        // Starting from the options of the base leaves the fields not named in the copyWith call,
        // such as pendingId and replyToMessageId, at their old values. The comparison then also
        // proves that those were left alone.
        auto o = base.options();
        o.isPending = false;
        o.delaySeconds = 9;
        o.messageId = "srv1";
        o.isEdited = false;
        o.editedAt = 11;
        o.reactions = { { "x", 1 } };
        o.reactionUsers = { { "x", { "zoe" } } }; // a set: repeats collapse
        o.isPinned = false;
        o.pinnedAt = 12;
        o.pinnedBy = "zoe";
        o.expiresAt = 13;
        o.readBy = { { "zoe", 14 } };
        compareMessages(changed, IRCMessage("Bob", "#canal", base.message(), kT0, o));
    }

    // Whether a line came from a network service is the engine's word on
    // the live line: copies, edits and options() keep it, the stored form
    // has no such key, and a line read back is never a service's.
    void serviceMarkIsNeverStored()
    {
        const IRCMessage live("nick", "nick", "Tu nick está registrado", kT0, { .messageId = "s1", .isFromService = true });
        QVERIFY(live.isFromService());
        // Editing and pinning build a new message, which must carry the mark over although neither
        // call names it.
        QVERIFY(live.copyWith({ .message = "otro", .isPinned = true }).isFromService());
        // Rebuilding from the parts is how fields are cleared (see
        // optionsClearWhatCopyWithCannot), so the options have to carry the mark as well.
        QVERIFY(IRCMessage(live.nick(), live.channel(), live.message(), live.time(), live.options()).isFromService());
        QVERIFY(!plain("m", "id1").isFromService());
        // Two messages that differ in the mark alone must give the same text, byte for byte.
        QCOMPARE(live.toJson().toJson(), IRCMessage("nick", "nick", "Tu nick está registrado", kT0, { .messageId = "s1" }).toJson().toJson());
        const auto back = roundTrip(live);
        QVERIFY(back.has_value());
        QVERIFY(!back->isFromService());
    }

    void optionsClearWhatCopyWithCannot()
    {
        // Unpinning must clear pinnedAt/pinnedBy: rebuild from options().
        const IRCMessage pinned = plain("m", "id1").copyWith({ .isPinned = true, .pinnedAt = 7, .pinnedBy = "ana" });
        // copyWith reads a null as "keep", so it has no way to empty a field. A full set of
        // options passed to the constructor does, because there a null means that the field is
        // unset.
        auto o = pinned.options();
        o.isPinned = false;
        o.pinnedAt.reset();
        o.pinnedBy.reset();
        const IRCMessage unpinned(pinned.nick(), pinned.channel(), pinned.message(), pinned.time(), o);
        QVERIFY(!unpinned.isPinned() && !unpinned.pinnedAt() && !unpinned.pinnedBy());
        // After unpinning, the message must equal one that was never pinned, both in its fields
        // and in the text that would be stored.
        compareMessages(unpinned, plain("m", "id1"));
        QCOMPARE(unpinned.toJson().toJson(), plain("m", "id1").toJson().toJson());
    }

    void toStringForm_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sent") << false << "[#c] <bob> hola";
        QTest::newRow("pending") << true << "[#c] <bob> hola [PENDIENTE]";
    }

    void toStringForm()
    {
        QFETCH(bool, pending);
        QFETCH(QString, expected);
        // The time is not part of the text form, and the pending marker follows after a space and
        // only while the message is pending.
        QCOMPARE(IRCMessage("bob", "#c", "hola", kT0, { .isPending = pending }).toString(), expected);
    }

    // --- IRCChannel: messages -------------------------------------------------------

    void capKeepsNewestThousand()
    {
        // The loop runs to 1000 inclusive and so adds 1001 messages, one more than fit. The last
        // add pushes out "0", which leaves "1" in front and "1000" at the end.
        IRCChannel ch("#c");
        QStringList ids;
        for (int i = 0; i <= 1000; ++i) {
            ids << QString("id%1").arg(i);
            QVERIFY(ch.addMessage(plain(QString::number(i), ids.last())));
        }
        QCOMPARE(ch.messages().size(), 1000);
        QCOMPARE(ch.messages().first().message(), QString("1"));
        QCOMPARE(ch.messages().last().message(), QString("1000"));
        // After a drop at the front the remaining positions move down by one: id1 was at 1 and is
        // now at 0, id1000 is at 999. An index that kept the old positions would be off by one
        // here.
        QCOMPARE(ch.indexOfMessageId("id0"), -1);
        QCOMPARE(ch.indexOfMessageId("id1"), 0);
        QCOMPARE(ch.indexOfMessageId("id1000"), 999);
        // The dropped id no longer blocks a new message with it.
        QVERIFY(ch.addMessage(plain("again", "id0")));
        // The channel was full, so taking in the new id0 pushed out the oldest message, which was
        // id1.
        QCOMPARE(ch.indexOfMessageId("id1"), -1);
        QCOMPARE(ch.indexOfMessageId("id0"), 999);
        checkIndex(ch, ids);
    }

    void duplicates_data()
    {
        QTest::addColumn<QList<IRCMessage>>("adds");
        QTest::addColumn<QStringList>("kept"); // texts, in order
        // The id alone decides. The first message stays as it was, and the later one is refused
        // instead of updating it.
        QTest::newRow("same id, other text, time and sender")
            << QList<IRCMessage> { plain("a", "x"), IRCMessage("zoe", "#c", "b", kT0 + 9, { .messageId = "x" }) }
            << QStringList { "a" };
        QTest::newRow("no ids, same text") << QList<IRCMessage> { plain("a"), plain("a") } << QStringList { "a", "a" };
        QTest::newRow("message without id does not block one with id")
            << QList<IRCMessage> { plain("a"), plain("b", "x"), plain("c", "x") } << QStringList { "a", "b" };
        // An empty id is kept on the message but is not used to detect repeats, so both messages
        // stay.
        QTest::newRow("empty ids identify nothing")
            << QList<IRCMessage> { plain("a", QString("")), plain("b", QString("")) } << QStringList { "a", "b" };
    }

    void duplicates()
    {
        QFETCH(QList<IRCMessage>, adds);
        QFETCH(QStringList, kept);
        IRCChannel ch("#c");
        // The return value is ignored on purpose here: the texts left in the list show which
        // messages were taken.
        for (const IRCMessage& m : adds)
            ch.addMessage(m);
        QStringList texts;
        for (const IRCMessage& m : ch.messages())
            texts << m.message();
        QCOMPARE(texts, kept);
    }

    void idIndexFollowsEveryChange()
    {
        // Random changes against a scan of the list; ids come from a small
        // pool so that repeats (through replace and setMessages) happen.
        QRandomGenerator rng(20240601);
        QStringList pool;
        for (int i = 0; i < 40; ++i)
            pool << QString("m%1").arg(i);
        IRCChannel ch("#c");
        int counter = 0;
        // About one message in ten has no id. The others draw from the 40 ids of the pool, and the
        // bound of 40 has to match its size. The counter gives these messages different texts.
        auto randomMessage = [&] {
            const int r = int(rng.bounded(10));
            const std::optional<QString> id = r == 0 ? std::nullopt : std::optional<QString>(pool[rng.bounded(40)]);
            return plain(QString::number(counter++), id);
        };
        for (int step = 0; step < 1500; ++step) {
            // Out of 100: 70 add, 12 replace, 10 remove, 4 set a whole list, 2 add a long run and
            // 2 clear. While the list is empty, replace and remove have nothing to act on and fall
            // through to setting a whole list, which fills it again.
            const int op = int(rng.bounded(100));
            const qsizetype n = ch.messages().size();
            if (op < 70) {
                ch.addMessage(randomMessage());
            } else if (op < 82 && n > 0) {
                // A replacement may bring in an id that another message already has. The index
                // must then still name the first of them.
                QVERIFY(ch.replaceMessage(rng.bounded(int(n)), randomMessage()));
            } else if (op < 92 && n > 0) {
                // The front and the back are picked as often as a random place, since removing at
                // the front shifts the remaining positions and removing at the back shifts none.
                const int pick = int(rng.bounded(3));
                QVERIFY(ch.removeMessageAt(pick == 0 ? 0 : pick == 1 ? n - 1
                                                                     : rng.bounded(int(n))));
            } else if (op < 96) {
                // Thirty draws from forty ids will usually contain repeats, so the index is
                // rebuilt from a list that adding one by one would not produce.
                QList<IRCMessage> list;
                for (int i = 0; i < 30; ++i)
                    list << randomMessage();
                ch.setMessages(list);
            } else if (op < 98) {
                // A long run through the cap, with repeats present.
                for (int i = 0; i < 1100; ++i)
                    ch.addMessage(plain("bulk", QString("bulk%1_%2").arg(step).arg(i)));
            } else {
                // Afterwards the ids of the pool must all give -1; an entry left in the index
                // would be found by the check below.
                ch.clearMessages();
            }
            // The size limit is checked for numbers below 92, which covers adding, replacing and
            // removing; setting a list, the long run and clearing are exempt.
            QVERIFY(ch.messages().size() <= IRCChannel::kMaxMessages || op >= 92);
            checkIndex(ch, pool);
            // The comparisons inside checkIndex return from that helper alone. Without this check
            // the loop would go on with a wrong index and the step that broke it would not be
            // named.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("index wrong after step %1 (op %2)").arg(step).arg(op)));
        }
    }

    void replaceAndRemoveOutOfRange()
    {
        IRCChannel ch("#c");
        ch.addMessage(plain("a", "x"));
        // Index 1 is one past the end of a list of one, the nearest invalid value; -1 tests the
        // other side. These calls report false and leave both the list and the index as they were.
        QVERIFY(!ch.replaceMessage(1, plain("b")));
        QVERIFY(!ch.replaceMessage(-1, plain("b")));
        QVERIFY(!ch.removeMessageAt(1));
        QCOMPARE(ch.messages().size(), 1);
        QCOMPARE(ch.indexOfMessageId("x"), 0);
    }

    void copyIsIndependent()
    {
        // The channel gets options, a user with a prefix and a message before it is copied, so
        // that the parts changed later already hold something worth keeping, apart from the modes.
        IRCChannel ch("#c", { .topic = "t", .key = "k", .limit = 5 });
        ch.addUser("bob", "h", "@");
        ch.addMessage(plain("a", "x"));
        IRCChannel snapshot = ch.copy();
        // The changes are made to the original after the copy was taken. If the two shared a list,
        // an index or a mode set, the change would show in the snapshot.
        ch.addMessage(plain("b", "y"));
        ch.removeUser("bob");
        ch.addChannelMode("n");
        QCOMPARE(snapshot.messages().size(), 1);
        QCOMPARE(snapshot.indexOfMessageId("y"), -1);
        QCOMPARE(snapshot.users(), QStringList { "bob" });
        QCOMPARE(snapshot.getUserMode("bob"), QString("@"));
        QVERIFY(snapshot.channelModes().isEmpty());
        QCOMPARE(snapshot.topic(), QString("t"));
        QCOMPARE(snapshot.key(), QString("k"));
        QCOMPARE(snapshot.limit(), 5);
        // Confirms that the original did take in the message; otherwise its absence from the
        // snapshot would prove nothing.
        QCOMPARE(ch.indexOfMessageId("y"), 1);
    }

    // --- IRCChannel: users ----------------------------------------------------------

    void userBookkeeping()
    {
        IRCChannel ch("#c");
        // addUser returns the nick as it is stored, which for a user already listed is the older
        // spelling and not the one just passed.
        QCOMPARE(ch.addUser("bob"), QString("bob"));
        ch.addUser("ana", "ana.host", "+");

        // Bob with a host: bob keeps his place and spelling, gets the host.
        QCOMPARE(ch.addUser("Bob", "bob.host"), QString("bob"));
        QCOMPARE(ch.users(), QStringList({ "bob", "ana" }));
        QCOMPARE(ch.userHost("BOB"), QString("bob.host"));
        // The maps use the stored spelling as key, even when the host arrived with another one.
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        QCOMPARE(ch.userHosts(), (QHash<QString, QString> { { "bob", "bob.host" }, { "ana", "ana.host" } }));

        // Neither host nor mode: nothing changes.
        ch.addUser("BOB");
        QCOMPARE(ch.users(), QStringList({ "bob", "ana" }));
        QCOMPARE(ch.userHost("bob"), QString("bob.host"));
        QVERIFY(!ch.getUserMode("bob"));

        ch.addUser("BOB", std::nullopt, "@");
        // Single lookups ignore case, so BOB finds the prefix held by bob.
        QCOMPARE(ch.getUserMode("BOB"), QString("@"));
        QCOMPARE(ch.userModes(), (QHash<QString, QString> { { "bob", "@" }, { "ana", "+" } }));
        QCOMPARE(ch.storedNick("BoB"), QString("bob"));

        // Removing BOB takes bob with his host and mode.
        QVERIFY(ch.removeUser("BOB"));
        QCOMPARE(ch.users(), QStringList({ "ana" }));
        QVERIFY(!ch.userHost("bob") && !ch.getUserMode("bob") && !ch.hasUser("bob"));
        // Looks in the full maps as well, where an entry left behind for an unlisted nick would
        // show even if the single lookups hid it.
        QVERIFY(!ch.userHosts().contains("bob") && !ch.userModes().contains("bob"));
        // A nick that is not listed: nothing happens.
        QVERIFY(!ch.removeUser("zoe"));
        QCOMPARE(ch.users(), QStringList({ "ana" }));

        // Back again: a new entry at the end, with nothing from before.
        ch.addUser("BOB");
        QCOMPARE(ch.users(), QStringList({ "ana", "BOB" }));
        // If the host from before the removal were still stored under the folded nick, it would
        // attach itself to the new entry here.
        QVERIFY(!ch.userHost("bob"));
    }

    void renameUser_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("hostOfTo");
        QTest::addColumn<QString>("prefixesOfTo");
        // The old nick is given as BOB to show that it is found whatever its case.
        QTest::newRow("new nick goes to the end with host and prefixes")
            << "BOB"
            << "robert" << true << QStringList { "ana", "zoe", "robert" } << "b.host"
            << "@+";
        // Although old and new nick are equal when case is ignored, this is not skipped: the entry
        // moves to the end with its new spelling, host and prefixes.
        QTest::newRow("case change is a rename")
            << "bob"
            << "Bob" << true << QStringList { "ana", "zoe", "Bob" } << "b.host"
            << "@+";
        // The list shrinks from three to two. The entry of zoe keeps its place and spelling but
        // takes the host and prefixes of bob; a second entry for the same nick would break lookups
        // that ignore case.
        QTest::newRow("onto a listed nick: that entry stays and takes over")
            << "bob"
            << "ZOE" << true << QStringList { "ana", "zoe" } << "b.host"
            << "@+";
        QTest::newRow("unknown old nick changes nothing")
            << "nadie"
            << "otro" << false << QStringList { "ana", "bob", "zoe" } << ""
            << "";
    }

    void renameUser()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, found);
        QFETCH(QStringList, users);
        QFETCH(QString, hostOfTo);
        QFETCH(QString, prefixesOfTo);
        IRCChannel ch("#c");
        ch.addUser("ana");
        // Given as "+@", the prefixes are stored by rank, so the rows expect "@+" after the
        // rename.
        ch.addUser("bob", "b.host", "+@");
        ch.addUser("zoe");
        QCOMPARE(ch.renameUser(from, to), found);
        QCOMPARE(ch.users(), users);
        // A user without a host gives an empty string here, which is what the row for the unknown
        // nick expects.
        QCOMPARE(ch.userHost(to).value_or(QString()), hostOfTo);
        QCOMPARE(ch.userPrefixes(to), prefixesOfTo);
    }

    void memberPrefixes_data()
    {
        QTest::addColumn<QString>("given");    // mode given to addUser
        QTest::addColumn<QString>("add");      // prefix characters added one by one
        QTest::addColumn<QString>("remove");   // then removed one by one
        QTest::addColumn<QString>("prefixes"); // all held, highest first
        QTest::addColumn<QString>("shown");    // getUserMode, "" for none
        // The prefixes held and the one shown are separate things: voice is remembered under op
        // although it is not displayed.
        QTest::newRow("op then voice shows op") << "@"
                                                << "+"
                                                << ""
                                                << "@+"
                                                << "@";
        QTest::newRow("voice then op shows op") << "+"
                                                << "@"
                                                << ""
                                                << "@+"
                                                << "@";
        // This is why the lower prefix has to be kept: once op is taken away, voice comes up again
        // without being granted anew.
        QTest::newRow("deop keeps voice") << "@"
                                          << "+"
                                          << "@"
                                          << "+"
                                          << "+";
        // A text with several prefixes is sorted by rank and not kept as given: ~ comes first,
        // then %, then +.
        QTest::newRow("mode text is ranked") << "+~%"
                                             << ""
                                             << ""
                                             << "~%+"
                                             << "~";
        QTest::newRow("repeated prefix counted once") << "@@"
                                                      << "@"
                                                      << ""
                                                      << "@"
                                                      << "@";
        QTest::newRow("removing an unheld prefix") << "%"
                                                   << ""
                                                   << "@"
                                                   << "%"
                                                   << "%";
        QTest::newRow("empty mode clears") << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "";
        // A character outside the model is kept and placed after the known ones, so voice is the
        // one shown.
        QTest::newRow("unknown prefix ranks last") << "!"
                                                   << "+"
                                                   << ""
                                                   << "+!"
                                                   << "+";
    }

    void memberPrefixes()
    {
        QFETCH(QString, given);
        QFETCH(QString, add);
        QFETCH(QString, remove);
        QFETCH(QString, prefixes);
        QFETCH(QString, shown);
        IRCChannel ch("#c");
        ch.addUser("Bob", std::nullopt, given);
        // Adding, removing and reading use different spellings of the nick stored as Bob, so the
        // row also checks that prefixes are found whatever the case.
        for (QChar c : add)
            ch.addUserPrefix("bob", c);
        for (QChar c : remove)
            ch.removeUserPrefix("BOB", c);
        QCOMPARE(ch.userPrefixes("bob"), prefixes);
        QCOMPARE(ch.getUserMode("bOB").value_or(QString()), shown);
        // The full map is read with the stored spelling. For a user without prefixes the lookup
        // gives an empty string, which fits the rows that show nothing.
        QCOMPARE(ch.userModes().value("Bob"), shown);
        // Not listed: nothing to change.
        QVERIFY(!ch.addUserPrefix("zoe", '@'));
        // A prefix for an unlisted nick must not create an entry by the back door.
        QVERIFY(!ch.getUserMode("zoe"));
    }

    void prefixModelChangeReranks()
    {
        IRCChannel ch("#c");
        ch.addUser("bob", std::nullopt, "@+");
        // Voice is listed before op, so + now outranks @, the reverse of the usual order.
        const auto reversed = PrefixModel::parse(u"(vo)+@");
        QVERIFY(reversed.has_value());
        // Prefixes already held are sorted again at this point. Without that, bob would still show
        // @ while ana, added below, would show +.
        ch.setPrefixModel(*reversed);
        QCOMPARE(ch.userPrefixes("bob"), QString("+@"));
        QCOMPARE(ch.getUserMode("bob"), QString("+"));
        ch.addUser("ana", std::nullopt, "@+");
        QCOMPARE(ch.userPrefixes("ana"), QString("+@"));
    }

    void constructorOptionsGoThroughBookkeeping()
    {
        // The lists given here contain conflicts that the add methods settle: BOB repeats bob and
        // is dropped, the host of ANA goes to the entry Ana, ghost is not a user and so loses his
        // host, and the second ban mask equals the first when case is ignored.
        const IRCChannel ch("#c", {
                                      .users = { "bob", "Ana", "BOB" },
                                      .userHosts = { { "ANA", "a.host" }, { "ghost", "g.host" } },
                                      .userModes = { { "Bob", "@" } },
                                      .bans = { ChannelBan("*!*@x", "op", 1), ChannelBan("*!*@X", "op2", std::nullopt) },
                                  });
        QCOMPARE(ch.users(), QStringList({ "bob", "Ana" }));
        QCOMPARE(ch.userHosts(), (QHash<QString, QString> { { "Ana", "a.host" } }));
        QCOMPARE(ch.getUserMode("bob"), QString("@"));
        QCOMPARE(ch.bans().size(), 1);
        // The later of the two equal bans wins.
        QCOMPARE(ch.bans()[0].setBy(), QString("op2"));
    }

    // --- IRCChannel: modes and bans ---------------------------------------------------

    void modeString_data()
    {
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList {} << "";
        // Sorting by code unit puts C (67) before n (110) and t (116), whatever order the letters
        // were added in.
        QTest::newRow("upper case first") << QStringList { "t", "n", "C" } << "+Cnt";
        QTest::newRow("sorted by code unit") << QStringList { "s", "n", "t", "k" } << "+knst";
        QTest::newRow("added twice") << QStringList { "m", "m" } << "+m";
    }

    void modeString()
    {
        QFETCH(QStringList, letters);
        QFETCH(QString, expected);
        IRCChannel ch("#c");
        for (const QString& l : letters)
            ch.addChannelMode(l);
        QCOMPARE(ch.modeString(), expected);
        for (const QString& l : letters)
            QVERIFY(ch.hasChannelMode(l));
        // Mode letters keep their case: setting n must not make N look set. The second half of the
        // condition leaves room for a row that sets N itself.
        QVERIFY(!ch.hasChannelMode("N") || letters.contains("N"));
    }

    void channelModeChangesReportChange()
    {
        IRCChannel ch("#c");
        // The return value says whether the set changed, so a second add and a second removal both
        // give false.
        QVERIFY(ch.addChannelMode("n"));
        QVERIFY(!ch.addChannelMode("n"));
        QVERIFY(!ch.hasChannelMode("N"));
        QVERIFY(ch.removeChannelMode("n"));
        QVERIFY(!ch.removeChannelMode("n"));
        QCOMPARE(ch.modeString(), QString());
    }

    void bans()
    {
        IRCChannel ch("#c");
        ch.addBan(ChannelBan("*!*@a.host", "ana", 1000));
        ch.addBan(ChannelBan("*!*@b.host", "", std::nullopt));
        // The same mask in another case replaces the first ban in its place: the count stays at
        // two and position 0 now has the new spelling, setter and time.
        ch.addBan(ChannelBan("*!*@A.HOST", "zoe", 2000));
        QCOMPARE(ch.bans().size(), 2);
        QCOMPARE(ch.bans()[0].mask(), QString("*!*@A.HOST"));
        QCOMPARE(ch.bans()[0].setBy(), QString("zoe"));
        QCOMPARE(ch.bans()[0].setAt(), 2000);
        QCOMPARE(ch.bans()[1].mask(), QString("*!*@b.host"));
        QVERIFY(!ch.bans()[1].setAt());
        ch.clearBans();
        QVERIFY(ch.bans().isEmpty());
    }

    void pinnedIds()
    {
        IRCChannel ch("#c");
        QVERIFY(ch.addPinnedMessageId("a"));
        // A repeated id is refused, so one removal is enough to be rid of it; the order of pinning
        // is kept.
        QVERIFY(!ch.addPinnedMessageId("a"));
        QVERIFY(ch.addPinnedMessageId("b"));
        QCOMPARE(ch.pinnedMessageIds(), QStringList({ "a", "b" }));
        QVERIFY(ch.removePinnedMessageId("a"));
        QVERIFY(!ch.removePinnedMessageId("a"));
        QCOMPARE(ch.pinnedMessageIds(), QStringList({ "b" }));
    }

    // --- PrefixModel --------------------------------------------------------------------

    void prefixModelParse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QString>("prefixes");
        QTest::newRow("default form") << "(qaohv)~&@%+" << true << "qaohv"
                                      << "~&@%+";
        QTest::newRow("op and voice only") << "(ov)@+" << true << "ov"
                                           << "@+";
        // An empty value is a valid answer that means no prefixes; it is not an error.
        QTest::newRow("no prefixes") << "" << true << ""
                                     << "";
        // Read like the empty value, and written back as an empty string instead of "()".
        QTest::newRow("empty parentheses") << "()" << true << ""
                                           << "";
        // Mode letters and prefixes are paired by position, so o would have @ and v would have
        // nothing.
        QTest::newRow("fewer prefixes than modes") << "(ov)@" << false << ""
                                                   << "";
        QTest::newRow("no parentheses") << "ov@+" << false << ""
                                        << "";
        QTest::newRow("unclosed") << "(ov@+" << false << ""
                                  << "";
        // Repeats are refused because a lookup has to give a single answer in either direction.
        QTest::newRow("repeated mode") << "(oo)@+" << false << ""
                                       << "";
        QTest::newRow("repeated prefix") << "(ov)@@" << false << ""
                                         << "";
    }

    void prefixModelParse()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QFETCH(QString, modes);
        QFETCH(QString, prefixes);
        const auto model = PrefixModel::parse(value);
        QCOMPARE(model.has_value(), valid);
        // Refused values have no model to look at, so the last two columns are left blank in their
        // rows.
        if (!model)
            return;
        QCOMPARE(model->modes(), modes);
        QCOMPARE(model->prefixes(), prefixes);
        QCOMPARE(model->toString(), modes.isEmpty() ? QString() : value);
    }

    void prefixModelMapping()
    {
        // Without arguments the model holds the five usual ranks, so code can ask it before a
        // server has named its own.
        const PrefixModel m;
        QCOMPARE(m.toString(), QString("(qaohv)~&@%+"));
        QCOMPARE(m.prefixForMode('o'), QChar('@'));
        QCOMPARE(m.modeForPrefix('~'), QChar('q'));
        // A null character stands for "no such mapping", in both directions.
        QVERIFY(m.prefixForMode('b').isNull());
        QVERIFY(m.modeForPrefix('!').isNull());
        // Rank is the position in the prefix list: 0 is the highest, + as the fifth has 4, and -1
        // marks a character that is not a prefix.
        QCOMPARE(m.rank('~'), 0);
        QCOMPARE(m.rank('+'), 4);
        QCOMPARE(m.rank('!'), -1);
        // Prefixes and mode letters are kept apart: o is a mode letter and not a prefix, @ the
        // other way round.
        QVERIFY(m.isPrefix('%') && !m.isPrefix('o'));
        QVERIFY(m.isPrefixMode('h') && !m.isPrefixMode('@'));
        // @ has rank 1 and + rank 4, the second + is dropped, and the unknown ! goes to the end.
        QCOMPARE(m.sortPrefixes(u"+!@+"), QString("@+!"));
        QCOMPARE(m.highest(u"+%"), QChar('%'));
        QVERIFY(m.highest(u"").isNull());
    }

    // --- WhoisInfo, ChannelInfo ---------------------------------------------------------

    void whoisCopyWithKeepsTheRest()
    {
        const WhoisInfo w("Bob", { .username = "u", .host = "h", .realName = "Roberto", .server = "s", .serverInfo = "si", .idleSeconds = 30, .signonTime = 1000, .channels = { "#a" }, .isStaff = true, .staffRole = "admin", .isSecureConnection = true });
        const WhoisInfo away = w.copyWith({ .isAway = true, .awayMessage = "comiendo" });
        // Taking the original options and changing the same two fields states the expected result,
        // so the comparisons below show what copyWith left alone.
        auto expected = w.options();
        expected.isAway = true;
        expected.awayMessage = "comiendo";
        QCOMPARE(away.nick(), QString("Bob"));
        QCOMPARE(away.username(), expected.username);
        QCOMPARE(away.host(), expected.host);
        QCOMPARE(away.realName(), expected.realName);
        QCOMPARE(away.server(), expected.server);
        QCOMPARE(away.serverInfo(), expected.serverInfo);
        QCOMPARE(away.idleSeconds(), expected.idleSeconds);
        QCOMPARE(away.signonTime(), expected.signonTime);
        QCOMPARE(away.channels(), expected.channels);
        QCOMPARE(away.isAway(), true);
        QCOMPARE(away.awayMessage(), QString("comiendo"));
        QCOMPARE(away.isStaff(), true);
        QCOMPARE(away.staffRole(), QString("admin"));
        QCOMPARE(away.isSecureConnection(), true);

        // Null keeps: the away message cannot be cleared through copyWith.
        const WhoisInfo back = away.copyWith({ .isAway = false, .awayMessage = std::nullopt });
        QCOMPARE(back.isAway(), false);
        QCOMPARE(back.awayMessage(), QString("comiendo"));

        const WhoisInfo bare("ana");
        QVERIFY(!bare.username() && !bare.idleSeconds() && bare.channels().isEmpty() && !bare.isAway());
    }

    void channelInfoFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("users");
        QTest::addColumn<QString>("topic");
        // The tags are removed, &amp; becomes &, and the space that &nbsp; leaves at the end is
        // trimmed. A missing user count is read as 0.
        QTest::newRow("tags, entities, no users key")
            << j("{'name':'#a','topic':'<b>Hola</b> &amp; bienvenidos&nbsp;'}") << true << "#a" << 0
            << "Hola & bienvenidos";
        // The order of decoding is visible in the last part: &amp;lt; first turns into &lt; and
        // then into <. Tags have to go before entities are decoded, or the decoded "<3 >" could be
        // taken for a tag.
        QTest::newRow("every entity, &amp; first")
            << j("{'name':'#b','users':12,'topic':'&lt;3 &gt; &quot;x&quot; &#39;y&#39; &amp;lt;'}")
            << true << "#b" << 12 << "<3 > \"x\" 'y' <";
        // Unlike a chat message, a channel entry has no required keys: null or missing gives an
        // empty name, zero users and an empty topic.
        QTest::newRow("nulls give defaults") << j("{'name':null,'users':null,'topic':null}") << true
                                             << "" << 0 << "";
        QTest::newRow("empty object") << QByteArray("{}") << true << "" << 0 << "";
        // A wrong type is refused even though the text would convert to 12; being lenient about
        // missing keys does not extend to bad ones.
        QTest::newRow("users as text") << j("{'name':'#a','users':'12'}") << false << "" << 0 << "";
        QTest::newRow("users fractional") << j("{'name':'#a','users':1.5}") << false << "" << 0 << "";
        QTest::newRow("name not text") << j("{'name':5}") << false << "" << 0 << "";
        QTest::newRow("topic not text") << j("{'topic':['x']}") << false << "" << 0 << "";
    }

    void channelInfoFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(int, users);
        QFETCH(QString, topic);
        QString error;
        const auto info = ChannelInfo::fromJson(parseObject(json), &error);
        QCOMPARE(info.has_value(), valid);
        // The error text is empty exactly when a value came back, so a caller can go by either
        // one.
        QCOMPARE(error.isEmpty(), valid);
        if (!info)
            return;
        QCOMPARE(info->name(), name);
        QCOMPARE(info->users(), users);
        QCOMPARE(info->topic(), topic);
    }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has no
// header from which its generated code could be built; it must come after the class definition.
WL_TEST_GUILESS_MAIN(TestChatRecords)
#include "tst_chat_records.moc"
