// Deployment values as a settings file gives them: an emoji image host may
// be left empty to switch that image set off; any other address still needs
// to be a valid one, else the delivered value stays.

#include "config/deployment_settings.h"
#include "test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstDeploymentSettings : public QObject {
    Q_OBJECT

private slots:
    void emptyEmojiHostMeansOff_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Expected defaults are taken from untouched settings, so these rows keep working when a
        // delivered address changes.
        const DeploymentSettings delivered;
        const QString noto = delivered.notoEmojiHost();
        const QString web = delivered.webHost();
        // If these defaults were empty, "keeps the default" could not be told from "switched off".
        QVERIFY(!noto.isEmpty() && !web.isEmpty());
        QTest::newRow("noto host empty") << QByteArray("[emoji]\nnoto_host=\n") << "emoji/noto_host"
                                         << "";
        QTest::newRow("cdn host empty") << QByteArray("[emoji]\ncdn_host=\n") << "emoji/cdn_host"
                                        << "";
        // A quoted value of blanks counts as empty, and so switches the image set off too.
        QTest::newRow("blanks only") << QByteArray("[emoji]\ncdn_host=\"  \"\n") << "emoji/cdn_host"
                                     << "";
        // A key that is absent differs from one that is present but empty: only the latter
        // switches the host off.
        QTest::newRow("missing keeps the default") << QByteArray("[emoji]\n") << "emoji/noto_host" << noto;
        QTest::newRow("own host") << QByteArray("[emoji]\nnoto_host=https://noto.example.test\n") << "emoji/noto_host"
                                  << "https://noto.example.test";
        QTest::newRow("malformed keeps the default") << QByteArray("[emoji]\nnoto_host=noto.example.test\n") << "emoji/noto_host" << noto;
        // Other keys are unchanged: empty is malformed there.
        QTest::newRow("web host empty") << QByteArray("[hosts]\nweb=\n") << "hosts/web" << web;
        // No GIF search key is delivered: search stays off until the
        // deployment gives one.
        QTest::newRow("gif key not given") << QByteArray("[gif]\n") << "gif/api_key"
                                           << "";
        QTest::newRow("gif key given") << QByteArray("[gif]\napi_key=Ab12Cd34\n") << "gif/api_key"
                                       << "Ab12Cd34";
        // Nor a call key prefix: calls stay off until the deployment gives one.
        QTest::newRow("call key prefix not given") << QByteArray("[conference]\n") << "conference/call_key_prefix"
                                                   << "";
        QTest::newRow("call key prefix given") << QByteArray("[conference]\ncall_key_prefix=k3y-Pr3fix\n")
                                               << "conference/call_key_prefix"
                                               << "k3y-Pr3fix";
        QTest::newRow("gif host without scheme keeps the default")
            << QByteArray("[hosts]\ngif_search=gifs.example.test\n") << "hosts/gif_search" << delivered.gifSearchHost();
        // The exception for empty values covers the two image hosts, not every key of the emoji
        // section.
        QTest::newRow("fallback owner empty") << QByteArray("[emoji]\nfallback_owner=\n") << "emoji/fallback_owner"
                                              << delivered.emojiFallbackOwner();
    }
    void emptyEmojiHostMeansOff()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("deployment.ini"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // The file must be closed, and so flushed, before load() reads it.
        out.close();

        // Reading by "section/name" lets one test body check keys of any section.
        QCOMPARE(DeploymentSettings::load(path).value(key), expected);
    }

    // The same rule through set(), without a file: it returns whether the value was taken, and a
    // refused value leaves the old one in place.
    void setAcceptsAnEmptyEmojiHostOnly()
    {
        DeploymentSettings s;
        QVERIFY(s.set(QStringLiteral("emoji/noto_host"), QString()));
        QCOMPARE(s.notoEmojiHost(), QString());
        QVERIFY(s.set(QStringLiteral("emoji/cdn_host"), QString()));
        QCOMPARE(s.emojiCdnHost(), QString());
        // And back on.
        QVERIFY(s.set(QStringLiteral("emoji/cdn_host"), QStringLiteral("https://cdn.example.test")));
        QCOMPARE(s.emojiCdnHost(), QStringLiteral("https://cdn.example.test"));

        // Remembered before the refused call, to show that the call changed nothing.
        const QString avatar = s.avatarHost();
        QVERIFY(!s.set(QStringLiteral("hosts/avatar"), QString()));
        QCOMPARE(s.avatarHost(), avatar);
        QVERIFY(!s.set(QStringLiteral("irc/network_host"), QString()));
    }

    // The werewolf rules page is written without a scheme and opened over
    // https: anything that would make it another scheme, another host or
    // more than a page address keeps the delivered one.
    void werewolfRulesPage_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("host alone") << "lobos.example.test" << true;
        QTest::newRow("host and path") << "www.example.test/juegos/werewolf" << true;
        // Refused even though it is https: the scheme is added on opening, so the value must start
        // with the host.
        QTest::newRow("with a scheme") << "https://www.example.test/werewolf" << false;
        QTest::newRow("another scheme") << "javascript://alert(1)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "www.example.test/las reglas" << false;
        // In an address, what stands before the @ is a user name, not part of the host.
        QTest::newRow("user name") << "ana@www.example.test/werewolf" << false;
        // A port is the one addition to host and path that is accepted.
        QTest::newRow("port") << "www.example.test:8443/werewolf" << true;
        QTest::newRow("query") << "www.example.test/werewolf?x=1" << false;
        QTest::newRow("fragment") << "www.example.test/werewolf#reglas" << false;
        // With the scheme put in front, this would leave an address with an empty host.
        QTest::newRow("path without host") << "/werewolf" << false;
        QTest::newRow("line break") << "www.example.test\nwerewolf" << false;
    }
    void werewolfRulesPage()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);

        DeploymentSettings s;
        const QString delivered = s.werewolfRulesPage();
        // The delivered page has to pass the same check as a configured one; the refused rows fall
        // back to it.
        QVERIFY(DeploymentSettings::isValid(DeploymentSettings::Kind::WebPage, delivered));
        QCOMPARE(s.set(QStringLiteral("werewolf/rules_page"), value), accepted);
        // An accepted value is kept exactly as written, with no scheme added to it, while a
        // refused one leaves the delivered page.
        QCOMPARE(s.werewolfRulesPage(), accepted ? value : delivered);
    }
};

WL_TEST_GUILESS_MAIN(TstDeploymentSettings)
#include "tst_deployment_settings.moc"
