#pragma once

// The network's web API on a local HTTPS server (FakeHttpServer with
// TestCa's certificate): the avatar proxy, the default-avatar generator and
// its upload, the avatar upload, the error report, and the radio's
// now-playing API and stations list. Made, it listens and points the
// process's deployment settings at itself (web host, avatar host, radio
// host and the test CA as extra bundle); destroyed, it puts the earlier
// settings back.
//
//     FakeNetworkWebApi api;
//     QVERIFY2(api.isReady(), qPrintable(api.errorString()));
//     api.setAvatar("Ana", gifBytes);              // Ana has an uploaded GIF
//     api.setDefaultAvatar("Bea", pngBytes);       // what the generator makes
//     ... code under test asks https://<api.baseUrl()>/... ...
//     QVERIFY(api.waitFor(FakeNetworkWebApi::AvatarProxy, 1));
//     QCOMPARE(api.count(FakeNetworkWebApi::AvatarProxy, "HEAD"), 1);
//
// What it answers by default:
// - proxy (HEAD or GET, "hash" names the picture): 200 with the picture's
//   type and "x-avatar-exists: true" (unless the picture was set
//   unannounced), GET with the bytes; 404 for a hash without a picture;
// - generator ("username"): 200 with the nick's default picture (a small
//   PNG made from the nick unless one was set);
// - default-avatar upload and avatar upload: store the file part as the
//   picture of the form's "hash" (so the proxy serves it from then on) and
//   answer 200 (the avatar upload with {"success":true,"message":...});
// - error report: {"success":true};
// - now-playing: nothing live, no song; stations list: an empty array.
// Any endpoint's answer can be replaced, delayed or failed.

#include "fake_http_server.h"

#include "config/deployment_settings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class FakeNetworkWebApi : public QObject {
    Q_OBJECT
public:
    enum Endpoint {
        AvatarProxy,         // HEAD/GET /api/avatar_image_proxy.php (web host)
        DefaultAvatar,       // GET /generate-default-avatar.php (avatar host)
        DefaultAvatarUpload, // POST /upload-default-avatar.php (avatar host)
        AvatarUpload,        // POST /api/avatar_upload_proxy.php (web host)
        ErrorReport,         // POST /api/report_error.php (web host)
        RadioNowPlaying,     // GET /api/nowplaying/tessaly_radio (radio host)
        RadioStationsList,   // GET /static/plugins/stations.json (web host)
    };
    using Request = FakeHttpServer::Request;
    using Response = FakeHttpServer::Response;
    using Handler = FakeHttpServer::Handler;

    explicit FakeNetworkWebApi(QObject* parent = nullptr);
    ~FakeNetworkWebApi() override;

    // False when the CA or the server could not be made (see errorString()).
    bool isReady() const { return _ready; }
    QString errorString() const { return _error; }
    // "https://127.x.y.z:port": every host.
    QString baseUrl() const { return _http.baseUrl(); }
    FakeHttpServer& http() { return _http; }

    // The path of an endpoint.
    static QString pathOf(Endpoint endpoint);
    // The avatar key of a nick, as clients form it (MD5 of the trimmed nick).
    static QString hashOf(const QString& nick);

    // The nick's uploaded picture; `announced` false answers 200 without
    // "x-avatar-exists" (a host that serves something but no avatar).
    void setAvatar(const QString& nick, const QByteArray& bytes, bool announced = true);
    void removeAvatar(const QString& nick);
    // The stored picture of a nick (uploads land here); none when absent.
    std::optional<QByteArray> avatarOf(const QString& nick) const;

    // What the generator answers for a nick (exact spelling).
    void setDefaultAvatar(const QString& nick, const QByteArray& png);
    // The picture the generator makes for a nick unless one was set.
    static QByteArray generatedPicture(const QString& nick);

    // Replaces an endpoint's answer (none: back to the default).
    void setHandler(Endpoint endpoint, Handler handler);
    // Every answer of the endpoint comes `ms` late (real time).
    void setDelay(Endpoint endpoint, int ms);
    // The endpoint answers `status` with `body` from now on.
    void fail(Endpoint endpoint, int status, const QByteArray& body = {});
    // The endpoint answers 200 with this JSON from now on.
    void answerJson(Endpoint endpoint, const QByteArray& body);

    // Requests of an endpoint (of one method when given), in order.
    QList<Request> requests(Endpoint endpoint, const QByteArray& method = {}) const;
    int count(Endpoint endpoint, const QByteArray& method = {}) const;
    // Until at least `n` requests of the endpoint arrived.
    bool waitFor(Endpoint endpoint, int n, const QByteArray& method = {}, int timeoutMs = 10000);
    void clearRequests() { _http.clearRequests(); }

private:
    struct Picture {
        QByteArray bytes;
        bool announced = true;
    };
    Response _answer(Endpoint endpoint, const Request& request);
    Response _defaultAnswer(Endpoint endpoint, const Request& request);
    Response _store(const Request& request);

    FakeHttpServer _http;
    bool _ready = false;
    QString _error;
    std::optional<DeploymentSettings> _previous;
    QHash<QString, Picture> _pictures;    // by hash
    QHash<QString, QByteArray> _defaults; // by nick
    QHash<int, Handler> _handlers;        // by endpoint
    QHash<int, int> _delays;              // by endpoint
};
