/*
 * Builds the emoji picker's contents from the emoji catalogue and hands them to QML as list
 * models: the tabs, the rows of the grid with a nested model of tiles in each, and the aura
 * choices. Every change of query, category, column count or aura tab ends in _rebuild(), which
 * composes the complete list of rows anew. The grid and its tile rows then compare that list with
 * what they hold and signal just the differences, so views keep the delegates that did not change.
 * The aura choice lives in the notification settings and comes back through their changed signal,
 * not through _rebuild().
 */
#include "views/emoji_picker_state.h"

#include "models/nick_aura.h"
#include "providers/notification_settings_provider.h"
#include "services/emoji_service.h"

#include <QColor>
#include <QSet>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Names the tab at row 0, which is not part of the catalogue: EmojiPickerTabs puts it before the
// categories.
const QString kAurasTab = u"✨ Auras"_s;
const QString kNoAuraEmoji = u"❌"_s;

// What a tile of one catalogue shortcode shows; worked out once per code.
struct TileLook {
    bool shown = false;
    bool decorated = false;
    QString emoji;
    // Empty when the emoji has no Unicode form; `emoji` then holds the shortcode itself.
    std::optional<QString> characters;
};

// The returned reference points into the hash, and a later insertion may move its entries. Callers
// finish with one look before they ask for the next code. The table has no lock, so calls have to
// stay on one thread.
const TileLook& tileLook(const QString& code)
{
    static QHash<QString, TileLook> looks;
    // Keyed by the code as spelled, while hasTile() compares in lower case: two spellings of one
    // code make two entries.
    auto it = looks.constFind(code);
    if (it == looks.constEnd()) {
        TileLook look;
        look.shown = EmojiPickerState::hasTile(code);
        // A code without a tile is not asked for decoration; its entry is still stored, so the
        // four map lookups are not repeated for it.
        look.decorated = look.shown && EmojiPickerState::isDecorated(code);
        look.characters = EmojiService::getEmojiUnicode(code);
        look.emoji = look.characters.value_or(code);
        it = looks.insert(code, look);
    }
    return *it;
}

// Every catalogue shortcode once, in category order: what a search walks.
const QStringList& searchableCodes()
{
    // Built on the first call and kept for the process. A code listed in two categories stays at
    // its first place, so a search shows it once, although the list of all categories shows it
    // under both.
    static const QStringList codes = [] {
        QStringList out;
        QSet<QString> seen;
        for (const EmojiCategory& c : EmojiService::getEmojisByCategory())
            for (const QString& code : c.codes)
                if (!seen.contains(code)) {
                    seen.insert(code);
                    out << code;
                }
        return out;
    }();
    return codes;
}

EmojiPickerGrid::Row _titleRow(const QString& text)
{
    EmojiPickerGrid::Row row;
    row.title = true;
    row.text = text;
    return row;
}

} // namespace

// ---- tabs

EmojiPickerTabs::EmojiPickerTabs(EmojiPickerState& picker)
    : QAbstractListModel(&picker)
    , _picker(picker)
{
}

int EmojiPickerTabs::rowCount(const QModelIndex& parent) const
{
    // One more than the catalogue, for the aura tab. With 8 categories there are 9 rows, and row 3
    // is catalogue entry 2.
    return parent.isValid() ? 0 : 1 + int(EmojiService::getEmojisByCategory().size());
}

QVariant EmojiPickerTabs::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool aura = index.row() == 0;
    const QString name = aura ? kAurasTab : EmojiService::getEmojisByCategory().at(index.row() - 1).name;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return name;
    case HighlightedRole:
        return aura ? _picker.auraTab() : _picker.categoryHighlighted(name);
    case IsAuraRole:
        return aura;
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiPickerTabs::roleNames() const
{
    return { { NameRole, "name" }, { HighlightedRole, "highlighted" }, { IsAuraRole, "isAura" } };
}

// Tab names and their number come from the fixed catalogue, so the highlight is the one role to
// announce. _rebuild() calls this after each change of state.
void EmojiPickerTabs::refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), { HighlightedRole });
}

// ---- grid

EmojiPickerTileRow::EmojiPickerTileRow(QObject* parent)
    : QAbstractListModel(parent)
{
}

QAbstractItemModel* EmojiPickerTileRow::grid() const
{
    return _grid;
}

