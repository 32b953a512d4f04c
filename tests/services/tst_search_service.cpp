/*
 * Checks message search in four steps: filtering an in-memory list, merging in hits from stored
 * history, running both through one search call, and splitting text into highlighted spans. Most
 * tests are table-driven: a _data() slot fills rows and the slot of the same name fetches one row
 * and compares. The memory and stored-history tables share the same five-message snapshot, so an
 * expected list depends on that list's order, texts and times. Results are compared as lists of
 * texts, which checks order as well as content, and the merge tests also check how many hits came
 * from storage.
 */
#include "services/search_service.h"
#include "test_main.h"

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "services/chat_history_service.h"

#include <QTest>

#include <optional>

namespace {

using Opt = std::optional<qint64>;
using OptNick = std::optional<QString>;

// Base time in milliseconds that the messages and range limits are offset from, so no row depends
// on the real clock.
constexpr qint64 kT0 = 1'700'000'000'000;

// Takes the channel first, while the IRCMessage constructor takes the nick first, so the two must
// not be mixed up when adding rows. Leaving out the id gives a message that merging can only
// recognise by its other fields.
IRCMessage mk(const QString& channel, const QString& nick, const QString& text, qint64 time,
              std::optional<QString> id = std::nullopt)
{
    IRCMessage::Options options;
    options.messageId = std::move(id);
    return IRCMessage(nick, channel, text, time, options);
}

// Reduces messages to their texts, in order. Nick, channel, time and id are lost, so two messages
// with the same text look alike to the caller.
QStringList texts(const QList<IRCMessage>& list)
{
    QStringList out;
    for (const IRCMessage& m : list)
        out.append(m.message());
    return out;
}

// The memory snapshot most rows search: deliberately not in time order, so
// that rows can tell "kept in the given order" from "sorted".
QList<IRCMessage> snapshot()
{
    // The offsets run 3000, 1000, 2000, 4000, 5000. Rows also rely on details here: the double
    // space in the third text, "ana" being part of two nicks, and "#musica" appearing in no text
    // or nick. Changing an entry means rechecking the expected lists of both tables that use it.
    return {
        mk(QStringLiteral("#general"), QStringLiteral("Ana"), QStringLiteral("Hola a todos"), kT0 + 3000),
        mk(QStringLiteral("#musica"), QStringLiteral("beto"), QStringLiteral("pon algo de jazz"), kT0 + 1000),
        mk(QStringLiteral("carla"), QStringLiteral("Carla"), QStringLiteral("nos vemos en  la plaza"), kT0 + 2000),
        mk(QStringLiteral("#general"), QStringLiteral("İlkay"), QStringLiteral("Vuelvo de İstanbul"), kT0 + 4000),
        mk(QStringLiteral("#musica"), QStringLiteral("ana_bot"), QStringLiteral("ÉXITO TOTAL"), kT0 + 5000),
    };
}

} // namespace

// QTest runs the private slots as tests and calls the slot with the _data suffix first to build
// the rows. Because the Q_OBJECT class lives in a .cpp file, the .moc include at the end is needed
// for it to link.
class TestSearchService : public QObject {
    Q_OBJECT

private slots:
    void searchesMemory_data();
    void searchesMemory();
    void noCriteriaReturnsTheListItself();

    void mergesStoredHits_data();
    void mergesStoredHits();

    void searchesStoredHistory_data();
    void searchesStoredHistory();
    void storedHitsAreLimited();

    void highlightsMatches_data();
    void highlightsMatches();
};

