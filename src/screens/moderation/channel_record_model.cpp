/*
 * Filters the conversation store's announcements down to the one channel whose key is set, and
 * passes them to the subclass as either a replacement or a plain change.
 */
#include "screens/moderation/channel_record_model.h"

#include "models/irc_channel.h"
#include "services/irc/irc_service.h"

ChannelRecordModel::ChannelRecordModel(IRCService& engine, QObject* parent)
    : QAbstractListModel(parent)
    , _engine(engine)
{
    _engine.conversations().addChangeListener(
        [this](const ConversationChange& change) {
            if (_key.isEmpty() || change.key != _key)
                return;
            using Kind = ConversationChange::Kind;
            // An added or removed conversation means the record itself came or went, so the
            // subclass must read everything again.
            if (change.kind == Kind::ConversationAdded || change.kind == Kind::ConversationRemoved)
                _channelReplaced();
            else
                _channelChanged(change);
        },
        this);
}

void ChannelRecordModel::setChannelKey(const QString& key)
{
    if (key == _key)
        return;
    // Set before the hook runs, because `_channel()` looks the record up by `_key`.
    _key = key;
    _channelReplaced();
}

const IRCChannel* ChannelRecordModel::_channel() const { return _key.isEmpty() ? nullptr : _engine.channel(_key); }
