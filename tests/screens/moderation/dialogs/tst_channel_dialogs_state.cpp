// The kick, ban and topic dialogs of a channel: what each says, the exact
// line each confirmation writes and the snack bar that follows, typed text
// that would break a line or name several targets (nothing written, the
// dialog stays open and says so), no connection, the blank topic, and the
// topic the dialog starts with.

#include "../../chat/chat_area_fixture.h"
#include "providers/not_sent_text.h"
#include "screens/moderation/dialogs/channel_dialogs_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = ChannelDialogsState::Kind;

// Filter for f.written() that picks out the three commands these dialogs write. It is anchored at
// the start, so a word such as TOPIC inside a reason does not match. A stray QUIT does not match
// it either, which is why the tests that expect nothing written filter with "." instead.
const QString kLines = QStringLiteral("^(KICK|MODE|TOPIC) ");

// Lets one data row drive all three dialogs. The topic dialog has no nick, so the argument is
// ignored for Kind::Topic, and rows of that kind may pass an empty one.
bool openAs(ChannelDialogsState& dialogs, Kind kind, const QString& channel, const QString& nick)
{
    // There is no default label, so a compiler that checks enum switches can point out a Kind
    // added later. Kind::None falls out of the switch and reports that nothing was opened.
    switch (kind) {
    case Kind::Kick:
        return dialogs.openKick(channel, nick);
    case Kind::Ban:
        return dialogs.openBan(channel, nick);
    case Kind::Topic:
        return dialogs.openTopic(channel);
    case Kind::None:
        break;
    }
    return false;
}

