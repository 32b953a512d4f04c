// The rules page, the support and update dialogs, the staff's ban and KILL,
// the channel settings menu, the call page and voice rooms, the services'
// registration forms, the operator dialogs and the snack bars of pages and
// settings, feature by feature, as a screen reader reads them: each control
// and dialog has a Spanish name and no name carries IRC formatting or a
// shortcode.

#include "../calls/scripted_call_client.h"
#include "accessible_tree_case.h"
#include "fake_network_web_api.h"
#include "providers/notification_settings_provider.h"
#include "providers/update_provider.h"
#include "providers/voice_channel_provider.h"
#include "recording_url_launcher.h"
#include "screens/calls/calls_layer_state.h"
#include "screens/calls/page/call_page_state.h"
#include "screens/settings/settings_screen_state.h"
#include "services/update_service.h"
#include "services/voice_channel_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

namespace {

// The order counts. The test joins the first room, holds down voiceRoom_1 and clicks voiceRoom_2,
// which must open the password dialog; that is why the third room carries hasPassword. voiceRooms
// also waits for exactly 3 rooms.
const QByteArray kRooms = R"({"rooms":[
  {"id":"charla","name":"Charla general","mode":"voz","owner":"Bea","participants":[
     {"nick":"Nube","role":"voice"},{"nick":"Bea","role":"voice","hand":true}]},
  {"id":"directo","name":"Directo de música","mode":"stream","owner":"Nube","participants":[
     {"nick":"Nube","role":"streamer"},{"nick":"Eloy","role":"viewer","hand":true}]},
  {"id":"privada","name":"Sala privada","mode":"voz","owner":"Gala","hasPassword":true,"participants":[]}
]})";

// An object by its name anywhere under the window's items, popups declared
// by a list's rows included.
QObject* findAny(QQuickItem* item, const QString& name)
{
    // Covers a view with no content item; the callers then get null, the same answer as for a name
    // not found.
    if (!item)
        return nullptr;
    // findChild looks only below an object, so the item itself is compared first.
    if (item->objectName() == name)
        return item;
    // Follows QObject ownership, which is how a popup declared inside a row is reached: a popup is
    // not an item, so childItems does not list it.
    if (QObject* found = item->findChild<QObject*>(name))
        return found;
    // Follows the visual tree as well, since an item a list creates can be shown under a parent
    // that does not own it, where findChild on that parent misses it. Each child is then searched
    // both ways in turn.
    for (QQuickItem* child : item->childItems())
        if (QObject* found = findAny(child, name))
            return found;
    return nullptr;
}

} // namespace

// Many of these dialogs lie behind other pages or need a server's answer first, so the methods get
// there by clicks, by router requests or by calling open on the object. dialog does a full round
// of opening, checking and closing; snack leaves its bar showing. The member findAny hides the
// free function of that name, hence the :: in its body, without which the call would not reach it.
class TstAccessibleNamesDialogs : public AccessibleTreeCase {
    Q_OBJECT

    QObject* findAny(const QString& name) const { return ::findAny(_saver->view()->contentItem(), name); }
    bool isOpen(const QString& name) const
    {
        // The popup may not exist yet while a caller polls; that counts as not open, so the wait
        // goes on.
        const QObject* popup = findAny(name);
        // opened turns true only when the enter transition is over, so the tree is not read from a
        // half-shown popup. An object without that property gives an invalid value, which reads as
        // false.
        return popup && popup->property("opened").toBool();
    }

    void makeStaff()
    {
        // Works on a local object and installs it at the end. Call it after connecting, as both
        // callers do, because the connect sets the deployment too.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("staff/nicks"), QStringLiteral("nube"));
        DeploymentSettings::setInstance(settings);
    }

