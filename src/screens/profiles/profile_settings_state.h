#pragma once

// The profile page's settings sheet: five switches over the user's own
// stored display settings (join and part lines, nick changes, all sounds,
// music requests, the horoscope). Each switch shows the stored value and
// follows it; flipping one changes that one setting and stores it at once.
// The sheet keeps no copy of its own: whichever profile it is opened from,
// it changes the user's own settings.

#include "app_export.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT ProfileSettingsState : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        IconNameRole,
        TintRole,
        // The stored value.
        ValueRole,
    };
    Q_ENUM(Role)

    struct Tile {
        QString title;
        QString subtitle;
        QString iconName;
        QColor tint;
        NotificationSettingsNotifier::Flag flag;
    };

    // The five tiles, in the order shown.
    static const QList<Tile>& tiles();

    // Over `scope`: the application's scope when QML makes it.
    explicit ProfileSettingsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // The stored value of the tile at `row`.
    Q_INVOKABLE bool valueAt(int row) const;
    // A switch flipped to `on`: changes and stores that one setting.
    Q_INVOKABLE void setValue(int row, bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    NotificationSettingsNotifier& _settings;
};
