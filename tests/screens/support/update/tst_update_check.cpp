// The release check against a local HTTPS server playing the code-hosting
// API, the banner's state on top of it, and the pure rules (version
// comparison, asset choice, publish-date text, malformed answers).

#include "../../../providers/scope_fixture.h"
#include "../../../support/fake_network_web_api.h"
#include "../../../support/recording_url_launcher.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "providers/update_check.h"
#include "providers/update_provider.h"
#include "screens/network_services/menus/services_menu_state.h"
#include "screens/support/update_banner_state.h"
#include "services/network_http.h"
#include "services/update_service.h"
#include "utils/app_version.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tests the release check at two levels. Tables feed version pairs, release answers and dates
// straight to the pure functions, while UpdateFixture runs whole checks against a local HTTPS
// server. A fixture test starts a check, waits in settle() until it has ended, then compares the
// server's request count, the notifier's state, the banner and the recorded browser launches.
// Application time stands still until a test advances the manual clock, whereas network traffic
// runs in real time, so both kinds of waiting appear side by side.
constexpr qint64 kHourMs = 60LL * 60 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;
// Has to agree with the owner and repository set in the UpdateFixture constructor, orbel and wyrm.
// Both the fake route and the request counter match on this path.
const QString kReleasePath = QStringLiteral("/repos/orbel/wyrm/releases/latest");

// Builds a complete answer that tests then damage or extend one member at a time. Without assets
// it still carries an empty array, because an answer lacking that member is rejected as malformed.
QJsonObject release(const QString& tag, const QString& page, const QJsonArray& assets = {})
{
    return QJsonObject {
        { "tag_name", tag },
        { "html_url", page },
        { "body", "Arreglos varios" },
        { "published_at", "2026-12-01T10:00:00Z" },
        { "assets", assets },
    };
}

QJsonObject asset(const QString& name)
{
    return QJsonObject { { "name", name }, { "browser_download_url", "https://files.example/" + name } };
}

QByteArray bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A newer version than this build, whatever the build is.
QString newerTag() { return QStringLiteral("v") + QString::number(appVersion().section('.', 0, 0).toInt() + 1) + ".0.0"; }

// The code-hosting API and its pages on the fake HTTPS server, the manual
// clock as the application's, and the browser recorded.
struct UpdateFixture {
    // Declared first and therefore destroyed last: the scope and the clock outlive the server and
    // the launcher below.
    ScopeFixture fx;
    FakeNetworkWebApi api;
    RecordingUrlLauncher launcher;
    // The route reads answer, status and delayMs when a request arrives, not when it is
    // registered, so a test may change them after construction and before the check.
    QByteArray answer;
    int status = 200;
    int delayMs = 0;

    // Prepares the process-wide state a check depends on: root scope, network clock, last check
    // time and deployment settings. The route's handler captures this, so the fixture has to stay
    // where it was built.
    UpdateFixture()
    {
        ProviderScope::setRoot(fx.scope.get());
        // Puts network timeouts on the manual clock, which lets timeOut() reach the limit by
        // advancing it instead of waiting.
        NetworkHttp::instance().setTimeSource(&fx.clock);
        // The time of the last check outlives a fixture. Left alone, a check made by an earlier
        // test would make the daily limit swallow the first automatic check of this one.
        UpdateService::resetLastCheck();
        DeploymentSettings settings = deployment();
        // The API host and the page host are separate settings. Both point at the fake server
        // here, so the release lookup reaches it and pageUrl() counts as a page on the
        // code-hosting host.
        settings.set("hosts/code_hosting_api", api.baseUrl());
        settings.set("hosts/code_hosting", api.baseUrl());
        settings.set("updates/owner", "orbel");
        settings.set("updates/repository", "wyrm");
        DeploymentSettings::setInstance(settings);
        // The default is a successful answer with a newer version and no assets; tests that need a
        // failure or a download replace it.
        answer = bytes(release(newerTag(), pageUrl()));
        api.http().route("GET", kReleasePath, [this](const FakeHttpServer::Request&) {
            FakeHttpServer::Response response = FakeHttpServer::Response::json(answer, status);
            response.delayMs = delayMs;
            return response;
        });
    }
    // Runs before the members are destroyed, so the two singletons let go of the clock and the
    // scope while these still exist.
    ~UpdateFixture()
    {
        NetworkHttp::instance().setTimeSource(nullptr);
        ProviderScope::setRoot(nullptr);
    }

