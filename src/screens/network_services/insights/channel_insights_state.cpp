/*
 * Counts a channel's lines in memory, in total, over the last day and per sender, and hands the
 * most active senders to a list model. Opening for a channel takes one snapshot of messages and
 * clock, fills the model and then signals, so the texts and the rows belong to the same moment.
 */
#include "screens/network_services/insights/channel_insights_state.h"

#include "models/irc_message.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QHash>

#include <algorithm>

void ChannelInsightsUsersModel::setUsers(QList<ChannelUserCount> users)
{
    beginResetModel();
    _users = std::move(users);
    endResetModel();
}

ChannelInsightsUsersModel::ChannelInsightsUsersModel(QObject* parent)
    : RowListModel({ { NickRole, "nick" }, { CountRole, "count" }, { LineRole, "line" } }, parent)
{
}

QVariant ChannelInsightsUsersModel::rowData(int i, int role) const
{
    const ChannelUserCount& user = _users.at(i);
    switch (role) {
    case NickRole:
        return user.nick;
    case CountRole:
        return user.count;
    case LineRole:
        return ChannelInsightsState::_userLine(user);
    default:
        return {};
    }
}

ChannelInsightsState::ChannelInsightsState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

ChannelInsights ChannelInsightsState::_computeInsights(const QList<IRCMessage>& messages, const QString& channel,
                                                       qint64 nowMs)
{
    ChannelInsights out;
    const QString wanted = channel.toLower();
    QHash<QString, int> counts;
    for (const IRCMessage& m : messages) {
        if (m.channel().toLower() != wanted)
            continue;
        ++out.total;
        // Whole hours, the fraction dropped toward zero: a line dated in the
        // future gives zero or less and counts as recent.
        if ((nowMs - m.time()) / kHourMs < kRecentHours)
            ++out.lastDay;
        // Lower-cased keys merge lines from "Ana" and "ana" into one sender, shown in lower case.
        ++counts[m.nick().toLower()];
    }
    out.users.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.users.append({ it.key(), it.value() });
    // The hash yields its entries in no fixed order, so ties need the nick to keep the list
    // stable: ana 5, bob 7, carl 5 becomes bob, ana, carl.
    std::sort(out.users.begin(), out.users.end(), [](const ChannelUserCount& a, const ChannelUserCount& b) {
        return a.count != b.count ? a.count > b.count : a.nick < b.nick;
    });
    return out;
}

QString ChannelInsightsState::_userLine(const ChannelUserCount& user)
{
    return QStringLiteral("• ") + user.nick + QStringLiteral(" — ") + plural::count(user.count, u"mensaje", u"mensajes");
}

void ChannelInsightsState::openFor(const QString& channel)
{
    _title = QStringLiteral("Insights de ") + channel;
    _insights = _computeInsights(_scope.read(messagesProvider).state(), channel, _scope.time().nowMs());
    // A channel with fewer than five senders simply gives a shorter list, and an unknown one an
    // empty list.
    _topUsers.setUsers(_insights.users.mid(0, kTopUsers));
    emit computed();
}
