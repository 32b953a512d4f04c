// The voice-room client against a fake of the network's web API over HTTPS
// (test CA): how a room list is read and when it is refused, the exact
// request bodies, what each action's answer does to the own membership and
// to lastError, the 15 s heartbeat after a join (none after a create), the
// 10 s polling, and an API that is down or talks nonsense.

#include "fake_network_web_api.h"
#include "manual_time_source.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/network_http.h"
#include "services/voice_channel_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using Http = FakeHttpServer;

namespace {

// JSON text with "^" for each escaped quote (\"), which the meta-object
// compiler misreads inside raw strings.
QByteArray q(const char* text)
{
    // Each "^" becomes the two characters \" , so a body written as ^x^ reads \"x\" in the JSON. A
    // text passed through here therefore cannot contain a "^" of its own.
    return QByteArray(text).replace('^', "\\\"");
}

const QString kPath = VoiceChannelService::kPath;

// Mode and owner are left out on purpose: the room must come back as "viejo|Antes|voz||open []",
// which several tests use as the known list that failures must leave alone.
const QByteArray kSeed = R"({"rooms":[{"id":"viejo","name":"Antes"}]})";

// One line per room: id|name|mode|owner|lock [nick/role/hand/joinedAt ...].
QString describe(const QList<VoiceRoom>& rooms)
{
    QStringList out;
    for (const VoiceRoom& r : rooms) {
        QStringList people;
        // The stamp goes in through a second arg() because the multi-argument overload takes
        // strings only; the first call fills %1 to %3 and leaves %4 for the number.
        for (const VoiceParticipant& p : r.participants)
            people << QStringLiteral("%1/%2/%3/%4").arg(p.nick, p.role, p.hand ? "hand" : "-").arg(p.joinedAt);
        out << QStringLiteral("%1|%2|%3|%4|%5 [%6]")
                   .arg(r.id, r.name, r.mode, r.owner, r.hasPassword ? "lock" : "open", people.join(' '));
    }
    return out.join(QStringLiteral("; "));
}

// The name repeats the id, and owner, lock and participants keep their defaults. That is enough
// for the actions, whose bodies identify the room by its id.
VoiceRoom room(const QString& id, const QString& mode = QStringLiteral("voz"))
{
    VoiceRoom r;
    r.id = id;
    r.name = id;
    r.mode = mode;
    return r;
}

// One test's whole world: fake API, hand-moved clock, service and signal spy. The member order
// matters: the service is built on the clock and the spy on the service, and destruction in
// reverse order takes down the users before what they use.
struct Env {
    FakeNetworkWebApi api;
    ManualTimeSource clock;
    VoiceChannelService service { clock };
    QSignalSpy changed { &service, &VoiceChannelService::changed };

    Env()
    {
        list(Http::Response::json(kSeed));
        actions(Http::Response::json(R"({"ok":true})"));
        // The shared HTTP client gets the same clock as the service, so request time-outs,
        // heartbeat and polling all move only when a test advances it. Advancing the clock while a
        // request is open can therefore time that request out.
        NetworkHttp::instance().setTimeSource(&clock);
    }
    // The HTTP instance outlives this Env. The destructor body runs before the members are
    // destroyed, so the pointer to the clock is withdrawn while the clock still exists.
    ~Env() { NetworkHttp::instance().setTimeSource(nullptr); }

    void list(const Http::Response& r) { api.http().route("GET", kPath, r); }
    void actions(const Http::Response& r) { api.http().route("POST", kPath, r); }
    void actions(Http::Handler h) { api.http().route("POST", kPath, std::move(h)); }

    // Gives the requests to the voice path with this method, in the order received. The query is
    // held apart from the path, so a list request with "action=list" still matches kPath.
    QList<Http::Request> requests(const QByteArray& method) const
    {
        QList<Http::Request> out;
        for (const Http::Request& r : const_cast<FakeNetworkWebApi&>(api).http().requests())
            if (r.path == kPath && r.method == method)
                out << r;
        return out;
    }
    QList<QByteArray> posts() const
    {
        QList<QByteArray> out;
        for (const Http::Request& r : requests("POST"))
            out << r.body;
        return out;
    }
    int lists() const { return int(requests("GET").size()); }

