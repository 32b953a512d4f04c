// The voice rooms section without a window, against a fake of the voice-room
// web API: the join flow with and without a password, leaving, the tiles'
// badge and chips, the room menu and its actions, and the create flow up to
// the call it hands to the chat screen's call views.

#include "../../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "test_main.h"

#include "providers/runtime_providers.h"
#include "providers/voice_channel_provider.h"
#include "screens/calls/voice/voice_channels_section_state.h"
#include "screens/calls/voice/voice_room_list_model.h"
#include "services/voice_channel_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using Http = FakeHttpServer;

namespace {

// JSON text with "^" for each escaped quote (\"), which the meta-object
// compiler misreads inside raw strings.
QByteArray q(const char* text)
{
    // A caret cannot stand for itself in such text. ^A&B^ becomes \"A&B\" in the JSON and is read
    // back as a name with plain quotes around A&B.
    return QByteArray(text).replace('^', "\\\"");
}

const QString kPath = VoiceChannelService::kPath;

// The chat screen's call views, writing down the rooms handed to them.
class RecordingCallViews final : public QObject {
public:
    QStringList joins; // "<room id>/<role>/<created>"
    explicit RecordingCallViews(shell::Router& router)
    {
        // One string per request keeps room, role and origin in a single comparison: abierta
        // joined as voice is noted as abierta/voice/joined, a room just made as
        // nueva/streamer/created.
        router.handleAlways<shell::JoinVoiceRoomCall>(this, [this](const shell::JoinVoiceRoomCall& r) {
            joins << r.room.id + QLatin1Char('/') + r.role + QLatin1Char('/') + (r.created ? "created" : "joined");
        });
    }
};

// Rooms: "abierta" (voice, no lock), "cerrada" (voice, locked, owner Bea),
// "mia" (voice, locked, owner ana), "stream" (stream, owner Ana, Ana
// streaming, Bea watching with her hand up), "tele" (stream, owner Bea, Ana
// watching, nobody streaming), "vacia" (stream, owner Ana, who is not in it).
const QByteArray kRooms = q(R"({"rooms":[
  {"id":"abierta","name":"Abierta","mode":"voz","owner":"Bea","hasPassword":false,"participants":[{"nick":"Bea"}]},
  {"id":"cerrada","name":"Sala ^A&B^ ñ","mode":"voz","owner":"Bea","hasPassword":true,"participants":[]},
  {"id":"mia","name":"Mía","mode":"voz","owner":"ana","hasPassword":true,"participants":[{"nick":"ANA","role":"voice"}]},
  {"id":"stream","name":"Directo","mode":"stream","owner":"Ana","participants":[
     {"nick":"Ana","role":"streamer"},{"nick":"Bea","role":"viewer","hand":true}]},
  {"id":"tele","name":"Tele","mode":"stream","owner":"Bea","participants":[{"nick":"ana","role":"viewer"},{"nick":"Bea","role":"viewer"}]},
  {"id":"vacia","name":"Vacía","mode":"stream","owner":"Ana","participants":[{"nick":"Bea","role":"streamer"}]}
]})");

// The ids stand in the order of kRooms, because the number is used as a row of the model and as an
// index into the service's rooms; a room added or moved there has to be added or moved here.
// "stream" gives 3, an unknown id -1.
int rowOf(const QString& id)
{
    const QStringList ids { "abierta", "cerrada", "mia", "stream", "tele", "vacia" };
    return int(ids.indexOf(id));
}

// Holds the fake API, the scope and the section under test, plus the three things the tests
// compare: posts sent, snack texts shown and rooms handed to the call views. Members are built in
// the order they are declared and destroyed in reverse, so views, service and section, which draw
// on f, must stay below it, and the section goes before its scope does.
struct Env {
    FakeNetworkWebApi api;
    ScopeFixture f;
    RecordingCallViews views { f.scope->read(shellRouterProvider) };
    // Answers of the coming POSTs, in order; then {"ok":true}.
    QList<Http::Response> answers;
    VoiceChannelService& service = f.scope->read(voiceChannelsProvider);
    std::unique_ptr<VoiceChannelsSectionState> section;
    std::unique_ptr<QSignalSpy> snacks;

