// The shell's tables: every QML file they name is built into the program (a
// wrong path would leave its layer, page, picker, slot or card silently
// empty), and the cards the features register for the message list are
// registered when the application starts, in the shell's order; a card
// registered again for its kind takes that one's place.

#include "shell/shell_features.h"
#include "test_main.h"
#include "views/timeline_cards.h"

#include <QFile>
#include <QTest>

class TstShellFeatures : public QObject {
    Q_OBJECT
private slots:
    void everyFileIsBuiltIn_data()
    {
        QTest::addColumn<QString>("source");
        const auto add = [](const char* table, const QString& name, const QString& source) {
            QTest::addRow("%s %s", table, qPrintable(name)) << source;
        };
        for (const shell::LayerEntry& layer : shell::chatLayers())
            add("layer", layer.source, layer.source);
        for (const shell::LayerEntry& layer : shell::chatBodyLayers())
            add("body layer", layer.source, layer.source);
        for (const shell::PageEntry& page : shell::chatPages())
            add("page", page.name, page.source);
        for (const shell::PageEntry& page : shell::screenPages())
            add("screen page", page.name, page.source);
        for (const shell::PickerEntry& picker : shell::chatPickers())
            add("picker", picker.name, picker.source);
        for (const shell::SlotEntry& place : shell::chatSlots())
            add("slot", place.name, place.source);
        for (const shell::SlotEntry& lent : shell::featureSlots())
            add("lent file", lent.name, lent.source);
    }
    void everyFileIsBuiltIn()
    {
        QFETCH(QString, source);
        QVERIFY2(QFile::exists(QStringLiteral(":/qt/qml/Wyrmlight/") + source), qPrintable(source));
    }

    void cardsAreRegisteredAtStart()
    {
        QStringList kinds;
        for (const timeline_cards::Card& card : timeline_cards::registeredCards()) {
            kinds << card.kind;
            QVERIFY2(QFile::exists(QStringLiteral(":/qt/qml/Wyrmlight/") + card.source), qPrintable(card.source));
            QVERIFY(card.accepts);
            QVERIFY(card.values);
            QCOMPARE(timeline_cards::cardNamed(card.kind), &card);
        }
        QStringList tabled;
        for (const timeline_cards::Card& card : shell::chatCards())
            tabled << card.kind;
        QCOMPARE(kinds, tabled);
        QCOMPARE(kinds, (QStringList { QStringLiteral("registration"), QStringLiteral("radio") }));
        // An ordinary look is no card.
        for (const char* look : { "hidden", "pill", "bubble", "plain", "compact", "" })
            QCOMPARE(timeline_cards::cardNamed(QString::fromLatin1(look)), nullptr);
    }

    void aKindRegisteredAgainTakesItsPlace()
    {
        const int count = int(timeline_cards::registeredCards().size());
        timeline_cards::Card card;
        card.kind = QStringLiteral("registration");
        card.source = QStringLiteral("Other/Card.qml");
        timeline_cards::registerCard(card);
        QCOMPARE(timeline_cards::registeredCards().size(), count);
        QCOMPARE(timeline_cards::registeredCards().first().source, QStringLiteral("Other/Card.qml"));
        card.kind = QStringLiteral("poll");
        timeline_cards::registerCard(card);
        QCOMPARE(timeline_cards::registeredCards().size(), count + 1);
        QCOMPARE(timeline_cards::registeredCards().last().kind, QStringLiteral("poll"));
    }
};

WL_TEST_GUILESS_MAIN(TstShellFeatures)
#include "tst_shell_features.moc"
