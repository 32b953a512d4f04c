#pragma once

#include "app_export.h"
#include "models/irc_message.h"
#include "utils/channel_names.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class MessagesNotifier;
class TimeSource;

// The messages the chat screen shows for the conversation on screen, oldest
// first: the earlier messages preloaded when the screen first joined it,
// then the live messages of the message store, with blocked senders left
// out, the nick service's lines hidden after 3 minutes (except the latest
// registration notice) and every message shown once (same id, or same
// conversation, sender, text and millisecond).
//
// It follows the message store row by row: one stored line costs one row
// change here, never a re-merge of the store.
class APP_EXPORT VisibleMessagesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        ChannelRole,
        MessageRole,
        TimeRole,
        MessageIdRole,
        IsSystemRole,
        IsPendingRole,
        IsActionRole,
        // The line as plain text: "nick: text", "* nick text", ...
        DisplayTextRole,
        // The line with its IRC colours and styles as styled text whose
        // every character from the network is escaped (never markup).
        StyledTextRole,
        // What a screen reader says for the row (accessible_names::messageName).
        AccessibleNameRole,
    };
    Q_ENUM(Role)

    // Whether a sender is blocked (lower-cased nick).
    using BlockedTest = std::function<bool(const QString& nick)>;
    // Whether a nick-service line is a registration notice.
    using RegistrationTest = std::function<bool(const IRCMessage& message)>;

    explicit VisibleMessagesModel(QObject* parent = nullptr);
    ~VisibleMessagesModel() override;

    // The store followed, the clock for the nick service's 3 minutes and
    // the two tests. Call once, before setConversation.
    void setSources(MessagesNotifier* store, TimeSource* time, BlockedTest blocked, RegistrationTest registration);

    // The conversation on screen ("" for none) and its preloaded messages
    // (oldest first): rebuilds the rows.
    void setConversation(const QString& conversation, const QList<IRCMessage>& preloaded);
    QString conversation() const { return _conversation; }

    // Re-applies the filters (a block list or the clock changed).
    void refresh();

    // The message shown at a row.
    const IRCMessage& messageAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The nick service's names ("nick", "NickServ"), ignoring case, in a
    // conversation that is not a channel.
    static bool isNickServMessage(const IRCMessage& message, QStringView chanTypes = irc::kDefaultChanTypes);
    // The de-duplication key.
    static QString dedupKey(const IRCMessage& message);
    // The plain line shown for a message.
    static QString displayText(const IRCMessage& message);

signals:
    void countChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    QString _conversation;
};
