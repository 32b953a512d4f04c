// Message tags (stored tags and assignments) and the avatar entries (reload
// stamps and their refresh cycle, the own animated avatar and its upload).

#include "fake_network_web_api.h"
#include "manual_time_source.h"
#include "models/irc_message.h"
#include "models/message_tag.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/avatar_providers.h"
#include "providers/provider_scope.h"
#include "providers/tags_provider.h"
#include "services/avatar_service.h"
#include "services/network_http.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <stdexcept>
#include <vector>

#include "recording_store.h"

namespace {

struct Env {
    RecordingStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    std::unique_ptr<ProviderScope> scope = std::make_unique<ProviderScope>(prefs, secrets, clock);

    void restart() { scope = std::make_unique<ProviderScope>(prefs, secrets, clock); }
    void settle() { clock.advance(1); }
};

MessageTag tag(const QString& id, qint64 uses = 0)
{
    return MessageTag(id, QStringLiteral("Nombre ") + id, QStringLiteral("#ff00aa11"), std::nullopt,
                      QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC), uses);
}

IRCMessage message(const QString& nick = QStringLiteral("Ana"), qint64 time = 1'700'000'000'123,
                   const QString& text = QStringLiteral("hola"))
{
    return IRCMessage(nick, QStringLiteral("#sala"), text, time);
}

QJsonObject storedAssignments(const RecordingStore& prefs)
{
    return QJsonDocument::fromJson(prefs.text(TagsNotifier::kAssignmentsKey).toUtf8()).object();
}

// Completes each upload only when the test says so.
class ScriptedUploader final : public AvatarGifUploader {
public:
    void uploadAvatarGif(const QString& nick, const QByteArray& gif, Completion done) override
    {
        calls.push_back({ nick, gif, std::move(done) });
    }
    struct Call {
        QString nick;
        QByteArray gif;
        Completion done;
    };
    std::vector<Call> calls;
};

const QByteArray kGifBytes = QByteArrayLiteral("GIF89a\x01\x00\x01\x00");

QString dataAddress(const QByteArray& bytes = kGifBytes)
{
    return GlobalAvatarGifNotifier::kDataPrefix + QString::fromLatin1(bytes.toBase64());
}

} // namespace

class TstAvatarTagsProviders : public QObject {
    Q_OBJECT

private slots:
    // --- tags ------------------------------------------------------------------------

    void tagsRoundTrip()
    {
        Env env;
        TagsNotifier& tags = env.scope->read(tagsProvider);
        QCOMPARE(tags.state(), TagsState {});
        env.settle();
        QVERIFY(!tags.state().isLoading);

        tags.createTag(tag("1_Importante"));
        tags.createTag(tag("2_Luego"));
        tags.tagMessage(message(), "2_Luego");
        tags.tagMessage(message(), "1_Importante");
        tags.tagMessage(message("Bea"), "2_Luego");

        QCOMPARE(tags.state().tagIdsFor(message()), QStringList({ "2_Luego", "1_Importante" }));
        QCOMPARE(storedAssignments(env.prefs),
                 QJsonObject({ { "#sala_Ana_1700000000123", QJsonArray { "2_Luego", "1_Importante" } },
                               { "#sala_Bea_1700000000123", QJsonArray { "2_Luego" } } }));
        const QJsonArray storedTags = QJsonDocument::fromJson(env.prefs.text(TagsNotifier::kTagsKey).toUtf8()).array();
        QCOMPARE(storedTags.size(), 2);
        QCOMPARE(storedTags.at(1).toObject().value("id").toString(), QStringLiteral("2_Luego"));
        QCOMPARE(storedTags.at(1).toObject().value("usageCount").toInteger(), 2);

        const TagsState before = tags.state();
        env.restart();
        TagsNotifier& again = env.scope->read(tagsProvider);
        QSignalSpy changes(&again, &NotifierBase::changed);
        env.settle();
        QCOMPARE(again.state(), before);
        // The read shows itself as loading, then installs the stored tags.
        QCOMPARE(changes.count(), 2);
    }

