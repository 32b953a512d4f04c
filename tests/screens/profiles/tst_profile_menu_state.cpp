// The own-profile menu without a window: which entries it offers (the staff
// section follows the nick it was opened about, the werewolf entry follows
// the current conversation while it is open, the operator subtitle stays as
// it was at opening), what a tap on each does, and the decisions of its
// dialogs (nick change, favourites, avatar removal) and of the photo's type.

#include "../chat/chat_area_fixture.h"
#include "models/custom_robot.h"
#include "providers/avatar_providers.h"
#include "providers/avatar_removal.h"
#include "providers/conversation_list_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/not_sent_text.h"
#include "providers/user_actions.h"
#include "recording_shell.h"
#include "recording_url_launcher.h"
#include "screens/profiles/menu/profile_config_menu_state.h"
#include "screens/profiles/menu/profile_menu_actions.h"
#include "screens/profiles/menu/profile_photo_upload.h"
#include "screens/profiles/profiles_layer_state.h"
#include "services/avatar_service.h"
#include "services/network_web_api.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Exercises the menu's state objects directly, with signal spies and recorders in place of QML.
// Fixture connects a client, installs a staff list and remembers how many lines had been written
// by then, so that sent() returns only what a test caused. Tests then set the current
// conversation, open a menu about a nick, choose entries by id, and compare the entries, the
// emitted signals and the lines sent. Delays run on the fixture's clock, which tests advance by
// hand. setUp() must succeed before sent() is meaningful.
struct Fixture : ChatAreaFixture {
    bool setUp(const QString& staff = QString())
    {
        if (!connect())
            return false;
        DeploymentSettings settings = DeploymentSettings::instance();
        if (!settings.set(QStringLiteral("staff/nicks"), staff))
            return false;
        DeploymentSettings::setInstance(settings);
        // The pattern "." matches every non-empty line, so the size is the number of lines written
        // so far. If registration wrote 5 lines, a later WHOIS is the one at index 5.
        _registration = int(written(QStringLiteral(".")).size());
        return true;
    }
    // What the client wrote after registering that matches `pattern`.
    QStringList sent(const QString& pattern)
    {
        // The offset counts unfiltered lines, so the cut comes before the filter. Filtering first
        // would drop matching lines that were sent later.
        return written(QStringLiteral(".")).mid(_registration).filter(QRegularExpression(pattern));
    }
    // Stays 0 until setUp() has run; until then sent() would include the registration lines as
    // well.
    int _registration = 0;
    void setCurrent(const QString& channel)
    {
        // An empty name stands for no conversation and becomes nullopt, which differs from a
        // conversation whose name is empty.
        scope->read(currentChannelProvider).set(channel.isEmpty() ? std::nullopt : std::optional<QString>(channel));
    }
};

// Keeps the order of the rows, so one comparison of the result checks order, missing entries and
// surplus entries together.
QStringList ids(const ProfileConfigMenuEntries& entries)
{
    QStringList out;
    for (const ProfileConfigMenuEntry& e : entries.entries())
        out << e.id;
    return out;
}

// The text "(none)" is returned for an id that is not in the menu, so a missing entry cannot be
// mistaken for one with an empty subtitle.
QString subtitleOf(const ProfileConfigMenuEntries& entries, const QString& id)
{
    for (const ProfileConfigMenuEntry& e : entries.entries())
        if (e.id == id)
            return e.subtitle;
    return QStringLiteral("(none)");
}

// Takes only the first argument of each signal. Comparing the whole list also proves how many
// messages came; duration, icon and colour are the arguments at 1, 2 and 3, which tests read from
// the spy themselves.
QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toString();
    return out;
}

// The order is part of the expectation. Tests also use positions in it: "emoji" is at index 4, and
// the size, 8, is the index of the first row that follows these entries.
const QStringList kEveryone { "photo", "nick", "avatar_page", "remove_avatar", "emoji", "whois", "clear_private",
                              "clear_favorites" };
const QStringList kStaff { "staff_panel", "oper", "ircop_menu" };

} // namespace

