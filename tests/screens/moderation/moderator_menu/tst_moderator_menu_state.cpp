// The moderator menu without a window: who sees it (the own prefix in the
// channel), which items it offers for a target, the exact line each action
// writes and the snack bar that confirms it, typed text that must send
// nothing, and the robot test before WHOIS.

#include "../../chat/chat_area_fixture.h"
#include "models/irc_channel.h"
#include "providers/not_sent_text.h"
#include "providers/user_actions.h"
#include "screens/moderation/moderator_menu/moderator_menu_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the menu's logic by feeding server lines to an engine and watching what
// ModeratorMenuState offers, writes and announces. MODE, JOIN and numeric lines set the ranks and
// hosts, the menu is given a channel and a target nick, and its rows or actions are then compared
// with data tables. Written lines are collected by running the action inside linesBy(), and snack
// bars and dialog requests by signal spies. A spy has to exist before the action it watches, and
// ranks depend on the prefix table that setUp() announces first.
const QString kChannel = QStringLiteral("#sala");
// Long enough to look like an oversized reason, yet still fitting one IRC line: "KICK #sala Bob :"
// is 16 characters, so the whole command has 316, below the protocol's 512 bytes.
const QString kLongReason = QString(300, u'r');

// Ana in #sala on a server whose ranks include "!" above the owner, with
// Bob (host h.example), Luna and Rayo (robot-looking hosts) there too.
struct MenuFixture : ChatAreaFixture {
    bool setUp()
    {
        // Nothing below works without a connection, so the caller's QVERIFY stops the test here.
        if (!connect())
            return false;
        // Letters and symbols pair by position: Y is "!", q is "~", a is "&", o is "@", h is "%"
        // and v is "+". Their order is also their rank, highest first. It must come before any
        // MODE line that uses these letters.
        line(QStringLiteral(":irc.test 005 ana PREFIX=(Yqaohv)!~&@%+ CHANTYPES=# :are supported by this server"));
        joined(kChannel);
        // The JOIN carries Bob's host, which the robot test looks up later. Ana and Bob are the
        // members after setUp(); a test that needs somebody else sends another JOIN.
        line(QStringLiteral(":Bob!u@h.example JOIN ") + kChannel);
        // The channel is checked for null before it is asked for its user, so a failed join gives
        // false instead of a crash.
        return engine().channel(kChannel) && engine().channel(kChannel)->hasUser(QStringLiteral("Bob"));
    }
    // Gives (or, with "-", takes) a rank in #sala as the server announces it.
    void mode(const QString& modes, const QString& nick)
    {
        line(QStringLiteral(":irc.test MODE %1 %2 %3").arg(kChannel, modes, nick));
    }
    // What the engine wrote while `action` ran: moderation lines only.
    QStringList linesBy(const std::function<void()>& action)
    {
        // The pattern leaves out the lines of connecting and joining, and ordinary messages: a
        // PRIVMSG counts when it goes to ChanServ.
        const QString pattern = QStringLiteral("^(MODE|KICK|WHOIS|IGNORE|PRIVMSG ChanServ)");
        // The list of written lines keeps growing, so the count taken before the action marks
        // where the new ones begin. With 2 matching lines before and 4 after, mid(2) returns the
        // last two, in the order they were written.
        const int before = written(pattern).size();
        action();
        return written(pattern).mid(before);
    }
};

// One row as text: "label", "label(off)" when disabled, "label*" when the
// label is orange, "—" for a divider.
QStringList rowTexts(const ModeratorMenuItems& items)
{
    QStringList out;
    for (const ModeratorMenuItem& it : items.items()) {
        if (it.isDivider) {
            out << QStringLiteral("—");
            continue;
        }
        // The marks are added in a fixed order, the star before "(off)", so a disabled orange row
        // reads "Quitar Op*(off)". The expected rows have to use the same order.
        out << it.label + (it.orangeLabel ? QStringLiteral("*") : QString())
                + (it.enabled ? QString() : QStringLiteral("(off)"));
    }
    return out;
}

// Takes the text, the first argument, of each recorded signal, in the order of emission. Comparing
// the whole list therefore also catches a second snack bar that nobody expected.
QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