void EmojiPickerTileRow::setGrid(QAbstractItemModel* grid)
{
    // A null or a model of another type casts to null: the row then follows no grid and keeps the
    // tiles it has.
    auto* g = qobject_cast<EmojiPickerGrid*>(grid);
    if (g == _grid)
        return;
    // Without this the former grid's tilesChanged would go on driving _follow().
    if (_grid)
        disconnect(_grid, nullptr, this, nullptr);
    _grid = g;
    if (_grid)
        connect(_grid, &EmojiPickerGrid::tilesChanged, this, &EmojiPickerTileRow::_follow);
    emit gridChanged();
    _follow();
}

// Moving to another row goes through update() as well, so a reused view sees only the tiles in
// which the two rows differ.
void EmojiPickerTileRow::setRow(int row)
{
    if (row == _row)
        return;
    _row = row;
    emit rowChanged();
    _follow();
}

void EmojiPickerTileRow::_follow()
{
    // A row that is gone (its view hidden for reuse) keeps its tiles: the
    // view reused for a row of tiles then changes only those that differ.
    if (!_grid || _row < 0 || std::size_t(_row) >= _grid->rows().size())
        return;
    update(_grid->rows()[std::size_t(_row)].tiles);
}

int EmojiPickerTileRow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tiles.size());
}

QVariant EmojiPickerTileRow::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Tile& tile = _tiles[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case CodeRole:
        return tile.code;
    case EmojiRole:
        return tile.emoji;
    case AnimatedRole:
        return tile.animated;
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiPickerTileRow::roleNames() const
{
    return { { CodeRole, "code" }, { EmojiRole, "emoji" }, { AnimatedRole, "animated" } };
}

// Turns the held tiles into `tiles` with the fewest signals by position: cut the surplus,
// overwrite what differs, append the rest. From a b c d to a x y d e, kept is 4, nothing is
// removed, one dataChanged covers 1 to 2, and row 4 is inserted. Tiles are compared by index, so
// one inserted at the front changes all that follow unless neighbours are equal.
void EmojiPickerTileRow::update(const std::vector<Tile>& tiles)
{
    const std::size_t kept = std::min(_tiles.size(), tiles.size());
    if (_tiles.size() > kept) {
        // The last index is inclusive, and the vector may change only between the begin and end
        // calls, because views read the model in response to them.
        beginRemoveRows({}, int(kept), int(_tiles.size()) - 1);
        _tiles.resize(kept);
        endRemoveRows();
    }
    std::size_t i = 0;
    while (i < kept) {
        if (_tiles[i] == tiles[i]) {
            ++i;
            continue;
        }
        // Gathers neighbouring changed tiles into one signal; the loop stops at the first equal
        // tile, so the last changed one is i - 1.
        const std::size_t first = i;
        for (; i < kept && !(_tiles[i] == tiles[i]); ++i)
            _tiles[i] = tiles[i];
        emit dataChanged(index(int(first)), index(int(i) - 1));
    }
    if (tiles.size() > kept) {
        beginInsertRows({}, int(kept), int(tiles.size()) - 1);
        _tiles.insert(_tiles.end(), tiles.begin() + std::ptrdiff_t(kept), tiles.end());
        endInsertRows();
    }
}

EmojiPickerGrid::EmojiPickerGrid(QObject* parent)
    : QAbstractListModel(parent)
{
}

int EmojiPickerGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant EmojiPickerGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return row.title ? u"title"_s : u"tiles"_s;
    case Qt::DisplayRole:
    case TextRole:
        return row.text;
    case TilesRole:
        return QVariant::fromValue(_tileRow(std::size_t(index.row())));
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiPickerGrid::roleNames() const
{
    return { { KindRole, "kind" }, { TextRole, "text" }, { TilesRole, "tiles" } };
}

// Makes the tile model of a row when a view first asks for it, so rows never shown cost none.
// data() is const, hence the const_cast below to parent the model to the grid.
EmojiPickerTileRow* EmojiPickerGrid::_tileRow(std::size_t row) const
{
    if (_tileRows.size() <= row)
        _tileRows.resize(row + 1, nullptr);
    EmojiPickerTileRow*& model = _tileRows[row];
    if (!model) {
        // The grid owns it: a view only borrows it.
        auto* grid = const_cast<EmojiPickerGrid*>(this);
        model = new EmojiPickerTileRow(grid);
        model->setGrid(grid);
        model->setRow(int(row));
    }
    return model;
}

// Takes over the new rows in the same cut, overwrite and append order as
// EmojiPickerTileRow::update(). Tile models stay bound to their index, not to their content: the
// model of row 2 shows whatever row 2 holds next.
void EmojiPickerGrid::update(std::vector<Row> rows)
{
    const std::size_t kept = std::min(_rows.size(), rows.size());
    if (_rows.size() > kept) {
        beginRemoveRows({}, int(kept), int(_rows.size()) - 1);
        _rows.resize(kept);
        endRemoveRows();
        // A removed row's tile model goes: a row inserted later at that
        // index gets a model of its own.
        for (std::size_t r = kept; r < _tileRows.size(); ++r)
            if (_tileRows[r])
                _tileRows[r]->deleteLater();
        if (_tileRows.size() > kept)
            _tileRows.resize(kept);
    }
    // Each run of changed rows as one change; the tile rows take their
    // tiles at the end, each tile alone.
    std::size_t i = 0;
    while (i < kept) {
        if (_rows[i] == rows[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        for (; i < kept && !(_rows[i] == rows[i]); ++i)
            _rows[i] = std::move(rows[i]);
        // TilesRole is left out because the model object at a row stays the same; its contents
        // change through tilesChanged.
        emit dataChanged(index(int(first)), index(int(i) - 1), { KindRole, TextRole });
    }
    if (rows.size() > kept) {
        beginInsertRows({}, int(kept), int(rows.size()) - 1);
        _rows.insert(_rows.end(), std::make_move_iterator(rows.begin() + std::ptrdiff_t(kept)),
                     std::make_move_iterator(rows.end()));
        endInsertRows();
    }
    // Has to come last: each tile row reads rows() in answer, and by now the list is complete. It
    // is emitted even when no row differed, and the tile rows then find nothing to change.
    emit tilesChanged();
}

// ---- auras

NickAuraChoices::NickAuraChoices(NotificationSettingsNotifier& settings, QObject* parent)
    : QAbstractListModel(parent)
    , _settings(settings)
{
    refresh();
}

int NickAuraChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NickAura::kCount;
}

QVariant NickAuraChoices::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NickAura aura = NickAura::values().at(std::size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return aura.name();
    case LabelRole:
        return aura.label();
    case EmojiRole:
        return aura.emoji().isEmpty() ? kNoAuraEmoji : aura.emoji();
    case ColorRole:
        return aura.color();
    case CurrentRole:
        return index.row() == _current;
    default:
        return {};
    }
}

QHash<int, QByteArray> NickAuraChoices::roleNames() const
{
    return { { NameRole, "name" }, { LabelRole, "label" }, { EmojiRole, "emoji" }, { ColorRole, "auraColor" }, { CurrentRole, "current" } };
}

void NickAuraChoices::refresh()
{
    const QString stored = _settings.state().nickAura;
    // Stays -1 when the stored name matches no aura, and then no choice is marked as current.
    int found = -1;
    const auto& all = NickAura::values();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name() == stored)
            found = int(i);
    if (found == _current)
        return;
    const int before = _current;
    _current = found;
    // Only the row that lost the mark and the one that gained it are announced: going from 2 to 5
    // signals rows 2 and 5. A -1 on either side has no row and is skipped.
    for (int row : { before, found })
        if (row >= 0)
            emit dataChanged(index(row), index(row), { CurrentRole });
}

