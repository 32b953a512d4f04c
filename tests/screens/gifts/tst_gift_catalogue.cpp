// The gift catalogue, what a balance can buy, what is left after a gift,
// who can receive one, and the gift line as other clients read it back.

#include "screens/chat/common/chat_event_decisions.h"
#include "screens/gifts/gift_catalogue.h"
#include "test_main.h"

#include <QSet>
#include <QTest>

using namespace chat_events;

// Checks the gift catalogue, the arithmetic on a balance, the nick check for recipients and the
// gift line through plain functions, with no server, clock or window. Most tests come in pairs: Qt
// Test runs the slot ending in _data first, then calls its partner once per row, where QFETCH
// reads a column by name and QTEST compares a result with one. The slots share no state, so they
// can run alone or in any order. The last two pairs meet at the gift line: one writes it and reads
// it back, the other feeds the reader damaged lines.
class TstGiftCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Some rows of the catalogue, with the emoji that carry a variation
    // selector; ids run 1 to 32 in order.
    void catalogue_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<int>("price");
        QTest::newRow("first") << 1 << "Rosa"
                               << "🌹" << 50;
        // The selector U+FE0F is invisible in an editor, so it is spelled as an escape. Without it
        // the string would be one code unit shorter and the comparison with the catalogue's emoji
        // would fail.
        QTest::newRow("paper plane") << 10 << "Avión de papel" << QString::fromUtf16(u"\U0001F6E9\uFE0F") << 80;
        QTest::newRow("umbrella") << 13 << "Paraguas" << QString::fromUtf16(u"\u2602\uFE0F") << 55;
        QTest::newRow("fire") << 14 << "Fuego"
                              << "🔥" << 350;
        QTest::newRow("heart") << 15 << "Corazón" << QString::fromUtf16(u"\u2764\uFE0F") << 45;
        QTest::newRow("bomb") << 18 << "Bomba"
                              << "💣" << 400;
        QTest::newRow("cheapest") << 31 << "Piojos"
                                  << "🪲" << 10;
        QTest::newRow("last") << 32 << "Sonic"
                              << "🦔" << 350;
    }
    void catalogue()
    {
        QFETCH(int, id);
        const QList<GiftItem>& items = gifts::catalogue();
        QCOMPARE(items.size(), 32);
        // An id is the position plus one, so id 32 sits at index 31. A gap, a duplicate or a
        // swapped pair fails here, whichever row is running.
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i).id, i + 1);
        const auto gift = gifts::findGift(id);
        // A failed QVERIFY returns from the slot, so an empty result is not dereferenced below.
        QVERIFY(gift);
        QTEST(gift->name, "name");
        QTEST(gift->emoji, "emoji");
        QTEST(gift->price, "price");
    }

    void unknownIdsAreNoGift()
    {
        // 0 and 33 lie just outside the valid range of 1 to 32, and -1 is the sentinel's own id,
        // which must not be found as a gift.
        for (int id : { -1, 0, 33, 1000 })
            QVERIFY2(!gifts::findGift(id), qPrintable(QString::number(id)));
        const GiftItem sentinel = gifts::closingSentinel();
        QCOMPARE(sentinel.id, -1);
        QVERIFY(sentinel.name.isEmpty() && sentinel.emoji.isEmpty());
        QCOMPARE(sentinel.price, 0);
    }

    // Which gifts a balance reaches.
    void affordable_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("nothing") << 0 << QStringList {};
        QTest::newRow("the cheapest first") << 10 << QStringList { "Piojos" };
        // With the row above this pins the boundary: a balance of 10 buys a gift at 10, a balance
        // of 9 does not.
        QTest::newRow("below the cheapest") << 9 << QStringList {};
        // The names stand in catalogue order, not by price, because the test collects them in that
        // order and compares lists.
        QTest::newRow("30") << 30 << QStringList { "Mano", "Piojos" };
    }
    void affordable()
    {
        QFETCH(int, balance);
        QStringList reached;
        for (const GiftItem& gift : gifts::catalogue())
            if (gifts::isAffordable(balance, gift.price))
                reached << gift.name;
        QTEST(reached, "reached");
    }
    void at350()
    {
        QSet<QString> reached;
        for (const GiftItem& gift : gifts::catalogue())
            if (gifts::isAffordable(350, gift.price))
                reached << gift.name;
        QVERIFY(reached.contains("Fuego"));
        QVERIFY(reached.contains("Sonic"));
        QVERIFY(!reached.contains("Bomba"));
        // 31 of 32 names, with Bomba at 400 the one left out. Since a set drops duplicates, this
        // also shows that the other names differ from each other.
        QCOMPARE(reached.size(), 31);
    }

    void remainderAndShortfall_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<int>("giftId");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("shortfall");
        // The text is built even when the balance is enough: shortfallText() formats price, name
        // and balance, and leaves the decision to its caller.
        QTest::newRow("equal") << 50 << 1 << 0 << "Necesitas 50 GP para Rosa (tienes 50 GP)";
        // 49 - 50 gives -1: the remainder is not clamped at 0.
        QTest::newRow("one short") << 49 << 1 << -1 << "Necesitas 50 GP para Rosa (tienes 49 GP)";
        QTest::newRow("plenty") << 1000 << 18 << 600 << "Necesitas 400 GP para Bomba (tienes 1000 GP)";
        QTest::newRow("nothing") << 0 << 31 << -10 << "Necesitas 10 GP para Piojos (tienes 0 GP)";
    }
    void remainderAndShortfall()
    {
        QFETCH(int, balance);
        QFETCH(int, giftId);
        // Dereferenced without a check, so a new row must use an id that is in the catalogue.
        const GiftItem gift = *gifts::findGift(giftId);
        QTEST(gifts::remainingAfter(balance, gift.price), "remaining");
        QTEST(gifts::shortfallText(gift, balance), "shortfall");
    }

    void recipients_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "bea" << true;
        QTest::newRow("with brackets") << "[Bea]_2" << true;
        QTest::newRow("accented") << "Begoña" << true;
        QTest::newRow("emoji") << "bea🦔" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "be a" << false;
        QTest::newRow("tab") << "be\ta" << false;
        // The pipe separates the fields of the gift line, so this nick would add a sixth field to
        // the five.
        QTest::newRow("pipe shifts the fields") << "bea|9999" << false;
        QTest::newRow("comma") << "bea,cid" << false;
        // A line feed ends an IRC message, so the rest of this nick would go out as a command of
        // its own.
        QTest::newRow("line feed") << "bea\nQUIT" << false;
        QTest::newRow("carriage return") << "bea\r" << false;
        // The NUL is appended as a QChar because a plain string literal would be cut off at it.
        QTest::newRow("NUL") << QString("bea") + QChar(0) << false;
        // The literal is split because a hex escape takes every hex digit that follows, and 4, b,
        // e and a are all hex digits.
        QTest::newRow("colour code") << "\x03"
                                        "4bea"
                                     << false;
        QTest::newRow("zero-width space") << QString("be") + QChar(0x200B) + "a" << false;
        QTest::newRow("non-breaking space") << QString("be") + QChar(0x00A0) + "a" << false;
        // One half of a surrogate pair is no character and has no valid UTF-8 form. The emoji row
        // above holds a whole pair and passes.
        QTest::newRow("lone high surrogate") << QString("bea") + QChar(0xD83E) << false;
        QTest::newRow("lone low surrogate") << QString(QChar(0xDD94)) + "bea" << false;
    }
    void recipients()
    {
        QFETCH(QString, nick);
        QTEST(gifts::isValidRecipient(nick), "valid");
    }

    // The line as written, and the same fields read back by a receiver.
    void lineReadsBack_data()
    {
        QTest::addColumn<int>("giftId");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("line");
        const QString zw = QStringLiteral("\u200B");
        QTest::newRow("rose") << 1 << "ana"
                              << "bea" << zw + "GIFT 🌹|Rosa|50|ana|bea" + zw;
        QTest::newRow("selector kept") << 13 << "ana"
                                       << "Bea"
                                       << zw + QString::fromUtf16(u"GIFT \u2602\uFE0F|Paraguas|55|ana|Bea") + zw;
        QTest::newRow("blank in the name") << 10 << "ana"
                                           << "bea"
                                           << zw + QString::fromUtf16(u"GIFT \U0001F6E9\uFE0F|Avión de papel|80|ana|bea") + zw;
        // An unknown own nick leaves its field empty but keeps both pipes, so the recipient is
        // still the fifth field when read back.
        QTest::newRow("own nick unknown") << 31 << ""
                                          << "bea" << zw + "GIFT 🪲|Piojos|10||bea" + zw;
    }
    void lineReadsBack()
    {
        QFETCH(int, giftId);
        QFETCH(QString, own);
        QFETCH(QString, recipient);
        const GiftItem gift = *gifts::findGift(giftId);
        const QString line = gifts::giftLine(gift, own, recipient);
        QTEST(line, "line");
        const auto read = parseGiftLine(line);
        QVERIFY(read);
        QCOMPARE(read->emoji, gift.emoji);
        QCOMPARE(read->name, gift.name);
        QCOMPARE(read->points, gift.price);
        QCOMPARE(read->sender, own);
        QCOMPARE(read->recipient, recipient);
    }

    // Received lines of every shape: the reader's defaults, never a crash.
    void badLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("points");
        const QString zw = QStringLiteral("\u200B");
        // Nothing is read from two fields, so the 0 in the last column is a filler that badLines()
        // does not compare.
        QTest::newRow("missing fields") << zw + "GIFT 🌹|Rosa" + zw << false << 0;
        // A price that cannot be read becomes 30. This line also lacks the zero-width spaces and
        // is read all the same.
        QTest::newRow("not a number") << "GIFT 🌹|Rosa|mucho|ana|bea" << true << 30;
        // Twenty digits do not fit an int, so this takes the default of 30 instead of wrapping
        // round.
        QTest::newRow("enormous") << "GIFT 🌹|Rosa|99999999999999999999|ana|bea" << true << 30;
        QTest::newRow("negative: read as it is") << "GIFT 🌹|Rosa|-5000|ana|bea" << true << -5000;
        // The plus sign makes the price unreadable: the result is the default 30, not 50.
        QTest::newRow("plus sign") << "GIFT 🌹|Rosa|+50|ana|bea" << true << 30;
        QTest::newRow("huge name") << "GIFT 🌹|" + QString(100'000, u'x') + "|5|ana|bea" << true << 5;
        QTest::newRow("lone surrogates") << QString("GIFT ") + QChar(0xD83E) + "|R" + QChar(0xDD94) + "|5|ana|bea" << true << 5;
    }
    void badLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const auto gift = parseGiftLine(text);
        QCOMPARE(bool(gift), read);
        if (gift)
            QTEST(gift->points, "points");
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below, or the meta-object would be undefined at link time.
WL_TEST_GUILESS_MAIN(TstGiftCatalogue)
#include "tst_gift_catalogue.moc"
