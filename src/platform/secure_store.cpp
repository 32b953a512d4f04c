/*
 * Keeps secrets in the desktop keyring or, for tests, in a hash, behind one callback interface.
 * Each keyring call builds a one-shot job for `_service` and the key, connects `done` to its end
 * and starts it, so the answer comes later through the event loop. The in-memory store calls
 * `done` before it returns. Both call `done` without testing it, so it must not be empty.
 */
#include "platform/secure_store.h"

#include <qt6keychain/keychain.h>

QString SecureStore::unavailableMessage()
{
    return QStringLiteral("No se pudo guardar la contraseña: el llavero del sistema no está disponible. "
                          "No se ha guardado en ningún otro sitio.");
}

KeychainSecureStore::KeychainSecureStore(QString service)
    : _service(std::move(service))
{
}

void KeychainSecureStore::read(const QString& key, Callback done)
{
    auto* job = new QKeychain::ReadPasswordJob(_service);
    // The job deletes itself once finished, so nothing here keeps or frees the pointer.
    job->setAutoDelete(true);
    // Without a keyring the job fails; with the fallback on, QtKeychain would use plain-text
    // settings instead.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        // A key with no entry is a normal answer: ok with no value. Callers tell it from a failure
        // by `ok`, not by the missing value.
        if (r->error() == QKeychain::NoError)
            done({ true, r->textData(), {} });
        else if (r->error() == QKeychain::EntryNotFound)
            done({ true, std::nullopt, {} });
        else
            done({ false, std::nullopt, r->errorString() });
    });
    job->start();
}

void KeychainSecureStore::write(const QString& key, const QString& secret, Callback done)
{
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError)
            done({ true, std::nullopt, {} });
        else
            done({ false, std::nullopt, j->errorString() });
    });
    job->start();
}

void KeychainSecureStore::remove(const QString& key, Callback done)
{
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* j) {
        // Removing an absent entry counts as success, because the secret is gone either way.
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done({ ok, std::nullopt, ok ? QString() : j->errorString() });
    });
    job->start();
}

void MemorySecureStore::read(const QString& key, Callback done)
{
    if (!_available) {
        done({ false, std::nullopt, QStringLiteral("no keyring") });
        return;
    }
    const auto it = _secrets.constFind(key);
    done({ true, it == _secrets.cend() ? std::nullopt : std::optional<QString>(*it), {} });
}

void MemorySecureStore::write(const QString& key, const QString& secret, Callback done)
{
    if (!_available) {
        done({ false, std::nullopt, QStringLiteral("no keyring") });
        return;
    }
    _secrets.insert(key, secret);
    done({ true, std::nullopt, {} });
}

void MemorySecureStore::remove(const QString& key, Callback done)
{
    if (_available)
        _secrets.remove(key);
    done({ _available, std::nullopt, _available ? QString() : QStringLiteral("no keyring") });
}
