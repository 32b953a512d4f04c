#pragma once

#include "app_export.h"
#include "services/irc/conversation_store.h"

#include <QAbstractListModel>
#include <QString>

class IRCChannel;
class IRCService;

// A list model over the engine's record of one channel, chosen by its
// conversation key. It keeps no copy of the record: a subclass reads it on
// every request and hears the store's announcements about that channel only.
class APP_EXPORT ChannelRecordModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The conversation key of the channel shown ("" for none).
    void setChannelKey(const QString& key);
    QString channelKey() const { return _key; }

protected:
    ChannelRecordModel(IRCService& engine, QObject* parent);

    // The channel's record; none without a key or while the engine holds no
    // such channel.
    const IRCChannel* _channel() const;

    // Another channel is shown, or the channel came or went.
    virtual void _channelReplaced() = 0;
    // Any other announcement about the channel.
    virtual void _channelChanged(const ConversationChange& change) = 0;

private:
    IRCService& _engine;
    QString _key;
};