void TestSearchService::searchesMemory_data()
{
    // QFETCH looks columns up by name and type, so these must agree with the fetches in
    // searchesMemory(), and each row must stream its values in this order.
    QTest::addColumn<QString>("query");
    QTest::addColumn<Opt>("start");
    QTest::addColumn<Opt>("end");
    QTest::addColumn<OptNick>("nick");
    QTest::addColumn<QStringList>("expected");

    const QString hola = QStringLiteral("Hola a todos");
    const QString jazz = QStringLiteral("pon algo de jazz");
    const QString plaza = QStringLiteral("nos vemos en  la plaza");
    const QString istanbul = QStringLiteral("Vuelvo de İstanbul");
    const QString exito = QStringLiteral("ÉXITO TOTAL");
    const QStringList all { hola, jazz, plaza, istanbul, exito };

    QTest::newRow("nothing set") << QString() << Opt() << Opt() << OptNick() << all;
    // This optional holds a value, an empty string, and so differs from the unset one in the row
    // above. Both must leave the list unfiltered.
    QTest::newRow("empty nick filter filters nothing") << QString() << Opt() << Opt() << OptNick(QString()) << all;
    QTest::newRow("text, any case") << QStringLiteral("HOLA") << Opt() << Opt() << OptNick() << QStringList { hola };
    QTest::newRow("nick") << QStringLiteral("beto") << Opt() << Opt() << OptNick() << QStringList { jazz };
    QTest::newRow("nick part, any case, given order")
        << QStringLiteral("ANA") << Opt() << Opt() << OptNick() << QStringList { hola, exito };
    // Neither the texts nor the nicks contain "#musica", so these two hits can only come from
    // comparing the query with the channel, ignoring case.
    QTest::newRow("channel name only") << QStringLiteral("#MUSICA") << Opt() << Opt() << OptNick()
                                       << QStringList { jazz, exito };
    // "pon algo de jazz" ends right after "jazz", so the trailing space in the query prevents a
    // match. Trimming would find it.
    QTest::newRow("query not trimmed") << QStringLiteral(" jazz ") << Opt() << Opt() << OptNick() << QStringList {};
    // A query of two spaces is still a criterion: it matches the one text that has two spaces in a
    // row.
    QTest::newRow("spaces alone") << QStringLiteral("  ") << Opt() << Opt() << OptNick() << QStringList { plaza };
    QTest::newRow("nick filter") << QString() << Opt() << Opt() << OptNick(QStringLiteral("ANA"))
                                 << QStringList { hola, exito };
    QTest::newRow("nick filter is not matched against text")
        << QString() << Opt() << Opt() << OptNick(QStringLiteral("jazz")) << QStringList {};
    QTest::newRow("query and nick filter")
        << QStringLiteral("éxito") << Opt() << Opt() << OptNick(QStringLiteral("ana")) << QStringList { exito };
    QTest::newRow("start inclusive") << QString() << Opt(kT0 + 3000) << Opt() << OptNick()
                                     << QStringList { hola, istanbul, exito };
    QTest::newRow("end inclusive") << QString() << Opt() << Opt(kT0 + 2000) << OptNick()
                                   << QStringList { jazz, plaza };
    // All five texts contain an "o". The start at 1001 drops the jazz message at 1000 by one
    // millisecond, and the end at 4000 keeps the İstanbul one but drops 5000. The hits have times
    // 3000, 2000, 4000, so sorting them would fail the row.
    QTest::newRow("range and query") << QStringLiteral("o") << Opt(kT0 + 1001) << Opt(kT0 + 4000) << OptNick()
                                     << QStringList { hola, plaza, istanbul };
    // The range falls strictly between the messages at 4000 and 5000.
    QTest::newRow("empty range") << QString() << Opt(kT0 + 4001) << Opt(kT0 + 4999) << OptNick() << QStringList {};

    // "İ" lower-cases to two characters ("i" + combining dot); the fold used
    // keeps lengths, so it matches itself in any case and nothing else.
    QTest::newRow("dotted capital I, upper-case query")
        << QStringLiteral("İSTANBUL") << Opt() << Opt() << OptNick() << QStringList { istanbul };
    QTest::newRow("text after dotted capital I")
        << QStringLiteral("STANBUL") << Opt() << Opt() << OptNick() << QStringList { istanbul };
    QTest::newRow("lower-cased expansion of dotted capital I does not match")
        << QStringLiteral("i\u0307stanbul") << Opt() << Opt() << OptNick() << QStringList {};
    QTest::newRow("combining dot alone does not match")
        << QStringLiteral("\u0307") << Opt() << Opt() << OptNick() << QStringList {};
    // The nick filter has to use the same length-keeping fold as the query: "İL" finds "İlkay",
    // while the expanded form in the next row does not.
    QTest::newRow("nick filter with dotted capital I")
        << QString() << Opt() << Opt() << OptNick(QStringLiteral("İL")) << QStringList { istanbul };
    QTest::newRow("nick filter with lower-cased expansion")
        << QString() << Opt() << Opt() << OptNick(QStringLiteral("i\u0307l")) << QStringList {};
}

