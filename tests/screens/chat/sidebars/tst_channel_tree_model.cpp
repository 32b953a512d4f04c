// The channel sidebar's list: its sections and their order, the entries'
// looks, the gestures on an entry, the bulk closes, and what one incoming
// line costs the list.

#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/theme_provider.h"
#include "recording_shell.h"
#include "screens/chat/message_actions/favorite_messages_model.h"
#include "screens/chat/sidebars/channel_notification_sheet.h"
#include "screens/chat/timeline/message_jumper.h"
#include "sidebar_fixture.h"
#include "test_main.h"

#include <QSignalSpy>

namespace {

// Lines for the engine; "+N" moves the wall clock N ms forward first, so
// each conversation's last activity is known.
void play(SidebarFixture& f, const QStringList& script)
{
    for (const QString& step : script) {
        if (step.startsWith(u'+'))
            f.clock.setNowMs(f.clock.nowMs() + step.mid(1).toLongLong());
        else
            f.feed({ step });
    }
}

QString privmsg(const QString& from, const QString& to, const QString& text = QStringLiteral("hola"))
{
    return QStringLiteral(":%1!u@h PRIVMSG %2 :%3").arg(from, to, text);
}

QString join(const QString& channel, const QString& who = QStringLiteral("yo"))
{
    return QStringLiteral(":%1!u@h JOIN %2").arg(who, channel);
}

// The server naming its channel prefixes.
QString chanTypes(const QString& value)
{
    return QStringLiteral(":irc.test 005 yo CHANTYPES=%1 :are supported by this server").arg(value);
}

// The rows kept up to date change by change equal the rows of a list built
// afresh over the same state.
bool matchesFreshList(SidebarFixture& f)
{
    ChannelTreeModel fresh(*f.scope);
    const QStringList kept = describeTreeFully(f.tree());
    const QStringList built = describeTreeFully(fresh);
    if (kept != built)
        qWarning() << "kept:" << kept << "\nbuilt:" << built;
    return kept == built;
}

} // namespace

class TstChannelTreeModel : public QObject {
    Q_OBJECT

private slots:
    void init() { DeploymentSettings::setInstance(DeploymentSettings()); }

