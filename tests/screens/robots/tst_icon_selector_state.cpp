// The per-nick icon selector without a window: which cells light up for a
// choice (the palette holds repeats), which stored icon a nick finds, what
// the preview shows, and what "Guardar", "Eliminar icono personalizado" and
// going back leave in the store, read back by a new scope as after a restart.

#include "../../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "screens/robots/icon_selector_state.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The same key the provider stores under, so what Env writes and what the tests look for is the
// provider's own entry.
const QString kKey = UserIconsNotifier::kKey;
const QString kKiss = QStringLiteral("💋");
// Written as escapes because the joiner U+200D and the selector U+FE0F are invisible in an editor.
// Without either of them this would be a different string and no longer match the palette entry.
const QString kWomanLotus = QString::fromUtf16(u"\U0001F9D8\u200D\u2640\uFE0F");
const QString kManLotus = QString::fromUtf16(u"\U0001F9D8\u200D\u2642\uFE0F");
const QString kClimber = QStringLiteral("🧗");
const QString kCool = QStringLiteral("😎");
// The "asset:" prefix marks a packaged picture; the rest is its path, which assetSource() puts
// behind "qrc:/".
const QString kCrying = QStringLiteral("asset:assets/avatars/avatar_llorando.png");

using Rows = QList<int>;
using Table = QMap<QString, QString>;

// The whole table is stored as one string: a compact JSON object with the nick as key and the icon
// as value.
QString encode(const Table& table)
{
    QJsonObject json;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        json.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A scope over memory stores with the given table already stored.
struct Env {
    // Declared before the page so that it is destroyed after it: the page is built on this scope.
    ScopeFixture fx;
    std::unique_ptr<IconSelectorState> page;

    // An empty table writes nothing, so the key stays absent rather than holding "{}";
    // saveWithoutSelection() relies on that.
    explicit Env(const Table& stored = {})
    {
        if (!stored.isEmpty())
            fx.prefs.setString(kKey, encode(stored));
        fx.clock.fireDue();
    }
    // Replaces any page opened earlier. The returned reference is valid only until the next open()
    // or until the page is reset.
    IconSelectorState& open(const QString& nick)
    {
        page = std::make_unique<IconSelectorState>(*fx.scope);
        page->setNick(nick);
        // The stored table finishes loading after the page opened.
        fx.clock.fireDue();
        return *page;
    }
    // The table as a new scope over the same store reads it.
    Table afterRestart()
    {
        // Shares only the stores and the clock with the first scope, so a change that never
        // reached the store does not show up here.
        ProviderScope again(fx.prefs, fx.secrets, fx.clock);
        // Read before the clock fires and its state taken afterwards, so the load has finished.
        // The table is returned by value because this scope ends with the function.
        auto& icons = again.read(userIconsProvider);
        fx.clock.fireDue();
        return icons.state();
    }
};

// Asks the model through its role, as a view would. Rows come out in ascending order, so the
// expected lists must be written in that order too.
Rows selectedRows(IconChoicesModel& model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row), IconChoicesModel::SelectedRole).toBool())
            rows.append(row);
    return rows;
}

} // namespace

// Qt runs each "_data" function first and then its test once per row, so every row starts with a
// fresh Env and no stored icon carries over.
class TestIconSelectorState : public QObject {
    Q_OBJECT

private slots:
    // The palette's one table: its size, its repeats where they stand, and
    // joined sequences kept as one entry each.
    void paletteTable()
    {
        const QStringList emoji = IconSelectorState::paletteEmoji();
        QCOMPARE(emoji.size(), IconSelectorState::kPaletteSize);
        // First and last position of the same icon: the repeat has to stay, since dropping it
        // would shift every later row.
        QCOMPARE(emoji.indexOf(kKiss), 114);
        QCOMPARE(emoji.lastIndexOf(kKiss), 202);
        // These neighbours differ only in the sign after the joiner, so the two checks also catch
        // an exchanged or shifted pair.
        QCOMPARE(emoji.at(290), kWomanLotus);
        QCOMPARE(emoji.at(289), kManLotus);
        QCOMPARE(emoji.at(53), QString::fromUtf16(u"\U0001F636\u200D\U0001F32B\uFE0F"));
        for (const QString& entry : emoji)
            QVERIFY2(!entry.isEmpty() && !entry.trimmed().isEmpty(), qPrintable(entry));
    }