void TestSearchService::searchesMemory()
{
    QFETCH(QString, query);
    QFETCH(Opt, start);
    QFETCH(Opt, end);
    QFETCH(OptNick, nick);
    QFETCH(QStringList, expected);

    QCOMPARE(texts(SearchService::searchMessages(snapshot(), query, start, end, nick)), expected);
}

void TestSearchService::noCriteriaReturnsTheListItself()
{
    const QList<IRCMessage> messages = snapshot();
    const QList<IRCMessage> result = SearchService::searchMessages(messages, QString());
    // isSharedWith() is true only if both lists point at the same implicitly shared data, so a
    // filtered copy with equal contents would fail. Both lists are const because non-const access
    // could detach one of them.
    QVERIFY(result.isSharedWith(messages));
}

void TestSearchService::mergesStoredHits_data()
{
    QTest::addColumn<QList<IRCMessage>>("memory");
    QTest::addColumn<QList<IRCMessage>>("stored");
    QTest::addColumn<QStringList>("expected");
    // Counts the stored hits that were actually added, after duplicates are dropped, not the size
    // of the stored list.
    QTest::addColumn<int>("storedCount");

    const QString ch = QStringLiteral("#general");
    const QString nick = QStringLiteral("ana");
    // Memory hits, not in time order.
    const QList<IRCMessage> memory {
        mk(ch, nick, QStringLiteral("m2"), kT0 + 200, QStringLiteral("id-m2")),
        mk(ch, nick, QStringLiteral("m1"), kT0 + 100),
        mk(ch, nick, QStringLiteral("m3"), kT0 + 300),
    };

    QTest::newRow("no stored hits keep memory order")
        << memory << QList<IRCMessage> {} << QStringList { "m2", "m1", "m3" } << 0;
    // The first stored hit repeats m2 by id, the second repeats m1 by its fields. Nothing new is
    // left, so the memory list is returned unsorted.
    QTest::newRow("only duplicates keep memory order")
        << memory
        << QList<IRCMessage> { mk(ch, nick, QStringLiteral("m2 as stored"), kT0 + 200, QStringLiteral("id-m2")),
                               mk(ch, nick, QStringLiteral("m1"), kT0 + 100) }
        << QStringList { "m2", "m1", "m3" } << 0;
    // One new hit is enough to sort the whole result: offsets 400, 300, 200, 100, 50.
    QTest::newRow("new hits merged newest first")
        << memory
        << QList<IRCMessage> { mk(ch, nick, QStringLiteral("s4"), kT0 + 400, QStringLiteral("id-s4")),
                               mk(ch, nick, QStringLiteral("s0"), kT0 + 50) }
        << QStringList { "s4", "m3", "m2", "m1", "s0" } << 2;
    // The stored copy of id-m2 differs in both text and time, yet is dropped and the memory
    // version stays. Only s4 is counted.
    QTest::newRow("same id is one message whatever its text")
        << memory
        << QList<IRCMessage> { mk(ch, nick, QStringLiteral("edited"), kT0 + 999, QStringLiteral("id-m2")),
                               mk(ch, nick, QStringLiteral("s4"), kT0 + 400) }
        << QStringList { "s4", "m3", "m2", "m1" } << 1;
    // The stored m1 at 101 is a separate message from the one at 100. The texts cannot show which
    // is which; the count of 1 shows that the stored one was kept.
    QTest::newRow("without id, time differs by one ms")
        << memory << QList<IRCMessage> { mk(ch, nick, QStringLiteral("m1"), kT0 + 101) }
        << QStringList { "m3", "m2", "m1", "m1" } << 1;
    QTest::newRow("without id, other conversation")
        << memory << QList<IRCMessage> { mk(QStringLiteral("#otro"), nick, QStringLiteral("m1"), kT0 + 100) }
        << QStringList { "m3", "m2", "m1", "m1" } << 1;
    QTest::newRow("without id, other nick")
        << memory << QList<IRCMessage> { mk(ch, QStringLiteral("beto"), QStringLiteral("m1"), kT0 + 100) }
        << QStringList { "m3", "m2", "m1", "m1" } << 1;
    // Stored hits are also checked against each other: s5 repeats by its fields, s6 by its id
    // despite the other text. The first of each pair is kept, so four hits count as two.
    QTest::newRow("repeated stored hit taken once")
        << memory
        << QList<IRCMessage> { mk(ch, nick, QStringLiteral("s5"), kT0 + 500),
                               mk(ch, nick, QStringLiteral("s5"), kT0 + 500),
                               mk(ch, nick, QStringLiteral("s6"), kT0 + 600, QStringLiteral("id-s6")),
                               mk(ch, nick, QStringLiteral("s6 again"), kT0 + 600, QStringLiteral("id-s6")) }
        << QStringList { "s6", "s5", "m3", "m2", "m1" } << 2;
    // s3 has the same conversation, nick and time as m3 and neither has an id, so the differing
    // text alone makes it a new message. On the tie at 300 the memory message goes first.
    QTest::newRow("equal times keep memory before stored")
        << memory << QList<IRCMessage> { mk(ch, nick, QStringLiteral("s3"), kT0 + 300) }
        << QStringList { "m3", "s3", "m2", "m1" } << 1;
    // Stored hits are given oldest first here, so the sort must also run when memory contributes
    // nothing.
    QTest::newRow("no memory hits")
        << QList<IRCMessage> {}
        << QList<IRCMessage> { mk(ch, nick, QStringLiteral("s1"), kT0 + 100),
                               mk(ch, nick, QStringLiteral("s2"), kT0 + 200) }
        << QStringList { "s2", "s1" } << 2;
}

