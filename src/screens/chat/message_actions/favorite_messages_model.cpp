/*
 * Lists the favourite messages by joining the stored favourite keys with the messages currently
 * held. The list is a snapshot: reload() builds it, and later changes to either store leave it
 * alone until the next reload. Toggling a star writes to the favourites store and flips the row's
 * own flag, so the row stays in place and can be starred again.
 */
#include "screens/chat/message_actions/favorite_messages_model.h"

#include "providers/conversation_list_providers.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "screens/chat/timeline/message_jumper.h"
#include "utils/irc_color_parser.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

FavoriteMessagesModel::FavoriteMessagesModel(ProviderScope& scope, QObject* parent)
    : QAbstractListModel(parent)
    , _scope(scope)
{
}

QString FavoriteMessagesModel::timeText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toLocalTime().toString(kTimeFormat);
}

void FavoriteMessagesModel::reload()
{
    const QStringList& keys = _scope.read(favoriteMessagesProvider).state();
    // A set keeps the test for each stored message cheap, since the loop below walks the whole
    // message list.
    const QSet<QString> wanted(keys.begin(), keys.end());
    std::vector<Row> rows;
    if (!wanted.isEmpty()) {
        const QList<IRCMessage>& messages = _scope.read(messagesProvider).state();
        // From the newest stored line backwards, so equal times keep the
        // newest arrival first.
        for (qsizetype i = messages.size() - 1; i >= 0; --i)
            if (wanted.contains(FavoriteMessagesNotifier::keyFor(messages[i])))
                rows.push_back({ messages[i], true });
        // The sort must be stable: rows with equal times keep the backward order of the loop
        // above, which a plain sort could mix up.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.message.time() > b.message.time(); });
    }
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    // The title shows the count too and is refreshed by this same signal.
    emit countChanged();
}

void FavoriteMessagesModel::toggleStar(int row)
{
    if (row < 0 || row >= count())
        return;
    _scope.read(favoriteMessagesProvider).toggleFavorite(_rows[std::size_t(row)].message);
    // The flag is flipped here because the row is a copy that does not follow the store. The row
    // count, and with it the title, stays as it was.
    _rows[std::size_t(row)].starred = !_rows[std::size_t(row)].starred;
    emit dataChanged(index(row), index(row), { StarredRole });
}

void FavoriteMessagesModel::choose(int row)
{
    if (row < 0 || row >= count())
        return;
    // A copy, not a reference: a slot answering closeRequested could reload the list and replace
    // the rows before the jump uses the message.
    const IRCMessage message = _rows[std::size_t(row)].message;
    emit closeRequested();
    _scope.read(messageJumperProvider).jumpToMessage(message);
}

int FavoriteMessagesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : count();
}

QVariant FavoriteMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    switch (role) {
    case NickRole:
        return row.message.nick();
    case TextRole:
        return IRCColorParser::stripIRCFormatting(row.message.message());
    case ConversationRole:
        return row.message.channel();
    case TimeTextRole:
        return timeText(row.message.time());
    case StarredRole:
        return row.starred;
    default:
        return {};
    }
}

QHash<int, QByteArray> FavoriteMessagesModel::roleNames() const
{
    return {
        { NickRole, "nick" },
        { TextRole, "messageText" },
        { ConversationRole, "conversation" },
        { TimeTextRole, "timeText" },
        { StarredRole, "starred" },
    };
}
