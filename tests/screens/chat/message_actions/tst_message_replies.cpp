// Reactions and replies on one message, without a window: the cuts and
// words the dialogs show, when the reply dialog and the thread sheet send
// and when they stay open with the typed text, the thread sheet's timer,
// the reply previews of the rows and the reaction picker.

#include "../chat_fixture.h"
#include "providers/messages_provider.h"
#include "providers/service_providers.h"
#include "screens/chat/message_actions/message_replies.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "services/privacy_service.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace message_replies;

namespace {

// "ana" registered on a scripted server, in "#sala" with "bea", who wrote
// m0 ("hola") and m1 (an answer to m0).
struct Replies : ChatFixture {
    bool setUp()
    {
        if (!connect())
            return false;
        // The screen's message store follows the engine from the start.
        scope->read(messagesProvider);
        line(":ana!a@h JOIN #sala");
        line(":irc.test 353 ana = #sala :ana bea");
        line(":irc.test 366 ana #sala :End of /NAMES list.");
        line("@msgid=m0 :bea!b@h PRIVMSG #sala :hola");
        line("@msgid=m1;+draft/reply-msgid=m0 :bea!b@h PRIVMSG #sala :primera");
        setCurrent(QStringLiteral("#sala"));
        return engine().getMessageById("#sala", "m1").has_value();
    }
    IRCMessage message(const QString& id) { return *engine().getMessageById("#sala", id); }
};

} // namespace