void TestSearchService::mergesStoredHits()
{
    QFETCH(QList<IRCMessage>, memory);
    QFETCH(QList<IRCMessage>, stored);
    QFETCH(QStringList, expected);
    QFETCH(int, storedCount);

    const SearchService::Results results = SearchService::mergeStoredHits(memory, stored);
    QCOMPARE(texts(results.messages), expected);
    QCOMPARE(results.storedCount, storedCount);
}

void TestSearchService::searchesStoredHistory_data()
{
    // OptNick serves here simply as an optional string; this column is the server whose stored
    // files are searched.
    QTest::addColumn<OptNick>("server");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Opt>("start");
    QTest::addColumn<Opt>("end");
    QTest::addColumn<OptNick>("nick");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("storedCount");

    const OptNick orbel(QStringLiteral("irc.orbelnet.test"));
    // The snapshot's texts in their given order, expected where nothing is merged in and so
    // nothing is sorted.
    const QStringList allMemory { "Hola a todos", "pon algo de jazz", "nos vemos en  la plaza", "Vuelvo de İstanbul",
                                  "ÉXITO TOTAL" };

    QTest::newRow("nothing set reads no file") << orbel << QString() << Opt() << Opt() << OptNick() << allMemory << 0;
    QTest::newRow("empty nick filter reads no file")
        << orbel << QString() << Opt() << Opt() << OptNick(QString()) << allMemory << 0;
    // Memory is searched with the two spaces as typed and finds one text. For the stored search
    // the query trims to nothing and no other criterion is set, so it adds no hits.
    QTest::newRow("spaces alone read no file")
        << orbel << QStringLiteral("  ") << Opt() << Opt() << OptNick() << QStringList { "nos vemos en  la plaza" } << 0;
    QTest::newRow("no server, memory only")
        << OptNick() << QStringLiteral("jazz") << Opt() << Opt() << OptNick() << QStringList { "pon algo de jazz" }
        << 0;
    QTest::newRow("empty server, memory only")
        << OptNick(QString()) << QStringLiteral("jazz") << Opt() << Opt() << OptNick()
        << QStringList { "pon algo de jazz" } << 0;
    // The files also hold "pon algo de jazz", but as a duplicate of the memory hit it is not
    // counted, leaving one stored hit.
    QTest::newRow("text found in memory and files, merged newest first")
        << orbel << QStringLiteral("JAZZ") << Opt() << Opt() << OptNick()
        << QStringList { "pon algo de jazz", "jazz de ayer" } << 1;
    // The untrimmed query finds nothing in memory, so both messages come from the files and the
    // count is 2, against 1 in the row above.
    QTest::newRow("stored search uses the trimmed query")
        << orbel << QStringLiteral(" jazz ") << Opt() << Opt() << OptNick()
        << QStringList { "pon algo de jazz", "jazz de ayer" } << 2;
    // Two of the stored messages belong to #musica, but neither contains that name in its text, so
    // the stored search does not find them by channel.
    QTest::newRow("channel name matches memory only")
        << orbel << QStringLiteral("#musica") << Opt() << Opt() << OptNick()
        << QStringList { "pon algo de jazz", "ÉXITO TOTAL" } << 0;
    // Three stored messages are from beto in some letter case. One is already in memory, so two
    // are added.
    QTest::newRow("nick filter alone")
        << orbel << QString() << Opt() << Opt() << OptNick(QStringLiteral("beto"))
        << QStringList { "pon algo de jazz", "jazz de ayer", "saludos viejos" } << 2;
    // Start and end are the same instant, exactly one day before kT0, which works because both
    // limits are inclusive. The snapshot is later and "saludos viejos" is a day earlier.
    QTest::newRow("date range reaches the files")
        << orbel << QString() << Opt(kT0 - 86'400'000) << Opt(kT0 - 86'400'000) << OptNick()
        << QStringList { "jazz de ayer" } << 1;
    // The same nick filter finds two more messages in the files of the other server above, so a
    // count of 0 shows that servers are kept apart.
    QTest::newRow("other server's files are not searched")
        << OptNick(QStringLiteral("irc.otra.test")) << QString() << Opt() << Opt() << OptNick(QStringLiteral("beto"))
        << QStringList { "pon algo de jazz" } << 0;
}

