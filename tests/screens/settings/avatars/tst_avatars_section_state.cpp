// The avatars and away text section without a window: what each control
// leaves in the preference store (read back by a new scope over the same
// store, as after a restart), the GIF upload against the network's web API
// on the test clock (one retry after 2 s, whatever failed), bad files, and
// the avatar generator page.

#include "../../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "providers/avatar_providers.h"
#include "providers/avatar_removal.h"
#include "providers/runtime_providers.h"
#include "recording_url_launcher.h"
#include "screens/settings/avatars/avatars_section_state.h"
#include "services/avatar_service.h"
#include "services/irc/irc_service.h"
#include "services/network_http.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Api = FakeNetworkWebApi;

namespace {

// The bytes contain zeros, so the length must come from the literal itself, as QByteArrayLiteral
// takes it; a QByteArray built from a plain char pointer would end at the first zero.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00"
                                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b");
// Both keys are spelled out here rather than taken from the code under test, so a renamed key,
// which would lose what users have already stored, fails these tests.
const QString kGifKey = QStringLiteral("global_avatar_gif");
const QString kAwayKey = QStringLiteral("default_away_message");

// A scope on a manual clock over memory stores, the network's web API on a
// local HTTPS server, and the service's and the requests' time-outs on the
// scope's clock.
struct Env {
    // Declared first and so destroyed last: the section is built on its scope, and the services
    // point at its clock until the destructor clears them.
    ScopeFixture fx;
    Api api;
    // Held by pointer so that a test can close the page early while the scope and the server live
    // on, as uploadOutlivesTheSection does.
    std::unique_ptr<AvatarsSectionState> section;
    // Bound to one section object, so open() makes a new spy along with each new section and the
    // count starts again at zero.
    std::unique_ptr<QSignalSpy> snacks;

