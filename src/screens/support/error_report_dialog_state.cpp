/*
 * Holds an error report form from editing to the server's answer. Setters store the input and
 * signal changes, and the machine's facts are filled in by a queued call after construction.
 * Submitting checks the fields, masks secrets in them, builds a JSON body and posts it; the answer
 * either ends the dialog's work or puts an error on the form and allows another try. A closed
 * flag, never reset, stops later submissions and makes late results be ignored.
 */
#include "screens/support/error_report_dialog_state.h"

#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/network_http.h"
#include "services/network_web_api.h"
#include "utils/app_version.h"
#include "utils/ordered_json.h"
#include "utils/service_secrets.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtMath>

DeviceFacts DeviceFacts::detect()
{
    return DeviceFacts {
        QStringLiteral("Linux"),
        // With the build number, so a report names the exact build.
        appVersionWithBuild(),
        QStringLiteral("PC"),
        QSysInfo::prettyProductName(),
    };
}

ErrorReportDialogState::ErrorReportDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // Found after the dialog is up, as the facts may take a moment on some
    // systems; the form works before they arrive.
    QPointer<ErrorReportDialogState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->_detectDeviceInfo();
        },
        Qt::QueuedConnection);
    // shownNick() reads this provider, so a nick change must be passed on for the facts box to
    // follow it.
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this, &ErrorReportDialogState::changed);
}

// Two signals, because nick notifies through nickChanged while shownNick, which may fall back to
// this value, notifies through changed.
void ErrorReportDialogState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    emit nickChanged();
    emit changed();
}

// A value outside severityValues() is ignored without a signal, so the previous choice stands and
// the report can only carry a listed one.
void ErrorReportDialogState::setSeverity(const QString& value)
{
    if (value == _severity || !severityValues().contains(value))
        return;
    _severity = value;
    emit changed();
}

void ErrorReportDialogState::setReproducible(const QString& value)
{
    if (value == _reproducible || !reproducibleValues().contains(value))
        return;
    _reproducible = value;
    emit changed();
}

void ErrorReportDialogState::setDescription(const QString& text)
{
    if (text == _description)
        return;
    _description = text;
    emit textsChanged();
}

void ErrorReportDialogState::setSteps(const QString& text)
{
    if (text == _steps)
        return;
    _steps = text;
    emit textsChanged();
}

void ErrorReportDialogState::setEmail(const QString& text)
{
    if (text == _email)
        return;
    _email = text;
    emit textsChanged();
}

// qFuzzyCompare is relative and works poorly at 0, the starting width, so both sides are shifted
// by 1.
void ErrorReportDialogState::setWindowWidth(qreal w)
{
    if (qFuzzyCompare(w + 1, _windowWidth + 1))
        return;
    _windowWidth = w;
    emit changed();
}

void ErrorReportDialogState::setWindowHeight(qreal h)
{
    if (qFuzzyCompare(h + 1, _windowHeight + 1))
        return;
    _windowHeight = h;
    emit changed();
}

// The provider wins whenever it holds a value, even an empty one; _nick counts only when it holds
// none.
QString ErrorReportDialogState::shownNick() const
{
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    if (own.has_value())
        return *own;
    return _nick;
}

// Rounds to whole units: 1279.6 by 800.2 gives "1280x800".
QString ErrorReportDialogState::screen() const
{
    return QString::number(qRound(_windowWidth)) + u'x' + QString::number(qRound(_windowHeight));
}

// Surrounding blanks don't count: "  no abre  " trims to 7 characters and is refused, while
// exactly 10 pass.
QString ErrorReportDialogState::checkDescription(const QString& text)
{
    return text.trimmed().size() < kDescriptionMinChars ? kDescriptionTooShort : QString();
}

QString ErrorReportDialogState::checkEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return pattern.match(trimmed).hasMatch() ? QString() : kEmailInvalid;
}

QStringList ErrorReportDialogState::severityValues()
{
    return { QStringLiteral("critico"), QStringLiteral("alto"), QStringLiteral("medio"), QStringLiteral("bajo") };
}

QStringList ErrorReportDialogState::reproducibleValues()
{
    return { QStringLiteral("siempre"), QStringLiteral("a_veces"), QStringLiteral("primera_vez"),
             QStringLiteral("no_se_puede") };
}

