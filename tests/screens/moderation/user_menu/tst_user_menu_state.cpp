// The user menu without a window: whether it opens, who sees the moderation
// block, its rows, the lines its rows write (and what they say when nothing
// was written), where an action goes, and the custom-action dialog.

#include "../../chat/chat_area_fixture.h"
#include "models/custom_robot.h"
#include "providers/custom_robots_provider.h"
#include "providers/not_sent_text.h"
#include "providers/notification_settings_provider.h"
#include "recording_shell.h"
#include "screens/moderation/user_menu/custom_action_dialog_state.h"
#include "screens/moderation/user_menu/user_menu_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The byte that opens and closes a CTCP message. It stays a literal of its own because a hex
// escape takes every hex digit after it: "\x01ACTION" would read the "AC" as part of the number.
const QString kCtcp = QStringLiteral("\x01");

// The titles in row order, for comparing a whole group at once. A divider counts too and gives an
// empty string, so positions in this list match the row indexes.
QStringList titles(const UserMenuRows& rows)
{
    QStringList out;
    for (const UserMenuRows::Row& r : rows.rows())
        out << r.title;
    return out;
}

// The first argument of each recorded snackBarRequested, oldest first; the second one, the
// duration, is checked apart where it matters. A spy that caught nothing gives an empty list,
// which is how the tests say "no snack bar".
QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// Connected as "ana", in #sala with beto; `prefix` is ana's own prefix there
// and `isupport` the server's PREFIX token ("" for the default one).
struct Menu : ChatAreaFixture {
    // False means that the connection failed and nothing after it was set up, so callers wrap it
    // in QVERIFY. The order matters: the PREFIX token comes before the names, because the sign in
    // front of "ana" is to be read by that token, and the lines are counted last, once the join
    // has written its own.
    bool setUp(const QString& prefix = QStringLiteral("@"), const QString& isupport = QString())
    {
        if (!connect())
            return false;
        // With no token the 005 line is left out altogether and the engine keeps its default
        // prefixes.
        if (!isupport.isEmpty())
            line(":irc.test 005 ana PREFIX=" + isupport + " :are supported by this server");
        joined(QStringLiteral("#sala"));
        // The prefix is glued to the nick, as a server writes it: "@" gives "@ana beto carla", and
        // an empty prefix leaves ana as a plain member.
        line(":irc.test 353 ana = #sala :" + prefix + "ana beto carla");
        line(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
        setCurrent(QStringLiteral("#sala"));
        // What joining wrote (the channel's modes) is not the menu's.
        _joinLines = written(kSentPattern).size();
        return true;
    }
    // Changes only which conversation is on screen; it joins nothing. std::nullopt stands for no
    // conversation at all.
    void setCurrent(const std::optional<QString>& conversation) { scope->read(currentChannelProvider).set(conversation); }
    // The server lines written so far, the sync lines and the registration
    // left out.
    // What the menu wrote.
    QStringList sent() { return written(kSentPattern).mid(_joinLines); }
    // The same without asking the server for a sync: after a disconnect.
    QStringList received() const
    {
        // It filters by the same pattern as sent() and skips the same number of lines, so a list
        // taken with sent() before the connection was lost can be compared with this one.
        const QRegularExpression wanted(kSentPattern);
        QStringList out;
        for (const QString& l : server.texts())
            if (wanted.match(l).hasMatch())
                out << l;
        return out.mid(_joinLines);
    }
    // The connection lost.
    bool disconnected()
    {
        // The engine learns of the closed connection only when the event loop runs, so this waits
        // up to five seconds for it. Without the wait a row could be activated while the engine
        // still believes it is connected.
        server.closeConnection();
        return QTest::qWaitFor([this] { return !engine().hasActiveConnection(); }, 5000);
    }
    // The commands that count as written by the menu. The match is anchored and wants a blank
    // after the command, so other traffic stays out of the comparisons. A row that writes any
    // other command needs that command added here, or sent() will not show it.
    static inline const QString kSentPattern = QStringLiteral("^(MODE|PRIVMSG|WHOIS|IGNORE|UNIGNORE|KICK|TOPIC) ");
    // How many matching lines the server had when setUp() ended. sent() and received() cut that
    // many from the front, which holds only while both use kSentPattern.
    qsizetype _joinLines = 0;
};

// The index activateActionRow() takes, looked up by key so that the tests do not depend on the
// order of the group. It is -1 when no row has the key; where a key comes from test data, check
// for that before using it.
int rowOf(const UserMenuRows& rows, const QString& key)
{
    for (int i = 0; i < rows.rows().size(); ++i)
        if (rows.rows().at(i).key == key)
            return i;
    return -1;
}

} // namespace

