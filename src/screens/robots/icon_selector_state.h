#pragma once

// The page on which the user picks the icon of one nick: an emoji of a fixed
// palette or one of the packaged avatar pictures. Saving keeps the choice in
// the per-nick icon table and hands it back to the page that opened this one.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class UserIconsNotifier;

// One list of choices (the palette, or the avatar strip), each drawn
// selected while its icon equals the selection exactly: an emoji that
// stands more than once in the palette lights up at every place.
class APP_EXPORT IconChoicesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by IconSelectorState")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        IconRole = Qt::UserRole + 1,
        LabelRole,
        // What an image tile loads; empty for an emoji.
        PictureRole,
        SelectedRole,
    };

    struct Choice {
        QString icon;
        QString label;
        QUrl picture;
    };

    explicit IconChoicesModel(QList<Choice> choices, QObject* parent = nullptr);

    int count() const override { return int(_choices.size()); }

    void setSelection(const std::optional<QString>& selection);

private:
    QVariant rowData(int i, int role) const override;

    QList<Choice> _choices;
    std::optional<QString> _selection;
};

class APP_EXPORT IconSelectorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY nickChanged)
    Q_PROPERTY(QString title READ title NOTIFY nickChanged)
    Q_PROPERTY(QString selection READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY selectionChanged)
    // The preview: a picture when the selection is one, else a text (the
    // emoji, or the nick's first character upper-cased, "?" for a blank nick).
    Q_PROPERTY(QUrl previewPicture READ previewPicture NOTIFY selectionChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY selectionChanged)
    Q_PROPERTY(QString fallbackText READ fallbackText NOTIFY nickChanged)
    // Whether the table holds an icon for the nick (not the selection).
    Q_PROPERTY(bool hasStoredIcon READ hasStoredIcon NOTIFY storedIconChanged)
    Q_PROPERTY(IconChoicesModel* palette READ palette CONSTANT)
    Q_PROPERTY(IconChoicesModel* avatars READ avatars CONSTANT)

public:
    static constexpr int kPaletteSize = 300;
    static inline const QString kAssetPrefix = QStringLiteral("asset:");

    explicit IconSelectorState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // The emoji of the grid in their order, repeats included.
    static QStringList paletteEmoji();
    // The packaged avatar pictures' icon values.
    static QStringList avatarIcons();
    // Where an "asset:" icon's picture is packaged; empty for other icons.
    static QUrl assetSource(const QString& icon);

    QString nick() const { return _nick; }
    // The nick exactly as the opening page passes it.
    void setNick(const QString& nick);
    QString title() const;
    std::optional<QString> selection() const { return _selection; }
    QString selectionText() const { return _selection.value_or(QString()); }
    bool canSave() const { return _selection.has_value(); }
    QUrl previewPicture() const;
    QString previewText() const;
    QString fallbackText() const;
    bool hasStoredIcon() const;
    IconChoicesModel* palette() { return &_palette; }
    IconChoicesModel* avatars() { return &_avatars; }

    // A tap on a cell or tile.
    Q_INVOKABLE void select(const QString& icon);
    // "Guardar": stores the selection for the nick (a blank nick stores
    // nothing) and gives it back as the page's result; empty when nothing is
    // selected.
    Q_INVOKABLE QString save();
    // "Eliminar icono personalizado": removes the stored icon and clears
    // the selection.
    Q_INVOKABLE void removeIcon();

signals:
    void nickChanged();
    void selectionChanged();
    void storedIconChanged();
    void snackBarRequested(const QString& text);

private:
    std::optional<QString> _storedIcon() const;
    void _setSelection(const std::optional<QString>& selection);

    UserIconsNotifier& _icons;
    QString _nick;
    std::optional<QString> _selection;
    bool _userChose = false;
    IconChoicesModel _palette;
    IconChoicesModel _avatars;
};
