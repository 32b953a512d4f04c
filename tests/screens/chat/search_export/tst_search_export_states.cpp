// The message search dialog's state and the conversation export's state,
// without a window: the engine is connected to a scripted server on
// loopback so that it has a current server, the key of the stored history.

#include "../chat_fixture.h"
#include "test_main.h"

#include "providers/messages_provider.h"
#include "screens/chat/search_export/conversation_export_state.h"
#include "screens/chat/search_export/message_search_state.h"
#include "screens/chat/timeline/message_jumper.h"
#include "services/export_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks message search and conversation export against the same three messages, which sit in
// three conversations on successive days. SearchFixture puts them in messagesProvider, then builds
// and opens the search over them. setQuery() answers from memory at once, while stored history
// joins only when the test clock runs its due work, so a test can act between the two. Export
// tests leave the search alone and drive ConversationExportState through start(), chooseFormat()
// and, for the encrypted format, confirmKey(), then judge it by its signals and the files in a
// temporary folder.
constexpr qint64 kDay = 86'400'000;

// Takes the channel before the nick, the reverse of the IRCMessage constructor. Both are strings,
// so swapping them at a call compiles and silently files the message under the wrong conversation.
IRCMessage mk(const QString& channel, const QString& nick, const QString& text, qint64 time)
{
    return IRCMessage(nick, channel, text, time);
}

// Keeps the list's order, so a comparison with the result checks sorting as well as content.
QStringList texts(const QList<IRCMessage>& list)
{
    QStringList out;
    for (const IRCMessage& m : list)
        out.append(m.message());
    return out;
}

// Adds an opened search to the chat fixture. As a member of the derived struct, the search is
// destroyed before the base and the scope it was built on.
struct SearchFixture : ChatFixture {
    std::unique_ptr<MessageSearchState> search;
    // Zero until start() runs; messages that a test adds take their times from it, so they must be
    // built after that call.
    qint64 t0 = 0;