// Each case builds its own Menu, puts the conversation it needs on screen and only then makes a
// UserMenuState on the same scope. It opens the menu for a nick, activates rows by their action or
// index, and compares three things: the signals the menu gave, the requests a RecordingShell
// caught and the lines the scripted server received.
class TstUserMenuState : public QObject {
    Q_OBJECT

private slots:
    // The own nick, in any letter case, opens no sheet but the own-profile
    // menu; without a known own nick the sheet opens for it too.
    void ownNickOpensNoSheet_data()
    {
        QTest::addColumn<bool>("ownNickKnown");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own nick") << true << "ana" << false;
        QTest::newRow("own nick, other case") << true << "ANA" << false;
        QTest::newRow("another nick") << true << "beto" << true;
        // Guards against matching by prefix or substring: "anabel" starts with "ana" but is
        // someone else.
        QTest::newRow("a nick that contains the own one") << true << "anabel" << true;
        QTest::newRow("own nick not known yet") << false << "ana" << true;
    }
    void ownNickOpensNoSheet()
    {
        QFETCH(bool, ownNickKnown);
        QFETCH(QString, nick);
        QFETCH(bool, opens);
        Menu f;
        QVERIFY(f.setUp());
        // setUp() has logged in as ana, so the own nick is known by now; it is taken away here to
        // get the state before the server has confirmed it.
        if (!ownNickKnown)
            f.scope->read(currentNicknameProvider).set(std::nullopt);
        UserMenuState menu(*f.scope);
        QSignalSpy snacks(&menu, &UserMenuState::snackBarRequested);
        // Made before open(), because the request for the own-profile menu is sent during that
        // call.
        RecordingShell profiles(*f.scope);
        profiles.recordProfiles();
        QCOMPARE(menu.open(nick), opens);
        // Refusing the own nick is no error, so there is no snack bar in either case, unlike a
        // nick that is not valid.
        QCOMPARE(snackTexts(snacks), QStringList());
        // The request carries the nick as it was tapped: "ANA" is recognised as ana but passed on
        // as "menu ANA".
        QCOMPARE(profiles.texts(), opens ? QStringList() : QStringList { QStringLiteral("menu ") + nick });
        if (opens)
            QCOMPARE(menu.nick(), nick);
    }

