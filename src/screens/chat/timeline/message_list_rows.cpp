/*
 * Presents a source model of messages, oldest first, as a list with the newest at row 0, and adds
 * roles worked out from each message. Source signals are translated into mirrored row numbers and
 * passed on, after which the display records, the reply counts and the pending countdowns are
 * brought up to date. Records stay in source order: lines added at the end extend them, lines
 * dropped from the front shorten them, and other changes rebuild them. data() computes values on
 * request, keeping message content and cards in caches. Helpers taking a source row and those
 * taking a view row must not be mixed.
 */
#include "screens/chat/timeline/message_list_rows.h"

#include "models/irc_message.h"
#include "providers/conversation_list_providers.h"
#include "utils/time_source.h"

#include <algorithm>
#include <utility>

MessageListRows::MessageListRows(TimeSource& time, QObject* parent)
    : QAbstractListModel(parent)
    , _time(time)
{
}

MessageListRows::~MessageListRows()
{
    // The timer's callback captures this object, so it is stopped before the members go away.
    if (_timer)
        _timer->stop();
}

// Swaps the source inside one model reset: the old connections are cut, the new ones made, and the
// records rebuilt before the reset ends. `messageAt` takes source row numbers. A null source
// leaves an empty list.
void MessageListRows::setSource(QAbstractItemModel* source, MessageAt messageAt)
{
    beginResetModel();
    for (const QMetaObject::Connection& c : std::as_const(_connections))
        disconnect(c);
    _connections.clear();
    _source = source;
    _messageAt = std::move(messageAt);
    if (source) {
        // Source rows f..l of n map to rows n-1-l..n-1-f here; an insert
        // is seen before it happens, so n is the old row count.
        _connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    const int n = _sourceRows();
                                    // With 5 old rows, lines appended as 5..6 come in at rows
                                    // 0..1, while history put in front as 0..1 comes in at rows
                                    // 5..6.
                                    beginInsertRows({}, n - first, n - first + (last - first));
                                })
                     << connect(source, &QAbstractItemModel::rowsInserted, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    // The insert is closed before the records are extended, since
                                    // the record changes send dataChanged, which is not allowed to
                                    // fall inside an open insert.
                                    endInsertRows();
                                    emit countChanged();
                                    _appendRecords(first, last);
                                    _watchRows(first, last);
                                })
                     << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    const int n = _sourceRows();
                                    // Has to run while the source still holds the leaving rows,
                                    // because their messages are read to take back their replies.
                                    _prepareFrontDrop(first, last);
                                    // Removing the two oldest of 5 rows, 0..1, takes away rows
                                    // 3..4 here.
                                    beginRemoveRows({}, n - 1 - last, n - 1 - first);
                                })
                     << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    endRemoveRows();
                                    emit countChanged();
                                    const int removed = last - first + 1;
                                    // A full conversation drops its oldest line for each new
                                    // one: that touches the new oldest row only.
                                    if (_finishFrontDrop(first, removed))
                                        return;
                                    // Maps a row as it is now to where it was before: with rows
                                    // 3..4 removed, row 3 was row 5 and row 2 stays row 2.
                                    _rebuildRecords([first, removed](int row) { return row < first ? row : row + removed; });
                                })
                     << connect(source, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                                    const int n = _sourceRows();
                                    const int first = topLeft.row();
                                    const int last = bottomRight.row();
                                    // A changed message may have stopped (or
                                    // started) being pending.
                                    // and is drawn anew.
                                    QList<int> shown = roles;
                                    // An empty list means that all roles changed, so it is passed
                                    // on as it is; adding to it would narrow the notice.
                                    if (!shown.isEmpty())
                                        shown << PendingRole << PendingIdRole << PendingLabelRole << RowKeyRole
                                              << HighlightRole << RowKindRole << HeaderRole << ContentRole
                                              << ActionRole << SystemTextRole << ReplyPreviewRole
                                              << TranslationLineRole << TileRole << LookRole << ActionsRole
                                              << CardRole;
                                    // Mirroring swaps the ends: the last source row becomes the
                                    // top row of the range.
                                    emit dataChanged(index(n - 1 - last), index(n - 1 - first), shown);
                                    // No row has moved, so old and new indexes are equal. The
                                    // whole list is worked out again because a changed line can
                                    // also alter the grouping of its neighbours.
                                    _rebuildRecords([](int row) { return row; });
                                    _watchRows(first, last);
                                })
                     << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); })
                     << connect(source, &QAbstractItemModel::modelReset, this,
                                [this] {
                                    // Without a mapping the rebuild sends no notices of its own.
                                    // It comes before endResetModel so that views reading the list
                                    // again find the new records.
                                    _rebuildRecords({});
                                    endResetModel();
                                    emit countChanged();
                                    // A reset invalidates the persistent indexes of the rows being
                                    // counted down, so they are collected anew.
                                    _rescan();
                                })
                     << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                [this] { emit layoutAboutToBeChanged(); })
                     << connect(source, &QAbstractItemModel::layoutChanged, this,
                                [this] {
                                    // Rows may have changed places, so the records are rebuilt
                                    // before the views are told to read the new order.
                                    _rebuildRecords({});
                                    emit layoutChanged();
                                    _rescan();
                                })
                     << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                [this] { emit layoutAboutToBeChanged(); })
                     << connect(source, &QAbstractItemModel::rowsMoved, this, [this] {
                            // A move within the source is shown to the views as a layout change;
                            // the records depend on the neighbours and are rebuilt first.
                            _rebuildRecords({});
                            emit layoutChanged();
                            _rescan();
                        });
    }
    // The cached pieces belong to the messages of the previous source.
    _contentCache.clear();
    _rebuildRecords({});
    endResetModel();
    emit countChanged();
    _rescan();
}

