/*
 * Runs the channel browser: it requests the server's channel list, keeps the usable entries and
 * shows them filtered and sorted. loadChannelList registers a listener and sends the request; the
 * answer passes through _onListAnswer to _showAnswer, which fills _rows. _filteredChannels holds
 * indexes into _rows, and both are changed only between beginChange and endChange of the model
 * that reads them. _applyFilter and _applySort rebuild that order and expect to be called within
 * such a bracket, while _published then announces a changed count.
 */
#include "screens/moderation/channel_list/channel_list_dialog_state.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "utils/irc_color_parser.h"

#include <algorithm>

namespace {

// Whether `text` holds a control character, that is a formatting code or a
// stray byte worth cleaning before it is shown.
bool hasControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

ChannelListDialogState::ChannelListDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _engine(scope.read(ircServiceProvider))
    , _model(_rows, _filteredChannels)
{
}

// The listener's callback captures this, so it is taken out of the engine before the object goes.
ChannelListDialogState::~ChannelListDialogState() { _withdraw(); }

bool ChannelListDialogState::_isValidEntry(const ChannelListEntry& entry, QStringView chanTypes)
{
    const QString name = entry.channel.trimmed();
    return name.size() > 1 && irc::isChannelName(name, chanTypes);
}

QString ChannelListDialogState::_joinKey(const QString& name, QStringView chanTypes)
{
    return irc::withChannelPrefix(name, chanTypes).toLower();
}

bool ChannelListDialogState::_isOfficial(const QString& name)
{
    return name.compare(kOfficialChannel, Qt::CaseInsensitive) == 0;
}

void ChannelListDialogState::open()
{
    _withdraw();
    // count() reads _filteredChannels directly, so the old number has to be taken before the lists
    // are cleared.
    const int before = count();
    _model.beginChange();
    _rows.clear();
    _filteredChannels.clear();
    _model.endChange();
    _published(before);
    if (!_searchText.isEmpty()) {
        _searchText.clear();
        _query.clear();
        emit searchTextChanged();
    }
    if (_sortType != Users || _sortAscending) {
        _sortType = Users;
        _sortAscending = false;
        emit sortChanged();
    }
    clearManualJoinError();
    loadChannelList();
}

void ChannelListDialogState::close()
{
    _withdraw();
    _setLoading(false);
}

void ChannelListDialogState::_withdraw()
{
    // A handle of 0 means nobody is listening, which lets callers withdraw twice: open does so
    // itself and again through loadChannelList.
    if (_listener == 0)
        return;
    _engine.removeListListener(_listener);
    _listener = 0;
}

void ChannelListDialogState::loadChannelList()
{
    // One wait at a time: a reload replaces the one still outstanding.
    _withdraw();
    _setNotice(QString());
    _setLoading(true);
    // Registered before the request goes out, so the listener is in place whenever the answer
    // comes.
    _listener = _engine.addListListener([this](const QList<ChannelListEntry>& entries) { _onListAnswer(entries); }, this);
    if (!_engine.sendList()) {
        // Nothing went out, so no answer will come: say so rather than
        // wait for ever.
        _withdraw();
        _setLoading(false);
        _setNotice(kNotRequestedText);
    }
}

void ChannelListDialogState::_onListAnswer(const QList<ChannelListEntry>& entries)
{
    if (_listener == 0)
        return;
    // One request takes one answer: the wait ends here, and a later list finds no listener until
    // the next load.
    _withdraw();
    _showAnswer(entries);
    _setLoading(false);
}

void ChannelListDialogState::_showAnswer(const QList<ChannelListEntry>& entries)
{
    const int before = count();
    _model.beginChange();
    _rows.clear();
    _rows.reserve(entries.size());
    for (const ChannelListEntry& entry : entries) {
        if (!_isValidEntry(entry, _engine.chanTypes()))
            continue;
        ChannelListRow row;
        row.channel = entry.channel;
        row.users = entry.users;
        if (entry.topic) {
            // Stripping runs only for topics that hold a control character; the others are kept as
            // they came.
            row.topic = hasControl(*entry.topic) ? IRCColorParser::stripIRCFormatting(*entry.topic) : *entry.topic;
            row.topicLower = row.topic.toLower();
        }
        row.channelLower = row.channel.toLower();
        row.isOfficial = _isOfficial(row.channel);
        _rows.append(std::move(row));
    }
    // The order holds indexes into the old rows until _applyFilter rebuilds it, so this must run
    // before endChange lets the view read again.
    _applyFilter();
    _applySort();
    _model.endChange();
    _published(before);
}

void ChannelListDialogState::setSearchText(const QString& text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    // Emitted before the filter runs, so a handler sees the new text while the rows are still the
    // old ones.
    emit searchTextChanged();
    _filterChannels();
}

void ChannelListDialogState::_filterChannels()
{
    const int before = count();
    _model.beginChange();
    _applyFilter();
    _applySort();
    _model.endChange();
    _published(before);
}

void ChannelListDialogState::_sortChannels()
{
    const int before = count();
    _model.beginChange();
    _applySort();
    _model.endChange();
    _published(before);
}

void ChannelListDialogState::_applyFilter()
{
    _query = _searchText.trimmed().toLower();
    // Cleared, not released: the next keystroke reuses the room.
    _filteredChannels.clear();
    _filteredChannels.reserve(_rows.size());
    const int n = int(_rows.size());
    if (_query.isEmpty()) {
        for (int i = 0; i < n; ++i)
            _filteredChannels.append(i);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const ChannelListRow& row = _rows.at(i);
        // Both sides are already lower-cased, so a plain contains ignores case: "Chat" typed finds
        // a channel named "#CHATROOM".
        if (row.channelLower.contains(_query) || row.topicLower.contains(_query))
            _filteredChannels.append(i);
    }
}

void ChannelListDialogState::_applySort()
{
    const QList<ChannelListRow>& rows = _rows;
    const auto ordered = [this](auto less) {
        // Descending order swaps the arguments instead of negating less, because std::sort needs a
        // strict ordering: for equal rows, a negated less would be true both ways. With users 5, 9
        // and 7, ascending gives 5, 7, 9 and descending 9, 7, 5. Rows that compare equal come in
        // no guaranteed order.
        if (_sortAscending)
            std::sort(_filteredChannels.begin(), _filteredChannels.end(), less);
        else
            std::sort(_filteredChannels.begin(), _filteredChannels.end(), [&less](int a, int b) { return less(b, a); });
    };
    switch (_sortType) {
    case Users:
        ordered([&rows](int a, int b) { return rows.at(a).users < rows.at(b).users; });
        break;
    case Name:
        ordered([&rows](int a, int b) { return rows.at(a).channelLower < rows.at(b).channelLower; });
        break;
    case Topic:
        ordered([&rows](int a, int b) { return rows.at(a).topicLower < rows.at(b).topicLower; });
        break;
    }
}

void ChannelListDialogState::changeSortType(ChannelSortType type)
{
    if (type == _sortType) {
        _sortAscending = !_sortAscending;
    } else {
        _sortType = type;
        _sortAscending = false;
    }
    emit sortChanged();
    _sortChannels();
}

void ChannelListDialogState::joinChannel(const QString& name)
{
    emit joinChannelRequested(_joinKey(name, _engine.chanTypes()));
    emit closeRequested();
}

bool ChannelListDialogState::joinManually(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    // Checked before joinChannel, which does not test the name itself and closes the browser at
    // once.
    if (!IRCService::isCommandWord(name, true)) {
        if (_manualJoinError != kBadManualNameText) {
            _manualJoinError = kBadManualNameText;
            emit manualJoinErrorChanged();
        }
        return false;
    }
    clearManualJoinError();
    joinChannel(name);
    return true;
}

void ChannelListDialogState::clearManualJoinError()
{
    if (_manualJoinError.isEmpty())
        return;
    _manualJoinError.clear();
    emit manualJoinErrorChanged();
}

void ChannelListDialogState::_setLoading(bool loading)
{
    if (loading == _isLoading)
        return;
    _isLoading = loading;
    emit isLoadingChanged();
}

void ChannelListDialogState::_setNotice(const QString& notice)
{
    if (notice == _notice)
        return;
    _notice = notice;
    emit noticeChanged();
}

void ChannelListDialogState::_published(int countBefore)
{
    // A search that swaps 12 rows for 12 others resets the model but emits no count signal.
    if (count() != countBefore)
        emit countChanged();
}