    // The moderation block: half-operator and above in the channel's own
    // prefix model ("~" like "&"), else an IRC operator; never in a
    // private conversation.
    void moderationGate_data()
    {
        QTest::addColumn<QString>("isupport");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner ~") << ""
                                 << "~" << false << "#sala" << true;
        QTest::newRow("admin &") << ""
                                 << "&" << false << "#sala" << true;
        QTest::newRow("operator @") << ""
                                    << "@" << false << "#sala" << true;
        QTest::newRow("half-operator %") << ""
                                         << "%" << false << "#sala" << true;
        QTest::newRow("voice +") << ""
                                 << "+" << false << "#sala" << false;
        QTest::newRow("no prefix") << ""
                                   << "" << false << "#sala" << false;
        // The default prefixes have no "!", so the sign gives ana no rank here. The next two rows
        // send the same sign with a token that does name it.
        QTest::newRow("! unknown to the server") << ""
                                                 << "!" << false << "#sala" << false;
        // A PREFIX token lists its signs from the highest rank to the lowest. Here "!" stands
        // before "~", so it outranks the owner and passes the half-operator limit.
        QTest::newRow("! ranked above the owner") << "(Yqaohv)!~&@%+"
                                                  << "!" << false << "#sala" << true;
        // The same sign at the end of the token ranks below "+", so it is under the limit. The
        // place in the token decides, not the character.
        QTest::newRow("! ranked below the voice") << "(qaohvY)~&@%+!"
                                                  << "!" << false << "#sala" << false;
        QTest::newRow("IRC operator without prefix") << ""
                                                     << "" << true << "#sala" << true;
        QTest::newRow("IRC operator with voice") << ""
                                                 << "+" << true << "#sala" << true;
        // The channel was joined as "#sala". Ana's rank must be found whatever the letter case of
        // the name on screen.
        QTest::newRow("channel in another case") << ""
                                                 << "@" << false << "#Sala" << true;
        // Ana is both operator of #sala and IRC operator here, and the block still stays away: the
        // kind of conversation counts before any rank.
        QTest::newRow("private conversation") << ""
                                              << "@" << true << "beto" << false;
        QTest::newRow("no conversation") << ""
                                         << "@" << true << "" << false;
        // Being operator of #sala gives nothing in #otra; the rank is looked up in the channel on
        // screen.
        QTest::newRow("channel not joined") << ""
                                            << "@" << false << "#otra" << false;
    }
    void moderationGate()
    {
        QFETCH(QString, isupport);
        QFETCH(QString, prefix);
        QFETCH(bool, ircOperator);
        QFETCH(QString, current);
        QFETCH(bool, shown);
        Menu f;
        QVERIFY(f.setUp(prefix, isupport));
        // Numeric 381 is the server's answer to a successful OPER, and what makes ana an IRC
        // operator for the engine.
        if (ircOperator)
            f.line(":irc.test 381 ana :You are now an IRC operator");
        // The QString column cannot hold "none", so an empty string stands for it and is turned
        // into std::nullopt here.
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        UserMenuState menu(*f.scope);
        QVERIFY(menu.open("beto"));
        QCOMPARE(menu.showModeration(), shown);
        // Ten rows or none: a hidden block has an empty model, not just an invisible one.
        QCOMPARE(menu.moderationRows()->rowCount(), shown ? 10 : 0);
        // The block acts on the conversation as it is on screen.
        QCOMPARE(menu.channel(), shown ? current : QString());
        // A moderation row with no block shown does nothing.
        if (!shown) {
            // Goes round the rows on purpose: activate() takes an action directly, so it has to
            // check for the block itself and not rely on the row being hidden.
            menu.activate(UserMenuState::Op);
            QCOMPARE(f.sent(), QStringList());
        }
    }

