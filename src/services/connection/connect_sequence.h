#pragma once

#include "app_export.h"
#include "utils/async.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IRCService;
class TimeSource;

// Takes the engine from "not connected" to a registered connection: the
// candidate servers one after the other (failover), the registration, the
// nick identification and the channels the engine joins again after a lost
// connection. The login screen and the server switch both run it; neither
// owns it, so a sequence started by one can be shown by the other.
//
// One run at a time. Progress and the end are told by signals; every
// continuation does nothing once the run is over or its owner is gone.
class APP_EXPORT ConnectSequence : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRegistrationTimeoutMs = 15'000;
    static constexpr qint64 kCandidatePauseMs = 1000;
    static constexpr int kDefaultPort = 6697;
    static constexpr int kBouncerPort = 2002;

    // Steps as the progress bar counts them.
    enum Step {
        kOpening = 0,     // nothing sent yet
        kNegotiating = 1, // a candidate's socket is being opened
        kRegistering = 2, // NICK and USER are written, 001 is awaited
        kJoining = 3,     // registered, identified, channels set
        kReady = 4,       // the run is over (either way)
    };

    struct Candidate {
        QString host;
        quint16 port = 0;
        bool useTls = false;
        bool operator==(const Candidate&) const = default;
    };

    struct Request {
        QString host;
        quint16 port = kDefaultPort;
        QString nick;
        // The bouncer's "user:password": then the given server is the only
        // candidate.
        std::optional<QString> credential;
        // Sent to the nick service once registered ("" none).
        QString identifyPassword;
        // Without a password: identify as the engine's session did before
        // (a switch to another server of the same network).
        bool identifyWithSessionPassword = false;
        // The channels the engine joins again after a lost connection, and
        // the password it identifies with then (none: only this session's).
        QStringList recoveryChannels;
        std::optional<QString> recoveryPassword;
        // The conversation that gets the bouncer's notice.
        QString noticeChannel;
        // Runs once registered, before anything is sent; the run goes on
        // when it calls `proceed` (at once or later). None: at once.
        std::function<void(std::function<void()> proceed)> whenRegistered;
    };

    ConnectSequence(IRCService& irc, TimeSource& time, QObject* parent = nullptr);
    ~ConnectSequence() override;

    // The given server, then Alder and Birch unless a bouncer credential is
    // used; each host:port once. TLS on the bouncer's port and on 6697 only.
    static QList<Candidate> candidates(const QString& host, quint16 port, const std::optional<QString>& credential);

    // Starts a run; false (and nothing happens) while one is running. With
    // an owner, the run stops silently once the owner is gone: nothing more
    // is sent and no signal follows.
    bool start(Request request, QObject* owner = nullptr);
    // A run whose owner is gone counts as over, even before its next step
    // notices: a new screen can start its own at once.
    bool running() const { return _run && (!_run->hasOwner || _run->owner); }
    int step() const { return _step; }
    // The running request (none when idle).
    const Request* request() const { return _run ? &_run->request : nullptr; }

    // Ends the running run as failed (the owner's own steps after success
    // may fail too): the half-open connection is closed.
    void fail(const AsyncError& error);

signals:
    void stepChanged(int step);
    // A candidate failed; the next is tried kCandidatePauseMs later.
    void candidateFailed(const QString& host, quint16 port, const AsyncError& error);
    // Registered, identified and the recovery set: the connection is usable.
    void succeeded();
    // Every candidate failed (the last one's error); the connection is closed.
    void failed(const AsyncError& error);

private:
    struct Run {
        Request request;
        QList<Candidate> candidates;
        QPointer<QObject> owner;
        bool hasOwner = false;
        quint64 id = 0;
    };

    void _setStep(int step);
    void _tryCandidate(int index);
    void _candidateFailed(int index, const AsyncError& error);
    void _afterRegistration();
    void _finishRegistered();
    // The callback runs only while the run `id` is the current one and its
    // owner lives.
    std::function<void()> _guard(std::function<void()> f);
    bool _current(quint64 id) const;

    IRCService& _irc;
    TimeSource& _time;
    std::optional<Run> _run;
    quint64 _nextId = 1;
    int _step = kOpening;
};
