// Message rows in the real window against a private InspIRCd: a second
// person on a plain client writes a coloured line, a link, an emoji code,
// an action and a line naming the user, and each shows as its row (its
// kind, highlight and the items it draws), not as raw text.

#include "../../../harness/raw_line_client.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstMessageRowsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    // The row of the message list whose message contains `text`, while it
    // is drawn; none otherwise.
    QQuickItem* rowShowing(const QString& text) const { return _w->messageRow(text, true); }

    static QQuickItem* child(QQuickItem* row, const QString& objectName) { return WindowFixture::descendant(row, objectName); }

    // The markup the row's first text piece draws.
    static QString drawnText(QQuickItem* row)
    {
        QQuickItem* text = child(row, QStringLiteral("messageText"));
        return text ? text->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void linesShowAsTheirRows_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("held");      // what the message says once held
        QTest::addColumn<QString>("kind");      // the row's kind
        QTest::addColumn<QString>("highlight"); // the row's highlight
        QTest::addColumn<QString>("drawn");     // in the markup of its text, "" for none
        QTest::addColumn<QString>("item");      // an item the row must show, "" for none

        QTest::newRow("coloured line") << QStringLiteral("\x03"
                                                         "04rojo\x03 y normal")
                                       << QStringLiteral("y normal")
                                       << "message"
                                       << "" << QStringLiteral("<font color=\"#fc0000\">rojo</font>") << "";
        QTest::newRow("link") << QStringLiteral("mira https://www.orbelnet.net/noticias ya")
                              << QStringLiteral("orbelnet.net/noticias") << "message"
                              << ""
                              << QStringLiteral("<a href=\"https://www.orbelnet.net/noticias\">") << "";
        QTest::newRow("emoji code") << QStringLiteral("genial :thumbsup:") << QStringLiteral("genial") << "message"
                                    << ""
                                    << QStringLiteral("image://emojichain/") << "";
        QTest::newRow("action") << QStringLiteral("\x01"
                                                  "ACTION saluda a todos\x01")
                                << QStringLiteral("saluda a todos")
                                << "action"
                                << ""
                                << "" << QStringLiteral("actionText");
        QTest::newRow("mention") << QStringLiteral("Nube, ¿estás por aquí?") << QStringLiteral("¿estás por aquí?")
                                 << "message"
                                 << "mention" << QStringLiteral("Nube, ¿estás por aquí?")
                                 << QStringLiteral("mentionBar");
    }
    void linesShowAsTheirRows()
    {
        QFETCH(QString, sent);
        QFETCH(QString, held);
        _peer->say(kChannel, sent);
        QQuickItem* row = nullptr;
        QVERIFY2(WindowFixture::waitFor([&] { return (row = rowShowing(held)) != nullptr; }), qPrintable(held));

        QTEST(row->property("kind").toString(), "kind");
        QTEST(row->property("highlight").toString(), "highlight");
        // The header with the sender's nick, unless the line continues
        // the sender's group.
        const bool continues = row->property("continuation").toBool();
        QCOMPARE(WindowFixture::shows(child(row, QStringLiteral("messageHeader"))), !continues);
        if (!continues) {
            const QString nick = child(row, QStringLiteral("messageNick"))->property("text").toString();
            QVERIFY2(nick.contains(kPeerNick), qPrintable(nick));
        }

        QFETCH(QString, drawn);
        if (!drawn.isEmpty())
            QVERIFY2(drawnText(row).contains(drawn), qPrintable(drawnText(row)));
        // No control character nor raw markup of the message reaches the screen.
        QVERIFY(!drawnText(row).contains(QChar(0x03)));
        QFETCH(QString, item);
        if (!item.isEmpty())
            QVERIFY2(WindowFixture::shows(child(row, item)), qPrintable(item));
        if (QTest::currentDataTag() == QLatin1String("action")) {
            const QString action = child(row, QStringLiteral("actionText"))->property("styled").toString();
            QVERIFY2(action.contains(QStringLiteral("<b>")) && action.contains(QStringLiteral("saluda a todos")),
                     qPrintable(action));
        }
    }
};

WL_TEST_MAIN(TstMessageRowsFlow)
#include "tst_message_rows_flow.moc"
