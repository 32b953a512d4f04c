// The own-nick style sheet without a window: what the swatches, the preview,
// the sliders and the aura tiles show for a stored style (odd stored values
// included), and what each control stores and publishes.

#include "../../../providers/scope_fixture.h"
#include "models/nick_aura.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "screens/chat/composer/nick_style_sheet.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

// QTest data columns carry their cells as meta types, so the optional has to be declared as one
// here, at global scope and ahead of the addColumn and QFETCH calls that name it.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using Settings = NotificationSettingsNotifier;

// Keeps the styles in the order they were published, so a test can check both how many
// publications a row caused and what the last one carried.
class RecordingPublisher final : public NickStylePublisher {
public:
    void publish(const PublishedNickStyle& style) override { published.push_back(style); }
    std::vector<PublishedNickStyle> published;
};

// A scope whose stored settings were read, the own nick "ana", the sheet,
// and the publications recorded instead of sent.
struct SheetFixture : ScopeFixture {
    // The sheet is declared after the publisher and both come after the base, so on destruction
    // the sheet goes first and the scope it was built on goes last.
    RecordingPublisher publisher;
    std::unique_ptr<NickStyleSheetState> sheet;

    explicit SheetFixture(const std::function<void(MemoryPreferenceStore&)>& stored = {})
    {
        // The preferences are filled before the fixture first asks the scope for the settings, so
        // a test's stored values are already in place by then.
        if (stored)
            stored(prefs);
        // Replaces the publisher before any control is touched, so no choice made by a test goes
        // past the recorder.
        settings().setStylePublisher(&publisher);
        clock.advance(1);
        scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        sheet = std::make_unique<NickStyleSheetState>(*scope);
    }
    // Runs before the publisher member is destroyed, while the settings in the base's scope are
    // still alive, so they are not left pointing at a dead recorder.
    ~SheetFixture() { settings().setStylePublisher(nullptr); }

    Settings& settings() { return scope->read(notificationSettingsProvider); }
    const NotificationSettings& state() { return settings().state(); }
    // Red, green, blue, in the order the expected arrays are written.
    std::array<int, 3> sliders() const { return { sheet->customRed(), sheet->customGreen(), sheet->customBlue() }; }
};

// Turns an optional into a word that can stand in a data row and be read in a failure message: 39
// gives "0x27", 0xFFFF0000 gives "0xFFFF0000" and an empty optional gives "none". Only the digits
// are put in upper case, since the prefix is added afterwards.
QString text(const std::optional<qint64>& value)
{
    return value ? QStringLiteral("0x") + QString::number(*value, 16).toUpper() : QStringLiteral("none");
}

} // namespace

// Checks the sheet in both directions: the stored-value tests seed the preferences and read what
// the sheet shows, and the control tests operate the sheet and read back the settings, the store
// and the recorded publications. Every test function builds its own SheetFixture, so nothing
// carries over from one row to the next. The sheet's sliders are separate from the stored colour:
// they are loaded by open() and reach the settings only through applyCustomColor().
class TstNickStyleSheet : public QObject {
    Q_OBJECT

private slots:
    // --- what a stored colour shows ------------------------------------------------------

