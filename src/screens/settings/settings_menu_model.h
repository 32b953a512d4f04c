#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

// The cards of the settings menu, top to bottom. A card's key says what it
// opens (SettingsScreenState::activate); the simple-mode card carries its
// switch instead and opens nothing.
class APP_EXPORT SettingsMenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SettingsScreenState")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        IconRole,
        // The card carries the simple-mode switch.
        HasSwitchRole,
        // A divider follows the card.
        DividerAfterRole,
    };

    struct Card {
        QString key;
        QString title;
        QString subtitle;
        QString icon;
        bool hasSwitch = false;
        bool dividerAfter = false;
    };

    explicit SettingsMenuModel(QObject* parent = nullptr);

    static const std::vector<Card>& cards();
    // The card of `key`, or null.
    static const Card* card(const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
