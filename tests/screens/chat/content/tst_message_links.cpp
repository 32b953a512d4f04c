// Which parts of a message are links and what a link opens: the candidate
// pattern and the host test together, over the awkward texts people write.

#include "screens/chat/content/message_links.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

using message_links::LinkMatch;

class TstMessageLinks : public QObject {
    Q_OBJECT

private slots:
    void realUrlMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("bare domain after a word and colon") << "mira: ejemplo.com" << QStringList { "ejemplo.com" };
        QTest::newRow("file name") << "abre foto.jpeg ahora" << QStringList {};
        QTest::newRow("file name with scheme") << "http://foto.jpeg" << QStringList { "http://foto.jpeg" };
        QTest::newRow("version number") << "versión 10.12 lista" << QStringList {};
        QTest::newRow("dotted quad") << "192.168.1.20" << QStringList {};
        QTest::newRow("dotted quad with scheme and path") << "http://192.168.1.20/panel" << QStringList {};
        QTest::newRow("port, path and query") << "ejemplo.com:8080/a/b?c=1"
                                              << QStringList { "ejemplo.com:8080/a/b?c=1" };
        QTest::newRow("WWW in capitals") << "WWW.EJEMPLO.COM" << QStringList { "WWW.EJEMPLO.COM" };
        QTest::newRow("user and password") << "ana:secreto@ejemplo.com" << QStringList {};
        QTest::newRow("user and password with scheme") << "https://ana:secreto@ejemplo.com" << QStringList {};
        QTest::newRow("full stop after an address") << "ve a https://ejemplo.org." << QStringList { "https://ejemplo.org" };
        QTest::newRow("full stop after a path") << "ve a https://ejemplo.org/inicio."
                                                << QStringList { "https://ejemplo.org/inicio" };
        QTest::newRow("parentheses") << "(ejemplo.com)" << QStringList { "ejemplo.com" };
        // The punctuation of the sentence around a link is not part of it.
        QTest::newRow("full stop after an underscore") << "http://x.es/a_c." << QStringList { "http://x.es/a_c" };
        QTest::newRow("link in parentheses") << "(http://x.es/a)" << QStringList { "http://x.es/a" };
        QTest::newRow("parentheses of the address") << "http://x.es/wiki/A_(b)"
                                                    << QStringList { "http://x.es/wiki/A_(b)" };
        QTest::newRow("parentheses of the address, in parentheses, then a stop")
            << "(ver http://x.es/wiki/A_(b))." << QStringList { "http://x.es/wiki/A_(b)" };
        QTest::newRow("exclamation after a query") << "http://x.es/?q=1!" << QStringList { "http://x.es/?q=1" };
        QTest::newRow("a run of sentence marks") << "mira x.es/a?!.,;:" << QStringList { "x.es/a" };
        QTest::newRow("question mark after a path") << "¿has visto https://x.es/b?" << QStringList { "https://x.es/b" };
        QTest::newRow("colon after a link") << "en https://x.es/c: mira" << QStringList { "https://x.es/c" };
        QTest::newRow("query marks inside stay") << "https://x.es/?a=1&b=2." << QStringList { "https://x.es/?a=1&b=2" };
        QTest::newRow("only sentence marks after the dot") << "fin..." << QStringList {};
        QTest::newRow("capital scheme") << "HTTPS://Ejemplo.org/x" << QStringList { "HTTPS://Ejemplo.org/x" };
        QTest::newRow("unknown domain without scheme") << "hola.mundo" << QStringList {};
        QTest::newRow("letters-only domain with scheme") << "https://hola.mundo" << QStringList { "https://hola.mundo" };
        QTest::newRow("two links") << "a.com y https://b.net/x" << QStringList { "a.com", "https://b.net/x" };
        QTest::newRow("address after several words") << "hola, mirad esto https://ejemplo.org/x hoy"
                                                     << QStringList { "https://ejemplo.org/x" };
        QTest::newRow("full stop ending a word before the address") << "vale. mira https://b.net/x"
                                                                    << QStringList { "https://b.net/x" };
        QTest::newRow("address glued to a word beyond ASCII") << "añoejemplo.com" << QStringList { "oejemplo.com" };
        QTest::newRow("no dot") << "http://localhost" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }
    void realUrlMatches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QStringList found;
        for (const LinkMatch& m : message_links::realUrlMatches(text)) {
            QCOMPARE(text.mid(m.start, m.end - m.start), m.text);
            found << m.text;
        }
        QCOMPARE(found, links);
    }

    // Offsets count UTF-16 units, so a link after an emoji outside the basic
    // plane starts two units after it.
    void offsetsAreUtf16()
    {
        const QString text = QStringLiteral("🎉 ejemplo.com");
        const auto matches = message_links::realUrlMatches(text);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches[0].start, 3);
        QCOMPARE(matches[0].end, int(text.size()));
    }

    void addressToOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare") << "ejemplo.com"
                              << "https://ejemplo.com";
        QTest::newRow("http") << "http://ejemplo.com"
                              << "http://ejemplo.com";
        QTest::newRow("capital scheme") << "HTTPS://Ejemplo.org/x"
                                        << "HTTPS://Ejemplo.org/x";
        QTest::newRow("ftp") << "ftp://archivos.net"
                             << "ftp://archivos.net";
        QTest::newRow("www") << "www.ejemplo.com"
                             << "https://www.ejemplo.com";
    }
    void addressToOpen()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        QCOMPARE(message_links::addressToOpen(link), address);
    }

    void looksLikeUrl_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("looks");
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("dot first") << ".com" << false;
        QTest::newRow("dot last") << "ejemplo." << false;
        QTest::newRow("one-letter domain") << "https://ejemplo.c" << false;
        QTest::newRow("24 letters") << "https://a." + QString(24, u'x') << true;
        QTest::newRow("25 letters") << "https://a." + QString(25, u'x') << false;
        QTest::newRow("known with surrounding blanks") << "  ejemplo.es  " << true;
        QTest::newRow("user at host") << "ana@ejemplo.com" << true;
    }
    void looksLikeUrl()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, looks);
        QCOMPARE(message_links::looksLikeUrl(candidate), looks);
    }

    // A hostile text stays linear: a long run of candidate characters is
    // scanned once, not retried from every position.
    void longTextsStayCheap()
    {
        const QString text = QString(64 * 1024, u'a') + QStringLiteral(".com");
        QElapsedTimer timer;
        timer.start();
        const auto matches = message_links::realUrlMatches(text);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        Q_UNUSED(matches);
    }
};

WL_TEST_APPLESS_MAIN(TstMessageLinks)
#include "tst_message_links.moc"
