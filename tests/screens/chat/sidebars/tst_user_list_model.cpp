// The user list beside a channel: order by the server's ranks, headings,
// search, what a row shows and what its gestures do, and what a burst of
// user-list changes costs.

#include "providers/chat_effects.h"
#include "providers/custom_robots_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/radio_actions.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "recording_shell.h"
#include "sidebar_fixture.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QSignalSpy>

namespace {

// Builds the line a server sends when somebody enters a channel. Left at its default, `who` is the
// nick the fixture counts as its own, so join("#sala") gives ":yo!u@h JOIN #sala", and that is
// what opens a channel here.
QString join(const QString& channel, const QString& who = QStringLiteral("yo"))
{
    return QStringLiteral(":%1!u@h JOIN %2").arg(who, channel);
}

// `nicks` is parted by spaces and each nick carries its prefix glued on, as in "+bob %alice @zed
// amy". The tests leave "yo" out of it; he is in the lists through his own JOIN.
QString names(const QString& channel, const QString& nicks)
{
    return QStringLiteral(":irc.test 353 yo = %1 :%2").arg(channel, nicks);
}

// Several tests leave this line out on purpose or by brevity: the list fills all the same once the
// waiting sort has run.
QString endOfNames(const QString& channel)
{
    return QStringLiteral(":irc.test 366 yo %1 :End of /NAMES list.").arg(channel);
}

// Can be fed more than once in a test, also after a NAMES reply, to change the ranks under users
// who already hold a prefix.
QString prefixSupport(const QString& value)
{
    return QStringLiteral(":irc.test 005 yo PREFIX=%1 :are supported by this server").arg(value);
}

// The user list of `channel` after `lines`, with every waiting sort done.
QStringList listFor(SidebarFixture& f, const QString& channel, const QStringList& lines)
{
    // The own JOIN has to come before the other lines, because names for a channel that was not
    // joined change nothing.
    f.feed({ join(channel) });
    f.feed(lines);
    f.setCurrent(channel);
    // Sorting waits on the fixture's clock. Without this step the rows read below could still be
    // those from before `lines`.
    f.clock.fireDue();
    return describeUsers(f.users());
}

} // namespace