class TstModeratorMenuState : public QObject {
    Q_OBJECT

private slots:
    // The menu shows only for a moderating own prefix; the channel-service
    // items only for a founder. An owner counts as both, an IRC operator
    // without a prefix in the channel as neither.
    void gates_data()
    {
        QTest::addColumn<QString>("modes"); // given to ana; "" none
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<bool>("moderator");
        QTest::addColumn<bool>("founder");
        QTest::newRow("~ owner") << "+q" << false << true << true;
        QTest::newRow("& admin") << "+a" << false << true << true;
        // "Y" is not one of the usual rank letters; it has a meaning here because the 005 line in
        // setUp() pairs it with "!".
        QTest::newRow("! founder") << "+Y" << false << true << true;
        QTest::newRow("@ operator") << "+o" << false << true << false;
        QTest::newRow("% half-operator") << "+h" << false << true << false;
        // Voice is a prefix too, so this row shows that having some prefix is not enough to
        // moderate.
        QTest::newRow("+ voice") << "+v" << false << false << false;
        QTest::newRow("no prefix") << "" << false << false << false;
        QTest::newRow("IRC operator without prefix") << "" << true << false << false;
    }
    void gates()
    {
        QFETCH(QString, modes);
        QFETCH(bool, ircOperator);
        QFETCH(bool, moderator);
        QFETCH(bool, founder);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        // An empty cell means that no MODE line is sent at all, leaving ana as a plain member.
        if (!modes.isEmpty())
            fx.mode(modes, QStringLiteral("ana"));
        if (ircOperator) {
            // Numeric 381 is the server's confirmation of IRC operator status. The flag is checked
            // first, so that the row can't pass merely because the line was not understood.
            fx.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
            QVERIFY(fx.engine().isIRCOp());
        }
        // The menu is created after the ranks are given, so this covers reading an existing state;
        // gateFollowsModeChanges() covers changes that arrive later.
        ModeratorMenuState menu(*fx.scope);
        QSignalSpy gate(&menu, &ModeratorMenuState::gateChanged);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QCOMPARE(menu.isModerator(), moderator);
        QCOMPARE(menu.isFounder(), founder);
        QCOMPARE(menu._isModerator(), moderator);
        // The gate also governs the list: without a moderating rank there are no rows at all, not
        // a list of disabled ones.
        QCOMPARE(menu.items()->rowCount() > 0, moderator);

        // Another channel name, even one the engine would normalise to it:
        // the screen's conversation key is looked up as it is.
        menu.setChannel(QStringLiteral("sala"));
        // Without the "#" this is a different key, so ana's rank in #sala doesn't count and the
        // rows disappear, even when she was a moderator a moment before.
        QVERIFY(!menu.isModerator());
        QCOMPARE(menu.items()->rowCount(), 0);
    }

    // A rank given or taken while the menu exists shows at once.
    void gateFollowsModeChanges()
    {
        MenuFixture fx;
        QVERIFY(fx.setUp());
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QVERIFY(!menu.isModerator());
        // Neither the channel nor the target is set again between the checks, so the new answer
        // has to come from the menu following the channel itself.
        fx.mode(QStringLiteral("+o"), QStringLiteral("ana"));
        QVERIFY(menu.isModerator());
        fx.mode(QStringLiteral("-o"), QStringLiteral("ana"));
        QVERIFY(!menu.isModerator());
    }