    QString pageUrl() const { return api.baseUrl() + "/orbel/wyrm/releases/tag/v9"; }
    // Counts requests for the release path alone, so other traffic on the fake server cannot
    // distort the totals.
    int requests() const
    {
        int n = 0;
        for (const auto& request : const_cast<FakeNetworkWebApi&>(api).http().requests())
            n += request.path == kReleasePath ? 1 : 0;
        return n;
    }
    UpdateNotifier& notifier() { return fx.scope->read(updateProvider); }
    // Until the running check has finished.
    bool settle()
    {
        // Returns at once when no check is running, which is why it can also follow a check that
        // the daily limit suppressed. After a timer-driven start, wait for the request first, or
        // this may return before the check has begun. The 10 s limit is real time.
        return QTest::qWaitFor([this] { return !notifier().state().isChecking; }, 10000);
    }
};

} // namespace

// Tests that go over the network build their own UpdateFixture, so they start with no requests
// counted and no remembered check.
class TstUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    // The rows are tags compared with version 1.2.3. A tag counts as newer if its first three
    // parts are plain numbers and the first part that differs is higher; anything unreadable
    // counts as not newer.
    void newerVersion_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch up") << "v1.2.4" << true;
        QTest::newRow("same") << "v1.2.3" << false;
        // The missing third part does no harm: 1.3 against 1.2.3 is decided at the minor number, 3
        // over 2.
        QTest::newRow("two parts, minor up") << "v1.3" << true;
        // The first three parts are equal, and the extra 1 is not taken as a tie-breaker.
        QTest::newRow("fourth part ignored") << "v1.2.3.1" << false;
        // The third part reads "0-beta", which is no number, so the whole tag is turned down
        // although its major number is higher.
        QTest::newRow("pre-release part") << "v2.0.0-beta" << false;
        QTest::newRow("v inside the tag") << "version-2" << false;
        // Just the lower-case v is stripped. The first part stays "V1" and cannot be read as a
        // number.
        QTest::newRow("upper-case V") << "V1.2.4" << false;
        QTest::newRow("older major") << "v0.9.9" << false;
        // The major number decides before the lower minor and patch numbers are looked at.
        QTest::newRow("major up, lower minor") << "v2.0.0" << true;
        QTest::newRow("no digits") << "vlatest" << false;
        QTest::newRow("empty part") << "v1..4" << false;
        QTest::newRow("empty") << "" << false;
        // QString::toInt would accept a leading plus sign, and the blank in the next row as well,
        // so these rows hold the comparison to bare digits.
        QTest::newRow("sign") << "v+1.2.4" << false;
        QTest::newRow("blank") << "v1.2. 4" << false;
        // The number does not fit in 64 bits; it has to count as unreadable rather than wrap round
        // to some other value.
        QTest::newRow("too large a number") << "v99999999999999999999999.0.0" << false;
    }
    void newerVersion()
    {
        QFETCH(QString, tag);
        QFETCH(bool, newer);
        // remove() edits in place and takes out every lower-case v, not just the first letter, so
        // "version-2" arrives as "ersion-2". The copy keeps the fetched tag unchanged.
        QCOMPARE(UpdateService::_isNewerVersion("1.2.3", QString(tag).remove('v')), newer);
    }

    // The first asset that passes any test wins, in the answer's order.
    void assetChoice_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen"); // empty: the release page
        // Position in the list decides, not the kind of file: notes.txt matches no test, the macOS
        // archive comes next, and setup.exe is not reached.
        QTest::newRow("macos before exe") << QStringList { "notes.txt", "App-macOS.zip", "setup.exe" } << "App-macOS.zip";
        QTest::newRow("notes only") << QStringList { "notes.txt" } << "";
        QTest::newRow("no assets") << QStringList {} << "";
        // The match ignores case, while the chosen name keeps its own spelling in the link.
        QTest::newRow("exe") << QStringList { "checksums.txt", "Setup.EXE" } << "Setup.EXE";
        QTest::newRow("windows in name") << QStringList { "app-windows.zip" } << "app-windows.zip";
        QTest::newRow("dmg") << QStringList { "App.dmg" } << "App.dmg";
        QTest::newRow("darwin") << QStringList { "app-darwin-arm64.zip" } << "app-darwin-arm64.zip";
        QTest::newRow("tar.gz") << QStringList { "app.tar.gz", "setup.exe" } << "app.tar.gz";
        QTest::newRow("linux in name") << QStringList { "App-Linux.AppImage" } << "App-Linux.AppImage";
        // A bare .gz ending does not qualify, so the result falls back to the release page.
        QTest::newRow("gz that is not tar.gz") << QStringList { "app.gz" } << "";
    }
    void assetChoice()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        QJsonArray assets;
        for (const QString& name : names)
            assets.append(asset(name));
        const auto info = UpdateService::parseRelease(bytes(release("v1.2.4", "https://pages.example/r")), "1.2.3");
        QVERIFY(info);
        // The same release is parsed again with the assets added. The page and both versions must
        // come out as given, whichever asset is chosen.
        const auto withAssets = UpdateService::parseRelease(bytes(release("v1.2.4", "https://pages.example/r", assets)), "1.2.3");
        QVERIFY(withAssets);
        QCOMPARE(withAssets->hasAsset, !chosen.isEmpty());
        // downloadUrl is filled in either way: with the asset's link, or with the release page
        // when no asset qualifies. hasAsset tells the two apart.
        QCOMPARE(withAssets->downloadUrl, chosen.isEmpty() ? "https://pages.example/r" : "https://files.example/" + chosen);
        QCOMPARE(withAssets->releaseUrl, "https://pages.example/r");
        QCOMPARE(withAssets->latestVersion, "1.2.4");
        QCOMPARE(withAssets->currentVersion, "1.2.3");
    }

    // Ages are cut down to whole days: 0 is "Hoy", 1 is "Ayer", 2 to 6 are counted in days, 7 to
    // 29 in whole weeks, and from 30 on the date itself is shown.
    void formattedDate_data()
    {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 h") << 20 * kHourMs << "Hoy";
        // A day and a half is cut to one day, not rounded up to two.
        QTest::newRow("36 h") << 36 * kHourMs << "Ayer";
        QTest::newRow("3 d") << 3 * kDayMs << "Hace 3 días";
        QTest::newRow("6 d") << 6 * kDayMs + kHourMs << "Hace 6 días";
        QTest::newRow("7 d") << 7 * kDayMs << "Hace 1 semana";
        QTest::newRow("10 d") << 10 * kDayMs << "Hace 1 semana";
        // 29 / 7 gives 4 whole weeks; one day later the text switches to the date.
        QTest::newRow("29 d") << 29 * kDayMs << "Hace 4 semanas";
        QTest::newRow("30 d") << 30 * kDayMs << "2026-11-01";
        // A publish date ahead of the clock, as with a clock that runs slow, reads as today rather
        // than as a negative count.
        QTest::newRow("future") << -3 * kDayMs << "Hoy";
    }
    // On the application's clock, as the views read it.
    void formattedDate()
    {
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        ScopeFixture fx;
        // formattedDate() takes no time argument and finds the application's clock through the
        // root scope, so this fixture has to be the root before the call.
        ProviderScope::setRoot(fx.scope.get());
        UpdateInfo info;
        info.publishedAt = QDateTime::fromString("2026-11-01T12:00:00Z", Qt::ISODate);
        fx.clock.setNowMs(info.publishedAt.toMSecsSinceEpoch() + agoMs);
        QCOMPARE(info.formattedDate(), text);
        ProviderScope::setRoot(nullptr);
    }

    // Answers that must yield nothing (and no crash).
    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each damaged row below starts from this complete answer, whose version is far above
        // 1.2.3, so the single change made to it is what must cause the rejection.
        const QJsonObject good = release("v9.0.0", "https://pages.example/r", { asset("setup.exe") });
        auto without = [&](const char* key) {
            QJsonObject o = good;
            o.remove(key);
            return bytes(o);
        };
        // insert() replaces an existing member, so the key keeps its place in the answer and just
        // its value or type changes.
        auto with = [&](const char* key, const QJsonValue& value) {
            QJsonObject o = good;
            o.insert(key, value);
            return bytes(o);
        };
        QTest::newRow("not JSON") << QByteArray("<html>rate limited</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("no tag") << without("tag_name");
        QTest::newRow("no page") << without("html_url");
        QTest::newRow("no date") << without("published_at");
        QTest::newRow("no assets") << without("assets");
        QTest::newRow("tag a number") << with("tag_name", 9);
        QTest::newRow("page null") << with("html_url", QJsonValue::Null);
        // Notes may be missing or null, as notesAbsentOrNull() shows, but a value of another type
        // voids the answer.
        QTest::newRow("notes a number") << with("body", 3);
        QTest::newRow("assets an object") << with("assets", QJsonObject {});
        // One bad entry voids the whole release; it is not skipped in favour of the release page.
        QTest::newRow("asset not an object") << with("assets", QJsonArray { "setup.exe" });
        QTest::newRow("asset without link") << with("assets", QJsonArray { QJsonObject { { "name", "setup.exe" } } });
        QTest::newRow("asset name a number") << with("assets", QJsonArray { QJsonObject { { "name", 1 }, { "browser_download_url", "x" } } });
        QTest::newRow("unparsable date") << with("published_at", "ayer");
        // Unlike the rows before it, this answer is well formed. It fails because a version has to
        // contain digits.
        QTest::newRow("digitless tag") << with("tag_name", "latest");
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!UpdateService::parseRelease(body, "1.2.3"));
    }

    void notesAbsentOrNull_data()
    {
        QTest::addColumn<bool>("nullNotes");
        QTest::newRow("absent") << false;
        QTest::newRow("null") << true;
    }
    // A missing member and an explicit null take different paths through the JSON but must both
    // end in the same placeholder text.
    void notesAbsentOrNull()
    {
        QFETCH(bool, nullNotes);
        QJsonObject o = release("v1.2.4", "https://pages.example/r");
        if (nullNotes)
            o.insert("body", QJsonValue::Null);
        else
            o.remove("body");
        const auto info = UpdateService::parseRelease(bytes(o), "1.2.3");
        QVERIFY(info);
        QCOMPARE(info->releaseNotes, QStringLiteral("Sin notas de la versión"));
    }

    // The notes read without the Markdown marks they are written in.
    void notesReadWithoutMarkdown_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text stays") << "Arreglos varios."
                                          << "Arreglos varios.";
        QTest::newRow("none") << "Sin notas de la versión"
                              << "Sin notas de la versión";
        // Marks disappear and list items get a bullet, while the blank lines between blocks
        // survive. A link keeps its text and loses its address.
        QTest::newRow("heading, list, emphasis, link")
            << "## Novedades\n\n- Uno **nuevo**\n- Dos `código`\n\nMás en [la página](https://ejemplo.es)."
            << "Novedades\n\n• Uno nuevo\n• Dos código\n\nMás en la página.";
        // Numbers carry meaning, so they stay as typed instead of turning into bullets.
        QTest::newRow("numbered list") << "1. Primero\n2. Segundo"
                                       << "1. Primero\n2. Segundo";
        // The inner item keeps its two-space indent, which is what still shows the nesting once
        // the marks are gone.
        QTest::newRow("nested list") << "- Fuera\n  - Dentro"
                                     << "• Fuera\n  • Dentro";
        // The bullet stays in front of the box, and the box character tells done from pending.
        QTest::newRow("task list") << "- [x] Hecho\n- [ ] Pendiente"
                                   << "• ☑ Hecho\n• ☐ Pendiente";
        // Tags in the notes are shown literally and not interpreted as formatting.
        QTest::newRow("HTML is text") << "<b>negrita</b>"
                                      << "<b>negrita</b>";
        QTest::newRow("paragraphs") << "Uno.\n\nDos."
                                    << "Uno.\n\nDos.";
    }
    void notesReadWithoutMarkdown()
    {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QJsonObject o = release("v1.2.4", "https://pages.example/r");
        o.insert("body", body);
        const auto info = UpdateService::parseRelease(bytes(o), "1.2.3");
        QVERIFY(info);
        // The stored notes keep their Markdown; the marks are removed in notesText(), so both
        // forms remain available.
        QCOMPARE(info->releaseNotes, body);
        QCOMPARE(info->notesText(), shown);
    }

    // The root watches the entry: one check 5 s later, with the API's
    // headers; the banner shows the release.
    void firstCheckFiveSecondsAfterStart()
    {
        UpdateFixture u;
        UpdateBannerState banner(*u.fx.scope);
        // Stops one millisecond short of the 5000 ms delay. The 1 ms step further down completes
        // it, which pins the start to the exact moment.
        u.fx.clock.advance(4999);
        // A request sent too early would need real time to reach the server, so the zero count
        // means little without this pause.
        QTest::qWait(100);
        QCOMPARE(u.requests(), 0);
        u.fx.clock.advance(1);
        // Has to come before settle(), which could otherwise find no check running yet and return
        // straight away.
        QVERIFY(u.api.http().waitForRequests(1));
        QVERIFY(u.settle());
        QTRY_VERIFY(banner.available());
        const auto request = u.api.http().requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.github.v3+json"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Murmurline-Updater"));
        // mid(1) drops the leading v, since the stored version carries the number alone.
        QCOMPARE(banner.info().latestVersion, newerTag().mid(1));
        QCOMPARE(banner.info().currentVersion, appVersion());
        QCOMPARE(banner.subtitle(), "Versión " + newerTag().mid(1) + " • " + banner.info().formattedDate());
    }

    // Within a day an automatic check asks nothing; a forced one asks.
    void dailyLimit()
    {
        UpdateFixture u;
        // A failed check uses up the day as well: the 404 answer still stops the automatic check
        // that follows.
        u.status = 404;
        u.notifier().checkForUpdates();
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 1);
        u.fx.clock.advance(UpdateService::kCheckIntervalMs - 1);
        u.notifier().checkForUpdates();
        // Nothing was started, so this returns immediately and the count stays at 1.
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 1);
        u.notifier().checkForUpdates(true);
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 2);
        // The forced check counted: a day from it, not from the first.
        u.fx.clock.advance(UpdateService::kCheckIntervalMs - 1);
        // With an interval of I, the forced check ran at I - 1 and the time is now 2I - 2. Counted
        // from the first check the day would be long over; counted from the forced one it lacks 1
        // ms.
        u.notifier().checkForUpdates();
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 2);
        // Exactly one full interval after the forced check, the next automatic one is allowed.
        u.fx.clock.advance(1);
        u.notifier().checkForUpdates();
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 3);
    }

    // Failures reach nobody: no banner, no error.
    void failuresShowNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << QByteArray("{\"message\":\"Not Found\"}");
        // The empty body is a marker: the test then keeps the fixture's valid release, so the
        // status code is the sole reason to reject it.
        QTest::newRow("500 with a release") << 500 << QByteArray();
        QTest::newRow("bad JSON") << 200 << QByteArray("{\"tag_name\":");
        QTest::newRow("huge body") << 200 << QByteArray(3 * 1024 * 1024, ' ');
        QTest::newRow("digitless tag") << 200 << bytes(release("latest", "https://x.example/"));
        QJsonObject mistyped = release("v99.0.0", "https://x.example/");
        // Version 99 would normally raise the banner, so a hidden banner here comes from the
        // wrongly typed member.
        mistyped.insert("assets", 4);
        QTest::newRow("mistyped member") << 200 << bytes(mistyped);
    }
    void failuresShowNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        UpdateFixture u;
        // Replaces the answer in every row but the one with status 500 and an empty body, which
        // keeps the good release.
        if (!body.isEmpty() || status != 500)
            u.answer = body;
        u.status = status;
        UpdateBannerState banner(*u.fx.scope);
        u.notifier().checkForUpdates(true);
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 1);
        QVERIFY(!banner.available());
        // A failed check leaves the error unset, whereas a failed launch sets it, as launches()
        // checks.
        QVERIFY(!u.notifier().state().error);
    }

    // No answer within 10 s: nothing, and the next check can run.
    void timeOut()
    {
        UpdateFixture u;
        // Holds the answer back so that the check is still waiting when the clock jumps to the
        // limit.
        u.delayMs = 5000;
        u.notifier().checkForUpdates(true);
        // The request has to be under way before the clock moves, so that the jump hits a check
        // already waiting for its answer.
        QVERIFY(u.api.http().waitForRequests(1));
        u.fx.clock.advance(UpdateService::kCheckTimeoutMs);
        QVERIFY(u.settle());
        QVERIFY(!u.notifier().state().updateAvailable);
    }

    // A server whose certificate is not trusted is never believed.
    void untrustedCertificate()
    {
        UpdateFixture u;
        DeploymentSettings settings = deployment();
        settings.set("tls/extra_ca_bundle", QString());
        DeploymentSettings::setInstance(settings);
        u.notifier().checkForUpdates(true);
        QVERIFY(u.settle());
        QVERIFY(!u.notifier().state().updateAvailable);
    }

    // "Cerrar" removes the banner; a forced check brings it back.
    void closeThenForcedCheck()
    {
        UpdateFixture u;
        UpdateBannerState banner(*u.fx.scope);
        u.notifier().checkForUpdates(true);
        QVERIFY(u.settle());
        QVERIFY(banner.available());
        banner.dismiss();
        QVERIFY(!banner.available());
        // An automatic check, so the day's limit holds it back and the dismissed banner must not
        // return by itself.
        u.notifier().checkForUpdates();
        QVERIFY(u.settle());
        QVERIFY(!banner.available()); // within the day: not asked
        support::_checkForUpdates(*u.fx.scope);
        QVERIFY(u.settle());
        QVERIFY(banner.available());
        // One request from the first forced check and one from the menu's; the automatic check
        // between them added none.
        QCOMPARE(u.requests(), 2);
    }

    // Only the release page on the code-hosting host is opened; never an
    // asset, never another host; a refusal is told to the user.
    void launches_data()
    {
        // The fake server's address is known only once the fixture exists, so rows hold a
        // placeholder that the test fills in.
        QTest::addColumn<QString>("page"); // "{base}" stands for the host
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("opened");
        QTest::newRow("release page") << "{base}/orbel/wyrm/releases/tag/v9" << false << true;
        QTest::newRow("refused by the launcher") << "{base}/orbel/wyrm/releases/tag/v9" << true << false;
        // The path looks right, so the host alone is the reason for refusal.
        QTest::newRow("foreign host") << "https://evil.example/orbel/wyrm/releases" << false << false;
        QTest::newRow("http") << "{base}/x" << false << false;
        QTest::newRow("user info") << "{base}/x" << false << false;
        // The bracket of the IPv6 address is never closed, so this cannot be parsed as a URL.
        QTest::newRow("not a URL") << "https://[::1" << false << false;
    }
    void launches()
    {
        QFETCH(QString, page);
        QFETCH(bool, refused);
        QFETCH(bool, opened);
        UpdateFixture u;
        QString address = page.replace("{base}", u.api.baseUrl());
        // These two rows keep the right host and change one thing, the scheme here and the user
        // name below, so a check of the host alone would let them through.
        if (QString(QTest::currentDataTag()) == "http")
            address.replace("https://", "http://");
        if (QString(QTest::currentDataTag()) == "user info")
            address.replace("https://", "https://me@");
        // The installer makes downloadUrl point at files.example. The launch must still go to the
        // release page, which the loop over asked addresses confirms.
        u.answer = bytes(release(newerTag(), address, { asset("setup.exe") }));
        if (refused)
            u.launcher.refused << address;
        UpdateBannerState banner(*u.fx.scope);
        QSignalSpy snack(&banner, &UpdateBannerState::snackBarRequested);
        u.notifier().checkForUpdates(true);
        QVERIFY(u.settle());
        // The page address is not judged when the release arrives; even a foreign one gives a
        // banner, and the refusal comes on download().
        QVERIFY(banner.available());
        QVERIFY(banner.info().hasAsset);
        banner.download();
        QVERIFY(banner.isDownloading());
        banner.download(); // a second press while launching does nothing
        // The launch waits on the manual clock. Until its due timer is fired here, the banner
        // still counts as downloading.
        u.fx.clock.fireDue();
        QVERIFY(!banner.isDownloading());
        QCOMPARE(u.launcher.opened, opened ? QList<QUrl> { QUrl(address) } : QList<QUrl> {});
        // Looks at asked rather than opened, because asked also holds addresses the launcher
        // refused.
        for (const QUrl& asked : u.launcher.asked)
            QVERIFY2(!asked.toString().contains("files.example"), qPrintable(asked.toString()));
        // Also covers the double press: had the second one started its own launch, a failing row
        // would report twice.
        QCOMPARE(snack.count(), opened ? 0 : 1);
        if (!opened) {
            QCOMPARE(snack.first().first().toString(), "No se pudo iniciar la descarga");
            QCOMPARE(u.notifier().state().error.value_or(QString()), QStringLiteral("No se pudo iniciar la descarga"));
        }
        QVERIFY(banner.available()); // stays until closed
    }

    // The chat menu's "cache" and the advanced settings' row force a check
    // and say so on blue for 2 s.
    void forcedFromTheMenus()
    {
        UpdateFixture u;
        ServicesMenuState menu(*u.fx.scope);
        menu.setAdvanced(true);
        QSignalSpy snack(&menu, &ServicesMenuState::snackBarRequested);
        menu.choose("checkUpdates");
        menu.closed();
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), "Comprobando actualizaciones...");
        QCOMPARE(snack.first().at(1).toInt(), 2000);
        // Compared as colours, so the spelling of the string, such as the case of its hex digits,
        // does not matter.
        QCOMPARE(QColor(snack.first().at(3).toString()), QColor("#2196F3"));
        QVERIFY(u.settle());
        QCOMPARE(u.requests(), 1);
        QVERIFY(u.notifier().state().updateAvailable);
    }

    void versionIsCompiledIn()
    {
        // newerTag() relies on this shape: it takes the text before the first dot and adds one, so
        // 1.4.2 would give v2.0.0. A prefix on the major number would break that sum.
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(appVersion()).hasMatch());
        QVERIFY(QRegularExpression("^\\d+$").match(appBuildNumber()).hasMatch());
        QCOMPARE(appVersionWithBuild(), appVersion() + "+" + appBuildNumber());
        QCOMPARE(UpdateService::getCurrentVersion(), appVersion());
    }
};

WL_TEST_MAIN(TstUpdateCheck)
#include "tst_update_check.moc"
