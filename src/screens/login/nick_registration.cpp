/*
 * Validates a nick, password and optional e-mail, posts them as a URL-encoded form and turns the
 * reply into one Result with a text to show. submit() runs check() first, builds the body with
 * requestBody(), and its finished handler either words a connection problem itself or hands status
 * and body to judgeAnswer(). Raw input is trimmed separately in check(), requestBody() and
 * submit(), so a change to that rule has to be made in all three. _busy covers the time from the
 * post until just before the callback and keeps requests from overlapping.
 */
#include "screens/login/nick_registration.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/time_source.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

bool isNickChar(QChar c)
{
    // The ranges are spelled out to stay within ASCII; QChar::isLetterOrNumber() would also let
    // "ñ" through.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// The first `max` characters and "..." when the text is longer; a surrogate
// pair is never split.
QString cutText(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    // With max 200, a high surrogate at index 199 has its other half at 200, so the cut moves back
    // to 199. max must be at least 1, and the dots come on top of it: up to 203 characters.
    int end = max;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("...");
}

// encodeURIComponent: everything but the unreserved marks is escaped.
QByteArray uriComponent(const QString& text)
{
    // The second argument lists marks Qt would escape but encodeURIComponent leaves alone. "a b&c"
    // becomes "a%20b%26c", so a typed "&" or "=" cannot start another form field.
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!'()*"));
}

QString connectionReason(QNetworkReply::NetworkError error, const QString& fallback)
{
    // Errors without a wording here get the fallback, which submit() fills with Qt's own
    // errorString().
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("conexión rechazada");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("servidor no encontrado");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("tiempo de espera agotado");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("error SSL/TLS");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("el servidor cerró la conexión");
    default:
        return fallback;
    }
}

} // namespace

NickRegistration::NickRegistration(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

QString NickRegistration::check(const QString& nick, const QString& password, const QString& email)
{
    const QString n = nick.trimmed();
    const QString p = password.trimmed();
    const QString e = email.trimmed();
    if (n.isEmpty() || p.isEmpty())
        return QStringLiteral("Completa nickname y contraseña.");
    if (n.size() < kMinNickLength || n.size() > kMaxNickLength)
        return QStringLiteral("El nick debe tener entre 3 y 31 caracteres.");
    // all_of is true for an empty range, so this relies on the emptiness check above.
    if (!std::all_of(n.cbegin(), n.cend(), isNickChar))
        return QStringLiteral("El nick solo puede contener letras, números y guiones bajos.");
    if (p.size() < kMinPasswordLength)
        return QStringLiteral("La contraseña debe tener al menos 5 caracteres.");
    // Case is ignored: nick "Maria" with password "mARIA" is refused.
    if (p.compare(n, Qt::CaseInsensitive) == 0)
        return QStringLiteral("La contraseña no puede ser igual al nick.");
    static const QRegularExpression emailForm(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (!e.isEmpty() && !emailForm.match(e).hasMatch())
        return QStringLiteral("Introduce un email válido.");
    return QString();
}

QByteArray NickRegistration::requestBody(const QString& nick, const QString& password, const QString& email)
{
    // Trimmed as in check(), so the password sent is the one whose length was measured.
    QByteArray body = "username=" + uriComponent(nick.trimmed()) + "&password=" + uriComponent(password.trimmed());
    const QString e = email.trimmed();
    if (!e.isEmpty())
        body += "&email=" + uriComponent(e);
    return body;
}

QString NickRegistration::successText(const QString& nick)
{
    return QStringLiteral("¡Nick \"") + nick + QStringLiteral("\" registrado! Ahora puedes usarlo al conectar.");
}

NickRegistration::Result NickRegistration::judgeAnswer(int status, const QByteArray& body, const QString& nick)
{
    const QString text = QString::fromUtf8(body);
    // Tested before any word is looked for, so a 404 page that mentions "registered" is still a
    // failure.
    if (status < 200 || status > 299)
        return { false,
                 QStringLiteral("Error HTTP ") + QString::number(status) + QStringLiteral(": ")
                     + cutText(text, kMaxShownAnswerChars) };
    // Only the matching uses the lowercased copy; the text shown on failure is cut from the
    // original.
    const QString lower = text.toLower();
    for (const char* word : { "success", "registered", "registrado", "confirm" })
        if (lower.contains(QLatin1String(word)))
            return { true, successText(nick) };
    if (lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("already exists")))
        return { false, cutText(text, kMaxShownAnswerChars) };
    return { true, successText(nick) };
}

bool NickRegistration::submit(const QString& nick, const QString& password, const QString& email, QObject* context,
                              std::function<void(const Result&)> done)
{
    // Both refusals return a bare false, so a caller that wants the reason has to ask check()
    // itself.
    if (_busy || !check(nick, password, email).isEmpty())
        return false;
    // Kept for the finished handler, so the success text names the nick as it was posted.
    const QString registeredNick = nick.trimmed();
    QUrl url(deployment().nickRegistrationHost() + kPath);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration conf = trustedTlsConfiguration();
        request.setSslConfiguration(conf);
    }
    if (!_network)
        _network = new QNetworkAccessManager(this);
    QNetworkReply* reply = _network->post(request, requestBody(nick, password, email));
    _setBusy(true);

    // Both limits end the request through abort(), which leaves the same cancelled error, so these
    // flags record the cause. Each is set before its abort() call because abort() emits finished
    // at once and that handler reads them.
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        // Exactly 1,048,576 bytes still pass; one more aborts. The flag prevents a second abort.
        if (received > kMaxAnswerBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    _time.singleShot(kRequestTimeoutMs, reply, [guard, timedOut] {
        // The timer is not cancelled when an answer arrives, so it must do nothing for a reply
        // that is finished or already deleted.
        if (guard && guard->isRunning()) {
            *timedOut = true;
            guard->abort();
        }
    });
    // A destroyed context and one that was not given both read as null here; hasContext tells them
    // apart.
    QPointer<QObject> receiver(context);
    const bool hasContext = context != nullptr;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, timedOut, tooLarge, receiver, hasContext, registeredNick, done = std::move(done)] {
                // Deferred because this runs inside the reply's own signal; the reply stays
                // readable for the rest of the handler.
                reply->deleteLater();
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                Result result;
                // The limits come before the status: an aborted reply may already have its
                // headers, and a 200 with half a body would otherwise be judged as an answer.
                if (*timedOut) {
                    result.message = QStringLiteral("Error de conexión: tiempo de espera agotado");
                } else if (*tooLarge || reply->bytesAvailable() > kMaxAnswerBytes) {
                    result.message = QStringLiteral("Error de conexión: respuesta demasiado grande");
                } else if (status.isValid() && status.toInt() > 0) {
                    // An HTTP error status still carries the server's page.
                    result = judgeAnswer(status.toInt(), reply->readAll(), registeredNick);
                } else {
                    result.message = QStringLiteral("Error de conexión: ")
                        + connectionReason(reply->error(), reply->errorString());
                }
                // Cleared before the callback, so done can call submit() again straight away.
                _setBusy(false);
                if ((receiver || !hasContext) && done)
                    done(result);
            });
    return true;
}

void NickRegistration::_setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged();
}
