/*
 * Loads one RSA key pair from two stores, or creates and stores it, through a chain of callbacks.
 * A shared Run carries the state of one initialize() call: the four private numbers are read one
 * after another, then _afterRead takes the pair as it is, moves old numbers into the keyring, or
 * has a new pair made. Keyring writes follow the same step-by-step pattern, and a run that reaches
 * its end reports through _finish. If the service is destroyed in between, the next callback stops
 * the chain and the caller's function is not called.
 */
#include "services/encryption_service.h"

#include "platform/preference_store.h"
#include "platform/secure_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <array>

namespace {

// Wide enough for any RSA modulus in use, small enough that a damaged store
// cannot make the number parser chew on megabytes.
constexpr qsizetype kMaxDecimalDigits = 5000;

// Position i here is slot i of Run::secure, and _afterRead and _createPair use the same order:
// modulus, exponent, p, q. Changing it in one place would store a number under another one's name.
const std::array<const QString*, 4> kPrivateKeys {
    &EncryptionService::kPrivModulus,
    &EncryptionService::kPrivExponent,
    &EncryptionService::kPrivP,
    &EncryptionService::kPrivQ,
};

// BN_clear_free overwrites the number before releasing it, which matters because private numbers
// pass through this type.
struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// BN_dec2bn alone would accept a leading minus and stop quietly at the first other character, so
// the digits are checked first and the count it consumed is compared with the length. A 2048-bit
// modulus has 617 digits, well inside the limit. Leading zeros pass: "007" becomes 7, and
// toDecimal writes it back as "7".
Bn parseDecimal(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxDecimalDigits)
        return nullptr;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return nullptr;
    }
    const QByteArray ascii = text.toLatin1();
    BIGNUM* raw = nullptr;
    if (BN_dec2bn(&raw, ascii.constData()) != ascii.size()) {
        BN_clear_free(raw);
        return nullptr;
    }
    return Bn(raw);
}

QString toDecimal(const BIGNUM* number)
{
    // The text is allocated by OpenSSL and must go back through OPENSSL_free. A failed conversion
    // gives an empty string, which parseDecimal would refuse.
    char* text = BN_bn2dec(number);
    if (!text)
        return {};
    QString result = QString::fromLatin1(text);
    OPENSSL_free(text);
    return result;
}

} // namespace

// Shared by the callbacks of one initialize() call and kept alive by them. An empty slot in secure
// means that no number was found under that name.
struct EncryptionService::Run {
    Done done;
    std::array<std::optional<QString>, 4> secure;
};

namespace {

// The QPointer turns null when the installed service is destroyed, so instance() then takes its
// substitute instead of a dangling pointer.
QPointer<EncryptionService>& installed()
{
    static QPointer<EncryptionService> service;
    return service;
}

} // namespace

EncryptionService& EncryptionService::instance()
{
    if (EncryptionService* service = installed())
        return *service;
    Q_ASSERT_X(false, "EncryptionService::instance", "the application has not installed its instance yet");
    // Never a crash in a release build: keys made now are not kept.
    static MemoryPreferenceStore memory;
    static MemorySecureStore secrets;
    // Holds references to the two stores above, so they must be constructed first; statics are
    // destroyed in reverse order, which keeps them alive longer than the service.
    static EncryptionService fallback(memory, secrets);
    return fallback;
}

void EncryptionService::setInstance(EncryptionService* service)
{
    installed() = service;
}

// Only references are kept, so both stores must outlive the service. Nothing is read here:
// keyPair() is empty until initialize() has loaded or made a pair.
EncryptionService::EncryptionService(PreferenceStore& preferences, SecureStore& secureStore, QObject* parent)
    : QObject(parent)
    , _preferences(preferences)
    , _secureStore(secureStore)
{
}

EncryptionService::~EncryptionService() = default;

void EncryptionService::initialize(Done done)
{
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    _readPrivate(std::move(run), 0);
}

void EncryptionService::_readPrivate(std::shared_ptr<Run> run, int index)
{
    // Index 4 means all four slots have been read. Each read starts only after the one before it
    // succeeded, so _afterRead sees the complete answer of the keyring.
    if (index == int(kPrivateKeys.size())) {
        _afterRead(std::move(run));
        return;
    }
    QPointer<EncryptionService> self(this);
    _secureStore.read(*kPrivateKeys[size_t(index)], [self, run, index](const SecureStore::Result& r) {
        if (!self)
            return;
        if (!r.ok) {
            // An unreadable keyring is not a missing key: creating a new pair
            // now would throw the stored one away.
            self->_finish(run, AsyncError::state(SecureStore::unavailableMessage()));
            return;
        }
        run->secure[size_t(index)] = r.value;
        self->_readPrivate(run, index + 1);
    });
}

