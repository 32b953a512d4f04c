#pragma once

#include "app_export.h"
#include "models/app_theme.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ThemeNotifier;

// The themes the login screen offers (AppTheme::visibleThemes, in its
// order), each marked when it is the current one. select() makes a theme
// current for this run; themes are never stored.
class APP_EXPORT ThemeChoiceModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count CONSTANT)
    // -1 when the current theme is not offered (a hidden theme).
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PrimaryRole,
        SecondaryRole,
        AccentRole,
        IsCurrentRole,
    };

    // Over `scope`: the application's root scope when QML makes it (the
    // engine's way in), a given one in tests.
    explicit ThemeChoiceModel(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    int count() const override;
    int currentIndex() const { return _currentIndex; }

    // Makes the theme of that row current; a row out of range does nothing.
    Q_INVOKABLE void select(int row);

signals:
    void currentIndexChanged();

private:
    QVariant rowData(int i, int role) const override;

    void _syncCurrent();
    int _indexOfCurrent() const;

    ThemeNotifier& _notifier;
    int _currentIndex = -1;
};
