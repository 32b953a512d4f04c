// The composer as the chat screen carries it out: keys and the send button
// reach the command language and the wire, its messages reach the screen,
// the recall keeps no password, a refused line comes back, and typing goes
// out as notices.

#include "../chat_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/notification_settings_provider.h"
#include "providers/radio_actions.h"
#include "recording_shell.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "screens/radio/radio_request_dialog_state.h"
#include "services/scheduled_messages_service.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// This byte brackets ACTION and TYPING payloads inside a PRIVMSG, so expected lines put it on both
// sides: kCtcp + "ACTION saluda" + kCtcp. Joining it on from a constant also keeps the hex escape
// from swallowing the A and C of ACTION, which are hex digits themselves.
const QString kCtcp = QStringLiteral("\x01");

// The screen, connected as ana, in #sala (confirmed).
struct ComposerWiringFixture : ChatFixture {
    // Toast texts in the order the screen raised them, filled by the lambda in start(). Tests
    // compare the whole list, so an unexpected extra toast fails them too.
    QStringList toasts;

    // Must succeed before a test does anything else. Only #sala is joined, whatever `conversation`
    // says: "bob" is a private conversation that needs no join, while "#fuera" becomes a current
    // channel without a confirmed join, which refusedLineComesBack() relies on.
    bool start(const QString& conversation = QStringLiteral("#sala"))
    {
        ChatScreenState& chat = screen();
        // Hooked up before connect(), so a toast raised while connecting is recorded as well. The
        // lambda keeps `this`, so the fixture has to stay where it was built.
        QObject::connect(&chat, &ChatScreenState::toastRequested, [this](const QString& t, int) { toasts << t; });
        if (!connect())
            return false;
        // The server's copy of ana's own JOIN is what confirms the channel. Without it a line to
        // #sala would be refused and come back to the field instead of reaching the wire.
        line(QStringLiteral(":ana!u@h JOIN #sala"));
        setCurrent(conversation);
        // Last, so that the traffic of connecting and joining is gone and written() holds only
        // what the test itself causes.
        clearWire();
        return true;
    }

    ChatComposer& composer() { return *screen().composer(); }

    // The result tells whether the composer took the key. False leaves it to the text field, as
    // for Down when there is nothing more to recall.
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return composer().handleKey(key, int(modifiers), false);
    }

    // Types `text` and presses Enter.
    void typeAndEnter(const QString& text)
    {
        // Setting the text counts as typing and may put a TYPING notice on the wire before Enter
        // is pressed, which is why written() leaves such notices out.
        screen().composer()->setText(text);
        key(Qt::Key_Return);
    }

    // Written since, without lag pings and typing notices.
    QStringList written() { return wire(QStringLiteral("^(?!PING )(?!.*TYPING)")); }
};

// The screen around a composer built alone: every request is recorded.
struct FakeComposerHost final : ComposerHost {
    QString current = QStringLiteral("#sala");
    // One entry per request, in call order, with the operation as prefix: disconnect("hasta
    // luego") becomes "quit: hasta luego". Comparing the full list shows both that a request was
    // made and that no other recorded one was.
    QStringList asked;

    QString conversation() const override { return current; }
    QString nick() const override { return QStringLiteral("ana"); }
    void showToast(const QString& text, int) override { asked << "toast: " + text; }
    void showSnackBar(const QString& text, int) override { asked << "snack: " + text; }
    // Panels and sidebar widths are fixed answers and their setters store nothing, so this host
    // cannot serve tests about panels or dragging; those run on the real screen.
    bool panelShown(Panel) const override { return false; }
    void setPanelShown(Panel, bool) override { }
    double sidebarWidth(Sidebar) const override { return 220; }
    void setSidebarWidth(Sidebar, double) override { }
    // Name and key are joined by a space even when the key is empty, so a join without a key would
    // be recorded as "join: #x " with a trailing space.
    void joinChannel(const QString& name, const QString& key) override { asked << "join: " + name + " " + key; }
    void disconnect(const QString& reason) override { asked << "quit: " + reason; }
    // This host has no such service, so what depends on scheduled messages is tested through the
    // real screen in scheduledCountIsTheConversations().
    ScheduledMessagesService* scheduledMessages() const override { return nullptr; }
    void showChatStyleSheet() override { asked << QStringLiteral("style"); }
};

} // namespace

