/*
 * Fetches the radio status with one GET and turns the outcome into either a status or a Spanish
 * error text. fetchStatus sends the request and handles the transport outcomes; a 200 answer goes
 * on to _readBody, which parses the JSON and checks it. Both fill the same pair of locals, handed
 * to the callback at a single point.
 */
#include "services/tessaly_radio_api_service.h"

#include "config/deployment_settings.h"
#include "services/network_http.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

void DirudozEvuzeApiService::_readBody(const QByteArray& body, std::optional<DirudozEvuzeStatus>& status, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("Respuesta de estado de radio no válida");
        return;
    }
    QString why;
    // fromJson explains a rejected object through why, which becomes the caller's error text.
    std::optional<DirudozEvuzeStatus> parsed = DirudozEvuzeStatus::fromJson(document.object(), &why);
    if (!parsed) {
        error = why;
        return;
    }
    // A well-formed reply can still report a failure; its status is then withheld so that the
    // caller gets the error alone.
    if (!parsed->ok()) {
        error = parsed->serverError().value_or(kUnavailable);
        return;
    }
    // The only place that sets status, reached after all checks, so status and error are not both
    // filled.
    status = std::move(parsed);
}

void DirudozEvuzeApiService::fetchStatus(QObject* context, Done done) const
{
    NetworkHttp::Request request;
    request.url = QUrl(deployment().webHost() + kPath);
    request.timeoutMs = kTimeoutMs;
    request.maxBytes = kMaxBytes;
    NetworkHttp::instance().send(request, context, [done = std::move(done)](const NetworkHttp::Response& response) {
        std::optional<DirudozEvuzeStatus> status;
        QString error;
        switch (response.outcome) {
        case NetworkHttp::Outcome::Answered:
            if (response.status != 200)
                error = QStringLiteral("HTTP ") + QString::number(response.status);
            else
                _readBody(response.body, status, error);
            break;
        case NetworkHttp::Outcome::TimedOut:
            error = QStringLiteral("El estado de radio no respondió a tiempo");
            break;
        case NetworkHttp::Outcome::TooLarge:
            error = QStringLiteral("Respuesta de estado de radio demasiado grande");
            break;
        case NetworkHttp::Outcome::Refused:
            error = QStringLiteral("Dirección del estado de radio no válida");
            break;
        case NetworkHttp::Outcome::Failed:
            error = QStringLiteral("No se pudo conectar con el estado de radio");
            break;
        }
        // Each outcome ends here, so the callback runs once per response.
        done(status, error);
    });
}
