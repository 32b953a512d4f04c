/*
 * Keeps its own filtered copy of the directory and rebuilds it whole. A new source, a new query
 * and a reset of the directory all end in _refilter(), which also decides whether the counts
 * changed. nameToEnter() ignores the filtered rows and searches the entire source.
 */
#include "screens/login/channel_filter_model.h"

#include "screens/login/channel_directory_model.h"
#include "utils/channel_names.h"

int ChannelFilterModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ChannelFilterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ChannelInfo& c = _rows.at(index.row());
    if (role == ShortTopicRole)
        return shortTopic(c.topic());
    return ChannelDirectoryModel::roleData(c, role);
}

QHash<int, QByteArray> ChannelFilterModel::roleNames() const
{
    return { { NameRole, "name" }, { UsersRole, "users" }, { TopicRole, "topic" }, { ShortTopicRole, "shortTopic" } };
}

int ChannelFilterModel::sourceCount() const
{
    return _source ? _source->count() : 0;
}

void ChannelFilterModel::setSource(ChannelDirectoryModel* source)
{
    if (_source == source)
        return;
    if (_source)
        disconnect(_source, nullptr, this, nullptr);
    _source = source;
    if (_source) {
        connect(_source, &QAbstractItemModel::modelReset, this, &ChannelFilterModel::_refilter);
        // QPointer is already null when destroyed() is emitted, so _refilter() then empties the
        // list instead of reading a dying model.
        connect(_source, &QObject::destroyed, this, &ChannelFilterModel::_refilter);
    }
    emit sourceChanged();
    _refilter();
}

void ChannelFilterModel::setQuery(const QString& query)
{
    if (_query == query)
        return;
    _query = query;
    emit queryChanged();
    _refilter();
}

void ChannelFilterModel::_refilter()
{
    const int before = count();
    // The source has already changed when this runs, hence the remembered count. If the directory
    // grows from 8 to 200 channels while the same 2 match, count() stays at 2 but sourceCount,
    // which shares the signal, must still be announced.
    const int sourceBefore = _lastSourceCount;
    beginResetModel();
    _rows = _source ? filterChannels(_source->channels(), _query) : QList<ChannelInfo> {};
    endResetModel();
    _lastSourceCount = sourceCount();
    if (count() != before || _lastSourceCount != sourceBefore)
        emit countChanged();
}

QString ChannelFilterModel::nameToEnter(const QString& search) const
{
    // The server's prefixes are not known before connecting.
    const QString name = irc::withoutChannelPrefixes(search.trimmed());
    if (name.isEmpty())
        return {};
    for (const QChar c : std::as_const(name))
        if (c.isSpace() || c == u',' || c.category() == QChar::Other_Control)
            return {};
    // Typing "MUSICA" returns "#musica" when the directory has it: its spelling wins over the
    // typed one.
    if (_source) {
        for (const ChannelInfo& c : _source->channels()) {
            if (irc::withoutChannelPrefixes(c.name()).compare(name, Qt::CaseInsensitive) == 0)
                return c.name();
        }
    }
    return irc::withChannelPrefix(name);
}
