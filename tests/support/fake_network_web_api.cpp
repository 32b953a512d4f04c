/*
 * Registers every endpoint on one HTTPS server and sends each request through _answer(), which
 * picks a test's handler or _defaultAnswer() and then applies the delay. Uploads pass through
 * _store() into _pictures, the same hash table that setAvatar() fills and the proxy branch reads.
 * Handlers, delays and pictures are looked up as each request is answered, so a test can change
 * them while the server runs. The constructor swaps the process-wide deployment settings and the
 * destructor swaps them back, so overlapping instances must be destroyed in reverse order of
 * construction.
 */
#include "fake_network_web_api.h"

#include "test_ca.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QTest>

namespace {

// One route is registered per entry, so an endpoint left out here gets the server's 404 even when
// pathOf() and _defaultAnswer() know it.
const FakeNetworkWebApi::Endpoint kEndpoints[] = {
    FakeNetworkWebApi::AvatarProxy,
    FakeNetworkWebApi::DefaultAvatar,
    FakeNetworkWebApi::DefaultAvatarUpload,
    FakeNetworkWebApi::AvatarUpload,
    FakeNetworkWebApi::ErrorReport,
    FakeNetworkWebApi::RadioNowPlaying,
    FakeNetworkWebApi::RadioStationsList,
};

// Judges by the leading bytes alone; whatever is neither GIF nor JPEG, empty data included, is
// labelled PNG.
QByteArray contentTypeOf(const QByteArray& bytes)
{
    if (bytes.startsWith("GIF8"))
        return "image/gif";
    if (bytes.startsWith("\xFF\xD8"))
        return "image/jpeg";
    return "image/png";
}

} // namespace

// A step that fails sets _error and returns with _ready still false. The settings are installed
// last, so a failed construction leaves the process's settings as they were.
FakeNetworkWebApi::FakeNetworkWebApi(QObject* parent)
    : QObject(parent)
{
    if (!TestCa::instance().isValid()) {
        _error = QStringLiteral("test CA: ") + TestCa::instance().errorString();
        return;
    }
    if (!_http.listen(FakeHttpServer::Mode::Https)) {
        _error = QStringLiteral("HTTPS server: ") + _http.errorString();
        return;
    }
    // The "*" method lets a wrong method reach _defaultAnswer(), which answers 405 instead of the
    // server's 404. The endpoint is captured by value because the lambda outlives the loop.
    for (const Endpoint endpoint : kEndpoints)
        _http.route("*", pathOf(endpoint), [this, endpoint](const Request& r) { return _answer(endpoint, r); });

    _previous = DeploymentSettings::instance();
    // Edits a copy, so settings not named below keep their current values.
    DeploymentSettings settings = *_previous;
    if (!settings.set(QStringLiteral("hosts/web"), baseUrl()) || !settings.set(QStringLiteral("hosts/avatar"), baseUrl())
        || !settings.set(QStringLiteral("hosts/radio"), baseUrl())
        || !settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath())) {
        _error = QStringLiteral("the deployment refused ") + baseUrl();
        // Emptied so that the destructor does not reinstall settings that were never replaced.
        _previous.reset();
        return;
    }
    DeploymentSettings::setInstance(settings);
    _ready = true;
}

FakeNetworkWebApi::~FakeNetworkWebApi()
{
    if (_previous)
        DeploymentSettings::setInstance(*_previous);
}

QString FakeNetworkWebApi::pathOf(Endpoint endpoint)
{
    switch (endpoint) {
    case AvatarProxy:
        return QStringLiteral("/api/avatar_image_proxy.php");
    case DefaultAvatar:
        return QStringLiteral("/generate-default-avatar.php");
    case DefaultAvatarUpload:
        return QStringLiteral("/upload-default-avatar.php");
    case AvatarUpload:
        return QStringLiteral("/api/avatar_upload_proxy.php");
    case ErrorReport:
        return QStringLiteral("/api/report_error.php");
    case RadioNowPlaying:
        return QStringLiteral("/api/nowplaying/tessaly_radio");
    case RadioStationsList:
        return QStringLiteral("/static/plugins/stations.json");
    }
    // Reached only by a value outside the enum; with no default label, compilers can warn when a
    // new enumerator has no case.
    return {};
}

QString FakeNetworkWebApi::hashOf(const QString& nick)
{
    // "Ana" and " Ana " share one key, but "ana" gets another because case is kept. A blank nick
    // yields an empty string rather than the MD5 of nothing.
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Md5).toHex());
}

void FakeNetworkWebApi::setAvatar(const QString& nick, const QByteArray& bytes, bool announced)
{
    _pictures.insert(hashOf(nick), Picture { bytes, announced });
}

void FakeNetworkWebApi::removeAvatar(const QString& nick)
{
    _pictures.remove(hashOf(nick));
}

std::optional<QByteArray> FakeNetworkWebApi::avatarOf(const QString& nick) const
{
    const auto it = _pictures.constFind(hashOf(nick));
    // An empty optional means no picture is stored, while a picture set with no bytes comes back
    // as a present but empty array.
    return it == _pictures.cend() ? std::nullopt : std::optional<QByteArray>(it->bytes);
}

void FakeNetworkWebApi::setDefaultAvatar(const QString& nick, const QByteArray& png)
{
    _defaults.insert(nick, png);
}

