// The own key pair: made once, kept (public half in the preferences, private
// half in the keyring), loaded again, and made anew whole when what is stored
// is not one sound pair. An unreadable keyring never costs the stored pair.

#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "services/encryption_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <openssl/bn.h>

namespace {

// Counts the bits of a decimal number, or gives -1 if the text is not wholly a number: "5" has 3
// bits.
int bitsOf(const QString& decimal)
{
    BIGNUM* n = nullptr;
    const QByteArray ascii = decimal.toLatin1();
    // BN_dec2bn returns how many characters it used and stops at the first one that is not a
    // digit. For "12a4" it returns 2 while the size is 4, so the text is refused. It allocates the
    // number itself because n starts as null, which is why both exits free it.
    if (BN_dec2bn(&n, ascii.constData()) != ascii.size()) {
        BN_free(n);
        return -1;
    }
    const int bits = BN_num_bits(n);
    BN_free(n);
    return bits;
}

// Turns the callback of initialize into a return value. An empty result means success, so tests
// write QVERIFY(!initializeAndWait(...)); running out of time comes back as an error too.
std::optional<AsyncError> initializeAndWait(EncryptionService& service)
{
    // A separate flag is needed because an empty result is also what success looks like.
    bool done = false;
    std::optional<AsyncError> result;
    service.initialize([&](std::optional<AsyncError> e) {
        done = true;
        result = std::move(e);
    });
    // Memory stores answer at once; the keyring answers over D-Bus.
    if (!QTest::qWaitFor([&] { return done; }, 20'000))
        return AsyncError::timeout(QStringLiteral("initialize did not finish"), 20'000);
    return result;
}

// Reads one secret and waits for the answer. A timeout, a failed read and a missing value all come
// back empty, so comparing with a wrapped expected value fails in each case.
std::optional<QString> secret(SecureStore& store, const QString& key)
{
    std::optional<SecureStore::Result> r;
    store.read(key, [&](const SecureStore::Result& x) { r = x; });
    if (!QTest::qWaitFor([&] { return r.has_value(); }, 10'000))
        return std::nullopt;
    return r && r->ok ? r->value : std::nullopt;
}

// Returns void because QTRY_VERIFY_WITH_TIMEOUT leaves the function with a plain return when the
// time is up.
void putSecret(SecureStore& store, const QString& key, const QString& value)
{
    bool done = false;
    store.write(key, value, [&](const SecureStore::Result&) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10'000);
}

// The stored six numbers make the pair the service holds.
void verifyStoredPair(PreferenceStore& prefs, SecureStore& secrets, const RsaKeyPair& pair)
{
    // The expected number is wrapped in an optional to match the type of getString, so an absent
    // key counts as a mismatch and not as an empty string.
    QCOMPARE(prefs.getString(EncryptionService::kPubModulus), std::optional(pair.publicKey.modulus));
    QCOMPARE(prefs.getString(EncryptionService::kPubExponent), std::optional(pair.publicKey.exponent));
    QCOMPARE(secret(secrets, EncryptionService::kPrivModulus), std::optional(pair.privateKey.modulus));
    QCOMPARE(secret(secrets, EncryptionService::kPrivExponent), std::optional(pair.privateKey.privateExponent));
    QCOMPARE(secret(secrets, EncryptionService::kPrivP), std::optional(pair.privateKey.p));
    QCOMPARE(secret(secrets, EncryptionService::kPrivQ), std::optional(pair.privateKey.q));
    // Private numbers never sit in the preferences.
    QVERIFY(!prefs.contains(EncryptionService::kPrivExponent));
    QVERIFY(!prefs.contains(EncryptionService::kPrivP));
}

} // namespace

// The tests build their own stores and share only _known, a sound pair made in initTestCase and
// then used as the stored pair to load, damage or move.
class TstEncryptionService : public QObject {
    Q_OBJECT

    RsaKeyPair _known;

private slots:
    void initTestCase()
    {
        std::optional<RsaKeyPair> pair = EncryptionService::generateKeyPair();
        // The check comes before the dereference below, since generation can return nothing.
        QVERIFY(pair);
        _known = *pair;
        // Exactly 2048 bits means that the top bit of the modulus is set.
        QCOMPARE(bitsOf(pair->publicKey.modulus), 2048);
        QCOMPARE(pair->publicKey.exponent, QStringLiteral("65537"));
        QVERIFY(EncryptionService::parseKeyPair(pair->publicKey, pair->privateKey));
    }

    void firstStartCreatesSecondStartLoads()
    {
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        // Both stores start empty, so this start has nothing to load and has to generate and save.
        EncryptionService first(prefs, secrets);
        QVERIFY(!initializeAndWait(first));
        QVERIFY(first.keyPair());
        QCOMPARE(bitsOf(first.keyPair()->publicKey.modulus), 2048);
        QCOMPARE(first.keyPair()->publicKey.exponent, QStringLiteral("65537"));
        verifyStoredPair(prefs, secrets, *first.keyPair());

        EncryptionService second(prefs, secrets);
        QVERIFY(!initializeAndWait(second));
        // A newly generated pair would have a different modulus, so equality shows that the second
        // service loaded the stored one.
        QCOMPARE(second.keyPair(), first.keyPair());
        // A further start of the same service keeps the same pair too.
        QVERIFY(!initializeAndWait(second));
        QCOMPARE(second.keyPair(), first.keyPair());
    }

    void brokenStoredPairIsMadeAnewWhole_data()
    {
        // A row damages one of the six stored numbers, and the other five stay as they were in
        // _known.
        QTest::addColumn<QString>("damagedKey");
        QTest::addColumn<QString>("damagedValue"); // "" removes the key
        QTest::newRow("private exponent missing") << EncryptionService::kPrivExponent << "";
        QTest::newRow("prime q missing") << EncryptionService::kPrivQ << "";
        QTest::newRow("public exponent missing") << EncryptionService::kPubExponent << "";
        // The text begins with digits, so a parser that stops at the letter would take it for 12.
        QTest::newRow("not a number") << EncryptionService::kPrivP << "12a4";
        // This is a readable integer, so the sign has to be refused separately.
        QTest::newRow("negative") << EncryptionService::kPrivP << "-7";
        // 7 is a valid number and even a prime, but it is not a factor that gives the stored
        // modulus together with q.
        QTest::newRow("primes not the modulus") << EncryptionService::kPrivP << "7";
        // The private half is still intact here; the fault shows only when the two moduli are
        // compared.
        QTest::newRow("moduli differ") << EncryptionService::kPubModulus << "12345";
    }
    void brokenStoredPairIsMadeAnewWhole()
    {
        QFETCH(QString, damagedKey);
        QFETCH(QString, damagedValue);
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        prefs.setString(EncryptionService::kPubModulus, _known.publicKey.modulus);
        prefs.setString(EncryptionService::kPubExponent, _known.publicKey.exponent);
        putSecret(secrets, EncryptionService::kPrivModulus, _known.privateKey.modulus);
        putSecret(secrets, EncryptionService::kPrivExponent, _known.privateKey.privateExponent);
        putSecret(secrets, EncryptionService::kPrivP, _known.privateKey.p);
        putSecret(secrets, EncryptionService::kPrivQ, _known.privateKey.q);

        // The prefix of the key name tells which store holds the number: names starting with
        // enc_pub are in the preferences, the rest in the secure store. A public key renamed
        // without that prefix would be damaged in the wrong place.
        const bool inPreferences = damagedKey.startsWith(QStringLiteral("enc_pub"));
        if (damagedValue.isEmpty()) {
            if (inPreferences)
                prefs.remove(damagedKey);
            else {
                bool removed = false;
                secrets.remove(damagedKey, [&](const SecureStore::Result&) { removed = true; });
                // No waiting is needed, because the memory store calls back before remove returns.
                QVERIFY(removed);
            }
        } else if (inPreferences) {
            prefs.setString(damagedKey, damagedValue);
        } else {
            putSecret(secrets, damagedKey, damagedValue);
        }

        EncryptionService service(prefs, secrets);
        // A damaged pair is not reported as an error: the start succeeds with a new pair.
        QVERIFY(!initializeAndWait(service));
        QVERIFY(service.keyPair());
        QVERIFY(*service.keyPair() != _known);
        // Being different from _known is not enough, since one replaced number would do that. The
        // pair has to parse as a whole, and all six stored numbers have to be the new ones.
        QVERIFY(EncryptionService::parseKeyPair(service.keyPair()->publicKey, service.keyPair()->privateKey));
        verifyStoredPair(prefs, secrets, *service.keyPair());
    }

    void unreadableKeyringKeepsTheStoredPair()
    {
        MemoryPreferenceStore prefs;
        // The argument false makes a store that cannot be used, as the error message below
        // confirms.
        MemorySecureStore noKeyring(false);
        prefs.setString(EncryptionService::kPubModulus, _known.publicKey.modulus);
        prefs.setString(EncryptionService::kPubExponent, _known.publicKey.exponent);
        EncryptionService service(prefs, noKeyring);
        const std::optional<AsyncError> error = initializeAndWait(service);
        QVERIFY(error);
        QCOMPARE(error->message, SecureStore::unavailableMessage());
        // Unlike a missing number, a failed read says nothing about what is stored. Generating
        // here would overwrite the public half of a pair whose private half may still be in the
        // keyring.
        QVERIFY(!service.keyPair());
        QCOMPARE(prefs.getString(EncryptionService::kPubModulus), std::optional(_known.publicKey.modulus));
    }

    void privateNumbersInThePreferencesMoveToTheKeyring()
    {
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        prefs.setString(EncryptionService::kPubModulus, _known.publicKey.modulus);
        prefs.setString(EncryptionService::kPubExponent, _known.publicKey.exponent);
        // All four private numbers start in the preferences and the secure store is empty.
        prefs.setString(EncryptionService::kPrivModulus, _known.privateKey.modulus);
        prefs.setString(EncryptionService::kPrivExponent, _known.privateKey.privateExponent);
        prefs.setString(EncryptionService::kPrivP, _known.privateKey.p);
        prefs.setString(EncryptionService::kPrivQ, _known.privateKey.q);

        EncryptionService service(prefs, secrets);
        QVERIFY(!initializeAndWait(service));
        // The pair has to be the same one as before, so the numbers were moved and not generated
        // again.
        QCOMPARE(service.keyPair(), std::optional(_known));
        verifyStoredPair(prefs, secrets, _known);
        // verifyStoredPair has already checked that the private exponent and p are gone; these two
        // lines cover the remaining private numbers.
        QVERIFY(!prefs.contains(EncryptionService::kPrivModulus));
        QVERIFY(!prefs.contains(EncryptionService::kPrivQ));

        // A copy left behind in the clear (a move that stopped halfway) goes
        // once the keyring holds the pair.
        prefs.setString(EncryptionService::kPrivP, _known.privateKey.p);
        EncryptionService again(prefs, secrets);
        QVERIFY(!initializeAndWait(again));
        QCOMPARE(again.keyPair(), std::optional(_known));
        QVERIFY(!prefs.contains(EncryptionService::kPrivP));
    }

    void contactKeysSkipDamagedEntries()
    {
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        QJsonObject contacts;
        // The leading zero is there on purpose: the loaded modulus is expected as "323", so
        // numbers are brought to one form.
        contacts.insert(QStringLiteral("Ana"), QJsonObject { { "modulus", "0323" }, { "exponent", "65537" } });
        // Bea has a modulus that is not a number and Cris is not an object at all. Both are
        // dropped without an error and without losing Ana.
        contacts.insert(QStringLiteral("Bea"), QJsonObject { { "modulus", "x1" }, { "exponent", "3" } });
        contacts.insert(QStringLiteral("Cris"), QJsonValue(42));
        prefs.setString(EncryptionService::kContactKeys, QString::fromUtf8(QJsonDocument(contacts).toJson()));

        EncryptionService service(prefs, secrets);
        QVERIFY(!initializeAndWait(service));
        QCOMPARE(service.contactKeys().size(), 1);
        // The parentheses keep the comma inside the braces from splitting the macro argument.
        QCOMPARE(service.contactKeys().value(QStringLiteral("Ana")), (RsaPublicKey { "323", "65537" }));

        // Text that is not JSON leaves the contact list empty, while the start still succeeds and
        // the own pair is loaded unchanged.
        prefs.setString(EncryptionService::kContactKeys, QStringLiteral("{not json"));
        EncryptionService other(prefs, secrets);
        QVERIFY(!initializeAndWait(other));
        QVERIFY(other.contactKeys().isEmpty());
        QCOMPARE(other.keyPair(), service.keyPair());
    }

    // The real keyring of the test session.
    void keyringKeepsThePairAcrossRuns()
    {
        // The connection is tested first, so the bus interface is not used without a bus.
        // isServiceRegistered asks whether the name has an owner at this moment.
        const bool bus = QDBusConnection::sessionBus().isConnected()
            && QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.secrets");
        WL_REQUIRE_SERVICE(bus, "Secret Service keyring on the session bus");
        // The process id keeps runs that go on at the same time from sharing keyring entries.
        const QString label = QStringLiteral("WyrmlightTestKeys%1").arg(QCoreApplication::applicationPid());
        MemoryPreferenceStore prefs;
        std::optional<RsaKeyPair> made;
        {
            // The first store and service are destroyed at the end of this block. The second
            // service can then get the private half only from the keyring; the preferences and the
            // copy in made live on outside.
            KeychainSecureStore keyring(label);
            EncryptionService first(prefs, keyring);
            const std::optional<AsyncError> error = initializeAndWait(first);
            QVERIFY2(!error, error ? qPrintable(error->message) : "");
            made = first.keyPair();
            QVERIFY(made);
        }
        KeychainSecureStore keyring(label);
        EncryptionService second(prefs, keyring);
        QVERIFY(!initializeAndWait(second));
        QCOMPARE(second.keyPair(), made);

        // Keyring entries outlast the process, so the four private numbers are removed again.
        for (const QString& key : { EncryptionService::kPrivModulus, EncryptionService::kPrivExponent,
                                    EncryptionService::kPrivP, EncryptionService::kPrivQ }) {
            bool removed = false;
            keyring.remove(key, [&](const SecureStore::Result&) { removed = true; });
            // The answer comes through the event loop, and the callback writes to a local
            // variable, so the loop waits here before that variable goes out of scope.
            QTRY_VERIFY_WITH_TIMEOUT(removed, 10'000);
        }
    }
};

WL_TEST_GUILESS_MAIN(TstEncryptionService)
#include "tst_encryption_service.moc"