    void close(const QString& objectName)
    {
        QObject* dialog = findAny(objectName);
        // Stops here with the name as the message, before the pointer is used below.
        QVERIFY2(dialog, qPrintable(objectName));
        QMetaObject::invokeMethod(dialog, "close");
        // opened already drops when the exit transition starts, while visible lasts until it ends,
        // so visible is what tells that the popup has left the tree.
        QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(objectName));
    }

    // Opens a dialog by a tool's call, checks it and closes it.
    void dialog(const QString& feature, const QString& state, const std::function<bool()>& open, const QString& name)
    {
        QVERIFY2(open(), qPrintable(state));
        // Uses isOpen and so findAny, which also reaches popups declared by a list's rows.
        QTRY_VERIFY2(isOpen(name), qPrintable(name));
        check(feature, state);
        // After a failed check the dialog stays open, so a caller with more to do must test
        // currentTestFailed and return.
        if (!QTest::currentTestFailed())
            close(name);
    }

    // A page's snack bar showing a message.
    void snack(const QString& feature, const QString& name, const QVariantList& args)
    {
        QObject* bar = findAny(name);
        QVERIFY2(bar, qPrintable(name));
        // Entries left unfilled stay empty, and invokeMethod stops at the first empty one. The
        // list may hold up to 4 values, and their number must match the parameters of the bar's
        // show. Each argument keeps only a pointer to its value, which stays valid because args
        // outlives the call.
        QGenericArgument a[4];
        for (int i = 0; i < args.size(); ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        // QML functions take their untyped parameters as QVariant, which is why each value is
        // passed as one. With three values a[3] stays empty, and a show with three parameters is
        // looked up.
        QVERIFY(QMetaObject::invokeMethod(bar, "show", a[0], a[1], a[2], a[3]));
        QTRY_VERIFY(bar->property("opened").toBool());
        // The state is fixed, so a feature has one snack file, such as a11y-support-snack.txt; a
        // second snack in the same feature would overwrite it.
        check(feature, QStringLiteral("snack"));
    }

    void rules()
    {
        QVERIFY(_saver->load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        auto* login = qobject_cast<LoginScreenState*>(
            _saver->find(QStringLiteral("loginScreen"))->property("controller").value<QObject*>());
        // The cast gives null if the controller is of another type.
        QVERIFY(login);
        // Called on the state directly, so the login form need not be filled in nor a server
        // started to see the dialog.
        login->confirmBeforeConnect();
        QTRY_VERIFY(opened(*_saver, QStringLiteral("confirmDialog")));
        check(QStringLiteral("rules"), QStringLiteral("confirm"));
        if (QTest::currentTestFailed())
            return;
        // Lets the dialog come to rest before the link in it is clicked.
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("confirmRulesLink")));
        QTRY_VERIFY(shown(QStringLiteral("rulesScreen")));
        check(QStringLiteral("rules"), QStringLiteral("page"));
    }

    void support()
    {
        RecordingUrlLauncher launcher;
        QVERIFY(openChatScreen());
        // The support sheet opens it when the remote support page cannot be.
        QVERIFY(QMetaObject::invokeMethod(_saver->find(QStringLiteral("remoteSupportDialog")), "open"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("remoteSupportDialog")));
        check(QStringLiteral("support"), QStringLiteral("remote"));
        if (QTest::currentTestFailed())
            return;
        // This bar's show takes three values, where the settings one takes four; the empty string
        // still counts as an argument.
        snack(QStringLiteral("support"), QStringLiteral("remoteSupportSnack"),
              { QStringLiteral("No se pudo abrir la página"), 4000, QString() });
        if (QTest::currentTestFailed())
            return;
        // snack leaves the bar open. It is closed and then the dialog, so that neither appears in
        // the debug window's tree.
        close(QStringLiteral("remoteSupportSnack"));
        close(QStringLiteral("remoteSupportDialog"));
        _chat->chooseMenuItem(QStringLiteral("advanced"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("advancedSettingsDialog")));
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("advancedMenuRow_debugConnection")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("debugConnectionWindow")));
        check(QStringLiteral("support"), QStringLiteral("debug-window"));
    }

    void update()
    {
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        // A static call, so it works without a service object and comes before the program makes
        // its own check.
        UpdateService::resetLastCheck();
        RecordingUrlLauncher launcher;
        // The path carries orbel and wyrm, the same owner and repository set below, and starts
        // with the address given as hosts/code_hosting.
        const QString page = api.baseUrl() + "/orbel/wyrm/releases/tag/v9.1.0";
        // Dated by the fixture's clock and not the system's, so the release is as old as the
        // fixture's present whatever day the test runs.
        const QJsonObject release {
            { "tag_name", "v9.1.0" },
            { "html_url", page },
            { "body", "Novedades:\n- Avisos de nuevas versiones." },
            { "published_at", QDateTime::fromMSecsSinceEpoch(_fx->clock.nowMs(), Qt::UTC).toString(Qt::ISODate) },
            { "assets", QJsonArray { QJsonObject { { "name", "setup.exe" }, { "browser_download_url", "https://files.example/setup.exe" } } } },
        };
        const QByteArray answer = QJsonDocument(release).toJson(QJsonDocument::Compact);
        // The route must agree with the settings below: owner orbel and repository wyrm make
        // /repos/orbel/wyrm/releases/latest.
        api.http().route("GET", "/repos/orbel/wyrm/releases/latest",
                         [&answer](const FakeHttpServer::Request&) { return FakeHttpServer::Response::json(answer); });
        // Not openChatScreen, because the settings have to be changed between the connect and the
        // opening of the chat.
        QVERIFY(connectToOrbelnet());
        // After the connect, which points the deployment at the IRC server.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set("hosts/code_hosting_api", api.baseUrl()));
        QVERIFY(settings.set("hosts/code_hosting", api.baseUrl()));
        QVERIFY(settings.set("updates/owner", "orbel"));
        QVERIFY(settings.set("updates/repository", "wyrm"));
        QVERIFY(settings.set("tls/extra_ca_bundle", TestCa::instance().caCertPath()));
        // Installed before the chat opens and the check runs, so both find the fake addresses.
        DeploymentSettings::setInstance(settings);
        _chat = openChat(QStringLiteral("Oscuro"));
        QVERIFY(_chat);
        _fx->scope->read(updateProvider).checkForUpdates(true);
        // The answer comes over HTTP on later turns of the event loop, so the banner is waited
        // for.
        QTRY_VERIFY(shown(QStringLiteral("updateBannerDetails")));
        check(QStringLiteral("update"), QStringLiteral("banner"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(QStringLiteral("updateBannerDetails")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("updateDialog")));
        // The notes are awaited on their own, since check is given no wanted nodes here and would
        // pass without them.
        QTRY_VERIFY(shown(QStringLiteral("updateDialogNotes")));
        check(QStringLiteral("update"), QStringLiteral("dialog"));
    }

    void staff()
    {
        // Sets up its own connection because this page needs no channel: connectToOrbelnet would
        // also join #orbelnet. The page is a stage without the chat screen, so _chat stays null.
        _server = std::make_unique<ScriptedIrcServer>();
        QVERIFY(_server->listen());
        QVERIFY(connectNube(*_server));
        makeStaff();
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QVERIFY(_saver->load(QSize(720, 1000), stage(QStringLiteral("staff"), QStringLiteral("StaffShotsStage.qml"))));
        QObject* stack = _saver->find(QStringLiteral("staffStack"));
        QVERIFY(stack);
        QVERIFY(QMetaObject::invokeMethod(_saver->view()->rootObject(), "openStaff"));
        // Depth 2 is the stage's first page plus the staff page pushed on it, and busy is false
        // once the push transition has ended. Depth alone would already be 2 while the page is
        // still sliding in.
        QTRY_VERIFY(stack->property("depth").toInt() == 2 && !stack->property("busy").toBool());
        QTRY_VERIFY(shown(QStringLiteral("staffPage")));
        _saver->find(QStringLiteral("staffSearchField"))->setProperty("text", QStringLiteral("Beto"));
        QVERIFY(click(QStringLiteral("staffSearchButton")));
        // The WHOIS replies are handed straight to the engine, so the scripted server need not
        // answer the search: 311 gives the user, 312 the server, 319 the channels and 318 ends the
        // list.
        for (const char* line :
             { ":irc.test 311 Nube Beto bu beto.example * :Beto Real", ":irc.test 312 Nube Beto irc.test :Orbelnet",
               ":irc.test 319 Nube Beto :#orbelnet @#ayuda", ":irc.test 318 Nube Beto :End of /WHOIS list." })
            _fx->engine().handleIncomingLine(QString::fromUtf8(line));
        QTRY_VERIFY(shown(QStringLiteral("staffUserCard")));
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("staffChip_GLINE")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("staffBanDialog")));
        check(QStringLiteral("staff"), QStringLiteral("ban"));
        if (QTest::currentTestFailed())
            return;
        // Closed first so that the ban dialog neither covers the page for the next click nor shows
        // in the kill dialog's tree.
        close(QStringLiteral("staffBanDialog"));
        QVERIFY(click(QStringLiteral("staffQuick_kill")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("staffKillDialog")));
        check(QStringLiteral("staff"), QStringLiteral("kill"));
    }

    void settingsSnack()
    {
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QVERIFY(_saver->load(QSize(900, 760), stage(QStringLiteral("settings"), QStringLiteral("SettingsStage.qml"))));
        QObject* screen = _saver->find(QStringLiteral("settingsScreen"));
        auto* state = qobject_cast<SettingsScreenState*>(screen->property("controller").value<QObject*>());
        QVERIFY(state);
        QObject* stack = _saver->find(QStringLiteral("settingsStack"));
        state->activate(QStringLiteral("cache"));
        // As on the staff page, depth 2 means one page pushed on the first, here by activating
        // "cache", and the bar is shown only once that push has finished.
        QTRY_VERIFY(stack->property("depth").toInt() == 2 && !stack->property("busy").toBool());
        snack(QStringLiteral("settings"), QStringLiteral("settingsSnack"),
              { QStringLiteral("Caché borrada"), 4000, QStringLiteral("check_circle"), QString() });
    }

    void channelSettings()
    {
        QVERIFY(openChatScreen());
        dialog(
            QStringLiteral("channel-settings"), QStringLiteral("menu"),
            [this] { return shellRouter().request(shell::OpenChannelSettingsMenu { QStringLiteral("#orbelnet") }); },
            QStringLiteral("channelSettingsSheet"));
        // A failed check leaves the menu open, and the next dialog would then be read together
        // with it.
        if (QTest::currentTestFailed())
            return;
        // The modes tile's dialog, as it opens once the sheet has gone.
        dialog(
            QStringLiteral("channel-settings"), QStringLiteral("modes"),
            [this] { return QMetaObject::invokeMethod(findAny(QStringLiteral("channelModeDialog")), "open"); },
            QStringLiteral("channelModeDialog"));
    }

    void callPage()
    {
        auto client = std::make_unique<ScriptedCallClient>();
        // The scope takes ownership of the client on the next line, so this plain pointer is kept
        // to script it afterwards; it must not be deleted here.
        ScriptedCallClient* calls = client.get();
        // Installed before the chat screen opens, so that the calls layer finds the scripted
        // client when it reads the provider.
        _fx->scope->install(callClientProvider, std::move(client));
        QVERIFY(openChatScreen());
        auto* layer = layerState<CallsLayerState>(QStringLiteral("callsLayer"));
        QVERIFY(layer);
        // Set before the call starts, because it fills in the room that the call will use.
        calls->scripted.setUp = [](ScriptedConferenceRoom& room) {
            room.local = ConferenceParticipantInfo { QStringLiteral("Nube"), {}, true, false, false };
        };
        layer->startLiveKitVideoCall(QStringLiteral("orbelnet-private-1741165620000"), QStringLiteral("Nube"), false,
                                     false, false);
        // page is null until the call has one, so it is tested first on each poll; the check waits
        // for the body that lists participants.
        QTRY_VERIFY(layer->page() && layer->page()->body() == CallPageState::Body::Participants);
        ScriptedConferenceRoom* room = calls->current();
        QVERIFY(room);
        // The list is changed before the event is raised, so whoever reads the room on hearing of
        // the event already finds Lirio in it.
        room->remotes = { ConferenceParticipantInfo { QStringLiteral("Lirio"), {}, false, true, false } };
        room->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Lirio"));
        check(QStringLiteral("calls"), QStringLiteral("page"));
        if (QTest::currentTestFailed())
            return;
        // Emits the button's signal directly, with no need for the button to be at rest under a
        // pointer.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("callPageLeaveButton")), "clicked");
        // Waits for the page to go, so the call has ended before walkFeature drops the connection.
        QTRY_VERIFY(!layer->page());
    }

    void voiceRooms()
    {
        QVERIFY(connectToOrbelnet());
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        // Both routes are in place before the chat opens, so the first request for rooms already
        // gets the three of kRooms.
        api.http().route("GET", VoiceChannelService::kPath, FakeHttpServer::Response::json(kRooms));
        api.http().route("POST", VoiceChannelService::kPath, FakeHttpServer::Response::json(R"({"ok":true})"));
        _chat = openChat(QStringLiteral("Oscuro"));
        QVERIFY(_chat);
        VoiceChannelService& voice = _fx->scope->read(voiceChannelsProvider);
        QTRY_COMPARE(voice.rooms().size(), 3);
        bool joined = false;
        voice.joinRoom(voice.rooms().first(), QStringLiteral("Nube"), QString(), QString(), nullptr,
                       [&](const std::optional<QString>&) { joined = true; });
        // The result comes through the callback, which sets a local variable, so the test waits
        // for it before it goes on.
        QTRY_VERIFY(joined);
        // The last of the three rows, counted from 0; its presence shows that the list has been
        // built that far. It needs findAny, since a list makes the row.
        QTRY_VERIFY(findAny(QStringLiteral("voiceRoom_2")));
        check(QStringLiteral("voice-rooms"), QStringLiteral("section"));
        if (QTest::currentTestFailed())
            return;
        // Emits a signal such as clicked on a named item. False for a missing item, which dialog
        // then reports with the state's name.
        const auto invoke = [this](const char* name, const char* method) {
            QObject* o = findAny(QString::fromLatin1(name));
            return o && QMetaObject::invokeMethod(o, method);
        };
        dialog(
            QStringLiteral("voice-rooms"), QStringLiteral("create"),
            [&] { return invoke("createStreamButton", "clicked"); }, QStringLiteral("voiceCreateDialog"));
        if (QTest::currentTestFailed())
            return;
        // Row 2 is "Sala privada", the room with hasPassword, so a click asks for the password
        // instead of joining.
        dialog(
            QStringLiteral("voice-rooms"), QStringLiteral("password"),
            [&] { return invoke("voiceRoom_2", "clicked"); }, QStringLiteral("voicePasswordDialog"));
        if (QTest::currentTestFailed())
            return;
        // Row 1 is "Directo de música", whose owner is Nube, the nick in use, so the menu is read
        // as the room's owner gets it.
        dialog(
            QStringLiteral("voice-rooms"), QStringLiteral("menu"),
            [&] { return invoke("voiceRoom_1", "pressAndHold"); }, QStringLiteral("voiceRoomMenu"));
    }

    void networkServices()
    {
        QVERIFY(openChatScreen());
        dialog(
            QStringLiteral("network-services"), QStringLiteral("nick-registration"),
            [this] { return shellRouter().request(shell::OpenNickRegistration {}); }, QStringLiteral("nickServiceRegistrationDialog"));
        if (QTest::currentTestFailed())
            return;
        // The forms as they open once the nick service has said the nick
        // is registered.
        const auto open = [this](const char* name) {
            // Calls open on the form itself, which skips the exchange with the nick service that
            // would normally come first.
            return QMetaObject::invokeMethod(findAny(QString::fromLatin1(name)), "open");
        };
        dialog(
            QStringLiteral("network-services"), QStringLiteral("channel-registration"),
            [&] { return open("channelRegistrationDialog"); }, QStringLiteral("channelRegistrationDialog"));
        if (QTest::currentTestFailed())
            return;
        dialog(
            QStringLiteral("network-services"), QStringLiteral("virtual-ip"),
            [&] { return open("virtualIPDialog"); }, QStringLiteral("virtualIPDialog"));
    }

    void operatorDialogs()
    {
        QVERIFY(openChatScreen());
        // Comes after the connect and before the request for the operator menu, which is meant for
        // staff.
        makeStaff();
        shell::Router& router = shellRouter();
        QVERIFY(router.request(shell::OpenIrcOpMenu {}));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("ircOpMenu")));
        // The menu has to be still before one of its tiles is clicked.
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("ircOpTile_kill")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("operCommandDialog")));
        check(QStringLiteral("operator"), QStringLiteral("command"));
        if (QTest::currentTestFailed())
            return;
        // Closed by hand because this dialog was reached through a tile and not through the dialog
        // helper.
        close(QStringLiteral("operCommandDialog"));
        // Opened with a title alone, so the window is read without any command having been run.
        dialog(
            QStringLiteral("operator"), QStringLiteral("results"),
            [&] { return router.request(shell::OpenIrcOpResults { QStringLiteral("Usuarios conectados") }); },
            QStringLiteral("ircOpResultsWindow"));
    }

