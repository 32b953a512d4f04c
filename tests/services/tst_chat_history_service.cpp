/*
 * Exercises ChatHistoryService on real files in a temporary folder, with a clock moved by hand so
 * that delayed writes happen at chosen moments. A test typically puts history on disk through
 * store(), or raw bytes through writeRaw(), then opens a second service over the same folder, acts
 * on it, and compares its searches with what readHistoryFile() parses without the service's help.
 * The crash test is different: it starts this same program as a child that enters
 * runHistoryWriter(), kills it, and reads what remains. Its writer uses the system time source,
 * since its writes have to be interrupted in real time.
 */
#include "services/chat_history_service.h"
#include "test_main.h"

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using Filters = ChatHistoryService::SearchFilters;

// Fixed base for message times. Tests add small offsets to it to set the order of messages, so no
// result depends on the moment of the run.
constexpr qint64 kT0 = 1'700'000'000'000;

// Takes the channel first, while the IRCMessage constructor takes the nick first. For a private
// conversation the other person's nick goes in the channel place, as in mk("bob", "bob", ...).
// Without an id argument the message carries none.
IRCMessage mk(const QString& channel, const QString& nick, const QString& text, qint64 time,
              std::optional<QString> id = std::nullopt)
{
    IRCMessage::Options options;
    options.messageId = std::move(id);
    return IRCMessage(nick, channel, text, time, options);
}

// Restricts a search to one conversation; the other filters keep their default values.
Filters inChannel(const QString& channel)
{
    Filters f;
    f.channel = channel;
    return f;
}

// Keeps the order of the list, so comparing the result also checks how the service sorted or
// stored the messages.
QStringList texts(const QList<IRCMessage>& list)
{
    QStringList out;
    for (const IRCMessage& m : list)
        out.append(m.message());
    return out;
}

// Every record of a history file, read strictly: none when the file is not a
// JSON array of valid messages.
std::optional<QList<IRCMessage>> readHistoryFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = f.readAll();
    // An empty file counts as an empty history. It is handled before parsing because QJsonDocument
    // reports empty input as an error, which would make it look damaged.
    if (data.isEmpty())
        return QList<IRCMessage>();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<IRCMessage> out;
    for (const QJsonValue& v : doc.array()) {
        auto m = IRCMessage::fromJson(v.toObject());
        // A single bad record rejects the whole file. The service itself is more lenient and keeps
        // the good records, so a file that passes here needed no repair.
        if (!m)
            return std::nullopt;
        out.append(*m);
    }
    return out;
}

