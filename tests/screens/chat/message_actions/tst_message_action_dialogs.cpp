// The labels, edit and temporary-message dialogs and the chat style sheet
// without a window: what each makes and sends, and when each stays open
// (with the reason it gives), over a scope whose engine talks to a scripted
// server as "ana".

#include "../chat_fixture.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/tags_provider.h"
#include "providers/theme_provider.h"
#include "screens/chat/message_actions/message_action_dialogs.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace message_actions;

// ana in #sala, on the manual clock.
struct DialogFixture : ChatFixture {
    // The server's JOIN line is what makes the engine hold #sala, so the last lookup proves that
    // the set-up worked. Tests wrap the call in QVERIFY, since later lookups of #sala are
    // dereferenced unchecked.
    bool start()
    {
        if (!connect())
            return false;
        line(QStringLiteral(":ana!a@h.example JOIN #sala"));
        setCurrent(QStringLiteral("#sala"));
        return engine().channel(QStringLiteral("#sala")) != nullptr;
    }
    // The kept message `id` of #sala, written by `nick` a millisecond after
    // the one before (an own line is sent and then echoed with its id).
    IRCMessage said(const QString& nick, const QString& id, const QString& text)
    {
        clock.advance(1);
        // An own line has to leave through the engine before its echo arrives. When sending fails
        // the result is an empty message without an id, which callers catch by checking
        // messageId().
        if (nick == QLatin1String("ana") && !engine().sendMessage(QStringLiteral("#sala"), text))
            return IRCMessage();
        // The three values go into one arg() call, which replaces the places in a single pass, so
        // a text that itself contains %1 arrives unchanged.
        line(QStringLiteral("@msgid=%1 :%2!x@h.example PRIVMSG #sala :%3").arg(id, nick, text));
        const IRCChannel* sala = engine().channel(QStringLiteral("#sala"));
        // A missing channel and an id the engine does not hold both end as -1, so there is one
        // failure result, the empty message.
        const qsizetype index = sala ? sala->indexOfMessageId(id) : -1;
        return index >= 0 ? sala->messages().at(index) : IRCMessage();
    }
    TagsNotifier& tags() { return scope->read(tagsProvider); }
};

// The obstacle a data row puts in a dialog's way. NoId and OthersMessage change the message the
// dialog is opened on; ConversationGone and Disconnected happen while the dialog is already open.
enum class Setup {
    AsIs,
    NoId,
    ConversationGone,
    Disconnected,
    OthersMessage
};

} // namespace

// The data columns carry the value in a QVariant, which needs the type declared. The macro
// specialises a template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestMessageActionDialogs : public QObject {
    Q_OBJECT