    // `stored`: preferences already there when the section opens.
    explicit Env(const QList<QPair<QString, QString>>& stored = {})
    {
        // Written before open(), because the section takes its first values from the store when it
        // opens.
        for (const auto& [key, value] : stored)
            fx.prefs.setString(key, value);
        // The service and NetworkHttp keep their state for the whole process, not per scope. They
        // are reset and put on this scope's clock before the section exists, so nothing it starts
        // runs on real time.
        AvatarService::resetForTests();
        AvatarService::setTimeSourceForTests(&fx.clock);
        NetworkHttp::instance().setTimeSource(&fx.clock);
        open();
    }
    // The order matters: the section goes while its scope is still alive, then both time sources
    // are cleared before the members are destroyed. Otherwise the process-wide services would keep
    // a pointer to a dead clock into the next test.
    ~Env()
    {
        section.reset();
        AvatarService::resetForTests();
        AvatarService::setTimeSourceForTests(nullptr);
        NetworkHttp::instance().setTimeSource(nullptr);
    }
    // The section page opens (again).
    void open()
    {
        section = std::make_unique<AvatarsSectionState>(*fx.scope);
        // The spy is connected before the clock fires, so a snack bar raised while the stored
        // entries load would be counted too.
        snacks = std::make_unique<QSignalSpy>(section.get(), &AvatarsSectionState::snackBarRequested);
        // The stored entries are read on the next turn.
        fx.clock.fireDue();
    }
    void setNick(const QString& nick)
    {
        // An empty string stands for having no nick and becomes nullopt. A nick of blanks is
        // passed on unchanged, which avatarButtonsNeedTheNick relies on.
        fx.scope->read(currentNicknameProvider).set(nick.isEmpty() ? std::nullopt : std::optional<QString>(nick));
    }
    // Reads the store itself and not a provider, so nullopt means that the key is absent, not that
    // an entry has yet to load.
    std::optional<QString> stored(const QString& key) const { return fx.prefs.getString(key); }
    // Argument 0 of the signal is the text and argument 1 the time it is shown. The result is
    // empty when no snack bar came, which is what the rows with an empty snack column expect.
    QString lastSnack() const { return snacks->isEmpty() ? QString() : snacks->last().at(0).toString(); }
    // The GIF was picked and confirmed.
    void useGif(const QByteArray& bytes = kGif)
    {
        // Hands over the bytes as if a file had just been read, leaving out the picker and the
        // disk. This makes the GIF pending, and useGif() then acts on the pending GIF.
        section->gifRead(bytes, QStringLiteral("baile.gif"));
        section->useGif();
    }
    std::optional<qint64> refreshStamp(const QString& nick) const
    {
        // Has no value until an avatar refresh has been recorded for the nick, so the tests use
        // its presence as the sign that a reload was asked for.
        return fx.scope->read(avatarRefreshProvider).state().stampOf(nick);
    }
    // Until the next snack bar arrives.
    bool waitSnack(int already)
    {
        // Pass the number of snack bars seen so far: 0 waits for the first. The wait runs the
        // event loop in real time, so the sockets make progress while the manual clock stands
        // still; after 10 s it gives up and returns false.
        return QTest::qWaitFor([&] { return snacks->size() > already; }, 10000);
    }
};

// Keeps a missing text apart from an empty one: a null pointer gives nullopt, while "" gives a
// present, empty string. outcomeText_data needs both cases.
std::optional<QString> text(const char* s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

} // namespace

// Makes the type known to Qt's meta-type system, through which addColumn and QFETCH store and
// fetch the values of a test table.
Q_DECLARE_METATYPE(std::optional<QString>)

class TstAvatarsSectionState : public QObject {
    Q_OBJECT

private slots:
    // Every control: what it leaves under its key, the same value read by a
    // new scope over the same store, and the snack bar it shows.
    void controls_data()
    {
        // Either the name of a button's action or "away:" followed by the raw text to set. The key
        // column then decides which provider and which getters are checked.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("after");
        QTest::addColumn<QString>("snack");

        // The expected value comes from the section's own function; pickedGif compares that format
        // with a spelled-out data address, so a change in it is still noticed.
        const std::optional<QString> gif = AvatarsSectionState::gifDataUri(kGif);
        const std::optional<QString> none;
        QTest::newRow("GIF used without a nick is kept for the next connection")
            << "useGif"
            << "" << none << kGifKey << gif << AvatarsSectionState::kSavedOfflineText;
        QTest::newRow("GIF removed") << "removeGif"
                                     << "" << gif << kGifKey << none
                                     << AvatarsSectionState::kGifRemovedText;
        QTest::newRow("avatar regenerated clears the GIF")
            << "regenerate"
            << "Ana" << gif << kGifKey << none << AvatarsSectionState::kRegeneratedText;
        QTest::newRow("avatar removed clears the GIF")
            << "removeAvatar"
            << "Ana" << gif << kGifKey << none << kAvatarRemovedText;
        QTest::newRow("away text trimmed") << "away:  Estoy comiendo  "
                                           << "" << none << kAwayKey
                                           << text("Estoy comiendo") << "";
        // Each break turns into one space: "\n" and "\r\n" alike, so the pair does not leave two,
        // and the final "\r" leaves nothing. An IRC command ends at a line break, so a break left
        // in the text would cut the command short.
        QTest::newRow("away text over lines becomes one line")
            << "away:Vuelvo\nen diez\r\nminutos\r"
            << "" << none << kAwayKey << text("Vuelvo en diez minutos") << "";
        // The NUL is put in through arg() because a plain C string would end there. The text set
        // is "Comiendo", NUL, " ya", and just one space remains between the words.
        QTest::newRow("away text with a NUL") << QStringLiteral("away:Comiendo%1 ya").arg(QChar(u'\0')) << "" << none
                                              << kAwayKey << text("Comiendo ya") << "";
        // Starts from a stored "Hola", so an absent key afterwards proves a removal. Storing an
        // empty string instead would fail, since the expected value is nullopt.
        QTest::newRow("away text of blanks removes the key")
            << "away:   "
            << "" << text("Hola") << kAwayKey << none << "";
        QTest::newRow("away text of line breaks removes the key")
            << "away:\n\r\n"
            << "" << text("Hola") << kAwayKey << none << "";
    }
    void controls()
    {
        QFETCH(QString, operation);
        QFETCH(QString, nick);
        QFETCH(std::optional<QString>, before);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, after);
        QFETCH(QString, snack);