class TstMessageReplies : public QObject {
    Q_OBJECT

private slots:
    void cuts_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quote of 100") << kQuoteLimit << 100 << QString(100, 'a');
        QTest::newRow("quote of 101") << kQuoteLimit << 101 << QString(100, 'a') + "...";
        QTest::newRow("preview of 80") << kPreviewLimit << 80 << QString(80, 'a');
        QTest::newRow("preview of 81") << kPreviewLimit << 81 << QString(80, 'a') + "...";
    }
    void cuts()
    {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QString, shown);
        QCOMPARE(cut(QString(length, 'a'), limit), shown);
    }

    void replyWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("countText");
        QTest::newRow("none") << 0 << "Hilo · 0 respuestas"
                              << "0 respuestas";
        QTest::newRow("one") << 1 << "Hilo · 1 respuesta"
                             << "1 respuesta";
        QTest::newRow("two") << 2 << "Hilo · 2 respuestas"
                             << "2 respuestas";
    }
    void replyWords()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, countText);
        QCOMPARE(threadTitle(count), title);
        const IRCMessage answered("bea", "#sala", "hola", 0);
        QCOMPARE(replyPreview(answered, count).countText, countText);
    }

    // "Enviar" of the reply dialog: what goes out, and when the dialog
    // stays open with its text and why.
    void replyDialogSendsOrStaysOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("messageId");    // "" for a message without one
        QTest::addColumn<QString>("conversation"); // "" for none open
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("error"); // "" when silent or sent
        QTest::addColumn<QString>("sent");  // the wire line, "" for none
        QTest::newRow("sent trimmed") << "  sí  "
                                      << "m0"
                                      << "#sala" << true << ""
                                      << "PRIVMSG #sala :sí [reply:m0]";
        QTest::newRow("blank text") << "   "
                                    << "m0"
                                    << "#sala" << true << ""
                                    << "";
        QTest::newRow("no id") << "sí"
                               << ""
                               << "#sala" << true << kNoIdText << "";
        QTest::newRow("no open conversation") << "sí"
                                              << "m0"
                                              << "" << true << kNoConversationText << "";
        QTest::newRow("connection down") << "sí"
                                         << "m0"
                                         << "#sala" << false << kNotSentText << "";
        QTest::newRow("channel not joined") << "sí"
                                            << "m0"
                                            << "#otra" << true << kNotSentText << "";
        const QString longText(10'000, u'ñ');
        QTest::newRow("ten thousand characters") << longText << "m0"
                                                 << "#sala" << false << kNotSentText << "";
    }
    void replyDialogSendsOrStaysOpen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, messageId);
        QFETCH(QString, conversation);
        QFETCH(bool, connected);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        Replies f;
        QVERIFY(f.setUp());
        IRCMessage message = f.message("m0");
        if (messageId.isEmpty())
            message = IRCMessage("bea", "#sala", "sin id", 0);
        ReplyDialogState dialog(f.engine());
        QSignalSpy snacks(&dialog, &ReplyDialogState::snackBarRequested);
        QSignalSpy closed(&dialog, &ReplyDialogState::closeRequested);
        dialog.open(message, conversation.isEmpty() ? std::nullopt : std::optional<QString>(conversation));
        QCOMPARE(dialog.title(), "Responder a bea");
        if (!connected)
            f.engine().disconnect(QStringLiteral("adiós"));
        f.clearWire();
        dialog.setText(typed);
        const int before = f.engine().getReplyCount("#sala", "m0");

        QCOMPARE(dialog.submit(), !sent.isEmpty());
        if (sent.isEmpty()) {
            QVERIFY(dialog.isOpen());
            QCOMPARE(dialog.text(), typed);
            QCOMPARE(dialog.error(), error);
            QCOMPARE(snacks.count(), 0);
            QCOMPARE(closed.count(), 0);
            QCOMPARE(f.engine().getReplyCount("#sala", "m0"), before);
            if (connected)
                QCOMPARE(f.wire("PRIVMSG"), QStringList());
        } else {
            QVERIFY(!dialog.isOpen());
            QCOMPARE(closed.count(), 1);
            QCOMPARE(snacks.count(), 1);
            QCOMPARE(snacks.at(0).at(0).toString(), kReplySentText);
            QCOMPARE(snacks.at(0).at(1).toInt(), kSnackMs);
            QCOMPARE(f.wire("PRIVMSG"), QStringList { sent });
            QCOMPARE(f.engine().getReplyCount("#sala", "m0"), before + 1);
        }
    }

    // The quote is cut, the whole text stays for sending: a long answer
    // goes out whole, split over lines, nothing lost.
    void aLongReplyGoesOutWhole()
    {
        Replies f;
        QVERIFY(f.setUp());
        ReplyDialogState dialog(f.engine());
        dialog.open(f.message("m0"), QStringLiteral("#sala"));
        const QString longText = QString(10'000, u'x');
        dialog.setText(longText);
        f.clearWire();
        QVERIFY(dialog.submit());
        const QStringList lines = f.wire("PRIVMSG #sala");
        QVERIFY(lines.size() > 1);
        QString joined;
        for (const QString& l : lines)
            joined += l.mid(l.indexOf(" :") + 2).remove(" [reply:m0]");
        QCOMPARE(joined, longText);
    }

    // The thread sheet: nothing without an id; one timer while open that
    // finds a new answer within 900 ms; refused answers stay in the field;
    // closing stops the timer.
    void threadSheet()
    {
        Replies f;
        QVERIFY(f.setUp());
        ThreadSheetState sheet(f.engine(), f.clock);
        QVERIFY(!sheet.open(IRCMessage("bea", "#sala", "x", 0)));
        QVERIFY(!sheet.isOpen());
        QVERIFY(!sheet.timerRunning());

        QVERIFY(sheet.open(f.message("m0")));
        QVERIFY(sheet.timerRunning());
        QCOMPARE(sheet.title(), "Hilo · 1 respuesta");
        QCOMPARE(sheet.rows().size(), 2);
        QCOMPARE(sheet.rows().at(0).isRoot, true);
        QCOMPARE(sheet.rows().at(1).body, "primera");

        // An answer from the network shows at the next tick.
        f.line("@msgid=m2;+draft/reply-msgid=m0 :bea!b@h PRIVMSG #sala :\x01"
               "ACTION asiente\x01");
        f.clock.advance(kThreadRefreshMs - 1);
        QCOMPARE(sheet.replyCount(), 1);
        f.clock.advance(1);
        QCOMPARE(sheet.title(), "Hilo · 2 respuestas");
        QCOMPARE(sheet.rows().at(2).body, "* bea asiente");

        // Blank: nothing. Sent: the field empties and the list jumps.
        QSignalSpy jumps(&sheet, &ThreadSheetState::scrollToBottomRequested);
        sheet.setText("   ");
        QVERIFY(!sheet.sendReply());
        QCOMPARE(sheet.text(), "   ");
        sheet.setText(" de acuerdo ");
        QVERIFY(sheet.sendReply());
        QCOMPARE(sheet.text(), QString());
        QCOMPARE(sheet.replyCount(), 3);
        QCOMPARE(jumps.count(), 1);

        // Refused: the text stays with the reason.
        f.engine().disconnect(QStringLiteral("adiós"));
        sheet.setText("sin conexión");
        QVERIFY(!sheet.sendReply());
        QCOMPARE(sheet.text(), "sin conexión");
        QCOMPARE(sheet.error(), kNotSentText);
        QCOMPARE(sheet.replyCount(), 3);

        sheet.close();
        QVERIFY(!sheet.isOpen());
        QVERIFY(!sheet.timerRunning());
        QCOMPARE(sheet.text(), QString());
    }

    // The root is taken once, from the store when it holds it.
    void theThreadRootIsTakenOnce()
    {
        Replies f;
        QVERIFY(f.setUp());
        ThreadSheetState sheet(f.engine(), f.clock);
        const IRCMessage stale("bea", "#sala", "vieja", 0, { .messageId = "m0" });
        QVERIFY(sheet.open(stale));
        QCOMPARE(sheet.root()->message(), "hola");
        f.line("@msgid=m3;+draft/reply-msgid=m0 :bea!b@h PRIVMSG #sala :otra");
        f.engine().partChannel("#sala");
        f.line(":ana!a@h PART #sala");
        f.clock.advance(kThreadRefreshMs);
        QCOMPARE(sheet.title(), "Hilo · 0 respuestas");
        QCOMPARE(sheet.rows().size(), 1);
        QCOMPARE(sheet.rows().at(0).body, "hola");
    }

    // The rows' reply preview: nothing when the answered message is not
    // held; else its nick, cut text and the count of its answers.
    void replyPreviews()
    {
        Replies f;
        QVERIFY(f.setUp());
        ChatScreenState& chat = f.screen();
        f.line("@msgid=m4;+draft/reply-msgid=nada :bea!b@h PRIVMSG #sala :a nada");
        MessageListRows& rows = *chat.messageArea()->rows();
        QTRY_VERIFY(rows.rowCount() >= 3);
        QHash<QString, message_rows::RowReply> byId;
        for (int row = 0; row < rows.rowCount(); ++row)
            byId.insert(rows.messageAtRow(row)->messageId().value_or(QString()),
                        rows.data(rows.index(row), MessageListRows::ReplyPreviewRole).value<message_rows::RowReply>());
        QVERIFY(byId.value("m4") == message_rows::RowReply {});
        QVERIFY(byId.value("m0") == message_rows::RowReply {});
        const message_rows::RowReply preview = byId.value("m1");
        QVERIFY(preview.shown);
        QCOMPARE(preview.nick, "bea");
        QCOMPARE(preview.text, "hola");
        QCOMPARE(preview.count, 1);
        QCOMPARE(preview.title, "Mensaje original de bea");
    }

    // The thread badge, the reply preview and the thread sheet say one
    // count, also when replies or the root are not among the rows (here
    // from a blocked sender, whose lines the rows leave out).
    void threadCountsAgreeOutsideTheRows()
    {
        Replies f;
        QVERIFY(f.setUp());
        f.scope->read(privacyServiceProvider).blockUser(QStringLiteral("ceci"));
        f.line("@msgid=m5;+draft/reply-msgid=m0 :ceci!c@h PRIVMSG #sala :desde fuera");
        f.line("@msgid=m6 :ceci!c@h PRIVMSG #sala :raíz oculta");
        f.line("@msgid=m7;+draft/reply-msgid=m6 :bea!b@h PRIVMSG #sala :a la raíz oculta");
        ChatScreenState& chat = f.screen();
        MessageListRows& rows = *chat.messageArea()->rows();
        QTRY_VERIFY(rows.rowCount() >= 3);
        QHash<QString, int> rowOf;
        for (int row = 0; row < rows.rowCount(); ++row)
            rowOf.insert(rows.messageAtRow(row)->messageId().value_or(QString()), row);
        QVERIFY(!rowOf.contains("m5") && !rowOf.contains("m6"));
        const auto role = [&rows, &rowOf](const QString& id, int role) {
            return rows.data(rows.index(rowOf.value(id, -1)), role);
        };

        ThreadSheetState sheet(f.engine(), f.clock);
        QVERIFY(sheet.open(f.message("m0")));
        QCOMPARE(sheet.replyCount(), 2);
        QCOMPARE(role("m0", MessageListRows::TileRole).value<message_tile::Tile>().threadText, "2 respuestas");
        QCOMPARE(role("m1", MessageListRows::ReplyPreviewRole).value<message_rows::RowReply>().count, 2);

        QVERIFY(sheet.open(f.message("m6")));
        QCOMPARE(sheet.replyCount(), 1);
        QCOMPARE(role("m7", MessageListRows::ReplyPreviewRole).value<message_rows::RowReply>().count, 1);
        sheet.close();
    }

    // The screen's operations open on the message at a row, copied.
    void operationsOpenOnARow()
    {
        Replies f;
        QVERIFY(f.setUp());
        ChatScreenState& chat = f.screen();
        MessageListRows& rows = *chat.messageArea()->rows();
        QTRY_VERIFY(rows.rowCount() >= 2);
        int rootRow = -1;
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.messageAtRow(row)->messageId() == std::optional<QString>("m0"))
                rootRow = row;
        QVERIFY(rootRow >= 0);

        chat.showReplyDialog(-1);
        QVERIFY(!chat.replyDialog()->isOpen());
        chat.showReplyDialog(rootRow);
        QVERIFY(chat.replyDialog()->isOpen());
        QCOMPARE(chat.replyDialog()->conversation(), std::optional<QString>("#sala"));
        chat.replyDialog()->close();

        chat.showThreadSheet(rootRow);
        QVERIFY(chat.threadSheet()->isOpen());
        QVERIFY(chat.threadSheet()->timerRunning());
        chat.threadSheet()->close();

        // The picker: one of its emoji toggles the own reaction, then it
        // closes; anything else changes nothing.
        QSignalSpy closed(chat.reactionPicker(), &ReactionPickerState::closeRequested);
        chat.showReactionPicker(rootRow);
        chat.reactionPicker()->choose("no es un emoji");
        QVERIFY(chat.reactionPicker()->isOpen());
        chat.reactionPicker()->choose(kReactionEmoji.at(1));
        QVERIFY(!chat.reactionPicker()->isOpen());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.message("m0").reactionUsers().value(kReactionEmoji.at(1)).contains("ana"), true);
    }
};

WL_TEST_MAIN(TstMessageReplies)
#include "tst_message_replies.moc"
