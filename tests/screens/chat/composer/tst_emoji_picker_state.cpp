// The emoji picker's state without a window: which category the grid
// shows, the search, the tab highlights and the aura tab.

#include "../../../providers/recording_store.h"
#include "manual_time_source.h"
#include "platform/secure_store.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "services/emoji_service.h"
#include "test_main.h"
#include "views/emoji_picker_state.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they stand and destroyed in reverse, so the stores and the clock
// exist before the scope made from them and outlive it. Keep the scope last. Each test makes its
// own Env, so a saved aura or nickname does not carry over to the next.
struct Env {
    RecordingStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    std::unique_ptr<ProviderScope> scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
    NotificationSettingsNotifier& settings() { return scope->read(notificationSettingsProvider); }
};

// Keeps a copy of each published style in call order, so a test can count the publications and
// look at the last one. A test hands it to the settings notifier by address.
class RecordingPublisher final : public NickStylePublisher {
public:
    void publish(const PublishedNickStyle& style) override { published.push_back(style); }
    std::vector<PublishedNickStyle> published;
};

// Finds the role number by its QML name. A name the model does not have gives key 0, which is
// Qt::DisplayRole, so a misspelt name reads another role instead of failing here.
QVariant role(QAbstractItemModel* model, int row, const QByteArray& name)
{
    return model->data(model->index(row, 0), model->roleNames().key(name));
}

// One field ("code", "emoji" or "animated") of each tile of a grid row, as
// QML reads it from the row's tiles.
QVariantList tileField(QAbstractItemModel* model, int row, const char* field)
{
    QVariantList out;
    // The role carries the row's tile model as a QObject pointer. A row without one, or a row past
    // the end, casts to null and yields an empty list, so callers can walk title rows and tile
    // rows alike.
    auto* tiles = qobject_cast<QAbstractItemModel*>(role(model, row, "tiles").value<QObject*>());
    if (!tiles)
        return out;
    for (int t = 0; t < tiles->rowCount(); ++t)
        out << role(tiles, t, field);
    return out;
}

// The same field as text, which lets a test compare a row with a QStringList and see readable
// values when it fails.
QStringList tileStrings(QAbstractItemModel* model, int row, const char* field)
{
    QStringList out;
    for (const QVariant& v : tileField(model, row, field))
        out << v.toString();
    return out;
}

// The titles the grid shows, in order.
QStringList titles(EmojiPickerState& picker)
{
    QStringList out;
    for (int r = 0; r < picker.grid()->rowCount(); ++r)
        if (role(picker.grid(), r, "kind").toString() == u"title"_s)
            out << role(picker.grid(), r, "text").toString();
    return out;
}

// Every tile's shortcode, in order.
QStringList tiles(EmojiPickerState& picker)
{
    QStringList out;
    for (int r = 0; r < picker.grid()->rowCount(); ++r)
        out << tileStrings(picker.grid(), r, "code");
    return out;
}

// One flag for each tab in tab order. Index 0 is the aura tab, and the categories follow it, so
// the first category sits at index 1.
QList<bool> highlights(EmojiPickerState& picker)
{
    QList<bool> out;
    for (int r = 0; r < picker.tabs()->rowCount(); ++r)
        out << role(picker.tabs(), r, "highlighted").toBool();
    return out;
}

// Returns a list rather than one name so that a comparison also fails when two tiles are marked at
// once. An empty list means that no tile is marked.
QStringList currentAuras(EmojiPickerState& picker)
{
    QStringList out;
    for (int r = 0; r < picker.auras()->rowCount(); ++r)
        if (role(picker.auras(), r, "current").toBool())
            out << role(picker.auras(), r, "name").toString();
    return out;
}

} // namespace