// "#sala" with the own nick and Bob in it.
bool connectedInSala(ChatAreaFixture& f)
{
    // Reports failure through the return value because QVERIFY leaves with a plain return, which a
    // function returning bool cannot do. Callers wrap the call in QVERIFY to stop the test there.
    if (!f.connect())
        return false;
    // This text becomes the stored topic that topicStartsWithTheStoredOne and
    // closingForgetsEverything later expect in the field.
    f.joined(QStringLiteral("#sala"), QStringLiteral("Bienvenidos a la sala"));
    // The names reply lists ana as operator (the @) and Bob without a prefix, and 366 ends the
    // list. hostileInputIsNotSent relies on Bob being here when it checks that he is still in the
    // channel.
    f.line(QStringLiteral(":irc.test 353 ana = #sala :@ana Bob"));
    f.line(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
    return true;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each run builds its own fixture and its own dialogs object, so no row sees state
// left by another. Tests that look at written lines use ChatAreaFixture with a joined channel;
// those that only look at the dialog use ScopeFixture.
class TstChannelDialogsState : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("texts"); // title, line, label, hint, confirm
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("multiLine");
        // The order of the five texts has to match the list built in texts(), since the two are
        // compared as whole lists.
        QTest::newRow("kick") << Kind::Kick
                              << QStringList { "Expulsar usuario", "Expulsar a Bob del canal", "Razón (opcional)",
                                               "Razón de la expulsión", "Expulsar" }
                              << true << false;
        QTest::newRow("ban") << Kind::Ban
                             << QStringList { "Banear usuario", "Banear a Bob del canal", "Razón (opcional)",
                                              "Razón del ban", "Banear" }
                             << true << false;
        QTest::newRow("topic") << Kind::Topic
                               << QStringList { "Cambiar Topic", "Canal: #sala", "Nuevo topic",
                                                "Escribe el nuevo topic del canal", "Cambiar" }
                               << false << true;
    }
    // No connection is made here and the dialogs still open with their texts: the link only
    // matters once confirm() is called.
    void texts()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, texts);
        QFETCH(bool, destructive);
        QFETCH(bool, multiLine);
        ScopeFixture f;
        ChannelDialogsState dialogs(*f.scope);
        // The spy has to exist before the dialog opens, as it records only signals sent after its
        // creation.
        QSignalSpy opened(&dialogs, &ChannelDialogsState::openRequested);
        QVERIFY(openAs(dialogs, kind, "#sala", "Bob"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(dialogs.kind(), kind);
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE((QStringList { dialogs.title(), dialogs.line(), dialogs.fieldLabel(), dialogs.fieldHint(),
                                dialogs.confirmText() }),
                 texts);
        QCOMPARE(dialogs.destructive(), destructive);
        QCOMPARE(dialogs.multiLine(), multiLine);
        QCOMPARE(dialogs.error(), QString());
    }

    // Each confirmation's exact line, then the dialog closes and the snack
    // bar says what went out, for 2 s.
    void confirmWritesOneLine_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("snack");
        // Long enough to show that a reason is not cut: "KICK #sala Bob :" is 16 characters, so
        // the line has 316, still within the 512 bytes of a classic IRC line.
        const QString longReason(300, u'r');
        // With no reason the line ends at the nick, without an empty " :" parameter after it.
        QTest::newRow("kick") << Kind::Kick << "#sala"
                              << "Bob"
                              << ""
                              << "KICK #sala Bob"
                              << "Expulsando Bob...";
        // The colon marks the last parameter of an IRC line, so the blank inside the reason does
        // not split it in two. The snack bar shows the trimmed reason as well.
        QTest::newRow("kick with a reason, trimmed") << Kind::Kick << "#sala"
                                                     << "Bob"
                                                     << "  demasiado ruido  "
                                                     << "KICK #sala Bob :demasiado ruido"
                                                     << "Expulsando Bob (razón: demasiado ruido)...";
        // Three blanks trim to nothing, so both the line and the snack bar equal those of the
        // empty reason.
        QTest::newRow("kick with a blank reason") << Kind::Kick << "#sala"
                                                  << "Bob"
                                                  << "   "
                                                  << "KICK #sala Bob"
                                                  << "Expulsando Bob...";
        QTest::newRow("kick with a 300-character reason") << Kind::Kick << "#sala"
                                                          << "Bob" << longReason << "KICK #sala Bob :" + longReason
                                                          << "Expulsando Bob (razón: " + longReason + ")...";
        // "#Sala" goes out as "#sala", the spelling the channel was joined under, while the nick
        // keeps its characters. The nick is not in the names list of connectedInSala, so
        // confirming does not depend on the target being known there.
        QTest::newRow("kick a nick with emoji") << Kind::Kick << "#Sala"
                                                << "🐉dragón"
                                                << "fuera"
                                                << "KICK #sala 🐉dragón :fuera"
                                                << "Expulsando 🐉dragón (razón: fuera)...";
        // The nick itself is the ban mask; nothing such as "!*@*" is added to it.
        QTest::newRow("ban") << Kind::Ban << "#sala"
                             << "Bob"
                             << ""
                             << "MODE #sala +b Bob"
                             << "Baneando Bob...";
        // MODE +b has no parameter for a reason, so the typed one must not show up in the line.
        QTest::newRow("ban with a reason, only in the snack bar") << Kind::Ban << "#sala"
                                                                  << "Bob"
                                                                  << " spam "
                                                                  << "MODE #sala +b Bob"
                                                                  << "Baneando Bob (razón: spam)...";
        QTest::newRow("ban a nick with emoji") << Kind::Ban << "#sala"
                                               << "🐉dragón"
                                               << ""
                                               << "MODE #sala +b 🐉dragón"
                                               << "Baneando 🐉dragón...";
        QTest::newRow("topic, trimmed") << Kind::Topic << "#Sala"
                                        << ""
                                        << "  Noche de cine  "
                                        << "TOPIC #sala :Noche de cine"
                                        << "Cambiando topic a: Noche de cine...";
        // Each break becomes one blank, and "\r\n" counts as a single break: "Bienvenidos\r\nQUIT"
        // turns into "Bienvenidos QUIT". The QUIT therefore stays text within the topic instead of
        // starting a line of its own. A kick reason with a break is refused instead, as
        // hostileInputIsNotSent shows.
        QTest::newRow("topic with pasted line breaks") << Kind::Topic << "#sala"
                                                       << ""
                                                       << "Bienvenidos\r\nQUIT :adiós\ncuidado\rfin"
                                                       << "TOPIC #sala :Bienvenidos QUIT :adiós cuidado fin"
                                                       << "Cambiando topic a: Bienvenidos QUIT :adiós cuidado fin...";
        // The first colon marks the last parameter and the second belongs to the topic. Dropping
        // one as a duplicate would change the text to ") hola".
        QTest::newRow("topic starting with a colon") << Kind::Topic << "#sala"
                                                     << ""
                                                     << ":) hola"
                                                     << "TOPIC #sala ::) hola"
                                                     << "Cambiando topic a: :) hola...";
        QTest::newRow("topic with emoji") << Kind::Topic << "#sala"
                                          << ""
                                          << "🎬 cine"
                                          << "TOPIC #sala :🎬 cine"
                                          << "Cambiando topic a: 🎬 cine...";
    }
    void confirmWritesOneLine()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, channel);
        QFETCH(QString, nick);
        QFETCH(QString, field);
        QFETCH(QString, line);
        QFETCH(QString, snack);
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        ChannelDialogsState dialogs(*f.scope);
        QSignalSpy closed(&dialogs, &ChannelDialogsState::closeRequested);
        QSignalSpy snacks(&dialogs, &ChannelDialogsState::snackBarRequested);
        QVERIFY(openAs(dialogs, kind, channel, nick));
        dialogs.setText(field);
        // Taken after opening and typing, so that the comparison below sees just what confirm()
        // adds.
        const QStringList before = f.written(kLines);

        QVERIFY(dialogs.confirm());
        // Skipping the earlier lines and comparing with a one-element list checks the text and the
        // count together: a second KICK, MODE or TOPIC line would fail too.
        QCOMPARE(f.written(kLines).mid(before.size()), QStringList { line });
        QCOMPARE(closed.count(), 1);
        QCOMPARE(dialogs.kind(), Kind::None);
        QCOMPARE(snacks.count(), 1);
        // The signal's first argument is the text and its second the time on screen in
        // milliseconds.
        QCOMPARE(snacks.first().at(0).toString(), snack);
        QCOMPARE(snacks.first().at(1).toInt(), 2000);
    }

    // Typed text that would end the line, add arguments or name several
    // targets: nothing written, no snack bar, and the dialog stays open
    // with the field as typed and the reason in Spanish.
    void hostileInputIsNotSent_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("field");
        // Joined from pieces because converting a plain char literal to QString stops at the first
        // zero character, which would leave just "a".
        const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        for (const Kind kind : { Kind::Kick, Kind::Ban }) {
            const QString k = kind == Kind::Kick ? "kick" : "ban";
            // The field stays empty in these rows, so a refusal can only come from the nick or the
            // channel. Qt Test copies the row name, so the temporary string behind qPrintable may
            // go away after the statement.
            const auto row = [&](const char* name, const QString& channel, const QString& nick) {
                QTest::newRow(qPrintable(k + ", " + name)) << kind << channel << nick << QString();
            };
            // Written as it is, the blank would end the nick and make QUIT a further parameter.
            row("nick with a blank", "#sala", "Bob QUIT");
            // A leading colon would turn the nick into the last parameter, taking in whatever
            // follows it on the line.
            row("nick with a leading colon", "#sala", ":Bob");
            // The ban's nick is its mask, and a mask may hold a comma.
            if (kind == Kind::Kick)
                row("nick with a comma", "#sala", "Bob,eva");
            // CR and LF are tried alone as well as together, so a check that looks just for the
            // pair would not pass.
            row("nick with CR", "#sala", "Bob\rQUIT");
            row("nick with LF", "#sala", "Bob\nQUIT");
            row("nick with CRLF", "#sala", "Bob\r\nQUIT :adiós");
            row("nick with NUL", "#sala", nul);
            // A comma separates targets in IRC, so this would act on two channels with one
            // confirmation.
            row("channel with a comma", "#sala,#otra", "Bob");
            row("channel with a blank", "#sala x", "Bob");
            row("channel with a leading colon", ":#sala", "Bob");
            row("channel with LF", "#sala\nQUIT", "Bob");
        }
        // Unlike the topic, a reason with line breaks is refused and not joined into one line.
        QTest::newRow("kick, reason with CRLF") << Kind::Kick << "#sala"
                                                << "Bob"
                                                << "fuera\r\nQUIT :adiós";
        QTest::newRow("kick, reason with NUL") << Kind::Kick << "#sala"
                                               << "Bob" << nul;
        // The topic dialog turns line breaks into blanks, but a zero character is not one of them
        // and still has the text refused.
        QTest::newRow("topic, text with NUL") << Kind::Topic << "#sala" << QString() << nul;
        QTest::newRow("topic, channel with a comma") << Kind::Topic << "#sala,#otra" << QString() << "hola";
        QTest::newRow("topic, channel with a blank") << Kind::Topic << "#sala x" << QString() << "hola";
        QTest::newRow("topic, channel with CR") << Kind::Topic << "#sala\rQUIT" << QString() << "hola";
    }
    void hostileInputIsNotSent()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, channel);
        QFETCH(QString, nick);
        QFETCH(QString, field);
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        ChannelDialogsState dialogs(*f.scope);
        QSignalSpy closed(&dialogs, &ChannelDialogsState::closeRequested);
        QSignalSpy snacks(&dialogs, &ChannelDialogsState::snackBarRequested);
        // Opening succeeds even with these names, since it turns away just blank ones; the refusal
        // comes from confirm().
        QVERIFY(openAs(dialogs, kind, channel, nick));
        dialogs.setText(field);
        // The "." filter matches any line that is not empty, so a QUIT that slipped through would
        // be noticed as well.
        const QStringList before = f.written(".");

        QVERIFY(!dialogs.confirm());
        QCOMPARE(f.written("."), before);
        QCOMPARE(dialogs.kind(), kind);
        // The field is compared with the raw input: a refusal must not trim or clean what the user
        // typed, so that it can be corrected.
        QCOMPARE(dialogs.text(), field);
        QCOMPARE(dialogs.error(), kNotSentText);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(snacks.count(), 0);
        QVERIFY(f.engine().channel("#sala")->hasUser("Bob")); // no kick shown
        QVERIFY(f.engine().hasActiveConnection());            // a refusal is no lost link
    }

    // A blank channel or nick opens nothing.
    void blankTargetOpensNothing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        for (const Kind kind : { Kind::Kick, Kind::Ban }) {
            const QString k = kind == Kind::Kick ? "kick" : "ban";
            QTest::newRow(qPrintable(k + ", empty nick")) << kind << "#sala"
                                                          << "";
            // A tab counts as blank too, so checking for an empty string or for spaces alone would
            // not be enough.
            QTest::newRow(qPrintable(k + ", blank nick")) << kind << "#sala"
                                                          << " \t ";
            QTest::newRow(qPrintable(k + ", empty channel")) << kind << ""
                                                             << "Bob";
            QTest::newRow(qPrintable(k + ", blank channel")) << kind << "   "
                                                             << "Bob";
        }
        // The topic rows vary the channel alone, as openAs passes no nick to openTopic.
        QTest::newRow("topic, empty channel") << Kind::Topic << ""
                                              << "";
        QTest::newRow("topic, blank channel") << Kind::Topic << "  "
                                              << "";
    }
    void blankTargetOpensNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, channel);
        QFETCH(QString, nick);
        ScopeFixture f;
        ChannelDialogsState dialogs(*f.scope);
        QSignalSpy opened(&dialogs, &ChannelDialogsState::openRequested);
        QVERIFY(!openAs(dialogs, kind, channel, nick));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(dialogs.kind(), Kind::None);
        // With the kind still None there is no dialog to confirm, so the call has to return false
        // and not act on an empty target.
        QVERIFY(!dialogs.confirm());
    }

    // "Cambiar" with nothing to say does nothing at all: no line, no
    // message, the dialog stays.
    void blankTopicDoesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        // Once the breaks have become blanks nothing but blanks is left, so this has to count as
        // empty although the field holds four characters.
        QTest::newRow("line breaks") << "\r\n\n ";
    }
    void blankTopicDoesNothing()
    {
        QFETCH(QString, field);
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        ChannelDialogsState dialogs(*f.scope);
        QSignalSpy closed(&dialogs, &ChannelDialogsState::closeRequested);
        QSignalSpy snacks(&dialogs, &ChannelDialogsState::snackBarRequested);
        QVERIFY(dialogs.openTopic("#sala"));
        // The dialog opens with the stored topic in its field, so even the empty row has to be
        // set, or confirm() would send that topic again. As blank text writes nothing, this dialog
        // cannot erase a topic.
        dialogs.setText(field);
        const QStringList before = f.written(".");
        QVERIFY(!dialogs.confirm());
        QCOMPARE(f.written("."), before);
        QCOMPARE(dialogs.kind(), Kind::Topic);
        // This is what sets a blank topic apart from refused text: both keep the dialog open, but
        // here no error appears.
        QCOMPARE(dialogs.error(), QString());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(snacks.count(), 0);
    }

    // Without a connection nothing leaves: no confirmation, and the dialog
    // stays open and says why.
    void withoutConnectionTheDialogStays_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("kick") << Kind::Kick;
        QTest::newRow("ban") << Kind::Ban;
        QTest::newRow("topic") << Kind::Topic;
    }
    void withoutConnectionTheDialogStays()
    {
        QFETCH(Kind, kind);
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        ChannelDialogsState dialogs(*f.scope);
        QSignalSpy snacks(&dialogs, &ChannelDialogsState::snackBarRequested);
        QVERIFY(openAs(dialogs, kind, "#sala", "Bob"));
        dialogs.setText("hasta luego");
        f.server.closeConnection();
        // The client learns of the closed link through its event loop, so the test waits, for up
        // to 5 s, until the engine has noticed. Confirming sooner could still find an active
        // connection and write the line.
        QVERIFY(QTest::qWaitFor([&] { return !f.engine().hasActiveConnection(); }, 5000));

        QVERIFY(!dialogs.confirm());
        QCOMPARE(dialogs.kind(), kind);
        QCOMPARE(dialogs.text(), "hasta luego");
        // A lost link gives the same message as refused text; the dialog has one error text for
        // both.
        QCOMPARE(dialogs.error(), kNotSentText);
        QCOMPARE(snacks.count(), 0);
    }

    // The topic dialog starts with the stored topic of the channel named in
    // any letter case; without an entry or a topic it starts empty.
    void topicStartsWithTheStoredOne_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("prefill");
        QTest::newRow("as stored") << "#sala"
                                   << "Bienvenidos a la sala";
        QTest::newRow("other letter case") << "#SaLa"
                                           << "Bienvenidos a la sala";
        QTest::newRow("joined without a topic") << "#otra"
                                                << "";
        QTest::newRow("no entry") << "#nadie"
                                  << "";
    }
    void topicStartsWithTheStoredOne()
    {
        QFETCH(QString, channel);
        QFETCH(QString, prefill);
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        // Joined without a topic argument, so the channel has an entry but its field must start
        // empty, just like "#nadie", which has no entry at all.
        f.joined("#otra");
        ChannelDialogsState dialogs(*f.scope);
        QVERIFY(dialogs.openTopic(channel));
        QCOMPARE(dialogs.text(), prefill);
        // The dialog shows the channel as it was asked for: "#SaLa" finds the topic of "#sala" but
        // the line still reads "Canal: #SaLa".
        QCOMPARE(dialogs.line(), "Canal: " + channel);
    }

    // Closing forgets the dialog; the next one starts clean, and a kick or
    // ban dialog starts with an empty reason.
    void closingForgetsEverything()
    {
        ChatAreaFixture f;
        QVERIFY(connectedInSala(f));
        ChannelDialogsState dialogs(*f.scope);
        // This nick opens the dialog but makes confirm() fail, which leaves a nick, a text and an
        // error behind for close() to clear.
        QVERIFY(dialogs.openKick("#sala", "Bob QUIT"));
        dialogs.setText("razón");
        QVERIFY(!dialogs.confirm());
        QCOMPARE(dialogs.error(), kNotSentText);
        const QStringList before = f.written(".");
        dialogs.close();
        QCOMPARE(dialogs.kind(), Kind::None);
        QCOMPARE(f.written("."), before);
        // A confirmation that arrives after closing finds no dialog and must not act on the
        // forgotten nick.
        QVERIFY(!dialogs.confirm());

        QVERIFY(dialogs.openBan("#sala", "Bob"));
        QCOMPARE(dialogs.text(), QString());
        QCOMPARE(dialogs.error(), QString());
        QCOMPARE(dialogs.nick(), "Bob");
        // A dialog opened over another takes its place.
        dialogs.setText("spam");
        // There is no close() in between, so openTopic itself has to replace the kind, swap "spam"
        // for the stored topic and drop Bob's nick. A nick left over would belong to a dialog that
        // is no longer shown.
        QVERIFY(dialogs.openTopic("#sala"));
        QCOMPARE(dialogs.kind(), Kind::Topic);
        QCOMPARE(dialogs.text(), "Bienvenidos a la sala");
        QCOMPARE(dialogs.nick(), QString());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing from the build.
WL_TEST_GUILESS_MAIN(TstChannelDialogsState)
#include "tst_channel_dialogs_state.moc"