QByteArray FakeNetworkWebApi::generatedPicture(const QString& nick)
{
    // A 16 × 16 square in a colour of the nick: tells nicks apart on screen.
    const QByteArray digest = QCryptographicHash::hash(nick.toUtf8(), QCryptographicHash::Md5);
    QImage image(16, 16, QImage::Format_ARGB32);
    // The casts matter where char is signed: a digest byte of 0xC8 would otherwise arrive as -56
    // instead of 200, outside QColor's 0 to 255 range.
    image.fill(QColor(quint8(digest[0]), quint8(digest[1]), quint8(digest[2])));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void FakeNetworkWebApi::setHandler(Endpoint endpoint, Handler handler)
{
    // An empty handler is removed rather than stored, since _answer() calls whatever it finds and
    // calling an empty std::function throws.
    if (handler)
        _handlers.insert(endpoint, std::move(handler));
    else
        _handlers.remove(endpoint);
}

void FakeNetworkWebApi::setDelay(Endpoint endpoint, int ms)
{
    // Kept apart from the handlers, so a delay survives setHandler(), fail() and answerJson();
    // setting 0 ends it.
    _delays.insert(endpoint, ms);
}

void FakeNetworkWebApi::fail(Endpoint endpoint, int status, const QByteArray& body)
{
    setHandler(endpoint, [status, body](const Request&) { return Response::text(body, status); });
}

void FakeNetworkWebApi::answerJson(Endpoint endpoint, const QByteArray& body)
{
    setHandler(endpoint, [body](const Request&) { return Response::json(body); });
}

QList<FakeNetworkWebApi::Request> FakeNetworkWebApi::requests(Endpoint endpoint, const QByteArray& method) const
{
    QList<Request> out;
    const QString path = pathOf(endpoint);
    for (const Request& r : _http.requests())
        if (r.path == path && (method.isEmpty() || r.method == method))
            out << r;
    return out;
}

int FakeNetworkWebApi::count(Endpoint endpoint, const QByteArray& method) const
{
    return int(requests(endpoint, method).size());
}

bool FakeNetworkWebApi::waitFor(Endpoint endpoint, int n, const QByteArray& method, int timeoutMs)
{
    // qWaitFor() runs the event loop between checks, which lets a server in the same thread
    // receive the requests. The count covers everything since the last clearRequests(), so
    // requests made before this call also satisfy it.
    return QTest::qWaitFor([&] { return count(endpoint, method) >= n; }, timeoutMs);
}

FakeNetworkWebApi::Response FakeNetworkWebApi::_answer(Endpoint endpoint, const Request& request)
{
    const auto handler = _handlers.constFind(endpoint);
    // A handler replaces the default entirely: with one set on an upload endpoint, _store() is not
    // run and no picture is saved.
    Response response = handler != _handlers.cend() ? (*handler)(request) : _defaultAnswer(endpoint, request);
    // The longer delay wins and they are not added: a handler's 200 ms with setDelay() at 500
    // gives 500. An endpoint without an entry counts as 0.
    response.delayMs = std::max(response.delayMs, _delays.value(endpoint));
    return response;
}

FakeNetworkWebApi::Response FakeNetworkWebApi::_defaultAnswer(Endpoint endpoint, const Request& request)
{
    switch (endpoint) {
    case AvatarProxy: {
        if (request.method != "HEAD" && request.method != "GET")
            return Response::empty(405);
        const auto it = _pictures.constFind(request.query.queryItemValue(QStringLiteral("hash")));
        if (it == _pictures.cend())
            return Response::empty(404);
        Response r = Response::bytes(it->bytes, contentTypeOf(it->bytes));
        if (it->announced)
            r.headers.append(qMakePair(QByteArray("x-avatar-exists"), QByteArray("true")));
        return r;
    }
    case DefaultAvatar: {
        if (request.method != "GET")
            return Response::empty(405);
        // Full decoding is needed because the default form keeps some escapes, such as "%25", and
        // the nick would then miss its exact key in _defaults.
        const QString nick = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        if (nick.isEmpty())
            return Response::empty(400);
        return Response::bytes(_defaults.value(nick, generatedPicture(nick)), "image/png");
    }
    case DefaultAvatarUpload:
        return request.method == "POST" ? _store(request) : Response::empty(405);
    case AvatarUpload: {
        if (request.method != "POST")
            return Response::empty(405);
        // A refusal from _store() is passed on unchanged; on success its plain "ok" gives way to
        // the JSON this endpoint returns.
        Response stored = _store(request);
        if (stored.status != 200)
            return stored;
        return Response::json(R"({"success":true,"message":"Avatar subido"})");
    }
    case ErrorReport:
        return request.method == "POST" ? Response::json(R"({"success":true})") : Response::empty(405);
    case RadioNowPlaying:
        if (request.method != "GET")
            return Response::empty(405);
        return Response::json(R"({"now_playing":{"song":{"text":"","artist":"","title":""}},)"
                              R"("live":{"is_live":false,"streamer_name":""}})");
    case RadioStationsList:
        return request.method == "GET" ? Response::json("[]") : Response::empty(405);
    }
    return Response::empty(404);
}

// Takes "hash" only from a plain field and "avatar" only from a part with a file name, so a file
// part called "hash" is ignored. If a part is repeated, the last one wins.
FakeNetworkWebApi::Response FakeNetworkWebApi::_store(const Request& request)
{
    QString hash;
    std::optional<QByteArray> file;
    for (const FakeHttpServer::MultipartPart& part : request.multipart()) {
        if (part.name == QLatin1String("hash") && part.fileName.isEmpty())
            hash = QString::fromUtf8(part.data);
        else if (part.name == QLatin1String("avatar") && !part.fileName.isEmpty())
            file = part.data;
    }
    // Checked before _pictures is touched, so a refused upload leaves the earlier picture in
    // place. A body that is not multipart has no parts and ends here too.
    if (hash.isEmpty() || !file || file->isEmpty())
        return Response::text("falta el archivo", 400);
    // The key is the hash as sent, so avatarOf() finds the upload only if the client formed it as
    // hashOf() does. An upload also turns an unannounced picture into an announced one.
    _pictures.insert(hash, Picture { *file, true });
    return Response::text("ok");
}