    // Passing false skips the connection, which suits tests that use only messages in memory. The
    // result must be checked: on a failed connection it returns before the search exists, and
    // search stays null.
    bool start(bool withServer = true)
    {
        if (withServer && !connect())
            return false;
        // Noon local time leaves twelve hours on either side, so adding whole multiples of kDay
        // still lands on successive local dates if the clocks shift by an hour. The date tests
        // count on this.
        t0 = QDateTime(QDate(2024, 5, 10), QTime(12, 0)).toMSecsSinceEpoch();
        // Ten days after the first message puts all three in the past.
        clock.setNowMs(t0 + 10 * kDay);
        scope->read(messagesProvider)
            .set({
                mk(QStringLiteral("#general"), QStringLiteral("Ana"), QStringLiteral("hola a todos"), t0),
                mk(QStringLiteral("#musica"), QStringLiteral("beto"), QStringLiteral("pon jazz"), t0 + kDay),
                mk(QStringLiteral("carla"), QStringLiteral("carla"), QStringLiteral("hola carla"), t0 + 2 * kDay),
            });
        // Comes after the messages are set, because the search works on what was there at open().
        // Opened earlier, it would miss them.
        search = std::make_unique<MessageSearchState>(*scope);
        search->open();
        return true;
    }
    // Writes to stored history only, not to messagesProvider. It dereferences the current server,
    // so it needs a start() that connected.
    void store(const IRCMessage& message)
    {
        history.saveMessage(message, *engine().currentServer());
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own fixture, so no messages, clock or selection
// carry over from one row to the next.
class TestSearchExportStates : public QObject {
    Q_OBJECT

private slots:
    void opensWithEveryMessageAndNoSelection()
    {
        SearchFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.search->count(), 3);
        QCOMPARE(f.search->countText(), QStringLiteral("3 resultados"));
        // Opening lists everything but selects nothing, unlike a query with hits, which selects
        // its first result.
        QCOMPARE(f.search->selectedIndex(), -1);
        QCOMPARE(f.search->emptyText(), MessageSearchState::kIdleText);
        // Enter does nothing until a result is selected.
        QVERIFY(!f.search->selectCurrent());
    }

    // A row shows and reads the text as the chat does: IRC formatting
    // codes are no text, neither on screen nor for a screen reader.
    void rowsCarryNoFormattingCodes()
    {
        SearchFixture f;
        QVERIFY(f.start());
        // The colour code is split over two literals because a hex escape in C++ takes every hex
        // digit that follows: "\x0304" would be one character. The 04 is the colour's number and
        // has to vanish with the code, leaving "registrado".
        f.scope->read(messagesProvider)
            .set({ mk(QStringLiteral("NickServ"), QStringLiteral("NickServ"),
                      QStringLiteral("Tu nick \x02Nube\x02 está \x03"
                                     "04registrado\x0F, usa \x1DHELP\x1D"),
                      f.t0) });
        // The search holds what was there when it opened.
        f.search->open();
        f.search->setQuery(QStringLiteral("registrado"));
        // Runs the deferred lookup in stored history, so the count below is that of the finished
        // search.
        f.clock.fireDue();
        QTRY_COMPARE(f.search->count(), 1);
        const QModelIndex row = f.search->index(0);
        QString shown;
        QString highlighted;
        // A row's text comes in spans. Joining them all must give the whole clean text, and
        // joining only the highlighted ones must give exactly the match.
        for (const QVariant& span : f.search->data(row, MessageSearchState::SpansRole).toList()) {
            const QVariantMap piece = span.toMap();
            shown += piece.value(QStringLiteral("text")).toString();
            if (piece.value(QStringLiteral("highlighted")).toBool())
                highlighted += piece.value(QStringLiteral("text")).toString();
        }
        QCOMPARE(shown, QStringLiteral("Tu nick Nube está registrado, usa HELP"));
        QCOMPARE(highlighted, QStringLiteral("registrado"));
        QCOMPARE(f.search->data(row, MessageSearchState::AccessibleNameRole).toString(),
                 QStringLiteral("NickServ en NickServ, %1: Tu nick Nube está registrado, usa HELP")
                     .arg(QDateTime::fromMSecsSinceEpoch(f.t0).toLocalTime().toString(MessageSearchState::kTimeFormat)));
    }

    void selectionKeys_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("keys"); // n = next, p = previous
        QTest::addColumn<int>("expected");
        QTest::newRow("search selects the first") << ""
                                                  << "" << -1;
        QTest::newRow("next from none") << ""
                                        << "n" << 0;
        QTest::newRow("previous from none") << ""
                                            << "p" << 2;
        // Three rows, starting from no selection: the index goes -1, 0, 1, 2 and back to 0.
        QTest::newRow("next wraps") << ""
                                    << "nnnn" << 0;
        // The first key selects 0, and stepping back from there wraps to the last of three rows,
        // 2.
        QTest::newRow("previous wraps") << ""
                                        << "np" << 2;
        QTest::newRow("one result, next") << "jazz"
                                          << "n" << 0;
        QTest::newRow("one result, previous") << "jazz"
                                              << "p" << 0;
        QTest::newRow("no result") << "zzz"
                                   << "np" << -1;
        // "hola" matches two messages and selects the first by itself, so one step forward gives
        // 1, not 0.
        QTest::newRow("after a search") << "hola"
                                        << "n" << 1;
    }
    void selectionKeys()
    {
        QFETCH(QString, query);
        QFETCH(QString, keys);
        QFETCH(int, expected);
        SearchFixture f;
        QVERIFY(f.start(false));
        f.search->setQuery(query);
        for (QChar key : keys)
            key == QLatin1Char('n') ? f.search->selectNext() : f.search->selectPrevious();
        QCOMPARE(f.search->selectedIndex(), expected);
    }

