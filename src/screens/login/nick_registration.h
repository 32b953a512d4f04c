#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class TimeSource;

// Creates an account for a nick on the network's registration web form:
// checks what was typed, posts it and reads the answer. The dialog that uses
// it shows the texts; one request runs at a time.
class APP_EXPORT NickRegistration : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static inline const QString kPath = QStringLiteral("/confirm");
    // A web form that neither answers nor fails is given up after this long.
    static constexpr qint64 kRequestTimeoutMs = 15'000;
    // The form's answer is a short text: a larger one is not read whole.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    // How long the success text stays before the dialog closes.
    static constexpr qint64 kCloseAfterSuccessMs = 2000;
    // The most of the server's own text that the error box shows.
    static constexpr int kMaxShownAnswerChars = 200;
    static constexpr int kMinNickLength = 3;
    static constexpr int kMaxNickLength = 31;
    static constexpr int kMinPasswordLength = 5;

    struct Result {
        bool success = false;
        // The success text or the error text.
        QString message;
    };

    explicit NickRegistration(TimeSource& time, QObject* parent = nullptr);

    bool busy() const { return _busy; }

    // The text of the first check that the trimmed values fail; "" when they
    // pass. An empty e-mail is not checked (it is optional).
    static QString check(const QString& nick, const QString& password, const QString& email);
    // The form-encoded body: username, password and, only when an e-mail was
    // typed, email; every key and value percent-encoded as a URI component.
    static QByteArray requestBody(const QString& nick, const QString& password, const QString& email);
    // What an answer of the web form means. Only a 2xx status can be a
    // success; then the body decides: a success word wins, else an error
    // word is a failure, else it is taken as a success.
    static Result judgeAnswer(int status, const QByteArray& body, const QString& nick);
    static QString successText(const QString& nick);

    // Checks and, when the values pass and nothing is running, posts them to
    // the deployment's registration host. `done` is called once with the
    // result, unless `context` (when given) is gone by then. Returns false (and calls
    // nothing) when a check fails or a request is already running.
    bool submit(const QString& nick, const QString& password, const QString& email, QObject* context,
                std::function<void(const Result&)> done);

signals:
    void busyChanged();

private:
    void _setBusy(bool busy);

    TimeSource& _time;
    QNetworkAccessManager* _network = nullptr;
    bool _busy = false;
};
