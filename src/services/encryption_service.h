#pragma once

// The user's own RSA key pair: created on the first start, kept across runs
// (public half in the preferences, private half in the platform keyring) and
// loaded again on every start, together with any stored contact keys. The
// program offers nothing that encrypts or signs with it; the pair only has to
// exist.

#include "app_export.h"
#include "utils/async.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PreferenceStore;
class SecureStore;

// Every number is kept as its canonical decimal text, as it is stored.
struct RsaPublicKey {
    QString modulus;
    QString exponent;
    bool operator==(const RsaPublicKey&) const = default;
};

struct RsaPrivateKey {
    QString modulus;
    QString privateExponent;
    QString p;
    QString q;
    bool operator==(const RsaPrivateKey&) const = default;
};

struct RsaKeyPair {
    RsaPublicKey publicKey;
    RsaPrivateKey privateKey;
    bool operator==(const RsaKeyPair&) const = default;
};

class APP_EXPORT EncryptionService : public QObject {
    Q_OBJECT
public:
    static inline const QString kPubModulus = QStringLiteral("enc_pub_modulus");
    static inline const QString kPubExponent = QStringLiteral("enc_pub_exponent");
    static inline const QString kPrivModulus = QStringLiteral("enc_priv_modulus");
    static inline const QString kPrivExponent = QStringLiteral("enc_priv_exponent");
    static inline const QString kPrivP = QStringLiteral("enc_priv_p");
    static inline const QString kPrivQ = QStringLiteral("enc_priv_q");
    static inline const QString kContactKeys = QStringLiteral("enc_contact_keys");

    static constexpr int kModulusBits = 2048;
    static constexpr unsigned long kPublicExponent = 65537;

    // The process's instance: the one the application start installed (the
    // root scope's encryptionServiceProvider, over that scope's stores).
    static EncryptionService& instance();
    // Installs the process's instance. The caller keeps it alive; a
    // destroyed instance counts as none.
    static void setInstance(EncryptionService* service);

    // Over given stores (tests, and the instance itself).
    EncryptionService(PreferenceStore& preferences, SecureStore& secureStore, QObject* parent = nullptr);
    ~EncryptionService() override;

    // Loads the stored pair, creating and storing a new one when none (or
    // only part of one) is stored, then adds the stored contact keys. Ends
    // with an error only when the keyring cannot be read or written; the
    // pair in memory then stays as it was (or is the new, partly stored one).
    void initialize(Done done);

    const std::optional<RsaKeyPair>& keyPair() const { return _keyPair; }
    const QHash<QString, RsaPublicKey>& contactKeys() const { return _contactKeys; }

    // A fresh 2048-bit pair with exponent 65537 from the system's secure
    // random source; none when the toolkit fails.
    static std::optional<RsaKeyPair> generateKeyPair();
    // The six stored numbers make one sound pair: all decimal, both moduli
    // equal and p × q equal to the modulus. The numbers come back canonical.
    static std::optional<RsaKeyPair> parseKeyPair(const RsaPublicKey& pub, const RsaPrivateKey& priv);

private:
    struct Run;
    void _readPrivate(std::shared_ptr<Run> run, int index);
    void _afterRead(std::shared_ptr<Run> run);
    void _writePrivate(std::shared_ptr<Run> run, int index, std::function<void()> next);
    void _createPair(std::shared_ptr<Run> run);
    void _finish(std::shared_ptr<Run> run, std::optional<AsyncError> error);
    void _loadContactKeys();
    void _dropPrivateNumbersFromPreferences();

    PreferenceStore& _preferences;
    SecureStore& _secureStore;
    std::optional<RsaKeyPair> _keyPair;
    QHash<QString, RsaPublicKey> _contactKeys;
};