// Each test builds its own fixture and objects on the stack, so they can run singly or in any
// order. The deployment settings are process-wide, which is why setUp() writes the staff list
// every time, even when it is empty.
class TstProfileMenuState : public QObject {
    Q_OBJECT

private slots:
    // The staff section is decided by the nick the menu is about, never by
    // the current nick; the sections come in their order.
    void staffSectionFollowsTheMenusNick_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("menuNick");
        QTest::addColumn<bool>("staffShown");
        QTest::newRow("own nick not on the list") << "marta"
                                                  << "ana" << false;
        QTest::newRow("own nick on the list, other case") << "ANA"
                                                          << "ana" << true;
        // The session's nick is ana, so this row passes only if the menu's nick is looked up, and
        // "Marta" against "marta" only if case is ignored.
        QTest::newRow("the menu's nick on the list, the current one not") << "marta"
                                                                          << "Marta" << true;
        // The counterpart: ana is on the list and is the current nick, yet a menu about beto must
        // show no staff section.
        QTest::newRow("the current nick on the list, the menu's one not") << "ana"
                                                                          << "beto" << false;
        QTest::newRow("empty list") << ""
                                    << "ana" << false;
    }
    void staffSectionFollowsTheMenusNick()
    {
        QFETCH(QString, staff);
        QFETCH(QString, menuNick);
        QFETCH(bool, staffShown);
        Fixture f;
        QVERIFY(f.setUp(staff));
        ProfileConfigMenuState menu(*f.scope);
        menu.open(menuNick);
        QCOMPARE(menu.nick(), menuNick);
        // Gives 11 ids when the staff section is shown and 8 otherwise, with the staff entries
        // after the common ones.
        QCOMPARE(ids(*menu.entries()), staffShown ? kEveryone + kStaff : kEveryone);

        // Titles and section headers as a person reads them.
        const QList<ProfileConfigMenuEntry>& rows = menu.entries()->entries();
        QCOMPARE(rows.first().title, "Cambiar Foto de Perfil");
        QCOMPARE(rows.first().section, "Perfil");
        // The role is asked through model indexes because that is how the view learns where to
        // draw a section header. Rows 0 and 1 share the section "Perfil", so only row 0 carries
        // the header.
        const QModelIndex first = menu.entries()->index(0);
        const QModelIndex second = menu.entries()->index(1);
        QVERIFY(first.data(ProfileConfigMenuEntries::FirstInSectionRole).toBool());
        QVERIFY(!second.data(ProfileConfigMenuEntries::FirstInSectionRole).toBool());
        // Row 4 is "emoji". The four rows before it, from "photo" to "remove_avatar", belong to
        // the profile section, so a new header starts here.
        QVERIFY(menu.entries()->index(4).data(ProfileConfigMenuEntries::FirstInSectionRole).toBool()); // Apariencia
    }

    // "Comandos Werewolf" shows while #werewolf (any case) is the current
    // conversation, and comes and goes with it while the sheet is open.
    void werewolfEntryFollowsTheConversationLive()
    {
        Fixture f;
        QVERIFY(f.setUp());
        // Set before open(), so this covers the entry being there from the start; the later
        // changes cover it coming and going.
        f.setCurrent(QStringLiteral("#WereWolf"));
        ProfileConfigMenuState menu(*f.scope);
        menu.open(QStringLiteral("ana"));
        QCOMPARE(ids(*menu.entries()).last(), "werewolf");
        // Without staff entries the werewolf row is at index 8, right after "clear_favorites". It
        // must join that row's section and not start one of its own.
        QVERIFY(!menu.entries()->index(int(kEveryone.size())).data(ProfileConfigMenuEntries::FirstInSectionRole).toBool());

        // Attached after opening, so it counts only the live changes: to #sala, to #werewolf and
        // to no conversation make 3, one reset for each.
        QSignalSpy resets(menu.entries(), &QAbstractItemModel::modelReset);
        f.setCurrent(QStringLiteral("#sala"));
        QCOMPARE(ids(*menu.entries()), kEveryone);
        f.setCurrent(QStringLiteral("#werewolf"));
        QCOMPARE(ids(*menu.entries()).last(), "werewolf");
        f.setCurrent(QString());
        QCOMPARE(ids(*menu.entries()), kEveryone);
        QCOMPARE(resets.count(), 3);

        // A tap on it asks the werewolf views for the game sheet.
        f.setCurrent(QStringLiteral("#werewolf"));
        // Held in an optional so that the recorder can be ended in the middle of the test. Its
        // texts are copied out before reset(), as they are gone with it.
        std::optional<RecordingShell> werewolf(std::in_place, *f.scope);
        werewolf->recordWerewolf();
        QSignalSpy closes(&menu, &ProfileConfigMenuState::closeRequested);
        menu.choose(QStringLiteral("werewolf"));
        const QStringList asked = werewolf->texts();
        werewolf.reset();
        QCOMPARE(closes.count(), 1);
        QCOMPARE(asked, QStringList { "menu" });
        // Once it is gone, a late tap on it does nothing.
        f.setCurrent(QStringLiteral("#sala"));
        // The id is no longer among the entries, so choose() must not even ask the sheet to close:
        // the count stays at 1.
        menu.choose(QStringLiteral("werewolf"));
        QCOMPARE(closes.count(), 1);
    }

    // The subtitle of "Autenticarse como IRCop" is read at opening: an
    // operator confirmation while the sheet is open leaves it.
    void operatorSubtitleIsFrozenAtOpening()
    {
        Fixture f;
        // ana has to be on the staff list here. Otherwise there would be no "oper" entry, and
        // subtitleOf() would return "(none)".
        QVERIFY(f.setUp(QStringLiteral("ana")));
        ProfileConfigMenuState menu(*f.scope);
        menu.open(QStringLiteral("ana"));
        QCOMPARE(subtitleOf(*menu.entries(), "oper"), ProfileConfigMenuState::kNotOperatorSubtitle);
        f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        // Proves that the line has already been handled. Without this check the unchanged subtitle
        // below could simply mean that the confirmation had not arrived yet.
        QVERIFY(f.engine().isIRCOp());
        QCOMPARE(subtitleOf(*menu.entries(), "oper"), ProfileConfigMenuState::kNotOperatorSubtitle);
        // Even a rebuild for the werewolf entry keeps what was read.
        f.setCurrent(QStringLiteral("#werewolf"));
        QCOMPARE(subtitleOf(*menu.entries(), "oper"), ProfileConfigMenuState::kNotOperatorSubtitle);
        // Opening again reads the operator status afresh, so the menu object can be reused without
        // keeping an old subtitle.
        menu.open(QStringLiteral("ana"));
        QCOMPARE(subtitleOf(*menu.entries(), "oper"), ProfileConfigMenuState::kOperatorSubtitle);
    }

    // Every tap closes the sheet first, then acts on the menu's nick.
    void entriesAct_data()
    {
        // The second column is the label that the test's own handlers write for a signal, followed
        // by the nick where the signal carries one, as in "changeNick ana".
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("signal");
        QTest::newRow("nick") << "nick"
                              << "changeNick ana";
        QTest::newRow("remove avatar") << "remove_avatar"
                                       << "removeAvatar ana";
        QTest::newRow("emoji") << "emoji"
                               << "emoji";
        QTest::newRow("private history") << "clear_private"
                                         << "clearPrivate";
        QTest::newRow("favourites") << "clear_favorites"
                                    << "clearFavorites";
        QTest::newRow("staff panel") << "staff_panel"
                                     << "staffPanel";
    }
    void entriesAct()
    {
        QFETCH(QString, id);
        QFETCH(QString, signal);
        Fixture f;
        QVERIFY(f.setUp(QStringLiteral("ana")));
        ProfileConfigMenuState menu(*f.scope);
        menu.open(QStringLiteral("ana"));
        // One list collects all signals, because their order across different signals matters and
        // separate spies would not show it.
        QStringList seen;
        connect(&menu, &ProfileConfigMenuState::closeRequested, this, [&] { seen << "close"; });
        connect(&menu, &ProfileConfigMenuState::changeNickDialogRequested, this, [&](const QString& n) { seen << "changeNick " + n; });
        connect(&menu, &ProfileConfigMenuState::removeAvatarDialogRequested, this, [&](const QString& n) { seen << "removeAvatar " + n; });
        connect(&menu, &ProfileConfigMenuState::emojiConfigRequested, this, [&] { seen << "emoji"; });
        connect(&menu, &ProfileConfigMenuState::clearPrivateHistoryDialogRequested, this, [&] { seen << "clearPrivate"; });
        connect(&menu, &ProfileConfigMenuState::clearFavoritesDialogRequested, this, [&] { seen << "clearFavorites"; });
        connect(&menu, &ProfileConfigMenuState::staffPanelRequested, this, [&] { seen << "staffPanel"; });
        menu.choose(id);
        // Exact equality: "close" comes first, then the one expected request, and no other
        // connected signal fires.
        QCOMPARE(seen, (QStringList { "close", signal }));
        // The pattern lets through every line that does not begin with PING, so keep-alive traffic
        // is ignored while any other line caused by the tap would fail the test.
        QCOMPARE(f.sent("^(?!PING)"), QStringList());
    }

    // The staff entries: the OPER dialog with the menu's nick as the
    // operator name, and the operator menu.
    void staffEntriesOpenTheOperatorViews()
    {
        Fixture f;
        QVERIFY(f.setUp(QStringLiteral("marta")));
        // Created before the taps, since it has to be in place to receive the requests for the
        // operator views.
        RecordingShell views(*f.scope);
        views.recordOperator();
        ProfileConfigMenuState menu(*f.scope);
        menu.open(QStringLiteral("Marta"));
        menu.choose(QStringLiteral("oper"));
        menu.choose(QStringLiteral("ircop_menu"));
        // The operator name keeps the spelling the menu was opened with, "Marta", and not the
        // list's "marta". The second request carries no nick.
        QCOMPARE(views.texts(), (QStringList { "oper Marta", "menu" }));
    }

    // "Configurar Avatar" opens the avatar host's generator page for the
    // nick, percent-encoded, in the browser.
    void avatarPageOpensInTheBrowser()
    {
        Fixture f;
        QVERIFY(f.setUp());
        // It is not handed to the menu, so it has to exist before choose() in order to receive the
        // address instead of a real browser.
        RecordingUrlLauncher launcher;
        ProfileConfigMenuState menu(*f.scope);
        menu.open(QStringLiteral("ana[x]"));
        menu.choose(QStringLiteral("avatar_page"));
        QCOMPARE(launcher.opened.size(), 1);
        // Compared fully encoded, because a decoded form could hide a missing escape. Square
        // brackets are legal in IRC nicks: "ana[x]" has to become "ana%5Bx%5D".
        QCOMPARE(launcher.opened.first().toString(QUrl::FullyEncoded),
                 DeploymentSettings::instance().avatarHost() + "/webchat-avatar.html?nick=ana%5Bx%5D");
    }

    // "Whois": a robot gets nothing sent and the robot message; anyone
    // else gets the WHOIS, its results window and the action's feedback.
    void whois_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("robot");
        QTest::newRow("own nick") << "ana" << false;
        QTest::newRow("a robot of the list") << "carla" << true;
    }
    void whois()
    {
        QFETCH(QString, nick);
        QFETCH(bool, robot);
        Fixture f;
        QVERIFY(f.setUp());
        // The robot is added for both rows, so the row with the own nick shows that the decision
        // depends on the menu's nick and not on the list merely having entries.
        f.scope->read(customRobotsProvider).addRobot(CustomRobot("carla", "🦾"));
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        ProfileConfigMenuState menu(*f.scope);
        QSignalSpy snacks(&menu, &ProfileConfigMenuState::snackBarRequested);
        menu.open(nick);
        menu.choose(QStringLiteral("whois"));
        if (robot) {
            QCOMPARE(snackTexts(snacks), QStringList { user_actions::kRobotWhoisText.arg(nick) });
            QCOMPARE(snacks.first().at(1).toInt(), 4000);
            // A robot is no user of the server, so neither the command nor the results window may
            // follow; the message is the whole answer.
            QCOMPARE(f.sent("^WHOIS"), QStringList());
            QCOMPARE(tools.texts(), QStringList());
        } else {
            QCOMPARE(snackTexts(snacks), QStringList { "Solicitando información de " + nick + "..." });
            // The comparison with a one-element list also excludes a second WHOIS for the same
            // tap.
            QCOMPARE(f.sent("^WHOIS"), QStringList { "WHOIS " + nick });
            QCOMPARE(tools.texts(), QStringList { "showWhoisResults " + nick });
        }
    }

    // "Cambiar Foto de Perfil" waits 300 ms after the sheet closed; when
    // the chat screen (which holds the menu) went in the meantime, nothing
    // follows.
    void photoWaitsForTheSheet()
    {
        Fixture f;
        QVERIFY(f.setUp());
        // On the heap so that the test can destroy the menu while a delayed request is still
        // pending.
        auto menu = std::make_unique<ProfileConfigMenuState>(*f.scope);
        QSignalSpy picks(menu.get(), &ProfileConfigMenuState::photoPickRequested);
        menu->open(QStringLiteral("ana"));
        menu->choose(QStringLiteral("photo"));
        // One millisecond short of the delay nothing may happen; the single step after it reaches
        // the limit exactly. The clock moves only when told to, so this does not depend on real
        // time.
        f.clock.advance(ProfileConfigMenuState::kPhotoDelayMs - 1);
        QCOMPARE(picks.count(), 0);
        f.clock.advance(1);
        QCOMPARE(picks.count(), 1);
        QCOMPARE(picks.first().first().toString(), "ana");

        // Watches the second tap separately, since the spy above already holds the first request.
        bool picked = false;
        connect(menu.get(), &ProfileConfigMenuState::photoPickRequested, this, [&] { picked = true; });
        menu->choose(QStringLiteral("photo"));
        menu.reset();
        // Twice the delay is well past the moment the request was due. It must have died with the
        // menu, because otherwise it would run on a destroyed object.
        f.clock.advance(ProfileConfigMenuState::kPhotoDelayMs * 2);
        QVERIFY(!picked);
    }

    // The layer opens nothing for a blank nick and hands the rest to QML;
    // while it is up, the shell reaches it, and not once it is gone.
    void layerStandsBehindTheProfileTools()
    {
        Fixture f;
        QVERIFY(f.setUp());
        shell::Router& router = f.scope->read(shellRouterProvider);
        // No layer exists yet, so nobody takes the request and offer() returns false.
        QVERIFY(!router.offer(shell::OpenProfileMenu { QStringLiteral("ana") }));
        {
            // Construction alone makes the layer reachable through the router, and the end of this
            // block takes it away again. A layer that stayed registered would leave the router
            // with a dangling receiver.
            ProfilesLayerState layer(*f.scope);
            QSignalSpy menus(&layer, &ProfilesLayerState::profileConfigMenuRequested);
            QSignalSpy pages(&layer, &ProfilesLayerState::userProfileRequested);
            QVERIFY(router.offer(shell::OpenProfileMenu { QStringLiteral(" ana ") }));
            QVERIFY(router.offer(shell::OpenUserProfile { QStringLiteral("beto") }));
            // Refused although the layer is there: a nick of blanks is empty once trimmed. The
            // count of 1 below confirms that no page was requested for it.
            QVERIFY(!router.offer(shell::OpenUserProfile { QStringLiteral("  ") }));
            QCOMPARE(menus.count(), 1);
            QCOMPARE(menus.first().first().toString(), "ana");
            QCOMPARE(pages.count(), 1);
            QCOMPARE(pages.first().first().toString(), "beto");
        }
        QVERIFY(!router.offer(shell::OpenUserProfile { QStringLiteral("beto") }));
    }

    // "Cambiar": what stays open, what closes silently and what goes out.
    void nickDialog_data()
    {
        // "closes" is what changeNick() returns and tells the dialog whether to go away. An empty
        // "snack" or "sent" means that no message or no NICK line is expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("sent");
        const QString invalid = ProfileMenuActions::kInvalidNickText;
        QTest::newRow("empty") << "" << false << invalid << "";
        QTest::newRow("only blanks") << "   " << false << invalid << "";
        QTest::newRow("a blank inside") << "a b" << false << invalid << "";
        QTest::newRow("a comma") << "ana,beto" << false << invalid << "";
        QTest::newRow("an exclamation mark") << "ana!x" << false << invalid << "";
        QTest::newRow("an at sign") << "ana@host" << false << invalid << "";
        QTest::newRow("unchanged") << "ana" << true << ""
                                   << "";
        // Blanks around the nick are removed before it is compared with the old one, so "  ana "
        // counts as unchanged and closes without a word.
        QTest::newRow("unchanged with blanks around") << "  ana " << true << ""
                                                      << "";
        // The comparison with the old nick respects case: "Ana" is a real change from "ana" and
        // has to be sent.
        QTest::newRow("only the case changes") << "Ana" << true << "Cambiando nick a Ana..."
                                               << "NICK Ana";
        QTest::newRow("a new nick, trimmed") << " anita_2 " << true << "Cambiando nick a anita_2..."
                                             << "NICK anita_2";
    }
    void nickDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(QString, snack);
        QFETCH(QString, sent);
        Fixture f;
        QVERIFY(f.setUp());
        ProfileMenuActions actions(*f.scope);
        QSignalSpy snacks(&actions, &ProfileMenuActions::snackBarRequested);
        // The first argument is the nick the dialog was opened about, the second the raw text of
        // the field; trimming and validation are left to the method.
        QCOMPARE(actions.changeNick(QStringLiteral("ana"), typed), closes);
        QCOMPARE(snackTexts(snacks), snack.isEmpty() ? QStringList() : QStringList { snack });
        if (!snack.isEmpty())
            QCOMPARE(snacks.first().at(1).toInt(), 2000);
        // Checks the outgoing line as well as the message, so a refused or unchanged nick cannot
        // reach the server unnoticed.
        QCOMPARE(f.sent("^NICK"), sent.isEmpty() ? QStringList() : QStringList { sent });
    }

    // Without a connection the change cannot go out: the dialog closes and
    // says so instead of claiming the change is under way.
    void nickChangeWithoutConnection()
    {
        // A bare scope that never connects, unlike Fixture, whose setUp() registers with the
        // server.
        ScopeFixture f;
        ProfileMenuActions actions(*f.scope);
        QSignalSpy snacks(&actions, &ProfileMenuActions::snackBarRequested);
        // Returns true, so the dialog closes even though nothing was sent. "beto" is a valid,
        // changed nick, which leaves the missing connection as the only obstacle.
        QVERIFY(actions.changeNick(QStringLiteral("ana"), QStringLiteral("beto")));
        QCOMPARE(snackTexts(snacks), QStringList { kNotSentText });
    }

    // "Limpiar" forgets both stored lists and every favourite, and says so.
    void clearFavorites()
    {
        Fixture f;
        QVERIFY(f.setUp());
        // Stored before the favourites provider is first read, so the notifier finds the lists
        // when it loads them.
        f.prefs.setStringList(QStringLiteral("favorite_channels"), { "#a", "#b" });
        f.prefs.setStringList(QStringLiteral("favorite_channels_excluded"), { "#c" });
        FavoritesNotifier& favorites = f.scope->read(favoritesProvider);
        // Runs the work that is due on the fixture's clock. After it the state holds #a and #b;
        // the excluded #c is not among the 2 favourites.
        f.clock.fireDue();
        QCOMPARE(favorites.state().size(), 2);
        ProfileMenuActions actions(*f.scope);
        QSignalSpy snacks(&actions, &ProfileMenuActions::snackBarRequested);
        actions.clearFavorites();
        QCOMPARE(favorites.state(), QStringList());
        // The keys must be gone, not stored as empty lists: has_value() would be true for an empty
        // list.
        QVERIFY(!f.prefs.getStringList(QStringLiteral("favorite_channels")).has_value());
        QVERIFY(!f.prefs.getStringList(QStringLiteral("favorite_channels_excluded")).has_value());
        QCOMPARE(snackTexts(snacks), QStringList { ProfileMenuActions::kFavoritesDoneText });
        QCOMPARE(snacks.first().at(1).toInt(), 4000);
        QCOMPARE(snacks.first().at(2).toString(), "check_circle");
    }

    // "Quitar": the avatar of the current nick (else the menu's) is
    // forgotten and reloaded; a blank nick reports the failure.
    void removeAvatar_data()
    {
        // An empty "refreshed" means that no avatar may be reloaded; otherwise it is the exact
        // nick the reload has to name.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("menuNick");
        QTest::addColumn<QString>("refreshed");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("color");
        // The two nicks differ only in case, so the expected "ana" shows that the current nick was
        // used and not the menu's "Ana".
        QTest::newRow("current nick") << "ana"
                                      << "Ana"
                                      << "ana" << kAvatarRemovedText << "#2E7D32";
        // Falls back to the menu's nick and trims it: " beto " is reloaded as "beto".
        QTest::newRow("no current nick: the menu's") << ""
                                                     << " beto "
                                                     << "beto" << kAvatarRemovedText << "#2E7D32";
        QTest::newRow("blank everywhere") << ""
                                          << "  "
                                          << "" << kAvatarNotRemovedText << "primary";
    }
    void removeAvatar()
    {
        QFETCH(QString, current);
        QFETCH(QString, menuNick);
        QFETCH(QString, refreshed);
        QFETCH(QString, snack);
        QFETCH(QString, color);
        ScopeFixture f;
        // An empty column becomes nullopt, the state in which no nick is known, so that the
        // fallback to the menu's nick is really taken.
        f.scope->read(currentNicknameProvider).set(current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        f.prefs.setString(QStringLiteral("global_avatar_gif"), QStringLiteral("data:image/gif;base64,R0lG"));
        // Read ahead of the action so that the spy can be attached to the notifier before it
        // emits.
        AvatarRefreshNotifier& refresh = f.scope->read(avatarRefreshProvider);
        ProfileMenuActions actions(*f.scope);
        QSignalSpy snacks(&actions, &ProfileMenuActions::snackBarRequested);
        QSignalSpy refreshes(&refresh, &AvatarRefreshNotifier::stamped);
        actions.removeAvatar(menuNick);
        QCOMPARE(snackTexts(snacks), QStringList { snack });
        QCOMPARE(snacks.first().at(1).toInt(), 3000);
        QCOMPARE(snacks.first().at(3).toString(), color);
        QCOMPARE(refreshes.count(), refreshed.isEmpty() ? 0 : 1);
        if (!refreshed.isEmpty())
            QCOMPARE(refreshes.first().first().toString(), refreshed);
        // Holds for every row, including the blank one: the stored avatar is dropped even when the
        // message reports a failure, and only the reload is left out.
        QVERIFY(!f.prefs.getString(QStringLiteral("global_avatar_gif")).has_value());
    }

    // The photo's type: GIF and PNG signatures win over the extension once
    // the file has more than 4 bytes; shorter files go by the extension.
    void photoType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("contentType");
        // The length is given because the data ends in a zero byte, at which the constructor would
        // otherwise stop; with it all 8 bytes are kept.
        const QByteArray gif("GIF89a\x01\x00", 8);
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10", 6);
        QTest::newRow(".png with GIF bytes") << "/fotos/yo.png" << gif << "gif"
                                             << "image/gif";
        QTest::newRow("no extension, PNG bytes") << "/fotos/yo" << png << "png"
                                                 << "image/png";
        // JPEG content does not override the extension, since only the GIF and PNG signatures do.
        // The extension is compared without regard to case.
        QTest::newRow(".GIF upper case, JPEG bytes") << "/fotos/yo.GIF" << jpeg << "gif"
                                                     << "image/gif";
        QTest::newRow(".jpg with JPEG bytes") << "/fotos/yo.jpg" << jpeg << "jpg"
                                              << "image/jpeg";
        // With neither a known signature nor a known extension the type falls back to "jpg",
        // whatever the file really contains.
        QTest::newRow("unknown extension and bytes") << "/fotos/yo.webp" << QByteArray("RIFFxxxxWEBP") << "jpg"
                                                     << "image/jpeg";
        // The limit itself: exactly 4 bytes are not more than 4, so the content is ignored and the
        // extension decides.
        QTest::newRow("4 bytes of GIF: by extension") << "/fotos/yo.jpg" << QByteArray("GIF8") << "jpg"
                                                      << "image/jpeg";
        QTest::newRow("4 bytes, .png") << "/fotos/yo.png" << QByteArray("GIF8") << "png"
                                       << "image/png";
        // One byte more than the row before last and the content wins over ".jpg". The incomplete
        // "GIF89" is enough, so the whole six-character header is not required.
        QTest::newRow("5 bytes of GIF") << "/fotos/yo.jpg" << QByteArray("GIF89") << "gif"
                                        << "image/gif";
        QTest::newRow("empty, .gif") << "/fotos/yo.gif" << QByteArray() << "gif"
                                     << "image/gif";
        // The dot belongs to the folder, so the file has no usable extension, and 3 bytes are too
        // few for a signature. What remains is the fallback.
        QTest::newRow("a dot in a folder only") << "/fo.tos/yo" << QByteArray("abc") << "jpg"
                                                << "image/jpeg";
    }
    void photoType()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, contentType);
        QCOMPARE(ProfilePhotoUpload::imageTypeOf(path, bytes), type);
        // The content type is derived from the short type alone, so it cannot disagree with it.
        // The expected text is converted because the comparison needs the same byte array type on
        // both sides.
        QCOMPARE(ProfilePhotoUpload::contentTypeOf(type), contentType.toLatin1());
    }
};

WL_TEST_GUILESS_MAIN(TstProfileMenuState)
#include "tst_profile_menu_state.moc"