    void damagedStoredTagsKeepTheOtherKey_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("assignments");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<int>("assignmentCount");
        const QString goodTags = QStringLiteral(
            R"([{"id":"a","name":"A","color":"#fff","description":null,"createdAt":"2024-05-01T10:00:00.000Z","usageCount":1}])");
        const QString goodAssignments = QStringLiteral(R"({"#sala_Ana_1":["a"]})");
        QTest::newRow("tags not json") << "[{" << goodAssignments << 0 << 1;
        QTest::newRow("tags not an array") << R"({"id":"a"})" << goodAssignments << 0 << 1;
        QTest::newRow("one bad tag of two")
            << goodTags.left(goodTags.size() - 1) + R"(,{"id":5}])" << goodAssignments << 1 << 1;
        QTest::newRow("assignments not json") << goodTags << "{x" << 1 << 0;
        QTest::newRow("assignments not an object") << goodTags << "[]" << 1 << 0;
        QTest::newRow("assignment ids not texts") << goodTags << R"({"k":[1,2],"j":"a"})" << 1 << 0;
        QTest::newRow("both good") << goodTags << goodAssignments << 1 << 1;
    }

    void damagedStoredTagsKeepTheOtherKey()
    {
        QFETCH(QString, tags);
        QFETCH(QString, assignments);
        QFETCH(int, tagCount);
        QFETCH(int, assignmentCount);
        Env env;
        env.prefs.setValue(TagsNotifier::kTagsKey, tags);
        env.prefs.setValue(TagsNotifier::kAssignmentsKey, assignments);
        TagsNotifier& n = env.scope->read(tagsProvider);
        env.settle();
        QCOMPARE(n.state().tags.size(), tagCount);
        QCOMPARE(n.state().messageTags.size(), assignmentCount);
        QVERIFY(!n.state().isLoading);
    }

    void assignments()
    {
        Env env;
        TagsNotifier& n = env.scope->read(tagsProvider);
        env.settle();
        n.createTag(tag("t"));
        env.prefs.log.clear();

        // A second tag with the same id changes and writes nothing.
        n.createTag(MessageTag(tag("t").id(), "Otro", "#000", QStringLiteral("d"), QDateTime::currentDateTimeUtc(), 9));
        QCOMPARE(n.state().tags.size(), 1);
        QCOMPARE(n.state().tags.first().name(), QStringLiteral("Nombre t"));
        QVERIFY(env.prefs.log.isEmpty());

        // A new tag on a message: one more use, both keys written.
        n.tagMessage(message(), "t");
        QCOMPARE(n.state().tags.first().usageCount(), qint64(1));
        QCOMPARE(env.prefs.log, QStringList({ "set:message_tags", "set:message_tag_assignments" }));

        // The same tag again: no new use, but the assignments are written again.
        env.prefs.log.clear();
        n.tagMessage(message(), "t");
        QCOMPARE(n.state().tags.first().usageCount(), qint64(1));
        QCOMPARE(n.state().tagIdsFor(message()), QStringList { "t" });
        QCOMPARE(env.prefs.log, QStringList { "set:message_tag_assignments" });

        // Same nick, channel and millisecond: the same tags, whatever the text.
        QCOMPARE(n.state().tagIdsFor(message("Ana", 1'700'000'000'123, "otro texto")), QStringList { "t" });
        QVERIFY(n.state().tagIdsFor(message("Ana", 1'700'000'000'124)).isEmpty());

        // An identifier without a tag is still assigned.
        n.tagMessage(message(), "huérfana");
        QCOMPARE(n.state().tagIdsFor(message()), QStringList({ "t", "huérfana" }));

        // Untagging a message without tags changes and writes nothing.
        env.prefs.log.clear();
        n.untagMessage(message("Nadie"), "t");
        QVERIFY(env.prefs.log.isEmpty());

        // Removing the last tag removes the message's key; uses never go down.
        n.untagMessage(message(), "t");
        n.untagMessage(message(), "huérfana");
        QVERIFY(!n.state().messageTags.contains(TagsNotifier::_generateMessageId(message())));
        QVERIFY(storedAssignments(env.prefs).isEmpty());
        QCOMPARE(n.state().tags.first().usageCount(), qint64(1));
    }

    void failingTagWriteEndsTheOperation()
    {
        Env env;
        TagsNotifier& n = env.scope->read(tagsProvider);
        env.settle();
        n.createTag(tag("t"));
        env.prefs.failOn = TagsNotifier::kTagsKey;
        n.tagMessage(message(), "t");
        // The raised count stays in memory; the assignment never happened.
        QCOMPARE(n.state().tags.first().usageCount(), qint64(1));
        QVERIFY(n.state().messageTags.isEmpty());
        QVERIFY(!env.prefs.contains(TagsNotifier::kAssignmentsKey));
    }

    void operationsBeforeTheReadKeepStoredTags()
    {
        Env env;
        {
            TagsNotifier& first = env.scope->read(tagsProvider);
            env.settle();
            first.createTag(tag("guardada"));
        }
        env.restart();
        TagsNotifier& n = env.scope->read(tagsProvider);
        n.createTag(tag("nueva"));
        n.tagMessage(message(), "guardada");
        env.settle();
        QCOMPARE(n.state().tags.size(), 2);
        QCOMPARE(n.state().tags.at(0).id(), QStringLiteral("guardada"));
        QCOMPARE(n.state().tags.at(0).usageCount(), qint64(1));
        QCOMPARE(n.state().tagIdsFor(message()), QStringList { "guardada" });
        const QJsonArray stored = QJsonDocument::fromJson(env.prefs.text(TagsNotifier::kTagsKey).toUtf8()).array();
        QCOMPARE(stored.size(), 2);
    }

    // --- reload stamps ---------------------------------------------------------------

    void refreshAvatarStampsTheLowerCasedNick()
    {
        Env env;
        AvatarRefreshNotifier& r = env.scope->read(avatarRefreshProvider);
        QSignalSpy stamped(&r, &AvatarRefreshNotifier::stamped);
        r.refreshAvatar(QStringLiteral("ANA"));
        const qint64 t0 = env.clock.nowMs();
        QCOMPARE(r.state().stampOf(QStringLiteral("ana")), std::optional<qint64>(t0));
        QCOMPARE(r.state().nicks(), QStringList { "ana" });
        QCOMPARE(stamped.takeFirst().at(0).toString(), QStringLiteral("ana"));

        env.clock.advance(1500);
        r.refreshAvatar(QStringLiteral("Ana"));
        QCOMPARE(r.state().stampOf(QStringLiteral("ANA")), std::optional<qint64>(t0 + 1500));
        QCOMPARE(r.state().size(), 1);
        QVERIFY(env.prefs.keys().isEmpty()); // memory only
    }

    void refreshCycleStampsNicksTwentySecondsApartThenRests()
    {
        Env env;
        AvatarRefreshNotifier& r = env.scope->read(avatarRefreshProvider);
        const qint64 start = env.clock.nowMs();

        // Nothing known at 90 s: it looks again 90 s later.
        env.clock.advance(90'000);
        QVERIFY(r.state().isEmpty());
        QCOMPARE(env.clock.msUntilNext(), 90'000);

        r.refreshAvatar(QStringLiteral("a"));
        r.refreshAvatar(QStringLiteral("b"));
        r.refreshAvatar(QStringLiteral("c"));
        QStringList order;
        QObject::connect(&r, &AvatarRefreshNotifier::stamped, &r, [&](const QString& nick) { order << nick; });

        env.clock.advance(90'000); // 180 s: a
        QCOMPARE(r.state().stampOf("a"), std::optional<qint64>(start + 180'000));
        env.clock.advance(20'000); // 200 s: b
        QCOMPARE(r.state().stampOf("b"), std::optional<qint64>(start + 200'000));
        env.clock.advance(20'000); // 220 s: c, then a 300 s rest
        QCOMPARE(r.state().stampOf("c"), std::optional<qint64>(start + 220'000));
        QCOMPARE(r.refreshIndex(), 0);
        env.clock.advance(299'999);
        QCOMPARE(order, QStringList({ "a", "b", "c" }));
        env.clock.advance(1); // 520 s: the next pass starts with a
        QCOMPARE(order, QStringList({ "a", "b", "c", "a" }));
        QCOMPARE(r.state().stampOf("a"), std::optional<qint64>(start + 520'000));
    }

    // --- own animated avatar -----------------------------------------------------------

    void storedAvatarLoadsAndSettersStore()
    {
        Env env;
        env.prefs.setValue(GlobalAvatarGifNotifier::kKey, QStringLiteral("https://avatares.example/ana.gif"));
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        QCOMPARE(g.state(), std::nullopt);
        env.settle();
        QCOMPARE(g.state(), std::optional<QString>("https://avatares.example/ana.gif"));

        g.setGlobalAvatarGif(QString());
        QCOMPARE(g.state(), std::optional<QString>(QString()));
        QVERIFY(!env.prefs.contains(GlobalAvatarGifNotifier::kKey));

        g.setGlobalAvatarGif(dataAddress());
        QCOMPARE(env.prefs.text(GlobalAvatarGifNotifier::kKey), dataAddress());
        g.clear();
        QCOMPARE(g.state(), std::nullopt);
        QVERIFY(!env.prefs.contains(GlobalAvatarGifNotifier::kKey));

        // An empty stored text is no avatar.
        env.prefs.setValue(GlobalAvatarGifNotifier::kKey, QString());
        env.restart();
        GlobalAvatarGifNotifier& again = env.scope->read(globalAvatarGifProvider);
        env.settle();
        QCOMPARE(again.state(), std::nullopt);
    }

    void syncSendsNothingWithoutAPendingGif_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QVariant>("avatar");
        QTest::newRow("blank nick") << "   " << QVariant(dataAddress());
        QTest::newRow("no avatar") << "Ana" << QVariant();
        QTest::newRow("empty avatar") << "Ana" << QVariant(QString());
        QTest::newRow("web address") << "Ana" << QVariant("https://avatares.example/ana.gif");
        QTest::newRow("empty base64") << "Ana" << QVariant(GlobalAvatarGifNotifier::kDataPrefix);
        QTest::newRow("bad base64") << "Ana" << QVariant(GlobalAvatarGifNotifier::kDataPrefix + "@@no base64@@");
    }

    void syncSendsNothingWithoutAPendingGif()
    {
        QFETCH(QString, nick);
        QFETCH(QVariant, avatar);
        Env env;
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        ScriptedUploader uploader;
        g.setUploader(&uploader);
        env.settle();
        if (avatar.isValid())
            g.setGlobalAvatarGif(avatar.toString());
        g.syncGifToServer(nick);
        QVERIFY(uploader.calls.empty());
    }

    // Without a test uploader the GIF goes to the network's avatar upload,
    // and the proxy address it gives replaces the data address.
    void syncUploadsToTheNetwork()
    {
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        AvatarService::resetForTests();
        Env env;
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        env.settle();
        g.setGlobalAvatarGif(dataAddress());
        g.syncGifToServer(QStringLiteral(" Ana "));
        QTRY_VERIFY_WITH_TIMEOUT(g.state() != std::optional<QString>(dataAddress()), 10000);
        QVERIFY(g.state()->startsWith(api.baseUrl() + FakeNetworkWebApi::pathOf(FakeNetworkWebApi::AvatarProxy)
                                      + "?hash=" + FakeNetworkWebApi::hashOf("Ana")));
        QVERIFY(g.state()->endsWith("&img=.gif"));
        QCOMPARE(api.avatarOf("Ana"), std::optional<QByteArray>(kGifBytes));
        const QList<FakeHttpServer::MultipartPart> parts = api.requests(FakeNetworkWebApi::AvatarUpload)[0].multipart();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[1].data, QByteArray("Ana"));
        QCOMPARE(parts[2].fileName, FakeNetworkWebApi::hashOf("Ana") + ".gif");

        // Refused by the server: the data address stays for the next login.
        api.fail(FakeNetworkWebApi::AvatarUpload, 500, "no");
        g.setGlobalAvatarGif(dataAddress());
        g.syncGifToServer(QStringLiteral("Ana"));
        QVERIFY(api.waitFor(FakeNetworkWebApi::AvatarUpload, 2));
        QTRY_COMPARE_WITH_TIMEOUT(NetworkHttp::instance().inFlightCount(), 0, 10000);
        QTest::qWait(20); // the answer's callback runs on the next turn
        QCOMPARE(g.state(), std::optional<QString>(dataAddress()));
        AvatarService::resetForTests();
    }

    void syncUploadsOnceAndKeepsTheWebAddress()
    {
        Env env;
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        ScriptedUploader uploader;
        g.setUploader(&uploader);
        env.settle();
        g.setGlobalAvatarGif(dataAddress());

        g.syncGifToServer(QStringLiteral("  Ana "));
        QCOMPARE(uploader.calls.size(), size_t(1));
        QCOMPARE(uploader.calls[0].nick, QStringLiteral("Ana"));
        QCOMPARE(uploader.calls[0].gif, kGifBytes);

        // A failed upload keeps the data address for the next login.
        uploader.calls[0].done(std::nullopt, { false, QStringLiteral("HTTP 500: no"), std::nullopt });
        QCOMPARE(g.state(), std::optional<QString>(dataAddress()));
        g.syncGifToServer(QStringLiteral("Ana"));
        uploader.calls[1].done(AsyncError::state(QStringLiteral("red caída")), {});
        QCOMPARE(env.prefs.text(GlobalAvatarGifNotifier::kKey), dataAddress());
        // Success without an address changes nothing.
        g.syncGifToServer(QStringLiteral("Ana"));
        uploader.calls[2].done(std::nullopt, { true, std::nullopt, QString() });
        QCOMPARE(g.state(), std::optional<QString>(dataAddress()));

        g.syncGifToServer(QStringLiteral("Ana"));
        uploader.calls[3].done(std::nullopt, { true, QStringLiteral("ok"), QStringLiteral("https://av.example/a.gif") });
        QCOMPARE(g.state(), std::optional<QString>("https://av.example/a.gif"));
        QCOMPARE(env.prefs.text(GlobalAvatarGifNotifier::kKey), QStringLiteral("https://av.example/a.gif"));

        // The next login has nothing to upload.
        g.syncGifToServer(QStringLiteral("Ana"));
        QCOMPARE(uploader.calls.size(), size_t(4));
    }

    void uploadFinishingAfterANewerChoiceKeepsTheChoice()
    {
        Env env;
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        ScriptedUploader uploader;
        g.setUploader(&uploader);
        env.settle();
        g.setGlobalAvatarGif(dataAddress());
        g.syncGifToServer(QStringLiteral("Ana"));
        g.clear();
        uploader.calls[0].done(std::nullopt, { true, std::nullopt, QStringLiteral("https://av.example/a.gif") });
        QCOMPARE(g.state(), std::nullopt);
        QVERIFY(!env.prefs.contains(GlobalAvatarGifNotifier::kKey));
    }

    void standInUploadChangesNothing()
    {
        Env env;
        GlobalAvatarGifNotifier& g = env.scope->read(globalAvatarGifProvider);
        env.settle();
        g.setGlobalAvatarGif(dataAddress());
        g.syncGifToServer(QStringLiteral("Ana"));
        env.clock.advance(1000);
        QCOMPARE(g.state(), std::optional<QString>(dataAddress()));
        QCOMPARE(env.prefs.text(GlobalAvatarGifNotifier::kKey), dataAddress());
    }
};

WL_TEST_GUILESS_MAIN(TstAvatarTagsProviders)
#include "tst_avatar_tags_providers.moc"
