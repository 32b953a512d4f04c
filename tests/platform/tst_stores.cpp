// Preference store types and damage, the secure store in the test keyring.

#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "test_env.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TstStores : public QObject {
    Q_OBJECT

private slots:
    void typedReads_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("asBool");
        QTest::addColumn<QVariant>("asInt");
        QTest::addColumn<QVariant>("asString");
        QTest::newRow("bool") << QVariant(true) << QVariant(true) << QVariant() << QVariant();
        QTest::newRow("int") << QVariant(42) << QVariant() << QVariant(qint64(42)) << QVariant();
        QTest::newRow("text") << QVariant("hola") << QVariant() << QVariant() << QVariant("hola");
        QTest::newRow("text true (INI)") << QVariant("true") << QVariant(true) << QVariant() << QVariant("true");
        QTest::newRow("list") << QVariant(QStringList { "a", "b" }) << QVariant() << QVariant() << QVariant();
    }
    void typedReads()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, asBool);
        QFETCH(QVariant, asInt);
        QFETCH(QVariant, asString);
        MemoryPreferenceStore p;
        p.setValue("k", stored);
        const auto b = p.getBool("k");
        QCOMPARE(b ? QVariant(*b) : QVariant(), asBool);
        const auto i = p.getInt("k");
        QCOMPARE(i ? QVariant(*i) : QVariant(), asInt);
        const auto s = p.getString("k");
        QCOMPARE(s ? QVariant(*s) : QVariant(), asString);
        QVERIFY(!p.getBool("missing"));
    }

    void iniRoundTripAndDamage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        {
            SettingsPreferenceStore p(path);
            p.setBool("chat_history_enabled", false);
            p.setInt("font_size", 14);
            p.setStringList("favorites_v1", { "#uno", "#dos" });
            p.setString("login_last_nick", "Ana");
        }
        {
            SettingsPreferenceStore p(path);
            QCOMPARE(p.getBool("chat_history_enabled"), std::optional<bool>(false));
            QCOMPARE(p.getInt("font_size"), std::optional<qint64>(14));
            QCOMPARE(p.getStringList("favorites_v1"), std::optional<QStringList>({ "#uno", "#dos" }));
            QCOMPARE(p.getString("login_last_nick"), std::optional<QString>("Ana"));
        }
        // A damaged file gives absent values, never a crash.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\xff[[[=\n=garbage\nfont_size=catorce\n", 33));
        f.close();
        SettingsPreferenceStore p(path);
        QVERIFY(!p.getInt("font_size"));
        QVERIFY(!p.getBool("chat_history_enabled"));
    }

    void memorySecureStoreWithoutKeyring()
    {
        MemorySecureStore none(false);
        bool answered = false;
        none.write("identify_password", "clave", [&](const SecureStore::Result& r) {
            answered = true;
            QVERIFY(!r.ok);
        });
        QVERIFY(answered);
        QVERIFY(!SecureStore::unavailableMessage().isEmpty());
    }

    void keyringRoundTrip()
    {
        const bool bus = QDBusConnection::sessionBus().isConnected()
            && QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.secrets");
        WL_REQUIRE_SERVICE(bus, "Secret Service keyring on the session bus");
        KeychainSecureStore store(QStringLiteral("WyrmlightTest"));
        std::optional<SecureStore::Result> w, r, d, after;
        store.write("identify_password", "clave secreta", [&](const SecureStore::Result& x) { w = x; });
        QTRY_VERIFY_WITH_TIMEOUT(w.has_value(), 10'000);
        QVERIFY2(w->ok, qPrintable(w->error));
        store.read("identify_password", [&](const SecureStore::Result& x) { r = x; });
        QTRY_VERIFY_WITH_TIMEOUT(r.has_value(), 10'000);
        QVERIFY(r->ok);
        QCOMPARE(r->value, std::optional<QString>("clave secreta"));
        store.remove("identify_password", [&](const SecureStore::Result& x) { d = x; });
        QTRY_VERIFY_WITH_TIMEOUT(d.has_value(), 10'000);
        QVERIFY(d->ok);
        store.read("identify_password", [&](const SecureStore::Result& x) { after = x; });
        QTRY_VERIFY_WITH_TIMEOUT(after.has_value(), 10'000);
        QVERIFY(after->ok);
        QVERIFY(!after->value);
    }
};

WL_TEST_GUILESS_MAIN(TstStores)
#include "tst_stores.moc"