    void storedColourShows_data()
    {
        QTest::addColumn<std::optional<qint64>>("stored");
        // True only when nothing is stored. A stored value that names no colour also falls back in
        // the preview, yet does not count as automatic.
        QTest::addColumn<bool>("autoSelected");
        // Palette index, or -1 when no swatch is marked.
        QTest::addColumn<int>("swatch");
        // Invalid: the preview falls back to the theme's colour.
        QTest::addColumn<QColor>("preview");
        QTest::addColumn<QList<int>>("sliders");

        // The sliders have to start somewhere when no usable colour is stored; they then show the
        // same red, green and blue as palette entry 0.
        const QList<int> fallback { 0x6B, 0xCB, 0x77 };
        QTest::newRow("automatic") << std::optional<qint64>() << true << -1 << QColor() << fallback;
        QTest::newRow("first palette colour")
            << std::optional<qint64>(0) << false << 0 << QColor::fromRgba(kNickColors[0]) << fallback;
        // A stored number from 0 to 39 is a palette index. Index 39 is the last one, and its
        // colour is spelled out here so that a shifted or shortened palette fails the row.
        QTest::newRow("last palette colour")
            << std::optional<qint64>(39) << false << 39 << QColor(0xC5, 0x11, 0x62) << QList<int> { 0xC5, 0x11, 0x62 };
        // A mixed colour is stored as alpha, red, green, blue, one byte each: 0xFFFF0000 is opaque
        // with red 255. It does not fit a signed 32-bit integer, hence the 64-bit literal.
        QTest::newRow("custom red")
            << std::optional<qint64>(0xFFFF0000LL) << false << -1 << QColor(255, 0, 0) << QList<int> { 255, 0, 0 };
        // The same colour as palette entry 0, but mixed: no swatch.
        QTest::newRow("custom equal to a palette colour")
            << std::optional<qint64>(0xFF6BCB77LL) << false << -1 << QColor::fromRgba(kNickColors[0]) << fallback;
        QTest::newRow("custom black")
            << std::optional<qint64>(0xFF000000LL) << false << -1 << QColor(0, 0, 0) << QList<int> { 0, 0, 0 };
        // Stored values that name no colour: nothing selected, the
        // preview and the sliders as for automatic.
        QTest::newRow("past the palette") << std::optional<qint64>(40) << false << -1 << QColor() << fallback;
        QTest::newRow("negative") << std::optional<qint64>(-3) << false << -1 << QColor() << fallback;
        // The alpha byte is 0 and the number is far beyond index 39, so it is neither an opaque
        // mixed colour nor a palette entry.
        QTest::newRow("transparent") << std::optional<qint64>(0x00FF0000LL) << false << -1 << QColor() << fallback;
    }

    void storedColourShows()
    {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(bool, autoSelected);
        QFETCH(int, swatch);
        QFETCH(QColor, preview);
        QFETCH(QList<int>, sliders);

        // The automatic row leaves the key unset instead of writing some marker, because the
        // absence of a value is what means automatic.
        SheetFixture f([&](MemoryPreferenceStore& prefs) {
            if (stored)
                prefs.setInt(Settings::kNickColorKey, *stored);
        });
        // The settings keep the number exactly as stored, even one that names no colour: 40 stays
        // 0x28. Only the sheet's reading of it falls back.
        QCOMPARE(text(f.state().nickColor), text(stored));
        QCOMPARE(f.sheet->autoSelected(), autoSelected);
        QCOMPARE(f.sheet->selectedSwatch(), swatch);
        QCOMPARE(f.sheet->nickColor(), preview);

        // The sliders take the stored colour only when the sheet opens.
        QCOMPARE(f.sliders(), (std::array<int, 3> { 255, 255, 255 }));
        // The spy has to exist before open(), since it counts only the signals emitted after its
        // creation.
        QSignalSpy opened(f.sheet.get(), &NickStyleSheetState::openRequested);
        f.sheet->open();
        QCOMPARE(opened.size(), 1);
        // For index 39 the sliders move from 255, 255, 255 to 0xC5, 0x11, 0x62; for index 40 they
        // move to the fallback.
        QCOMPARE(f.sliders(), (std::array<int, 3> { sliders[0], sliders[1], sliders[2] }));
        QCOMPARE(f.sheet->customColor(), QColor(sliders[0], sliders[1], sliders[2]));
    }

    // --- what a stored aura shows ---------------------------------------------------------