        // A row with a "before" value starts with it under the same key that is checked
        // afterwards; without one the store starts empty.
        Env env(before ? QList<QPair<QString, QString>> { { key, *before } } : QList<QPair<QString, QString>> {});
        env.setNick(nick);
        // Before anything is operated, the section must already show what was stored. Its getters
        // give an empty string where the store has no key.
        if (key == kAwayKey)
            QCOMPARE(env.section->awayText(), before.value_or(QString()));
        else
            QCOMPARE(env.section->avatarGif(), before.value_or(QString()));

        // Whatever is not a button's name is an away text, and mid(5) cuts the five characters of
        // "away:". So "away:   " sets three blanks.
        if (operation == "useGif")
            env.useGif();
        else if (operation == "removeGif")
            env.section->removeGif();
        else if (operation == "regenerate")
            env.section->regenerate();
        else if (operation == "removeAvatar")
            env.section->removeAvatar();
        else
            env.section->setAwayText(operation.mid(5));

        // At once, in the entry and the store; an away text the engine can
        // send.
        QCOMPARE(env.stored(key), after);
        if (key == kAwayKey && after)
            QVERIFY(IRCService::isSafeCommandText(*after));
        // The same value has to be seen in the provider, in the IRC engine and in the section. The
        // engine is checked on its own because it keeps the text it will send.
        if (key == kAwayKey) {
            QCOMPARE(env.fx.scope->read(defaultAwayMessageProvider).state(), after);
            QCOMPARE(env.fx.engine().defaultAwayMessage(), after);
            QCOMPARE(env.section->awayText(), after.value_or(QString()));
        } else {
            QCOMPARE(env.fx.scope->read(globalAvatarGifProvider).state(), after);
            QCOMPARE(env.section->hasAvatarGif(), after.has_value());
        }
        QCOMPARE(env.lastSnack(), snack);
        if (operation == "regenerate" || operation == "removeAvatar")
            QVERIFY(env.refreshStamp(nick));
        // None of these sends anything: without a nick the GIF waits for
        // the next connection, and the removals are local.
        env.fx.clock.advance(AvatarsSectionState::kRetryDelayMs);
        // The clock has just passed the retry delay, so a wrongly scheduled retry would have
        // fired. The real 50 ms give such a request time to reach the local server before the
        // count is read.
        QTest::qWait(50);
        QCOMPARE(env.api.count(Api::AvatarUpload), 0);

        // After a restart: a new scope over the same store.
        MemorySecureStore secrets;
        // The second scope shares just the preference store; with its own clock and secrets,
        // nothing held in memory by the first scope can supply the expected value.
        ManualTimeSource clock;
        ProviderScope again(env.fx.prefs, secrets, clock);
        clock.fireDue();
        if (key == kAwayKey) {
            // The first read creates the entry, and its stored value arrives when the clock fires.
            // Comparing without this read and the fireDue() after it would see the entry before it
            // has loaded.
            again.read(defaultAwayMessageProvider);
            clock.fireDue();
            QCOMPARE(again.read(defaultAwayMessageProvider).state(), after);
            QCOMPARE(again.read(ircServiceProvider).defaultAwayMessage(), after);
        } else {
            again.read(globalAvatarGifProvider);
            clock.fireDue();
            QCOMPARE(again.read(globalAvatarGifProvider).state(), after);
        }
    }

    // The three avatar buttons need the own nick; without one they do
    // nothing and say why.
    void avatarButtonsNeedTheNick()
    {
        // A GIF is stored beforehand so that a regenerate() or removeAvatar() that went ahead
        // without a nick would show up as a missing key.
        Env env({ { kGifKey, AvatarsSectionState::gifDataUri(kGif) } });
        // The launcher is not handed to the section: while it exists, the addresses the section
        // opens are recorded in it.
        RecordingUrlLauncher launcher;
        QVERIFY(!env.section->hasNick());
        // A nick of blanks is present but counts as none, so checking for an empty value would not
        // be enough.
        env.setNick(QStringLiteral("   "));
        QVERIFY(!env.section->hasNick());
        QSignalSpy asked(env.section.get(), &AvatarsSectionState::removeAvatarConfirmRequested);
        env.section->openGenerator();
        env.section->regenerate();
        env.section->askRemoveAvatar();
        env.section->removeAvatar();
        QVERIFY(launcher.asked.isEmpty());
        QCOMPARE(asked.size(), 0);
        QVERIFY(env.stored(kGifKey));
        // Reads the last snack bar, so this text is the one given by removeAvatar(), the last of
        // the four refused calls.
        QCOMPARE(env.lastSnack(), AvatarsSectionState::kNoNickText);

        QSignalSpy nickChanged(env.section.get(), &AvatarsSectionState::hasNickChanged);
        env.setNick(QStringLiteral("Ana"));
        QVERIFY(!nickChanged.isEmpty());
        QVERIFY(env.section->hasNick());
        env.section->askRemoveAvatar();
        // Exactly one request in total: the refused askRemoveAvatar() above added none.
        QCOMPARE(asked.size(), 1);
    }