// ---- picker

EmojiPickerState::EmojiPickerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _settings(scope.read(notificationSettingsProvider))
    , _tabs(*this)
    , _grid(this)
    , _auras(_settings, this)
{
    const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
    if (!catalogue.isEmpty())
        _selected = catalogue.first().name;
    // Any settings change arrives here, not just one of the aura; refresh() returns early when the
    // current row is the same.
    connect(&_settings, &NotifierBase::changed, this, [this] {
        _auras.refresh();
        emit auraChanged();
    });
    _rebuild();
}

EmojiPickerState::~EmojiPickerState() = default;

void EmojiPickerState::setSearchText(const QString& text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    const QString query = text.toLower().trimmed();
    // The field's text and the query are kept apart: going from "cat" to "Cat " changes the text
    // but not the query "cat", so queryChanged is emitted and the rows are left alone.
    const bool queryChangedNow = query != _query;
    _query = query;
    // Typing leaves the category: emptying the field afterwards lists
    // every category.
    if (!_query.isEmpty())
        _selected.clear();
    emit queryChanged();
    if (queryChangedNow)
        _rebuild();
}

// A query wins over the aura tab without closing it: typing there shows results, and emptying the
// field brings the auras back.
QString EmojiPickerState::body() const
{
    if (_auraTab && _query.isEmpty())
        return u"aura"_s;
    return _query.isEmpty() ? u"categories"_s : u"search"_s;
}

void EmojiPickerState::setColumns(int columns)
{
    // At least one column: _appendTiles() closes a row when its size equals _columns, and with 0
    // that would never happen, leaving all tiles in a single row.
    columns = std::max(1, columns);
    if (columns == _columns)
        return;
    _columns = columns;
    emit columnsChanged();
    _rebuild();
}