    void storedAuraShows_data()
    {
        QTest::addColumn<QString>("stored");
        // Position in the list of tiles, or -1 when none is marked. "none" has a tile of its own,
        // number 0, with no emoji.
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("emoji");

        QTest::newRow("no aura") << QStringLiteral("none") << 0 << QString();
        QTest::newRow("fire") << QStringLiteral("fire") << int(NickAura::fire) << QStringLiteral("🔥");
        // Pins the last tile to the last index, kCount - 1, so an aura added after this one makes
        // the row fail and has to be taken into account here.
        QTest::newRow("last aura") << QStringLiteral("shield") << NickAura::kCount - 1 << NickAura(NickAura::shield).emoji();
        QTest::newRow("mixed-case id") << QStringLiteral("blackCat") << int(NickAura::blackCat)
                                       << NickAura(NickAura::blackCat).emoji();
        // Ids no aura has (another client's, a damaged store): no tile, no
        // emoji, nothing breaks.
        QTest::newRow("unknown id") << QStringLiteral("dragon") << -1 << QString();
        // Ids are matched with their exact case: "blackCat" finds its tile above, while "Fire"
        // does not find "fire".
        QTest::newRow("wrong case") << QStringLiteral("Fire") << -1 << QString();
        // An empty stored id is not the same as "none": it marks no tile at all, not even tile 0.
        QTest::newRow("empty") << QString() << -1 << QString();
    }

    void storedAuraShows()
    {
        QFETCH(QString, stored);
        QFETCH(int, tile);
        QFETCH(QString, emoji);

        // Written for every row, the empty one included, so that row tests a stored empty string
        // and not a missing key.
        SheetFixture f([&](MemoryPreferenceStore& prefs) { prefs.setString(Settings::kNickAuraKey, stored); });
        QCOMPARE(f.state().nickAura, stored);
        QCOMPARE(f.sheet->selectedAura(), tile);
        QCOMPARE(f.sheet->previewAuraEmoji(), emoji);
        const QList<NickStyleAuraTile> tiles = f.sheet->auras();
        QCOMPARE(tiles.size(), NickAura::kCount);
        // The size check above makes each expected index valid for at(); the -1 rows have no tile
        // to look up and must skip it.
        if (tile >= 0)
            QCOMPARE(tiles.at(tile).id, stored);
    }

    // --- what each control stores ---------------------------------------------------------

    void controlsStore_data()
    {
        // Steps are separated by a comma and a space, and the words of a step by one space.
        // "swatch 0, auto" therefore calls chooseSwatch(0) and then chooseAutomaticColor().
        QTest::addColumn<QString>("action");
        // Written the way text() prints it, so index 39 is "0x27" and automatic is "none".
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("aura");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("letters");
        // Total over all the steps of the row, not just the last one.
        QTest::addColumn<int>("publications");

        // Starting from automatic colour, no aura, both switches off.
        QTest::newRow("first swatch") << "swatch 0"
                                      << "0x0"
                                      << "none" << false << false << 1;
        QTest::newRow("last swatch") << "swatch 39"
                                     << "0x27"
                                     << "none" << false << false << 1;
        // The palette ends at 39, so 40 is ignored: the colour stays automatic and nothing is
        // published. The row with -1 checks the other end.
        QTest::newRow("swatch past the palette") << "swatch 40"
                                                 << "none"
                                                 << "none" << false << false << 0;
        QTest::newRow("swatch before the palette") << "swatch -1"
                                                   << "none"
                                                   << "none" << false << false << 0;
        // Going back to automatic is published too, so the count is 2 and the last publication
        // carries no colour.
        QTest::newRow("palette then Auto") << "swatch 0, auto"
                                           << "none"
                                           << "none" << false << false << 2;
        QTest::newRow("mixed red") << "mix 255 0 0"
                                   << "0xFFFF0000"
                                   << "none" << false << false << 1;
        // Each component is clamped to 0..255: 300 becomes FF, -4 becomes 00 and 128 is 80, which
        // with the opaque alpha gives 0xFFFF0080.
        QTest::newRow("mixed past the range") << "mix 300 -4 128"
                                              << "0xFFFF0080"
                                              << "none" << false << false << 1;
        QTest::newRow("aura tile") << "aura 9"
                                   << "none"
                                   << "fire" << false << false << 1;
        // An index with no tile is ignored just like a swatch outside the palette, without storing
        // or publishing.
        QTest::newRow("aura past the tiles") << "aura 93"
                                             << "none"
                                             << "none" << false << false << 0;
        QTest::newRow("aura, then Quitar aura") << "aura 9, remove aura"
                                                << "none"
                                                << "none" << false << false << 2;
        // Stored and published again even though nothing changes.
        QTest::newRow("Quitar aura without one") << "remove aura"
                                                 << "none"
                                                 << "none" << false << false << 1;
        // Bold and letter colours are stored but not published, so these two rows expect a count
        // of 0 although a setting changes.
        QTest::newRow("bold") << "bold"
                              << "none"
                              << "none" << true << false << 0;
        QTest::newRow("letter by letter") << "letters"
                                          << "none"
                                          << "none" << false << true << 0;
    }