    // The rows, in order; the actions group with the built-in actions, a
    // divider, the custom ones as stored (twice the same gives two rows)
    // and "Personalizada...".
    void rows()
    {
        Menu f;
        QVERIFY(f.setUp());
        // Added before open(), since that is when the list is read, and twice to show that equal
        // actions are not merged.
        f.scope->read(notificationSettingsProvider).addCustomAction("🎉", "Fiesta");
        f.scope->read(notificationSettingsProvider).addCustomAction("🎉", "Fiesta");
        UserMenuState menu(*f.scope);
        QVERIFY(menu.open("beto"));
        // The expected list is in parentheses because QCOMPARE is a macro: braces do not protect
        // commas from the preprocessor, and the list would be split into several arguments.
        QCOMPARE(titles(*menu.rows()),
                 (QStringList { "Mensaje privado", "Ver perfil", "Borrar Historial del Privado", "Whois", "Acciones",
                                "Enviar Regalo", "Ignorar", "Designorar" }));
        QCOMPARE(titles(*menu.actionRows()),
                 (QStringList { "Te ha dado un beso", "Te ha dado un zumbido", "Te ha dado una bofetada",
                                "Te ha dado un abrazo", "Te ha dado un high five", "Te ha saludado",
                                "Te ha rociado con agua", "Te ha dado un café", "Te ha invitado una cerveza",
                                "Te ha lanzado fuego", "Te ha susurrado billetes de 10€", "", "Fiesta", "Fiesta",
                                "Personalizada..." }));
        QCOMPARE(menu.actionRows()->rows().at(0).emoji, "💋");
        // The eleven built-in actions take indexes 0 to 10, so the divider is at 11, the two
        // custom actions at 12 and 13 and "Personalizada..." at 14.
        QCOMPARE(menu.actionRows()->rows().at(11).action, int(UserMenuState::Divider));
        QCOMPARE(menu.actionRows()->rows().at(12).emoji, "🎉");
        QCOMPARE(titles(*menu.moderationRows()),
                 (QStringList { "Expulsar (Kick)", "Banear", "Desbanear", "Dar Op", "Quitar Op", "Dar Halfop",
                                "Quitar Halfop", "Dar Voz", "Quitar Voz", "Cambiar Topic" }));

        // Read once: a custom action added while it is open shows next time.
        f.scope->read(notificationSettingsProvider).addCustomAction("🍕", "Pizza");
        // Still the 15 rows of the first open(): 11 built-in, the divider, 2 custom and
        // "Personalizada...". Opening again reads the third custom action and makes it 16, so row
        // indexes stay put while the sheet is up.
        QCOMPARE(menu.actionRows()->rowCount(), 15);
        QVERIFY(menu.open("beto"));
        QCOMPARE(menu.actionRows()->rowCount(), 16);

        // "Acciones" opens and closes the group in place, starting closed.
        QSignalSpy closes(&menu, &UserMenuState::closeRequested);
        QVERIFY(!menu.actionsExpanded());
        menu.activate(UserMenuState::Actions);
        QVERIFY(menu.actionsExpanded());
        menu.activate(UserMenuState::Actions);
        QVERIFY(!menu.actionsExpanded());
        // The group unfolds inside the sheet, so "Acciones" must not ask for it to close as the
        // other rows do.
        QCOMPARE(closes.count(), 0);
    }

    // The direct moderation rows: the exact line on the conversation as on
    // screen (the engine writes it lower-cased), and their snack bar; with
    // no connection, the not-sent text instead.
    void directModerationRows_data()
    {
        QTest::addColumn<int>("action");
        // What the server must receive, with a line break between lines when one row writes two;
        // ignoring writes a MODE on the nick and then IGNORE, in that order.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("snack");
        QTest::newRow("unban") << int(UserMenuState::Unban) << "MODE #sala -b Beto"
                               << "Desbaneando Beto...";
        QTest::newRow("op") << int(UserMenuState::Op) << "MODE #sala +o Beto"
                            << "Dando op a Beto...";
        QTest::newRow("deop") << int(UserMenuState::Deop) << "MODE #sala -o Beto"
                              << "Quitando op a Beto...";
        QTest::newRow("halfop") << int(UserMenuState::Halfop) << "MODE #sala +h Beto"
                                << "Dando halfop a Beto...";
        QTest::newRow("dehalfop") << int(UserMenuState::Dehalfop) << "MODE #sala -h Beto"
                                  << "Quitando halfop a Beto...";
        QTest::newRow("voice") << int(UserMenuState::Voice) << "MODE #sala +v Beto"
                               << "Dando voz a Beto...";
        QTest::newRow("devoice") << int(UserMenuState::Devoice) << "MODE #sala -v Beto"
                                 << "Quitando voz a Beto...";
        QTest::newRow("ignore") << int(UserMenuState::Ignore) << "MODE Beto +b\nIGNORE Beto"
                                << "Ignorando mensajes de Beto...";
        QTest::newRow("unignore") << int(UserMenuState::Unignore) << "MODE Beto -b\nUNIGNORE Beto"
                                  << "Dejando de ignorar mensajes de Beto...";
        QTest::newRow("whois") << int(UserMenuState::Whois) << "WHOIS Beto"
                               << "Solicitando información de Beto...";
    }
    void directModerationRows()
    {
        QFETCH(int, action);
        QFETCH(QString, line);
        QFETCH(QString, snack);
        // A new Menu for each turn, so the turn without a connection starts from a clean line
        // count and does not see what the first one wrote.
        for (const bool connected : { true, false }) {
            Menu f;
            QVERIFY(f.setUp());
            // The channel was joined as "#sala" and is shown as "#Sala", while the expected lines
            // have "#sala". The nick keeps its capital.
            f.setCurrent(QStringLiteral("#Sala"));
            UserMenuState menu(*f.scope);
            QVERIFY(menu.open("Beto"));
            // Taken while still connected, because sent() syncs with the server and cannot do so
            // after the disconnect.
            const QStringList before = f.sent();
            if (!connected)
                QVERIFY(f.disconnected());
            QSignalSpy snacks(&menu, &UserMenuState::snackBarRequested);
            QSignalSpy closes(&menu, &UserMenuState::closeRequested);
            menu.activate(action);
            // The sheet closes whether or not anything could be written; the snack bar alone tells
            // the user how it went.
            QCOMPARE(closes.count(), 1);
            // Connected, only the lines after `before` are compared. Otherwise the list must equal
            // `before` in full, which shows that the row wrote nothing.
            if (connected)
                QCOMPARE(f.sent().mid(before.size()), line.split('\n'));
            else
                QCOMPARE(f.received(), before);
            QCOMPARE(snackTexts(snacks), QStringList { connected ? snack : kNotSentText });
            QCOMPARE(snacks.at(0).at(1).toInt(), UserMenuState::kSnackMs);
        }
    }