    // The generator page of the own nick, the nick percent-encoded.
    void generatorPage_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "Ana"
                               << "nick=Ana";
        QTest::newRow("IRC symbols") << "[Ana]^`|"
                                     << "nick=%5BAna%5D%5E%60%7C";
        // The encoding goes by UTF-8 bytes, not by characters: "ñ" is the two bytes C3 B1 and
        // becomes %C3%B1.
        QTest::newRow("letters beyond ASCII") << "Añoño"
                                              << "nick=A%C3%B1o%C3%B1o";
        // Left as they are, these characters would change the address: "nick=a&b=c#d" reads as
        // nick "a", a second parameter b and a fragment "d".
        QTest::newRow("query characters") << "a&b=c#d"
                                          << "nick=a%26b%3Dc%23d";
    }
    void generatorPage()
    {
        QFETCH(QString, nick);
        QFETCH(QString, query);
        Env env;
        RecordingUrlLauncher launcher;
        env.setNick(nick);
        env.section->openGenerator();
        QCOMPARE(launcher.opened.size(), 1);
        // Compared in fully encoded form, because the default toString() may show some escapes
        // decoded and hide a difference.
        QCOMPARE(launcher.opened.first().toString(QUrl::FullyEncoded),
                 env.api.baseUrl() + QStringLiteral("/webchat-avatar.html?") + query);
    }

    // The upload of a confirmed GIF: a failure is tried once more after
    // 2 s on the scope's clock, and the second answer is final. The GIF
    // stays stored whatever happened; the own avatar reloads only after a
    // success.
    void upload_data()
    {
        // Names the way an attempt fails, empty for none; secondSucceeds then tells whether the
        // retry gets a good answer. The snack is that of the last attempt.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("secondSucceeds");
        QTest::addColumn<QString>("snack");
        const QString failed = AvatarsSectionState::kUploadFailedPrefix;
        QTest::newRow("first succeeds") << "" << true << AvatarsSectionState::kUploadedText;
        QTest::newRow("server error, then success") << "500" << true << AvatarsSectionState::kUploadedText;
        // The status and the body make up the message, "HTTP 500: caído", and the outcome text
        // adds the prefix and the final full stop.
        QTest::newRow("server error twice") << "500" << false << failed + "HTTP 500: caído.";
        QTest::newRow("refused by the server twice")
            << "refused" << false << failed + "Nick ocupado.";
        QTest::newRow("refused without a message twice")
            << "refusedBare" << false << failed + "Error en servidor al subir avatar GIF.";
        QTest::newRow("time-out twice") << "slow" << false << failed + "Tiempo de espera agotado al subir avatar GIF.";
        QTest::newRow("time-out, then success") << "slow" << true << AvatarsSectionState::kUploadedText;
        QTest::newRow("untrusted certificate twice")
            << "untrusted" << false << failed + "No se pudo conectar con el servidor.";
        QTest::newRow("oversized reply twice")
            << "big" << false << failed + "Respuesta demasiado grande del servidor.";
    }
    void upload()
    {
        QFETCH(QString, failure);
        QFETCH(bool, secondSucceeds);
        QFETCH(QString, snack);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.setNick(QStringLiteral("Ana"));

        // Counted by the server's handler, so it tells how many uploads really arrived, not how
        // many the client meant to send.
        int calls = 0;
        // Decides for the request being answered, so the handler has to count it first. With
        // secondSucceeds, call 1 fails and call 2 passes; without it both fail. An empty failure
        // never fails.
        const auto failing = [&calls, failure, secondSucceeds]() {
            return !failure.isEmpty() && (calls == 1 || !secondSucceeds);
        };
        // This case is made in the deployment settings and not by a handler: the connection fails
        // before a request gets through, so calls stays 0 and the checks on it are skipped below.
        if (failure == "untrusted") {
            DeploymentSettings settings = DeploymentSettings::instance();
            settings.set("tls/extra_ca_bundle", QString());
            DeploymentSettings::setInstance(settings);
            QVERIFY(!secondSucceeds);
        } else {
            // Holds the answer back, so that the request is still open when the manual clock is
            // moved past the upload's time-out.
            if (failure == "slow")
                env.api.setDelay(Api::AvatarUpload, 3000);
            env.api.setHandler(Api::AvatarUpload, [&calls, failure, failing](const Api::Request&) {
                ++calls;
                if (!failing())
                    return Api::Response::json(R"({"success":true,"message":"Guardado"})");
                if (failure == "500")
                    return Api::Response::text("caído", 500);
                if (failure == "refused")
                    return Api::Response::json(R"({"success":false,"message":"Nick ocupado"})");
                if (failure == "refusedBare")
                    return Api::Response::json(R"({"success":false})");
                // Ten bytes more than one kMiB, and otherwise a normal JSON response, so its size
                // is what gets it refused.
                if (failure == "big")
                    return Api::Response::json(QByteArray(int(NetworkHttp::kMiB) + 10, ' '));
                // Reached in the "slow" case. The late answer reports a success, so the failure
                // expected there can come from the time-out alone and not from what the server
                // said.
                return Api::Response::json(R"({"success":true})");
            });
        }

        const QString dataUri = AvatarsSectionState::gifDataUri(kGif);
        env.useGif();
        // Stored at once, before any answer.
        QCOMPARE(env.stored(kGifKey), std::optional<QString>(dataUri));
        QCOMPARE(env.snacks->size(), 0);

        // Does something in the "slow" case alone. It waits until request n has arrived before
        // moving the clock, so that the time-out being run down is that request's own. A second
        // attempt that should succeed is left alone: the delay was set to 0 after the first one
        // timed out.
        const auto attempt = [&](int n) {
            if (failure == "slow") {
                QVERIFY(env.api.waitFor(Api::AvatarUpload, n));
                if (n == 2 && secondSucceeds)
                    return;
                env.fx.clock.advance(AvatarService::kUploadTimeoutMs);
                // The answer that comes in time.
                if (secondSucceeds)
                    env.api.setDelay(Api::AvatarUpload, 0);
            }
        };
        attempt(1);
        if (failure.isEmpty()) {
            QVERIFY(env.waitSnack(0));
        } else {
            // The retry waits its 2 s on the scope's clock.
            if (failure != "untrusted")
                QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
            // Real time for the failed answer to travel back and for the retry to be scheduled. If
            // the clock moved sooner, the delay would be counted from a later moment and the
            // checks below would miss it.
            QTest::qWait(100);
            // The first failure is kept quiet; a snack bar belongs to the final outcome.
            QCOMPARE(env.snacks->size(), 0);
            // Tests both sides of the limit: one millisecond short of the delay no second request
            // may arrive, and the last millisecond sets it off.
            env.fx.clock.advance(AvatarsSectionState::kRetryDelayMs - 1);
            QTest::qWait(50);
            if (failure != "untrusted")
                QCOMPARE(calls, 1);
            env.fx.clock.advance(1);
            attempt(2);
            QVERIFY(env.waitSnack(0));
            if (failure != "untrusted")
                QCOMPARE(calls, 2);
        }
        QCOMPARE(env.snacks->size(), 1);
        QCOMPARE(env.lastSnack(), snack);
        // Argument 1 is how long the snack bar stays, the same for a success and for a failure.
        QCOMPARE(env.snacks->last().at(1).toInt(), AvatarsSectionState::kSnackMs);
        // The data URI stays whatever the outcome.
        QCOMPARE(env.stored(kGifKey), std::optional<QString>(dataUri));
        QCOMPARE(env.fx.scope->read(globalAvatarGifProvider).state(), std::optional<QString>(dataUri));
        // The stamp is asked for as "ana" although the nick was set as "Ana", so the lookup must
        // not depend on case. The comparison works both ways: a stamp after a success, none after
        // a failure.
        QCOMPARE(env.refreshStamp(QStringLiteral("ana")).has_value(), snack == AvatarsSectionState::kUploadedText);
        // Nothing more is tried.
        env.fx.clock.advance(60'000);
        // A third attempt would have come due within the minute just added, and these 50 ms let it
        // arrive and be counted.
        QTest::qWait(50);
        if (failure != "untrusted")
            QCOMPARE(calls, failure.isEmpty() ? 1 : 2);
        else
            QCOMPARE(env.api.count(Api::AvatarUpload), 0);
    }

    // The section closed while the upload waited for its retry: the retry
    // and the refresh still happen, no snack bar is asked of a gone page.
    void uploadOutlivesTheSection()
    {
        Env env;
        QVERIFY(env.api.isReady());
        env.setNick(QStringLiteral("Ana"));
        int calls = 0;
        env.api.setHandler(Api::AvatarUpload, [&calls](const Api::Request&) {
            // The first answer is a 503, which leaves the upload waiting for its retry, and the
            // second a success.
            return ++calls == 1 ? Api::Response::text("no", 503) : Api::Response::json(R"({"success":true})");
        });
        env.useGif();
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        // Lets the 503 reach the client, so the section is closed during the wait for the retry
        // and not while the first request is still open.
        QTest::qWait(50);
        env.section.reset();
        env.fx.clock.advance(AvatarsSectionState::kRetryDelayMs);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
        // Polled, because the server counts the second call before the client has read the answer
        // that leads to the refresh.
        QTRY_VERIFY_WITH_TIMEOUT(env.refreshStamp(QStringLiteral("ana")).has_value(), 10000);
        // Empty in spite of the successful second answer: the handler above just answers and
        // records no avatar in the fake server.
        QCOMPARE(env.api.avatarOf(QStringLiteral("Ana")), std::optional<QByteArray>());
        QVERIFY(env.stored(kGifKey));
    }

    // Files that are not a GIF we can read: a Spanish message, nothing
    // stored, no confirmation asked.
    void badFiles_data()
    {
        // How the picked address is made: a real file with the given content, a path that does not
        // exist, a folder, or a web address. The content matters for "file" alone.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("snack");
        const QString unreadable = AvatarsSectionState::kUnreadableGifText;
        QTest::newRow("empty file") << "file" << QByteArray() << unreadable;
        // Each "file" row is saved as baile.gif, so the name cannot be what gets it refused; the
        // bytes have to be looked at.
        QTest::newRow("PNG named .gif") << "file" << QByteArray("\x89PNG\r\n\x1a\n0000000000", 18) << unreadable;
        // The right first six bytes are not enough when nothing follows them.
        QTest::newRow("signature only") << "file" << QByteArray("GIF89a") << unreadable;
        QTest::newRow("text") << "file" << QByteArray("hola, esto no es un GIF") << unreadable;
        QTest::newRow("missing file") << "missing" << QByteArray() << unreadable;
        QTest::newRow("a folder") << "folder" << QByteArray() << unreadable;
        QTest::newRow("not a local file") << "remote" << QByteArray() << unreadable;
        // Six bytes over kMaxGifBytes, and with a correct signature in front, so the size and not
        // the content must be the reason given.
        QTest::newRow("over 8 MiB") << "file"
                                    << QByteArray("GIF89a") + QByteArray(int(AvatarsSectionState::kMaxGifBytes), 'x')
                                    << AvatarsSectionState::kGifTooLargeText;
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, snack);
        Env env;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QUrl picked;
        if (kind == "file") {
            QFile file(dir.filePath(QStringLiteral("baile.gif")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            // Closed before the section is told about it, so that all the bytes are on disk when
            // it reads them.
            file.close();
            picked = QUrl::fromLocalFile(file.fileName());
        } else if (kind == "missing") {
            picked = QUrl::fromLocalFile(dir.filePath(QStringLiteral("no-esta.gif")));
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta.gif")));
            picked = QUrl::fromLocalFile(dir.filePath(QStringLiteral("carpeta.gif")));
        } else {
            picked = QUrl(QStringLiteral("https://example.net/baile.gif"));
        }
        QSignalSpy confirm(env.section.get(), &AvatarsSectionState::gifConfirmRequested);
        env.section->filesPicked({ picked });
        // The answer is waited for, since the reading may end after filesPicked() has returned.
        QVERIFY(env.waitSnack(0));
        QCOMPARE(env.lastSnack(), snack);
        QCOMPARE(confirm.size(), 0);
        QVERIFY(env.section->pendingDataUri().isEmpty());
        // Confirming anyway must change nothing: a refused file leaves no pending GIF for useGif()
        // to store.
        env.section->useGif();
        QVERIFY(!env.stored(kGifKey));
        QVERIFY(!env.fx.scope->read(globalAvatarGifProvider).state());
    }

    // A readable GIF asks for the confirmation with its name and data
    // address; "Cancelar" drops it, nothing stored; no file chosen does
    // nothing.
    void pickedGif()
    {
        Env env;
        QTemporaryDir dir;
        // The space in the name becomes %20 in the file URL, so the name shown later has to be the
        // decoded one.
        QFile file(dir.filePath(QStringLiteral("baile feliz.gif")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kGif);
        file.close();
        QSignalSpy picker(env.section.get(), &AvatarsSectionState::pickerRequested);
        // The section just signals that it wants a picker; the test then plays the dialog's part
        // by calling filesPicked() itself.
        env.section->pickGif();
        QCOMPARE(picker.size(), 1);
        QSignalSpy confirm(env.section.get(), &AvatarsSectionState::gifConfirmRequested);
        env.section->filesPicked({});
        // The spies are checked after a short wait, because an outcome that came later than the
        // call would otherwise go unnoticed.
        QTest::qWait(20);
        QCOMPARE(confirm.size(), 0);
        QCOMPARE(env.snacks->size(), 0);

        env.section->filesPicked({ QUrl::fromLocalFile(file.fileName()) });
        QTRY_COMPARE(confirm.size(), 1);
        QCOMPARE(env.section->pendingFileName(), QStringLiteral("baile feliz.gif"));
        QCOMPARE(env.section->pendingDataUri(),
                 QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(kGif.toBase64()));
        env.section->cancelGif();
        QVERIFY(env.section->pendingDataUri().isEmpty());
        // With the pending GIF dropped, a late confirmation stores nothing and shows no snack bar.
        env.section->useGif();
        QVERIFY(!env.stored(kGifKey));
        QCOMPARE(env.snacks->size(), 0);
    }

    // The upload's last answer as the snack bar reads it.
    void outcomeText_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("expected");
        const QString failed = AvatarsSectionState::kUploadFailedPrefix;
        // The server's own message, "ok", is left out on success and the fixed text is shown.
        QTest::newRow("success with a message") << true << text("ok") << AvatarsSectionState::kUploadedText;
        // The message is kept as it came, with its trailing blank, so the full stop follows the
        // space: "HTTP 502: .".
        QTest::newRow("failure with a message") << false << text("HTTP 502: ") << failed + "HTTP 502: .";
        QTest::newRow("failure without a message") << false << std::optional<QString>() << failed + "error.";
        // An empty message is treated like a missing one, so the text never ends in a bare prefix.
        QTest::newRow("failure with an empty message") << false << text("") << failed + "error.";
        // Of the 5000 characters the first kMaxShownMessage stay, followed by an ellipsis (U+2026)
        // and the usual full stop, so an error page sent by a server cannot fill the snack bar.
        QTest::newRow("a whole page as message")
            << false << std::optional<QString>(QString(5000, u'x'))
            << failed + QString(AvatarsSectionState::kMaxShownMessage, u'x') + QChar(0x2026) + u'.';
    }
    void outcomeText()
    {
        QFETCH(bool, success);
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, expected);
        QCOMPARE(AvatarsSectionState::uploadOutcomeText(UploadAvatarResult { success, message, std::nullopt }), expected);
    }
};

// The test class is declared in a .cpp, so moc's output for it has to be included below; without
// it the class's meta-object code would be missing at link time.
WL_TEST_MAIN(TstAvatarsSectionState)
#include "tst_avatars_section_state.moc"