    void sectionsAndOrder_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QStringList>("archived");
        QTest::addColumn<QStringList>("recents");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("no conversation") << QStringList {} << QStringList {} << QStringList {} << QStringList {}
                                         << QStringList { "[MENSAJES PRIVADOS]", "(voz)" };
        QTest::newRow("no conversation, closed recents")
            << QStringList {} << QStringList {} << QStringList {} << QStringList { "#viejo", "Bea" }
            << QStringList { "[MENSAJES PRIVADOS]", "(voz)", "[RECIENTES]", "#viejo", "Bea" };
        QTest::newRow("own-nick channel is never listed")
            << QStringList { join("#yo") } << QStringList {} << QStringList {} << QStringList {}
            << QStringList { "[MENSAJES PRIVADOS]", "(voz)" };
        QTest::newRow("own-nick channel beside another")
            << QStringList { join("#YO"), "+10", join("#a") } << QStringList {} << QStringList {} << QStringList {}
            << QStringList { "[CANALES]", "#a", "(canales)", "[MENSAJES PRIVADOS]", "(voz)" };
        QTest::newRow("a channel by the server's own prefix")
            << QStringList { chanTypes("#&!"), join("!canal"), "+10", privmsg("ana", "yo") } << QStringList {}
            << QStringList {} << QStringList {}
            << QStringList { "[CANALES]", "!canal", "(canales)", "[MENSAJES PRIVADOS]", "ana", "(privados)", "(voz)" };
        QTest::newRow("a prefix the server leaves out starts a nick")
            << QStringList { chanTypes("#"), join("#a"), "+10", privmsg("&bea", "yo") } << QStringList {}
            << QStringList {} << QStringList {}
            << QStringList { "[CANALES]", "#a", "(canales)", "[MENSAJES PRIVADOS]", "&bea", "(privados)", "(voz)" };
        QTest::newRow("own-nick channel by the server's prefix")
            << QStringList { chanTypes("!"), join("!YO"), "+10", join("!a") } << QStringList {} << QStringList {}
            << QStringList {} << QStringList { "[CANALES]", "!a", "(canales)", "[MENSAJES PRIVADOS]", "(voz)" };
        QTest::newRow("unusable prefix lists keep the last good one")
            << QStringList { chanTypes("#"), chanTypes("#,!"), chanTypes("# !"), chanTypes(""),
                             chanTypes(QString(200, u'!')), join("#a"), "+10", privmsg("&bea", "yo") }
            << QStringList {} << QStringList {} << QStringList {}
            << QStringList { "[CANALES]", "#a", "(canales)", "[MENSAJES PRIVADOS]", "&bea", "(privados)", "(voz)" };
        QTest::newRow("newest activity first")
            << QStringList { join("#a"), "+10", join("#b"), "+10", privmsg("bea", "#a"), "+10", privmsg("ana", "yo"),
                             "+10", privmsg("zoe", "yo") }
            << QStringList {} << QStringList {} << QStringList {}
            << QStringList { "[CANALES]", "#a", "#b", "(canales)", "[MENSAJES PRIVADOS]", "zoe", "ana", "(privados)",
                             "(voz)" };
        QTest::newRow("every section")
            << QStringList { join("#a"), "+10", join("#b"), "+10", privmsg("ana", "yo"), "+10", privmsg("bob", "yo"),
                             "+10", privmsg("carl", "yo"), "+10", privmsg("dan", "yo") }
            << QStringList { "#b", "bob", "carl" } << QStringList { "carl", "dan" }
            << QStringList { "#a", "#cerrado", "eva" }
            << QStringList { "[FAVORITOS]", "#b", "bob", "[CANALES]", "#a", "(canales)", "[MENSAJES PRIVADOS]", "ana",
                             "[PRIVADOS ARCHIVADOS]", "dan", "carl", "(privados)", "(voz)", "[RECIENTES]", "#cerrado",
                             "eva" };
        QTest::newRow("archived favourite only under the archive")
            << QStringList { privmsg("ana", "yo") } << QStringList { "ana" } << QStringList { "ana" } << QStringList {}
            << QStringList { "[MENSAJES PRIVADOS]", "[PRIVADOS ARCHIVADOS]", "ana", "(privados)", "(voz)" };
        QTest::newRow("every channel a favourite")
            << QStringList { join("#a") } << QStringList { "#a" } << QStringList {} << QStringList {}
            << QStringList { "[FAVORITOS]", "#a", "(canales)", "[MENSAJES PRIVADOS]", "(voz)" };
    }
    void sectionsAndOrder()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, favorites);
        QFETCH(QStringList, archived);
        QFETCH(QStringList, recents);
        QFETCH(QStringList, rows);
        SidebarFixture f;
        play(f, script);
        for (const QString& name : favorites)
            f.scope->read(favoritesProvider).toggleFavorite(name);
        for (const QString& name : archived)
            f.scope->read(archivedPrivatesProvider).toggle(name);
        for (auto it = recents.crbegin(); it != recents.crend(); ++it)
            f.scope->read(recentChannelsProvider).addRecent(*it);
        QCOMPARE(describeTree(f.tree()), rows);

        // The same list comes about when the state changes under a list
        // already shown.
        SidebarFixture g;
        g.tree();
        play(g, script);
        for (const QString& name : favorites)
            g.scope->read(favoritesProvider).toggleFavorite(name);
        for (const QString& name : archived)
            g.scope->read(archivedPrivatesProvider).toggle(name);
        for (auto it = recents.crbegin(); it != recents.crend(); ++it)
            g.scope->read(recentChannelsProvider).addRecent(*it);
        QCOMPARE(describeTree(g.tree()), rows);
    }

    // A conversation without any stored message is older than any message,
    // whatever its place in the conversation map.
    void conversationWithoutMessagesSortsLast()
    {
        SidebarFixture f;
        f.tree();
        QVERIFY(f.engine().openPrivateConversation("abe"));
        f.feed({ privmsg("zoe", "yo") });
        QCOMPARE(describeTree(f.tree()).mid(0, 3), (QStringList { "[MENSAJES PRIVADOS]", "zoe", "abe" }));
        QCOMPARE(f.tree().lastActivity("abe"), ChannelTreeModel::kNoActivity);
    }

    // While the pointer is over the list nothing moves under it: lines that
    // would reorder the entries (one by one, or a list built again) wait
    // until the pointer leaves; new entries still come in.
    void orderHeldUnderThePointer_data()
    {
        QTest::addColumn<QString>("whileHeld");
        QTest::newRow("a line in an older channel") << QStringLiteral("line");
        QTest::newRow("a line, then the list built again") << QStringLiteral("rebuild");
        QTest::newRow("lines in every conversation") << QStringLiteral("all");
    }
    void orderHeldUnderThePointer()
    {
        QFETCH(QString, whileHeld);
        SidebarFixture f;
        play(f, { join("#orbelnet"), "+10", privmsg("ana", "#orbelnet"), "+10", join("#a"), "+10", privmsg("bea", "#a") });
        ChannelTreeModel& tree = f.tree();
        const QStringList before = describeTree(tree);
        QCOMPARE(before.mid(0, 3), (QStringList { "[CANALES]", "#a", "#orbelnet" }));
        QSignalSpy moved(&tree, &QAbstractItemModel::rowsMoved);

        tree.setOrderHeld(true);
        f.clock.setNowMs(f.clock.nowMs() + 10);
        f.feed({ privmsg("cid", "#orbelnet") });
        if (whileHeld == u"rebuild")
            f.scope->read(themeProvider).selectTheme(AppTheme::themes().at(1));
        if (whileHeld == u"all")
            f.feed({ privmsg("cid", "#a"), privmsg("eva", "#orbelnet"), privmsg("zoe", "yo") });
        QCOMPARE(describeTree(tree).mid(0, 3), before.mid(0, 3));
        QCOMPARE(moved.count(), 0);
        if (whileHeld == u"all")
            QVERIFY(describeTree(tree).contains("zoe"));

        tree.setOrderHeld(false);
        QCOMPARE(describeTree(tree).mid(0, 3), (QStringList { "[CANALES]", "#orbelnet", "#a" }));
        QVERIFY(matchesFreshList(f));
    }

    void entryLooks_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<double>("background");
        QTest::addColumn<double>("border");
        QTest::addColumn<int>("borderWidth");
        QTest::newRow("selected channel") << true << false << true << false << 0.30 << 1.0 << 2;
        QTest::newRow("selected private") << true << true << true << true << 0.20 << 1.0 << 2;
        QTest::newRow("private with unread") << false << true << true << false << 0.15 << 0.60 << 2;
        QTest::newRow("archived with unread") << false << true << true << true << 0.18 << 0.60 << 2;
        QTest::newRow("private, all read") << false << true << false << false << 0.05 << 0.30 << 1;
        QTest::newRow("archived, all read") << false << true << false << true << 0.08 << 0.30 << 1;
        QTest::newRow("channel") << false << false << true << false << 0.0 << 0.0 << 0;
    }
    void entryLooks()
    {
        QFETCH(bool, selected);
        QFETCH(bool, isPrivate);
        QFETCH(bool, unread);
        QFETCH(bool, archived);
        QFETCH(double, background);
        QFETCH(double, border);
        QFETCH(int, borderWidth);
        const ChannelTreeModel::EntryLook look = ChannelTreeModel::lookFor(selected, isPrivate, unread, archived);
        QCOMPARE(look.background, background);
        QCOMPARE(look.border, border);
        QCOMPARE(look.borderWidth, borderWidth);
    }

    // What an entry shows beside its name, row by row.
    void entryParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("official");
        QTest::addColumn<QString>("unreadText");
        QTest::addColumn<bool>("robot");
        QTest::newRow("main channel") << "#orbelnet" << 0 << true << QString() << false;
        QTest::newRow("the network's own account") << "orbelnet" << 3 << false << "3" << true;
        QTest::newRow("robot by its name's start") << "radio_fan" << 7 << false << "7" << true;
        QTest::newRow("robot by its name's end") << "abbot" << 99 << false << "99" << true;
        QTest::newRow("many unread") << "bea" << 250 << false << "99+" << false;
    }
    void entryParts()
    {
        QFETCH(QString, name);
        QFETCH(int, unread);
        QFETCH(bool, official);
        QFETCH(QString, unreadText);
        QFETCH(bool, robot);
        SidebarFixture f;
        f.feed({ name.startsWith('#') ? join(name) : privmsg(name, "yo") });
        for (int i = 0; i < unread; ++i)
            f.scope->read(unreadMessagesProvider).incrementUnread(name);
        const int row = f.tree().indexOfEntry(name);
        QVERIFY(row >= 0);
        const QModelIndex at = f.tree().index(row);
        QCOMPARE(at.data(ChannelTreeModel::OfficialRole).toBool(), official);
        QCOMPARE(at.data(ChannelTreeModel::UnreadTextRole).toString(), unreadText);
        QCOMPARE(at.data(ChannelTreeModel::IsRobotRole).toBool(), robot);
        QCOMPARE(at.data(ChannelTreeModel::RobotIconRole).toString(), robot ? QStringLiteral("🤖") : QString());
    }

    void displayNickOfAPrivateConversation_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a user list knows the nick") << QStringList { join("#a"), join("#a", "Ana"), privmsg("ANA", "yo") }
                                                    << "Ana";
        QTest::newRow("only a private line knows it") << QStringList { privmsg("aNa", "yo") } << "aNa";
        QTest::newRow("nobody knows it") << QStringList {} << "ana";
    }
    void displayNickOfAPrivateConversation()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, shown);
        SidebarFixture f;
        play(f, script);
        QCOMPARE(ChannelTreeModel::resolvePrivateDisplayNick("ana", f.engine().conversations().conversations(),
                                                             f.scope->read(messagesProvider).state()),
                 shown);
        f.tree().openPrivateMessage("ana");
        const QModelIndex at = f.tree().index(f.tree().indexOfEntry("ana"));
        QCOMPARE(at.data(ChannelTreeModel::DisplayNickRole).toString(), shown);
        QCOMPARE(at.data(ChannelTreeModel::AvatarInitialRole).toString(), QStringLiteral("A"));
    }

    // The list learns the letter case of a peer as lines arrive, without
    // being built again.
    void displayNickFollowsNewLines()
    {
        SidebarFixture f;
        f.tree().openPrivateMessage("ana");
        const int row = f.tree().indexOfEntry("ana");
        QCOMPARE(f.tree().index(row).data(ChannelTreeModel::DisplayNickRole).toString(), QStringLiteral("ana"));
        f.feed({ privmsg("AnA", "yo") });
        QCOMPARE(f.tree().index(f.tree().indexOfEntry("ana")).data(ChannelTreeModel::DisplayNickRole).toString(),
                 QStringLiteral("AnA"));
    }

    void openPrivateMessage()
    {
        SidebarFixture f;
        f.feed({ join("#a") });
        f.setCurrent("#a");
        f.tree().openPrivateMessage("Ana");
        QCOMPARE(f.current(), QStringLiteral("ana"));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::optional<QString>("ana"));
        QCOMPARE(f.scope->read(recentChannelsProvider).state().value(0), QStringLiteral("ana"));
        QVERIFY(f.engine().channel("ana"));
        f.tree().openPrivateMessage("ANA");
        QCOMPARE(f.engine().conversations().size(), 2);
        QCOMPARE(describeTree(f.tree()).count("ana"), 1);
        // An empty nick does nothing.
        f.tree().openPrivateMessage(QString());
        QCOMPARE(f.current(), QStringLiteral("ana"));
        // The list is told to read everything again a moment after each.
        QSignalSpy refresh(&f.scope->read(channelsProvider), &NotifierBase::changed);
        f.clock.advance(ChannelTreeModel::kOpenPrivateRefreshMs - 1);
        QCOMPARE(refresh.count(), 0);
        f.clock.advance(1);
        QCOMPARE(refresh.count(), 2);
    }

    // A private conversation opened by a double click (in the user list or
    // the tree) is on screen, so its lines are read at once: its badge goes
    // like on any switch, the others' badges stay.
    void openingAPrivateConversationReadsIt_data()
    {
        QTest::addColumn<bool>("fromUserList");
        QTest::newRow("user list") << true;
        QTest::newRow("channel tree") << false;
    }
    void openingAPrivateConversationReadsIt()
    {
        QFETCH(bool, fromUserList);
        SidebarFixture f;
        f.feed({ join("#a"), join("#a", "Bea"), privmsg("Bea", "yo", "hola"), privmsg("Bea", "yo", "¿estás?") });
        f.setCurrent("#a");
        UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
        unread.incrementUnread("bea");
        unread.incrementUnread("bea");
        unread.incrementUnread("#a");
        QCOMPARE(f.tree().index(f.tree().indexOfEntry("bea")).data(ChannelTreeModel::UnreadTextRole).toString(),
                 QStringLiteral("2"));
        if (fromUserList)
            f.users().doubleTap("Bea");
        else
            f.tree().openPrivateMessage("Bea");
        QCOMPARE(f.current(), QStringLiteral("bea"));
        QVERIFY(!unread.state().contains("bea"));
        QCOMPARE(unread.state().value("#a"), 1);
        QCOMPARE(f.tree().index(f.tree().indexOfEntry("bea")).data(ChannelTreeModel::UnreadTextRole).toString(),
                 QString());
    }

    void tapOnAnEntry()
    {
        SidebarFixture f;
        f.feed({ join("#a"), privmsg("bea", "yo") });
        UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
        unread.incrementUnread("#a");
        unread.incrementUnread("bea");
        QStringList joined;
        f.tree().setJoinHandler([&](const QString& name) {
            joined << name;
            f.setCurrent(name);
        });
        f.tree().activate("#a");
        QCOMPARE(joined, QStringList { "#a" });
        QVERIFY(!unread.state().contains("#a"));
        f.tree().activate("bea");
        QCOMPARE(f.current(), QStringLiteral("bea"));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::optional<QString>("bea"));
        QCOMPARE(f.scope->read(recentChannelsProvider).state().value(0), QStringLiteral("bea"));
        QVERIFY(!unread.state().contains("bea"));
        QVERIFY(f.tree().index(f.tree().indexOfEntry("bea")).data(ChannelTreeModel::SelectedRole).toBool());
        QVERIFY(!f.tree().index(f.tree().indexOfEntry("#a")).data(ChannelTreeModel::SelectedRole).toBool());
    }

    // A channel under "RECIENTES" is joined again by a tap and leaves the
    // recent section.
    void tapOnARecentChannelJoinsItAgain()
    {
        SidebarFixture f;
        f.scope->read(recentChannelsProvider).addRecent("#viejo");
        QCOMPARE(describeTree(f.tree()).mid(2), (QStringList { "[RECIENTES]", "#viejo" }));
        f.tree().setJoinHandler([&](const QString& name) { f.feed({ join(name) }); });
        f.tree().activate("#viejo");
        QCOMPARE(describeTree(f.tree()),
                 (QStringList { "[CANALES]", "#viejo", "(canales)", "[MENSAJES PRIVADOS]", "(voz)" }));
    }

    void favouriteStar()
    {
        SidebarFixture f;
        f.feed({ join("#a") });
        const QModelIndex before = f.tree().index(f.tree().indexOfEntry("#a"));
        QCOMPARE(before.data(ChannelTreeModel::FavoriteTooltipRole).toString(), QStringLiteral("Marcar como favorito"));
        f.tree().toggleFavorite("#A");
        QCOMPARE(describeTree(f.tree()).mid(0, 2), (QStringList { "[FAVORITOS]", "#a" }));
        const QModelIndex after = f.tree().index(f.tree().indexOfEntry("#a"));
        QVERIFY(after.data(ChannelTreeModel::FavoriteRole).toBool());
        QCOMPARE(after.data(ChannelTreeModel::FavoriteTooltipRole).toString(), QStringLiteral("Quitar de favoritos"));
        f.tree().toggleFavorite("#a");
        QCOMPARE(describeTree(f.tree()).mid(0, 2), (QStringList { "[CANALES]", "#a" }));
    }

    void favouriteStarColourFollowsTheBackground_data()
    {
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("star");
        QTest::newRow("light") << QRgb(0xFFFFFFFF) << ChannelTreeModel::kAmber700;
        QTest::newRow("dark") << QRgb(0xFF101010) << ChannelTreeModel::kAmber500;
    }
    void favouriteStarColourFollowsTheBackground()
    {
        QFETCH(QRgb, background);
        QFETCH(QRgb, star);
        QCOMPARE(ChannelTreeModel::favoriteStarColorFor(background).rgba(), star);
    }

    // Closing an entry: what goes, what becomes current.
    void closeAnEntry_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QString>("next");
        QTest::newRow("current channel, a private is next in the map") << "#b"
                                                                       << "#b"
                                                                       << "ana";
        QTest::newRow("current private") << "ana"
                                         << "ANA"
                                         << "#b";
        QTest::newRow("another conversation") << "#b"
                                              << "ana"
                                              << "#b";
    }
    void closeAnEntry()
    {
        QFETCH(QString, current);
        QFETCH(QString, closed);
        QFETCH(QString, next);
        SidebarFixture f;
        f.feed({ privmsg("ana", "yo"), join("#b") });
        f.setCurrent(current);
        f.scope->read(recentChannelsProvider).addRecent(closed);
        f.scope->read(unreadMessagesProvider).incrementUnread(closed);
        f.tree().close(closed);
        QVERIFY(!f.engine().channel(closed.toLower()));
        QCOMPARE(f.current(), next);
        QVERIFY(f.scope->read(unreadMessagesProvider).state().isEmpty());
        QVERIFY(!describeTree(f.tree()).contains(closed.toLower()));
        // Gone from the recent list for good.
        f.scope->read(recentChannelsProvider).addRecent(closed);
        QVERIFY(f.scope->read(recentChannelsProvider).state().isEmpty());
    }

    // A close button of the current entry moves to the conversation opened
    // first, not to the first by name.
    void closingGoesToTheConversationOpenedFirst()
    {
        SidebarFixture f;
        f.feed({ privmsg("zed", "yo"), join("#b"), privmsg("ana", "yo") });
        f.setCurrent("#b");
        f.tree().close("#b");
        QCOMPARE(f.current(), QStringLiteral("zed"));
    }

    void closeTheLastConversation()
    {
        SidebarFixture f;
        f.feed({ join("#a") });
        f.setCurrent("#a");
        f.tree().close("#a");
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::nullopt);
    }

    void closeAllChannels_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        // The private opened first, not the first by name.
        QTest::newRow("a private becomes current")
            << QStringList { join("#a"), join("#b"), privmsg("zed", "yo"), privmsg("bea", "yo") } << "#a"
            << "zed";
        QTest::newRow("no private left") << QStringList { join("#a"), join("#b") } << "#b" << QString();
        QTest::newRow("a private was current") << QStringList { join("#a"), privmsg("bea", "yo") } << "bea"
                                               << "bea";
    }
    void closeAllChannels()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, current);
        QFETCH(QString, next);
        SidebarFixture f;
        play(f, script);
        f.setCurrent(current);
        f.scope->read(recentChannelsProvider).addRecent("#a");
        f.scope->read(unreadMessagesProvider).incrementUnread("#a");
        QSignalSpy snack(&f.tree(), &ChannelTreeModel::snackBarRequested);
        f.tree().closeAllChannels();
        for (const auto& [key, channel] : f.engine().conversations().conversations())
            QVERIFY(!key.startsWith('#'));
        QCOMPARE(f.current(), next);
        QVERIFY(!f.scope->read(unreadMessagesProvider).state().contains("#a"));
        QVERIFY(!describeTree(f.tree()).contains("[RECIENTES]"));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().value(0).toString(), QStringLiteral("Todos los canales cerrados"));
        QCOMPARE(snack.first().value(1).toInt(), 4000);
    }

    // After closing every private conversation, an ordinary peer is listed
    // under "RECIENTES"; a custom robot is not.
    void closeAllPrivates()
    {
        SidebarFixture f;
        f.scope->read(customRobotsProvider).addRobot(CustomRobot("Roboto", "🦾"));
        f.feed({ join("#a"), join("#b"), privmsg("bea", "yo"), privmsg("roboto", "yo") });
        f.tree().openPrivateMessage("roboto");
        f.tree().openPrivateMessage("bea");
        f.scope->read(unreadMessagesProvider).incrementUnread("bea");
        f.scope->read(favoritesProvider).toggleFavorite("bea");
        QSignalSpy snack(&f.tree(), &ChannelTreeModel::snackBarRequested);
        f.tree().closeAllPrivates();
        QCOMPARE(f.engine().conversations().size(), 2);
        QCOMPARE(f.current(), QStringLiteral("#a"));
        QVERIFY(f.scope->read(unreadMessagesProvider).state().isEmpty());
        for (const IRCMessage& m : f.scope->read(messagesProvider).state())
            QVERIFY(m.channel().startsWith('#'));
        QCOMPARE(describeTree(f.tree()), (QStringList { "[CANALES]", "#a", "#b", "(canales)", "[MENSAJES PRIVADOS]", "(voz)", "[RECIENTES]", "bea" }));
        // Neither the favourites nor the archive change.
        QVERIFY(f.scope->read(favoritesProvider).state().contains("bea"));
        QCOMPARE(snack.first().value(0).toString(), QStringLiteral("Todos los mensajes privados cerrados"));
    }

    void ignoreAllPrivatesBadge()
    {
        SidebarFixture f;
        ChannelTreeModel& tree = f.tree();
        QCOMPARE(tree.ignoreAllPrivatesText(), QStringLiteral("OFF"));
        QCOMPARE(tree.ignoreAllPrivatesTooltip(), QStringLiteral("Silenciar todos los mensajes privados"));
        QVERIFY(tree.index(tree.rowCount() - 2).data(ChannelTreeModel::ShowIgnoreBadgeRole).toBool());
        QSignalSpy changed(&tree, &ChannelTreeModel::ignoreAllPrivatesChanged);
        tree.toggleIgnoreAllPrivates();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tree.ignoreAllPrivatesText(), QStringLiteral("ON"));
        QCOMPARE(tree.ignoreAllPrivatesTooltip(),
                 QStringLiteral("Silencio de privados activado: toca para volver a recibir mensajes privados"));
        QVERIFY(f.engine().ignoresAllPrivates());
        QCOMPARE(f.prefs.getBool(IgnoreAllPrivatesNotifier::kKey), std::optional<bool>(true));
        // The engine now drops a private line from a person.
        f.feed({ privmsg("bea", "yo") });
        QVERIFY(!f.engine().channel("bea"));
        tree.toggleIgnoreAllPrivates();
        QVERIFY(!f.engine().ignoresAllPrivates());
    }

    // Every change that touches one conversation costs the list one row,
    // also with a thousand conversations listed.
    void oneLineCostsOneRow()
    {
        SidebarFixture f;
        QStringList script;
        for (int i = 0; i < 500; ++i) {
            script << join(QStringLiteral("#c%1").arg(i, 3, 10, QLatin1Char('0'))) << "+1";
            script << privmsg(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), "yo") << "+1";
        }
        play(f, script);
        ChannelTreeModel& tree = f.tree();
        QCOMPARE(tree.rowCount(), 1000 + 5);
        QSignalSpy moved(&tree, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&tree, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&tree, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);

        // An old channel speaks: it moves to the top of its section.
        f.clock.setNowMs(f.clock.nowMs() + 10);
        f.feed({ privmsg("bea", "#c000") });
        QCOMPARE(moved.count(), 1);
        QCOMPARE(tree.indexOfEntry("#c000"), 1);
        // A line in the newest conversation moves nothing.
        f.clock.setNowMs(f.clock.nowMs() + 10);
        f.feed({ privmsg("bea", "#c000") });
        QCOMPARE(moved.count(), 1);
        // An unread count changes one row.
        f.scope->read(unreadMessagesProvider).incrementUnread("n250");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().value(0).toModelIndex().row(), tree.indexOfEntry("n250"));
        QCOMPARE(changed.first().value(1).toModelIndex().row(), tree.indexOfEntry("n250"));
        // A conversation on screen changes two rows.
        f.setCurrent("n100");
        QCOMPARE(changed.count(), 2);
        f.setCurrent("#c100");
        QCOMPARE(changed.count(), 4);
        QCOMPARE(inserted.count() + removed.count() + reset.count(), 0);
        QVERIFY(matchesFreshList(f));
    }

    // The list kept up to date change by change is the list built afresh.
    void keptListMatchesAFreshOne()
    {
        SidebarFixture f;
        f.tree();
        const auto step = [&](const std::function<void()>& change) {
            f.clock.setNowMs(f.clock.nowMs() + 10);
            change();
            return matchesFreshList(f);
        };
        QVERIFY(step([&] { f.feed({ join("#a"), join("#b"), privmsg("ana", "yo"), privmsg("bob", "yo") }); }));
        QVERIFY(step([&] { f.feed({ privmsg("x", "#a") }); }));
        QVERIFY(step([&] { f.scope->read(favoritesProvider).toggleFavorite("bob"); }));
        QVERIFY(step([&] { f.feed({ privmsg("bob", "yo") }); }));
        QVERIFY(step([&] { f.scope->read(archivedPrivatesProvider).toggle("ana"); }));
        QVERIFY(step([&] { f.feed({ privmsg("ana", "yo"), privmsg("carl", "yo") }); }));
        QVERIFY(step([&] { f.scope->read(unreadMessagesProvider).incrementUnread("ana"); }));
        QVERIFY(step([&] { f.setCurrent("#b"); }));
        QVERIFY(step([&] { f.tree().close("#b"); }));
        QVERIFY(step([&] { f.scope->read(recentChannelsProvider).addRecent("zed"); }));
        QVERIFY(step([&] { f.tree().closeAllPrivates(); }));
        QVERIFY(step([&] { f.scope->read(currentNicknameProvider).set(QStringLiteral("a")); }));
        QVERIFY(step([&] { f.scope->read(themeProvider).selectTheme(AppTheme::themes().at(0)); }));
    }

    // Long names and nicks full of IRC's special characters are kept as
    // they are: plain text, never markup.
    void oddNamesAreKeptAsTheyAre()
    {
        SidebarFixture f;
        const QString longName = QLatin1Char('#') + QString(199, QLatin1Char('x'));
        const QString odd = QStringLiteral("[z]\\`^{}|<b>");
        f.feed({ join(longName), privmsg(odd, "yo") });
        QCOMPARE(f.tree().index(f.tree().indexOfEntry(longName)).data(ChannelTreeModel::NameRole).toString(),
                 longName.toLower());
        const QModelIndex at = f.tree().index(f.tree().indexOfEntry(odd));
        QCOMPARE(at.data(ChannelTreeModel::NameRole).toString(), odd.toLower());
        QCOMPARE(at.data(ChannelTreeModel::DisplayNickRole).toString(), odd);
    }

    void nameRuns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("channel under the theme that splits") << "#sala"
                                                             << "Lumenfall" << QStringList { "#", "sala" };
        QTest::newRow("private under it") << "bea"
                                          << "Lumenfall" << QStringList { "bea" };
        QTest::newRow("channel elsewhere") << "#sala"
                                           << "Claro" << QStringList { "#sala" };
    }
    void nameRuns()
    {
        QFETCH(QString, name);
        QFETCH(QString, theme);
        QFETCH(QStringList, runs);
        QCOMPARE(ChannelTreeModel::nameRuns(name, theme), runs);
    }

    // The dialog counts only favourites whose messages are still stored,
    // and a star pressed in it changes the favourites but not the list.
    void favouritesDialog()
    {
        SidebarFixture f;
        f.feed({ join("#a") });
        FavoriteMessagesModel& dialog = *f.tree().favorites();
        QSignalSpy requested(&f.tree(), &ChannelTreeModel::favoritesDialogRequested);
        f.tree().openFavorites();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(dialog.title(), QStringLiteral("Mis favoritos (0)"));
        QVERIFY(dialog.emptyText().startsWith("Aún no tienes mensajes favoritos.\n"));

        f.feed({ privmsg("bea", "#a", "uno") });
        f.clock.setNowMs(f.clock.nowMs() + 60'000);
        f.feed({ privmsg("cid", "#a", "\x02"
                                      "dos"
                                      "\x02") });
        FavoriteMessagesNotifier& favorites = f.scope->read(favoriteMessagesProvider);
        const QList<IRCMessage>& stored = f.scope->read(messagesProvider).state();
        favorites.toggleFavorite(stored.at(stored.size() - 2));
        favorites.toggleFavorite(stored.last());
        favorites.toggleFavorite(IRCMessage("gone", "#a", "ya no está", 1));
        f.tree().openFavorites();
        QCOMPARE(dialog.title(), QStringLiteral("Mis favoritos (2)"));
        QCOMPARE(dialog.index(0).data(FavoriteMessagesModel::NickRole).toString(), QStringLiteral("cid"));
        QCOMPARE(dialog.index(0).data(FavoriteMessagesModel::TextRole).toString(), QStringLiteral("dos"));
        QCOMPARE(dialog.index(1).data(FavoriteMessagesModel::ConversationRole).toString(), QStringLiteral("#a"));
        QCOMPARE(dialog.index(1).data(FavoriteMessagesModel::TimeTextRole).toString(),
                 QDateTime::fromMSecsSinceEpoch(stored.at(stored.size() - 2).time()).toString("dd/MM HH:mm"));

        dialog.toggleStar(0);
        QCOMPARE(dialog.count(), 2);
        QVERIFY(!dialog.index(0).data(FavoriteMessagesModel::StarredRole).toBool());
        QCOMPARE(favorites.state().size(), 2);
        dialog.toggleStar(0);
        QCOMPARE(favorites.state().size(), 3);

        // A row brings its conversation on screen.
        QSignalSpy closed(&dialog, &FavoriteMessagesModel::closeRequested);
        dialog.choose(1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.current(), QStringLiteral("#a"));
    }

    void notificationSheet()
    {
        SidebarFixture f;
        f.feed({ join("#a"), privmsg("bea", "yo"), privmsg("NickServ", "yo") });
        ChannelNotificationSheet& sheet = *f.tree().notificationSheet();
        QSignalSpy requested(&f.tree(), &ChannelTreeModel::notificationSheetRequested);
        QSignalSpy closes(&sheet, &ChannelNotificationSheet::closeRequested);

        f.tree().openNotificationSheet("#a");
        QCOMPARE(requested.count(), 1);
        QCOMPARE(sheet.title(), QStringLiteral("Notificaciones para #a"));
        QCOMPARE(sheet.levelTexts(), (QStringList { "Todas las mensajes", "Solo menciones", "Silenciado" }));
        QCOMPARE(sheet.levelIndex(), 1);
        QVERIFY(sheet.showChannelTools());
        QVERIFY(!sheet.showArchiveRow() && !sheet.showRecoverNick());

        // "No molestar" on and off in one opened sheet.
        sheet.toggleDoNotDisturb();
        QVERIFY(sheet.doNotDisturb());
        sheet.toggleDoNotDisturb();
        QVERIFY(!sheet.doNotDisturb());
        QVERIFY(!f.scope->read(notificationSettingsProvider).state().doNotDisturb);
        sheet.toggleSoundForMentions();
        QVERIFY(sheet.soundForMentions());
        sheet.chooseMentionSound(2);
        QCOMPARE(sheet.mentionSoundText(), QStringLiteral("Click del sistema"));
        QCOMPARE(closes.count(), 0);

        // A level is stored for the conversation and closes the sheet.
        sheet.chooseLevel(2);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(f.scope->read(notificationSettingsProvider).state().levelForChannel("#A"), NotificationLevel::muted);

        // A private conversation: the archive row, no channel tools.
        f.tree().openNotificationSheet("bea");
        QVERIFY(!sheet.showChannelTools());
        QVERIFY(sheet.showArchiveRow());
        QCOMPARE(sheet.archiveText(), QStringLiteral("Archivar conversación privada"));
        sheet.toggleArchive();
        QCOMPARE(closes.count(), 2);
        QVERIFY(sheet.archived());
        QCOMPARE(sheet.archiveText(), QStringLiteral("Desarchivar conversación privada"));
        QCOMPARE(sheet.archiveIcon(), QStringLiteral("unarchive"));

        // Only the nick service's conversation offers the nick recovery,
        // which is not there yet.
        QVERIFY(!sheet.showRecoverNick());
        f.tree().openNotificationSheet("nick");
        QVERIFY(sheet.showRecoverNick());
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        QSignalSpy unavailable(&tools.router(), &shell::Router::answeredUnavailable);
        sheet.openRecoverNick();
        QCOMPARE(unavailable.first().value(0).toString(), QStringLiteral("No disponible todavía"));
        QCOMPARE(tools.texts(), QStringList { "showRecoverNickDialog" });
    }

    // Sheets for channels never offer the archive; the channel tools ask
    // the moderation windows, which are not there yet.
    void channelToolsOfTheSheet()
    {
        SidebarFixture f;
        f.feed({ join("#a") });
        ChannelNotificationSheet& sheet = *f.tree().notificationSheet();
        f.tree().openNotificationSheet("#a");
        QSignalSpy closes(&sheet, &ChannelNotificationSheet::closeRequested);
        QSignalSpy snack(&sheet, &ChannelNotificationSheet::snackBarRequested);
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        QSignalSpy unavailable(&tools.router(), &shell::Router::answeredUnavailable);
        sheet.openInsights();
        sheet.openModerationTemplates();
        sheet.toggleArchive();
        QCOMPARE(closes.count(), 2);
        QCOMPARE(unavailable.count(), 2);
        QCOMPARE(snack.count(), 0);
        QCOMPARE(tools.texts(), (QStringList { "showChannelInsightsDialog #a", "showModerationTemplatesDialog #a" }));
        QVERIFY(f.scope->read(archivedPrivatesProvider).state().isEmpty());
    }
};

WL_TEST_GUILESS_MAIN(TstChannelTreeModel)
#include "tst_channel_tree_model.moc"