    void enterJumpsToTheSelectedMessage()
    {
        SearchFixture f;
        QVERIFY(f.start(false));
        // The cast is unchecked, so it holds only while the fixture's scope provides a
        // SelectConversationJumper.
        auto& jumper = static_cast<SelectConversationJumper&>(f.scope->read(messageJumperProvider));
        QSignalSpy closed(f.search.get(), &MessageSearchState::closeRequested);
        f.search->setQuery(QStringLiteral("jazz"));
        // Succeeds without a selection key, since the query has already selected its only hit.
        QVERIFY(f.search->selectCurrent());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(jumper.selected(), QStringList { QStringLiteral("#musica") });
    }

    void dates_data()
    {
        QTest::addColumn<int>("fromDay"); // days after t0's day; -1 = not picked
        QTest::addColumn<int>("toDay");
        QTest::addColumn<bool>("toFirst");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fromKept");
        QTest::addColumn<bool>("toKept");
        QTest::newRow("from only") << 1 << -1 << false << QStringList { "pon jazz", "hola carla" } << true << false;
        // The message of day 1 was sent at noon, so it is found only if the upper bound reaches
        // the end of the picked day rather than its midnight.
        QTest::newRow("to only, whole day") << -1 << 1 << false << QStringList { "hola a todos", "pon jazz" } << false
                                            << true;
        QTest::newRow("one day") << 1 << 1 << false << QStringList { "pon jazz" } << true << true;
        // The later pick clears the bound on the wrong side of it.
        QTest::newRow("from after to clears to")
            << 2 << 0 << true << QStringList { "hola carla" } << true << false;
        // From day 2 is picked first, then to day 0. The range would be empty, so the from bound
        // goes and only the message of day 0 remains.
        QTest::newRow("to before from clears from")
            << 2 << 0 << false << QStringList { "hola a todos" } << false << true;
    }
    void dates()
    {
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(bool, toFirst);
        QFETCH(QStringList, expected);
        QFETCH(bool, fromKept);
        QFETCH(bool, toKept);
        SearchFixture f;
        QVERIFY(f.start(false));
        const QDate day0 = QDateTime::fromMSecsSinceEpoch(f.t0).date();
        auto pickFrom = [&] {
            if (fromDay >= 0)
                f.search->pickFromDay(day0.addDays(fromDay));
        };
        auto pickTo = [&] {
            if (toDay >= 0)
                f.search->pickToDay(day0.addDays(toDay));
        };
        // The order of picking decides which bound survives a crossed range, so it is part of the
        // data.
        if (toFirst) {
            pickTo();
            pickFrom();
        } else {
            pickFrom();
            pickTo();
        }
        QCOMPARE(texts(f.search->results()), expected);
        QCOMPARE(f.search->from().has_value(), fromKept);
        QCOMPARE(f.search->to().has_value(), toKept);
        // No query is set in this test: a date bound alone is enough to replace the idle text,
        // even while results are showing.
        QCOMPARE(f.search->emptyText(), MessageSearchState::kNoResultsText);
        f.search->clearDates();
        QCOMPARE(f.search->count(), 3);
        QVERIFY(!f.search->hasDates());
    }

    void storedHitsJoinOnALaterTurn()
    {
        SearchFixture f;
        QVERIFY(f.start());
        // Lies a day before the messages in memory, so it must come last once the hits are merged.
        f.store(mk(QStringLiteral("#viejo"), QStringLiteral("dani"), QStringLiteral("hola de ayer"), f.t0 - kDay));
        // Already in memory: not counted twice.
        f.store(mk(QStringLiteral("#general"), QStringLiteral("Ana"), QStringLiteral("hola a todos"), f.t0));
        f.search->setQuery(QStringLiteral("hola"));
        QCOMPARE(texts(f.search->results()), (QStringList { "hola a todos", "hola carla" }));
        f.clock.fireDue();
        // The merged list runs from newest to oldest (t0 + 2 days, t0, t0 - 1 day), whereas the
        // hits from memory alone stood in the order they were held.
        QCOMPARE(texts(f.search->results()), (QStringList { "hola carla", "hola a todos", "hola de ayer" }));
        QCOMPARE(f.search->storedHitCount(), 1);
        QCOMPARE(f.search->countText(), QStringLiteral("3 resultados (1 guardado)"));
        QCOMPARE(f.search->selectedIndex(), 0);
    }

