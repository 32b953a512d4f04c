#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rows of "Servicios" and "Ajustes Avanzados", in order: a Material
// icon, a title and the key of the action a tap runs.
class APP_EXPORT ServicesMenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by ServicesMenuState")

public:
    // Named so that a delegate's required properties do not hide a
    // button's own "icon" and "action".
    enum Role {
        IconNameRole = Qt::UserRole + 1,
        TitleRole,
        ActionKeyRole,
    };

    struct Row {
        QString icon;
        QString title;
        QString action;
        bool operator==(const Row&) const = default;
    };

    // The action keys; also the end of each row's objectName.
    static inline const QString kRegisterNick = QStringLiteral("registerNick");
    static inline const QString kRegisterChannel = QStringLiteral("registerChannel");
    static inline const QString kVirtualIP = QStringLiteral("virtualIP");
    static inline const QString kCheckUpdates = QStringLiteral("checkUpdates");
    static inline const QString kDebugConnection = QStringLiteral("debugConnection");

    // The three service flows, and with `advanced` the two support actions
    // after them.
    static QList<Row> rowsFor(bool advanced);

    explicit ServicesMenuModel(bool advanced, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> _rows;
};
