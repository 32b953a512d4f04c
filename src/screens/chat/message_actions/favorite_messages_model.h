#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

class ProviderScope;

// The "Mis favoritos" dialog: the favourite messages still held in the
// message store, newest first, taken once when the dialog opens. A star
// pressed in the dialog removes the favourite (and pressed again adds it
// back) without changing the open list; choosing a row brings its message
// into view.
class APP_EXPORT FavoriteMessagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel tree owns the favourites dialog")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title NOTIFY countChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        TextRole,
        ConversationRole,
        TimeTextRole,
        StarredRole,
    };
    Q_ENUM(Role)

    static inline const QString kEmptyText
        = QStringLiteral("Aún no tienes mensajes favoritos.\nPulsa la estrella de un mensaje para guardarlo aquí.");
    static inline const QString kTimeFormat = QStringLiteral("dd/MM HH:mm");

    explicit FavoriteMessagesModel(ProviderScope& scope, QObject* parent = nullptr);

    // Takes the list anew (the dialog opens).
    void reload();

    int count() const { return int(_rows.size()); }
    QString title() const { return QStringLiteral("Mis favoritos (%1)").arg(count()); }
    QString emptyText() const { return kEmptyText; }
    // The stored time in local time, "dd/MM HH:mm".
    static QString timeText(qint64 msSinceEpoch);

    Q_INVOKABLE void toggleStar(int row);
    // Closes the dialog and brings the row's message into view.
    Q_INVOKABLE void choose(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void closeRequested();

private:
    struct Row {
        IRCMessage message;
        bool starred = true;
    };
    ProviderScope& _scope;
    std::vector<Row> _rows;
};
