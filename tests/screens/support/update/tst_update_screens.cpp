// The update banner and dialog as a person sees them over the chat screen,
// in a real X window, with the code-hosting API on a local HTTPS server:
// the banner, the dialog with and without notes, and a launch under way.

#include "../../../qml/shot_case.h"
#include "fake_network_web_api.h"
#include "providers/update_provider.h"
#include "recording_url_launcher.h"
#include "services/network_http.h"
#include "services/update_service.h"
#include "test_ca.h"
#include "test_main.h"
#include "utils/app_version.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>

// Runs one scripted update story per theme, with the HTTPS and IRC servers local and time taken
// from the fixture's clock. The release JSON goes from the fake API through a check on the
// notifier into the banner, then the dialog, and the launched address ends up in a recording
// launcher. Settings have to point at the fake API before the chat opens and the notifier is read.
// The steps build on each other: the launch count and the state of the banner carry over from one
// to the next.
class TstUpdateScreens : public ShotCase {
    Q_OBJECT

private slots:
    void update_data() { themeRows({ "Oscuro", "Claro" }); }
    void update()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        UpdateService::resetLastCheck();
        // Not passed to anything: constructing it is enough for launched addresses to land in its
        // opened list. A new one for each theme row starts the counts below at zero.
        RecordingUrlLauncher launcher;
        const QString page = api.baseUrl() + "/orbel/wyrm/releases/tag/v9.1.0";
        // The date is three days before the fixture's clock, not the real one, so the dialog's
        // "Hace 3 días" holds whenever the test runs.
        QJsonObject release {
            { "tag_name", "v9.1.0" },
            { "html_url", page },
            { "body", "Novedades:\n- Avisos de nuevas versiones.\n- Arreglos en la lista de canales.\n"
                      "- El diálogo de actualización muestra estas notas con saltos de línea." },
            { "published_at", QDateTime::fromMSecsSinceEpoch(_fx->clock.nowMs() - 3LL * 24 * 3600 * 1000, Qt::UTC).toString(Qt::ISODate) },
            { "assets", QJsonArray { QJsonObject { { "name", "setup.exe" }, { "browser_download_url", "https://files.example/setup.exe" } } } },
        };
        QByteArray answer = QJsonDocument(release).toJson(QJsonDocument::Compact);
        // The handler captures answer by reference, so assigning new bytes to it later changes the
        // next response without a new route.
        api.http().route("GET", "/repos/orbel/wyrm/releases/latest",
                         [&answer](const FakeHttpServer::Request&) { return FakeHttpServer::Response::json(answer); });

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        // After the connect, which points the deployment at the IRC server.
        DeploymentSettings settings = deployment();
        QVERIFY(settings.set("hosts/code_hosting_api", api.baseUrl()));
        QVERIFY(settings.set("hosts/code_hosting", api.baseUrl()));
        QVERIFY(settings.set("updates/owner", "orbel"));
        QVERIFY(settings.set("updates/repository", "wyrm"));
        // The API's certificate comes from the test CA, which HTTPS requests have to trust for the
        // check to succeed.
        QVERIFY(settings.set("tls/extra_ca_bundle", TestCa::instance().caCertPath()));
        DeploymentSettings::setInstance(settings);
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        UpdateNotifier& notifier = _fx->scope->read(updateProvider);
        // With no banner before the check, its later appearance can only come from the check.
        QVERIFY(!shown("updateBannerDetails"));

        notifier.checkForUpdates(true);
        QTRY_VERIFY(shown("updateBannerDetails"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("update-banner"), theme)(QStringLiteral("available"));

        // "Ver detalles": the release's details with its notes.
        QVERIFY(click("updateBannerDetails"));
        QTRY_VERIFY(opened(s, QStringLiteral("updateDialog")));
        QTRY_VERIFY(shown("updateDialogNotes"));
        // The tag "v9.1.0" is displayed without its leading "v".
        QCOMPARE(item("updateDialogLatest")->property("text").toString(), "9.1.0");
        QCOMPARE(item("updateDialogCurrent")->property("text").toString(), appVersion());
        QCOMPARE(item("updateDialogDate")->property("text").toString(), QStringLiteral("Publicado Hace 3 días"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("update-dialog"), theme)(QStringLiteral("notes"));

        // A launch under way: only the spinner beside "Más tarde".
        notifier.downloadAndInstall();
        QTRY_VERIFY(shown("updateDialogSpinner"));
        QVERIFY(!shown("updateDialogDownload"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("update-dialog"), theme)(QStringLiteral("launching"));
        QVERIFY(click("updateDialogLater"));
        QTRY_VERIFY(!shown("updateDialogNotes"));
        QTRY_VERIFY(shown("updateBannerSpinner"));
        QVERIFY(!shown("updateBannerDetails"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("update-banner"), theme)(QStringLiteral("launching"));
        // The launching state lasts until the clock's due timers run, which leaves time to capture
        // the spinner in both dialog and banner.
        _fx->clock.fireDue();
        QTRY_VERIFY(shown("updateBannerDetails"));
        // Comparing the whole list proves exactly one launch, and that it went to the release page
        // although the release also lists setup.exe.
        QCOMPARE(launcher.opened, QList<QUrl> { QUrl(page) });

        // "Cerrar", then a release without notes found by a forced check.
        QVERIFY(click("updateBannerClose"));
        // Waiting for the banner to go matters: otherwise the wait after the next check could pass
        // on the old one.
        QTRY_VERIFY(!shown("updateBannerDetails"));
        release.remove("body");
        answer = QJsonDocument(release).toJson(QJsonDocument::Compact);
        notifier.checkForUpdates(true);
        QTRY_VERIFY(shown("updateBannerDetails"));
        QVERIFY(click("updateBannerDetails"));
        QTRY_VERIFY(shown("updateDialogNotes"));
        QCOMPARE(item("updateDialogNotes")->property("text").toString(), QStringLiteral("Sin notas de la versión"));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("update-dialog"), theme)(QStringLiteral("no-notes"));

        // "Descargar actualización" closes the dialog, then opens the page.
        QVERIFY(click("updateDialogDownload"));
        QTRY_VERIFY(!shown("updateDialogNotes"));
        _fx->clock.fireDue();
        // One address from downloadAndInstall above plus one from this button makes two.
        QTRY_COMPARE(launcher.opened.size(), 2);
        QCOMPARE(launcher.opened.last(), QUrl(page));
    }
};

WL_SHOTS_MAIN(TstUpdateScreens)
#include "tst_update_screens.moc"