// --- decisions --------------------------------------------------------------------

int MessageListRows::remainingSeconds(int delaySeconds, qint64 elapsedMs)
{
    if (delaySeconds < 1)
        return 0;
    // Whole seconds, so a delay of 5 with 1999 ms gone still leaves 4.
    const qint64 elapsed = elapsedMs / 1000;
    // The upper bound matters for a message stamped ahead of the clock: 3 s in the future would
    // otherwise show 8 of 5 seconds.
    return int(std::clamp<qint64>(delaySeconds - elapsed, 0, delaySeconds));
}

QString MessageListRows::pendingLabel(int delaySeconds, int remainingSeconds)
{
    // Without a delay, or once it has run out, there is no number to show and the label stays
    // fixed.
    if (delaySeconds < 1 || remainingSeconds < 1)
        return QStringLiteral("Enviando...");
    return QStringLiteral("Enviando en %1s...").arg(remainingSeconds);
}

// --- rows --------------------------------------------------------------------------

int MessageListRows::_sourceRows() const { return _source ? _source->rowCount() : 0; }

// The list is flat, so a valid parent has no rows.
int MessageListRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _sourceRows(); }

// Turns a view row into a source row: with 5 rows, row 0 reads source row 4. Returns null for a
// row out of range or without an accessor, and passes on a null from the accessor, so callers must
// check.
const IRCMessage* MessageListRows::messageAtRow(int row) const
{
    const int n = _sourceRows();
    if (row < 0 || row >= n || !_messageAt)
        return nullptr;
    return _messageAt(n - 1 - row);
}

int MessageListRows::_delayOf(const IRCMessage& message) const
{
    // The message's own delay wins even when it is 0; the default is asked for only if the message
    // has none.
    if (const auto own = message.delaySeconds())
        return *own;
    return _defaultDelay ? _defaultDelay() : 0;
}

int MessageListRows::_remainingOf(const IRCMessage& message) const
{
    // Worked out from the clock at each call, so no countdown state is stored that could drift
    // from the message.
    return remainingSeconds(_delayOf(message), _time.nowMs() - message.time());
}