    // An empty nick leaves currentNicknameProvider as the fixture has it, which is the case of a
    // user without an own nick. Routes and nick are set before the section is built, so it starts
    // with both in place.
    explicit Env(const QString& nick = QStringLiteral("Ana"))
    {
        api.http().route("GET", kPath, Http::Response::json(kRooms));
        // The lambda runs for each request, so a test can queue answers at any time before the
        // POST they are meant for. One POST uses up one answer; a surplus answer would go to the
        // next POST, whatever its action.
        api.http().route("POST", kPath, [this](const Http::Request&) {
            return answers.isEmpty() ? Http::Response::json(R"({"ok":true})") : answers.takeFirst();
        });
        if (!nick.isEmpty())
            f.scope->read(currentNicknameProvider).set(nick);
        section = std::make_unique<VoiceChannelsSectionState>(*f.scope);
        snacks = std::make_unique<QSignalSpy>(section.get(), &VoiceChannelsSectionState::snackBarRequested);
    }

    // True needs both the callback within ten seconds and six rows in the section's model, the
    // number of rooms in kRooms. A test that routes another list cannot use it.
    bool loaded()
    {
        bool done = false;
        service.refreshRooms(false, nullptr, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10'000) && section->rooms()->rowCount() == 6;
    }
    // The list is in order of arrival and leaves out the GETs that fetch rooms, so a test can
    // compare it whole to show that nothing extra was sent.
    QList<QByteArray> posts() const
    {
        QList<QByteArray> out;
        for (const Http::Request& r : const_cast<FakeNetworkWebApi&>(api).http().requests())
            if (r.path == kPath && r.method == "POST")
                out << r.body;
        return out;
    }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& s : *snacks)
            out << s.value(0).toString();
        return out;
    }
    // Lets answers under way arrive.
    void settle() { QTest::qWait(150); }
    QVariant role(const QString& id, VoiceRoomListModel::Role role) const
    {
        VoiceRoomListModel* model = section->rooms();
        return model->data(model->index(rowOf(id)), role);
    }
    QStringList menuLabels() const
    {
        QStringList out;
        for (const QVariant& v : section->menuEntries())
            out << v.value<VoiceRoomMenuEntry>().label;
        return out;
    }
};

// Bodies are compared byte by byte, so the key order here is part of what is expected. The nick is
// fixed to Ana, the default of Env, and the password key is left out when there is none:
// join("tele", "viewer") ends after the role. Nothing is escaped, so the arguments must hold no
// quotes or backslashes.
QByteArray join(const QString& room, const QString& role, const QString& password = {})
{
    QByteArray body = "{\"action\":\"join\",\"room\":\"" + room.toUtf8() + "\",\"nick\":\"Ana\",\"role\":\"" + role.toUtf8() + '"';
    if (!password.isEmpty())
        body += ",\"password\":\"" + password.toUtf8() + '"';
    return body + '}';
}

const Http::Response kAskPassword = Http::Response::json(R"({"ok":false,"error":"__PASSWORD_REQUIRED__"})");

} // namespace

