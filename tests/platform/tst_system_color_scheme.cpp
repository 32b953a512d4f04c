// The desktop's colour scheme from the settings portal: the value's forms,
// a change announced while running, and light when there is no portal.

#include "platform/system_color_scheme.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

class TstSystemColorScheme : public QObject {
    Q_OBJECT

private slots:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");

        const auto wrapped = [](const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("prefer dark") << QVariant(1u) << true;
        QTest::newRow("no preference") << QVariant(0u) << false;
        QTest::newRow("prefer light") << QVariant(2u) << false;
        QTest::newRow("dark wrapped once (ReadOne)") << wrapped(1u) << true;
        QTest::newRow("dark wrapped twice (Read)") << wrapped(wrapped(1u)) << true;
        QTest::newRow("light wrapped twice") << wrapped(wrapped(0u)) << false;
        QTest::newRow("unknown number") << QVariant(7u) << false;
        QTest::newRow("not a number") << wrapped(QStringLiteral("dark")) << false;
        QTest::newRow("nothing") << QVariant() << false;
        QTest::newRow("wrapped beyond any portal") << wrapped(wrapped(wrapped(wrapped(wrapped(1u))))) << false;
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        QCOMPARE(SystemColorScheme::isDarkValue(value), dark);
    }

    void noBusIsLight()
    {
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/wyrmlight-bus"),
                                                                   QStringLiteral("wl-no-bus"));
        QVERIFY(!none.isConnected());
        SystemColorScheme scheme(none);
        QSignalSpy finished(&scheme, &SystemColorScheme::readFinished);
        QVERIFY(finished.wait());
        QVERIFY(!scheme.isDark());
        QDBusConnection::disconnectFromBus(QStringLiteral("wl-no-bus"));
    }

    // With a session bus (scripts/test runs one) but no portal on it, the
    // refused call leaves the scheme light.
    void busWithoutPortalIsLight()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus here; noBusIsLight covers this case");
        SystemColorScheme scheme(bus);
        QSignalSpy changed(&scheme, &SystemColorScheme::darkChanged);
        QSignalSpy finished(&scheme, &SystemColorScheme::readFinished);
        QVERIFY(finished.wait());
        if (bus.interface()->isServiceRegistered(SystemColorScheme::kPortalService))
            return; // a real desktop answered: whatever it said is right
        QVERIFY(!scheme.isDark());
        QCOMPARE(changed.count(), 0);
    }

    void changeWhileRunningIsFollowed()
    {
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/wyrmlight-bus"),
                                                                   QStringLiteral("wl-no-bus-2"));
        SystemColorScheme scheme(none);
        QSignalSpy changed(&scheme, &SystemColorScheme::darkChanged);
        const auto announce = [&](const QString& nameSpace, const QString& key, uint value) {
            QVERIFY(QMetaObject::invokeMethod(&scheme, "_onSettingChanged", Q_ARG(QString, nameSpace), Q_ARG(QString, key),
                                              Q_ARG(QDBusVariant, QDBusVariant(value))));
        };
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
        announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
        QVERIFY(!scheme.isDark());
        QCOMPARE(changed.count(), 0);
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QVERIFY(scheme.isDark());
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
        QCOMPARE(changed.count(), 1);
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
        QVERIFY(!scheme.isDark());
        QCOMPARE(changed.count(), 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("wl-no-bus-2"));
    }
};

WL_TEST_GUILESS_MAIN(TstSystemColorScheme)
#include "tst_system_color_scheme.moc"