void EncryptionService::_afterRead(std::shared_ptr<Run> run)
{
    bool noneInKeyring = true;
    for (const auto& v : run->secure)
        noneInKeyring = noneInKeyring && !v;

    // Private numbers once kept in the preferences move to the keyring and
    // leave the preferences once the keyring holds them.
    if (noneInKeyring) {
        std::array<std::optional<QString>, 4> legacy;
        bool allLegacy = true;
        for (size_t i = 0; i < kPrivateKeys.size(); ++i) {
            legacy[i] = _preferences.getString(*kPrivateKeys[i]);
            allLegacy = allLegacy && legacy[i];
        }
        // Only a full set is moved. With one number missing the code falls through, finds no
        // private modulus and creates a new pair.
        if (allLegacy) {
            run->secure = legacy;
            QPointer<EncryptionService> self(this);
            // The preferences are cleared only after the fourth write succeeded; a failed write
            // ends the run with the old copies still there. The second pass through _afterRead
            // finds the slots filled, so it skips this block and checks the numbers like any
            // stored pair.
            _writePrivate(run, 0, [self, run] {
                if (!self)
                    return;
                for (const QString* key : kPrivateKeys)
                    self->_preferences.remove(*key);
                self->_afterRead(run);
            });
            return;
        }
    }

    const std::optional<QString> pubModulus = _preferences.getString(kPubModulus);
    const std::optional<QString> pubExponent = _preferences.getString(kPubExponent);
    if (!pubModulus || !run->secure[0]) {
        _createPair(std::move(run));
        return;
    }
    // A missing part becomes empty text, which parseKeyPair refuses, so a pair without its q, for
    // example, ends in _createPair like one without a modulus.
    const RsaPublicKey pub { *pubModulus, pubExponent.value_or(QString()) };
    const RsaPrivateKey priv {
        *run->secure[0],
        run->secure[1].value_or(QString()),
        run->secure[2].value_or(QString()),
        run->secure[3].value_or(QString()),
    };
    std::optional<RsaKeyPair> pair = parseKeyPair(pub, priv);
    if (!pair) {
        // Part of a pair is no pair: a new one replaces every stored number.
        _createPair(std::move(run));
        return;
    }
    _keyPair = std::move(pair);
    _dropPrivateNumbersFromPreferences();
    _loadContactKeys();
    _finish(std::move(run), std::nullopt);
}

void EncryptionService::_dropPrivateNumbersFromPreferences()
{
    // Once the keyring holds the private half, no copy of it (from an older
    // version, or a move that stopped halfway) stays in the clear.
    try {
        // An exception skips the remaining keys but does not fail the run; a later successful load
        // calls this again.
        for (const QString* key : kPrivateKeys)
            _preferences.remove(*key);
    } catch (...) {
    }
}

void EncryptionService::_writePrivate(std::shared_ptr<Run> run, int index, std::function<void()> next)
{
    if (index == int(kPrivateKeys.size())) {
        next();
        return;
    }
    QPointer<EncryptionService> self(this);
    // The slot is written before the next index starts, and next travels along until index 4 calls
    // it. The lambda is mutable because it moves next out of its own capture.
    _secureStore.write(*kPrivateKeys[size_t(index)], run->secure[size_t(index)].value_or(QString()),
                       [self, run, index, next = std::move(next)](const SecureStore::Result& r) mutable {
                           if (!self)
                               return;
                           if (!r.ok) {
                               self->_finish(run, AsyncError::state(SecureStore::unavailableMessage()));
                               return;
                           }
                           self->_writePrivate(run, index + 1, std::move(next));
                       });
}

void EncryptionService::_createPair(std::shared_ptr<Run> run)
{
    std::optional<RsaKeyPair> pair = generateKeyPair();
    if (!pair) {
        _finish(std::move(run), AsyncError::state(tr("No se pudo crear el par de claves.")));
        return;
    }
    // Set before any store is written, so the new pair is usable in memory even if the keyring
    // then fails.
    _keyPair = pair;
    try {
        _preferences.setString(kPubModulus, pair->publicKey.modulus);
        _preferences.setString(kPubExponent, pair->publicKey.exponent);
    } catch (...) {
    }
    run->secure = { pair->privateKey.modulus, pair->privateKey.privateExponent, pair->privateKey.p, pair->privateKey.q };
    QPointer<EncryptionService> self(this);
    // If the writes stop halfway, the keyring holds a mix. After a failure at p, say, the new
    // modulus stands beside a missing or old p and q, whose product does not match, so the next
    // start rejects the set and makes a new pair.
    _writePrivate(run, 0, [self, run] {
        if (!self)
            return;
        self->_dropPrivateNumbersFromPreferences();
        self->_loadContactKeys();
        self->_finish(run, std::nullopt);
    });
}