// Drives the picker through its setters and reads the outcome back from its grid, tab and aura
// models by role name, as QML would. The tests about saving also watch the preference store, the
// settings state and the publisher behind the picker.
class TestEmojiPickerState : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheFirstCategory()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setColumns(6);
        QCOMPARE(picker.selectedCategory(), u"🎃 Gloamtide"_s);
        QCOMPARE(picker.body(), u"categories"_s);
        QCOMPARE(titles(picker), QStringList { u"🎃 Gloamtide"_s });
        // Compares the whole list, so the tiles must keep the category's own order and any code it
        // repeats.
        QCOMPARE(tiles(picker), EmojiService::getEmojisByCategory().first().codes);
        // 20 tiles in rows of 6: a title and four rows.
        QCOMPARE(picker.grid()->rowCount(), 1 + 4);
        // Row 0 is the title, so rows 1 to 4 hold 6, 6, 6 and 2 tiles. The last row is left short,
        // not padded.
        QCOMPARE(tileStrings(picker.grid(), 4, "code").size(), 2);
        const QList<bool> marks = highlights(picker);
        // The aura tab plus 29 categories. Adding a category changes this number and the 29s in
        // the tests below.
        QCOMPARE(marks.size(), 30);
        QCOMPARE(marks.count(true), 1);
        QVERIFY(marks.at(1));
        QCOMPARE(role(picker.tabs(), 0, "name").toString(), u"✨ Auras"_s);
    }

    void searchThenClearListsEveryCategory()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        // The query is trimmed and lowercased before use: "  FANT " becomes "fant".
        picker.setSearchText(u"  FANT "_s);
        QCOMPARE(picker.query(), u"fant"_s);
        QCOMPARE(picker.body(), u"search"_s);
        QVERIFY(picker.selectedCategory().isEmpty());
        QVERIFY(tiles(picker).contains(u":ghost:"_s));
        QCOMPARE(titles(picker), QStringList { EmojiPickerState::resultsTitle(picker.resultCount()) });
        QCOMPARE(titles(picker).first(), u"Resultados ("_s + QString::number(tiles(picker).size()) + u')');

        // Clearing a search does not go back to the category the picker opened on. It leaves no
        // category selected and lists them all, one title after another.
        picker.setSearchText(QString());
        QCOMPARE(picker.body(), u"categories"_s);
        QVERIFY(picker.selectedCategory().isEmpty());
        QStringList names;
        qsizetype entries = 0;
        for (const EmojiCategory& c : EmojiService::getEmojisByCategory()) {
            names << c.name;
            entries += c.codes.size();
        }
        QCOMPARE(titles(picker), names);
        // The full listing keeps repeats: its size is the plain sum of the category sizes. Search
        // results differ, as they show a code once.
        QCOMPARE(tiles(picker).size(), entries);
        const QList<bool> marks = highlights(picker);
        QVERIFY(!marks.first());
        // With all categories listed, all 29 category tabs light up together and the aura tab
        // stays dark.
        QCOMPARE(marks.count(true), 29);
    }

    // The grid follows a change of listing row by row, never by a reset
    // (a reset makes the view destroy and recreate every delegate), and
    // ends with exactly the rows a picker opened on that listing has. A row
    // that stays keeps its tile model (its tile views are rebound, not
    // made anew), and that model holds the new tiles.
    void listingChangesUpdateRowsInPlace_data()
    {
        // The queries of a data row are applied in turn to one picker, so each step starts from
        // the listing the step before left behind. An empty string clears the search.
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("narrowing") << QStringList { u"c"_s, u"co"_s, u"cor"_s, u"cora"_s };
        QTest::newRow("widening") << QStringList { u"cora"_s, u"co"_s, u"c"_s };
        QTest::newRow("to a miss and back") << QStringList { u"fant"_s, u"qqqzzz"_s, u"fant"_s };
        QTest::newRow("cleared") << QStringList { u"fant"_s, QString() };
        QTest::newRow("from every category") << QStringList { u"a"_s, QString(), u"a"_s };
    }
    void listingChangesUpdateRowsInPlace()
    {
        QFETCH(QStringList, queries);
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setColumns(7);
        // The spy starts after the column count is set, so it watches the query changes alone, and
        // its count is checked once at the end of the whole sequence.
        QSignalSpy resets(picker.grid(), &QAbstractItemModel::modelReset);
        for (const QString& query : queries) {
            QList<QObject*> tileModels;
            for (int r = 0; r < picker.grid()->rowCount(); ++r)
                tileModels << role(picker.grid(), r, "tiles").value<QObject*>();
            picker.setSearchText(query);
            // Only rows present both before and after the change can be compared. If the grid goes
            // from 5 rows to 2, rows 0 and 1 must still hold the same tile model pointers; the
            // rest are gone.
            for (int r = 0; r < std::min(int(tileModels.size()), picker.grid()->rowCount()); ++r)
                QCOMPARE(role(picker.grid(), r, "tiles").value<QObject*>(), tileModels.at(r));
            EmojiPickerState fresh(*env.scope);
            fresh.setColumns(7);
            // A new picker shows its first category, while a cleared search shows them all. The
            // reference picker therefore makes a search and clears it, so that both reach the same
            // listing.
            if (query.isEmpty()) {
                fresh.setSearchText(u"x"_s);
                fresh.setSearchText(QString());
            } else {
                fresh.setSearchText(query);
            }
            QCOMPARE(picker.grid()->rowCount(), fresh.grid()->rowCount());
            for (int r = 0; r < fresh.grid()->rowCount(); ++r) {
                for (const QByteArray name : { "kind", "text" })
                    QCOMPARE(role(picker.grid(), r, name), role(fresh.grid(), r, name));
                for (const char* field : { "code", "emoji", "animated" })
                    QCOMPARE(tileField(picker.grid(), r, field), tileField(fresh.grid(), r, field));
            }
        }
        QCOMPARE(resets.count(), 0);
    }

    void searchResults_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("missing");
        // The keyword row types just the start of a word, "murci", so a match does not need the
        // whole keyword.
        QTest::newRow("keyword") << u"murci"_s << u":bat:"_s << u":ghost:"_s;
        QTest::newRow("colons") << u":skull"_s << u":skull_and_crossbones:"_s << u":bat:"_s;
        QTest::newRow("accent") << u"lápida"_s << u":headstone:"_s << u":bat:"_s;
    }
    void searchResults()
    {
        QFETCH(QString, query);
        QFETCH(QString, found);
        QFETCH(QString, missing);
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setSearchText(query);
        const QStringList shown = tiles(picker);
        QVERIFY(shown.contains(found));
        QVERIFY(!shown.contains(missing));
        // Each shortcode once, though a category may list it twice.
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
        QCOMPARE(picker.resultCount(), int(shown.size()));
    }

    // Spanish is typed with and without its accents, in either case: the
    // search folds both, on the query and on the keywords alike.
    void searchFoldsAccentsAndCase_data()
    {
        // The found column holds the complete result, not a sample: the test also compares its
        // size with the result count. Giving another emoji one of these keywords means adding its
        // code here.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("corazón") << u"corazón"_s << u"corazon"_s << QStringList { u":red_heart:"_s, u":zarpi_corazon:"_s };
        QTest::newRow("CORAZON") << u"CORAZON"_s << u"corazon"_s << QStringList { u":red_heart:"_s, u":zarpi_corazon:"_s };
        QTest::newRow("gato") << u"gato"_s << u"gato"_s << QStringList { u":cat:"_s, u":cat_face:"_s };
        QTest::newRow("Gató") << u"Gató"_s << u"gato"_s << QStringList { u":cat:"_s, u":cat_face:"_s };
    }
    void searchFoldsAccentsAndCase()
    {
        QFETCH(QString, query);
        QFETCH(QString, plain);
        QFETCH(QStringList, found);
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setSearchText(query);
        const QStringList shown = tiles(picker);
        for (const QString& code : found)
            QVERIFY2(shown.contains(code), qPrintable(code));
        EmojiPickerState unaccented(*env.scope);
        unaccented.setSearchText(plain);
        // Compares whole lists, so the accented and the plain spelling must give the same codes in
        // the same order.
        QCOMPARE(shown, tiles(unaccented));
        QCOMPARE(picker.resultCount(), int(found.size()));
    }

    void aMissShowsNoTiles()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setSearchText(u"qqqzzz"_s);
        QCOMPARE(picker.body(), u"search"_s);
        QCOMPARE(picker.resultCount(), 0);
        // A miss leaves the grid with no rows at all, so there is no results title with a zero in
        // it either.
        QCOMPARE(picker.grid()->rowCount(), 0);
    }

    // A row view's own tile model shows the grid's row at its index: it
    // follows keystrokes and a move to another row by changing tiles in
    // place (never a reset, which would remake every tile view), a title
    // has no tiles, and a row that is gone (a view kept for reuse) keeps
    // the tiles it had.
    void aTileRowFollowsItsRow()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setColumns(7);
        picker.setSearchText(u"c"_s);
        EmojiPickerTileRow follower;
        QSignalSpy resets(&follower, &QAbstractItemModel::modelReset);
        const auto codes = [&follower] {
            QStringList out;
            for (int t = 0; t < follower.rowCount(); ++t)
                out << role(&follower, t, "code").toString();
            return out;
        };
        follower.setGrid(picker.grid());
        follower.setRow(2);
        QCOMPARE(codes(), tileStrings(picker.grid(), 2, "code"));
        QVERIFY(!codes().isEmpty());
        // Row 0 is the title, so row 2 is the second row of tiles. With 7 columns, each of these
        // queries needs more than 7 results for that row to exist.
        for (const QString& query : { u"co"_s, u"cor"_s, u"c"_s }) {
            picker.setSearchText(query);
            QCOMPARE(codes(), tileStrings(picker.grid(), 2, "code"));
        }
        follower.setRow(3);
        QCOMPARE(codes(), tileStrings(picker.grid(), 3, "code"));
        follower.setRow(0);
        QCOMPARE(role(picker.grid(), 0, "kind").toString(), u"title"_s);
        QVERIFY(codes().isEmpty());
        // Moves off the title first, so that the follower holds tiles again before its row
        // disappears.
        follower.setRow(3);
        const QStringList before = codes();
        picker.setSearchText(u"fant"_s);
        // Makes sure that row 3 is really gone: at most rows 0 to 2 remain, which means "fant" has
        // no more than 14 results at 7 columns. Without this the next check would prove nothing.
        QVERIFY(picker.grid()->rowCount() <= 3);
        QCOMPARE(codes(), before);
        QCOMPARE(resets.count(), 0);
    }

    // The search cuts rows again when the width changes.
    void rowsFollowTheColumns()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.setColumns(20);
        // The picker opens on a category of 20 tiles, so 20 columns give the title and one full
        // row.
        QCOMPARE(picker.grid()->rowCount(), 1 + 1);
        // A width of zero is raised to one column, which gives the title and 20 rows of one tile.
        picker.setColumns(0);
        QCOMPARE(picker.columns(), 1);
        QCOMPARE(picker.grid()->rowCount(), 1 + 20);
    }

    void tabsAndTheAuraTab()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.selectCategory(u"Gatos"_s);
        QCOMPARE(titles(picker), QStringList { u"Gatos"_s });
        QCOMPARE(highlights(picker).count(true), 1);

        picker.openAuras();
        QCOMPARE(picker.body(), u"aura"_s);
        QCOMPARE(picker.grid()->rowCount(), 0);
        QCOMPARE(highlights(picker), QList<bool> { true } + QList<bool>(29, false));
        // A query wins over the aura tab; emptying it goes back to it.
        picker.setSearchText(u"a"_s);
        QCOMPARE(picker.body(), u"search"_s);
        picker.setSearchText(QString());
        QCOMPARE(picker.body(), u"aura"_s);

        // Closing the aura tab lands on the first category, not on the Gatos chosen earlier in
        // this test.
        picker.closeAuras();
        QCOMPARE(picker.body(), u"categories"_s);
        QCOMPARE(picker.selectedCategory(), u"🎃 Gloamtide"_s);
    }

    void tilesOnlyForCodesWithAnImage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("tile");
        QTest::addColumn<bool>("decorated");
        QTest::newRow("animated") << u":ghost:"_s << true << true;
        QTest::newRow("local picture") << u":pato:"_s << true << true;
        QTest::newRow("special") << u":llorando:"_s << true << true;
        QTest::newRow("emoji table") << u":thumbsup:"_s << true << false;
        QTest::newRow("fallback table") << u":abacus:"_s << true << false;
        QTest::newRow("unknown") << u":nada_de_nada:"_s << false << false;
    }
    void tilesOnlyForCodesWithAnImage()
    {
        QFETCH(QString, code);
        QFETCH(bool, tile);
        QFETCH(bool, decorated);
        QCOMPARE(EmojiPickerState::hasTile(code), tile);
        // Decoration is checked just for codes that have a tile, so the value in the "unknown" row
        // is a filler.
        if (tile)
            QCOMPARE(EmojiPickerState::isDecorated(code), decorated);
    }

    void aTileDrawsItsCharactersOrItsCode()
    {
        Env env;
        EmojiPickerState picker(*env.scope);
        picker.selectCategory(u"Bacteria"_s);
        // These codes have no characters to draw, so the emoji role carries the shortcode itself.
        // Row 1 is the first row of tiles, below the title.
        QCOMPARE(tileStrings(picker.grid(), 1, "emoji"), (QStringList { u":bacteria:"_s, u":bacteria2:"_s }));
        picker.selectCategory(u"Gatos"_s);
        QCOMPARE(tileStrings(picker.grid(), 1, "emoji").first(), u"😺"_s);
    }

    void anAuraTileStoresAndPublishes()
    {
        Env env;
        RecordingPublisher publisher;
        env.settings().setStylePublisher(&publisher);
        env.clock.advance(1);
        env.scope->read(currentNicknameProvider).set(u"ana"_s);
        EmojiPickerState picker(*env.scope);
        // With nothing stored, the tile named "none" is the marked one, so the list is not empty.
        QCOMPARE(currentAuras(picker), QStringList { u"none"_s });
        QCOMPARE(role(picker.auras(), 0, "emoji").toString(), u"❌"_s);
        QCOMPARE(picker.auras()->rowCount(), 93);
        // Read before the choice so that the checks below measure the change and do not depend on
        // the starting value.
        const qint64 nonce = env.settings().state().auraChangeNonce;

        env.prefs.log.clear();
        picker.chooseAura(u"fire"_s);
        QCOMPARE(currentAuras(picker), QStringList { u"fire"_s });
        QCOMPARE(env.prefs.text(NotificationSettingsNotifier::kNickAuraKey), u"fire"_s);
        QCOMPARE(publisher.published.size(), size_t(1));
        QCOMPARE(publisher.published.back().aura, u"fire"_s);
        QCOMPARE(env.settings().state().auraChangeNonce, nonce + 1);

        // The marked tile again: saved and published, the counter stays.
        picker.chooseAura(u"fire"_s);
        QCOMPARE(publisher.published.size(), size_t(2));
        QCOMPARE(env.settings().state().auraChangeNonce, nonce + 1);
    }

    void theInMemoryButtonsSaveNothing()
    {
        Env env;
        RecordingPublisher publisher;
        env.settings().setStylePublisher(&publisher);
        env.clock.advance(1);
        env.scope->read(currentNicknameProvider).set(u"ana"_s);
        EmojiPickerState picker(*env.scope);
        // A colour is set so that the two buttons can be told apart: removing the aura keeps the
        // colour, while going back to the default colour clears both.
        env.settings().setNickColor(0xFF112233);
        picker.chooseAura(u"stars"_s);
        const qint64 nonce = env.settings().state().auraChangeNonce;
        env.prefs.log.clear();
        publisher.published.clear();
        QSignalSpy aura(&picker, &EmojiPickerState::auraChanged);

        picker.removeAuraInMemory();
        QCOMPARE(currentAuras(picker), QStringList { u"none"_s });
        QCOMPARE(picker.currentAura(), u"none"_s);
        QCOMPARE(aura.count(), 1);
        QCOMPARE(env.settings().state().nickColor, std::optional<qint64>(0xFF112233));

        // Puts an aura back for the second button to remove. This tile saves and publishes, so the
        // log and the list are emptied again before that button is pressed.
        picker.chooseAura(u"stars"_s);
        env.prefs.log.clear();
        publisher.published.clear();
        picker.defaultColorInMemory();
        QCOMPARE(currentAuras(picker), QStringList { u"none"_s });
        QCOMPARE(env.settings().state().nickColor, std::nullopt);

        QVERIFY(env.prefs.log.isEmpty());
        QVERIFY(publisher.published.empty());
        // Only the saving tile in between counted a change.
        QCOMPARE(env.settings().state().auraChangeNonce, nonce + 1);
        // The store still says "stars" while the picker marks "none": the change lives in memory
        // and the saved choice is untouched.
        QCOMPARE(env.prefs.text(NotificationSettingsNotifier::kNickAuraKey), u"stars"_s);
    }

    void aStoredNameThatIsNoAuraMarksNoTile()
    {
        Env env;
        // Written before the picker exists and before the settings are first read in this test. An
        // unknown name is not treated as "none": no tile is marked, unlike an empty store, which
        // marks the "none" tile.
        env.prefs.setValue(NotificationSettingsNotifier::kNickAuraKey, u"not-an-aura"_s);
        EmojiPickerState picker(*env.scope);
        env.clock.advance(1);
        QVERIFY(currentAuras(picker).isEmpty());
    }
};

WL_TEST_GUILESS_MAIN(TestEmojiPickerState)
#include "tst_emoji_picker_state.moc"