// Drives the composer through setText() and handleKey(), as the text field would, and checks the
// result at its far ends: the wire, the toasts and snack bars, the composer's own signals and its
// text. Most tests build a ComposerWiringFixture, whose start() must succeed first; those that
// need no connection take a plain ChatFixture, and one uses FakeComposerHost with no screen at
// all. Each test builds its own fixture, so no draft, history or setting carries over. Timed
// behaviour is reached by advancing the fixture's clock, not by waiting.
class TstChatComposer : public QObject {
    Q_OBJECT
private slots:
    // --- send path ------------------------------------------------------------------------

    void enterSendsThroughTheCommands_data()
    {
        // An empty `lines` has a second meaning in the test body: nothing was sent, so the typed
        // text must still be in the field. A row for a command that sends nothing but clears the
        // field would not fit this table.
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("chat line") << "#sala"
                                   << "hola" << QStringList { "PRIVMSG #sala :hola" };
        QTest::newRow("/join") << "#sala"
                               << "/join #x" << QStringList { "JOIN #x" };
        QTest::newRow("/me") << "#sala"
                             << "/me saluda"
                             << QStringList { "PRIVMSG #sala :" + kCtcp + "ACTION saluda" + kCtcp };
        QTest::newRow("private line") << "bob"
                                      << "hola" << QStringList { "PRIVMSG bob :hola" };
        // Three spaces are not a message: nothing goes out, and the field keeps them.
        QTest::newRow("blank") << "#sala"
                               << "   " << QStringList {};
    }
    void enterSendsThroughTheCommands()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);

        ComposerWiringFixture f;
        QVERIFY(f.start(conversation));
        f.typeAndEnter(typed);
        QCOMPARE(f.written(), lines);
        // Sent text is cleared from the field and unsent text stays: "hola" leaves it empty, while
        // "   " is still there after Enter.
        QCOMPARE(f.screen().composer()->text(), lines.isEmpty() ? typed : QString());
    }

    void commandMessagesReachTheScreen()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        f.typeAndEnter(QStringLiteral("/nosuchword"));
        // The unknown word is reported to the user and not passed on to the server. The exact list
        // also shows that connecting and joining raised no toast of their own.
        QCOMPARE(f.toasts, QStringList { "Comando desconocido: /nosuchword" });
        QCOMPARE(f.written(), QStringList {});
    }

    // Without any screen, the composer keeps its own text and its commands
    // and menus reach whatever hosts it: nothing goes past the host.
    void composerAloneReachesItsHost_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("/quit with a reason") << "/quit hasta luego" << QStringList { "quit: hasta luego" };
        // Without a reason the command supplies "Goodbye" itself, so the host does not receive an
        // empty one.
        QTest::newRow("/quit alone") << "/quit" << QStringList { "quit: Goodbye" };
        // This scope is never connected, so /join stops at the toast and the host's joinChannel()
        // is not reached; otherwise a "join: " entry would be in the list.
        QTest::newRow("/join offline") << "/join #x"
                                       << QStringList { "toast: " + ComposerCommands::kNotConnectedText };
        QTest::newRow("unknown command") << "/nosuchword" << QStringList { "toast: Comando desconocido: /nosuchword" };
    }
    void composerAloneReachesItsHost()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, asked);

        ScopeFixture f;
        // Matches the host's own `current`, so the scope and the host name the same conversation
        // for the composer.
        f.scope->read(currentChannelProvider).set(QStringLiteral("#sala"));
        FakeComposerHost host;
        // Declared after the scope and the host it is given, so it is destroyed before both of
        // them.
        ChatComposer composer(*f.scope, host);
        QSignalSpy textChanged(&composer, &ChatComposer::textChanged);
        composer.setText(typed);
        QCOMPARE(composer.text(), typed);
        QVERIFY(composer.handleKey(Qt::Key_Return, int(Qt::NoModifier), false));
        QCOMPARE(host.asked, asked);
        QCOMPARE(composer.text(), QString());
        // Two changes: one from setText(), one from Enter clearing the field. A third would mean
        // the text was written again in between.
        QCOMPARE(textChanged.size(), 2);
        composer.chooseAttachment(QStringLiteral("chat_style"));
        // Only the last entry is looked at, because the request made by the typed command is still
        // first in the list.
        QCOMPARE(host.asked.last(), "style");
    }

    // A line the engine refuses (the channel's join is not confirmed) comes
    // back to the composer with the reason.
    void refusedLineComesBack()
    {
        ComposerWiringFixture f;
        // #fuera is the current conversation, but start() confirmed only #sala, so the engine has
        // no joined channel to send this line to.
        QVERIFY(f.start(QStringLiteral("#fuera")));
        f.typeAndEnter(QStringLiteral("hola"));
        QCOMPARE(f.wire("^PRIVMSG"), QStringList {});
        // The text has to be back in the field, or the user would lose what was typed. The single
        // toast gives the reason, and nothing reached the wire.
        QCOMPARE(f.screen().composer()->text(), "hola");
        QCOMPARE(f.toasts.size(), 1);
        QVERIFY2(f.toasts.first().contains("no se ha enviado"), qPrintable(f.toasts.first()));
    }

    // Ctrl+B switches bold on for the next lines, a second Ctrl+B off.
    void formatShortcutWrapsTheLine()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        QVERIFY(f.key(Qt::Key_B, Qt::ControlModifier));
        f.typeAndEnter(QStringLiteral("hola"));
        QVERIFY(f.key(Qt::Key_B, Qt::ControlModifier));
        f.typeAndEnter(QStringLiteral("adiós"));
        // 0x02 starts bold and 0x0F resets formatting, the usual IRC control codes. The bare
        // second line also shows that bold outlives a sent line: had sending "hola" switched it
        // off, the second Ctrl+B would have switched it on again and wrapped "adiós".
        QCOMPARE(f.written(), (QStringList { "PRIVMSG #sala :\x02hola\x0F", "PRIVMSG #sala :adiós" }));
    }

    void shiftEnterInsertsANewline()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        QSignalSpy cursor(&f.composer(), &ChatComposer::cursorRequested);
        f.screen().composer()->setText(QStringLiteral("uno"));
        // The last two arguments are the selection, here an empty one at the end of "uno". The
        // newline goes in at 3 and the caret is asked to move to 4, just after it.
        QVERIFY(f.composer().handleKey(Qt::Key_Return, int(Qt::ShiftModifier), false, 3, 3));
        QCOMPARE(f.screen().composer()->text(), "uno\n");
        // The last request is the one that counts, since setting the text beforehand may have
        // asked for a caret position too.
        QCOMPARE(cursor.last().first().toInt(), 4);
        QCOMPARE(f.written(), QStringList {});
    }

    // --- recall ---------------------------------------------------------------------------

    void upAndDownRecallSentLines()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        f.typeAndEnter(QStringLiteral("uno"));
        f.typeAndEnter(QStringLiteral("dos"));
        // This unsent text must survive the recall. The first Up sets it aside, the walk goes dos,
        // uno, dos, and the Down past the newest line puts it back.
        f.screen().composer()->setText(QStringLiteral("a medias"));
        QVERIFY(f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "dos");
        QVERIFY(f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "uno");
        QVERIFY(f.key(Qt::Key_Down));
        QCOMPARE(f.screen().composer()->text(), "dos");
        QVERIFY(f.key(Qt::Key_Down));
        QCOMPARE(f.screen().composer()->text(), "a medias");
        // Nothing more to recall: Down is the field's again.
        QVERIFY(!f.key(Qt::Key_Down));
    }

    // Lines that handed a password over are not kept for Up.
    void passwordLinesAreNotRecalled_data()
    {
        // Each row carries the password in a different place: the text of a private message, a
        // command argument, and a raw protocol line.
        QTest::addColumn<QString>("line");
        QTest::newRow("/msg to the nick service") << "/msg NickServ IDENTIFY secreto";
        QTest::newRow("/oper") << "/oper ana secreto";
        QTest::newRow("/raw PASS") << "/raw PASS secreto";
    }
    void passwordLinesAreNotRecalled()
    {
        QFETCH(QString, line);

        ComposerWiringFixture f;
        QVERIFY(f.start());
        f.typeAndEnter(QStringLiteral("hola"));
        f.typeAndEnter(line);
        // "hola" shows that the history does record ordinary lines, so the missing password line
        // was left out on purpose and not because nothing is kept.
        QCOMPARE(f.composer().recall().history("#sala"), QStringList { "hola" });
        // "/msg" opens a private conversation, so the line could have been stored under its target
        // instead of #sala. Both histories have to be free of it.
        QCOMPARE(f.composer().recall().history("nickserv"), QStringList {});
        f.setCurrent(QStringLiteral("#sala")); // "/msg" opened the private conversation
        QVERIFY(f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "hola");
    }

    void recallIsPerConversation()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        f.typeAndEnter(QStringLiteral("en sala"));
        f.setCurrent(QStringLiteral("bob"));
        // bob has no sent lines, so Up is refused, stays with the field, and leaves the text
        // empty. The line sent in #sala must not show up here.
        QVERIFY(!f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "");
        // Spelled in capitals on purpose: the history is found without regard to letter case, so
        // #SALA recalls what was sent in #sala.
        f.setCurrent(QStringLiteral("#SALA"));
        QVERIFY(f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "en sala");
    }

    // A sent line drops the conversation's draft.
    void sendDropsTheDraft()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        f.screen().composer()->setText(QStringLiteral("borrador"));
        // Leaving the conversation stores the unsent text as its draft and returning restores it.
        // This first round trip proves that a draft exists before Enter is expected to remove it.
        f.setCurrent(QStringLiteral("bob"));
        f.setCurrent(QStringLiteral("#sala"));
        QCOMPARE(f.screen().composer()->text(), "borrador");
        f.key(Qt::Key_Return);
        // The second round trip is needed because an empty field right after Enter would only show
        // that the text was cleared. A draft left behind would come back on this switch.
        f.setCurrent(QStringLiteral("bob"));
        f.setCurrent(QStringLiteral("#sala"));
        QCOMPARE(f.screen().composer()->text(), "");
    }

    // --- typing ---------------------------------------------------------------------------

    void typingGoesOutAsNotices()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start(QStringLiteral("bob")));
        f.screen().composer()->setText(QStringLiteral("h"));
        QCOMPARE(f.wire("TYPING"), QStringList { "PRIVMSG bob :" + kCtcp + "TYPING" + kCtcp });
        // Removes the first notice, so that the check after the clock moves sees only the one that
        // ends the typing.
        f.clearWire();
        // With no further change to the text, reaching kStopAfterMs is enough to send "TYPING 0".
        // The time passes on the fixture's clock, so the test does not wait for it.
        f.clock.advance(composer::ComposerTypingNotices::kStopAfterMs);
        QCOMPARE(f.wire("TYPING"), QStringList { "PRIVMSG bob :" + kCtcp + "TYPING 0" + kCtcp });
    }

    // A draft restored by a switch or a recalled line is not typing.
    // A line brought back with Up is about to be sent again: it is typing.
    void recalledLineIsTyping()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start(QStringLiteral("bob")));
        f.typeAndEnter(QStringLiteral("hola"));
        // Lets the typing of "hola" run out before the wire is cleared. Otherwise a notice left
        // from that first typing could be mistaken for the one Up must cause.
        f.clock.advance(composer::ComposerTypingNotices::kStopAfterMs);
        f.clearWire();
        QVERIFY(f.key(Qt::Key_Up));
        QCOMPARE(f.screen().composer()->text(), "hola");
        QCOMPARE(f.wire("TYPING"), QStringList { "PRIVMSG bob :" + kCtcp + "TYPING" + kCtcp });
    }

    // An emoticon turns into its emoji as it is typed, the caret staying
    // after it, and goes out as that character; commands and paths stay.
    void typedEmoticonBecomesEmoji_data()
    {
        const QString grinning = QString::fromUcs4(U"\U0001F600");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caretAfter"); // -1: the caret is not moved
        // The emoji lies outside the basic plane and takes two UTF-16 units in a QString, as many
        // as ":)". So "hola " plus the emoji is 5 + 2 = 7 units and the caret stays at 7, behind
        // it.
        QTest::newRow("at the end") << "hola :)" << 7 << "hola " + grinning << 7;
        QTest::newRow("in the middle") << "a :) b" << 4 << "a " + grinning + " b" << 4;
        QTest::newRow("command") << "/me :)" << 6 << "/me :)" << -1;
        // The caret stands right after ":/", itself a common emoticon, yet a path must not be
        // altered while it is being typed.
        QTest::newRow("path") << "C:/Users" << 3 << "C:/Users" << -1;
    }
    void typedEmoticonBecomesEmoji()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        QFETCH(int, caretAfter);

        ComposerWiringFixture f;
        QVERIFY(f.start());
        QSignalSpy cursor(&f.composer(), &ChatComposer::cursorRequested);
        // The caret is set before the text because setText() is the step that swaps the emoticon,
        // and the result depends on where the caret stands then.
        f.composer().setSelection(caret, caret);
        f.screen().composer()->setText(typed);
        QCOMPARE(f.screen().composer()->text(), shown);
        if (caretAfter < 0) {
            // Text left as typed must not move the caret either, so not even a request for the
            // same position is accepted.
            QCOMPARE(cursor.size(), 0);
        } else {
            QCOMPARE(cursor.size(), 1);
            QCOMPARE(cursor.first().first().toInt(), caretAfter);
        }
        f.clearWire();
        QVERIFY(f.key(Qt::Key_Return));
        // For the command row only the taken Enter is checked, as "/me" goes out as an ACTION and
        // not as the plain line built here.
        if (!typed.startsWith(QLatin1Char('/')))
            QCOMPARE(f.written(), QStringList { "PRIVMSG #sala :" + shown });
    }

    // --- toolbar --------------------------------------------------------------------------

    void sidebarHandlesStayInBounds_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("channelWidth");
        QTest::addColumn<double>("userWidth");
        // The handles sit on opposite sides, so the same dx widens one bar and narrows the other:
        // 220 + 30 = 250 and 290 - 30 = 260. The far rows show the bounds, 150 to 400 for the
        // channel bar and 150 to 520 for the user bar; 220 + 1000 = 1220, for instance, is held at
        // 400.
        QTest::newRow("a little") << 30.0 << 250.0 << 260.0;
        QTest::newRow("far right") << 1000.0 << 400.0 << 150.0;
        QTest::newRow("far left") << -1000.0 << 150.0 << 520.0;
    }
    void sidebarHandlesStayInBounds()
    {
        QFETCH(double, dx);
        QFETCH(double, channelWidth);
        QFETCH(double, userWidth);

        ChatFixture f;
        ChatScreenState& chat = f.screen();
        // Both widths are set explicitly, because the expected values in the table are worked out
        // from 220 and 290.
        chat.setChannelSidebarWidth(220);
        chat.setUserSidebarWidth(290);
        chat.composer()->dragChannelSidebar(dx);
        chat.composer()->dragUserSidebar(dx);
        QCOMPARE(chat.channelSidebarWidth(), channelWidth);
        QCOMPARE(chat.userSidebarWidth(), userWidth);
    }

    void noticeToggleSaysTheNewMode()
    {
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy snacks(&chat, &ChatScreenState::snackBarRequested);
        chat.composer()->toggleNoticeMode();
        QVERIFY(chat.composer()->noticeMode());
        chat.composer()->toggleNoticeMode();
        QVERIFY(!chat.composer()->noticeMode());
        // One snack bar per toggle, naming the mode just entered. The first names NOTICE, so the
        // mode is off to begin with.
        QCOMPARE(snacks.size(), 2);
        QCOMPARE(snacks[0][0].toString(), "Modo NOTICE activado");
        QCOMPARE(snacks[1][0].toString(), "Modo PRIVMSG activado");
    }

    void quickReplyGoesInAtTheCaret_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // The reply has 6 characters and the caret lands after it: 2 + 6 = 8. A cursor of -1
        // inserts at the start, giving 0 + 6 = 6, and 99 is held to the length of "abcd", giving 4
        // + 6 = 10.
        QTest::newRow("middle") << 2 << "ab¡hola!cd" << 8;
        QTest::newRow("no caret") << -1 << "¡hola!abcd" << 6;
        QTest::newRow("past the end") << 99 << "abcd¡hola!" << 10;
    }
    void quickReplyGoesInAtTheCaret()
    {
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, caret);

        ChatFixture f;
        f.scope->read(quickRepliesProvider).addQuickReply(QStringLiteral("¡hola!"));
        ChatScreenState& chat = f.screen();
        QSignalSpy caretSpy(chat.composer(), &ChatComposer::cursorRequested);
        chat.composer()->setText(QStringLiteral("abcd"));
        chat.composer()->insertQuickReply(0, cursor);
        QCOMPARE(chat.composer()->text(), text);
        QCOMPARE(caretSpy.last().first().toInt(), caret);
        // An index beyond the stored replies is ignored: the text stays as the first insertion
        // left it.
        chat.composer()->insertQuickReply(5, 0); // no such reply
        QCOMPARE(chat.composer()->text(), text);
    }

    // --- toolbar --------------------------------------------------------------------------

    // The emoji and GIF buttons: one picker at a time; the field takes the
    // focus back 100 ms after one opens, not after one closes.
    void pickerButtonsOpenOneAtATime()
    {
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        ChatComposer& composer = *chat.composer();
        QSignalSpy focus(&composer, &ChatComposer::focusRequested);

        composer.toggleEmojiPicker();
        QVERIFY(chat.showEmojiPicker());
        // Stops one millisecond short and then steps over the edge, so a focus request that comes
        // early or late fails the test.
        f.clock.advance(ChatComposer::kPickerFocusDelayMs - 1);
        QCOMPARE(focus.size(), 0);
        f.clock.advance(1);
        QCOMPARE(focus.size(), 1);

        // Opening the second picker must close the first; the two checks below look at both sides
        // of that.
        composer.toggleGifPicker();
        QVERIFY(chat.showGifPicker());
        QVERIFY(!chat.showEmojiPicker());
        composer.toggleGifPicker();
        QVERIFY(!chat.showGifPicker() && !chat.showEmojiPicker());
        f.clock.advance(1000);
        // One request came from opening the emoji picker and one from opening the GIF picker. The
        // latter still arrives although that picker was closed in the meantime, and the closing
        // adds none of its own, or the count would be 3.
        QCOMPARE(focus.size(), 2);
    }

    // The call menu and the attachment menu's call entry, handed to the
    // screen's call views (without them the user is told calls cannot
    // start), the voice message, and "Pedir canción", which opens the
    // song-request dialog for the radio channel on screen.
    void callMenuVoiceMessageAndSongRequest_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("views");
        QTest::addColumn<QStringList>("call"); // the operation and its arguments; empty for none
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("requestTarget");

        // A channel conference is started without arguments, while the private call in the next
        // row has to name the nick it goes to.
        QTest::newRow("conference") << "#sala"
                                    << "video" << true << QStringList { "_iniciarVideoconferenciaCanal" } << QString()
                                    << QString();
        QTest::newRow("private call") << "bob"
                                      << "video" << true << QStringList { "_iniciarVideollamadaPrivada", "bob" }
                                      << QString() << QString();
        QTest::newRow("call sheet") << "#sala"
                                    << "attach call" << true << QStringList { "_mostrarMenuConferencia", "#sala" }
                                    << QString() << QString();
        QTest::newRow("conference without call views")
            << "#sala"
            << "video" << false << QStringList {} << "Videollamadas no disponibles" << QString();
        QTest::newRow("call sheet without call views")
            << "bob"
            << "attach call" << false << QStringList {} << "Videollamadas no disponibles" << QString();
        // The request dialog opens for the radio channel alone. The next row asks from #sala,
        // where it must stay closed, with an empty target and no snack bar.
        QTest::newRow("song request") << "#TessalyRadio"
                                      << "song" << true << QStringList {} << QString() << "#TessalyRadio";
        QTest::newRow("song request elsewhere") << "#sala"
                                                << "song" << true << QStringList {} << QString() << QString();
        QTest::newRow("voice message") << "#sala"
                                       << "voice" << true << QStringList {} << QString() << QString();
    }
    void callMenuVoiceMessageAndSongRequest()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, action);
        QFETCH(bool, views);
        QFETCH(QStringList, call);
        QFETCH(QString, snack);
        QFETCH(QString, requestTarget);

        ComposerWiringFixture f;
        QVERIFY(f.start(conversation));
        ChatScreenState& chat = f.screen();
        QStringList snacks;
        QObject::connect(&chat, &ChatScreenState::snackBarRequested, [&snacks](const QString& t, int) { snacks << t; });
        QSignalSpy voiceDialog(&f.composer(), &ChatComposer::voiceMessageDialogRequested);
        // Stays empty in the rows without call views, so nothing is there to take the call and the
        // composer has to fall back to its snack bar.
        std::optional<RecordingShell> calls;
        if (views) {
            calls.emplace(*f.scope);
            calls->recordCalls();
        }

        if (action == QLatin1String("song"))
            f.composer().requestSong();
        else if (action == QLatin1String("attach call"))
            f.composer().chooseAttachment(QStringLiteral("call"));
        else
            f.composer().chooseCall(action);

        QCOMPARE(calls ? calls->entries() : QList<QStringList> {},
                 call.isEmpty() ? QList<QStringList> {} : QList<QStringList> { call });
        QCOMPARE(snacks, snack.isEmpty() ? QStringList {} : QStringList { snack });
        // The provider hands out the radio actions through its own type; the cast reaches the
        // dialog state behind it, and the check below fails cleanly if something else is
        // installed.
        auto* request = qobject_cast<RadioRequestDialogState*>(&f.scope->read(radioActionsProvider));
        QVERIFY(request);
        QCOMPARE(request->isOpen(), !requestTarget.isEmpty());
        QCOMPARE(request->target(), requestTarget);
        QCOMPARE(voiceDialog.size(), action == QLatin1String("voice") ? 1 : 0);
        QCOMPARE(f.written(), QStringList {});
    }

    // "/tradstatus" typed in the composer hands the "AutoTraductor" dialog
    // its content; nothing is sent and no setting changes.
    void traductorStatusContent_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("channelRows");

        QTest::newRow("none enabled") << "#sala" << QStringList {} << QStringList { "line|Ninguno" };
        QTest::newRow("current enabled") << "#sala" << QStringList { "#sala" }
                                         << QStringList { "line|  • #sala (actual)" };
        // Current channel and enabled channel differ only in letter case. They still count as the
        // same one, so the row is marked "(actual)", and the name is shown in lower case.
        QTest::newRow("current in other letter case")
            << "#SALA" << QStringList { "#Sala" } << QStringList { "line|  • #sala (actual)" };
        // Enabled in the order zeta, sala, alfa and expected alphabetically, so the list cannot
        // simply follow the order of insertion.
        QTest::newRow("several, one current")
            << "#sala" << QStringList { "#zeta", "#sala", "#alfa" }
            << QStringList { "line|  • #alfa", "line|  • #sala (actual)", "line|  • #zeta" };
        QTest::newRow("from a private conversation")
            << "bob" << QStringList { "#sala" } << QStringList { "line|  • #sala" };
    }
    void traductorStatusContent()
    {
        QFETCH(QString, conversation);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, channelRows);

        ComposerWiringFixture f;
        QVERIFY(f.start(conversation));
        for (const QString& channel : enabled)
            f.scope->read(translationEnabledChannelsProvider).setEnabled(channel, true);
        // Copied after the row's channels are enabled and before the command runs, so the
        // comparison at the end shows that asking for the status only reads the setting.
        const QSet<QString> enabledBefore = f.scope->read(translationEnabledChannelsProvider).state();
        QSignalSpy snacks(&f.screen(), &ChatScreenState::snackBarRequested);
        QSignalSpy status(&f.composer(), &ChatComposer::traductorStatusRequested);

        f.typeAndEnter(QStringLiteral("/tradstatus"));

        QCOMPARE(status.size(), 1);
        const QVariantMap content = status.first().first().toMap();
        QCOMPARE(content.value("title").toString(), QStringLiteral("AutoTraductor"));
        QCOMPARE(content.value("closeLabel").toString(), QStringLiteral("Cerrar"));
        QStringList rows;
        // Each row is flattened to "style|text", so the order, the style and the wording are
        // compared in one go. A spacer has no text and becomes "gap|".
        for (const QVariant& row : content.value("rows").toList())
            rows << row.toMap().value("style").toString() + u'|' + row.toMap().value("text").toString();
        const QStringList expected = QStringList { "line|Idioma destino: Español", "line|Mínimo caracteres: 3",
                                                   "line|Mensajes en caché: 0", "gap|", "heading|Canales activados:" }
            + channelRows
            + QStringList { "gap|",
                            "heading|Comandos:",
                            "command|/traducir [on|off] - Activar/desactivar en canal actual",
                            "command|/tradstatus - Ver estado",
                            "command|/tradtest <texto> - Probar traducción",
                            "command|/tradeclear - Limpiar caché" };
        QCOMPARE(rows, expected);
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(f.toasts, QStringList {});
        QCOMPARE(f.written(), QStringList {});
        QCOMPARE(f.scope->read(translationEnabledChannelsProvider).state(), enabledBefore);
    }

    // "Ver mensajes programados" counts the conversation's own messages.
    void scheduledCountIsTheConversations()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start(QStringLiteral("#sala")));
        ChatScreenState& chat = f.screen();
        ScheduledMessagesService* scheduled = chat.scheduledMessagesService();
        QVERIFY(scheduled);
        // 3,600,000 ms is one hour ahead on the fixture's clock. That clock does not pass the time
        // during the test, so the messages are still pending when they are counted.
        const qint64 later = f.clock.nowMs() + 3'600'000;
        QVERIFY(scheduled->scheduleMessage(QStringLiteral("#sala"), QStringLiteral("uno"), later).ok());
        QVERIFY(scheduled->scheduleMessage(QStringLiteral("#sala"), QStringLiteral("dos"), later).ok());
        QVERIFY(scheduled->scheduleMessage(QStringLiteral("bob"), QStringLiteral("tres"), later).ok());
        // Three messages are stored, but the one for bob does not count here. Switching to bob
        // then gives 1, so the count follows the current conversation.
        QCOMPARE(f.composer().scheduledCount(), 2);
        f.setCurrent(QStringLiteral("bob"));
        QCOMPARE(f.composer().scheduledCount(), 1);
    }

    // "/alias" alone hands the sorted rows to the list; a row's delete
    // button removes that alias and says so.
    void aliasListRowsAndDelete()
    {
        ComposerWiringFixture f;
        QVERIFY(f.start());
        CommandAliasesNotifier& aliases = f.scope->read(commandAliasesProvider);
        // Added in reverse alphabetical order, so only real sorting gives alfa, beta, zeta.
        aliases.setAlias(QStringLiteral("zeta"), QStringLiteral("/me z"));
        aliases.setAlias(QStringLiteral("beta"), QStringLiteral("/me b"));
        aliases.setAlias(QStringLiteral("alfa"), QStringLiteral("/me a"));
        QSignalSpy list(&f.composer(), &ChatComposer::aliasListRequested);

        f.typeAndEnter(QStringLiteral("/alias"));
        QCOMPARE(list.size(), 1);
        QStringList names;
        for (const QVariant& row : list.first().first().toList())
            names << row.toMap().value(QStringLiteral("name")).toString();
        QCOMPARE(names, (QStringList { "alfa", "beta", "zeta" }));

        f.composer().removeAlias(QStringLiteral("alfa"));
        QVERIFY(!aliases.state().contains(QStringLiteral("alfa")));
        QCOMPARE(f.toasts.last(), QStringLiteral("Alias /alfa eliminado"));
        QCOMPARE(f.written(), QStringList {});
    }

    // --- letter colours -------------------------------------------------------------------

    void letterPaletteFollowsTheSettingAndTheNick()
    {
        ChatFixture f;
        NotificationSettingsNotifier& settings = f.scope->read(notificationSettingsProvider);
        // Swallows the style that the settings notifier would publish when letter colours or bold
        // change, as this test is only about the composer's palette.
        struct : NickStylePublisher {
            void publish(const PublishedNickStyle&) override { }
        } quiet;
        settings.setStylePublisher(&quiet);
        auto& nickEntry = f.scope->read(currentNicknameProvider);
        nickEntry.set(QStringLiteral("ana"));

        ChatComposer& composer = *f.screen().composer();
        QSignalSpy changed(&composer, &ChatComposer::letterPaletteChanged);
        // Asks the composer anew on each call, so every check sees the palette as it is then and
        // not a copy taken earlier.
        const auto colours = [&] { return composer.letterPalette(); };

        // Off by default: plain text.
        QCOMPARE(colours(), QList<QColor>());

        settings.setNickLetterColors(true);
        QCOMPARE(colours(), colorsPerLetter(QStringLiteral("ana")));
        // The counts run on through the whole test. Each later figure is the previous one plus the
        // changes expected since, so a superfluous signal also upsets the checks after it.
        QCOMPARE(changed.size(), 1);

        // Another setting leaves the colours alone and says nothing.
        settings.setNickBold(true);
        QCOMPARE(changed.size(), 1);

        nickEntry.set(QStringLiteral("Benito"));
        QCOMPARE(colours(), colorsPerLetter(QStringLiteral("Benito")));
        // One colour per letter: the six letters of "Benito" give six entries.
        QCOMPARE(colours().size(), 6);
        QCOMPARE(changed.size(), 2);

        // No nick known: plain again, and back once it is.
        nickEntry.set(std::nullopt);
        QCOMPARE(colours(), QList<QColor>());
        QCOMPARE(changed.size(), 3);
        nickEntry.set(QStringLiteral("ana"));
        QCOMPARE(colours(), colorsPerLetter(QStringLiteral("ana")));
        QCOMPARE(changed.size(), 4);

        settings.setNickLetterColors(false);
        QCOMPARE(colours(), QList<QColor>());
        QCOMPARE(changed.size(), 5);

        // Off, a new nick changes nothing to show.
        nickEntry.set(QStringLiteral("Benito"));
        // The palette was empty before and stays empty, so listeners must not be told of a change.
        QCOMPARE(changed.size(), 5);
    }
};

// The class is defined in a .cpp file, so the moc include after this line supplies its
// meta-object. Qt Test uses it to find the private slots and to pair each with the "_data" slot of
// the same name.
WL_TEST_MAIN(TstChatComposer)
#include "tst_chat_composer.moc"