    // The items per founder and target prefix: only "@" counts as operator
    // for the OP item, and only a founder may take it away.
    void items_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("target"); // modes given to Bob; "" none
        QTest::addColumn<QStringList>("rows");
        // The block ends with its own divider, so when it is left out the rows still have exactly
        // one divider before the common tail.
        const QStringList founderBlock { "ChanServ SET", "ChanServ ACCESS", "ChanServ FLAGS", "ChanServ TOPIC", "—" };
        const QStringList tail { "Lista de baneados", "Whois", "Ignorar" };
        // Builds the expected list from the parts that vary. A founder gets 7 + 5 + 3 = 15 rows
        // and anyone else 7 + 3 = 10, dividers included.
        const auto rows = [&](bool founder, const QString& op, const QString& voice) {
            return QStringList { "Expulsar", "Banear", "Desbanear", "—", op, voice, "—" } + (founder ? founderBlock : QStringList())
                + tail;
        };
        QTest::newRow("founder, target @") << "+a"
                                           << "+o" << rows(true, "Quitar Op*", "Dar Voz");
        QTest::newRow("founder, target %") << "+a"
                                           << "+h" << rows(true, "Dar Op", "Dar Voz");
        // An "&" target outranks an operator, but the row still says "Dar Op", because the label
        // looks for "@" alone.
        QTest::newRow("founder, target &") << "+a"
                                           << "+a" << rows(true, "Dar Op", "Dar Voz");
        QTest::newRow("founder, target +") << "+a"
                                           << "+v" << rows(true, "Dar Op", "Quitar Voz");
        QTest::newRow("founder, target none") << "+a"
                                              << "" << rows(true, "Dar Op", "Dar Voz");
        // The row is shown but disabled: a half-operator can see that the target is an operator
        // without being able to take the rank away.
        QTest::newRow("half-operator, target @") << "+h"
                                                 << "+o" << rows(false, "Quitar Op*(off)", "Dar Voz");
        QTest::newRow("half-operator, target %") << "+h"
                                                 << "+h" << rows(false, "Dar Op", "Dar Voz");
        QTest::newRow("operator, target &") << "+o"
                                            << "+a" << rows(false, "Dar Op", "Dar Voz");
        QTest::newRow("operator, target +") << "+o"
                                            << "+v" << rows(false, "Dar Op", "Quitar Voz");
        QTest::newRow("operator, target none") << "+o"
                                               << "" << rows(false, "Dar Op", "Dar Voz");
    }
    void items()
    {
        QFETCH(QString, own);
        QFETCH(QString, target);
        QFETCH(QStringList, rows);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        fx.mode(own, QStringLiteral("ana"));
        if (!target.isEmpty())
            fx.mode(target, QStringLiteral("Bob"));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        // Bob joined with a capital, so his prefix has to be found through a comparison that
        // ignores letter case.
        menu.setTargetNick(QStringLiteral("bob")); // any letter case
        QCOMPARE(rowTexts(*menu.items()), rows);

        // Removing items are orange; kick and ban red, unban green.
        for (const ModeratorMenuItem& it : menu.items()->items()) {
            if (it.isDivider)
                continue;
            // Checked in both directions: these two actions must have the "removing" tone, and no
            // other row may have it. The tone is separate from the orange label, since "Quitar
            // Voz" has the tone but no star in the expected rows.
            const bool removing = it.action == QLatin1String("deop") || it.action == QLatin1String("devoice");
            QCOMPARE(it.tone == QLatin1String("removing"), removing);
            if (it.action == QLatin1String("kick") || it.action == QLatin1String("ban"))
                QCOMPARE(it.tone, QStringLiteral("danger"));
            if (it.action == QLatin1String("unban"))
                QCOMPARE(it.tone, QStringLiteral("safe"));
        }
    }

    // Each action's exact line(s) and its snack bar; ban and unban carry
    // "Ver bans" for the channel.
    void actions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("banListSnack");
        QTest::newRow("ban") << "ban" << QStringList { "MODE #sala +b Bob" } << "Baneando Bob..." << true;
        QTest::newRow("unban") << "unban" << QStringList { "MODE #sala -b Bob" }
                               << "Desbaneando Bob..." << true;
        QTest::newRow("op") << "op" << QStringList { "MODE #sala +o Bob" } << "Dando op a Bob..." << false;
        // Bob holds neither rank in this test, yet "deop" and "devoice" still write their line:
        // handleAction() is called directly and does not ask whether the menu would offer that
        // row.
        QTest::newRow("deop") << "deop" << QStringList { "MODE #sala -o Bob" } << "Quitando op a Bob..." << false;
        QTest::newRow("voice") << "voice" << QStringList { "MODE #sala +v Bob" } << "Dando voz a Bob..." << false;
        QTest::newRow("devoice") << "devoice" << QStringList { "MODE #sala -v Bob" } << "Quitando voz a Bob..." << false;
        QTest::newRow("whois") << "whois" << QStringList { "WHOIS Bob" } << "Solicitando información de Bob..." << false;
        // Ignoring writes two lines, and the list comparison fixes their order: the MODE on the
        // nick comes before IGNORE.
        QTest::newRow("ignore") << "ignore" << QStringList { "MODE Bob +b", "IGNORE Bob" } << "Ignorando mensajes de Bob..."
                                << false;
    }
    void actions()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, lines);
        QFETCH(QString, snack);
        QFETCH(bool, banListSnack);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        fx.mode(QStringLiteral("+o"), QStringLiteral("ana"));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        // The spaces around the nick must not reach the server line or the snack bar; both are
        // expected with a plain "Bob".
        menu.setTargetNick(QStringLiteral(" Bob "));
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        QSignalSpy banSnacks(&menu, &ModeratorMenuState::banListSnackBarRequested);
        QCOMPARE(fx.linesBy([&] { menu.handleAction(action); }), lines);
        // Ban and unban use a signal of their own, which carries the channel as its second
        // argument so that the ban list can be opened from the snack bar. The plain signal must
        // stay silent then, or two snack bars would show.
        if (banListSnack) {
            QCOMPARE(snacks.size(), 0);
            QCOMPARE(banSnacks.size(), 1);
            QCOMPARE(banSnacks.at(0).at(0).toString(), snack);
            QCOMPARE(banSnacks.at(0).at(1).toString(), kChannel);
        } else {
            QCOMPARE(banSnacks.size(), 0);
            QCOMPARE(snackTexts(snacks), QStringList { snack });
            // The second argument of the plain signal is how long the snack bar stays, taken from
            // the menu's own constant.
            QCOMPARE(snacks.at(0).at(1).toInt(), ModeratorMenuState::kSnackMs);
        }
    }

    // The words that open something send nothing themselves.
    void openingActions()
    {
        MenuFixture fx;
        QVERIFY(fx.setUp());
        // Ana gets no rank here, so these signals don't depend on the moderator gate: the gate
        // decides what is shown, not what handleAction() accepts.
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QSignalSpy kick(&menu, &ModeratorMenuState::kickDialogRequested);
        QSignalSpy chanServ(&menu, &ModeratorMenuState::chanServDialogRequested);
        QSignalSpy banList(&menu, &ModeratorMenuState::banListRequested);
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        QCOMPARE(fx.linesBy([&] {
            menu.handleAction(QStringLiteral("kick"));
            menu.handleAction(QStringLiteral("banlist"));
            // The part after "chanserv_" becomes the command, in capitals: "chanserv_flags" gives
            // FLAGS, which the dialog reads from chanServCommand().
            menu.handleAction(QStringLiteral("chanserv_flags"));
        }),
                 QStringList());
        QCOMPARE(kick.size(), 1);
        QCOMPARE(banList.size(), 1);
        QCOMPARE(banList.at(0).at(0).toString(), kChannel);
        QCOMPARE(chanServ.size(), 1);
        QCOMPARE(menu.chanServCommand(), QStringLiteral("FLAGS"));
        QCOMPARE(snacks.size(), 0);
    }

    // The channel-service dialog's words per command; the example is only
    // shown.
    void chanServDialogTexts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("example");
        // The example is built from the menu's state: SET and FLAGS put in the target nick, and
        // TOPIC puts in the channel.
        QTest::newRow("SET") << "chanserv_set"
                             << "ChanServ SET"
                             << "Ej: FOUNDER nick, SECURE ON, KEEPTOPIC ON"
                             << "FOUNDER Bob";
        QTest::newRow("ACCESS") << "chanserv_access"
                                << "ChanServ ACCESS"
                                << "Ej: LIST, ADD nick flags, DEL nick"
                                << "LIST";
        QTest::newRow("FLAGS") << "chanserv_flags"
                               << "ChanServ FLAGS"
                               << "Ej: LIST, SET nick +flags"
                               << "SET Bob +AOV";
        QTest::newRow("TOPIC") << "chanserv_topic"
                               << "ChanServ TOPIC"
                               << "Ej: SET #canal :tema, LOCK, UNLOCK"
                               << "SET #sala :Nuevo tema";
        // A command without words of its own still opens a usable dialog: the title is made from
        // the action, the hint is a general one and the example is empty.
        QTest::newRow("another word") << "chanserv_info"
                                      << "ChanServ INFO"
                                      << "Ingrese los parámetros"
                                      << "";
    }
    void chanServDialogTexts()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, example);
        // setUp() is left out on purpose-built grounds: these texts come from the action, the
        // channel and the nick, so no connection or membership is needed.
        MenuFixture fx;
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        menu.handleAction(action);
        QCOMPARE(menu.chanServTitle(), title);
        QCOMPARE(menu.chanServHint(), hint);
        QCOMPARE(menu.chanServExample(), example);
    }

    // The kick and channel-service dialogs' buttons: trimmed text, a blank
    // one is none; written means the dialog may close.
    void dialogSends_data()
    {
        QTest::addColumn<QString>("command"); // "" for the kick
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("snack");
        QTest::newRow("kick without reason") << ""
                                             << "" << QStringList { "KICK #sala Bob" } << "Usuario expulsado: Bob";
        // After trimming nothing is left, so the line must end at the nick, without the " :" that
        // would announce an empty reason.
        QTest::newRow("kick with a blank reason")
            << ""
            << "    " << QStringList { "KICK #sala Bob" } << "Usuario expulsado: Bob";
        QTest::newRow("kick with a reason")
            << ""
            << "  mucho ruido  " << QStringList { "KICK #sala Bob :mucho ruido" } << "Usuario expulsado: Bob";
        // The reason must arrive whole, neither shortened nor split over two lines.
        QTest::newRow("kick with a 300-character reason")
            << "" << kLongReason << QStringList { "KICK #sala Bob :" + kLongReason } << "Usuario expulsado: Bob";
        QTest::newRow("channel service with parameters")
            << "FLAGS"
            << "  SET Bob +AOV " << QStringList { "PRIVMSG ChanServ :FLAGS #sala SET Bob +AOV" }
            << "Comando ChanServ FLAGS enviado";
        // Blank parameters leave the command and the channel, with no trailing space.
        QTest::newRow("channel service without parameters")
            << "ACCESS"
            << "   " << QStringList { "PRIVMSG ChanServ :ACCESS #sala" } << "Comando ChanServ ACCESS enviado";
        // The channel appears twice because the menu adds its own after the command and the typed
        // text names it again. The inner colon is passed on as typed, since the text is already
        // inside the message's last parameter.
        QTest::newRow("channel-service topic with a colon")
            << "TOPIC"
            << "SET #sala :Nuevo tema" << QStringList { "PRIVMSG ChanServ :TOPIC #sala SET #sala :Nuevo tema" }
            << "Comando ChanServ TOPIC enviado";
    }
    void dialogSends()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, snack);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        // "&" makes ana a founder, the rank for which the menu offers the ChanServ rows.
        fx.mode(QStringLiteral("+a"), QStringLiteral("ana"));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        // Starts as false, so the later check can pass only if the call itself returned true.
        bool written = false;
        // An empty command column selects the kick, any other value a ChanServ command, so one
        // table covers both buttons.
        QCOMPARE(fx.linesBy([&] { written = command.isEmpty() ? menu.kick(text) : menu.sendChanServ(command, text); }),
                 lines);
        QVERIFY(written);
        QCOMPARE(snackTexts(snacks), QStringList { snack });
    }

    // A channel-service command too long for one line is never cut in
    // two (ChanServ would run the tail as a command of its own): nothing is
    // written, the dialog stays open and the snack bar says why.
    void chanServTooLongForOneLine()
    {
        MenuFixture fx;
        QVERIFY(fx.setUp());
        fx.mode(QStringLiteral("+a"), QStringLiteral("ana"));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        // Starts as true, the opposite of what is expected, so a lambda that never ran could not
        // pass as a refusal.
        bool written = true;
        // "DESC " and 600 letters make 605 characters of parameters, already more than the 512
        // bytes an IRC line may have, before the command and the channel are added.
        QCOMPARE(fx.linesBy([&] { written = menu.sendChanServ(QStringLiteral("SET"), "DESC " + QString(600, u'x')); }),
                 QStringList());
        QVERIFY(!written);
        // The text is the service's own constant and not the general "not sent" one, so the user
        // learns that the length is the reason.
        QCOMPARE(snackTexts(snacks), QStringList { IRCService::kServiceCommandTooLongText });
    }

    // With no connection every action says that nothing was sent, never
    // its confirmation, and the dialogs stay open.
    void notConnected_data()
    {
        QTest::addColumn<QString>("action");
        // Each word serves as both row name and action. The two that contain "dialog" are not menu
        // actions; the test below recognises them and calls the method behind the dialog's button.
        for (const char* word : { "ban", "unban", "op", "deop", "voice", "devoice", "whois", "ignore", "kick dialog",
                                  "channel-service dialog" })
            QTest::newRow(word) << QString::fromLatin1(word);
    }
    void notConnected()
    {
        QFETCH(QString, action);
        // This fixture is used without connecting, so the menu has a scope but no server to write
        // to.
        ScopeFixture fx;
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        menu.setTargetNick(QStringLiteral("Bob"));
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        QSignalSpy banSnacks(&menu, &ModeratorMenuState::banListSnackBarRequested);
        if (action == QLatin1String("kick dialog"))
            QVERIFY(!menu.kick(QStringLiteral("adiós")));
        else if (action == QLatin1String("channel-service dialog"))
            QVERIFY(!menu.sendChanServ(QStringLiteral("SET"), QStringLiteral("KEEPTOPIC ON")));
        else
            menu.handleAction(action);
        // Exactly one snack bar is expected, and the ban list signal must stay silent even for ban
        // and unban, because there is no new ban to look at.
        QCOMPARE(snackTexts(snacks), QStringList { kNotSentText });
        QCOMPARE(banSnacks.size(), 0);
    }

    // A target that is not one nick, a channel that is not one channel, or
    // a channel-service text that would break the line: nothing is sent,
    // and the snack bar says so.
    void hostileInput_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("action"); // "kick:<reason>", "cs:<command>|<parameters>" or a word
        // "kick:" has an empty reason, so in the nick rows a refusal can come from the nick alone.
        const QStringList words { "ban", "unban", "op", "deop", "voice", "devoice", "whois", "ignore", "kick:" };
        // Each entry breaks the line in its own way: CR or LF would end it and start another
        // command, a leading colon would turn the rest into the last parameter, a comma makes a
        // list of targets and a space makes a second parameter.
        const QList<std::pair<const char*, QString>> nicks {
            { "empty nick", "" },
            { "blank nick", "   " },
            { "nick with CR LF", "Bob\r\nQUIT :x" },
            { "nick with LF", "Bob\nPART #sala" },
            { "nick with NUL", QString("Bo") + QChar(0) + "b" },
            { "nick with a leading colon", ":Bob" },
            { "nick with a comma", "Bob,Eve" },
            { "two nicks", "Bob Eve" },
        };
        // Every nick is tried with every action: 8 nicks times 9 words give 72 rows, named like
        // "two nicks: ban".
        for (const auto& [name, nick] : nicks)
            for (const QString& word : words)
                QTest::addRow("%s: %s", name, qPrintable(word)) << kChannel << nick << word;
        QTest::newRow("kick reason with CR LF") << kChannel << "Bob"
                                                << "kick:adiós\r\nQUIT";
        // The NUL is appended as a QChar, because inside a plain string literal it would end the
        // text and the row would test an ordinary reason.
        QTest::newRow("kick reason with NUL") << kChannel << "Bob" << QString("kick:a") + QChar(0);
        QTest::newRow("channel-service parameters with CR LF") << kChannel << "Bob"
                                                               << "cs:SET|KEEPTOPIC ON\r\nQUIT";
        QTest::newRow("channel-service parameters with LF") << kChannel << "Bob"
                                                            << "cs:SET|x\ny";
        // The command is a single space here, with valid parameters after it, so the refusal has
        // to come from the command.
        QTest::newRow("channel-service blank command") << kChannel << "Bob"
                                                       << "cs: |LIST";
        // The first colon belongs to the "cs:" mark, so the command under test is ":SET" and the
        // parameters are "LIST".
        QTest::newRow("channel-service command with a colon") << kChannel << "Bob"
                                                              << "cs::SET|LIST";
        QTest::newRow("channel-service command with CR LF") << kChannel << "Bob"
                                                            << "cs:SET\r\nQUIT|x";
        // Four words are enough for the channel rows, one for each way of sending: ban, a rank
        // change, the kick and a ChanServ command. With four channels each they add 16 rows.
        for (const char* word : { "ban", "op", "kick:", "cs:SET|LIST" }) {
            QTest::addRow("empty channel: %s", word) << ""
                                                     << "Bob" << QString::fromLatin1(word);
            QTest::addRow("channel with a leading colon: %s", word) << ":sala"
                                                                    << "Bob" << QString::fromLatin1(word);
            // IRC reads a comma as a separator between channels, so this name would make the
            // command act on two of them.
            QTest::addRow("channel with a comma: %s", word) << "#sala,#otra"
                                                            << "Bob" << QString::fromLatin1(word);
            QTest::addRow("channel with CR LF: %s", word) << "#sala\r\nQUIT"
                                                          << "Bob" << QString::fromLatin1(word);
        }
    }
    void hostileInput()
    {
        QFETCH(QString, channel);
        QFETCH(QString, nick);
        QFETCH(QString, action);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        // Ana has founder rank in #sala, so a lack of rank can't be the reason why nothing is
        // sent.
        fx.mode(QStringLiteral("+a"), QStringLiteral("ana"));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(channel);
        menu.setTargetNick(nick);
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        QSignalSpy banSnacks(&menu, &ModeratorMenuState::banListSnackBarRequested);
        const QStringList lines = fx.linesBy([&] {
            if (action.startsWith(QLatin1String("kick:"))) {
                // "kick:" is 5 characters long, so mid(5) is the reason. A QVERIFY failing in here
                // leaves the lambda only, but it is still recorded as a failure of the test.
                QVERIFY(!menu.kick(action.mid(5)));
            } else if (action.startsWith(QLatin1String("cs:"))) {
                // "cs:SET|LIST" becomes "SET" and "LIST". Each "cs:" row needs exactly one bar,
                // since parts.at(1) is read without a check.
                const QStringList parts = action.mid(3).split(QLatin1Char('|'));
                QVERIFY(!menu.sendChanServ(parts.at(0), parts.at(1)));
            } else {
                menu.handleAction(action);
            }
        });
        QCOMPARE(lines, QStringList());
        // One snack bar with the general text, for each kind of bad input: the action is refused
        // as a whole, with no part of it announced as done.
        QCOMPARE(snackTexts(snacks), QStringList { kNotSentText });
        QCOMPARE(banSnacks.size(), 0);
        // Several rows carry a QUIT after a line break; had it been written as a command of its
        // own, the connection would be at stake.
        QVERIFY(fx.engine().isConnected());
    }

    // The robot test: nick rules first, then the host the channel recorded
    // for the nick. A robot is not asked for its WHOIS.
    void isBotNick_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("host"); // "" not in the channel
        QTest::addColumn<bool>("robot");
        QTest::newRow("ends in bot") << "TriviaBot"
                                     << "" << true;
        // The spaces and capitals show that the nick is trimmed and compared without regard to
        // letter case.
        QTest::newRow("bot itself") << " BOT "
                                    << "" << true;
        QTest::newRow("begins with radio") << "RadioLuna"
                                           << "" << true;
        QTest::newRow("robot") << "Robot"
                               << "" << true;
        QTest::newRow("the network's name") << "Orbelnet"
                                            << "" << true;
        // "bot" stands at the beginning here. The rule looks at the end of the nick, so ordinary
        // words like this one stay people.
        QTest::newRow("bot inside the nick") << "Botella"
                                             << "" << false;
        // With a neutral host neither kind of rule applies; the rows after it keep the nick and
        // change the host, so any difference comes from the host.
        QTest::newRow("a person") << "Luna"
                                  << "h.example" << false;
        QTest::newRow("robot host") << "Luna"
                                    << "robot.orbelnet.net" << true;
        QTest::newRow("robot host in capitals") << "Luna"
                                                << "ROBOT.ORBELNET.NET" << true;
        QTest::newRow("under the robot host") << "Luna"
                                              << "radio.robot.orbelnet.net" << true;
        // This host is not under robot.orbelnet.net: it begins with "robot." and ends in the
        // network's domain with another label between them, which must be enough.
        QTest::newRow("robot. inside the domain") << "Luna"
                                                  << "robot.zona.orbelnet.net" << true;
        // The same shape as the previous row, except for "admin" in the middle, which makes the
        // host a person's again.
        QTest::newRow("robot. inside the domain, admin") << "Luna"
                                                         << "robot.admin.orbelnet.net" << false;
        // The "robot." beginning counts only within the network's domain, so a foreign host with
        // that name is not a robot.
        QTest::newRow("robot. outside the domain") << "Luna"
                                                   << "robot.example.org" << false;
        // The other half of that rule: belonging to the domain without "robot." is not enough.
        QTest::newRow("domain without robot.") << "Luna"
                                               << "casa.orbelnet.net" << false;
    }
    void isBotNick()
    {
        QFETCH(QString, nick);
        QFETCH(QString, host);
        QFETCH(bool, robot);
        MenuFixture fx;
        QVERIFY(fx.setUp());
        // Without a host the nick doesn't join, so the nick rules alone decide. Otherwise the JOIN
        // is what makes the channel record the host, and the nick is trimmed because a space would
        // break that line.
        if (!host.isEmpty())
            fx.line(QStringLiteral(":%1!u@%2 JOIN %3").arg(nick.trimmed(), host, kChannel));
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        // The host is found whatever the letter case of the nick asked.
        QCOMPARE(user_actions::isRobot(*fx.scope, nick.toLower(), kChannel), robot);
        QCOMPARE(user_actions::isRobot(*fx.scope, nick, kChannel), robot);

        // The WHOIS item: a robot gets the robot snack bar and no WHOIS.
        menu.setTargetNick(nick);
        QSignalSpy snacks(&menu, &ModeratorMenuState::snackBarRequested);
        const QStringList lines = fx.linesBy([&] { menu.handleAction(QStringLiteral("whois")); });
        // The texts and the WHOIS line use the nick without its outer spaces but in its own letter
        // case: " BOT " is shown as "BOT".
        const QString shown = nick.trimmed();
        if (robot) {
            // The robot test comes before sending, so the list must be empty and the snack bar
            // must explain the refusal instead of announcing a query.
            QCOMPARE(lines, QStringList());
            QCOMPARE(snackTexts(snacks),
                     QStringList { "Los bots no responden a WHOIS. No se realizará la consulta para " + shown + "." });
        } else {
            QCOMPARE(lines, QStringList { "WHOIS " + shown });
            QCOMPARE(snackTexts(snacks), QStringList { "Solicitando información de " + shown + "..." });
        }
    }

    // A host rule needs the channel: elsewhere only the nick rules hold.
    void robotHostNeedsTheChannel()
    {
        MenuFixture fx;
        QVERIFY(fx.setUp());
        fx.line(QStringLiteral(":Luna!u@robot.orbelnet.net JOIN ") + kChannel);
        ModeratorMenuState menu(*fx.scope);
        menu.setChannel(kChannel);
        QVERIFY(user_actions::isRobot(*fx.scope, QStringLiteral("Luna"), kChannel));
        // The same nick, on the same connection, is not a robot in #otra: that channel has no host
        // recorded for Luna, and her nick matches no rule.
        QVERIFY(!user_actions::isRobot(*fx.scope, QStringLiteral("Luna"), QStringLiteral("#otra")));
        // The nick rules need no channel data, so "radioX" is a robot even in a channel that
        // nobody has joined.
        QVERIFY(user_actions::isRobot(*fx.scope, QStringLiteral("radioX"), QStringLiteral("#otra")));
    }
};

WL_TEST_MAIN(TstModeratorMenuState)
#include "tst_moderator_menu_state.moc"