QStringList EmojiPickerState::categoryNames() const
{
    QStringList names;
    for (const EmojiCategory& c : EmojiService::getEmojisByCategory())
        names << c.name;
    return names;
}

QString EmojiPickerState::currentAura() const
{
    return _settings.state().nickAura;
}

// An empty selection means every category is listed, so all their tabs light up together; the open
// aura tab turns them all off.
bool EmojiPickerState::categoryHighlighted(const QString& name) const
{
    return !_auraTab && (_selected.isEmpty() || _selected == name);
}

bool EmojiPickerState::hasTile(const QString& code)
{
    const QString lower = code.toLower();
    return EmojiService::animatedEmojiMap().contains(lower) || EmojiService::specialEmojiMap().contains(lower)
        || EmojiService::emojiMap().contains(lower) || EmojiService::fallbackEmojiMap().contains(lower);
}

bool EmojiPickerState::isDecorated(const QString& code)
{
    return EmojiService::isAnimated(code);
}

// No value means either that the code has no tile or that its tile has no Unicode characters; the
// caller cannot tell which.
std::optional<QString> EmojiPickerState::tileCharacters(const QString& code)
{
    const TileLook& look = tileLook(code);
    return look.shown ? look.characters : std::nullopt;
}

// Fills the table of tileLook() for the whole catalogue ahead of time, so that a later _rebuild()
// only looks codes up.
void EmojiPickerState::prepareTiles()
{
    for (const QString& code : searchableCodes())
        tileLook(code);
}

QString EmojiPickerState::resultsTitle(int count)
{
    return u"Resultados ("_s + QString::number(count) + u')';
}

void EmojiPickerState::selectCategory(const QString& name)
{
    _auraTab = false;
    _selected = name;
    _rebuild();
}

void EmojiPickerState::openAuras()
{
    _auraTab = true;
    _selected.clear();
    _rebuild();
}

// Goes back to the first category, since openAuras() cleared the one selected before.
void EmojiPickerState::closeAuras()
{
    _auraTab = false;
    const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
    _selected = catalogue.isEmpty() ? QString() : catalogue.first().name;
    _rebuild();
}

void EmojiPickerState::chooseAura(const QString& name)
{
    _settings.setNickAura(name);
}

void EmojiPickerState::removeAuraInMemory()
{
    _settings.update({ .nickAura = u"none"_s });
}

void EmojiPickerState::defaultColorInMemory()
{
    NotificationSettings::Changes changes;
    changes.nickColor = std::optional<qint64> {};
    changes.nickAura = u"none"_s;
    _settings.update(changes);
}

// Splits the codes into rows of _columns tiles, leaving out codes without a tile before counting,
// so no gaps appear. With 9 columns, 20 tiles give rows of 9, 9 and 2. Each call starts a fresh
// row, so tiles of two categories never share one.
void EmojiPickerState::_appendTiles(std::vector<EmojiPickerGrid::Row>& rows, const QStringList& codes) const
{
    EmojiPickerGrid::Row row;
    for (const QString& code : codes) {
        const TileLook& look = tileLook(code);
        if (!look.shown)
            continue;
        row.tiles.push_back({ code, look.emoji, look.decorated });
        if (int(row.tiles.size()) == _columns) {
            rows.push_back(std::move(row));
            // The moved-from row is in no state to rely on, so it is reset before it takes more
            // tiles.
            row = {};
        }
    }
    if (!row.tiles.empty())
        rows.push_back(std::move(row));
}

void EmojiPickerState::_rebuild()
{
    std::vector<EmojiPickerGrid::Row> rows;
    const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
    // Counts for a search only; in the other views it stays 0.
    _resultCount = 0;
    if (body() == u"search"_s) {
        QStringList found;
        for (const QString& code : searchableCodes())
            if (EmojiService::matchesSearch(code, _query))
                found << code;
        _resultCount = int(found.size());
        // Without a match not even the title is added, and the grid ends up empty. The aura view
        // also leaves `rows` empty, as neither branch runs for it.
        if (!found.isEmpty()) {
            rows.push_back(_titleRow(resultsTitle(_resultCount)));
            _appendTiles(rows, found);
        }
    } else if (body() == u"categories"_s) {
        for (const EmojiCategory& c : catalogue) {
            if (!_selected.isEmpty() && c.name != _selected)
                continue;
            rows.push_back(_titleRow(c.name));
            _appendTiles(rows, c.codes);
        }
    }
    _grid.update(std::move(rows));
    _tabs.refresh();
    // Comes after the grid and tabs are up to date, so whoever reacts to it reads the new rows and
    // result count.
    emit viewChanged();
}
