#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class NotificationSettingsNotifier;
class EmojiPickerState;
class EmojiPickerGrid;

// The category bar: "✨ Auras" first, then one tab per catalogue category,
// each marked when highlighted.
class APP_EXPORT EmojiPickerTabs : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        HighlightedRole,
        IsAuraRole,
    };
    explicit EmojiPickerTabs(EmojiPickerState& picker);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The highlights follow the picker's state.
    void refresh();

private:
    EmojiPickerState& _picker;
};

// The tiles of one row of the picker's grid, left to right: those of the
// grid's row at `row`. A row view makes one and keeps it: when the grid's
// content changes under it, or the view is reused for another row, only the
// tiles that differ change, so a tile view rebinds its own code and picture
// and the row's other tile views stay as they are.
class APP_EXPORT EmojiPickerTileRow : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The picker's grid (EmojiPickerState.grid).
    Q_PROPERTY(QAbstractItemModel* grid READ grid WRITE setGrid NOTIFY gridChanged)
    // The grid's row shown; a title has no tiles, and a row out of range
    // (a view kept for reuse) keeps the tiles it had.
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
public:
    enum Role {
        // The shortcode, as the catalogue spells it.
        CodeRole = Qt::UserRole + 1,
        // What the tile's EmojiImage draws: the emoji's characters, or the
        // shortcode for an emoji that has none (a local picture).
        EmojiRole,
        // An animated emoji with an image (bordered, with a dot).
        AnimatedRole,
    };
    struct Tile {
        QString code;
        QString emoji;
        bool animated = false;
        bool operator==(const Tile&) const = default;
    };
    explicit EmojiPickerTileRow(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QAbstractItemModel* grid() const;
    void setGrid(QAbstractItemModel* grid);
    int row() const { return _row; }
    void setRow(int row);
    // Takes `tiles` as tile changes, removals and insertions at the end.
    void update(const std::vector<Tile>& tiles);

signals:
    void gridChanged();
    void rowChanged();

private:
    // The tiles of the grid's row now.
    void _follow();

    std::vector<Tile> _tiles;
    QPointer<EmojiPickerGrid> _grid;
    int _row = -1;
};

// The grid: the titles and the rows of tiles of the shown categories or of
// the search results, cut into rows of `columns` tiles so that a list view
// creates only the rows on screen.
class APP_EXPORT EmojiPickerGrid : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        // "title" (a category name or the results' count) or "tiles".
        KindRole = Qt::UserRole + 1,
        TextRole,
        // The row's tiles (an EmojiPickerTileRow following the row; none
        // for a title). The model of the row at an index stays the same
        // while the grid's content changes: its tiles change in place.
        TilesRole,
    };
    struct Row {
        bool title = false;
        QString text;
        std::vector<EmojiPickerTileRow::Tile> tiles;
        bool operator==(const Row&) const = default;
    };
    explicit EmojiPickerGrid(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Takes `rows` in place of the current ones as row changes, removals
    // and insertions, never as a reset: a view keeps the delegates of rows
    // that stay and only rebinds those whose content changed, so a search
    // keystroke costs a few bindings instead of every delegate on screen.
    // The tile rows follow (EmojiPickerTileRow).
    void update(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return _rows; }

signals:
    // After every update: the tile rows take their tiles again.
    void tilesChanged();

private:
    // The tile model of the row at that index, made when first asked for.
    EmojiPickerTileRow* _tileRow(std::size_t row) const;

    std::vector<Row> _rows;
    // Indexed like the rows.
    mutable std::vector<EmojiPickerTileRow*> _tileRows;
};

// The nick auras of the aura tab, in their fixed order, the current one
// marked.
class APP_EXPORT NickAuraChoices : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LabelRole,
        // "❌" for the aura without an emoji.
        EmojiRole,
        ColorRole,
        CurrentRole,
    };
    explicit NickAuraChoices(NotificationSettingsNotifier& settings, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row of the current aura; -1 when the stored name is no aura.
    int currentRow() const { return _current; }
    void refresh();

private:
    NotificationSettingsNotifier& _settings;
    int _current = -1;
};

// The emoji picker's state: the search query, the selected category (none
// lists every category), the aura tab, and the models its panel draws. The
// catalogue is the shared one of EmojiService; a search walks every entry.
class APP_EXPORT EmojiPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The search field's text as typed.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY queryChanged)
    // Lower-cased and trimmed.
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // Empty while every category (or a search) is shown.
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY viewChanged)
    Q_PROPERTY(bool auraTab READ auraTab NOTIFY viewChanged)
    // "categories", "search" or "aura": what the body shows.
    Q_PROPERTY(QString body READ body NOTIFY viewChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY viewChanged)
    // Tiles per row of the grid (at least 1).
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(QStringList categoryNames READ categoryNames CONSTANT)
    Q_PROPERTY(QAbstractItemModel* tabs READ tabs CONSTANT)
    Q_PROPERTY(QAbstractItemModel* grid READ grid CONSTANT)
    Q_PROPERTY(QAbstractItemModel* auras READ auras CONSTANT)
    Q_PROPERTY(QString currentAura READ currentAura NOTIFY auraChanged)

public:
    // Over `scope`: the application's root scope when QML makes it (the
    // engine's way in), a given one in tests.
    explicit EmojiPickerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~EmojiPickerState() override;

    QString searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    QString query() const { return _query; }
    QString selectedCategory() const { return _selected; }
    bool auraTab() const { return _auraTab; }
    QString body() const;
    int resultCount() const { return _resultCount; }
    int columns() const { return _columns; }
    void setColumns(int columns);
    QStringList categoryNames() const;
    QAbstractItemModel* tabs() { return &_tabs; }
    QAbstractItemModel* grid() { return &_grid; }
    QAbstractItemModel* auras() { return &_auras; }
    QString currentAura() const;

    // Whether the tab of that category is highlighted (none selected, or it).
    bool categoryHighlighted(const QString& name) const;
    // Whether a shortcode gets a tile at all: it has an image in some table.
    static bool hasTile(const QString& code);
    // An animated emoji with an image: drawn with a border and a dot.
    static bool isDecorated(const QString& code);
    // The characters a tile of `code` draws from the colour font; none when
    // the code gets no tile or has no characters (a local picture).
    static std::optional<QString> tileCharacters(const QString& code);
    // Works out every catalogue entry's tile and the search order now
    // rather than on the first opening (idle-time warm-up).
    static void prepareTiles();
    // "Resultados (n)".
    static QString resultsTitle(int count);

    Q_INVOKABLE void selectCategory(const QString& name);
    Q_INVOKABLE void openAuras();
    // The aura tab's back button: the first category again.
    Q_INVOKABLE void closeAuras();
    // An aura tile: stored and published.
    Q_INVOKABLE void chooseAura(const QString& name);
    // "Quitar aura": no aura in the settings held in memory, nothing saved.
    Q_INVOKABLE void removeAuraInMemory();
    // "Color por defecto": the automatic nick colour and no aura, in memory.
    Q_INVOKABLE void defaultColorInMemory();

signals:
    void queryChanged();
    void viewChanged();
    void columnsChanged();
    void auraChanged();

private:
    void _rebuild();
    void _appendTiles(std::vector<EmojiPickerGrid::Row>& rows, const QStringList& codes) const;

    NotificationSettingsNotifier& _settings;
    QString _searchText;
    QString _query;
    QString _selected;
    bool _auraTab = false;
    int _columns = 6;
    int _resultCount = 0;
    EmojiPickerTabs _tabs;
    EmojiPickerGrid _grid;
    NickAuraChoices _auras;
};