private slots:
    // --- pure rules ------------------------------------------------------------

    void newLabel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<uint>("accent");
        QTest::addColumn<QString>("id"); // empty: no label
        QTest::addColumn<QString>("color");
        QTest::newRow("plain") << "Trabajo" << qint64(1700000000123) << 0xff6c5ce7u << "1700000000123_Trabajo"
                               << "#ff6c5ce7";
        QTest::newRow("blanks around") << "  Muy urgente \t" << qint64(5) << 0xff00897bu << "5_Muy urgente"
                                       << "#ff00897b";
        // The colour is the bare hexadecimal number, not padded to eight digits: 0x0012ab00 has a
        // zero top byte and comes out as #12ab00, while 0xff6c5ce7 keeps its eight.
        QTest::newRow("no leading zeros") << "x" << qint64(1) << 0x0012ab00u << "1_x"
                                          << "#12ab00";
        QTest::newRow("black") << "x" << qint64(1) << 0xff000000u << "1_x"
                               << "#ff000000";
        QTest::newRow("only spaces") << "    " << qint64(1) << 0xff6c5ce7u << ""
                                     << "";
        QTest::newRow("tabs and line breaks") << "\t\n \r\n"
                                              << qint64(1) << 0xff6c5ce7u << ""
                                              << "";
        QTest::newRow("empty") << "" << qint64(1) << 0xff6c5ce7u << ""
                               << "";
    }
    // The id is the creation time in milliseconds, an underscore and the trimmed name, so 5 and "
    // Muy urgente \t" give 5_Muy urgente, inner space included. The same milliseconds must come
    // back from createdAt().
    void newLabel()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, ms);
        QFETCH(uint, accent);
        QFETCH(QString, id);
        QFETCH(QString, color);
        const std::optional<MessageTag> tag = newTag(typed, ms, accent);
        // An empty expected id stands for a refused name. Such rows end after this check, because
        // there is no label to look into.
        QCOMPARE(tag.has_value(), !id.isEmpty());
        if (!tag)
            return;
        QCOMPARE(tag->id(), id);
        QCOMPARE(tag->name(), typed.trimmed());
        QCOMPARE(tag->color(), color);
        QCOMPARE(tag->description(), std::nullopt);
        QCOMPARE(tag->usageCount(), 0);
        QCOMPARE(tag->createdAt().toMSecsSinceEpoch(), ms);
    }

    // The short label has the same form for 1, 5 and 60, whereas the sentence needs the singular
    // "minuto" for 1.
    void temporaryTexts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("1") << 1 << "1 min"
                           << "Mensaje se eliminará en 1 minuto";
        QTest::newRow("5") << 5 << "5 min"
                           << "Mensaje se eliminará en 5 minutos";
        QTest::newRow("60") << 60 << "60 min"
                            << "Mensaje se eliminará en 60 minutos";
    }
    void temporaryTexts()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        QFETCH(QString, confirmation);
        QCOMPARE(expiryLabel(minutes), label);
        QCOMPARE(expiryConfirmation(minutes), confirmation);
    }

    // The slider's value as it comes from the control (sums of steps carry
    // binary noise), its label and what is stored.
    void avatarSlider_data()
    {
        QTest::addColumn<double>("moved");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("saved");
        QTest::newRow("lower stop") << 0.6 << "60%" << 0.6;
        // A value outside the range is clamped to the nearer end, here 0.2 to 0.6.
        QTest::newRow("below the stop") << 0.2 << "60%" << 0.6;
        // Nine steps of 0.05 above 0.6 make 1.05 on paper, but the binary sum may be off in its
        // last digits; the stored value must be the plain 1.05.
        QTest::newRow("one step up from 1.0") << 0.6 + 9 * 0.05 << "105%" << 1.05;
        QTest::newRow("1.0 plus a step") << 1.0 + 0.05 << "105%" << 1.05;
        // Snaps to the nearest step: (1.024 - 0.6) / 0.05 is about 8.48, so step 8, which is 0.6 +
        // 0.4 = 1.0.
        QTest::newRow("between steps") << 1.024 << "100%" << 1.0;
        QTest::newRow("upper stop") << 1.6 << "160%" << 1.6;
        QTest::newRow("above the stop") << 3.0 << "160%" << 1.6;
    }
    void avatarSlider()
    {
        QFETCH(double, moved);
        QFETCH(QString, label);
        QFETCH(double, saved);
        ScopeFixture f;
        ChatStyleSheetState sheet(*f.scope);
        QSignalSpy changed(&sheet, &ChatStyleSheetState::preferencesChanged);
        sheet.setAvatarScale(moved);
        QCOMPARE(sheet.avatarScaleLabel(), label);
        // Exactly the decimal value, as stored.
        QVERIFY(sheet.avatarScale() == saved);
        // Compared with == because QCOMPARE on doubles allows a small relative difference and
        // would let the noise through. value_or(1.0) covers the row that ends on the default,
        // where the key may not have been written.
        QVERIFY(f.prefs.getDouble(MessageFormatPreferencesNotifier::kAvatarScaleKey).value_or(1.0) == saved);
        // The sheet starts at 1.0, so 1.024 snapping back to it is no change and gives no signal;
        // the other rows give exactly one.
        QCOMPARE(changed.count(), saved == 1.0 ? 0 : 1);
    }

    // Each switch is stored the moment it is used, and a reopened sheet
    // shows the last values.
    void styleSwitchesSaveAtOnce()
    {
        ScopeFixture f;
        ChatStyleSheetState sheet(*f.scope);
        QVERIFY(sheet.animatedAvatars());
        QVERIFY(sheet.inlineChannelAvatar());
        sheet.setAnimatedAvatars(false);
        QCOMPARE(f.prefs.getBool(MessageFormatPreferencesNotifier::kEnableAnimatedAvatarsKey), false);
        sheet.setInlineChannelAvatar(false);
        QCOMPARE(f.prefs.getBool(MessageFormatPreferencesNotifier::kShowInlineChannelAvatarKey), false);
        QSignalSpy opened(&sheet, &ChatStyleSheetState::openRequested);
        // Opened after the changes: a sheet that fell back to the defaults here would show both
        // switches on again.
        sheet.open();
        QCOMPARE(opened.count(), 1);
        QVERIFY(!sheet.animatedAvatars());
        QVERIFY(!sheet.inlineChannelAvatar());
        QCOMPARE(f.scope->read(messageFormatPreferencesProvider).state().enableAnimatedAvatars, false);
    }

    // An edit travels in one tag: what does not fit is refused in the dialog.
    void editLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short") << 10 << QChar(u'a') << true;
        // With the two outer letters this text is 4002 bytes and fits; the spaces and the euro
        // signs come to 4202 bytes and do not, so the limit lies in between.
        QTest::newRow("4000 letters") << 4000 << QChar(u'a') << true;
        QTest::newRow("10000 letters") << 10000 << QChar(u'a') << false;
        // Each space is sent as two bytes.
        QTest::newRow("2100 spaces inside") << 2100 << QChar(u' ') << false;
        // Three UTF-8 bytes each.
        QTest::newRow("1400 euro signs") << 1400 << QChar(u'€') << false;
    }
    void editLength()
    {
        QFETCH(int, length);
        QFETCH(QChar, letter);
        QFETCH(bool, fits);
        // The letters at both ends keep the blanks inside the text, where trimming could not
        // remove them before they are measured.
        const QString text = u'x' + QString(length, letter) + u'x';
        QCOMPARE(editFits(QStringLiteral("abc123"), text), fits);
    }

    // --- labels dialog --------------------------------------------------------------

    // Opened on a row: only channel messages, and never on a row that is not
    // there.
    void labelsOpenOnChannelRowsOnly()
    {
        DialogFixture f;
        QVERIFY(f.start());
        ChatScreenState& chat = f.screen();
        f.said("beto", "m1", "hola");
        MessageTagsDialogState& dialog = *chat.messageDialogs()->tags();
        QSignalSpy opened(&dialog, &MessageTagsDialogState::openRequested);
        // The message is row 0; 5 lies past the end of the list and -1 before its start, so no
        // open signal may come.
        chat.showMessageTagsDialog(5);
        chat.showMessageTagsDialog(-1);
        QCOMPARE(opened.count(), 0);
        chat.showMessageTagsDialog(0);
        QCOMPARE(opened.count(), 1);
        QVERIFY(!dialog.hasTags());
        // Closed here so that isOpen() at the end speaks of the private row and not of this
        // opening.
        dialog.close();

        f.line(":beto!b@h.example PRIVMSG ana :en privado");
        f.setCurrent("beto");
        // Makes sure that row 0 exists and is the private message; otherwise the unchanged count
        // below could come from a missing row instead of the kind of conversation.
        QCOMPARE(chat.messageArea()->rows()->messageAtRow(0)->channel(), "beto");
        chat.showMessageTagsDialog(0);
        QCOMPARE(opened.count(), 1);
        QVERIFY(!dialog.isOpen());
    }

    // A name of blanks leaves the dialog open and creates nothing; two
    // labels of one name made at different milliseconds are two labels,
    // each assigned to its message; a pill follows the assignment, and
    // taking a label off does not lower its count.
    void labelsCreateAndToggle()
    {
        DialogFixture f;
        QVERIFY(f.start());
        ChatScreenState& chat = f.screen();
        const IRCMessage first = f.said("beto", "m1", "uno");
        const IRCMessage second = f.said("beto", "m2", "dos");
        QVERIFY(first.messageId() && second.messageId());
        MessageTagsDialogState& dialog = *chat.messageDialogs()->tags();
        const QString color = tagColorFor(f.scope->read(themeProvider).state().accent());
        QSignalSpy closed(&dialog, &MessageTagsDialogState::closeRequested);

        dialog.open(first);
        QCOMPARE(dialog.accent().rgba(), f.scope->read(themeProvider).state().accent());
        dialog.setNewName("   ");
        QVERIFY(!dialog.createAndAssign());
        QVERIFY(dialog.isOpen());
        QCOMPARE(closed.count(), 0);
        QVERIFY(f.tags().state().tags.isEmpty());

        // The manual clock stands still until the test advances it, so the time read here is the
        // one the label gets, and its id can be foretold exactly.
        const qint64 firstMs = f.clock.nowMs();
        dialog.setNewName("  Trabajo ");
        QVERIFY(dialog.createAndAssign());
        QCOMPARE(closed.count(), 1);
        // Without this millisecond both labels would get the same id, since the id is made of time
        // and name and the names are equal once trimmed.
        f.clock.advance(1);
        dialog.open(second);
        QVERIFY(dialog.hasTags());
        dialog.setNewName("Trabajo");
        QVERIFY(dialog.createAndAssign());

        const QList<MessageTag> made = f.tags().state().tags;
        QCOMPARE(made.size(), 2);
        QCOMPARE(made[0].id(), QString::number(firstMs) + "_Trabajo");
        QCOMPARE(made[1].id(), QString::number(firstMs + 1) + "_Trabajo");
        QCOMPARE(made[0].name(), "Trabajo");
        QCOMPARE(made[1].color(), color);
        QCOMPARE(f.tags().state().tagIdsFor(first), QStringList { made[0].id() });
        QCOMPARE(f.tags().state().tagIdsFor(second), QStringList { made[1].id() });

        // Both labels as pills, the first message's selected.
        dialog.open(first);
        // Reads the pills afresh on each call and keeps their order, so it serves both before and
        // after a toggle.
        const auto selected = [&] {
            QStringList ids;
            for (const MessageTagPill& pill : dialog.pills())
                if (pill.selected)
                    ids << pill.id;
            return ids;
        };
        QCOMPARE(dialog.pills().size(), 2);
        QCOMPARE(dialog.pills()[1].name, "Trabajo");
        QCOMPARE(selected(), QStringList { made[0].id() });
        QSignalSpy pillsChanged(&dialog, &MessageTagsDialogState::pillsChanged);
        dialog.toggleTag(made[1].id());
        QVERIFY(pillsChanged.count() > 0);
        QCOMPARE(selected(), QStringList({ made[0].id(), made[1].id() }));
        dialog.toggleTag(made[0].id());
        QCOMPARE(selected(), QStringList { made[1].id() });
        // The label was assigned once and then taken off, yet its count stays at 1: it tells how
        // often the label was assigned, not how many messages carry it now.
        QCOMPARE(f.tags().state().tags[0].usageCount(), 1);
        // A toggle leaves the dialog open for further choices, unlike createAndAssign(), which
        // closes it on success.
        QVERIFY(dialog.isOpen());
    }

    // --- edit and temporary dialogs ---------------------------------------------------

    void editStaysOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("error");
        QTest::newRow("edited") << "  nuevo texto " << Setup::AsIs << true << "";
        // Typing "hola" over "hola" still counts as an edit and closes the dialog; the new text is
        // not required to differ.
        QTest::newRow("unchanged text still edits") << "hola" << Setup::AsIs << true << "";
        QTest::newRow("blank") << "   \n " << Setup::AsIs << false << "";
        QTest::newRow("no id") << "nuevo" << Setup::NoId << false << "";
        QTest::newRow("conversation gone") << "nuevo" << Setup::ConversationGone << false
                                           << kConversationGoneText;
        QTest::newRow("not connected") << "nuevo" << Setup::Disconnected << false << kEditOfflineText;
        // The dialog opens on beto's line as on an own one; the refusal comes on saving.
        QTest::newRow("someone else's") << "nuevo" << Setup::OthersMessage << false << kEditRefusedText;
        QTest::newRow("10000 characters") << QString(10000, u'a') << Setup::AsIs << false << kEditTooLongText;
    }
    void editStaysOpen()
    {
        QFETCH(QString, typed);
        QFETCH(Setup, setup);
        QFETCH(bool, edited);
        QFETCH(QString, error);
        DialogFixture f;
        QVERIFY(f.start());
        ChatScreenState& chat = f.screen();
        // The order of these two matters: beto's line comes second and is therefore row 0, which
        // leaves ana's at row 1.
        QVERIFY(f.said("ana", "m1", "hola").messageId());
        QVERIFY(f.said("beto", "m2", "de beto").messageId());
        // The newest row is the first.
        const int row = setup == Setup::OthersMessage ? 0 : 1;
        EditMessageDialogState& dialog = *chat.messageDialogs()->edit();
        QSignalSpy snacks(&chat, &ChatScreenState::snackBarRequested);
        QSignalSpy closed(&dialog, &EditMessageDialogState::closeRequested);
        // Lines made by said() carry ids, so a message without one is built by hand and given to
        // the dialog directly, past the list.
        if (setup == Setup::NoId)
            dialog.open(IRCMessage("ana", "#sala", "hola", f.clock.nowMs()));
        else
            chat.showEditMessageDialog(row);
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.text(), row == 1 ? "hola" : "de beto");
        // Sent after opening, so the dialog holds a message whose conversation has gone by the
        // time save() runs.
        if (setup == Setup::ConversationGone)
            f.line(":ana!a@h.example PART #sala");
        if (setup == Setup::Disconnected)
            f.engine().disconnect("adiós");
        f.clearWire();

        dialog.setText(typed);
        QCOMPARE(dialog.save(), edited);
        QCOMPARE(dialog.error(), error);
        QCOMPARE(dialog.isOpen(), !edited);
        QCOMPARE(closed.count(), edited ? 1 : 0);
        if (!edited) {
            // After a refusal the text stays exactly as typed, outer blanks included, so nothing
            // has to be written again.
            QCOMPARE(dialog.text(), typed);
            QCOMPARE(snacks.count(), 0);
            return;
        }
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks[0][0].toString(), "Mensaje editado");
        QCOMPARE(snacks[0][1].toInt(), 4000);
        const IRCChannel* sala = f.engine().channel("#sala");
        // The edit keeps the message's id, so the new text is found under m1. It is stored
        // trimmed: "  nuevo texto " becomes "nuevo texto".
        QCOMPARE(sala->messages().at(sala->indexOfMessageId("m1")).message(), typed.trimmed());
    }

    void temporaryStaysOpen_data()
    {
        QTest::addColumn<int>("chosen"); // 0: none chosen
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("minutes"); // 0: not applied
        QTest::addColumn<QString>("error");
        QTest::newRow("default 5") << 0 << Setup::AsIs << 5 << "";
        QTest::newRow("1 chosen") << 1 << Setup::AsIs << 1 << "";
        // A number that is not on offer is ignored, and the choice stays at 5.
        QTest::newRow("not offered") << 7 << Setup::AsIs << 5 << "";
        // Unlike an edit, a time limit can be put on another person's message.
        QTest::newRow("someone else's") << 1 << Setup::OthersMessage << 1 << "";
        QTest::newRow("no id") << 0 << Setup::NoId << 0 << "";
        QTest::newRow("conversation gone") << 0 << Setup::ConversationGone << 0 << kConversationGoneText;
    }
    void temporaryStaysOpen()
    {
        QFETCH(int, chosen);
        QFETCH(Setup, setup);
        QFETCH(int, minutes);
        QFETCH(QString, error);
        DialogFixture f;
        QVERIFY(f.start());
        ChatScreenState& chat = f.screen();
        QVERIFY(f.said("ana", "m1", "hola").messageId());
        QVERIFY(f.said("beto", "m2", "de beto").messageId());
        TemporaryMessageDialogState& dialog = *chat.messageDialogs()->temporary();
        QSignalSpy snacks(&chat, &ChatScreenState::snackBarRequested);
        if (setup == Setup::NoId)
            dialog.open(IRCMessage("ana", "#sala", "hola", f.clock.nowMs()));
        else
            chat.showTemporaryMessageDialog(setup == Setup::OthersMessage ? 0 : 1);
        QCOMPARE(dialog.minutes(), 5);
        // Zero means that choose() is not called, which leaves the 5 the dialog opened with.
        if (chosen)
            dialog.choose(chosen);
        if (setup == Setup::ConversationGone)
            f.line(":ana!a@h.example PART #sala");

        QCOMPARE(dialog.apply(), minutes > 0);
        QCOMPARE(dialog.error(), error);
        QCOMPARE(dialog.isOpen(), minutes == 0);
        if (minutes == 0) {
            QCOMPARE(snacks.count(), 0);
            return;
        }
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks[0][0].toString(), expiryConfirmation(minutes));
        const QString id = setup == Setup::OthersMessage ? "m2" : "m1";
        const IRCChannel* sala = f.engine().channel("#sala");
        // The clock has not moved since apply(), so the expected moment is exact: 5 minutes add 5
        // * 60 * 1000 = 300000 ms.
        QCOMPARE(sala->messages().at(sala->indexOfMessageId(id)).expiresAt(),
                 f.clock.nowMs() + minutes * 60 * 1000);
        // Every opening starts again at 5.
        chat.showTemporaryMessageDialog(0);
        // In the rows that chose 1 this shows that the earlier choice is not carried over.
        QCOMPARE(dialog.minutes(), 5);
        dialog.close();

        // When the time is up the row leaves the list, and a line says so
        // (a longer wait on the manual clock outlasts the scripted server's
        // silence: the engine would give the connection up first).
        if (minutes != 1)
            return;
        const MessageListRows& rows = *chat.messageArea()->rows();
        const auto listed = [&](const QString& text) {
            for (int row = 0; row < rows.rowCount(); ++row)
                if (rows.messageAtRow(row)->message() == text)
                    return true;
            return false;
        };
        const QString text = setup == Setup::OthersMessage ? "de beto" : "hola";
        // One minute is 60000 ms: after 59999 the row is still listed and the next millisecond
        // removes it, so the moment of expiry itself already counts as expired.
        f.clock.advance(qint64(minutes) * 60 * 1000 - 1);
        QVERIFY(listed(text));
        f.clock.advance(1);
        QVERIFY(!listed(text));
        QVERIFY(listed("Mensaje temporal eliminado"));
    }
};

WL_TEST_MAIN(TestMessageActionDialogs)
#include "tst_message_action_dialogs.moc"