    // True means that the completion callback ran within 10 s of real time, not that the list was
    // accepted: a refused list completes as well. Tests must look at rooms() and lastError() for
    // the outcome.
    bool refresh(bool unnotified = false)
    {
        bool done = false;
        service.refreshRooms(unnotified, nullptr, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10'000);
    }
    // Sends the join and spins the event loop until the answer is in. An empty result is the
    // service's own "not joined"; "?" means that no callback came within 10 s, and matches no role
    // a test expects.
    std::optional<QString> join(const VoiceRoom& r, const QString& nick = QStringLiteral("Ana"),
                                const QString& password = {}, const QString& role = QStringLiteral("voice"))
    {
        // Two layers of optional: the outer one is empty until the callback runs, the inner one is
        // what the service answered, which may itself be empty. A single layer could not tell a
        // refusal from still waiting.
        std::optional<std::optional<QString>> out;
        service.joinRoom(r, nick, password, role, nullptr, [&](const std::optional<QString>& v) { out = v; });
        return QTest::qWaitFor([&] { return out.has_value(); }, 10'000) ? *out : std::optional<QString>(QStringLiteral("?"));
    }
    // Unlike join(), a wait that runs out gives the same empty result as a refused create, so a
    // test expecting nullopt should also check something else, such as the number of list
    // requests.
    std::optional<VoiceRoom> create(const QString& mode, const QString& name, const QString& password = {})
    {
        std::optional<std::optional<VoiceRoom>> out;
        service.createRoom(mode, name, QStringLiteral("Ana"), password, nullptr,
                           [&](const std::optional<VoiceRoom>& v) { out = v; });
        return QTest::qWaitFor([&] { return out.has_value(); }, 10'000) ? *out : std::nullopt;
    }
    std::optional<QString> changeRole(bool promote, const VoiceRoom& r, const QString& target)
    {
        std::optional<std::optional<QString>> out;
        service.changeRole(promote, QStringLiteral("Ana"), r, target, nullptr,
                           [&](const std::optional<QString>& v) { out = v; });
        return QTest::qWaitFor([&] { return out.has_value(); }, 10'000) ? *out : std::optional<QString>(QStringLiteral("?"));
    }
    // Empty means no answer in time, false a failed deletion, true a successful one. Comparing
    // with std::optional(false) thus also proves that the callback ran.
    std::optional<bool> remove(const VoiceRoom& r)
    {
        std::optional<bool> out;
        service.deleteRoom(r, QStringLiteral("Ana"), nullptr, [&](bool v) { out = v; });
        return QTest::qWaitFor([&] { return out.has_value(); }, 10'000) ? out : std::nullopt;
    }
    bool leave(const QString& nick = QStringLiteral("Ana"))
    {
        bool done = false;
        service.leaveRoom(nick, nullptr, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10'000);
    }
    // Sets lastError through a refused action.
    void failOnce(int status)
    {
        // The order counts: the failing answer is routed first, remove() waits for the deletion to
        // end with it, and only then is the good answer put back for the actions that follow.
        actions(Http::Response::json("{}", status));
        remove(room("x"));
        actions(Http::Response::json(R"({"ok":true})"));
    }
};

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, which Qt Test runs once
// per row. Each run builds a fresh Env, so requests, membership and signal counts start from zero.
class TstVoiceChannelService : public QObject {
    Q_OBJECT

private slots:
    // A list answer replaces the rooms only when it is status 200 and every
    // room in it is well-formed; a refused one keeps the earlier list and
    // the earlier lastError, and tells nobody.
    void listAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Empty: refused (the seeded list stays).
        QTest::addColumn<QString>("rooms");

        // An empty object is a well-formed room: id, name and owner become empty, the mode falls
        // back to "voz" and the lock to open, which describe() prints as "||voz||open []".
        QTest::newRow("defaults") << 200 << QByteArray(R"({"rooms":[{}]})") << "||voz||open []";
        // The stamp 1700000000123 does not fit in 32 bits, so this row also guards the width of
        // joinedAt. "created" is sent but describe() does not print it, so its value is not
        // checked here.
        QTest::newRow("everything")
            << 200
            << QByteArray(R"({"rooms":[{"id":"r1","name":"Charla ñ","mode":"stream","owner":"Ana","hasPassword":true,
                "created":1700000000,"participants":[{"nick":"Ana","role":"streamer","hand":false,"joinedAt":1700000000123},
                {"nick":"Bea","role":"viewer","hand":true,"joinedAt":5}]}]})")
            << "r1|Charla ñ|stream|Ana|lock [Ana/streamer/-/1700000000123 Bea/viewer/hand/5]";
        // The text "true" does not lock the room and the number 1 does not raise the hand. A wrong
        // type in these flags reads as false and does not refuse the list, unlike a wrong type in
        // a text field.
        QTest::newRow("flags only as booleans")
            << 200 << QByteArray(R"({"rooms":[{"id":"a","hasPassword":"true","participants":[{"nick":"b","hand":1}]}]})")
            << "a||voz||open [b/voice/-/0]";
        // "17", 1.5 and null each give 0: text is not converted and a fraction is not rounded. The
        // participants stay in the list.
        QTest::newRow("stamp not an integer")
            << 200
            << QByteArray(R"({"rooms":[{"id":"a","participants":[{"nick":"b","joinedAt":"17"},{"nick":"c","joinedAt":1.5},
                {"nick":"d","joinedAt":null}]}]})")
            << "a||voz||open [b/voice/-/0 c/voice/-/0 d/voice/-/0]";
        // Of five entries only {"id":"a"} is an object, and of its three participants only
        // {"nick":"b"}. The others are dropped one by one, while a field of the wrong type inside
        // an object can refuse the whole answer.
        QTest::newRow("entries not objects skipped")
            << 200 << QByteArray(R"({"rooms":[1,"x",null,[],{"id":"a","participants":[2,"y",{"nick":"b"}]}]})")
            << "a||voz||open [b/voice/-/0]";
        QTest::newRow("nulls read as absent")
            << 200 << QByteArray(R"({"rooms":[{"id":null,"name":null,"mode":null,"owner":null,"participants":null}]})")
            << "||voz||open []";
        // The mode is kept as sent, capital letter included; it is neither lowered to "stream" nor
        // replaced by the default.
        QTest::newRow("any other mode is a voice room's")
            << 200 << QByteArray(R"({"rooms":[{"id":"a","mode":"Stream"}]})") << "a||Stream||open []";
        // An accepted empty list is described by an empty text, so the rows below mark a refusal
        // with the word "refused".
        QTest::newRow("empty list") << 200 << QByteArray(R"({"rooms":[]})") << "";