void TestSearchService::searchesStoredHistory()
{
    QFETCH(OptNick, server);
    QFETCH(QString, query);
    QFETCH(Opt, start);
    QFETCH(Opt, end);
    QFETCH(OptNick, nick);
    QFETCH(QStringList, expected);
    QFETCH(int, storedCount);

    // Declared before the history that is constructed with it, so it is destroyed after it.
    ManualTimeSource clock;
    ChatHistoryService history(QString(), clock);
    const QString orbel = QStringLiteral("irc.orbelnet.test");
    // Older conversations kept in the files; the first is also in memory.
    for (const IRCMessage& m : snapshot().mid(1, 1))
        history.saveMessage(m, orbel);
    // 86'400'000 ms is one day. The date range row relies on this exact time.
    history.saveMessage(mk(QStringLiteral("#musica"), QStringLiteral("beto"), QStringLiteral("jazz de ayer"),
                           kT0 - 86'400'000),
                        orbel);
    history.saveMessage(mk(QStringLiteral("beto"), QStringLiteral("Beto"), QStringLiteral("saludos viejos"),
                           kT0 - 2 * 86'400'000),
                        orbel);

    // The criteria in braces are positional: query, start, end, nick.
    const SearchService::Results results = SearchService::search(snapshot(), server, history, { query, start, end, nick });
    QCOMPARE(texts(results.messages), expected);
    QCOMPARE(results.storedCount, storedCount);
}