    // One tap lights up every cell and tile that holds the same icon.
    void selectionLightsEveryRepeat_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<Rows>("palette");
        QTest::addColumn<Rows>("avatars");
        QTest::newRow("kiss, twice") << kKiss << Rows { 114, 202 } << Rows {};
        // Together with the next row this covers cells 289 to 299 without overlap. Comparing only
        // the base emoji, which both share, would light all eleven for either choice.
        QTest::newRow("woman in lotus, six times") << kWomanLotus << Rows { 290, 291, 293, 295, 297, 299 } << Rows {};
        QTest::newRow("man in lotus, five times") << kManLotus << Rows { 289, 292, 294, 296, 298 } << Rows {};
        QTest::newRow("climber, twice") << kClimber << Rows { 268, 285 } << Rows {};
        QTest::newRow("once") << QStringLiteral("😀") << Rows { 0 } << Rows {};
        QTest::newRow("avatar picture") << kCrying << Rows {} << Rows { 0 };
    }
    void selectionLightsEveryRepeat()
    {
        QFETCH(QString, icon);
        QFETCH(Rows, palette);
        QFETCH(Rows, avatars);
        Env env;
        auto& page = env.open(QStringLiteral("Bob"));
        // Nothing is stored and nothing tapped yet, so there is no selection to save.
        QVERIFY(!page.canSave());
        page.select(icon);
        QCOMPARE(selectedRows(*page.palette()), palette);
        QCOMPARE(selectedRows(*page.avatars()), avatars);
        QVERIFY(page.canSave());
        QCOMPARE(page.selectionText(), icon);
    }

    // What the page opens with, for the nick as the robot dialog passes it.
    void openingFindsTheStoredIcon_data()
    {
        QTest::addColumn<Table>("stored");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("stored_shown");
        QTest::addColumn<QString>("previewText");
        QTest::addColumn<QUrl>("previewPicture");
        // Stored under the lower-case nick. "Bob" and "  Bob " must both find it, so the lookup
        // ignores case and outer blanks.
        const Table bob { { QStringLiteral("bob"), kCool } };
        QTest::newRow("Bob finds bob") << bob << "Bob" << kCool << true << kCool << QUrl();
        QTest::newRow("typed with blanks") << bob << "  Bob " << kCool << true << kCool << QUrl();
        QTest::newRow("nothing stored") << Table {} << "Bob"
                                        << "" << false << "B" << QUrl();
        // With no icon of its own, a nick is previewed by its first letter in upper case: "ana"
        // gives "A".
        QTest::newRow("another nick") << bob << "ana"
                                      << "" << false << "A" << QUrl();
        // With no letter left to show, the preview falls back to "?".
        QTest::newRow("blank nick") << bob << "   "
                                    << "" << false << "?" << QUrl();
        QTest::newRow("empty nick") << bob << ""
                                    << "" << false << "?" << QUrl();
        // A picture fills previewPicture while previewText keeps the initial "B"; an emoji goes in
        // previewText and leaves the URL empty.
        QTest::newRow("picture") << Table { { QStringLiteral("bob"), kCrying } } << "bob" << kCrying << true << "B"
                                 << QUrl(QStringLiteral("qrc:/assets/avatars/avatar_llorando.png"));
    }
    void openingFindsTheStoredIcon()
    {
        QFETCH(Table, stored);
        QFETCH(QString, nick);
        QFETCH(QString, selection);
        QFETCH(bool, stored_shown);
        QFETCH(QString, previewText);
        QFETCH(QUrl, previewPicture);
        Env env(stored);
        auto& page = env.open(nick);
        QCOMPARE(page.selectionText(), selection);
        // A stored icon counts as a selection, so saving is possible without a new tap.
        QCOMPARE(page.canSave(), !selection.isEmpty());
        QCOMPARE(page.hasStoredIcon(), stored_shown);
        QCOMPARE(page.previewText(), previewText);
        QCOMPARE(page.previewPicture(), previewPicture);
        // The title shows the nick exactly as passed, blanks included, although the lookup trims
        // it.
        QCOMPARE(page.title(), QStringLiteral("Seleccionar Icono para ") + nick);
    }

    // Each operation, the page's result and the table read back after a
    // restart.
    void operationsSurviveARestart_data()
    {
        QTest::addColumn<Table>("stored");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("result");
        QTest::addColumn<Table>("readBack");
        QTest::addColumn<QString>("snack");
        const Table bob { { QStringLiteral("bob"), kCool } };
        const Table kissBob { { QStringLiteral("bob"), kKiss } };
        QTest::newRow("save for Bob") << Table {} << "Bob"
                                      << "save" << kKiss << kissBob
                                      << "Icono actualizado para Bob";
        // The table read back has the single key "bob": saving for "BOB" replaces that entry
        // instead of adding a second one.
        QTest::newRow("save for BOB over bob") << bob << "BOB"
                                               << "save" << kKiss << kissBob
                                               << "Icono actualizado para BOB";
        // The key is trimmed and lower-cased, but the message repeats the nick as typed, hence its
        // extra blanks.
        QTest::newRow("save for a typed nick with blanks") << Table {} << " Bob  "
                                                           << "save" << kKiss << kissBob
                                                           << "Icono actualizado para  Bob  ";
        // The page still returns the icon and shows its message; only the table stays as it was,
        // with bob's old icon.
        QTest::newRow("blank nick stores nothing, icon goes back")
            << bob << "  "
            << "save" << kKiss << bob << "Icono actualizado para   ";
        QTest::newRow("remove for Bob") << bob << "Bob"
                                        << "remove"
                                        << "" << Table {}
                                        << "Icono personalizado eliminado para Bob";
        QTest::newRow("remove for a typed nick with blanks")
            << bob << " bob "
            << "remove"
            << "" << Table {} << "Icono personalizado eliminado para  bob ";
        QTest::newRow("remove then save again") << bob << "Bob"
                                                << "remove, save" << kKiss << kissBob
                                                << "Icono actualizado para Bob";
        QTest::newRow("back stores nothing") << bob << "Bob"
                                             << "back"
                                             << "" << bob << "";
        QTest::newRow("back with nothing stored") << Table {} << "Bob"
                                                  << "back"
                                                  << "" << Table {} << "";
    }
    void operationsSurviveARestart()
    {
        QFETCH(Table, stored);
        QFETCH(QString, nick);
        QFETCH(QString, operation);
        QFETCH(QString, result);
        QFETCH(Table, readBack);
        QFETCH(QString, snack);
        Env env(stored);
        auto& page = env.open(nick);
        QSignalSpy snacks(&page, &IconSelectorState::snackBarRequested);
        QString returned;
        // Matching the start here and the end below sends "remove, save" through both steps, in
        // that order, on the same page.
        if (operation.startsWith(QLatin1String("remove"))) {
            page.removeIcon();
            // Removing also clears the selection, so the old icon cannot be saved back without a
            // new tap.
            QVERIFY(!page.canSave());
            QVERIFY(!page.hasStoredIcon());
            QVERIFY(selectedRows(*page.palette()).isEmpty());
        }
        if (operation.endsWith(QLatin1String("save"))) {
            page.select(kKiss);
            returned = page.save();
        }
        if (operation == QLatin1String("back")) {
            page.select(kKiss);
            // Going back destroys the page with a tapped but unsaved icon. From here on the page
            // reference dangles, so the checks below use only the spy, the returned value and the
            // store.
            env.page.reset();
        }
        // Only the save step sets this, so removing and going back expect an empty string.
        QCOMPARE(returned, result);
        // Compares the last message only: after "remove, save" that is the one from saving.
        QCOMPARE(snacks.isEmpty() ? QString() : snacks.last().at(0).toString(), snack);
        QCOMPARE(env.afterRestart(), readBack);
    }

    // "Guardar" with nothing selected gives nothing back and stores nothing.
    void saveWithoutSelection()
    {
        Env env;
        auto& page = env.open(QStringLiteral("Bob"));
        QSignalSpy snacks(&page, &IconSelectorState::snackBarRequested);
        QCOMPARE(page.save(), QString());
        QVERIFY(snacks.isEmpty());
        // The key itself must be missing; an empty table written out would fail here.
        QVERIFY(!env.fx.prefs.contains(kKey));
    }

    // A packaged picture only names a file among the packaged ones.
    void assetSource_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QUrl>("source");
        QTest::newRow("packaged") << kCrying << QUrl(QStringLiteral("qrc:/assets/avatars/avatar_llorando.png"));
        QTest::newRow("emoji") << kKiss << QUrl();
        QTest::newRow("empty path") << "asset:" << QUrl();
        QTest::newRow("absolute path") << "asset:/etc/passwd" << QUrl();
        // The path begins inside the assets folder but its ".." parts lead out of it, so checking
        // the beginning alone would let it through.
        QTest::newRow("climbing out") << "asset:assets/../../secret.png" << QUrl();
    }
    void assetSource()
    {
        // Called on the class, so neither a page nor a scope is needed.
        QFETCH(QString, icon);
        QFETCH(QUrl, source);
        QCOMPARE(IconSelectorState::assetSource(icon), source);
    }
};

WL_TEST_GUILESS_MAIN(TestIconSelectorState)
#include "tst_icon_selector_state.moc"
