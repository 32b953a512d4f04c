// The action table behind every place that acts on a nick: each entry point
// (slash command, user menu, moderator menu, topic bar, own-profile menu,
// staff page, the kick and topic dialogs) writes the same lines and shows the same feedback for the same
// action in the same situation, and a refusal (a robot, no connection) writes
// nothing.

#include "../screens/chat/chat_area_fixture.h"
#include "providers/not_sent_text.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "recording_shell.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "screens/moderation/dialogs/channel_dialogs_state.h"
#include "screens/moderation/moderator_menu/moderator_menu_state.h"
#include "screens/moderation/user_menu/user_menu_state.h"
#include "screens/profiles/menu/profile_config_menu_state.h"
#include "screens/staff/staff_admin_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/user_action_requests.h"
#include "test_main.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>

namespace {

enum class Entry {
    Slash,
    UserMenu,
    ModeratorMenu,
    TopicBar,
    ProfileMenu,
    StaffPage,
    // The kick and topic dialogs of the moderation views: `nick` is the
    // kick's "nick reason" or the topic's text.
    ChannelDialog,
};

enum class Situation {
    // Ana operates #sala, where bob is; #sala is on screen (a private
    // conversation with the nick for the topic bar).
    Connected,
    // The same, after the server closed the connection.
    Disconnected,
};

const QString kChannel = QStringLiteral("#sala");
const QString kActionLines = QStringLiteral("^(MODE|WHOIS|IGNORE|UNIGNORE|KICK|TOPIC)");

struct ActionsFixture : ChatAreaFixture {
    bool setUp(Situation situation)
    {
        if (!connect())
            return false;
        joined(kChannel);
        line(QStringLiteral(":irc.test MODE #sala +o ana"));
        line(QStringLiteral(":bob!b@h.example JOIN #sala"));
        line(QStringLiteral(":JukeBot!j@h.example JOIN #sala"));
        scope->read(currentChannelProvider).set(kChannel);
        if (situation == Situation::Disconnected) {
            server.closeConnection();
            return QTest::qWaitFor([this] { return !engine().hasActiveConnection(); }, 5000);
        }
        return true;
    }
};

// What one entry point showed last.
struct Shown {
    QString text;
    void take(const QString& t) { text = t; }
};

// Chooses `word` on `nick` through `entry`; returns the feedback it showed.
QString choose(ActionsFixture& f, Entry entry, const QString& word, const QString& nick)
{
    Shown shown;
    const auto take = [&shown](const QString& text) { shown.take(text); };
    switch (entry) {
    case Entry::Slash: {
        ComposerCommands commands(*f.scope);
        QObject::connect(&commands, &ComposerCommands::toastRequested, take);
        commands.handleCommand(QLatin1Char('/') + word + QLatin1Char(' ') + nick);
        return shown.text;
    }
    case Entry::UserMenu: {
        UserMenuState menu(*f.scope);
        QObject::connect(&menu, &UserMenuState::snackBarRequested, take);
        if (!menu.open(nick))
            return QStringLiteral("(no menu)");
        const QMetaEnum actions = QMetaEnum::fromType<UserMenuState::Action>();
        QString key = word;
        key[0] = key[0].toUpper();
        menu.activate(actions.keyToValue(key.toLatin1().constData()));
        return shown.text;
    }
    case Entry::ModeratorMenu: {
        ModeratorMenuState menu(*f.scope);
        QObject::connect(&menu, &ModeratorMenuState::snackBarRequested, take);
        QObject::connect(&menu, &ModeratorMenuState::banListSnackBarRequested, take);
        menu.setChannel(kChannel);
        menu.setTargetNick(nick);
        menu.handleAction(word);
        return shown.text;
    }
    case Entry::TopicBar: {
        f.engine().openPrivateConversation(nick.toLower());
        TopicBarState bar(*f.scope);
        QObject::connect(&bar, &TopicBarState::snackBarRequested, take);
        bar.setConversation(nick.toLower());
        if (word == u"whois")
            bar.requestWhois();
        else
            bar.toggleIgnore();
        return shown.text;
    }
    case Entry::ProfileMenu: {
        ProfileConfigMenuState menu(*f.scope);
        QObject::connect(&menu, &ProfileConfigMenuState::snackBarRequested, take);
        menu.open(nick);
        menu.choose(word);
        return shown.text;
    }
    case Entry::StaffPage: {
        StaffAdminState page(*f.scope);
        page.searchUser(nick);
        return page.errorMessage();
    }
    case Entry::ChannelDialog: {
        ChannelDialogsState dialogs(*f.scope);
        QObject::connect(&dialogs, &ChannelDialogsState::snackBarRequested, take);
        if (word == u"kick") {
            const qsizetype blank = nick.indexOf(u' ');
            dialogs.openKick(kChannel, blank < 0 ? nick : nick.left(blank));
            dialogs.setText(blank < 0 ? QString() : nick.mid(blank + 1));
        } else {
            dialogs.openTopic(kChannel);
            dialogs.setText(nick);
        }
        // What was not written stays in the dialog with its reason.
        return dialogs.confirm() ? shown.text : dialogs.error();
    }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Situation)
Q_DECLARE_METATYPE(user_actions::Action)

class TstUserActions : public QObject {
    Q_OBJECT

private slots:
    void entryPoints_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("feedback");

        const Situation on = Situation::Connected, off = Situation::Disconnected;
        const QStringList none;
        const QString whoisBob = QStringLiteral("Solicitando información de bob...");
        const QString robot = user_actions::kRobotWhoisText.arg(QStringLiteral("JukeBot"));
        const QString notConnected = ComposerCommands::kNotConnectedText;
        const auto row = [](const char* name, Entry entry, const char* word, const char* nick, Situation situation,
                            const QStringList& lines, const QString& feedback) {
            QTest::newRow(name) << entry << QString::fromUtf8(word) << QString::fromUtf8(nick) << situation << lines
                                << feedback;
        };

        // WHOIS: one line and one feedback from every place; robots are not
        // asked, and without a connection nothing is.
        row("slash whois", Entry::Slash, "whois", "bob", on, { "WHOIS bob" }, whoisBob);
        row("user menu whois", Entry::UserMenu, "whois", "bob", on, { "WHOIS bob" }, whoisBob);
        row("moderator menu whois", Entry::ModeratorMenu, "whois", "bob", on, { "WHOIS bob" }, whoisBob);
        row("topic bar whois", Entry::TopicBar, "whois", "bob", on, { "WHOIS bob" }, whoisBob);
        row("profile menu whois", Entry::ProfileMenu, "whois", "ana", on, { "WHOIS ana" },
            QStringLiteral("Solicitando información de ana..."));
        row("staff page whois", Entry::StaffPage, "whois", "bob", on, { "WHOIS bob" }, QString());
        row("slash whois robot", Entry::Slash, "whois", "JukeBot", on, none, robot);
        row("user menu whois robot", Entry::UserMenu, "whois", "JukeBot", on, none, robot);
        row("moderator menu whois robot", Entry::ModeratorMenu, "whois", "JukeBot", on, none, robot);
        // The topic bar names the conversation as it is kept, in lower case.
        row("topic bar whois robot", Entry::TopicBar, "whois", "JukeBot", on, none,
            user_actions::kRobotWhoisText.arg(QStringLiteral("jukebot")));
        row("staff page whois robot", Entry::StaffPage, "whois", "JukeBot", on, none, robot);
        row("slash whois disconnected", Entry::Slash, "whois", "bob", off, none, notConnected);
        row("user menu whois disconnected", Entry::UserMenu, "whois", "bob", off, none, kNotSentText);
        row("moderator menu whois disconnected", Entry::ModeratorMenu, "whois", "bob", off, none, kNotSentText);
        row("topic bar whois disconnected", Entry::TopicBar, "whois", "bob", off, none, kNotSentText);
        row("staff page whois disconnected", Entry::StaffPage, "whois", "bob", off, none, StaffAdminState::kNotSentText);

        // Ignoring.
        const QStringList ignoreLines { "MODE bob +b", "IGNORE bob" };
        const QString ignoring = QStringLiteral("Ignorando mensajes de bob...");
        row("slash ignore", Entry::Slash, "ignore", "bob", on, ignoreLines, ignoring);
        row("user menu ignore", Entry::UserMenu, "ignore", "bob", on, ignoreLines, ignoring);
        row("moderator menu ignore", Entry::ModeratorMenu, "ignore", "bob", on, ignoreLines, ignoring);
        row("topic bar ignore", Entry::TopicBar, "ignore", "bob", on, ignoreLines, ignoring);
        row("slash unignore", Entry::Slash, "unignore", "bob", on, { "MODE bob -b", "UNIGNORE bob" },
            QStringLiteral("Dejando de ignorar mensajes de bob..."));
        row("user menu unignore", Entry::UserMenu, "unignore", "bob", on, { "MODE bob -b", "UNIGNORE bob" },
            QStringLiteral("Dejando de ignorar mensajes de bob..."));
        row("moderator menu ignore disconnected", Entry::ModeratorMenu, "ignore", "bob", off, none, kNotSentText);
        row("topic bar ignore disconnected", Entry::TopicBar, "ignore", "bob", off, none, kNotSentText);

        // Channel actions, in the channel on screen.
        row("slash op", Entry::Slash, "op", "bob", on, { "MODE #sala +o bob" }, QStringLiteral("Dando op a bob..."));
        row("user menu op", Entry::UserMenu, "op", "bob", on, { "MODE #sala +o bob" },
            QStringLiteral("Dando op a bob..."));
        row("moderator menu op", Entry::ModeratorMenu, "op", "bob", on, { "MODE #sala +o bob" },
            QStringLiteral("Dando op a bob..."));
        row("slash voice", Entry::Slash, "voice", "bob", on, { "MODE #sala +v bob" },
            QStringLiteral("Dando voz a bob..."));
        row("user menu voice", Entry::UserMenu, "voice", "bob", on, { "MODE #sala +v bob" },
            QStringLiteral("Dando voz a bob..."));
        row("moderator menu voice", Entry::ModeratorMenu, "voice", "bob", on, { "MODE #sala +v bob" },
            QStringLiteral("Dando voz a bob..."));
        row("slash ban", Entry::Slash, "ban", "bob", on, { "MODE #sala +b bob" }, QStringLiteral("Baneando bob..."));
        row("moderator menu ban", Entry::ModeratorMenu, "ban", "bob", on, { "MODE #sala +b bob" },
            QStringLiteral("Baneando bob..."));
        row("slash unban", Entry::Slash, "unban", "bob", on, { "MODE #sala -b bob" },
            QStringLiteral("Desbaneando bob..."));
        row("user menu unban", Entry::UserMenu, "unban", "bob", on, { "MODE #sala -b bob" },
            QStringLiteral("Desbaneando bob..."));
        row("moderator menu unban", Entry::ModeratorMenu, "unban", "bob", on, { "MODE #sala -b bob" },
            QStringLiteral("Desbaneando bob..."));
        row("moderator menu op disconnected", Entry::ModeratorMenu, "op", "bob", off, none, kNotSentText);
        // Without a connection ana moderates nothing: the user menu offers no op.
        row("user menu op disconnected", Entry::UserMenu, "op", "bob", off, none, QString());
        // A nick that is not one word is never written: no question about
        // the channel's modes, no second user.
        row("slash voice two nicks", Entry::Slash, "voice", "bob,eva", on, none, kNotSentText);
        row("moderator menu op blank", Entry::ModeratorMenu, "op", " ", on, none, kNotSentText);
        row("moderator menu ignore two nicks", Entry::ModeratorMenu, "ignore", "bob,eva", on, none, kNotSentText);

        // Kicking: the reason rides along and shows in the feedback.
        row("slash kick", Entry::Slash, "kick", "bob", on, { "KICK #sala bob" }, QStringLiteral("Expulsando bob..."));
        row("slash kick reason", Entry::Slash, "kick", "bob fuera de tema", on, { "KICK #sala bob :fuera de tema" },
            QStringLiteral("Expulsando bob (razón: fuera de tema)..."));
        row("kick dialog", Entry::ChannelDialog, "kick", "bob", on, { "KICK #sala bob" },
            QStringLiteral("Expulsando bob..."));
        row("kick dialog reason", Entry::ChannelDialog, "kick", "bob spam", on, { "KICK #sala bob :spam" },
            QStringLiteral("Expulsando bob (razón: spam)..."));
        row("slash kick two nicks", Entry::Slash, "kick", "bob,eva", on, none, kNotSentText);
        row("slash kick disconnected", Entry::Slash, "kick", "bob", off, none, kNotSentText);
        row("kick dialog disconnected", Entry::ChannelDialog, "kick", "bob", off, none, kNotSentText);

        // The topic: the text is the action's, there is no nick.
        row("slash topic", Entry::Slash, "topic", "Hola a todos", on, { "TOPIC #sala :Hola a todos" },
            QStringLiteral("Cambiando topic a: Hola a todos..."));
        row("topic dialog", Entry::ChannelDialog, "topic", "Hola a todos", on, { "TOPIC #sala :Hola a todos" },
            QStringLiteral("Cambiando topic a: Hola a todos..."));
        row("slash topic disconnected", Entry::Slash, "topic", "Hola", off, none, kNotSentText);
        row("topic dialog disconnected", Entry::ChannelDialog, "topic", "Hola", off, none, kNotSentText);
    }
    void entryPoints()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, word);
        QFETCH(QString, nick);
        QFETCH(Situation, situation);
        QFETCH(QStringList, lines);
        QFETCH(QString, feedback);