void TestSearchService::storedHitsAreLimited()
{
    ManualTimeSource clock;
    ChatHistoryService history(QString(), clock);
    const QString orbel = QStringLiteral("irc.orbelnet.test");
    // Each message gets its own text and a time one millisecond after the last, so none is dropped
    // as a duplicate and the newest is the one with the highest index.
    for (int i = 0; i < SearchService::kStoredLimit + 50; ++i)
        history.saveMessage(mk(QStringLiteral("#general"), QStringLiteral("ana"),
                               QStringLiteral("viejo %1").arg(i), kT0 - 1000 + i),
                            orbel);

    const SearchService::Results results = SearchService::search({}, orbel, history, { QStringLiteral("viejo"), {}, {}, {} });
    QCOMPARE(results.storedCount, SearchService::kStoredLimit);
    QCOMPARE(results.messages.size(), SearchService::kStoredLimit);
    // The last index saved is kStoredLimit + 49. Applying the limit to the oldest messages first
    // would put a different one here.
    QCOMPARE(results.messages.first().message(), QStringLiteral("viejo %1").arg(SearchService::kStoredLimit + 49));
}

using Spans = QList<SearchService::Span>;

void TestSearchService::highlightsMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Spans>("expected");

    // Short builders for expected spans: n makes a plain one, h a highlighted one.
    auto n = [](const char* t) { return SearchService::Span { QString::fromUtf8(t), false }; };
    auto h = [](const char* t) { return SearchService::Span { QString::fromUtf8(t), true }; };

    QTest::newRow("empty query") << QStringLiteral("Hola") << QString() << Spans { n("Hola") };
    // Empty text gives one empty plain span, not an empty list.
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << Spans { n("") };
    QTest::newRow("no match") << QStringLiteral("Hola") << QStringLiteral("x") << Spans { n("Hola") };
    // A match that covers the whole text leaves no empty plain spans before or after it.
    QTest::newRow("whole text") << QStringLiteral("Hola") << QStringLiteral("hola") << Spans { h("Hola") };
    QTest::newRow("keeps the text's capitals")
        << QStringLiteral("Hola HOLA hola") << QStringLiteral("hOLA")
        << Spans { h("Hola"), n(" "), h("HOLA"), n(" "), h("hola") };
    QTest::newRow("middle") << QStringLiteral("un jazz suave") << QStringLiteral("jazz")
                            << Spans { n("un "), h("jazz"), n(" suave") };
    // The search resumes after the end of a match: "aaa" takes positions 0 to 2, and the single
    // "a" left over is too short to match again.
    QTest::newRow("never overlapping") << QStringLiteral("aaaa") << QStringLiteral("aaa")
                                       << Spans { h("aaa"), n("a") };
    // Read as a pattern, ".*" would match the whole text; here it matches just those two
    // characters.
    QTest::newRow("regex characters are plain text")
        << QStringLiteral("a.*b (c)") << QStringLiteral(".*") << Spans { n("a"), h(".*"), n("b (c)") };
    // The dotted capital I lower-cases to two characters; the fold must not
    // shift the highlight of what follows it.
    QTest::newRow("dotted capital I") << QString::fromUtf8("Vuelvo de İstanbul mañana") << QStringLiteral("mañana")
                                      << Spans { n("Vuelvo de İstanbul "), h("mañana") };
    QTest::newRow("dotted capital I matched") << QString::fromUtf8("de İstanbul") << QString::fromUtf8("İstanbul")
                                              << Spans { n("de "), h("İstanbul") };
    // A surrogate pair is never cut in two.
    QTest::newRow("emoji") << QString::fromUtf8("ok 😀 ok 😀") << QString::fromUtf8("😀")
                           << Spans { n("ok "), h("😀"), n(" ok "), h("😀") };
    // The emoji takes two UTF-16 units, so the match starts at index 2 of the QString, not 1.
    QTest::newRow("emoji then text") << QString::fromUtf8("😀ÉXITO") << QStringLiteral("éxito")
                                     << Spans { n("😀"), h("ÉXITO") };
}

void TestSearchService::highlightsMatches()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(Spans, expected);

    const Spans spans = SearchService::highlightText(text, query);
    QCOMPARE(spans, expected);
    // Joined together, the spans must give back the text exactly, with no character lost, repeated
    // or changed in case. This holds for each row, whatever its expected spans are.
    QString joined;
    for (const SearchService::Span& span : spans)
        joined += span.text;
    QCOMPARE(joined, text);
}

WL_TEST_GUILESS_MAIN(TestSearchService)
#include "tst_search_service.moc"
