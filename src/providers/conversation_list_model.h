#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

#include <vector>

class ChannelsNotifier;
class ProviderScope;
class TypingIndicatorNotifier;
class UnreadMessagesNotifier;

// The screens' conversations as a list model: one row per conversation key,
// channels first, then private conversations, each in alphabetical order.
// Follows the conversation entry row by row: a single conversation event
// inserts, removes or changes one row, and a full refresh is merged into
// the rows held, so views keep their place and selection.
class APP_EXPORT ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        DisplayNameRole,
        IsChannelRole,
        UnreadCountRole,
        IsTypingRole,
        UserCountRole,
    };
    Q_ENUM(Role)

    // Reads the conversation, unread and typing entries of `scope`.
    explicit ConversationListModel(ProviderScope& scope, QObject* parent = nullptr);

    int count() const { return int(_rows.size()); }
    // Row of `key`, or -1.
    Q_INVOKABLE int indexOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // What a row shows, kept so that a change is told only for the rows
    // (and roles) that differ.
    struct Row {
        QString key;
        QString foldedKey; // the unread and typing entries' key
        QString displayName;
        bool isChannel = false;
        int userCount = 0;
        int unreadCount = 0;
        bool isTyping = false;
    };

    static bool isChannelKey(const QString& key);
    static bool before(const Row& a, const Row& b);
    Row makeRow(const QString& key) const;
    // Position where `row` belongs, and whether a row with its key is there.
    std::pair<int, bool> locate(const Row& row) const;

    void _onChannelChanged(const QString& key);
    void _onChannelsChanged();
    void _onUnreadChanged();
    void _refreshRow(const QString& key);
    bool _keyedUnread = false; // the last unread change named its row
    bool _keyedTyping = false;
    void _onTypingChanged();
    void _insert(Row row);
    void _removeAt(int pos);
    void _refreshAt(int pos, const Row& fresh);

    QPointer<ChannelsNotifier> _channels;
    QPointer<UnreadMessagesNotifier> _unread;
    QPointer<TypingIndicatorNotifier> _typing;
    std::vector<Row> _rows;
    // Set between a single conversation's event and the changed() that
    // follows it, so the whole map is not compared again for it.
    bool _singleEventPending = false;
};