        // The first room is fine, yet the answer is refused as a whole: a half-read list would
        // make existing rooms seem to have vanished.
        QTest::newRow("id a number") << 200 << QByteArray(R"({"rooms":[{"id":"a"},{"id":7}]})") << "refused";
        QTest::newRow("mode a number") << 200 << QByteArray(R"({"rooms":[{"id":"a","mode":1}]})") << "refused";
        QTest::newRow("participants an object")
            << 200 << QByteArray(R"({"rooms":[{"id":"a","participants":{}}]})") << "refused";
        QTest::newRow("participant nick a number")
            << 200 << QByteArray(R"({"rooms":[{"id":"a","participants":[{"nick":3}]}]})") << "refused";
        QTest::newRow("rooms not a list") << 200 << QByteArray(R"({"rooms":{}})") << "refused";
        QTest::newRow("no rooms") << 200 << QByteArray(R"({"ok":true})") << "refused";
        QTest::newRow("a list") << 200 << QByteArray(R"([{"id":"a"}])") << "refused";
        QTest::newRow("html") << 200 << QByteArray("<html>Mantenimiento</html>") << "refused";
        // The body is valid, so the status alone decides: for a list even another 2xx is refused.
        // Actions are looser, as the 202 row of joinAnswers shows.
        QTest::newRow("201") << 201 << QByteArray(R"({"rooms":[{"id":"a"}]})") << "refused";
        QTest::newRow("500") << 500 << QByteArray(R"({"rooms":[{"id":"a"}]})") << "refused";
    }
    void listAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, rooms);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.refresh());
        const QString seeded = describe(env.service.rooms());
        QCOMPARE(seeded, QStringLiteral("viejo|Antes|voz||open []"));
        // A known error is planted after the first good list, so that the test can tell a list
        // answer that clears lastError from one that leaves it as it was.
        env.failOnce(503);
        QCOMPARE(env.service.lastError(), std::optional<QString>(QStringLiteral("El servidor de salas de voz no está disponible ahora (error 503)")));
        env.changed.clear();

        // A body starting with "<" is served as HTML, as an error page would be; the rest go out
        // as JSON, whatever their shape.
        env.list(Http::Response::bytes(body, body.startsWith('<') ? "text/html" : "application/json", status));
        QVERIFY(env.refresh());
        if (rooms == QLatin1String("refused")) {
            QCOMPARE(describe(env.service.rooms()), seeded);
            QCOMPARE(env.service.lastError(), std::optional<QString>(QStringLiteral("El servidor de salas de voz no está disponible ahora (error 503)")));
            QCOMPARE(env.changed.count(), 0);
        } else {
            QCOMPARE(describe(env.service.rooms()), rooms);
            QCOMPARE(env.service.lastError(), std::nullopt);
            QCOMPARE(env.changed.count(), 1);
        }
        // Quietly, when asked.
        env.list(Http::Response::json(kSeed));
        // The seed is a good answer, so in every row the list ends as the seeded one. The signal
        // count must stay where it was, 0 after a refusal and 1 after an accepted list, because
        // this refresh was asked not to notify.
        QVERIFY(env.refresh(true));
        QCOMPARE(describe(env.service.rooms()), seeded);
        QCOMPARE(env.changed.count(), rooms == QLatin1String("refused") ? 0 : 1);
    }

    void participantWritesItsKeysInOrder()
    {
        VoiceParticipant p;
        p.nick = QStringLiteral("Ñu \"x\"");
        p.role = QStringLiteral("streamer");
        p.hand = true;
        p.joinedAt = 1'700'000'000'123;
        QCOMPARE(p.toJson(), QByteArray(q(R"({"nick":"Ñu ^x^","role":"streamer","hand":true,"joinedAt":1700000000123})")));
        // Reading the text back must give an equal participant, which covers the escaped quotes
        // and the 64-bit stamp in both directions.
        QCOMPARE(VoiceParticipant::fromJson(QJsonDocument::fromJson(p.toJson()).object()), std::optional(p));
        QCOMPARE(VoiceParticipant().toJson(), QByteArray(R"({"nick":"","role":"voice","hand":false,"joinedAt":0})"));
    }

    // Each action's body: keys in their order, optional keys left out when
    // empty, names with quotes, "&" and non-ASCII sent as typed.
    void actionBodies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("body");

        // The spaces around "clave" must survive: a trimmed password would be a different one. The
        // role column is not used by a create.
        QTest::newRow("create with password")
            << "create"
            << " clave "
            << ""
            << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"stream","nick":"Ana","password":" clave "})"));
        QTest::newRow("create without password")
            << "create"
            << ""
            << "" << QByteArray(q(R"({"action":"create","name":"Sala ^A&B^ ñ","mode":"stream","nick":"Ana"})"));
        // The role comes before the password. The "&" in the room id stays as it is because the
        // body is JSON, not a form where it would separate fields.
        QTest::newRow("join with role and password")
            << "join"
            << "pw"
            << "viewer"
            << QByteArray(R"({"action":"join","room":"r&1","nick":"Ana","role":"viewer","password":"pw"})");
        QTest::newRow("join with neither") << "join"
                                           << ""
                                           << "" << QByteArray(R"({"action":"join","room":"r&1","nick":"Ana"})");
        QTest::newRow("promote") << "promote"
                                 << ""
                                 << ""
                                 << QByteArray(R"({"action":"promote","room":"r&1","nick":"Ana","target":"Bea"})");
        QTest::newRow("demote") << "demote"
                                << ""
                                << ""
                                << QByteArray(R"({"action":"demote","room":"r&1","nick":"Ana","target":"Bea"})");
        QTest::newRow("delete") << "delete"
                                << ""
                                << "" << QByteArray(R"({"action":"delete","room":"r&1","nick":"Ana"})");
    }
    void actionBodies()
    {
        QFETCH(QString, action);
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(QByteArray, body);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        const VoiceRoom r = room(QStringLiteral("r&1"));
        // Each helper waits for its callback, so the POST is complete when the checks start.
        // Promote and demote share the last branch, where the comparison gives true for promote
        // and false for demote.
        if (action == QLatin1String("create"))
            env.create(QStringLiteral("stream"), QStringLiteral("Sala \"A&B\" ñ"), password);
        else if (action == QLatin1String("join"))
            env.join(r, QStringLiteral("Ana"), password, role);
        else if (action == QLatin1String("delete"))
            env.remove(r);
        else
            env.changeRole(action == QLatin1String("promote"), r, QStringLiteral("Bea"));
        // The whole list is compared, not just its last entry, so a repeated or additional POST
        // fails the test too.
        QCOMPARE(env.posts(), QList<QByteArray> { body });
        const Http::Request request = env.requests("POST").first();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Everything an action says is in its body; only the list request uses the query.
        QCOMPARE(request.rawQuery, QString());
        // Every good action refreshes the list afterwards, with the one query.
        QTRY_COMPARE(env.lists(), 1);
        QCOMPARE(env.requests("GET").first().rawQuery, QStringLiteral("action=list"));
    }

    // What an action's answer makes of the join: the own role, the
    // password marker, or none with the reason in lastError.
    void joinAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result"); // "" for none
        QTest::addColumn<QString>("lastError");

        // join() asks for "voice" by default, but the answer says "streamer", and the answer wins.
        QTest::newRow("server's role") << "stream" << 200 << QByteArray(R"({"ok":true,"myRole":"streamer"})") << "streamer"
                                       << "";
        // With no role in the answer, the room's mode decides: a stream gives "viewer" even though
        // "voice" was asked for.
        QTest::newRow("stream without role") << "stream" << 200 << QByteArray(R"({"ok":true})") << "viewer"
                                             << "";
        // A myRole that is not text counts as missing. The join still succeeds, and the "voz" mode
        // gives "voice".
        QTest::newRow("voice without role") << "voz" << 200 << QByteArray(R"({"ok":true,"myRole":7})") << "voice"
                                            << "";
        // The marker is handed back as the result so that the caller can ask for a password. It is
        // not a failure to report, so lastError stays empty, but neither is it a join.
        QTest::newRow("password marker")
            << "voz" << 200 << QByteArray(R"({"ok":false,"error":"__PASSWORD_REQUIRED__"})") << "__PASSWORD_REQUIRED__"
            << "";
        // The server's own wording, "Sala llena", is not passed on; lastError gets the fixed text.
        QTest::newRow("other refusal") << "voz" << 200 << QByteArray(R"({"ok":false,"error":"Sala llena"})") << ""
                                       << VoiceChannelService::kRefusedText;
        // Only a JSON true counts as success. The text "true" is handled as a refusal, not as an
        // unreadable answer.
        QTest::newRow("ok as text") << "voz" << 200 << QByteArray(R"({"ok":"true"})") << ""
                                    << VoiceChannelService::kRefusedText;
        QTest::newRow("array") << "voz" << 200 << QByteArray(R"([{"ok":true}])") << ""
                               << VoiceChannelService::kBadAnswerText;
        // 202 is not treated as a failed status: the body is still examined, and it is the array
        // that makes the answer unusable.
        QTest::newRow("accepted array") << "voz" << 202 << QByteArray("[]") << ""
                                        << VoiceChannelService::kBadAnswerText;
        // A failed status says what it means, with its code.
        QTest::newRow("server error") << "voz" << 500 << QByteArray(R"({"ok":true})") << ""
                                      << "El servidor de salas de voz no está disponible ahora (error 500)";
        // 501 has its own wording although it is a 5xx: the server is there but lacks the action,
        // whereas 500 and 503 say that it is unavailable for now.
        QTest::newRow("not implemented") << "voz" << 501 << QByteArray("Not Implemented") << ""
                                         << "El servidor de salas de voz no admite esta acción (error 501)";
        QTest::newRow("forbidden") << "voz" << 403 << QByteArray("{}") << ""
                                   << "El servidor de salas de voz no lo permite (error 403)";
        QTest::newRow("not found") << "voz" << 404 << QByteArray("{}") << ""
                                   << "El servidor de salas de voz no tiene ese servicio (error 404)";
        QTest::newRow("bad request") << "voz" << 400 << QByteArray("{}") << ""
                                     << "El servidor de salas de voz rechazó la petición (error 400)";
        QTest::newRow("not json") << "voz" << 200 << QByteArray("<html>") << "" << VoiceChannelService::kBadAnswerText;
    }
    void joinAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        QFETCH(QString, lastError);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.actions(Http::Response::bytes(answer, "application/json", status));
        const std::optional<QString> got = env.join(room(QStringLiteral("sala"), mode));
        // value_or turns "none" into the empty text of the result column, since a test row cannot
        // hold the optional as such.
        QCOMPARE(got.value_or(QString()), result);
        QCOMPARE(env.service.lastError().value_or(QString()), lastError);
        // A result alone does not mean membership, because the password marker is one too. Room
        // id, role, heartbeat and signal must all agree with this one flag.
        const bool joined = !result.isEmpty() && result != VoiceChannelService::kPasswordRequired;
        QCOMPARE(env.service.currentRoomId(), joined ? std::optional<QString>(QStringLiteral("sala")) : std::nullopt);
        // Outside a room myRole() is "voice", not empty, so it cannot be used to tell whether
        // there is a membership.
        QCOMPARE(env.service.myRole(), joined ? result : QStringLiteral("voice"));
        QCOMPARE(env.service.hasHeartbeat(), joined);
        QCOMPARE(env.changed.count(), joined ? 1 : 0);
    }

    // No answer at all: the Spanish reason, no crash, nothing joined.
    void apiDownOrSlow_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("down") << true;
        QTest::newRow("no answer in 10 s") << false;
    }
    void apiDownOrSlow()
    {
        QFETCH(bool, down);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // A good list is loaded while the API still answers, so that the end of the test can show
        // that the failures did not empty it.
        QVERIFY(env.refresh());
        std::optional<DeploymentSettings> previous;
        if (down) {
            // A port nobody listens on.
            previous = DeploymentSettings::instance();
            DeploymentSettings settings = *previous;
            QVERIFY(settings.set(QStringLiteral("hosts/web"), QStringLiteral("https://127.0.0.1:1")));
            DeploymentSettings::setInstance(settings);
        } else {
            Http::Response late = Http::Response::json(R"({"ok":true})");
            // The delay is far beyond the request time-out, so the time-out on the manual clock
            // comes first and the test does not sit through it in real time.
            late.delayMs = 60'000;
            env.actions(late);
            env.list(late);
        }
        // The three calls are made directly, not through the Env helpers, because those wait for
        // an answer, and here the clock has to move while the requests are still open.
        std::optional<std::optional<QString>> joined;
        env.service.joinRoom(room(QStringLiteral("a")), QStringLiteral("Ana"), QString(), QString(), nullptr,
                             [&](const std::optional<QString>& v) { joined = v; });
        std::optional<bool> deleted;
        env.service.deleteRoom(room(QStringLiteral("a")), QStringLiteral("Ana"), nullptr, [&](bool v) { deleted = v; });
        bool listed = false;
        env.service.refreshRooms(false, nullptr, [&] { listed = true; });
        if (!down) {
            // Both actions must have reached the server before the clock jumps. A request started
            // after the jump would count its time-out from the new time and not expire.
            QTRY_COMPARE(env.requests("POST").size(), 2);
            env.clock.advance(VoiceChannelService::kTimeoutMs);
        }
        // This tests that the answers have arrived, not what they are: a "deleted" holding false
        // and a "joined" holding an empty optional both count. Failed calls must still run their
        // callbacks, or a caller would wait for ever.
        QTRY_VERIFY(joined && deleted && listed);
        QCOMPARE(*joined, std::nullopt);
        QCOMPARE(*deleted, false);
        QCOMPARE(env.service.lastError(),
                 std::optional(down ? VoiceChannelService::kNoConnectionText : VoiceChannelService::kTimedOutText));
        QCOMPARE(describe(env.service.rooms()), QStringLiteral("viejo|Antes|voz||open []"));
        QCOMPARE(env.service.currentRoomId(), std::nullopt);
        if (previous)
            DeploymentSettings::setInstance(*previous);
    }

    // The heartbeat: every 15 s from a join, for the room joined last, never
    // after a create, and over with a leave or the room's deletion.
    void heartbeat()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QVERIFY(env.create(QStringLiteral("voz"), QStringLiteral("Antes")));
        // 60 s would hold four heartbeats of 15 s. The short real wait afterwards lets a wrongly
        // sent one reach the server before the count.
        env.clock.advance(60'000);
        QTest::qWait(50);
        QCOMPARE(env.posts().size(), 1); // the create alone
        QCOMPARE(env.service.currentRoomId(), std::nullopt);
        QVERIFY(!env.service.hasHeartbeat());

        // Counting starts anew, so the join below is POST 1 and its first heartbeat POST 2.
        env.api.clearRequests();
        QCOMPARE(env.join(room(QStringLiteral("a")), QStringLiteral("Ana")), std::optional<QString>(QStringLiteral("voice")));
        // One millisecond short of the interval nothing may be sent; the single millisecond added
        // below must then bring the heartbeat.
        env.clock.advance(VoiceChannelService::kHeartbeatIntervalMs - 1);
        QTest::qWait(50);
        QCOMPARE(env.posts().size(), 1);
        env.clock.advance(1);
        QTRY_COMPARE(env.posts().size(), 2);
        QCOMPARE(env.posts().last(), QByteArray(R"({"action":"heartbeat","room":"a","nick":"Ana"})"));

        // Another room: the heartbeat follows, no leave for the first.
        QCOMPARE(env.join(room(QStringLiteral("b")), QStringLiteral("Ana")), std::optional<QString>(QStringLiteral("voice")));
        // One step at a time: the request time-outs run on this clock too.
        env.clock.advance(VoiceChannelService::kHeartbeatIntervalMs);
        QTRY_COMPARE(env.posts().size(), 4);
        env.clock.advance(VoiceChannelService::kHeartbeatIntervalMs);
        QTRY_COMPARE(env.posts().size(), 5);
        // The POSTs so far are join a, heartbeat a, join b, heartbeat b, heartbeat b. mid(3) takes
        // the last two, and the total of 5 shows that the timer of room a did not go on beside the
        // new one.
        QCOMPARE(env.posts().mid(3), (QList<QByteArray> { R"({"action":"heartbeat","room":"b","nick":"Ana"})", R"({"action":"heartbeat","room":"b","nick":"Ana"})" }));

        // A refused leave still leaves here.
        env.actions(Http::Response::json("{}", 500));
        env.changed.clear();
        QVERIFY(env.leave());
        QCOMPARE(env.posts().last(), QByteArray(R"({"action":"leave","room":"b","nick":"Ana"})"));
        QCOMPARE(env.service.currentRoomId(), std::nullopt);
        QCOMPARE(env.service.myRole(), QStringLiteral("voice"));
        QCOMPARE(env.changed.count(), 1);
        env.clock.advance(60'000);
        QTest::qWait(50);
        QCOMPARE(env.posts().size(), 6);

        // Leaving again sends nothing and still tells.
        QVERIFY(env.leave());
        QCOMPARE(env.posts().size(), 6);
        QCOMPARE(env.changed.count(), 2);

        // Deleting the current room ends the membership; another's does not.
        env.actions(Http::Response::json(R"({"ok":true,"myRole":"streamer"})"));
        env.join(room(QStringLiteral("c"), QStringLiteral("stream")));
        QCOMPARE(env.remove(room(QStringLiteral("d"))), std::optional(true));
        QCOMPARE(env.service.currentRoomId(), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(env.remove(room(QStringLiteral("c"))), std::optional(true));
        QCOMPARE(env.service.currentRoomId(), std::nullopt);
        QCOMPARE(env.service.myRole(), QStringLiteral("voice"));
        QVERIFY(!env.service.hasHeartbeat());
        env.actions(Http::Response::json(R"({"ok":false})"));
        QCOMPARE(env.remove(room(QStringLiteral("c"))), std::optional(false));
    }

    // A role change moves the own role only when the target is the own nick
    // (any letter case); on someone else it answers the role unchanged.
    void roleChanges()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        const VoiceRoom stream = room(QStringLiteral("s"), QStringLiteral("stream"));
        QCOMPARE(env.join(stream, QStringLiteral("Ana"), QString(), QStringLiteral("viewer")),
                 std::optional<QString>(QStringLiteral("viewer")));
        env.changed.clear();
        // The answer carries no role, so the own one comes back unchanged. The change is announced
        // nonetheless, which is why three successes make three signals below.
        QCOMPARE(env.changeRole(true, stream, QStringLiteral("bea")), std::optional<QString>(QStringLiteral("viewer")));
        // "aNA" matches the nick "Ana" from the join. With no role in the answer, a promotion
        // gives "streamer" and a demotion "viewer".
        QCOMPARE(env.changeRole(true, stream, QStringLiteral("aNA")), std::optional<QString>(QStringLiteral("streamer")));
        QCOMPARE(env.changeRole(false, stream, QStringLiteral("Ana")), std::optional<QString>(QStringLiteral("viewer")));
        QCOMPARE(env.changed.count(), 3);
        env.actions(Http::Response::json(R"({"ok":false})"));
        // A refusal changes nothing: the role stays "viewer" from the demotion and no fourth
        // signal is sent.
        QCOMPARE(env.changeRole(true, stream, QStringLiteral("Ana")), std::nullopt);
        QCOMPARE(env.service.myRole(), QStringLiteral("viewer"));
        QCOMPARE(env.changed.count(), 3);
    }

    // The room a create answers, from the list fetched after it: the one
    // of that name (ours first), else the room of ours that is new, never
    // somebody else's.
    void createdRoom_data()
    {
        QTest::addColumn<QByteArray>("listAfter");
        QTest::addColumn<QString>("room"); // "" for none

        // The match is second in the list, so taking the first room, or the first new one, would
        // give "1".
        QTest::newRow("by name, after others")
            << QByteArray(R"({"rooms":[{"id":"1","name":"Otra","owner":"Bea"},{"id":"2","name":"Sala ñ","owner":"Ana"}]})") << "2";
        // Bea's room has the right name and comes first, but the owner breaks the tie. "ana"
        // counts as Ana, so owners are compared without regard to case.
        QTest::newRow("ours among namesakes")
            << QByteArray(R"({"rooms":[{"id":"1","name":"Sala ñ","owner":"Bea"},{"id":"2","name":"Sala ñ","owner":"ana"}]})") << "2";
        // No room is called "Sala ñ". Both are Ana's, but "viejo" was in the list before the
        // create, which leaves "3" as the new one.
        QTest::newRow("renamed by the server")
            << QByteArray(R"({"rooms":[{"id":"viejo","name":"Antes","owner":"Ana"},{"id":"3","name":"Sala","owner":"Ana"}]})")
            << "3";
        QTest::newRow("only rooms of others") << QByteArray(R"({"rooms":[{"id":"1","name":"Otra","owner":"Bea"}]})") << "";
        QTest::newRow("empty list") << QByteArray(R"({"rooms":[]})") << "";
    }
    void createdRoom()
    {
        QFETCH(QByteArray, listAfter);
        // This local hides the helper room(), so the helper cannot be called by that name in this
        // test.
        QFETCH(QString, room);

        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.list(Http::Response::json(R"({"rooms":[{"id":"viejo","name":"Antes","owner":"Ana"}]})"));
        // The earlier list has to be loaded before the create, because the choice of a new room
        // compares against it. It names Ana as owner of "viejo", which the common seed does not.
        QVERIFY(env.refresh());
        env.list(Http::Response::json(listAfter));
        env.changed.clear();
        const std::optional<VoiceRoom> created = env.create(QStringLiteral("voz"), QStringLiteral("Sala ñ"));
        QCOMPARE(created ? created->id : QString(), room);
        // The create and the list fetched after it are announced together by one signal, and
        // creating a room does not join it.
        QCOMPARE(env.changed.count(), 1);
        QCOMPARE(env.service.currentRoomId(), std::nullopt);

        // A refused create asks for no list.
        env.actions(Http::Response::json(R"({"ok":false})"));
        const int lists = env.lists();
        QCOMPARE(env.create(QStringLiteral("voz"), QStringLiteral("Sala ñ")), std::nullopt);
        QCOMPARE(env.lists(), lists);
    }

    // Two starts keep one timer and fetch twice; the timer fetches every
    // 10 s until stopped; nothing comes after the end.
    void polling()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.service.startPolling();
        env.service.startPolling();
        // Each start fetches at once, without waiting for the first interval; that accounts for
        // both requests while the clock stands still.
        QTRY_COMPARE(env.lists(), 2);
        QVERIFY(env.service.isPolling());
        // Each answer in before the clock moves: the request time-outs run
        // on it too.
        QTRY_COMPARE(env.changed.count(), 2);
        // One interval must give exactly one more fetch, 3 in all. Two timers would give 4, and
        // the short wait below leaves time for such a surplus request to show.
        env.clock.advance(VoiceChannelService::kPollIntervalMs);
        QTRY_COMPARE(env.lists(), 3);
        QTRY_COMPARE(env.changed.count(), 3);
        QTest::qWait(50);
        QCOMPARE(env.lists(), 3);
        env.service.stopPolling();
        QVERIFY(!env.service.isPolling());
        // Three intervals at once would expose a timer that was still running.
        env.clock.advance(VoiceChannelService::kPollIntervalMs * 3);
        QTest::qWait(50);
        QCOMPARE(env.lists(), 3);

        // A list answer that comes after the end is dropped, untold.
        Http::Response late = Http::Response::json(R"({"rooms":[{"id":"tarde"}]})");
        late.delayMs = 100;
        env.list(late);
        env.service.refreshRooms();
        // The request must be under way before dispose(), otherwise the test would not cover an
        // answer arriving late. The 300 ms wait then outlasts its 100 ms delay.
        QTRY_COMPARE(env.lists(), 4);
        env.service.dispose();
        QTest::qWait(300);
        QCOMPARE(describe(env.service.rooms()), QStringLiteral("viejo|Antes|voz||open []"));
        QCOMPARE(env.changed.count(), 3);
        // The end is final: a later start leaves the polling off.
        env.service.startPolling();
        QVERIFY(!env.service.isPolling());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below,
// after the full definition.
WL_TEST_GUILESS_MAIN(TstVoiceChannelService)
#include "tst_voice_channel_service.moc"