QVariant MessageListRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _sourceRows())
        return {};
    // Roles below PendingRole belong to the source and are read from its mirrored row; the rows'
    // own roles start there.
    if (role < PendingRole)
        return _source->data(_source->index(_sourceRows() - 1 - index.row(), 0), role);
    const IRCMessage* m = messageAtRow(index.row());
    if (!m)
        return {};
    const int sourceRow = _sourceRows() - 1 - index.row();
    switch (role) {
    case RowKeyRole:
        return message_display::messageTileKey(*m);
    case RecordRole:
        return QVariant::fromValue(message_rows::rowRecord(_recordAt(sourceRow)));
    case TileRole:
        return _tile(*m, sourceRow);
    case LookRole:
        return message_tile::lookName(*m, _recordAt(sourceRow).isHidden, _inputs.tile, _detectors);
    case HighlightRole: {
        // An empty nick is handed on as no nick, so nothing counts as a mention.
        const QString& nick = _inputs.content.currentNick;
        return message_rows::highlightName(message_display::rowHighlight(
            *m, _deepLinkTarget, _deepLinkHighlight, nick.isEmpty() ? std::nullopt : std::optional<QString>(nick),
            _inputs.tile.chanTypes));
    }
    case RowKindRole:
        return message_rows::rowKind(*m);
    case HeaderRole:
        return QVariant::fromValue(
            message_rows::rowHeader(*m, _memberOf ? _memberOf(*m) : message_rows::Member {}, _inputs));
    case ContentRole:
        // System and action lines have their text in SystemTextRole and ActionRole, so they get an
        // empty list of pieces here.
        if (m->isSystem() || m->isAction())
            return QVariant::fromValue(QList<message_rows::ContentPiece> {});
        return _content(*m, _kindOf(*m, sourceRow));
    case ActionRole:
        // A line that is both action and system is treated as system and gets an empty action.
        return QVariant::fromValue(m->isAction() && !m->isSystem() ? message_rows::rowAction(*m, _inputs)
                                                                   : message_rows::RowAction {});
    case SystemTextRole:
        return m->isSystem() ? message_rows::systemText(*m) : QString();
    case ReplyPreviewRole:
        // Looked up each time the row is drawn: the answered message may
        // have arrived or left since.
        return QVariant::fromValue(m->replyToMessageId() && _replyPreviewOf ? _replyPreviewOf(*m)
                                                                            : message_rows::RowReply {});
    case TranslationLineRole:
        return QVariant::fromValue(_translationLineOf ? _translationLineOf(*m) : message_rows::RowTranslation {});
    case ActionsRole:
        return QVariant::fromValue(_actionsOf ? _actionsOf(*m) : message_rows::RowActions {});
    case CardRole:
        return _card(*m, sourceRow);
    case PendingRole:
        return m->isPending();
    case PendingIdRole:
        return m->pendingId().value_or(QString());
    case PendingLabelRole:
        // Computed when read, so the timer has only to announce this role for the number to move
        // on.
        return m->isPending() ? pendingLabel(_delayOf(*m), _remainingOf(*m)) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListRows::roleNames() const
{
    QHash<int, QByteArray> names = _source ? _source->roleNames() : QHash<int, QByteArray> {};
    // These names are the rows' own: a source role of the same name would
    // make QML's choice between the two a matter of chance.
    static const QHash<int, QByteArray> own {
        { PendingRole, "pending" },
        { PendingIdRole, "pendingId" },
        { PendingLabelRole, "pendingLabel" },
        { RowKeyRole, "rowKey" },
        { RecordRole, "record" },
        { HighlightRole, "highlight" },
        { RowKindRole, "rowKind" },
        { HeaderRole, "header" },
        { ContentRole, "content" },
        { ActionRole, "action" },
        { SystemTextRole, "systemText" },
        { ReplyPreviewRole, "replyPreview" },
        { TranslationLineRole, "translationLine" },
        { TileRole, "tile" },
        { LookRole, "look" },
        { ActionsRole, "actions" },
        { CardRole, "card" },
    };
    // Compared by name, because insert() below replaces entries of equal role number and would
    // leave a source role that shares a name under another number.
    names.removeIf([](const std::pair<const int&, QByteArray&>& entry) {
        for (const QByteArray& name : own)
            if (entry.second == name)
                return true;
        return false;
    });
    names.insert(own);
    return names;
}

// --- countdowns ------------------------------------------------------------------

bool MessageListRows::countdownRunning() const { return _timer && _timer->isActive(); }

// Adds the pending rows among source rows first..last to those counted down and starts the timer
// if any are counting. Rows whose delay has already run out are passed over, as their label no
// longer changes.
void MessageListRows::_watchRows(int first, int last)
{
    if (!_source || !_messageAt)
        return;
    for (int row = first; row <= last; ++row) {
        const IRCMessage* m = _messageAt(row);
        if (!m || !m->isPending() || _remainingOf(*m) < 1)
            continue;
        // A persistent index of the source follows its row when lines arrive or leave around it,
        // so the tick still finds the right message.
        const QPersistentModelIndex at(_source->index(row, 0));
        if (!_counting.contains(at))
            _counting << at;
    }
    // One timer serves all counting rows, and a running one is left as it is.
    if (_counting.isEmpty() || countdownRunning())
        return;
    if (!_timer) {
        // Made at the first countdown and reused afterwards; it repeats until it is stopped.
        _timer = _time.createTimer();
        _timer->setSingleShot(false);
        _timer->setCallback([this] { _tick(); });
    }
    _timer->start(kCountdownTickMs);
}

void MessageListRows::_rescan()
{
    // Emptied and stopped first, so that _watchRows starts the timer again only if some row still
    // counts.
    _counting.clear();
    if (_timer)
        _timer->stop();
    const int n = _sourceRows();
    if (n > 0)
        _watchRows(0, n - 1);
}

void MessageListRows::_tick()
{
    const int n = _sourceRows();
    // The index advances only when a row is kept: removing an entry moves the next one into its
    // place.
    for (qsizetype i = 0; i < _counting.size();) {
        const QPersistentModelIndex& at = _counting.at(i);
        const IRCMessage* m = at.isValid() && _messageAt ? _messageAt(at.row()) : nullptr;
        // The row has left the source, or its message is no longer pending.
        if (!m || !m->isPending()) {
            _counting.removeAt(i);
            continue;
        }
        const QModelIndex shown = index(n - 1 - at.row());
        // Announced before the check for the end, so a row whose time is up is redrawn once more
        // and changes from the last number to the plain sending label.
        emit dataChanged(shown, shown, { PendingLabelRole });
        if (_remainingOf(*m) < 1)
            _counting.removeAt(i);
        else
            ++i;
    }
    if (_counting.isEmpty() && _timer)
        _timer->stop();
}

// --- how rows are drawn -------------------------------------------------------------

message_display::MessageDisplayMeta MessageListRows::_recordAt(int sourceRow) const
{
    // A row the records do not cover gets the default record: visible, ungrouped, with a count of
    // 1. This can happen while views read new rows at endInsertRows, before the records are
    // extended.
    return sourceRow >= 0 && sourceRow < _records.size() ? _records.at(sourceRow) : message_display::MessageDisplayMeta {};
}

message_tile::TileKind MessageListRows::_kindOf(const IRCMessage& message, int sourceRow) const
{
    // The hidden flag comes from the records, so a tile's kind can change when a run of notices
    // grows.
    return message_tile::decideKind(message, _recordAt(sourceRow).isHidden, _inputs.tile, _detectors);
}

QVariant MessageListRows::_tile(const IRCMessage& message, int sourceRow) const
{
    message_tile::RowFacts facts;
    facts.replyCount = _replyCount(message);
    // The key is built only if there are favourites to look it up in; the local pins below do the
    // same.
    if (!_inputs.favourites.isEmpty())
        facts.favourite = _inputs.favourites.contains(FavoriteMessagesNotifier::keyFor(message));
    if (!_inputs.localPins.isEmpty())
        facts.locallyPinned = _inputs.localPins.contains(message_tile::localPinKey(message));
    const message_rows::Member member = _memberOf ? _memberOf(message) : message_rows::Member {};
    return QVariant::fromValue(
        message_tile::tileOf(message, _recordAt(sourceRow), member, _inputs.tile, facts, _detectors));
}

int MessageListRows::_replyCount(const IRCMessage& message) const
{
    // Replies refer to their parent by message id, so a message without one has none to count.
    return _replyCountOf && message.messageId() ? _replyCountOf(message) : 0;
}

QVariant MessageListRows::_card(const IRCMessage& message, int sourceRow) const
{
    // Most lines leave at the cards' first comparison; a card's values,
    // once worked out, are kept with its message.
    const timeline_cards::Card* card
        = _detectors.cards.isEmpty() || _recordAt(sourceRow).isHidden ? nullptr : message_tile::cardOf(message, _detectors);
    if (!card)
        return {};
    const QString key = message_display::messageTileKey(message);
    const QString text = message.message();
    const bool showTimestamp = _inputs.tile.format.showTimestamp;
    // The row key alone is not enough, as a message can keep its id while its text changes. The
    // kind, text and timestamp setting must match too, or the card is worked out again.
    if (const CachedCard* cached = _cards.object(key);
        cached && cached->kind == card->kind && cached->text == text && cached->showTimestamp == showTimestamp)
        return cached->values;
    auto* entry = new CachedCard { card->kind, text, showTimestamp, message_tile::cardValues(message, *card, _inputs.tile) };
    // Copied before the insert: from then on the cache owns the entry and may delete it.
    const QVariant values = entry->values;
    _cards.insert(key, entry);
    return values;
}

// Counts a reply under the id of the message it answers, whether or not that message is in the
// list. Returns whether there was anything to count, so that callers know to redraw the tiles.
bool MessageListRows::_countReply(const IRCMessage& message)
{
    const std::optional<QString> parent = message.replyToMessageId();
    if (!parent)
        return false;
    ++_replyCounts[*parent];
    return true;
}

QVariant MessageListRows::_content(const IRCMessage& message, message_tile::TileKind kind) const
{
    const QString key = message_display::messageTileKey(message);
    const QString text = message.message();
    const bool own = message_rows::isOwn(message, _inputs);
    // The member is not looked up for a plain tile, which is treated as not from a robot.
    const bool robot = _memberOf && kind != message_tile::TileKind::Plain ? _memberOf(message).robot : false;
    // A hit needs the same text, ownership, robot flag and kind, all of which go into the layout.
    // The other inputs are not compared, which is why setInputs clears this cache when they
    // change.
    if (const CachedContent* cached = _contentCache.object(key);
        cached && cached->own == own && cached->robot == robot && cached->kind == kind && cached->text == text)
        return QVariant::fromValue(cached->pieces);
    ++_contentBuilds;
    auto* entry = new CachedContent { text, own, robot, kind,
                                      message_rows::contentPieces(message_rows::layoutPlan(text, own, robot, kind, _inputs)) };
    // The pieces are copied out before the cache takes the entry, which it may delete at once.
    const QList<message_rows::ContentPiece> pieces = entry->pieces;
    _contentCache.insert(key, entry);
    return QVariant::fromValue(pieces);
}

void MessageListRows::setInputs(const message_rows::RowInputs& inputs)
{
    if (inputs == _inputs)
        return;
    // The own nick decides who a run of notices counts.
    const bool recordsChanged = inputs.collapseJoinPart != _inputs.collapseJoinPart
        || inputs.groupMessages != _inputs.groupMessages || inputs.tile.currentNick != _inputs.tile.currentNick;
    // What the content, headers and action lines are drawn from: everything
    // but the records' switches, the favourites and the local pins.
    const auto drawnPart = [](message_rows::RowInputs part) {
        // The switches, favourites and pins are set alike in both copies, so the comparison sees
        // the remaining fields. A field added to the inputs therefore counts as drawn unless it is
        // neutralised here.
        part.collapseJoinPart = true;
        part.groupMessages = true;
        part.favourites.clear();
        part.localPins.clear();
        return part;
    };
    const bool lookChanged = drawnPart(inputs) != drawnPart(_inputs);
    const bool tileChanged = lookChanged || inputs.favourites != _inputs.favourites || inputs.localPins != _inputs.localPins;
    const bool timesChanged = inputs.tile.format.showTimestamp != _inputs.tile.format.showTimestamp;
    // Assigned after the comparisons, which need the old values, and before the rebuild, which
    // reads the new ones.
    _inputs = inputs;
    QList<int> roles;
    if (recordsChanged) {
        // Rebuilt without a mapping, so no stretches are announced; the notice for all rows below
        // carries RecordRole instead.
        _rebuildRecords({});
        roles << RecordRole;
    }
    if (lookChanged) {
        _contentCache.clear();
        roles << HighlightRole << HeaderRole << ContentRole << ActionRole;
    }
    if (tileChanged || recordsChanged)
        roles << TileRole;
    // The cards show their time or not with the rows.
    if (timesChanged)
        roles << CardRole;
    // One notice for every row, whatever changed.
    _emitAll(roles);
}

void MessageListRows::actionsChanged() { _emitAll({ ActionsRole }); }

// The content cache is not cleared here: its entries are checked against the robot flag, so a
// change of that flag rebuilds the pieces when they are next read.
void MessageListRows::membersChanged() { _emitAll({ HeaderRole, TileRole, ContentRole }); }

void MessageListRows::setDeepLink(const std::optional<QString>& target, bool highlight)
{
    if (target == _deepLinkTarget && highlight == _deepLinkHighlight)
        return;
    // Both the old target and the new one may need redrawing, so the highlight is announced for
    // the whole list instead of searching for the two rows.
    _deepLinkTarget = target;
    _deepLinkHighlight = highlight;
    _emitAll({ HighlightRole });
}

namespace {

// The look is the tile's kind: wherever the tile may change, so may it.
QList<int> withLook(const QList<int>& roles)
{
    // An empty list stays empty, since it already stands for all roles.
    if (!roles.contains(MessageListRows::TileRole) || roles.contains(MessageListRows::LookRole))
        return roles;
    QList<int> all = roles;
    all.append(MessageListRows::LookRole);
    return all;
}

} // namespace

void MessageListRows::_emitAll(const QList<int>& roles)
{
    // With no rows there is no valid index to announce.
    const int n = _sourceRows();
    if (n > 0)
        emit dataChanged(index(0), index(n - 1), withLook(roles));
}

// Takes source rows and mirrors them: of 10 rows, source rows 6..7 are announced as 2..3. The
// caller must pass rows that exist, with the first not above the last.
void MessageListRows::_emitRows(int firstSource, int lastSource, const QList<int>& roles)
{
    const int n = _sourceRows();
    emit dataChanged(index(n - 1 - lastSource), index(n - 1 - firstSource), withLook(roles));
}

void MessageListRows::_appendRecords(int first, int last)
{
    const int n = _sourceRows();
    const int added = last - first + 1;
    // Only lines after every other extend the records; anything else
    // (history put in front, a line in the middle) rebuilds them.
    if (!_messageAt || last != n - 1 || _records.size() != n - added) {
        // For lines inserted at 2..3, row 1 stays 1, rows 2 and 3 map to -1 as they have no old
        // record, and row 4 was row 2.
        _rebuildRecords([first, added](int row) { return row < first ? row : (row <= first + added - 1 ? -1 : row - added); });
        return;
    }
    // The changed rows are gathered into one range and announced after the loop, when the records
    // cover all the new rows.
    qsizetype changedFirst = -1;
    qsizetype changedLast = -1;
    bool repliesChanged = false;
    for (int row = first; row <= last; ++row) {
        const IRCMessage* m = _messageAt(row);
        // The rebuild counts replies from nothing, so those already counted in this loop are not
        // counted twice.
        if (!m) {
            _rebuildRecords({});
            return;
        }
        // _countReply stands first on purpose: with the operands swapped, a true flag would skip
        // the call and lose the count.
        repliesChanged = _countReply(*m) || repliesChanged;
        const message_display::DisplayRecords::Changed changed = _records.append(*m);
        // Earlier rows of this same insert are new to the views anyway.
        const qsizetype end = std::min<qsizetype>(changed.first + changed.count, first);
        // If rows 7 and 8 arrive together and lengthen a run starting at 4, the second append
        // reports rows 4..7; cut at 7, that leaves 4..6 to announce.
        if (changed.count > 0 && changed.first < end) {
            changedFirst = changedFirst < 0 ? changed.first : std::min(changedFirst, changed.first);
            changedLast = std::max(changedLast, end - 1);
        }
    }
    if (changedFirst >= 0)
        _emitRows(int(changedFirst), int(changedLast), { RecordRole, TileRole });
    // The message replied to shows its new count (only rows on screen
    // redraw).
    if (repliesChanged)
        _emitAll({ TileRole });
}

// Prepares the cheap path for losing the oldest lines while at least one remains. It takes back
// the replies of the leaving messages and remembers the record of the row about to become the
// oldest. Where it returns early, _frontDrop stays empty and the removal ends in a full rebuild,
// which counts the replies again.
void MessageListRows::_prepareFrontDrop(int first, int last)
{
    _frontDrop = {};
    const int n = _sourceRows();
    if (first != 0 || last >= n - 1 || !_messageAt || _records.size() != n)
        return;
    bool repliesChanged = false;
    for (int row = first; row <= last; ++row) {
        const IRCMessage* m = _messageAt(row);
        if (!m)
            return;
        if (const std::optional<QString> parent = m->replyToMessageId()) {
            const auto it = _replyCounts.find(*parent);
            // An entry that reaches zero is erased, so the counts stay equal to those of a fresh
            // count, which _rebuildRecords compares as a whole.
            if (it != _replyCounts.end() && --it.value() <= 0)
                _replyCounts.erase(it);
            repliesChanged = true;
        }
    }
    _frontDrop = FrontDrop { .count = last + 1, .repliesChanged = repliesChanged, .nextRecord = _records.at(last + 1) };
}

bool MessageListRows::_finishFrontDrop(int first, int removed)
{
    // Taken out and cleared at once, so a prepared drop cannot be applied to a later removal.
    const std::optional<FrontDrop> drop = std::exchange(_frontDrop, std::nullopt);
    // At this point the source has lost its rows and the records have not, so their sizes must
    // differ by exactly the number removed; otherwise the caller rebuilds.
    if (!drop || first != 0 || removed != drop->count || _records.size() != _sourceRows() + removed)
        return false;
    _records.dropFront(removed);
    // Source row 0 is announced only if its record differs from the one noted before the cut, as
    // when it used to continue a group.
    if (_records.size() > 0 && _records.at(0) != drop->nextRecord)
        _emitRows(0, 0, { RecordRole, TileRole });
    if (drop->repliesChanged)
        _emitAll({ TileRole });
    return true;
}

// Works out all records and reply counts from the source. `oldIndexOf` gives the former source row
// of a present one, or -1 for a new row, and lets the changed rows be announced. An empty function
// means that the caller tells the views itself.
void MessageListRows::_rebuildRecords(const std::function<int(int sourceRow)>& oldIndexOf)
{
    // Must be taken before the reset below; without a mapping nothing is compared, so the copy is
    // spared.
    const QList<message_display::MessageDisplayMeta> old = oldIndexOf ? _records.toList() : QList<message_display::MessageDisplayMeta> {};
    QList<IRCMessage> messages;
    const int n = _sourceRows();
    messages.reserve(n);
    for (int row = 0; row < n && _messageAt; ++row) {
        if (const IRCMessage* m = _messageAt(row))
            messages.append(*m);
    }
    // If a message could not be read, records and rows would no longer line up, so none are kept
    // and rows fall back to the default record.
    if (messages.size() != n)
        messages.clear();
    _records.reset(messages, _inputs.collapseJoinPart, _inputs.groupMessages, _inputs.tile.currentNick);
    // The old counts are set aside for comparison and counting starts from an empty table.
    QHash<QString, int> oldReplies = std::exchange(_replyCounts, {});
    for (const IRCMessage& m : std::as_const(messages))
        _countReply(m);
    if (!oldIndexOf || messages.isEmpty())
        return;
    if (oldReplies != _replyCounts)
        _emitAll({ TileRole });
    // Tell the views about each stretch of rows whose record changed.
    int stretch = -1;
    // Runs one step past the last row so that a stretch reaching the end is closed too: with rows
    // 3..5 of 6 changed, step 6 announces them.
    for (int row = 0; row <= n; ++row) {
        bool changed = false;
        if (row < n) {
            const int before = oldIndexOf(row);
            // A row without an old record is not announced as changed, since the views learn of it
            // through the insert.
            changed = before >= 0 && before < old.size() && old.at(before) != _records.at(row);
        }
        if (changed && stretch < 0)
            stretch = row;
        if (!changed && stretch >= 0) {
            _emitRows(stretch, row - 1, { RecordRole, TileRole });
            stretch = -1;
        }
    }
}