    void controlsStore()
    {
        QFETCH(QString, action);
        QFETCH(QString, color);
        QFETCH(QString, aura);
        QFETCH(bool, bold);
        QFETCH(bool, letters);
        QFETCH(int, publications);

        SheetFixture f;
        // Opening loads the fallback into the sliders, since nothing is stored, and publishes
        // nothing; otherwise the counts of the rows would be off.
        f.sheet->open();
        for (const QString& step : action.split(QStringLiteral(", "))) {
            const QStringList words = step.split(u' ');
            if (words[0] == QLatin1String("swatch")) {
                f.sheet->chooseSwatch(words[1].toInt());
            } else if (words[0] == QLatin1String("auto")) {
                f.sheet->chooseAutomaticColor();
            } else if (words[0] == QLatin1String("mix")) {
                // The checks after the three setters expect an empty recorder and an automatic
                // colour, so "mix" can only be the first colour or aura step of a row. After
                // "swatch 0" they would fail.
                f.sheet->setCustomRed(words[1].toInt());
                f.sheet->setCustomGreen(words[2].toInt());
                f.sheet->setCustomBlue(words[3].toInt());
                // Mixing alone stores nothing.
                QCOMPARE(f.publisher.published.size(), std::size_t(0));
                QCOMPARE(text(f.state().nickColor), QStringLiteral("none"));
                f.sheet->applyCustomColor();
            } else if (words[0] == QLatin1String("aura")) {
                f.sheet->chooseAura(words[1].toInt());
            } else if (step == QLatin1String("remove aura")) {
                // This compares the whole step because the action has two words; its first word is
                // "remove", so the "aura" branch above does not catch it.
                f.sheet->removeAura();
            } else if (words[0] == QLatin1String("bold")) {
                f.sheet->setNickBold(true);
            } else if (words[0] == QLatin1String("letters")) {
                f.sheet->setLetterColors(true);
            } else {
                // A misspelt action in a data row must fail here; skipped silently, it could pass
                // as a control that does nothing.
                QFAIL(qPrintable(step));
            }
        }

        const NotificationSettings& s = f.state();
        QCOMPARE(text(s.nickColor), color);
        QCOMPARE(s.nickAura, aura);
        QCOMPARE(s.nickBold, bold);
        QCOMPARE(s.nickLetterColors, letters);
        QCOMPARE(int(f.publisher.published.size()), publications);
        // back() on an empty vector is undefined, so rows that expect no publication stop short of
        // it. The count check above has already returned if the recorder is empty against
        // expectation.
        if (publications > 0) {
            const PublishedNickStyle& last = f.publisher.published.back();
            QCOMPARE(last.nick, QStringLiteral("ana"));
            QCOMPARE(text(last.color), color);
            QCOMPARE(last.aura, aura);
        }
        // Written through to the store at once.
        QCOMPARE(text(f.prefs.getInt(Settings::kNickColorKey)), color);
        // A row that never touches a setting may leave its key unset, so a missing value is read
        // as the default: "none" here, false for the two switches below.
        QCOMPARE(f.prefs.getString(Settings::kNickAuraKey).value_or(QStringLiteral("none")), aura);
        QCOMPARE(f.prefs.getBool(Settings::kNickBoldKey).value_or(false), bold);
        QCOMPARE(f.prefs.getBool(Settings::kNickLetterColorsKey).value_or(false), letters);
        // What the sheet shows follows what was stored.
        QCOMPARE(f.sheet->autoSelected(), color == QLatin1String("none"));
        // The expected index comes from the same static mapping the class offers, so this checks
        // that the sheet follows the settings; storedColourShows checks the indexes themselves
        // against fixed numbers.
        QCOMPARE(f.sheet->selectedSwatch(), NickStyleSheetState::swatchIndexFor(s.nickColor));
        QCOMPARE(f.sheet->selectedAura(), NickStyleSheetState::auraIndexFor(aura));
        QCOMPARE(f.sheet->nickBold(), bold);
        QCOMPARE(f.sheet->letterColors(), letters);
    }

