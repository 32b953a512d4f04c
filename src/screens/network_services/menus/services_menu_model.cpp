/*
 * Builds the fixed rows of the services menu and serves them to a view as a flat, read-only list.
 * The rows are chosen once, at construction, so switching between the plain and the advanced menu
 * takes a new model.
 */
#include "screens/network_services/menus/services_menu_model.h"

QList<ServicesMenuModel::Row> ServicesMenuModel::rowsFor(bool advanced)
{
    QList<Row> rows {
        { QStringLiteral("badge"), QStringLiteral("Registrar Nick"), kRegisterNick },
        { QStringLiteral("campaign"), QStringLiteral("Registrar Canal"), kRegisterChannel },
        { QStringLiteral("vpn_lock"), QStringLiteral("IP Virtual"), kVirtualIP },
    };
    if (advanced) {
        rows.append({ QStringLiteral("refresh"), QStringLiteral("Caché (comprobar actualizaciones)"), kCheckUpdates });
        rows.append({ QStringLiteral("bug_report"), QStringLiteral("Debug (Conexión)"), kDebugConnection });
    }
    return rows;
}

ServicesMenuModel::ServicesMenuModel(bool advanced, QObject* parent)
    : QAbstractListModel(parent)
    , _rows(rowsFor(advanced))
{
}

// Rows have no children, so a valid parent gets zero, as Qt expects of a list model.
int ServicesMenuModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant ServicesMenuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return QVariant();
    const Row& row = _rows.at(index.row());
    switch (role) {
    case IconNameRole:
        return row.icon;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case ActionKeyRole:
        return row.action;
    default:
        return QVariant();
    }
}

// These names replace the base class's defaults, so a QML delegate reaches the title as "title",
// not "display"; Qt::DisplayRole still answers in data().
QHash<int, QByteArray> ServicesMenuModel::roleNames() const
{
    return {
        { IconNameRole, "iconName" },
        { TitleRole, "title" },
        { ActionKeyRole, "actionKey" },
    };
}