        ActionsFixture f;
        QVERIFY(f.setUp(situation));
        if (situation == Situation::Connected) {
            // What joining made the engine ask for is not the action's.
            const qsizetype before = f.written(kActionLines).size();
            QCOMPARE(choose(f, entry, word, nick), feedback);
            QCOMPARE(f.written(kActionLines).mid(before), lines);
        } else {
            // Nothing can reach the closed connection, and nothing is tried.
            const qsizetype before = f.server.texts().size();
            QCOMPARE(choose(f, entry, word, nick), feedback);
            QCOMPARE(f.server.texts().mid(before).filter(QRegularExpression(kActionLines)), lines);
        }
    }

    // The table's words are the rows' keys and the command words, once each.
    void wordsAreUnique()
    {
        QStringList words;
        for (const user_actions::ActionRow& info : user_actions::table()) {
            QVERIFY2(!words.contains(info.word), qPrintable(info.word));
            words << info.word;
            QCOMPARE(user_actions::fromWord(info.word), std::optional(info.action));
            QVERIFY(!info.label.isEmpty() && !info.icon.isEmpty() && !info.doneText.isEmpty());
            // A row's feedback names its nick, or shows its text.
            QVERIFY(info.doneText.contains(QLatin1String("%1")) || info.doneText.contains(QLatin1String("%2")));
        }
        QCOMPARE(user_actions::fromWord(u"mode"), std::nullopt);
    }

    // The actions that open a view write nothing: past their guards the
    // shell is asked for the view, and a refusal asks for nothing.
    void opensView_data()
    {
        QTest::addColumn<user_actions::Action>("action");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("feedback");

        using A = user_actions::Action;
        const Situation on = Situation::Connected, off = Situation::Disconnected;
        QTest::newRow("private") << A::PrivateMessage << "bob" << on << QStringList { "private bob" }
                                 << QStringLiteral("Abriendo conversación privada con bob...");
        // Opening a conversation needs no connection.
        QTest::newRow("private disconnected") << A::PrivateMessage << " bob " << off << QStringList { "private bob" }
                                              << QStringLiteral("Abriendo conversación privada con bob...");
        // A channel is no person (by the server's CHANTYPES), nor two nicks.
        QTest::newRow("private channel") << A::PrivateMessage << "#sala" << on << QStringList() << kNotSentText;
        QTest::newRow("private two nicks") << A::PrivateMessage << "bob,eva" << on << QStringList() << kNotSentText;
        QTest::newRow("gift") << A::SendGift << "bob" << on << QStringList { "gift bob" }
                              << QStringLiteral("Elige un regalo para bob");
        QTest::newRow("gift channel") << A::SendGift << "#sala" << on << QStringList() << kNotSentText;
        QTest::newRow("gift blank") << A::SendGift << " " << on << QStringList() << kNotSentText;
    }
    void opensView()
    {
        QFETCH(user_actions::Action, action);
        QFETCH(QString, nick);
        QFETCH(Situation, situation);
        QFETCH(QStringList, asked);
        QFETCH(QString, feedback);

        ActionsFixture f;
        QVERIFY(f.setUp(situation));
        RecordingShell views(*f.scope);
        views.record<shell::OpenPrivateConversation>([](const auto& r) { return QStringList { "private", r.nick }; });
        views.record<shell::OpenGiftPicker>([](const auto& r) { return QStringList { "gift", r.nick }; });
        const qsizetype before = f.server.texts().size();
        QCOMPARE(shell::runUserAction(*f.scope, action, { nick, kChannel }).text, feedback);
        QCOMPARE(views.texts(), asked);
        QCOMPARE(f.server.texts().mid(before).filter(QRegularExpression(QStringLiteral("^(PRIVMSG|NOTICE)"))),
                 QStringList());
    }

    // Where the places offer the new rows: the topic and a kick need a
    // channel, a kick one the own user moderates.
    void offered()
    {
        ActionsFixture f;
        QVERIFY(f.setUp(Situation::Connected));
        using A = user_actions::Action;
        QVERIFY(user_actions::offered(*f.scope, A::Kick, { QStringLiteral("bob"), kChannel }));
        QVERIFY(!user_actions::offered(*f.scope, A::Kick, { QStringLiteral("bob"), QStringLiteral("bob") }));
        QVERIFY(user_actions::offered(*f.scope, A::Topic, { QString(), kChannel }));
        QVERIFY(!user_actions::offered(*f.scope, A::Topic, { QString(), QStringLiteral("bob") }));
        QVERIFY(user_actions::offered(*f.scope, A::PrivateMessage, { QStringLiteral("bob"), QString() }));
        QVERIFY(user_actions::offered(*f.scope, A::SendGift, { QStringLiteral("bob"), QString() }));
    }
};

WL_TEST_MAIN(TstUserActions)
#include "tst_user_actions.moc"