    // A mixed red selects no swatch and neither does "Auto".
    void mixedColourSelectsNoSwatch()
    {
        SheetFixture f;
        // A stored swatch gives the mix something to replace, so the test can tell the moment the
        // marked swatch changes.
        f.sheet->chooseSwatch(3);
        f.sheet->open();
        f.sheet->setCustomRed(255);
        f.sheet->setCustomGreen(0);
        f.sheet->setCustomBlue(0);
        // The marked swatch follows the stored colour and not the sliders, so 3 stays marked until
        // the mix is applied.
        QCOMPARE(f.sheet->selectedSwatch(), 3);
        f.sheet->applyCustomColor();
        QCOMPARE(f.state().nickColor, std::optional<qint64>(0xFFFF0000LL));
        QCOMPARE(f.sheet->selectedSwatch(), -1);
        QVERIFY(!f.sheet->autoSelected());
        QCOMPARE(f.sheet->nickColor(), QColor(255, 0, 0));
    }

    // Values mixed and not applied are forgotten when the sheet opens again.
    void unappliedMixIsForgottenOnReopening()
    {
        SheetFixture f;
        f.sheet->chooseSwatch(2);
        f.sheet->open();
        f.sheet->setCustomRed(1);
        f.sheet->setCustomGreen(2);
        f.sheet->setCustomBlue(3);
        // Opening again reloads the sliders from the stored colour, palette entry 2, and drops the
        // 1, 2, 3 mixed above.
        f.sheet->open();
        const QColor palette = QColor::fromRgba(kNickColors[2]);
        QCOMPARE(f.sheet->customColor(), palette);
        QCOMPARE(f.state().nickColor, std::optional<qint64>(2));
    }

    // --- the preview's nick --------------------------------------------------------------

    void previewNickFollowsTheOwnNick()
    {
        SheetFixture f;
        QSignalSpy changed(f.sheet.get(), &NickStyleSheetState::settingsChanged);
        QCOMPARE(f.sheet->previewNick(), QStringLiteral("ana"));
        f.scope->read(currentNicknameProvider).set(QStringLiteral("Benito"));
        QCOMPARE(f.sheet->previewNick(), QStringLiteral("Benito"));
        // With no own nick, or an empty one, the preview shows a placeholder so that there is
        // still some text to style.
        f.scope->read(currentNicknameProvider).set(std::nullopt);
        QCOMPARE(f.sheet->previewNick(), QStringLiteral("TuNick"));
        f.scope->read(currentNicknameProvider).set(QString());
        QCOMPARE(f.sheet->previewNick(), QStringLiteral("TuNick"));
        // One signal at least for each of the three nick changes. The bound is open upwards
        // because extra notifications do no harm, whereas a missing one would leave the preview
        // out of date.
        QVERIFY(changed.size() >= 3);
    }
};

// The test class is defined in this .cpp, so the moc output has to be included here, after the
// class.
WL_TEST_GUILESS_MAIN(TstNickStyleSheet)
#include "tst_nick_style_sheet.moc"