private slots:
    void initTestCase() { turnAccessibilityOn(); }

    void namesEveryControl_data()
    {
        QTest::addColumn<QString>("feature");
        // These names are the row tags, the keys of the table in namesEveryControl, and not always
        // the feature part of the files: "call-page" saves its tree as a11y-calls-page.txt.
        for (const char* feature : { "rules", "support", "update", "staff", "settings-snack", "channel-settings",
                                     "call-page", "voice-rooms", "network-services", "operator" })
            QTest::newRow(feature) << QString::fromLatin1(feature);
    }
    void namesEveryControl()
    {
        QFETCH(QString, feature);
        // Must hold every name listed in namesEveryControl_data, since a missing one would yield a
        // null member pointer that walkFeature calls.
        const QHash<QString, void (TstAccessibleNamesDialogs::*)()> features {
            { "rules", &TstAccessibleNamesDialogs::rules },
            { "support", &TstAccessibleNamesDialogs::support },
            { "update", &TstAccessibleNamesDialogs::update },
            { "staff", &TstAccessibleNamesDialogs::staff },
            { "settings-snack", &TstAccessibleNamesDialogs::settingsSnack },
            { "channel-settings", &TstAccessibleNamesDialogs::channelSettings },
            { "call-page", &TstAccessibleNamesDialogs::callPage },
            { "voice-rooms", &TstAccessibleNamesDialogs::voiceRooms },
            { "network-services", &TstAccessibleNamesDialogs::networkServices },
            { "operator", &TstAccessibleNamesDialogs::operatorDialogs },
        };
        walkFeature(feature, features);
    }
};

WL_SHOTS_MAIN(TstAccessibleNamesDialogs)
#include "tst_accessible_names_dialogs.moc"