// Drives VoiceChannelsSectionState by plain method calls and judges it mostly by what leaves it:
// request bodies, snack texts and rooms handed over. Tests that act on rooms of kRooms call
// loaded() first, since taps and long presses go by row. chips() and the first part of
// roomMenuActions() need no server, as they call static functions on rooms built by hand.
class TstVoiceChannelsSection : public QObject {
    Q_OBJECT

private slots:
    // A tap on a room that is not the current one: the password when the
    // room needs one (never for its owner), the join, then the call, or
    // the reason it failed.
    void joinFlow_data()
    {
        QTest::addColumn<QString>("room");
        // Answers of the POSTs in order ("" for {"ok":true}).
        QTest::addColumn<QList<QByteArray>>("answers");
        // What the user types in each password dialog that opens; "<cancel>"
        // cancels it.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<QByteArray>>("posts");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<QStringList>("joins");

        // This error text is how the server asks for a password; another error on the first try is
        // handled as a plain refusal, as the "refused" row shows.
        const QByteArray ask = R"({"ok":false,"error":"__PASSWORD_REQUIRED__"})";
        QTest::newRow("open room") << "abierta" << QList<QByteArray> {} << QStringList {}
                                   << QList<QByteArray> { join("abierta", "voice") } << QStringList {}
                                   << QStringList { "abierta/voice/joined" };
        // The room is locked and its owner is written ana while the user is Ana, so the row shows
        // both that owners skip the dialog and that the comparison ignores case.
        QTest::newRow("owner is not asked") << "mia" << QList<QByteArray> {} << QStringList {}
                                            << QList<QByteArray> { join("mia", "voice") } << QStringList {}
                                            << QStringList { "mia/voice/joined" };
        QTest::newRow("stream as viewer")
            << "tele" << QList<QByteArray> { R"({"ok":true,"myRole":"viewer"})" } << QStringList {}
            << QList<QByteArray> { join("tele", "viewer") } << QStringList {} << QStringList { "tele/viewer/joined" };
        // The blanks around the password go out untouched, unlike in createFlow(), where they are
        // trimmed.
        QTest::newRow("password as typed") << "cerrada" << QList<QByteArray> {} << QStringList { " clave ñ " }
                                           << QList<QByteArray> { join("cerrada", "voice", " clave ñ ") } << QStringList {}
                                           << QStringList { "cerrada/voice/joined" };
        QTest::newRow("password cancelled") << "cerrada" << QList<QByteArray> {} << QStringList { "<cancel>" }
                                            << QList<QByteArray> {} << QStringList {} << QStringList {};
        // An empty password counts as a cancel: no request and no message.
        QTest::newRow("password empty") << "cerrada" << QList<QByteArray> {} << QStringList { "" } << QList<QByteArray> {}
                                        << QStringList {} << QStringList {};
        // One retry is the limit. The first dialog comes from the lock, "uno" is answered with the
        // password error and opens the second dialog, and the same answer to "dos" ends in the
        // snack bar with no third dialog.
        QTest::newRow("wrong twice") << "cerrada" << QList<QByteArray> { ask, ask } << QStringList { "uno", "dos" }
                                     << QList<QByteArray> { join("cerrada", "voice", "uno"), join("cerrada", "voice", "dos") }
                                     << QStringList { "Contraseña incorrecta" } << QStringList {};
        // The list says this room has no lock, so the first POST goes without a password and the
        // dialog opens on the server's demand.
        QTest::newRow("asked by the server, then right")
            << "abierta" << QList<QByteArray> { ask } << QStringList { "pw" }
            << QList<QByteArray> { join("abierta", "voice"), join("abierta", "voice", "pw") } << QStringList {}
            << QStringList { "abierta/voice/joined" };
        QTest::newRow("asked by the server, cancelled")
            << "abierta" << QList<QByteArray> { ask } << QStringList { "<cancel>" }
            << QList<QByteArray> { join("abierta", "voice") } << QStringList {} << QStringList {};
        // Once a password was given on demand, the refusal reads "Contraseña incorrecta" even
        // though the server gives another reason: "Sala llena" is not passed on.
        QTest::newRow("second try refused otherwise")
            << "abierta" << QList<QByteArray> { ask, R"({"ok":false,"error":"Sala llena"})" } << QStringList { "pw" }
            << QList<QByteArray> { join("abierta", "voice"), join("abierta", "voice", "pw") }
            << QStringList { "Contraseña incorrecta" } << QStringList {};
        QTest::newRow("refused") << "abierta" << QList<QByteArray> { R"({"ok":false,"error":"Sala llena"})" } << QStringList {}
                                 << QList<QByteArray> { join("abierta", "voice") }
                                 << QStringList { "No se pudo entrar en la sala: el servidor de salas de voz rechazó la petición." }
                                 << QStringList {};
        QTest::newRow("server error") << "abierta" << QList<QByteArray> { "<500>" } << QStringList {}
                                      << QList<QByteArray> { join("abierta", "voice") }
                                      << QStringList { "No se pudo entrar en la sala: el servidor de salas de voz no está "
                                                       "disponible ahora (error 500)." }
                                      << QStringList {};
    }
    void joinFlow()
    {
        QFETCH(QString, room);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QStringList, typed);
        QFETCH(QList<QByteArray>, posts);
        QFETCH(QStringList, snacks);
        QFETCH(QStringList, joins);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        for (const QByteArray& a : answers)
            env.answers << (a == "<500>" ? Http::Response::json("{}", 500) : Http::Response::json(a));
        QSignalSpy dialogs(env.section.get(), &VoiceChannelsSectionState::passwordDialogChanged);
        env.section->tapRoom(rowOf(room));
        for (const QString& text : typed) {
            QTRY_VERIFY(env.section->passwordDialogOpen());
            QCOMPARE(env.section->passwordHint(),
                     QStringLiteral("Contraseña de \"%1\"").arg(env.service.rooms().at(rowOf(room)).name));
            if (text == QLatin1String("<cancel>"))
                env.section->cancelPassword();
            else
                env.section->submitPassword(text);
            // The dialog must close in the same call, before the answer. Otherwise the wait at the
            // top of the next turn could pass on the old dialog and type the second password too
            // early.
            QVERIFY(!env.section->passwordDialogOpen());
        }
        // What is expected may already be there, but an extra request, dialog or message would
        // come late. The pause gives it time to show before the lists are compared.
        env.settle();
        QVERIFY(!env.section->passwordDialogOpen());
        QCOMPARE(env.posts(), posts);
        QCOMPARE(env.snackTexts(), snacks);
        QCOMPARE(env.views.joins, joins);
        QCOMPARE(env.service.currentRoomId().has_value(), !joins.isEmpty());
    }

    // A tap on the current room leaves it and opens nothing; without an own
    // nick a tap does nothing at all.
    void tapOnTheCurrentRoomLeaves()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        env.section->tapRoom(rowOf("abierta"));
        // The join has to be through before the second tap, which leaves the room on the ground
        // that it is already the current one.
        QTRY_COMPARE(env.views.joins.size(), 1);
        QVERIFY(env.role("abierta", VoiceRoomListModel::IsCurrentRole).toBool());
        QVERIFY(!env.role("stream", VoiceRoomListModel::IsCurrentRole).toBool());
        env.section->tapRoom(rowOf("abierta"));
        QTRY_COMPARE(env.posts().size(), 2);
        QCOMPARE(env.posts().last(), QByteArray(R"({"action":"leave","room":"abierta","nick":"Ana"})"));
        QVERIFY(!env.role("abierta", VoiceRoomListModel::IsCurrentRole).toBool());
        QCOMPARE(env.views.joins.size(), 1);

        // cerrada and abierta cover the two starts of the join flow, the dialog first and the
        // request first; both have to stop for lack of a nick, and so does the create flow.
        Env nobody { QString() };
        QVERIFY(nobody.loaded());
        nobody.section->tapRoom(rowOf("cerrada"));
        nobody.section->tapRoom(rowOf("abierta"));
        nobody.section->openCreateDialog(QStringLiteral("voz"));
        nobody.section->submitCreate(QStringLiteral("Sala"), QString());
        nobody.settle();
        QVERIFY(!nobody.section->passwordDialogOpen());
        QCOMPARE(nobody.posts(), QList<QByteArray> {});
    }

    // What a tile shows: "EN VIVO" only for a stream room with a streamer,
    // and a chip per participant.
    void tiles()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        QCOMPARE(env.role("stream", VoiceRoomListModel::LiveRole).toBool(), true);
        QCOMPARE(env.role("tele", VoiceRoomListModel::LiveRole).toBool(), false);
        QCOMPARE(env.role("abierta", VoiceRoomListModel::LiveRole).toBool(), false);
        QCOMPARE(env.role("cerrada", VoiceRoomListModel::NameRole).toString(), QStringLiteral("Sala \"A&B\" ñ"));
        QCOMPARE(env.role("cerrada", VoiceRoomListModel::HasPasswordRole).toBool(), true);
        QCOMPARE(env.role("stream", VoiceRoomListModel::ParticipantCountRole).toInt(), 2);
        QCOMPARE(env.role("stream", VoiceRoomListModel::ParticipantsTextRole).toString(), QStringLiteral("2 participantes"));
        QCOMPARE(env.role("stream", VoiceRoomListModel::IsStreamRole).toBool(), true);
        const QVariantList chips = env.role("stream", VoiceRoomListModel::ChipsRole).toList();
        QCOMPARE(chips.size(), 2);
        // The extra parentheses keep the commas inside the braces from being read by the
        // preprocessor as further arguments of QCOMPARE.
        QCOMPARE(chips.at(0).value<VoiceRoomChip>(), (VoiceRoomChip { "📡 Ana", "streamer", "Ana (streamer)" }));
        QCOMPARE(chips.at(1).value<VoiceRoomChip>(), (VoiceRoomChip { "Bea", "hand", "Bea (espectador) · ✋" }));
    }

    void chips_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QString>("tooltip");

        // The streamer tint takes precedence, but the hand is not lost: the tooltip still carries
        // it.
        QTest::newRow("streamer wins over hand") << "stream"
                                                 << "streamer" << true << "📡 Eva"
                                                 << "streamer"
                                                 << "Eva (streamer) · ✋";
        QTest::newRow("viewer") << "stream"
                                << "viewer" << false << "Eva"
                                << "neutral"
                                << "Eva (espectador)";
        // In a stream a participant who is not the streamer is called espectador, even with the
        // role voice.
        QTest::newRow("voice role in a stream") << "stream"
                                                << "voice" << false << "Eva"
                                                << "neutral"
                                                << "Eva (espectador)";
        QTest::newRow("voice room, hand up") << "voz"
                                             << "voice" << true << "Eva"
                                             << "hand"
                                             << "Eva";
        // The antenna and the tint follow the role here too, while the tooltip leaves the role out
        // in a voz room.
        QTest::newRow("voice room, a streamer") << "voz"
                                                << "streamer" << false << "📡 Eva"
                                                << "streamer"
                                                << "Eva";
    }
    void chips()
    {
        QFETCH(QString, mode);
        QFETCH(QString, role);
        QFETCH(bool, hand);
        VoiceRoom room;
        room.mode = mode;
        VoiceParticipant p;
        p.nick = QStringLiteral("Eva");
        p.role = role;
        p.hand = hand;
        room.participants = { p };
        const VoiceRoomChip chip = VoiceRoomListModel::_chip(room, p);
        QTEST(chip.label, "label");
        QTEST(chip.tint, "tint");
        QTEST(chip.tooltip, "tooltip");
        // Live takes both a stream room and a streamer in it, so of the five rows the first alone
        // is live: the last has a streamer but the mode voz.
        QCOMPARE(VoiceRoomListModel::_isLive(room), mode == QLatin1String("stream") && role == QLatin1String("streamer"));
    }

    // A long press opens the menu only for a room the user is listed in;
    // the owner's rows follow the own entry.
    void roomMenu_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QStringList>("labels"); // empty: no menu

        QTest::newRow("not listed") << "cerrada" << QStringList {};
        QTest::newRow("not listed, other room") << "abierta" << QStringList {};
        QTest::newRow("owner not listed") << "vacia" << QStringList {};
        QTest::newRow("listed, not the owner") << "tele" << QStringList { "Entrar en \"Tele\"" };
        // The owner ana, the entry ANA and the nick Ana differ in case and still match. A voz room
        // gets no row for switching the streamer role, hence two rows.
        QTest::newRow("owner of a voice room") << "mia" << QStringList { "Entrar en \"Mía\"", "Eliminar sala" };
        // Between entering and deleting comes the role switch, which offers the step down because
        // Ana is the streamer; roomMenuActions() covers the opposite case.
        QTest::newRow("owner streaming")
            << "stream" << QStringList { "Entrar en \"Directo\"", "Degradar a espectador", "Eliminar sala" };
    }
    void roomMenu()
    {
        QFETCH(QString, room);
        QFETCH(QStringList, labels);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        env.section->longPressRoom(rowOf(room));
        QCOMPARE(env.section->menuOpen(), !labels.isEmpty());
        QCOMPARE(env.menuLabels(), labels);
    }

    // The owner's menu rows: the own streamer switch and the deletion,
    // with their snack bars; "Entrar" runs the join flow.
    void roomMenuActions()
    {
        VoiceRoom room;
        room.name = QStringLiteral("Sala \"A&B\" ñ");
        room.mode = QStringLiteral("stream");
        room.owner = QStringLiteral("ANA");
        VoiceParticipant own;
        own.nick = QStringLiteral("ana");
        own.role = QStringLiteral("viewer");
        // The three spellings ANA, ana and Ana have to count as one person for the owner's rows to
        // appear. As the own role is viewer, the middle row offers the promotion.
        const QList<VoiceRoomMenuEntry> entries = VoiceChannelsSectionState::_menuFor(room, own, QStringLiteral("Ana"));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).label, QStringLiteral("Entrar en \"Sala \"A&B\" ñ\""));
        QCOMPARE(entries.at(1).action, QStringLiteral("promote"));
        QCOMPARE(entries.at(1).label, QStringLiteral("Promover a co-streamer"));
        QVERIFY(entries.at(2).danger);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        env.section->longPressRoom(rowOf("stream"));
        env.answers << Http::Response::json(R"({"ok":false})");
        env.section->chooseMenuEntry(QStringLiteral("demote"));
        // The menu closes at once, without waiting for the answer, so a later choice needs a new
        // long press.
        QVERIFY(!env.section->menuOpen());
        QTRY_COMPARE(env.snackTexts(), QStringList { "No se pudo cambiar el rol: el servidor de salas de voz rechazó la petición." });
        QCOMPARE(env.posts().last(), QByteArray(R"({"action":"demote","room":"stream","nick":"Ana","target":"Ana"})"));

        env.section->longPressRoom(rowOf("stream"));
        env.section->chooseMenuEntry(QStringLiteral("delete"));
        // No answer is queued, so the default {"ok":true} makes this deletion succeed. The fake
        // goes on serving kRooms unchanged, so stream stays in its list and the row that rowOf
        // gives for mia keeps holding.
        QTRY_COMPARE(env.snackTexts().size(), 2);
        QCOMPARE(env.snackTexts().last(), QStringLiteral("Sala eliminada"));
        QCOMPARE(env.posts().last(), QByteArray(R"({"action":"delete","room":"stream","nick":"Ana"})"));

        env.section->longPressRoom(rowOf("mia"));
        // Valid JSON, but a list where an object is expected, which gets a message of its own,
        // apart from that of a refusal.
        env.answers << Http::Response::json("[]");
        env.section->chooseMenuEntry(QStringLiteral("delete"));
        QTRY_COMPARE(env.snackTexts().size(), 3);
        QCOMPARE(env.snackTexts().last(), QStringLiteral("No se pudo eliminar: respuesta no válida del servidor de salas de voz."));

        // "Entrar" in the owner's own locked room asks nothing.
        env.section->longPressRoom(rowOf("mia"));
        env.section->chooseMenuEntry(QStringLiteral("join"));
        QTRY_COMPARE(env.views.joins, QStringList { "mia/voice/joined" });
        QVERIFY(!env.section->passwordDialogOpen());
    }

    // "Crear": the trimmed name and password go out once, the snack bar
    // names the room as typed, and the room goes to the call views as
    // created, streaming for a stream.
    void createFlow_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("answer"); // "" for {"ok":true}
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("join");

        // The name loses its outer blanks, and the password, being blanks alone, is left out of
        // the body. The snack bar puts quotes around a name that has its own, hence the doubled
        // ones.
        QTest::newRow("stream")
            << "stream"
            << "  Sala \"A&B\" ñ "
            << "  " << QByteArray()
            << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"stream","nick":"Ana"})"))
            << "Sala \"Sala \"A&B\" ñ\" creada"
            << "nueva/streamer/created";
        QTest::newRow("refused")
            << "voz"
            << "Sala \"A&B\" ñ"
            << " pw " << QByteArray(R"({"ok":false})")
            << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"voz","nick":"Ana","password":"pw"})"))
            << "No se pudo crear la sala: el servidor de salas de voz rechazó la petición."
            << "";
        QTest::newRow("server error")
            << "voz"
            << "Sala \"A&B\" ñ"
            << "" << QByteArray("<503>")
            << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"voz","nick":"Ana"})"))
            << "No se pudo crear la sala: el servidor de salas de voz no está disponible ahora (error 503)."
            << "";
        // A server without rooms says so, never a bare status.
        QTest::newRow("not implemented")
            << "voz"
            << "Sala \"A&B\" ñ"
            << "" << QByteArray("<501>")
            << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"voz","nick":"Ana"})"))
            << "No se pudo crear la sala: el servidor de salas de voz no admite esta acción (error 501)."
            << "";
    }
    void createFlow()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(QString, join);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // Replaces the list route set by Env. The answer to the create request is a bare ok with
        // no id, so the id nueva has to come from this list; otra stands first so that simply
        // taking the first room would fail. loaded() is not called, as it expects six rooms.
        env.api.http().route("GET", kPath, Http::Response::json(q(R"({"rooms":[{"id":"otra","name":"Otra","owner":"Bea"},
            {"id":"nueva","name":"Sala ^A&B^ ñ","mode":"stream","owner":"Ana"}]})")));
        // An empty answer queues nothing, which leaves the default {"ok":true}. The 501 comes as
        // plain text, so its message has to rest on the status and not on a JSON body.
        if (!answer.isEmpty())
            env.answers << (answer == "<503>"       ? Http::Response::json("{}", 503)
                                : answer == "<501>" ? Http::Response::bytes("Not Implemented", "text/plain", 501)
                                                    : Http::Response::json(answer));
        env.section->openCreateDialog(QStringLiteral("voz"));
        env.section->setCreateMode(mode);
        QCOMPARE(env.section->createTitle(), mode == QLatin1String("stream") ? QStringLiteral("Nuevo stream") : QStringLiteral("Nueva sala de voz"));
        // Blanks alone send nothing.
        env.section->submitCreate(QStringLiteral("   "), QString());
        QVERIFY(!env.section->creating());
        env.section->submitCreate(name, password);
        // creating has to be set within submitCreate itself, or the second call below would send a
        // second request.
        QVERIFY(env.section->creating());
        // "Crear" again while it runs sends nothing more.
        env.section->submitCreate(name, password);
        QTRY_VERIFY(!env.section->createDialogOpen());
        QVERIFY(!env.section->creating());
        // One body in the list shows at once that the blank name and the second submit sent
        // nothing.
        QCOMPARE(env.posts(), QList<QByteArray> { body });
        QCOMPARE(env.snackTexts(), QStringList { snack });
        QCOMPARE(env.views.joins, join.isEmpty() ? QStringList {} : QStringList { join });
        // Creating joins no room.
        QCOMPARE(env.service.currentRoomId(), std::nullopt);
    }

    // Closing the create dialog while its request runs: the answer shows
    // nothing and joins nothing, also when the dialog was opened again.
    void createDialogClosedWhileRunning()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        Http::Response late = Http::Response::json(R"({"ok":true})");
        late.delayMs = 200;
        env.answers << late;
        env.section->openCreateDialog(QStringLiteral("stream"));
        QCOMPARE(env.section->createMode(), QStringLiteral("stream"));
        env.section->submitCreate(QStringLiteral("Directo"), QString());
        // Closing has to wait until the server holds the request; a close before that would not
        // show what becomes of a late answer.
        QTRY_COMPARE(env.posts().size(), 1);
        env.section->closeCreateDialog();
        QVERIFY(!env.section->creating());
        // Another mode than the first, so a late answer taken for the new dialog's would show in
        // what follows.
        env.section->openCreateDialog(QStringLiteral("voz"));
        // 600 ms is well past the 200 ms the answer is held back. The checks below are mostly of
        // things that must not happen, so there is no event to wait for and a fixed pause has to
        // do.
        QTest::qWait(600);
        QCOMPARE(env.snackTexts(), QStringList {});
        QCOMPARE(env.views.joins, QStringList {});
        QVERIFY(env.section->createDialogOpen());
        QVERIFY(!env.section->creating());
        QCOMPARE(env.section->createMode(), QStringLiteral("voz"));
    }

    // The section that went before an answer came shows nothing; the
    // client still applies the join.
    void sectionGoneBeforeTheAnswer()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.loaded());
        Http::Response late = Http::Response::json(R"({"ok":true})");
        late.delayMs = 100;
        env.answers << late;
        env.section->tapRoom(rowOf("abierta"));
        // The section goes while the join is still on its way, since the answer is held back 100
        // ms. The service comes from the scope and lives on, which lets it apply the join.
        env.section.reset();
        QTRY_COMPARE(env.service.currentRoomId(), std::optional<QString>(QStringLiteral("abierta")));
        QTest::qWait(100);
        QCOMPARE(env.views.joins, QStringList {});
    }
};

WL_TEST_GUILESS_MAIN(TstVoiceChannelsSection)
#include "tst_voice_channels_section.moc"