// Creates the missing parent folders first, so a test can plant a file before any service has made
// the history folder. QVERIFY returns only from this helper when it fails: the failure is
// recorded, but the calling test goes on.
void writeRaw(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A missing file and an empty one both give empty bytes, so a caller that must tell them apart
// also checks that the file exists.
QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The writer run in a child process by the crash test: saves and writes in
// a loop until killed.
int runHistoryWriter(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString base = QString::fromLocal8Bit(argv[2]);
    ChatHistoryService service(base, TimeSource::system());
    // Makes each record longer, so that every write has more bytes to put on disk.
    const QString filler = QString(40, u'x');
    // Tells the parent that the service is built and the writing is about to start. The flush is
    // needed because output to a pipe is buffered, and the parent would otherwise wait in vain for
    // it.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QElapsedTimer alive;
    alive.start();
    // The time limit ends a writer that nobody kills, for example when the parent test has itself
    // stopped. Normally the kill comes within milliseconds.
    for (qint64 i = 0; alive.elapsed() < 30'000; ++i) {
        for (const char* channel : { "#uno", "#dos", "pepe" })
            service.saveMessage(mk(QString::fromLatin1(channel), "ana", QString::number(i) + filler, kT0 + i), "s");
        // Writes now instead of after the usual delay. The loop never enters the application's
        // event loop, which Qt timers need in order to fire, and constant writing gives the kill
        // more chances to land in the middle of one.
        service.flushAll();
    }
    return 0;
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the slot of the same
// name. The tests share nothing but the temporary folder, which is new for each row, so their
// order does not matter.
class TestChatHistoryService : public QObject {
    Q_OBJECT

private:
    // Owns the folder on disk: resetting the pointer deletes it with all its contents.
    std::unique_ptr<QTemporaryDir> _tmp;
    QString base() const { return _tmp->path(); }
    QString historyDir() const { return base() + "/chat_history"; }
    // Takes a whole key, server and conversation joined by a bar as in "s|#uno", and gives the
    // path the service uses for it. The name comes from the service's own function, whose exact
    // output is checked separately in fileNames().
    QString fileOf(const QString& key) const { return historyDir() + '/' + ChatHistoryService::fileNameForKey(key); }

    // Stores messages on disk through a service of its own.
    void store(const QString& server, const QList<IRCMessage>& messages)
    {
        // Declared before the service, so it is destroyed after it. This clock never advances, so
        // no delayed write comes due; the messages reach the disk when the service is destroyed at
        // the end of this method.
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        for (const IRCMessage& m : messages)
            service.saveMessage(m, server);
    }

private slots:
    // Qt Test calls this before each test and again for each data row, so files left by one row
    // cannot be seen by the next.
    void init()
    {
        _tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(_tmp->isValid());
    }
    void cleanup() { _tmp.reset(); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("channel") << "default|#general"
                                 << "default%7C%23general.json";
        // Escaping works on UTF-8 bytes: the accented letter takes two bytes, C3 BA, and so
        // becomes two escapes.
        QTest::newRow("accented nick") << "default|Raúl"
                                       << "default%7CRa%C3%BAl.json";
        QTest::newRow("space") << "irc.example.net|#a b"
                               << "irc.example.net%7C%23a%20b.json";
        QTest::newRow("unescaped marks") << "s|a-b_c.d!e~f*g'h(i)"
                                         << "s%7Ca-b_c.d!e~f*g'h(i).json";
        // The slash has to be escaped, or the name would point into a subfolder. The plus is
        // escaped as %2B.
        QTest::newRow("plus and slash") << "s|a+b/c"
                                        << "s%7Ca%2Bb%2Fc.json";
        QTest::newRow("emoji") << "s|😀"
                               << "s%7C%F0%9F%98%80.json";
    }

    // The name is the key's URI component encoding, and listing the folder
    // gives back exactly the key.
    void fileNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, fileName);
        QCOMPARE(ChatHistoryService::fileNameForKey(key), fileName);
        QCOMPARE(ChatHistoryService::keyForFileName(fileName), std::optional<QString>(key));

        // The first bar separates server from conversation. For "default|#general" it is at 7,
        // which gives "default" on the left and "#general" from position 8 on.
        const qsizetype bar = key.indexOf('|');
        const QString server = key.left(bar);
        const QString target = key.mid(bar + 1);
        store(server, { mk(target, "ana", "hola", kT0) });
        QVERIFY(QFileInfo::exists(historyDir() + '/' + fileName));

        ManualTimeSource clock;
        ChatHistoryService fresh(base(), clock);
        // This service has saved nothing, so the message can only come from listing the folder and
        // decoding the file name back into a key.
        const QList<IRCMessage> found = fresh.searchMessages(server, 10);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().channel(), target);
        // The conversation found by listing is the same one a save extends.
        fresh.saveMessage(mk(target, "ana", "otra", kT0 + 1), server);
        fresh.flushAll();
        // Still one file: had the decoded name differed from the original, the second save would
        // have created another file beside the first.
        QCOMPARE(QDir(historyDir()).entryList(QDir::Files).size(), 1);
        QCOMPARE(readHistoryFile(historyDir() + '/' + fileName)->size(), 2);
    }

    // Names that must not be taken for a conversation. Two have something after .json, one has
    // another suffix, and the last three end properly but cannot be decoded: zz is not
    // hexadecimal, %4 lacks its second digit, and byte C3 needs a continuation byte, which the
    // letter o is not.
    void fileNamesNotConversations_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("set aside") << "s%7Cbob.json.corrupt";
        QTest::newRow("temporary") << "s%7Cbob.json.Ab12Cd";
        QTest::newRow("other suffix") << "s%7Cbob.txt";
        QTest::newRow("bad escape") << "s%7Cb%zzob.json";
        QTest::newRow("cut escape") << "s%7Cbob%4.json";
        QTest::newRow("invalid UTF-8") << "s%7Cb%C3ob.json";
    }

    void fileNamesNotConversations()
    {
        QFETCH(QString, fileName);
        QCOMPARE(ChatHistoryService::keyForFileName(fileName), std::nullopt);
    }

    // Encoding never yields a bare plus, since it writes %2B, but a name that contains one must
    // decode to a plus and not to a space, as form decoding would make it.
    void plusIsKeptWhenDecoding()
    {
        QCOMPARE(ChatHistoryService::keyForFileName("s%7Ca+b.json"), std::optional<QString>("s|a+b"));
    }

    void nothingSavedForPendingOrWithoutServer()
    {
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        IRCMessage::Options pending;
        pending.isPending = true;
        pending.pendingId = "p1";
        service.saveMessage(IRCMessage("ana", "#x", "pendiente", kT0, pending), "s");
        service.saveMessage(mk("#x", "ana", "sin servidor", kT0), "");
        // No timer is waiting, so both messages were refused when they were saved, not merely
        // dropped later at the time of writing.
        QCOMPARE(clock.pendingCount(), 0);
        clock.advance(10'000);
        service.flushAll();
        // Either outcome is accepted: the folder was never created, or it exists and is empty.
        QVERIFY(!QFileInfo::exists(historyDir()) || QDir(historyDir()).isEmpty());
        QVERIFY(service.searchMessages("s", 10).isEmpty());
        QVERIFY(service.searchMessages("", 10).isEmpty());
    }

    // A burst costs one write per conversation, 800 ms after its last save.
    void oneWriteAfterBurst()
    {
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        for (int i = 0; i < 10; ++i) {
            service.saveMessage(mk("#uno", "ana", QString::number(i), kT0 + i), "s");
            service.saveMessage(mk("bob", "bob", QString::number(i), kT0 + i), "s");
            // Each save restarts the delay. The first save is at 0 ms and the last at 630, and the
            // loop ends at 700; the next step leads to 1429, where there is still no file, and one
            // more millisecond to 1430, which is 800 after the last save. A delay counted from the
            // first save would have written at 800.
            clock.advance(70);
            QVERIFY(!QFileInfo::exists(fileOf("s|#uno")));
        }
        clock.advance(800 - 70 - 1);
        QVERIFY(!QFileInfo::exists(fileOf("s|#uno")));
        QVERIFY(!QFileInfo::exists(fileOf("s|bob")));
        clock.advance(1);
        QCOMPARE(readHistoryFile(fileOf("s|#uno"))->size(), 10);
        QCOMPARE(readHistoryFile(fileOf("s|bob"))->size(), 10);
        const QDateTime written = QFileInfo(fileOf("s|#uno")).lastModified();
        // Both writes have run and neither left another one scheduled.
        QCOMPARE(clock.pendingCount(), 0);

        // Nothing changed since: no further write.
        QFile::remove(fileOf("s|bob"));
        // A needless write would show in two ways: the removed file would come back, or the other
        // one would get a new modification time.
        clock.advance(10'000);
        QVERIFY(!QFileInfo::exists(fileOf("s|bob")));
        QCOMPARE(QFileInfo(fileOf("s|#uno")).lastModified(), written);
    }

    // Saves that never pause for 800 ms still reach the disk.
    void steadyTrafficIsWrittenWithinMaximumDelay()
    {
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        int saved = 0;
        // With a save every 500 ms the pause of 800 ms never occurs, so only the maximum delay can
        // cause a write. The loop stops with at least kMaxFlushDelayMs - 500 elapsed but less than
        // the maximum, hence no file yet; the last step of 500 then reaches the limit.
        while (clock.elapsedMs() < ChatHistoryService::kMaxFlushDelayMs - 500) {
            service.saveMessage(mk("#uno", "ana", QString::number(saved++), kT0), "s");
            clock.advance(500);
        }
        QVERIFY(!QFileInfo::exists(fileOf("s|#uno")));
        service.saveMessage(mk("#uno", "ana", QString::number(saved++), kT0), "s");
        clock.advance(500);
        QVERIFY(QFileInfo::exists(fileOf("s|#uno")));
        // The forced write includes the newest save as well, not just those that were waiting when
        // the delay began.
        QCOMPARE(readHistoryFile(fileOf("s|#uno"))->size(), saved);
    }

    // The clock is never advanced here, so any file must come from flushAll() or from the
    // destructor. The inner block ends the service while the clock is still alive, and the second
    // message is written by that destruction alone.
    void flushAllAndDestructorWriteAtOnce()
    {
        ManualTimeSource clock;
        {
            ChatHistoryService service(base(), clock);
            service.saveMessage(mk("#uno", "ana", "a", kT0), "s");
            service.flushAll();
            QCOMPARE(readHistoryFile(fileOf("s|#uno"))->size(), 1);
            service.saveMessage(mk("#uno", "ana", "b", kT0), "s");
        }
        QCOMPARE(texts(*readHistoryFile(fileOf("s|#uno"))), QStringList({ "a", "b" }));
    }

    // The cap must hold whether the messages come from memory, from disk or from both, and whether
    // or not a write happens halfway.
    void capKeepsLast500InOrder_data()
    {
        QTest::addColumn<int>("onDisk");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("flushBetween");
        QTest::newRow("501 saves in one burst") << 0 << 501 << false;
        QTest::newRow("501 saves, written between") << 0 << 501 << true;
        QTest::newRow("495 on disk + 10 saves") << 495 << 10 << false;
        QTest::newRow("500 on disk + 1 save") << 500 << 1 << false;
        QTest::newRow("300 on disk + 300 saves, written between") << 300 << 300 << true;
    }

    void capKeepsLast500InOrder()
    {
        QFETCH(int, onDisk);
        QFETCH(int, saved);
        QFETCH(bool, flushBetween);
        QList<IRCMessage> old;
        for (int i = 0; i < onDisk; ++i)
            old.append(mk("#uno", "ana", QString::number(i), kT0 + i));
        store("s", old);

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        for (int i = onDisk; i < onDisk + saved; ++i) {
            service.saveMessage(mk("#uno", "ana", QString::number(i), kT0 + i), "s");
            // Forces one write in the middle of the saves. With 300 on disk and 300 saved this
            // happens at message 450, when 451 messages exist, so the cap is only passed after
            // that write.
            if (flushBetween && i == onDisk + saved / 2)
                clock.advance(800);
        }
        clock.advance(800);
        const QList<IRCMessage> stored = *readHistoryFile(fileOf("s|#uno"));
        const int total = onDisk + saved;
        // The oldest messages go first. With 495 on disk and 10 saved the total is 505 and 500 are
        // kept, so the file must start at "5" and end at "504".
        const int kept = std::min(total, 500);
        QCOMPARE(stored.size(), kept);
        for (int i = 0; i < kept; ++i)
            QCOMPARE(stored.at(i).message(), QString::number(total - kept + i));
        // The limit is above the cap, so it cuts nothing and the count shows that searching sees
        // the same trimmed history as the file.
        QCOMPARE(service.searchMessages("s", 1000).size(), kept);
    }

    // saveMessage() appends without looking at ids: the pinned copy has the same id as the first
    // message and still becomes a second record. Replacing by id is the job of replaceMessage().
    void savedTwiceIsStoredTwice()
    {
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        const IRCMessage m = mk("#uno", "ana", "a", kT0, "id1");
        service.saveMessage(m, "s");
        IRCMessage::Changes pin;
        pin.isPinned = true;
        service.saveMessage(m.copyWith(pin), "s");
        service.flushAll();
        QCOMPARE(readHistoryFile(fileOf("s|#uno"))->size(), 2);
    }

    void search_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<QString>>("channel");
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<qint64>>("from");
        QTest::addColumn<std::optional<qint64>>("to");
        QTest::addColumn<QStringList>("expected");
        const std::optional<QString> none;
        const std::optional<qint64> noTime;
        // Three pairs share a time, and their order is part of the expectation: d3 before b3, c2
        // before a2 and b1 before a1. A change in how equal times are sorted therefore fails this
        // test.
        const QStringList all = { "c4", "d3", "b3", "c2", "a2", "b1", "a1" };
        QTest::newRow("everything, newest first (disk and memory)") << 300 << none << none << none << noTime << noTime << all;
        QTest::newRow("limit 0") << 0 << none << none << none << noTime << noTime << QStringList();
        QTest::newRow("negative limit") << -1 << none << none << none << noTime << noTime << QStringList();
        QTest::newRow("cut to limit") << 3 << none << none << none << noTime << noTime << QStringList({ "c4", "d3", "b3" });
        QTest::newRow("one channel") << 300 << std::optional<QString>("#uno") << none << none << noTime << noTime
                                     << QStringList({ "a2", "a1" });
        QTest::newRow("channel case kept") << 300 << std::optional<QString>("#UNO") << none << none << noTime << noTime
                                           << QStringList();
        QTest::newRow("private conversation") << 300 << std::optional<QString>("Bob") << none << none << noTime << noTime
                                              << QStringList({ "b3", "b1" });
        QTest::newRow("nick, any case, substring") << 300 << none << std::optional<QString>("BO") << none << noTime << noTime
                                                   << QStringList({ "b3", "b1" });
        QTest::newRow("text, any case, substring") << 300 << none << none << std::optional<QString>("HOLA") << noTime << noTime
                                                   << QStringList({ "c4", "a1" });
        QTest::newRow("empty filters match all") << 300 << none << std::optional<QString>("") << std::optional<QString>("")
                                                 << noTime << noTime << all;
        QTest::newRow("from and to inclusive") << 300 << none << none << none << std::optional<qint64>(kT0 + 2)
                                               << std::optional<qint64>(kT0 + 3) << QStringList({ "d3", "b3", "c2", "a2" });
        // Each filter is needed here: a1 also contains the text but has another nick, and c2 has
        // the right nick but neither the text nor a late enough time.
        QTest::newRow("filters combined") << 300 << none << std::optional<QString>("carla") << std::optional<QString>("hola")
                                          << std::optional<qint64>(kT0 + 4) << noTime << QStringList({ "c4" });
    }

    void search()
    {
        QFETCH(int, limit);
        QFETCH(std::optional<QString>, channel);
        QFETCH(std::optional<QString>, nick);
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<qint64>, from);
        QFETCH(std::optional<qint64>, to);
        QFETCH(QStringList, expected);

        store("s", { mk("#uno", "ana", "a1 ¡Hola!", kT0 + 1), mk("Bob", "Bob", "b1", kT0 + 1), mk("#uno", "ana", "a2", kT0 + 2) });
        // Newer than everything on the other server, so it would come first in the unfiltered
        // search if servers were mixed.
        store("t", { mk("#uno", "ana", "otro servidor", kT0 + 9) });

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        // Held in memory only (not yet written), and one conversation that
        // is both on disk and in memory.
        service.saveMessage(mk("#dos", "Carla", "c2", kT0 + 2), "s");
        service.saveMessage(mk("Bob", "Bob", "b3", kT0 + 3), "s");
        service.saveMessage(mk("#tres", "dani", "d3", kT0 + 3), "s");
        service.saveMessage(mk("#dos", "Carla", "c4 hola", kT0 + 4), "s");

        // The filters are filled by position, in the order text, nick, channel, from, to, which
        // differs from the order of the data columns.
        const QList<IRCMessage> found = service.searchMessages("s", limit, { text, nick, channel, from, to });
        // Only the first word is compared, so "a1 ¡Hola!" counts as "a1". The rest of the text is
        // there for the text filter.
        QStringList got;
        for (const IRCMessage& m : found)
            got.append(m.message().section(' ', 0, 0));
        QCOMPARE(got, expected);
    }

    void deletePrivateKeepsChannelsAndOtherServers()
    {
        store("s", { mk("#chan", "ana", "canal", kT0), mk("bob", "bob", "privado", kT0), mk("Alice", "Alice", "privado", kT0) });
        store("t", { mk("carol", "carol", "otro servidor", kT0) });
        // A set-aside copy without a conversation file beside it. Listing does not see it as a
        // conversation, so the deletion of all private messages leaves it in place.
        writeRaw(fileOf("s|eve") + ".corrupt", "{roto");

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        // This conversation exists only in memory when the deletion comes. Advancing the clock and
        // flushing afterwards would create its file if the waiting write had survived.
        service.saveMessage(mk("dave", "dave", "sin escribir", kT0), "s");
        service.deletePrivateMessages("s");
        clock.advance(10'000);
        service.flushAll();

        QStringList files = QDir(historyDir()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({ "s%7C%23chan.json", "s%7Ceve.json.corrupt", "t%7Ccarol.json" }));
        QCOMPARE(texts(service.searchMessages("s", 10)), QStringList({ "canal" }));
        // An empty server name matches nothing, so the three files stay.
        service.deletePrivateMessages("");
        QCOMPARE(QDir(historyDir()).entryList(QDir::Files).size(), 3);
    }

    // A private conversation is one whose name starts with none of the
    // server's channel prefixes.
    void deletePrivateFollowsTheServersPrefixes_data()
    {
        QTest::addColumn<QString>("chanTypes");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("usual prefixes") << "#&" << QStringList { "#canal", "&local" };
        QTest::newRow("the server's own prefix") << "#&!" << QStringList { "!sala", "#canal", "&local" };
        QTest::newRow("only #") << "#" << QStringList { "#canal" };
    }
    void deletePrivateFollowsTheServersPrefixes()
    {
        QFETCH(QString, chanTypes);
        QFETCH(QStringList, kept);
        const QStringList all { "!sala", "#canal", "&local", "bob" };
        QList<IRCMessage> messages;
        for (const QString& name : all)
            messages << mk(name, "ana", "hola", kT0);
        store("s", messages);

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        service.deletePrivateMessages("s", chanTypes);
        // Checks both directions: names in the kept list still have their file, and the others
        // have lost it.
        for (const QString& name : all)
            QCOMPARE(QFileInfo::exists(fileOf("s|" + name)), kept.contains(name));

        // One private conversation, whatever its letter case, by the same
        // rule: a channel that differs from the nick only in case stays.
        store("s", { mk("&LOCAL", "ana", "hola", kT0) });
        // The file was written through another service, so a new one is opened that has to read
        // the folder as it now is.
        ChatHistoryService again(base(), clock);
        again.deletePrivateHistory("&local", "s", chanTypes);
        // With "#&" the stored name is a channel and stays, even though the request matches it
        // apart from case. With "#" alone it counts as a nick, and the same request deletes it.
        QCOMPARE(QFileInfo::exists(fileOf("s|&LOCAL")), kept.contains("&local"));
    }

    void deletePrivateHistoryIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::newRow("same") << "bob"
                              << "bob";
        QTest::newRow("stored upper") << "Raúl"
                                      << "raúl";
        QTest::newRow("asked upper") << "raúl"
                                     << "RAÚL";
    }

    // Three near misses must survive: the channel with the same name, a longer nick that begins
    // with it, and the same nick on another server.
    void deletePrivateHistoryIgnoresLetterCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        store("s", { mk(stored, stored, "privado", kT0), mk("#" + stored, "ana", "canal", kT0), mk(stored + "x", "ana", "otro", kT0) });
        store("t", { mk(stored, stored, "otro servidor", kT0) });

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        QVERIFY(service.deletePrivateHistory(asked, "s"));
        QVERIFY(!QFileInfo::exists(fileOf("s|" + stored)));
        QVERIFY(QFileInfo::exists(fileOf("s|#" + stored)));
        QVERIFY(QFileInfo::exists(fileOf("s|" + stored + "x")));
        QVERIFY(QFileInfo::exists(fileOf("t|" + stored)));
        QCOMPARE(service.searchMessages("s", 10, inChannel(stored)).size(), 0);
    }

    // A private conversation's deletion says when a file of it stayed (here
    // a folder in the place of the file of a conversation with lines still
    // waiting to be written: no file removal takes it), and says so for that
    // server alone; the other letter case is deleted all the same. Nothing
    // to delete is no failure.
    void deletePrivateHistoryReportsAFileThatStays()
    {
        store("s", { mk("Bob", "Bob", "uno", kT0) });
        store("t", { mk("bob", "bob", "tres", kT0) });
        const QString blocked = fileOf("s|bob");
        // Writing a file below this path makes the path itself a folder, which is what blocks its
        // removal.
        writeRaw(blocked + "/dentro", "x");

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        service.saveMessage(mk("bob", "bob", "dos", kT0 + 1), "s");
        QVERIFY(!service.deletePrivateHistory("BOB", "s"));
        QVERIFY(QFileInfo::exists(blocked));
        QVERIFY(!QFileInfo::exists(fileOf("s|Bob")));
        QVERIFY(service.deletePrivateHistory("bob", "t"));
        QVERIFY(!QFileInfo::exists(fileOf("t|bob")));
        // The history is already gone by now, and deleting it again still reports success.
        QVERIFY(service.deletePrivateHistory("bob", "t"));
        QVERIFY(service.deletePrivateHistory("nadie", "s"));
    }

    // A deletion drops the memory copy and the pending write, so deleted
    // history does not come back.
    void deleteCancelsPendingWrite_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind"); // 0 private, 1 channel, 2 all private
        QTest::newRow("private") << "bob" << 0;
        QTest::newRow("channel") << "#uno" << 1;
        QTest::newRow("all private") << "bob" << 2;
    }

    void deleteCancelsPendingWrite()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        store("s", { mk(target, "bob", "viejo", kT0) });
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        service.saveMessage(mk(target, "bob", "nuevo", kT0 + 1), "s");
        // The search makes the service read the file and join it with the unsaved message. The
        // save that follows adds to that loaded copy, so the deletion has three things to remove:
        // the file, the copy in memory and the waiting write.
        QCOMPARE(service.searchMessages("s", 10).size(), 2);
        service.saveMessage(mk(target, "bob", "más nuevo", kT0 + 2), "s");
        if (kind == 0)
            service.deletePrivateHistory(target, "s");
        else if (kind == 1)
            service.deleteChannelHistory(target, "s");
        else
            service.deletePrivateMessages("s");
        clock.advance(10'000);
        service.flushAll();
        QVERIFY(!QFileInfo::exists(fileOf("s|" + target)));
        QVERIFY(service.searchMessages("s", 10).isEmpty());

        // A later message starts a new history.
        service.saveMessage(mk(target, "bob", "después", kT0 + 3), "s");
        clock.advance(800);
        QCOMPARE(texts(*readHistoryFile(fileOf("s|" + target))), QStringList({ "después" }));
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("kept");
        // One valid record as JSON bytes, used to build files in which only part of the content is
        // bad.
        const QByteArray good = mk("#x", "ana", "bueno", kT0).toJson().toJson();
        QTest::newRow("invalid JSON") << QByteArray("[{\"nick\":") << true << QStringList();
        QTest::newRow("not an array") << QByteArray("{}") << true << QStringList();
        // The good record is still recovered, but the file as a whole counts as damaged and is set
        // aside.
        QTest::newRow("one bad record") << "[" + good + ",{\"nick\":1}]" << true << QStringList({ "bueno" });
        QTest::newRow("not an object") << "[" + good + ",3]" << true << QStringList({ "bueno" });
        QTest::newRow("empty file") << QByteArray() << false << QStringList();
        QTest::newRow("empty array") << QByteArray("[]") << false << QStringList();
    }

    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        QFETCH(QStringList, kept);
        const QString path = fileOf("s|#x");
        writeRaw(path, content);

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        // This search is the first read of the file, so it is what moves the damaged content away.
        QCOMPARE(texts(service.searchMessages("s", 10)), kept);
        QCOMPARE(readRaw(path + ".corrupt"), damaged ? content : QByteArray());
        // Needed besides the comparison of contents, which would also pass for an undamaged file
        // if an empty copy had been created.
        QCOMPARE(QFileInfo::exists(path + ".corrupt"), damaged);

        service.saveMessage(mk("#x", "ana", "nuevo", kT0 + 1), "s");
        clock.advance(800);
        // The recovered messages are written back together with the new one under the original
        // name, while the set-aside copy keeps the exact original bytes.
        QCOMPARE(texts(*readHistoryFile(path)), kept + QStringList({ "nuevo" }));
        if (damaged)
            QCOMPARE(readRaw(path + ".corrupt"), content);
    }

    // Damaged before the first read, when the save itself has to read it.
    void damagedFileFoundAtWriteIsSetAsideAgain()
    {
        const QString path = fileOf("s|#x");
        writeRaw(path + ".corrupt", "primero");
        writeRaw(path, "segundo");
        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        service.saveMessage(mk("#x", "ana", "nuevo", kT0), "s");
        clock.advance(800);
        // The name was already taken, so the earlier copy is left as it was and the new one gets a
        // number: .1.corrupt.
        QCOMPARE(readRaw(path + ".corrupt"), QByteArray("primero"));
        QCOMPARE(readRaw(path + ".1.corrupt"), QByteArray("segundo"));
        QCOMPARE(texts(*readHistoryFile(path)), QStringList({ "nuevo" }));
        QCOMPARE(texts(service.searchMessages("s", 10)), QStringList({ "nuevo" }));

        // Deleting the conversation also deletes its set-aside copies.
        service.deleteChannelHistory("#x", "s");
        QVERIFY(QDir(historyDir()).entryList(QDir::Files).isEmpty());
    }

    // Neither searching nor deleting may touch entries that are not conversation files. The
    // temporary file holds a valid message, so it would show up in the search if it were read, and
    // the folder has a proper conversation name, so only its being a folder excludes it.
    void listingTakesOnlyJsonFiles()
    {
        store("s", { mk("bob", "bob", "hola", kT0) });
        writeRaw(fileOf("s|eve") + ".corrupt", "[]");
        writeRaw(historyDir() + "/s%7Czoe.json.Ab12Cd", mk("zoe", "zoe", "temporal", kT0).toJson().toJson());
        writeRaw(historyDir() + "/s%7Cyan.txt", "[]");
        QVERIFY(QDir(historyDir()).mkdir("s%7Cdir.json"));

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        QCOMPARE(texts(service.searchMessages("s", 10)), QStringList({ "hola" }));
        service.deletePrivateMessages("s");
        QCOMPARE(QDir(historyDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({ "s%7Cdir.json", "s%7Ceve.json.corrupt", "s%7Cyan.txt", "s%7Czoe.json.Ab12Cd" }));
    }

    void replaceById_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<QString>("oldId");
        QTest::addColumn<QStringList>("expectedIds");
        QTest::newRow("in memory") << false << "msg_local" << QStringList({ "srv1", "x" });
        QTest::newRow("on disk, not yet read") << true << "msg_local" << QStringList({ "srv1", "x" });
        QTest::newRow("unknown id appends") << false << "nope" << QStringList({ "msg_local", "x", "srv1" });
        QTest::newRow("unknown id appends, on disk") << true << "nope" << QStringList({ "msg_local", "x", "srv1" });
    }

    // A known id is replaced in place, so "srv1" takes the first position and "x" stays second. An
    // unknown id loses nothing: the new message goes to the end. The rows on disk check that the
    // file is read before the old id is looked up.
    void replaceById()
    {
        QFETCH(bool, onDisk);
        QFETCH(QString, oldId);
        QFETCH(QStringList, expectedIds);
        const QList<IRCMessage> first = { mk("#uno", "yo", "eco", kT0, "msg_local"), mk("#uno", "ana", "otro", kT0 + 1, "x") };
        if (onDisk)
            store("s", first);

        ManualTimeSource clock;
        ChatHistoryService service(base(), clock);
        if (!onDisk) {
            for (const IRCMessage& m : first)
                service.saveMessage(m, "s");
        }
        // Differs from the first message only in its id, as when a local echo gets its final id.
        // The match is made on the old id passed here.
        service.replaceMessage(oldId, mk("#uno", "yo", "eco", kT0, "srv1"), "s");
        clock.advance(800);

        const auto stored = readHistoryFile(fileOf("s|#uno"));
        QVERIFY(stored);
        QStringList ids;
        for (const IRCMessage& m : *stored)
            ids.append(m.messageId().value_or(QString()));
        QCOMPARE(ids, expectedIds);
    }

    // Without an application-support folder everything works in memory and
    // nothing is written.
    void withoutFolderMemoryOnly()
    {
        ManualTimeSource clock;
        ChatHistoryService service(QString(), clock);
        service.saveMessage(mk("#uno", "ana", "a", kT0), "s");
        service.saveMessage(mk("bob", "bob", "b", kT0 + 1), "s");
        clock.advance(800);
        service.flushAll();
        QCOMPARE(texts(service.searchMessages("s", 10)), QStringList({ "b", "a" }));
        // Letter case is ignored for conversations held in memory too, not just when matching file
        // names.
        service.deletePrivateHistory("BOB", "s");
        QCOMPARE(texts(service.searchMessages("s", 10)), QStringList({ "a" }));
    }

    // Neither building the service nor saving creates a folder; the first write does, including
    // the missing parents above it.
    void folderCreatedOnFirstNeed()
    {
        ManualTimeSource clock;
        ChatHistoryService service(base() + "/a/b", clock);
        QVERIFY(!QFileInfo::exists(base() + "/a"));
        service.saveMessage(mk("#uno", "ana", "a", kT0), "s");
        QVERIFY(!QFileInfo::exists(base() + "/a"));
        clock.advance(800);
        QVERIFY(QFileInfo::exists(base() + "/a/b/chat_history/s%7C%23uno.json"));
    }

    // A writer killed at random moments never leaves a file that cannot be
    // read back whole.
    void killedWriterLeavesLoadableFiles()
    {
        // Up to 100 kills, fewer (but at least 30) on a slow machine.
        QElapsedTimer total;
        total.start();
        qint64 lastSize = 0;
        int round = 0;
        // The minimum wins over the time limit: if 8 seconds have passed after 20 rounds, the loop
        // still goes on to 30. The rounds share one folder, so each new writer continues with the
        // files its killed predecessor left.
        for (; round < 100 && (round < 30 || total.elapsed() < 8'000); ++round) {
            QProcess child;
            // The test program holds other tests: this one is named first.
            child.start(QCoreApplication::applicationFilePath(), { QCoreApplication::applicationName(), "--history-writer", base() });
            QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
            // Waits for the child's "ready" line, so the random delay starts when writing does and
            // not while the program is still loading.
            QVERIFY(child.waitForReadyRead(5000));
            // Anywhere from before the first write to a few writes in.
            QThread::usleep(QRandomGenerator::global()->bounded(40'000));
            child.kill();
            QVERIFY(child.waitForFinished(5000));
            // A child that ended by itself would report a normal exit, and the round would have
            // tested no kill at all.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            // The pattern takes names that end in .json, so a temporary file left by an
            // interrupted write, with something after that suffix, is not read as history.
            const QStringList files = QDir(historyDir()).entryList({ "*.json" }, QDir::Files);
            // The writer has three conversations; there may be fewer files if the first kills came
            // before each had been written.
            QVERIFY(files.size() <= 3);
            for (const QString& name : files) {
                const auto stored = readHistoryFile(historyDir() + '/' + name);
                QVERIFY2(stored, qPrintable(QStringLiteral("round %1: %2 unreadable").arg(round).arg(name)));
                QVERIFY(!stored->isEmpty());
                QVERIFY(stored->size() <= ChatHistoryService::kMaxMessagesPerConversation);
                lastSize = stored->size();
            }
            // The next writer would set a damaged file aside and start anew, which would hide the
            // damage from the reading above. A .corrupt file would give it away.
            QVERIFY(QDir(historyDir()).entryList({ "*.corrupt" }, QDir::Files).isEmpty());
        }
        // Shows that real writing took place: with a single record left, the kills would have come
        // too early to prove much.
        QVERIFY(lastSize > 1);
        qDebug() << round << "kills in" << total.elapsed() << "ms";

        ManualTimeSource clock;
        // Finally the service itself, not just the strict reader, has to find messages in what the
        // killed writers left.
        ChatHistoryService service(base(), clock);
        QVERIFY(!service.searchMessages("s", 1, inChannel("pepe")).isEmpty());
    }
};

// Serves both the parent and the child of the crash test. The child is started with the test's
// name in front of the option, and here that name is expected to be gone already, so the option is
// argv[1] and the folder argv[2].
WL_TEST_ENTRY(argc, argv)
{
    // Comes before the application object is created because the writer makes its own, and a Qt
    // program may have only one at a time.
    if (argc >= 3 && qstrcmp(argv[1], "--history-writer") == 0)
        return runHistoryWriter(argc, argv);
    QCoreApplication app(argc, argv);
    TestChatHistoryService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chat_history_service.moc"