    // WHOIS opens the results window after the request; a robot's nick is
    // refused before anything is sent.
    void whois()
    {
        Menu f;
        QVERIFY(f.setUp());
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        UserMenuState menu(*f.scope);
        QSignalSpy snacks(&menu, &UserMenuState::snackBarRequested);
        QVERIFY(menu.open("beto"));
        menu.activate(UserMenuState::Whois);
        QCOMPARE(tools.texts().filter("showWhoisResults"), QStringList { "showWhoisResults beto" });

        // A robot's nick opens the sheet like any other; only the WHOIS row turns it down.
        QVERIFY(menu.open("RadioBot"));
        menu.activate(UserMenuState::Whois);
        // The list covers both rows, so a single "WHOIS beto" proves that nothing went out for
        // RadioBot.
        QCOMPARE(f.sent(), QStringList { "WHOIS beto" });
        QCOMPARE(snacks.last().at(0).toString(),
                 "Los bots no responden a WHOIS. No se realizará la consulta para RadioBot.");
        // The refusal has its own duration, apart from the kSnackMs of the other rows.
        QCOMPARE(snacks.last().at(1).toInt(), UserMenuState::kBotSnackMs);
        QCOMPARE(tools.texts().filter("showWhoisResults").size(), 1);
    }

    // An action goes to the channel on screen; from a private conversation
    // to the chosen user privately, whoever the peer is; with no
    // conversation at all, nowhere and silently.
    void actionsReachTheChosenUser_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("key"); // the row's key
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("snacks");
        // In a channel the nick follows the emoji, so that readers know who is meant. The snack
        // bar names a built-in action by its key.
        QTest::newRow("channel") << "#sala"
                                 << "kiss" << QStringList { "PRIVMSG #sala :" + kCtcp + "ACTION 💋 beto" + kCtcp }
                                 << QStringList { "kiss enviado a beto 💋" };
        // In a private message there is nobody else to name, so the text is the emoji alone.
        QTest::newRow("private with him") << "beto"
                                          << "coffee" << QStringList { "PRIVMSG beto :" + kCtcp + "ACTION ☕" + kCtcp }
                                          << QStringList { "coffee enviado a beto ☕" };
        // Carla's conversation is on screen but beto was chosen, so the line must go to beto and
        // carla must get nothing.
        QTest::newRow("private with someone else") << "carla"
                                                   << "kiss"
                                                   << QStringList { "PRIVMSG beto :" + kCtcp + "ACTION 💋" + kCtcp }
                                                   << QStringList { "kiss enviado a beto 💋" };
        // "custom0" is the first stored custom action. Its snack bar shows the label, not the key.
        QTest::newRow("custom, in a channel") << "#sala"
                                              << "custom0"
                                              << QStringList { "PRIVMSG #sala :" + kCtcp + "ACTION 🎉 beto" + kCtcp }
                                              << QStringList { "Fiesta enviado a beto 🎉" };
    }
    void actionsReachTheChosenUser()
    {
        QFETCH(QString, current);
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, snacks);
        Menu f;
        QVERIFY(f.setUp());
        f.line(QStringLiteral("@msgid=p1 :carla!c@h.example PRIVMSG ana :hola"));
        f.scope->read(notificationSettingsProvider).addCustomAction("🎉", "Fiesta");
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        UserMenuState menu(*f.scope);
        QSignalSpy snackSpy(&menu, &UserMenuState::snackBarRequested);
        QSignalSpy closes(&menu, &UserMenuState::closeRequested);
        QVERIFY(menu.open("beto"));
        const int row = rowOf(*menu.actionRows(), key);
        // Without this check a wrong key would pass -1 to activateActionRow() and the failure
        // would show up later, as a missing line.
        QVERIFY(row >= 0);
        menu.activateActionRow(row);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(f.sent(), lines);
        QCOMPARE(snackTexts(snackSpy), snacks);
    }

    // The conversation an action goes to.
    void actionTarget_data()
    {
        QTest::addColumn<QString>("current"); // "-" for none
        QTest::addColumn<QString>("engineCurrent");
        QTest::addColumn<QString>("target");
        QTest::newRow("channel on screen") << "#sala"
                                           << "#otra"
                                           << "#sala";
        QTest::newRow("private with someone else") << "carla"
                                                   << "#sala"
                                                   << "beto";
        // The engine's own current channel counts only when nothing is on screen; in the rows
        // above it differs from the screen and is passed over.
        QTest::newRow("none on screen: the engine's channel") << "-"
                                                              << "#otra"
                                                              << "#otra";
        QTest::newRow("none on screen: the engine's private one") << "-"
                                                                  << "carla"
                                                                  << "beto";
        QTest::newRow("no conversation at all") << "-"
                                                << "-"
                                                << "-";
    }
    void actionTarget()
    {
        QFETCH(QString, current);
        QFETCH(QString, engineCurrent);
        QFETCH(QString, target);
        // "-" stands for std::nullopt in all three columns, the expected target included.
        const auto opt = [](const QString& v) { return v == "-" ? std::nullopt : std::optional<QString>(v); };
        const auto isChannel = [](const QString& name) { return name.startsWith('#'); };
        // The function is static and gets all it needs as arguments, the test for a channel name
        // too, so no connection is set up here.
        QCOMPARE(UserMenuState::actionTarget(opt(current), opt(engineCurrent), "beto", isChannel), opt(target));
    }

    // What the rows ask of the screen, each after closing the sheet.
    void rowsAskTheScreen()
    {
        Menu f;
        QVERIFY(f.setUp());
        UserMenuState menu(*f.scope);
        QVERIFY(menu.open("Beto"));
        RecordingShell profiles(*f.scope);
        profiles.recordProfiles();
        QSignalSpy closes(&menu, &UserMenuState::closeRequested);
        QSignalSpy privates(&menu, &UserMenuState::privateConversationRequested);
        QSignalSpy gifts(&menu, &UserMenuState::giftPickerRequested);
        QSignalSpy kicks(&menu, &UserMenuState::kickDialogRequested);
        QSignalSpy bans(&menu, &UserMenuState::banDialogRequested);
        QSignalSpy topics(&menu, &UserMenuState::topicDialogRequested);
        QSignalSpy customs(&menu, &UserMenuState::customActionDialogRequested);
        QSignalSpy snacks(&menu, &UserMenuState::snackBarRequested);
        menu.activate(UserMenuState::PrivateMessage);
        menu.activate(UserMenuState::Gift);
        menu.activate(UserMenuState::Kick);
        menu.activate(UserMenuState::Ban);
        menu.activate(UserMenuState::Topic);
        // The profile goes through the shell's router rather than a signal of the menu, which is
        // why a RecordingShell checks it and not a spy.
        menu.activate(UserMenuState::ViewProfile);
        menu.activateActionRow(rowOf(*menu.actionRows(), "newCustomAction"));
        // One for each of the six activate() calls and one for the action row.
        QCOMPARE(closes.count(), 7);
        QCOMPARE(privates.at(0).at(0).toString(), "Beto");
        QCOMPARE(gifts.at(0).at(0).toString(), "Beto");
        // The channel comes first and the nick second, for the ban dialog too.
        QCOMPARE(kicks.at(0), (QList<QVariant> { "#sala", "Beto" }));
        QCOMPARE(bans.at(0), (QList<QVariant> { "#sala", "Beto" }));
        QCOMPARE(topics.at(0), QList<QVariant> { "#sala" });
        QCOMPARE(customs.at(0).at(0).toString(), "Beto");
        QCOMPARE(profiles.texts(), QStringList { QStringLiteral("profile Beto") });
        QCOMPARE(snackTexts(snacks), QStringList());
        QCOMPARE(f.sent(), QStringList());

        // The ban list and the private-history confirmation go to the chat
        // screen's views: none here, so the user is told.
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        // Counts the requests that no view took: one for the ban list and one for the private
        // history.
        QSignalSpy unavailable(&tools.router(), &shell::Router::answeredUnavailable);
        menu.openBanList();
        menu.activate(UserMenuState::ClearPrivateHistory);
        QCOMPARE(tools.texts().filter(QRegularExpression("^open")),
                 (QStringList { "openBanList #sala", "openClearPrivateHistory Beto" }));
        QCOMPARE(unavailable.count(), 2);
        QCOMPARE(closes.count(), 8); // the ban list keeps the sheet open
    }

    // A nick that is not one word opens no sheet and sends nothing, even
    // when a row is reached anyway.
    void hostileNicksSendNothing_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("leading colon") << ":x";
        QTest::newRow("inner blank") << "be to";
        // Written to the server as it is, this nick would end the line early and turn the rest
        // into a QUIT command of its own.
        QTest::newRow("line break") << "beto\r\nQUIT :adiós";
        // IRC reads a comma as a separator between targets, so one action would reach two people.
        QTest::newRow("several nicks") << "beto,carla";
        // Put together from pieces because a NUL inside a string literal would end the text there,
        // leaving a plain "beto".
        QTest::newRow("NUL") << QString("beto") + QChar(0) + "x";
    }
    void hostileNicksSendNothing()
    {
        QFETCH(QString, nick);
        Menu f;
        QVERIFY(f.setUp());
        UserMenuState menu(*f.scope);
        QSignalSpy snacks(&menu, &UserMenuState::snackBarRequested);
        QVERIFY(!menu.open(nick));
        QCOMPARE(snackTexts(snacks), QStringList { UserMenuState::kInvalidNickText });
        // Walks the enum by number from the first value to the last, so every action between the
        // two is tried. An action added outside that range is not covered here.
        for (int action = UserMenuState::PrivateMessage; action <= UserMenuState::Topic; ++action)
            menu.activate(action);
        menu.activateActionRow(0);
        // Called without any menu: sendAction() has to refuse the nick by itself, since open() is
        // not there to stop it.
        QCOMPARE(UserMenuState::sendAction(*f.scope, nick, "💋"), UserMenuState::SendResult::NotSent);
        QCOMPARE(f.sent(), QStringList());
    }

    // The header: a robot of the conversation on screen gets its icon.
    void robotHeader_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("icon");
        // The robot is stored as "carla" and the menu opens for "Carla", so the entry is found in
        // any letter case.
        QTest::newRow("own robot in the channel") << "#sala"
                                                  << "Carla" << true << "🦾";
        // The name alone makes it a robot. The icon comes from an own entry, so here it stays
        // empty.
        QTest::newRow("robot by name, no own entry") << "#sala"
                                                     << "musicbot" << true << "";
        QTest::newRow("not a robot") << "#sala"
                                     << "beto" << false << "";
        // The same nick and the same stored entry as in the first row, but ana never joined #otra,
        // so the menu does not take Carla for a robot there.
        QTest::newRow("no record for the conversation") << "#otra"
                                                        << "Carla" << false << "";
    }
    void robotHeader()
    {
        QFETCH(QString, current);
        QFETCH(QString, nick);
        QFETCH(bool, robot);
        QFETCH(QString, icon);
        Menu f;
        QVERIFY(f.setUp());
        f.scope->read(customRobotsProvider).addRobot(CustomRobot("carla", "🦾"));
        f.setCurrent(current);
        UserMenuState menu(*f.scope);
        QVERIFY(menu.open(nick));
        QCOMPARE(menu.robot(), robot);
        QCOMPARE(menu.robotIcon(), icon);
        // The nick has a colour in every case, robot or not.
        QVERIFY(menu.nickColor().isValid());
    }

    // "Acción Personalizada": at most 10 user-perceived characters of
    // emoji (a family is one) and 30 of label; blank fields keep it open
    // and save nothing; otherwise it is kept and sent to the chosen user.
    void customActionDialog()
    {
        Menu f;
        QVERIFY(f.setUp());
        f.line(QStringLiteral("@msgid=p1 :carla!c@h.example PRIVMSG ana :hola"));
        f.setCurrent(QStringLiteral("carla"));
        CustomActionDialogState dialog(*f.scope);
        // Sets who the action is for. Carla's conversation is on screen, so the line checked below
        // shows that the chosen nick wins over it.
        dialog.reset("beto");
        // Four emoji held together by three zero-width joiners: seven code points and eleven
        // UTF-16 units, but one character to the eye. A limit counted in units would cut a family
        // in half.
        const QString family = QStringLiteral("👨‍👩‍👧‍👦");
        dialog.setEmoji(family.repeated(12));
        // Twelve families go in and ten whole ones stay, 110 UTF-16 units in all, and the counter
        // says 10.
        QCOMPARE(dialog.emoji(), family.repeated(10));
        QCOMPARE(dialog.emojiCounter(), "10/10");
        dialog.setLabel(QString(40, u'x'));
        QCOMPARE(dialog.label(), QString(30, u'x'));

        // First a good emoji with a blank label, then the other way round: each field alone is
        // enough to stop submit().
        dialog.setEmoji("🎉");
        dialog.setLabel("   ");
        QVERIFY(!dialog.submit());
        QCOMPARE(dialog.error(), CustomActionDialogState::kMissingText);
        dialog.setEmoji(" ");
        dialog.setLabel("Fiesta");
        QVERIFY(!dialog.submit());
        // Checked after both refusals: nothing was stored by either, and nothing was sent.
        QVERIFY(f.scope->read(notificationSettingsProvider).state().customActions.isEmpty());
        QCOMPARE(f.sent(), QStringList());

        // Blanks around both texts are accepted and trimmed, in what is stored as well as in what
        // is sent.
        dialog.setEmoji(" 🎉 ");
        dialog.setLabel(" Fiesta ");
        QVERIFY(dialog.submit());
        const auto stored = [&f] { return f.scope->read(notificationSettingsProvider).state().customActions; };
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().at(0).emoji(), "🎉");
        QCOMPARE(stored().at(0).label(), "Fiesta");
        QCOMPARE(f.sent(), QStringList { "PRIVMSG beto :" + kCtcp + "ACTION 🎉" + kCtcp });

        // Not connected: kept all the same, and the user is told it did not go.
        QVERIFY(f.disconnected());
        QSignalSpy snacks(&dialog, &CustomActionDialogState::snackBarRequested);
        dialog.setEmoji("🍕");
        dialog.setLabel("Pizza");
        // True although nothing can be sent: the result says that the action was kept and the
        // dialog is done, not that the message left. The failed sending is told by the snack bar.
        QVERIFY(dialog.submit());
        QCOMPARE(stored().size(), 2);
        QCOMPARE(snackTexts(snacks), QStringList { kNotSentText });
    }
};

WL_TEST_MAIN(TstUserMenuState)
#include "tst_user_menu_state.moc"