void EncryptionService::_finish(std::shared_ptr<Run> run, std::optional<AsyncError> error)
{
    // The secrets read for this run are not kept beyond it.
    for (auto& v : run->secure)
        v.reset();
    // The callback is taken out of the run before it is called, so it runs at most once and may
    // itself start another initialize().
    if (Done done = std::exchange(run->done, nullptr))
        done(std::move(error));
}

// Adds to the map and overwrites entries with the same id, but does not clear it first. Missing,
// empty or malformed text leaves the map as it was.
void EncryptionService::_loadContactKeys()
{
    const std::optional<QString> stored = _preferences.getString(kContactKeys);
    if (!stored || stored->isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject contacts = doc.object();
    for (auto it = contacts.begin(); it != contacts.end(); ++it) {
        // A value of the wrong type turns into an empty object or empty text, which parseDecimal
        // refuses. The numbers must therefore be JSON strings; a bare JSON number drops the entry.
        const QJsonObject key = it.value().toObject();
        Bn modulus = parseDecimal(key.value(QStringLiteral("modulus")).toString());
        Bn exponent = parseDecimal(key.value(QStringLiteral("exponent")).toString());
        // A damaged entry is left out; the others still count.
        if (!modulus || !exponent)
            continue;
        _contactKeys.insert(it.key(), RsaPublicKey { toDecimal(modulus.get()), toDecimal(exponent.get()) });
    }
}

std::optional<RsaKeyPair> EncryptionService::parseKeyPair(const RsaPublicKey& pub, const RsaPrivateKey& priv)
{
    Bn n = parseDecimal(pub.modulus);
    Bn e = parseDecimal(pub.exponent);
    Bn privN = parseDecimal(priv.modulus);
    Bn d = parseDecimal(priv.privateExponent);
    Bn p = parseDecimal(priv.p);
    Bn q = parseDecimal(priv.q);
    if (!n || !e || !privN || !d || !p || !q)
        return std::nullopt;
    if (BN_cmp(n.get(), privN.get()) != 0)
        return std::nullopt;
    // With p = 61 and q = 53 the product is 3233, so only that modulus is accepted.
    Bn product(BN_new());
    BN_CTX* ctx = BN_CTX_new();
    const bool multiplied = product && ctx && BN_mul(product.get(), p.get(), q.get(), ctx) == 1;
    BN_CTX_free(ctx);
    // Zero needs its own test: a modulus of 0 with a p of 0 would satisfy the product check.
    if (!multiplied || BN_cmp(product.get(), n.get()) != 0 || BN_is_zero(n.get()))
        return std::nullopt;
    return RsaKeyPair {
        { toDecimal(n.get()), toDecimal(e.get()) },
        { toDecimal(privN.get()), toDecimal(d.get()), toDecimal(p.get()), toDecimal(q.get()) },
    };
}

std::optional<RsaKeyPair> EncryptionService::generateKeyPair()
{
    // OpenSSL's generator draws its seed from the system's secure random
    // source and tests primes to FIPS 186-4 strength, beyond a certainty of 64.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    if (!ctx)
        return std::nullopt;
    EVP_PKEY* key = nullptr;
    BIGNUM* exponent = BN_new();
    // The steps run in order and stop at the first failure, leaving key null unless generation
    // produced one. The set1 call copies the exponent, so it can be freed below on both paths.
    const bool generated = exponent
        && BN_set_word(exponent, kPublicExponent) == 1
        && EVP_PKEY_keygen_init(ctx) > 0
        && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, kModulusBits) > 0
        && EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, exponent) > 0
        && EVP_PKEY_generate(ctx, &key) > 0;
    BN_free(exponent);
    EVP_PKEY_CTX_free(ctx);
    if (!generated) {
        EVP_PKEY_free(key);
        return std::nullopt;
    }

    // Given a null pointer, OpenSSL allocates a new number that the caller owns. The results
    // therefore stay valid after the key is freed.
    auto param = [key](const char* name) -> Bn {
        BIGNUM* value = nullptr;
        if (EVP_PKEY_get_bn_param(key, name, &value) != 1)
            return nullptr;
        return Bn(value);
    };
    Bn n = param(OSSL_PKEY_PARAM_RSA_N);
    Bn e = param(OSSL_PKEY_PARAM_RSA_E);
    Bn d = param(OSSL_PKEY_PARAM_RSA_D);
    Bn p = param(OSSL_PKEY_PARAM_RSA_FACTOR1);
    Bn q = param(OSSL_PKEY_PARAM_RSA_FACTOR2);
    EVP_PKEY_free(key);
    if (!n || !e || !d || !p || !q)
        return std::nullopt;
    // Both halves take the same n, which is the equality parseKeyPair asks for when the pair is
    // loaded again.
    return RsaKeyPair {
        { toDecimal(n.get()), toDecimal(e.get()) },
        { toDecimal(n.get()), toDecimal(d.get()), toDecimal(p.get()), toDecimal(q.get()) },
    };
}