void ErrorReportDialogState::_detectDeviceInfo()
{
    if (_closed)
        return;
    const DeviceFacts facts = DeviceFacts::detect();
    _platform = facts.platform;
    _version = facts.version;
    _device = facts.device;
    _os = facts.os;
    emit changed();
}

// Trims the texts for sending only, leaving the fields as typed. It masks on its own account, so a
// body built without submit() is masked too.
QByteArray ErrorReportDialogState::_body() const
{
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("nick"), shownNick());
    body.insert(QStringLiteral("email"), _email.trimmed());
    body.insert(QStringLiteral("description"), maskFreeTextSecrets(_description.trimmed()));
    body.insert(QStringLiteral("steps"), maskFreeTextSecrets(_steps.trimmed()));
    body.insert(QStringLiteral("severity"), _severity);
    body.insert(QStringLiteral("reproducible"), _reproducible);
    body.insert(QStringLiteral("page"), QString());
    body.insert(QStringLiteral("platform"), _platform);
    body.insert(QStringLiteral("version"), _version);
    body.insert(QStringLiteral("device"), _device);
    body.insert(QStringLiteral("os"), _os);
    body.insert(QStringLiteral("screen"), screen());
    return body.toJson();
}

// Does nothing while a request is running or once the dialog is closed, so a double click sends
// one report.
void ErrorReportDialogState::submit()
{
    if (_isSubmitting || _closed)
        return;
    // Both checks run before either result is acted on, so the two errors can show together, and a
    // field that is now valid loses its old error.
    _descriptionError = checkDescription(_description);
    _emailError = checkEmail(_email);
    if (!_descriptionError.isEmpty() || !_emailError.isEmpty()) {
        emit changed();
        return;
    }
    // What is sent is what the person sees: typed passwords are masked in
    // the fields too.
    setDescription(maskFreeTextSecrets(_description));
    setSteps(maskFreeTextSecrets(_steps));
    // Set before sending so the guard above holds for the whole request; _fail() clears it again.
    _isSubmitting = true;
    _errorMessage.clear();
    emit changed();

    NetworkHttp::Request request;
    request.method = "POST";
    request.url = QUrl(network_web_api::errorReportUrl());
    request.headers = { { "Content-Type", network_web_api::kErrorReportContentType } };
    // Built after the fields were masked, and fixed from here on: edits made during the request
    // don't reach this report.
    request.body = _body();
    request.timeoutMs = kTimeoutMs;
    NetworkHttp::instance().send(request, this, [this](const NetworkHttp::Response& response) {
        if (_closed)
            return;
        if (!response.isAnswered()) {
            _fail(kConnectionText);
            return;
        }
        const Reply reply = _readReply(response.status, response.body);
        if (reply.accepted) {
            // Closed before the signal goes out, so a slot that calls submit() again finds the
            // guard shut. _isSubmitting stays true, as nothing more is to be sent.
            _closed = true;
            emit accepted(reply.message, kAcceptedSnackMs, kAcceptedColor);
            return;
        }
        _fail(reply.message);
    });
}

// Acceptance needs both status 200 and a JSON true in "success"; the string "true" or the number 1
// is a refusal. A body that isn't a JSON object gives the connection text whatever the status. A
// 500 with a string "message" is refused with that message, and without one with kRefusedText.
ErrorReportDialogState::Reply ErrorReportDialogState::_readReply(int status, const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return { false, kConnectionText };
    const QJsonObject reply = doc.object();
    const QJsonValue message = reply.value(QStringLiteral("message"));
    if (status == 200 && reply.value(QStringLiteral("success")) == QJsonValue(true))
        return { true, message.isString() ? message.toString() : kAcceptedText };
    return { false, message.isString() ? message.toString() : kRefusedText };
}

// Clearing _isSubmitting lets the user send again; the typed fields are left alone.
void ErrorReportDialogState::_fail(const QString& message)
{
    _errorMessage = message;
    _isSubmitting = false;
    emit changed();
}

// Doesn't cancel a running request; its answer is dropped when it arrives.
void ErrorReportDialogState::close()
{
    _closed = true;
}
