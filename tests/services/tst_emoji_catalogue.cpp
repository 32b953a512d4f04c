// The picker's catalogue (which category keeps an emoji that several lists
// hold) and the picker's search test.

#include "services/emoji_service.h"
#include "test_main.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Looks the name up by exact match, emoji prefix included, and returns null when no category has
// it. The pointer leads into the list that getEmojisByCategory() hands out by reference, so it
// stays usable after the loop; a list returned by value would leave it dangling.
const EmojiCategory* category(const QString& name)
{
    for (const EmojiCategory& c : EmojiService::getEmojisByCategory())
        if (c.name == name)
            return &c;
    return nullptr;
}

// A missing category gives a one-entry marker list instead of an empty one, so a misspelled name
// shows up in the output of a failed comparison. The marker is no emoji code, so a check that a
// code is absent passes for a missing category too: names used that way must match the catalogue.
QStringList codesOf(const QString& name)
{
    const EmojiCategory* c = category(name);
    return c ? c->codes : QStringList { u"(no such category)"_s };
}

} // namespace

// Checks the static functions of EmojiService without any fixture of its own. A slot ending in
// _data fills a table, and Qt Test then runs the slot of the same name once per row. The
// categories are compared by display name and order, so renaming, moving or refilling one means
// changing the expected rows here as well.
class TestEmojiCatalogue : public QObject {
    Q_OBJECT

private slots:
    // The row order is the expected display order. A sum keeps two sources apart: in Gestos 14 and
    // in Corazones 12 is the number of codes added at the end, while the second number of
    // Animales, Comida, Símbolos and Banderas equals the size of the fallback group of that name.
    // Gente has 48 where its fallback group has 51; mage, vampire and zombie are expected in
    // Gloamtide instead.
    void categoriesInOrderWithTheirCounts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("kept");
        const QList<std::pair<QString, int>> rows {
            { u"🎃 Gloamtide"_s, 20 },
            { u"Caras Felices"_s, 37 },
            { u"Nuevos animados"_s, 159 },
            { u"Caras Tristes"_s, 19 },
            { u"Caras Expresivas"_s, 40 },
            { u"Demonios"_s, 8 },
            { u"Gatos"_s, 9 },
            { u"Gestos"_s, 38 + 14 },
            { u"Corazones"_s, 28 + 12 },
            { u"Celebración"_s, 15 },
            { u"Naturaleza"_s, 29 },
            { u"Animales"_s, 65 + 55 },
            { u"Comida"_s, 14 + 63 },
            { u"Deportes"_s, 25 },
            { u"Transporte"_s, 16 },
            { u"Música"_s, 8 },
            { u"Objetos"_s, 39 + 159 },
            { u"Zodíaco"_s, 13 },
            { u"Símbolos"_s, 24 + 111 },
            { u"Zarpi"_s, 29 },
            { u"Bacteria"_s, 2 },
            { u"Pumuckl"_s, 1 },
            { u"Banderas"_s, 1 + 1 },
            { u"Gente"_s, 48 },
            { u"Actividades"_s, 35 },
            { u"Viajes y lugares"_s, 113 },
            { u"Caras"_s, 6 },
            { u"Otros"_s, 10 },
            { u"Especial"_s, 1 },
        };
        // The tag does double duty: it labels the row and is the expected category name, which the
        // test reads back from UTF-8. The loop index becomes the expected position.
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].first.toUtf8()) << i << rows[i].second;
    }
    void categoriesInOrderWithTheirCounts()
    {
        QFETCH(int, position);
        QFETCH(int, kept);
        const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
        // The size comes first because a failed QCOMPARE leaves the slot, so at(position), which
        // goes up to 28, is not reached with a shorter list. A new category needs both this number
        // and a new row.
        QCOMPARE(catalogue.size(), 29);
        QCOMPARE(catalogue.at(position).name, QString::fromUtf8(QTest::currentDataTag()));
        QCOMPARE(catalogue.at(position).codes.size(), kept);
    }

    void catalogueHoldsEveryEntryOnceBuiltOnce()
    {
        const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
        qsizetype total = 0;
        for (const EmojiCategory& c : catalogue)
            total += c.codes.size();
        // This is the sum of the counts in the table above. It counts list entries and not
        // distinct codes, so a code that stands twice in Gestos or Corazones adds two.
        QCOMPARE(total, 1267);
        // A fresh build gives the same catalogue, and the shared one stays put.
        const QList<EmojiCategory> fresh = EmojiService::_buildEmojisByCategory();
        // Equal sizes are settled first, since the loop indexes both lists with the bounds of the
        // fresh one.
        QCOMPARE(fresh.size(), catalogue.size());
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            QCOMPARE(fresh[i].name, catalogue[i].name);
            QCOMPARE(fresh[i].codes, catalogue[i].codes);
        }
        // Compares addresses, not contents: both calls must return the same object. The pointer
        // that category() returns depends on this.
        QCOMPARE(&EmojiService::getEmojisByCategory(), &catalogue);
    }

    void demonsKeepExactlyTheirEight()
    {
        // Fixes the order as well as the members, as list equality does. The parentheses around
        // the expected list keep the commas inside its braces from being read as further macro
        // arguments.
        QCOMPARE(codesOf(u"Demonios"_s),
                 (QStringList { u":imp_smile:"_s, u":imp_frown:"_s, u":ogre:"_s, u":alien:"_s, u":alien_monster:"_s,
                                u":robot:"_s, u":scream:"_s, u":scared:"_s }));
    }

    // Display order alone does not decide who keeps a code. Nuevos animados stands third, yet it
    // leaves :ogre: to Demonios in sixth place and :100: to Otros near the end, and Símbolos keeps
    // :radioactive: although Objetos comes before it.
    void whichCategoryKeepsASharedEmoji_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keptBy");
        QTest::addColumn<QString>("notIn");
        QTest::newRow("headstone") << u":headstone:"_s << u"🎃 Gloamtide"_s << u"Objetos"_s;
        QTest::newRow("top hat") << u":top_hat:"_s << u"🎃 Gloamtide"_s << u"Objetos"_s;
        QTest::newRow("red paper lantern") << u":red_paper_lantern:"_s << u"🎃 Gloamtide"_s << u"Objetos"_s;
        QTest::newRow("mage") << u":mage:"_s << u"🎃 Gloamtide"_s << u"Gente"_s;
        QTest::newRow("vampire") << u":vampire:"_s << u"🎃 Gloamtide"_s << u"Gente"_s;
        QTest::newRow("zombie") << u":zombie:"_s << u"🎃 Gloamtide"_s << u"Gente"_s;
        QTest::newRow("ghost") << u":ghost:"_s << u"🎃 Gloamtide"_s << u"Demonios"_s;
        QTest::newRow("broom, filtered last") << u":broom:"_s << u"🎃 Gloamtide"_s << u"Nuevos animados"_s;
        QTest::newRow("ogre, filtered last") << u":ogre:"_s << u"Demonios"_s << u"Nuevos animados"_s;
        QTest::newRow("100, filtered last") << u":100:"_s << u"Otros"_s << u"Nuevos animados"_s;
        QTest::newRow("bacteria1 shares an image") << u":bacteria:"_s << u"Bacteria"_s << u"Nuevos animados"_s;
        QTest::newRow("radiation sign") << u":radioactive:"_s << u"Símbolos"_s << u"Objetos"_s;
    }
    void whichCategoryKeepsASharedEmoji()
    {
        QFETCH(QString, code);
        QFETCH(QString, keptBy);
        QFETCH(QString, notIn);
        QVERIFY2(codesOf(keptBy).contains(code), qPrintable(code));
        // The second half of the rule: finding the code in keptBy would not show that the other
        // list gave it up.
        QVERIFY2(!codesOf(notIn).contains(code), qPrintable(code));
    }

    void smallCategoriesHoldExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("Caras") << u"Caras"_s
                               << QStringList { u":relaxed:"_s, u":anger_symbol:"_s, u":dashing_away:"_s, u":dizzy:"_s,
                                                u":sweat_droplets:"_s, u":zzz:"_s };
        QTest::newRow("Banderas") << u"Banderas"_s << QStringList { u":spain:"_s, u":crossed_flags:"_s };
        QTest::newRow("Bacteria") << u"Bacteria"_s << QStringList { u":bacteria:"_s, u":bacteria2:"_s };
        QTest::newRow("Especial") << u"Especial"_s << QStringList { u":llorando:"_s };
    }
    void smallCategoriesHoldExactly()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        // Compares whole lists, so an extra code, a missing one or a changed order fails.
        QCOMPARE(codesOf(name), codes);
    }

    // The fixed additions bypass the filters: some show twice.
    void appendedCodesBypassTheFilters()
    {
        const QStringList gestures = codesOf(u"Gestos"_s);
        // Each of these is expected once among the filtered codes and once among the additions, so
        // a filter applied to the whole finished list would bring the count down to 1.
        for (const QString& twice : { u":wave:"_s, u":clap:"_s, u":point_up:"_s, u":point_down:"_s, u":point_left:"_s,
                                      u":point_right:"_s })
            QCOMPARE(gestures.count(twice), 2);
        QCOMPARE(gestures.count(u":pray:"_s), 1);
        // The last 14 entries are the additions, and offset 5 is the sixth of them: with 52 codes
        // the index is 52 - 14 + 5 = 43. As the count above is 1, the added :pray: is the only one
        // in the category.
        QCOMPARE(gestures.lastIndexOf(u":pray:"_s), gestures.size() - 14 + 5);
        const QStringList hearts = codesOf(u"Corazones"_s);
        const QStringList appended = hearts.mid(hearts.size() - 12);
        int shownTwice = 0;
        // Only the 12 added codes are looked at, each counted over the whole category. Nine must
        // have a second copy further up, which leaves three that do not stand there exactly twice.
        for (const QString& code : appended)
            shownTwice += hearts.count(code) == 2 ? 1 : 0;
        QCOMPARE(shownTwice, 9);
    }

    // The character set: its 42 rows, 29 images.
    void zarpiKeepsOneCodePerImage()
    {
        const QStringList zarpi = codesOf(u"Zarpi"_s);
        QSet<QString> images;
        for (const QString& code : zarpi) {
            QVERIFY(code.startsWith(u":zarpi"_s));
            images.insert(EmojiService::animatedEmojiMap().value(code));
        }
        // Codes with the same image fold into one set entry. Together with the 29 codes that the
        // count table expects for Zarpi, 29 images mean one code per image.
        QCOMPARE(images.size(), 29);
    }

    // Coverage is shown from both sides: each grouped code must be in the fallback map, and the
    // number of distinct grouped codes must equal the size of the map. A code left out of the
    // groups would make the set smaller than the map.
    void fallbackGroupsCoverTheFallbackTable()
    {
        const QList<EmojiCategory>& groups = EmojiService::fallbackEmojiCategories();
        QStringList names;
        QList<qsizetype> sizes;
        QSet<QString> all;
        for (const EmojiCategory& g : groups) {
            names << g.name;
            sizes << g.codes.size();
            for (const QString& code : g.codes) {
                QVERIFY(EmojiService::fallbackEmojiMap().contains(code));
                all.insert(code);
            }
        }
        QCOMPARE(names,
                 (QStringList { u"Caras"_s, u"Gente"_s, u"Animales"_s, u"Comida"_s, u"Viajes y lugares"_s,
                                u"Actividades"_s, u"Objetos"_s, u"Símbolos"_s, u"Banderas"_s }));
        QCOMPARE(sizes, (QList<qsizetype> { 5, 51, 55, 63, 113, 35, 162, 111, 1 }));
        QCOMPARE(all.size(), EmojiService::fallbackEmojiMap().size());
    }

    // The rows pin the matching rule: blanks around the query are dropped, case and accents are
    // ignored, and a part of the code or of one of its keywords is enough. A query that is empty,
    // blank or a lone colon matches. Accents are folded, not letters: "Gató" finds :cat: but
    // "gata" does not.
    void matchesSearch_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("keyword part") << u":ghost:"_s << u"fant"_s << true;
        QTest::newRow("upper case") << u":ghost:"_s << u"GHOST"_s << true;
        QTest::newRow("with colons") << u":ghost:"_s << u":ghost:"_s << true;
        QTest::newRow("lapida") << u":headstone:"_s << u"lapida"_s << true;
        QTest::newRow("lápida") << u":headstone:"_s << u"lápida"_s << true;
        QTest::newRow("lap") << u":headstone:"_s << u"lap"_s << true;
        QTest::newRow("murci") << u":bat:"_s << u"murci"_s << true;
        QTest::newRow("name part") << u":skull_and_crossbones:"_s << u"skull"_s << true;
        QTest::newRow("code in upper case") << u":GHOST:"_s << u"fantasma"_s << true;
        QTest::newRow("colon only") << u":ghost:"_s << u":"_s << true;
        QTest::newRow("blanks") << u":ghost:"_s << u"   "_s << true;
        QTest::newRow("empty") << u":ghost:"_s << QString() << true;
        QTest::newRow("blanks around") << u":ghost:"_s << u"  fant "_s << true;
        QTest::newRow("miss") << u":ghost:"_s << u"zzzq"_s << false;
        QTest::newRow("keyword of another code") << u":bat:"_s << u"fant"_s << false;
        QTest::newRow("category names play no part") << u":imp_smile:"_s << u"demonios"_s << false;
        QTest::newRow("characters play no part") << u":ghost:"_s << u"👻"_s << false;
        QTest::newRow("accented query, plain keyword") << u":red_heart:"_s << u"corazón"_s << true;
        QTest::newRow("upper case accented query") << u":red_heart:"_s << u"CORAZÓN"_s << true;
        QTest::newRow("accented query, plain code") << u":zarpi_corazon:"_s << u"Corazón"_s << true;
        QTest::newRow("plain query, accented keyword") << u":headstone:"_s << u"LAPIDA"_s << true;
        QTest::newRow("accent on a letter the word lacks") << u":cat:"_s << u"Gató"_s << true;
        QTest::newRow("folding finds no more than the letters") << u":cat:"_s << u"gata"_s << false;
    }
    void matchesSearch()
    {
        QFETCH(QString, code);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(EmojiService::matchesSearch(code, query), matches);
    }

    // Only U+FE0F is taken out. U+FE0E stays, and so does the joiner U+200D, without which a
    // sequence would fall apart into separate emoji.
    void stripVariationSelectors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("one") << u"\u2764\uFE0F"_s << u"\u2764"_s;
        QTest::newRow("inside a sequence") << u"\u2764\uFE0F\u200D\U0001F525"_s << u"\u2764\u200D\U0001F525"_s;
        QTest::newRow("text selector stays") << u"\u2764\uFE0E"_s << u"\u2764\uFE0E"_s;
        QTest::newRow("plain") << u"hola"_s << u"hola"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void stripVariationSelectors()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(EmojiService::_stripVariationSelectors(text), stripped);
    }
};

WL_TEST_GUILESS_MAIN(TestEmojiCatalogue)
#include "tst_emoji_catalogue.moc"