// Each test feeds raw IRC lines to a SidebarFixture, fires its clock so that the waiting sort
// runs, and then reads the model back, either as the flat text of describeUsers (headings in
// brackets, then nicks) or role by role. The priority, label and video mark tests need no fixture:
// they call static functions of the model with values from their tables. Gestures are checked by
// what reaches the recording shell, the snack signals and the current conversation.
class TstUserListModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so deployment settings
    // changed by one case do not reach the next.
    void init() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // The server's ranks decide the order of the prefixes: a prefix the
    // server does not rank sorts with the plain users.
    void modePriority_data()
    {
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("liveDj");
        // Lower sorts first. With N ranks a prefix gets its place in the server's list, the live
        // DJ gets N, a robot N + 1 and everybody else N + 2. For "(qaohv)~&@%+" N is 5, hence 5, 6
        // and 7; for "(ov)@+" N is 2, so a plain user gets 4.
        QTest::addColumn<int>("priority");
        QTest::newRow("owner") << "(qaohv)~&@%+"
                               << "~" << false << false << 0;
        QTest::newRow("admin") << "(qaohv)~&@%+"
                               << "&" << false << false << 1;
        QTest::newRow("operator") << "(qaohv)~&@%+"
                                  << "@" << false << false << 2;
        QTest::newRow("half-operator above voice") << "(qaohv)~&@%+"
                                                   << "%" << false << false << 3;
        QTest::newRow("voice") << "(qaohv)~&@%+"
                               << "+" << false << false << 4;
        // Being the live DJ outweighs the prefix: the same "@" alone would give 2.
        QTest::newRow("live DJ") << "(qaohv)~&@%+"
                                 << "@" << false << true << 5;
        QTest::newRow("robot") << "(qaohv)~&@%+"
                               << "@" << true << false << 6;
        // Robot is decided before DJ, so the result is 6 and not 5.
        QTest::newRow("robot that is the DJ") << "(qaohv)~&@%+"
                                              << "" << true << true << 6;
        QTest::newRow("no prefix") << "(qaohv)~&@%+"
                                   << "" << false << false << 7;
        QTest::newRow("unknown prefix") << "(qaohv)~&@%+"
                                        << "!" << false << false << 7;
        QTest::newRow("server with two ranks") << "(ov)@+"
                                               << "+" << false << false << 1;
        // "%" is not among the two ranks, so it counts as no prefix: 2 + 2 = 4.
        QTest::newRow("half-operator it does not rank") << "(ov)@+"
                                                        << "%" << false << false << 4;
        QTest::newRow("server ranking '!' first") << "(Yqaohv)!~&@%+"
                                                  << "!" << false << false << 0;
    }
    void modePriority()
    {
        QFETCH(QString, ranks);
        QFETCH(QString, prefix);
        QFETCH(bool, robot);
        QFETCH(bool, liveDj);
        QFETCH(int, priority);
        const std::optional<PrefixModel> model = PrefixModel::parse(ranks);
        // Must stay ahead of the dereference below: QVERIFY leaves the function when the ranks did
        // not parse.
        QVERIFY(model);
        // The table writes "no prefix" as an empty string, while the model takes an absent
        // optional for it.
        const std::optional<QString> p = prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix);
        QCOMPARE(UserListModel::getModePriority(p, robot, liveDj, *model), priority);
    }

    void orderAndHeadings_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("liveDj");
        QTest::addColumn<QString>("query");
        // The expected rows from top to bottom, headings included, in the form describeUsers gives
        // them.
        QTest::addColumn<QStringList>("rows");

        // The nicks come in an order that matches neither rank nor alphabet, so a list left
        // unsorted fails. radio1 has no prefix and still belongs with the robots.
        const QStringList mixed { names("#sala", "+bob %alice @zed amy radio1"), endOfNames("#sala") };
        QTest::newRow("roles in the server's order")
            << "#sala" << mixed << QString() << QString()
            << QStringList { "[⚡ Ops]", "zed", "[🎵 Halfops]", "alice", "[🎙️ Voice]", "bob",
                             "[🤖 Bots]", "radio1", "[👤 Usuarios]", "amy", "yo" };
        // Compared by code point, "Carl" would come before "bea", since capitals precede small
        // letters.
        QTest::newRow("letter case does not count")
            << "#sala" << QStringList { names("#sala", "Carl bea") } << QString() << QString()
            << QStringList { "[👤 Usuarios]", "bea", "Carl", "yo" };
        // Sorting and headings part ways here. Once "!" is unranked, dan sorts by nick among the
        // plain users, yet his heading still follows the prefix he holds. A heading is put
        // wherever the group changes from one row to the next, so "Usuarios" appears twice.
        QTest::newRow("a prefix the server stopped ranking")
            << "#sala"
            << QStringList { prefixSupport("(Yov)!@+"), names("#sala", "amy !dan zoe"), prefixSupport("(ov)@+") }
            << QString() << QString()
            << QStringList { "[👤 Usuarios]", "amy", "[🛡️ Admins]", "dan", "[👤 Usuarios]", "yo", "zoe" };
        QTest::newRow("a prefix the server ranks first")
            << "#sala" << QStringList { prefixSupport("(Yov)!@+"), names("#sala", "amy !dan @zoe") } << QString()
            << QString() << QStringList { "[🛡️ Admins]", "dan", "[⚡ Ops]", "zoe", "[👤 Usuarios]", "amy", "yo" };
        // The channel is written "#tessalyradio" here and "#TessalyRadio" in the row below, and
        // the DJ's nick differs in case too: both must match whatever the case.
        const QStringList radio { names("#tessalyradio", "%hop dj_ana +vic radio1 zed") };
        // The DJ sorts after the voiced users and before the robots, but has no heading of his
        // own. Without a prefix he stands under "Usuarios", which returns after the robots for the
        // rest.
        QTest::newRow("live DJ of the radio channel")
            << "#TessalyRadio" << radio << "DJ_Ana" << QString()
            << QStringList { "[🎵 Halfops]", "hop", "[🎙️ Voice]", "vic", "[👤 Usuarios]", "dj_ana",
                             "[🤖 Bots]", "radio1", "[👤 Usuarios]", "yo", "zed" };
        // The DJ's place is tied to the radio channel; in any other he sorts as his prefix says,
        // here among the plain users.
        QTest::newRow("the same DJ elsewhere")
            << "#otra" << QStringList { names("#otra", "%hop dj_ana +vic radio1 zed") } << "dj_ana" << QString()
            << QStringList { "[🎵 Halfops]", "hop", "[🎙️ Voice]", "vic", "[🤖 Bots]", "radio1", "[👤 Usuarios]",
                             "dj_ana", "yo", "zed" };
        // A robot's prefix gives it neither the place nor the heading of the operators.
        QTest::newRow("robot operator with the robots")
            << "#sala" << QStringList { names("#sala", "@helperbot amy") } << QString() << QString()
            << QStringList { "[🤖 Bots]", "helperbot", "[👤 Usuarios]", "amy", "yo" };
        // The search ignores case, and a heading stays only while a user under it is listed: bob,
        // alice and radio1 go along with theirs.
        QTest::newRow("search")
            << "#sala" << QStringList { names("#sala", "+bob %alice @zed amy radio1 Zelda") } << QString() << "ZE"
            << QStringList { "[⚡ Ops]", "zed", "[👤 Usuarios]", "Zelda" };
        QTest::newRow("search finding nobody")
            << "#sala" << mixed << QString() << "xyz" << QStringList {};
    }
    void orderAndHeadings()
    {
        QFETCH(QString, channel);
        QFETCH(QStringList, lines);
        QFETCH(QString, liveDj);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        SidebarFixture f;
        f.users();
        if (!liveDj.isEmpty())
            f.scope->read(dirudozEvuzeLiveDjProvider).set(liveDj);
        // The query is set before any user arrives, so it has to filter users added later and not
        // just those already listed.
        f.users().setSearchQuery(query);
        QCOMPARE(listFor(f, channel, lines), rows);
        // An empty search lists everybody again.
        f.users().clearSearch();
        // userCount covers the whole channel, whatever the search hides, so the two agree only
        // once the filter is gone.
        QCOMPARE(f.users().listedNicks().size(), f.users().userCount());
    }

    // A mode change moves the user between groups once the burst it came
    // in is over; the search survives a switch of conversation.
    void modeChangesRegroupUsers()
    {
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "amy bob") });
        QCOMPARE(describeUsers(f.users()), (QStringList { "[👤 Usuarios]", "amy", "bob", "yo" }));
        f.feed({ ":op!u@h MODE #sala +o bob" });
        f.clock.fireDue();
        QCOMPARE(describeUsers(f.users()), (QStringList { "[⚡ Ops]", "bob", "[👤 Usuarios]", "amy", "yo" }));
        // Each mode letter takes its own argument, which is why bob is named twice: the first
        // loses "@", the second gains "+". Both changes land before the clock fires, so one sort
        // covers them.
        f.feed({ ":op!u@h MODE #sala -o+v bob bob" });
        f.clock.fireDue();
        QCOMPARE(describeUsers(f.users()), (QStringList { "[🎙️ Voice]", "bob", "[👤 Usuarios]", "amy", "yo" }));
        // bob was the only voiced user, so the "Voice" heading must leave with him.
        f.feed({ ":bob!u@h PART #sala" });
        f.clock.fireDue();
        QCOMPARE(describeUsers(f.users()), (QStringList { "[👤 Usuarios]", "amy", "yo" }));

        f.users().setSearchQuery("a");
        f.feed({ join("#otra"), names("#otra", "ana") });
        f.setCurrent("#otra");
        // Read without firing the clock: a switch of conversation shows the new channel's list at
        // once. "yo" is missing because the query "a" still filters.
        QCOMPARE(describeUsers(f.users()), (QStringList { "[👤 Usuarios]", "ana" }));
        // "bea" is no channel, so there are no users to list or count, but the query must stay for
        // the next channel.
        f.setCurrent("bea");
        QCOMPARE(f.users().rowCount(), 0);
        QCOMPARE(f.users().userCount(), 0);
        QCOMPARE(f.users().searchQuery(), QStringLiteral("a"));
    }

    // Thousands of users arrive in one burst: one sort and one insertion,
    // and a single change afterwards costs a handful of rows.
    void aBurstSortsOnce()
    {
        SidebarFixture f;
        f.feed({ join("#grande") });
        f.setCurrent("#grande");
        // Settles the own JOIN before the spies exist, so that its rows are not counted with the
        // burst.
        f.clock.fireDue();
        QSignalSpy inserted(&f.users(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.users(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&f.users(), &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&f.users(), &QAbstractItemModel::modelReset);
        for (int line = 0; line < 50; ++line) {
            QStringList nicks;
            // Makes u0000 to u4999, with "+" on every tenth. The padding to four digits makes
            // alphabetical order equal numerical order.
            for (int i = 0; i < 100; ++i)
                nicks << QStringLiteral("%1u%2").arg(i % 10 == 0 ? "+" : "").arg(line * 100 + i, 4, 10, QLatin1Char('0'));
            f.feed({ names("#grande", nicks.join(' ')) });
        }
        f.feed({ endOfNames("#grande") });
        // Nothing may reach the view while lines are still arriving; the rows wait for the clock.
        QCOMPARE(inserted.count(), 0);
        f.clock.fireDue();
        // 50 lines of 100 nicks, and "yo".
        QCOMPARE(f.users().userCount(), 5001);
        QCOMPARE(inserted.count(), 1);
        // Headings are rows of the model themselves, so row 0 is a heading and the first nick is
        // at row 1.
        QCOMPARE(f.users().index(0).data(UserListModel::HeadingRole).toString(), QStringLiteral("🎙️ Voice"));

        inserted.clear();
        // 4321 is not a multiple of ten, so u4321 was a plain user deep in the list and has to
        // travel to the very top, under a new heading.
        f.feed({ ":op!u@h MODE #grande +o u4321" });
        f.clock.fireDue();
        // Three signals leave room for the new heading and for the nick leaving one place and
        // arriving at another. Only `inserted` was cleared, so rows removed or moved during the
        // burst count here as well.
        QVERIFY(inserted.count() + removed.count() + moved.count() <= 3);
        // A reset would keep the other counts low while making the view rebuild everything, so it
        // has to be ruled out separately.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(f.users().index(1).data(UserListModel::NickRole).toString(), QStringLiteral("u4321"));
    }

    void aChangeOfAnotherOrUnknownChannelChangesNothing()
    {
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "amy") });
        QSignalSpy any(&f.users(), &QAbstractItemModel::rowsInserted);
        // "#nada" was never joined, and zed enters "#otra" without "yo" being there: none of the
        // three lines concerns a channel the user is in.
        f.feed({ names("#nada", "zed"), ":op!u@h MODE #nada +o zed", join("#otra", "zed") });
        f.clock.fireDue();
        // The spy sees insertions only; the comparison of the rows below catches a removal or a
        // change of order.
        QCOMPARE(any.count(), 0);
        QCOMPARE(describeUsers(f.users()), (QStringList { "[👤 Usuarios]", "amy", "yo" }));
    }

    void roleLabels_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("liveDj");
        QTest::addColumn<QString>("nick");
        // The texts in the order they are shown. A role by prefix comes first and "DJ" is added
        // after it, while "Robot" replaces both.
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("owner") << "~" << false << false << "ana" << QStringList { "Dueño" };
        // "&" shares the owner's label here, although it has a priority of its own in the sort.
        QTest::newRow("admin") << "&" << false << false << "ana" << QStringList { "Dueño" };
        QTest::newRow("operator") << "@" << false << false << "ana" << QStringList { "Operador" };
        QTest::newRow("voice") << "+" << false << false << "ana" << QStringList { "Voz" };
        QTest::newRow("half-operator") << "%" << false << false << "ana" << QStringList { "Hop" };
        QTest::newRow("'!' has none") << "!" << false << false << "ana" << QStringList {};
        QTest::newRow("robot operator") << "@" << true << false << "ana" << QStringList { "Robot" };
        // This nick gets no label even with "@", which would give "Operador" to another.
        QTest::newRow("the network's account") << "@" << false << false << "OrbelNet" << QStringList {};
        QTest::newRow("live DJ with voice") << "+" << false << true << "ana" << QStringList { "Voz", "DJ" };
        QTest::newRow("robot that is the DJ") << QString() << true << true << "ana" << QStringList { "Robot" };
    }
    void roleLabels()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, robot);
        QFETCH(bool, liveDj);
        QFETCH(QString, nick);
        QFETCH(QStringList, labels);
        const std::optional<QString> p = prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix);
        QStringList texts;
        for (const UserListModel::RoleLabel& l : UserListModel::roleLabelsFor(p, robot, liveDj, nick, 0xFF00FFFF, 0xFF121212))
            texts << l.text;
        // Only the texts and their order are compared, not the colours a label may carry.
        QCOMPARE(texts, labels);
    }

    // What a row shows: bold for roles, robots, the DJ and (when chosen) the
    // own nick; the own row has no actions.
    void rowFlags()
    {
        SidebarFixture f;
        // Set before the channel is shown, and used only because the conversation is the radio
        // channel.
        f.scope->read(dirudozEvuzeLiveDjProvider).set(QStringLiteral("dj"));
        listFor(f, "#tessalyradio", { names("#tessalyradio", "+bob amy radio1 dj") });
        // Looks the nick up afresh on each call, so no index is kept while rows change. An unknown
        // nick gives an invalid index, whose data reads as false or empty: a negative check alone
        // would pass for a missing row, so amy and yo are each also checked for something true.
        const auto row = [&](const QString& nick) {
            for (int i = 0; i < f.users().rowCount(); ++i)
                if (f.users().index(i).data(UserListModel::NickRole).toString() == nick)
                    return f.users().index(i);
            return QModelIndex();
        };
        QVERIFY(row("bob").data(UserListModel::BoldRole).toBool());
        QVERIFY(row("radio1").data(UserListModel::BoldRole).toBool());
        QVERIFY(row("dj").data(UserListModel::BoldRole).toBool());
        QVERIFY(row("dj").data(UserListModel::IsLiveDjRole).toBool());
        QVERIFY(!row("amy").data(UserListModel::BoldRole).toBool());
        QVERIFY(!row("yo").data(UserListModel::BoldRole).toBool());
        QVERIFY(!row("yo").data(UserListModel::ShowActionsRole).toBool());
        QVERIFY(row("amy").data(UserListModel::ShowActionsRole).toBool());
        QCOMPARE(row("radio1").data(UserListModel::AvatarIconRole).toString(), QStringLiteral("🤖"));
        QCOMPARE(row("amy").data(UserListModel::AvatarIconRole).toString(), QString());
        QCOMPARE(row("radio1").data(UserListModel::BaseColorRole).value<QColor>().rgba(), UserListModel::kRobotGold);
        QCOMPARE(row("amy").data(UserListModel::LetterColorsRole).toList().size(), 0);

        NotificationSettingsNotifier& settings = f.scope->read(notificationSettingsProvider);
        // The settings hand changes of the own nick's style to a publisher. This one drops them,
        // so the setters below act on the model alone.
        struct : NickStylePublisher {
            void publish(const PublishedNickStyle&) override { }
        } quiet;
        settings.setStylePublisher(&quiet);
        settings.setNickBold(true);
        // The value is an index into kNickColors, which is why element 3 is expected below.
        settings.setNickColor(3);
        settings.setNickLetterColors(true);
        settings.setGender(QStringLiteral("F"));
        // The same row was not bold before setNickBold, and it has no prefix, so the setting alone
        // makes the difference.
        QVERIFY(row("yo").data(UserListModel::BoldRole).toBool());
        QCOMPARE(row("yo").data(UserListModel::NickColorRole).value<QColor>().rgba(), kNickColors[3]);
        QCOMPARE(row("yo").data(UserListModel::BaseColorRole).value<QColor>().rgba(), kNickColors[3]);
        // One colour for each letter of "amy". The setting applies to other users' nicks too, not
        // just to the own one.
        QCOMPARE(row("amy").data(UserListModel::LetterColorsRole).toList().size(), 3);
        QCOMPARE(row("yo").data(UserListModel::GenderCodeRole).toString(), QStringLiteral("F"));
        QCOMPARE(row("yo").data(UserListModel::GenderColorRole).value<QColor>().rgba(), UserListModel::kFemaleColor);
        // Only the own gender was set, so another user's stays empty.
        QCOMPARE(row("amy").data(UserListModel::GenderCodeRole).toString(), QString());
        QVERIFY(!row("amy").data(UserListModel::VideoMarkRole).toBool());
    }

    void videoMark_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("nick");
        // A call room counts for a channel when its name is "channel_", the channel's name without
        // its leading "#" signs, "_" and a number. An empty value means the nick is in no room.
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("inPresence");
        QTest::addColumn<bool>("marked");
        QTest::newRow("in the channel's presence") << "#Ayuda"
                                                   << "Bea" << QString() << true << true;
        QTest::newRow("in the channel's call room") << "#ayuda"
                                                    << "bea"
                                                    << "channel_ayuda_1700000000" << false << true;
        // The channel's name may hold "_" itself, so "channel_a_b_17" must be read as "a_b" and
        // 17, not as "a" with a remainder.
        QTest::newRow("room of a channel with '_'") << "#a_b"
                                                    << "bea"
                                                    << "channel_a_b_17" << false << true;
        // Unlike "#", a leading "&" stays in the room's name.
        QTest::newRow("room of a '&' channel") << "&local"
                                               << "bea"
                                               << "channel_&local_17" << false << true;
        QTest::newRow("room of a channel with a doubled prefix") << "##ayuda"
                                                                 << "bea"
                                                                 << "channel_ayuda_17" << false << true;
        QTest::newRow("another channel's room") << "#ayuda"
                                                << "bea"
                                                << "channel_otra_1700000000" << false << false;
        // Without the number the room is not taken for the channel's, even though the name fits.
        QTest::newRow("room without its suffix") << "#ayuda"
                                                 << "bea"
                                                 << "channel_ayuda" << false << false;
        QTest::newRow("a private call") << "#ayuda"
                                        << "bea"
                                        << "private_bea_zed" << false << false;
        // The nick is both in the presence and in a channel room, and still has no mark: an empty
        // conversation decides before either is looked at.
        QTest::newRow("no conversation") << ""
                                         << "bea"
                                         << "channel_ayuda_1" << true << false;
    }
    void videoMark()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, nick);
        QFETCH(QString, room);
        QFETCH(bool, inPresence);
        QFETCH(bool, marked);
        VideoPresence::Presence presence;
        // The presence is keyed by small letters, for the channel and for the nick, so "#Ayuda"
        // and "Bea" are found only if the model lowers them as well.
        if (inPresence)
            presence.insert(conversation.toLower(), { nick.toLower() });
        VideoPresence::Statuses statuses;
        // The nick is in capitals while the rows ask for "bea", so a status must match whatever
        // the case.
        if (!room.isEmpty())
            statuses.append({ QStringLiteral("BEA"), room });
        QCOMPARE(UserListModel::hasVideoMark(conversation, nick, presence, statuses), marked);
    }

    void gestures()
    {
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "bob") });
        UserListModel& users = f.users();
        QSignalSpy snack(&users, &UserListModel::snackBarRequested);
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        // Counts the shell's "not available" answers, to tell them from the snacks the model
        // itself asks for.
        QSignalSpy unavailable(&tools.router(), &shell::Router::answeredUnavailable);

        // The user menu, not there yet, says so (through the shell); the
        // kiss, with no connection, says it was not sent.
        users.tap("bob");
        users.sendKiss("bob");
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(unavailable.at(0).value(0).toString(), QStringLiteral("No disponible todavía"));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).value(0).toString(), QStringLiteral("No se envió el beso: no estás conectado."));
        // The kiss must not show up here: it goes through the model's own signal and never asks
        // the shell for anything.
        QCOMPARE(tools.texts(), QStringList { "showUserContextMenu bob" });

        // Nothing for the own nick; a double tap on another opens a private
        // conversation with him.
        users.sendKiss("YO");
        users.doubleTap("yo");
        QCOMPARE(snack.count(), 1);
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(f.current(), QStringLiteral("#sala"));
        users.doubleTap("bob");
        QCOMPARE(f.current(), QStringLiteral("bob"));
        // The private conversation has to exist in the engine too, not just be the current name.
        QVERIFY(f.engine().channel("bob"));

        // Without an own nick a double tap opens nothing.
        f.scope->read(currentNicknameProvider).set(std::nullopt);
        // The double tap above left "bob" as the current conversation; going back makes an
        // unwanted switch visible.
        f.setCurrent("#sala");
        users.doubleTap("amy");
        QCOMPARE(f.current(), QStringLiteral("#sala"));
    }

    // A row's clicks as the pointer reports them: "c" a click, "d" a double
    // click, "w" the double-click interval going by. With "Doble tap abre
    // privado" on, one click opens the menu once the interval is over, and
    // a double click opens the private conversation and no menu (the menu,
    // opened at the first click, would take the second one and close).
    void clicks_data()
    {
        // Each event is a letter, a space and the nick; "w" has no nick. `menus` lists the nicks
        // whose menu opened, in order, and `shown` is the conversation at the end.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("doubleTapOn");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, const QStringList& events, bool on, const QStringList& menus,
                            const char* shown) { QTest::newRow(name) << events << on << menus << QString(shown); };
        row("one click: the menu once the interval is over", { "c bob", "w" }, true, { "bob" }, "#sala");
        // Some platforms report a further click after the double click. It belongs to the same
        // gesture and must not start a new wait, or the menu would open over the private
        // conversation.
        row("double click: click, double click, click", { "c bob", "d bob", "c bob", "w" }, true, {}, "bob");
        // Two clicks on one row within the interval count as a double click even if the pointer
        // never reports one.
        row("double click: two clicks", { "c bob", "c bob", "w" }, true, {}, "bob");
        row("double click: click, double click", { "c bob", "d bob", "w" }, true, {}, "bob");
        row("two clicks an interval apart: two menus", { "c bob", "w", "c bob", "w" }, true, { "bob", "bob" }, "#sala");
        // bob's menu does not wait for "w": the click on amy settles it, and then amy's own wait
        // begins. Hence the order bob, amy.
        row("a click on another row: the first was a tap", { "c bob", "c amy", "w" }, true, { "bob", "amy" }, "#sala");
        // No "w" here: a double tap on the own nick does nothing, so there is nothing to wait for.
        row("own row: the menu at once", { "c yo" }, true, { "yo" }, "#sala");
        row("double tap off: the menu at once", { "c bob" }, false, { "bob" }, "#sala");
        row("double tap off: a double click opens nothing more", { "c bob", "d bob", "w" }, false, { "bob" },
            "#sala");
    }
    void clicks()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, doubleTapOn);
        QFETCH(QStringList, menus);
        QFETCH(QString, shown);
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "bob amy") });
        // Decides whether a click waits at all. With it off, the first click opens the menu
        // directly and a double click adds nothing.
        f.scope->read(messageFormatPreferencesProvider).setDoubleTapOpensPrivateMessage(doubleTapOn);
        UserListModel& users = f.users();
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        for (const QString& event : std::as_const(events)) {
            // Drops the letter and the space, so "c bob" gives "bob". For "w" the result is empty
            // and goes unused.
            const QString nick = event.mid(2);
            if (event.startsWith(u'c'))
                users.click(nick);
            else if (event.startsWith(u'd'))
                users.doubleClick(nick);
            else
                f.clock.advance(UserListModel::doubleClickIntervalMs());
        }
        QStringList expected;
        for (const QString& nick : std::as_const(menus))
            expected << QStringLiteral("showUserContextMenu ") + nick;
        QCOMPARE(tools.texts(), expected);
        QCOMPARE(f.current(), shown);
        // A click still waiting would open a menu later, after the texts were compared, and so go
        // unnoticed.
        QVERIFY(!users.clickPending());
    }

    // A click that waits opens nothing before its time.
    void clickWaits()
    {
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "bob") });
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        f.users().click("bob");
        QVERIFY(f.users().clickPending());
        // One millisecond short of the interval. Together with the single step below, it fixes the
        // moment the menu opens exactly at the interval's end.
        f.clock.advance(UserListModel::doubleClickIntervalMs() - 1);
        QVERIFY(tools.texts().isEmpty());
        f.clock.advance(1);
        QCOMPARE(tools.texts(), QStringList { "showUserContextMenu bob" });
    }

    // The buzz says what happened: sent only when a line went out.
    void buzz()
    {
        SidebarFixture f;
        listFor(f, "#sala", { names("#sala", "bob") });
        QSignalSpy buzzed(&f.users(), &UserListModel::buzzSnackRequested);
        f.users().buzz("bob");
        QCOMPARE(buzzed.count(), 1);
        QCOMPARE(buzzed.first().value(0).toString(), QStringLiteral("No estás conectado al servidor"));
        // The second value tells whether the buzz went out, so that a failure can be shown
        // differently from a success.
        QCOMPARE(buzzed.first().value(1).toBool(), false);
        // Buzzing the own nick is ignored without a word, hence the unchanged count.
        f.users().buzz("yo");
        QCOMPARE(buzzed.count(), 1);

        // A second fixture, because this half needs a real connection to a scripted server, while
        // the first half needs there to be none.
        SidebarFixture g { QString() };
        ScriptedIrcServer server;
        QVERIFY(g.connectTo(server));
        // The model needs to know the own nick to tell bob from the user himself, so it is set
        // before the channel is joined.
        g.scope->read(currentNicknameProvider).set(QStringLiteral("yo"));
        g.feed({ join("#sala"), names("#sala", "bob") });
        g.setCurrent("#sala");
        QSignalSpy sent(&g.users(), &UserListModel::buzzSnackRequested);
        g.users().buzz("bob");
        QCOMPARE(sent.first().value(0).toString(), QStringLiteral("Zumbido enviado a bob"));
        QCOMPARE(sent.first().value(1).toBool(), true);
        const QStringList wire = SidebarFixture::written(server, g.engine(), "buzz");
        // The buzz goes to the channel as a CTCP ACTION, not to bob in private. The literal is
        // split after \x01 because a hex escape takes in every hex digit that follows, and the
        // "AC" of "ACTION" would become part of it.
        QVERIFY2(wire.contains(QStringLiteral("PRIVMSG #sala :\x01"
                                              "ACTION 👊 bob\x01")),
                 qPrintable(wire.join('\n')));
    }

    // Nicks full of IRC's special characters are listed as they are.
    void oddNicks()
    {
        SidebarFixture f;
        // None of these characters may be taken for a prefix and cut off. The nick also starts
        // with "[", as headings do in the text form, and still has to come out as a user.
        const QString odd = QStringLiteral("[z]\\`^{}|");
        // Expected back in full: the model does not shorten a long nick.
        const QString longNick = QString(200, QLatin1Char('n'));
        QCOMPARE(listFor(f, "#sala", { names("#sala", odd + ' ' + longNick) }),
                 (QStringList { "[👤 Usuarios]", odd, longNick, "yo" }));
    }
};

// The .moc file has to be included below, since a class with Q_OBJECT defined in a .cpp has no
// header through which its meta-object code would be built.
WL_TEST_GUILESS_MAIN(TstUserListModel)
#include "tst_user_list_model.moc"