    void aLateStoredAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("newer search") << false;
        QTest::newRow("dialog closed") << true;
    }
    // The stored message matches "hola" but not "jazz". Any stored hit after the clock fires could
    // therefore come only from the outdated lookup.
    void aLateStoredAnswerIsDropped()
    {
        QFETCH(bool, closeFirst);
        SearchFixture f;
        QVERIFY(f.start());
        f.store(mk(QStringLiteral("#viejo"), QStringLiteral("dani"), QStringLiteral("hola de ayer"), f.t0 - kDay));
        f.search->setQuery(QStringLiteral("hola"));
        if (closeFirst)
            f.search->close();
        else
            f.search->setQuery(QStringLiteral("jazz"));
        f.clock.fireDue();
        QCOMPARE(f.search->storedHitCount(), 0);
        QCOMPARE(texts(f.search->results()), closeFirst ? QStringList() : QStringList { "pon jazz" });
    }

    void badQueries_data()
    {
        QTest::addColumn<QString>("query");
        // Read as a pattern, this text would be malformed; it has to be searched for literally and
        // simply find nothing.
        QTest::newRow("regex characters") << QStringLiteral(".*[(\\");
        QTest::newRow("10,000 characters") << QString(10'000, QLatin1Char('a'));
    }
    void badQueries()
    {
        QFETCH(QString, query);
        SearchFixture f;
        // Connected, so the odd query also goes through the stored lookup and not just the one in
        // memory.
        QVERIFY(f.start());
        f.search->setQuery(query);
        f.clock.fireDue();
        QCOMPARE(f.search->count(), 0);
        QCOMPARE(f.search->emptyText(), MessageSearchState::kNoResultsText);
    }

    void exportFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("extension");
        QTest::newRow("txt") << "txt"
                             << "" << ConversationExportState::kExportedPrefix << ".txt";
        QTest::newRow("html") << "html"
                              << "" << ConversationExportState::kExportedPrefix << ".html";
        QTest::newRow("encrypted, key trimmed") << "encrypted"
                                                << "  clave-larga  "
                                                << ConversationExportState::kEncryptedDoneText << ".enc";
    }
    // An empty passphrase in the data marks a format that is written as soon as it is chosen; the
    // encrypted one first asks for a key.
    void exportFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, passphrase);
        QFETCH(QString, snack);
        QFETCH(QString, extension);
        SearchFixture f;
        QVERIFY(f.start(false));
        QTemporaryDir dir;
        ConversationExportState exporter(*f.scope);
        exporter.setDirectory(dir.path());
        QSignalSpy formatDialog(&exporter, &ConversationExportState::formatDialogRequested);
        QSignalSpy keyDialog(&exporter, &ConversationExportState::keyDialogRequested);
        QSignalSpy snacks(&exporter, &ConversationExportState::snackBarRequested);
        // Letter case does not separate a conversation.
        f.setCurrent(QStringLiteral("#GENERAL"));
        exporter.start();
        QCOMPARE(formatDialog.count(), 1);
        exporter.chooseFormat(format);
        if (!passphrase.isEmpty()) {
            QCOMPARE(keyDialog.count(), 1);
            QVERIFY(exporter.confirmKey(passphrase));
        }
        QCOMPARE(snacks.count(), 1);
        QVERIFY2(snacks.first().first().toString().startsWith(snack), qPrintable(snacks.first().first().toString()));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The toast names the folder as well as the file.
        if (snack == ConversationExportState::kExportedPrefix)
            QCOMPARE(snacks.first().first().toString(), snack + QDir::toNativeSeparators(QDir(dir.path()).absoluteFilePath(files.first())));
        // The name comes from the current conversation as it was set, capitals included, without
        // the leading "#".
        QVERIFY(files.first().startsWith(QStringLiteral("irc_GENERAL_")));
        QVERIFY(files.first().endsWith(extension));
        QFile file(dir.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The message can be read in the plain formats and must not appear as clear text in the
        // encrypted file.
        QCOMPARE(bytes.contains("hola a todos"), format != QLatin1String("encrypted"));
        // This message belongs to #musica and must stay out of an export of #general.
        QVERIFY(!bytes.contains("pon jazz"));
    }

    void exportRefusals_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no conversation") << ""
                                         << "";
        QTest::newRow("no messages") << "#vacio" << ConversationExportState::kNothingToExportText;
    }
    // With no conversation the request ends silently, while an empty conversation gets one
    // message. Neither reaches the format dialog.
    void exportRefusals()
    {
        QFETCH(QString, current);
        QFETCH(QString, snack);
        SearchFixture f;
        QVERIFY(f.start(false));
        ConversationExportState exporter(*f.scope);
        QSignalSpy formatDialog(&exporter, &ConversationExportState::formatDialogRequested);
        QSignalSpy snacks(&exporter, &ConversationExportState::snackBarRequested);
        // An empty name in the data stands for no current conversation, which the fixture takes as
        // nullopt rather than as an empty string.
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        exporter.start();
        QCOMPARE(formatDialog.count(), 0);
        QCOMPARE(snacks.count(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty())
            QCOMPARE(snacks.first().first().toString(), snack);
    }

    void shortKeyKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::newRow("empty") << "";
        // Thirteen characters as typed but seven once trimmed: the length has to be measured after
        // trimming, or padding would let a short key through.
        QTest::newRow("seven") << "1234567";
        // Enter trims like "Exportar".
        QTest::newRow("spaces around seven") << "   1234567   ";
    }
    void shortKeyKeepsTheDialogOpen()
    {
        QFETCH(QString, passphrase);
        SearchFixture f;
        QVERIFY(f.start(false));
        QTemporaryDir dir;
        ConversationExportState exporter(*f.scope);
        exporter.setDirectory(dir.path());
        QSignalSpy snacks(&exporter, &ConversationExportState::snackBarRequested);
        f.setCurrent(QStringLiteral("#general"));
        exporter.start();
        exporter.chooseFormat(QStringLiteral("encrypted"));
        // The false result is what keeps the dialog open. The refusal must also leave no file
        // behind, which the folder check below confirms.
        QVERIFY(!exporter.confirmKey(passphrase));
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().first().toString(), ConversationExportState::kShortKeyText);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void anUnwritableFolderIsTold()
    {
        SearchFixture f;
        QVERIFY(f.start(false));
        QTemporaryDir dir;
        // A file where the folder should be.
        const QString blocked = dir.filePath(QStringLiteral("archivo"));
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ConversationExportState exporter(*f.scope);
        // A folder cannot be created beneath a regular file, so the export fails whatever rights
        // the user running the test has.
        exporter.setDirectory(blocked + QStringLiteral("/sub"));
        QSignalSpy snacks(&exporter, &ConversationExportState::snackBarRequested);
        f.setCurrent(QStringLiteral("#general"));
        exporter.start();
        exporter.chooseFormat(QStringLiteral("txt"));
        QCOMPARE(snacks.count(), 1);
        const QString text = snacks.first().first().toString();
        // Only requires some text that does not announce success; the exact wording of the failure
        // is left open.
        QVERIFY2(!text.isEmpty() && !text.startsWith(ConversationExportState::kExportedPrefix), qPrintable(text));
    }
};

WL_TEST_MAIN(TestSearchExportStates)
#include "tst_search_export_states.moc"
