/*
 * Brings up an IRC session by trying a list of servers in turn until one accepts the registration,
 * then runs the caller's hook, identifies the nick and sets up session recovery. The state of the
 * attempt lives in _run, of which there is one at a time. Each asynchronous step is wrapped by
 * _guard(), so answers meant for an ended run are ignored. A run ends by clearing _run and then
 * emitting succeeded or failed.
 */
#include "services/connection/connect_sequence.h"

#include "config/deployment_settings.h"
#include "services/irc/irc_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <exception>

namespace {

const QString kZncNotice = QStringLiteral("🔐 Conectado via ZNC - Tus buffers serán sincronizados");

} // namespace

ConnectSequence::ConnectSequence(IRCService& irc, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _irc(irc)
    , _time(time)
{
}

ConnectSequence::~ConnectSequence() = default;

QList<ConnectSequence::Candidate> ConnectSequence::candidates(const QString& host, quint16 port,
                                                              const std::optional<QString>& credential)
{
    // The requested address comes first and uses TLS only on the two known ports. The deployment's
    // servers follow only without a credential. If the request already names one of them on the
    // default port, the duplicate is dropped below and two candidates remain instead of three.
    QList<Candidate> all { { host, port, port == kBouncerPort || port == kDefaultPort } };
    if (!credential || credential->isEmpty()) {
        const DeploymentSettings& d = deployment();
        all.append({ d.alderServerHost(), quint16(kDefaultPort), true });
        all.append({ d.birchServerHost(), quint16(kDefaultPort), true });
    }
    QList<Candidate> out;
    QStringList seen;
    for (const Candidate& c : all) {
        const QString key = c.host + u':' + QString::number(c.port);
        if (seen.contains(key))
            continue;
        seen.append(key);
        out.append(c);
    }
    return out;
}

bool ConnectSequence::start(Request request, QObject* owner)
{
    if (running())
        return false;
    if (_run) {
        // The run of an owner that is gone: its half-open socket is closed
        // so the new run starts from "not connected"; its steps still on
        // their way find another run and do nothing.
        _irc.disconnect(QStringLiteral("Goodbye"));
        _run.reset();
    }
    Run run;
    // Has to come before the move in the next statement, which may leave the request's strings
    // empty.
    run.candidates = candidates(request.host, request.port, request.credential);
    run.request = std::move(request);
    run.owner = owner;
    // Tells a run started without an owner, which may go on, from one whose owner has been
    // destroyed; the pointer is null in both cases.
    run.hasOwner = owner != nullptr;
    run.id = _nextId++;
    _run = std::move(run);
    _setStep(kNegotiating);
    _tryCandidate(0);
    return true;
}

bool ConnectSequence::_current(quint64 id) const
{
    return _run && _run->id == id && (!_run->hasOwner || _run->owner);
}

// Needs an active run, because the id is read now and compared when the wrapped function is
// called. A later run has another id, so late callbacks of an older one do nothing.
std::function<void()> ConnectSequence::_guard(std::function<void()> f)
{
    const quint64 id = _run->id;
    const QPointer<ConnectSequence> self(this);
    return [self, id, f = std::move(f)] {
        if (!self || !self->_run || self->_run->id != id)
            return;
        // The owner is gone: the run ends here, quietly.
        if (self->_run->hasOwner && !self->_run->owner) {
            self->_run.reset();
            return;
        }
        f();
    };
}

void ConnectSequence::_setStep(int step)
{
    _step = step;
    emit stepChanged(step);
}

void ConnectSequence::_tryCandidate(int index)
{
    const Candidate c = _run->candidates.at(index);
    const Request& r = _run->request;
    // _guard() wraps functions without arguments, so the callbacks leave their result in this
    // shared box for the guarded step to read. The connect and registration steps use the same box
    // in turn.
    auto error = std::make_shared<std::optional<AsyncError>>();
    auto registered = _guard([this, index, error] {
        if (*error) {
            _candidateFailed(index, **error);
            return;
        }
        _afterRegistration();
    });
    auto connected = _guard([this, index, error, registered] {
        if (*error) {
            _candidateFailed(index, **error);
            return;
        }
        _setStep(kRegistering);
        _irc.waitForRegistration(
            [error, registered](std::optional<AsyncError> e) {
                *error = std::move(e);
                registered();
            },
            kRegistrationTimeoutMs);
    });
    _irc.connect(c.host, r.nick, c.port, c.useTls, r.credential, [error, connected](std::optional<AsyncError> e) {
        *error = std::move(e);
        connected();
    });
}

void ConnectSequence::_candidateFailed(int index, const AsyncError& error)
{
    const Candidate c = _run->candidates.at(index);
    WL_DEBUG(lcIrc) << "❌ [ConnectSequence] Falló " << c.host << ":" << c.port << ": " << error.message;
    emit candidateFailed(c.host, c.port, error);
    // A slot on candidateFailed may have ended the run, for example through fail().
    if (!_run)
        return;
    // The error reported for the whole run is that of the last candidate.
    if (index + 1 >= _run->candidates.size()) {
        fail(error);
        return;
    }
    _time.singleShot(kCandidatePauseMs, this, _guard([this, index] { _tryCandidate(index + 1); }));
}

void ConnectSequence::_afterRegistration()
{
    if (!_run->request.whenRegistered) {
        _finishRegistered();
        return;
    }
    try {
        // The run stays open until the hook calls the function it is given. A second call does
        // nothing, since the first has cleared the run.
        _run->request.whenRegistered(_guard([this] { _finishRegistered(); }));
    } catch (const std::exception& e) {
        fail(AsyncError::state(QString::fromUtf8(e.what())));
    } catch (...) {
        fail(AsyncError::state(QStringLiteral("error desconocido")));
    }
}

void ConnectSequence::_finishRegistered()
{
    try {
        const Request r = _run->request;
        // A password of blanks counts as none, so the session password can still be used.
        const QString password = r.identifyPassword.trimmed();
        if (!password.isEmpty()) {
            _irc.markSessionIdentifyPassword(password);
            _irc.identifyNick(password);
        } else if (r.identifyWithSessionPassword) {
            _irc.identifyWithSessionPassword();
        }
        // Only a session the bouncer took the credential for is one through
        // the bouncer; the engine has already said why not otherwise.
        if (r.credential && !r.credential->isEmpty() && _irc.sentBouncerCredential())
            _irc.addSystemMessage(r.noticeChannel, kZncNotice);
        _irc.configureSessionRecovery(r.recoveryChannels, r.recoveryPassword);
    } catch (const std::exception& e) {
        fail(AsyncError::state(QString::fromUtf8(e.what())));
        return;
    } catch (...) {
        fail(AsyncError::state(QStringLiteral("error desconocido")));
        return;
    }
    // Cleared before the signals go out, so a slot that calls start() finds no leftover run and
    // does not disconnect the new session.
    _run.reset();
    _setStep(kJoining);
    emit succeeded();
}

void ConnectSequence::fail(const AsyncError& error)
{
    // The last candidate's socket may still be open without registration;
    // closing it keeps a reconnect loop from running behind the caller.
    _irc.disconnect(QStringLiteral("Goodbye"));
    // From here on, callbacks of this run that are still on their way find no matching id.
    _run.reset();
    _setStep(kReady);
    emit failed(error);
}
