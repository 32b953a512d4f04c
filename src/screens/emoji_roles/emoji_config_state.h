#pragma once

// "Configurar Emoticonos": the emoji shown beside a nick for each channel
// role. Every pick is applied to the stored emoji record at once, so the
// page itself keeps nothing that could be lost; "Guardar Cambios" only
// confirms and leaves.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class EmojiConfig;
class EmojiConfigNotifier;

// The picture presets of the emoji sheet, in their fixed order; a preset is
// drawn selected while the sheet's role has exactly its address.
class APP_EXPORT EmojiPresetsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EmojiConfigState")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        UrlRole,
        SelectedRole,
    };

    struct Preset {
        QString name;
        QString unicode;
    };

    // The twelve presets: a Spanish name and the emoji's code.
    static const std::array<Preset, 12>& presets();

    explicit EmojiPresetsModel(QObject* parent = nullptr);

    int count() const override { return int(_urls.size()); }
    QString urlAt(int row) const { return row >= 0 && row < count() ? _urls.at(row) : QString(); }

    void setSelection(const std::optional<QString>& selection);

private:
    QVariant rowData(int i, int role) const override;

    // Each preset's image address on the emoji CDN, fixed when the page opens.
    QStringList _urls;
    std::optional<QString> _selection;
};

// The six role rows, in the page's order, each showing the value the role
// has now.
class APP_EXPORT EmojiRolesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EmojiConfigState")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ShortNameRole,
        ValueRole,
        // Whether the value is an image address: the box then shows the
        // picture, or "?" when it cannot be loaded.
        IsPictureRole,
        // What the box loads; empty for an emoji and for an address that
        // names no host.
        PictureRole,
    };

    enum class Field {
        Owner,
        Operator,
        Halfop,
        Voice,
        User,
        Robot,
    };

    struct RoleRow {
        QString title;
        QString shortName;
        Field field;
    };

    static const std::array<RoleRow, 6>& rows();
    // The row of a short name; none for any other text.
    static std::optional<int> rowOf(const QString& shortName);
    static QString fieldOf(const EmojiConfig& config, Field field);
    static bool isPicture(const QString& value);
    static QUrl pictureOf(const QString& value);

    explicit EmojiRolesModel(QObject* parent = nullptr);

    int count() const override { return int(rows().size()); }

    // The shown values, one per row; the model tells the views what changed.
    void setValues(const std::array<QString, 6>& values);
    const QString& valueAt(int row) const { return _values.at(row); }

private:
    QVariant rowData(int i, int role) const override;

    std::array<QString, 6> _values;
};

class APP_EXPORT EmojiConfigState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EmojiPresetsModel* presets READ presets CONSTANT)
    Q_PROPERTY(EmojiRolesModel* roles READ roles CONSTANT)
    // The short name of the role whose sheet is open; empty while none is.
    Q_PROPERTY(QString pickerRole READ pickerRole NOTIFY pickerChanged)
    Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY pickerChanged)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY pickerChanged)
    // Why the code field's text was refused; empty when it was not.
    Q_PROPERTY(QString codeError READ codeError NOTIFY codeErrorChanged)

public:
    static constexpr int kSnackMs = 2000;
    static inline const QString kSavedText = QStringLiteral("Emoticonos guardados correctamente");
    static inline const QString kBadCodeText
        = QStringLiteral("Código Unicode no válido: usa cifras hexadecimales, como 1f451 o U+1F451");

    explicit EmojiConfigState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    EmojiPresetsModel* presets() { return &_presets; }
    EmojiRolesModel* roles() { return &_roles; }
    QString pickerRole() const { return _pickerRole; }
    bool pickerOpen() const { return !_pickerRole.isEmpty(); }
    QString pickerTitle() const;
    QString codeError() const { return _codeError; }

    // The value the role of `shortName` has on the page: the one picked here,
    // else the stored one. None for a text that names no role.
    std::optional<QString> selectedEmojiForRole(const QString& shortName) const;
    Q_INVOKABLE QString selectedEmoji(const QString& shortName) const
    {
        return selectedEmojiForRole(shortName).value_or(QString());
    }

    // Opens the emoji sheet for the role of `shortName`; false (and nothing
    // opens) for a text that names no role.
    Q_INVOKABLE bool showEmojiPicker(const QString& shortName);
    Q_INVOKABLE void closePicker();
    // A tap on a preset cell: the open sheet's role takes its address and
    // the sheet closes.
    Q_INVOKABLE void pickPreset(int row);
    // The code field's Enter: a code of hexadecimal code points ("1f451",
    // "U+1F451", "1f468 200d 1f4bb"), blanks at either end ignored, becomes
    // the role's image address and the sheet closes. A blank text does
    // nothing; any other text is refused with `codeError` and the sheet
    // stays open.
    Q_INVOKABLE bool submitCode(const QString& text);
    Q_INVOKABLE void clearCodeError();
    // Whether `text` (trimmed) is a code the field accepts.
    static bool isValidCode(const QString& text);
    // "Guardar Cambios": every pick is kept already; asks for the message.
    Q_INVOKABLE void save();

    // A role's change: the page shows `value` and the stored record takes it.
    void applyToRole(const QString& shortName, const QString& value);

signals:
    void pickerChanged();
    void codeErrorChanged();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _refreshRows();
    void _setCodeError(const QString& text);

    EmojiConfigNotifier& _notifier;
    EmojiPresetsModel _presets;
    EmojiRolesModel _roles;
    // What was picked on this page, per row; a role not picked shows the
    // stored value (which may still be arriving from the store).
    std::array<std::optional<QString>, 6> _picked;
    QString _pickerRole;
    QString _codeError;
};
