#pragma once

#include "app_export.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The platform's secure credential store (the nick-service password, the own
// private key). Asynchronous; a failure is reported, never worked around by
// writing the secret anywhere else.
class APP_EXPORT SecureStore {
public:
    struct Result {
        bool ok = false;
        std::optional<QString> value; // read: the secret, none when absent
        QString error;                // when !ok: why, for a Spanish message
    };
    using Callback = std::function<void(const Result&)>;

    virtual ~SecureStore() = default;
    virtual void read(const QString& key, Callback done) = 0;
    virtual void write(const QString& key, const QString& secret, Callback done) = 0;
    virtual void remove(const QString& key, Callback done) = 0;

    // What the user is told when the store cannot keep a secret.
    static QString unavailableMessage();
};

// The desktop keyring through QtKeychain (Secret Service on Linux).
class APP_EXPORT KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Wyrmlight"));
    void read(const QString& key, Callback done) override;
    void write(const QString& key, const QString& secret, Callback done) override;
    void remove(const QString& key, Callback done) override;

private:
    QString _service;
};

// In memory (tests). `available` false makes every call fail like a
// missing keyring.
class APP_EXPORT MemorySecureStore final : public SecureStore {
public:
    explicit MemorySecureStore(bool available = true)
        : _available(available)
    {
    }
    void read(const QString& key, Callback done) override;
    void write(const QString& key, const QString& secret, Callback done) override;
    void remove(const QString& key, Callback done) override;

private:
    bool _available;
    QHash<QString, QString> _secrets;
};
