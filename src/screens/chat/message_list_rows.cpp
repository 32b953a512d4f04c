/*
 * Presents a source model in reverse order and adds a send countdown for pending messages. Source
 * signals are turned into the matching signals with flipped row numbers, while data and
 * messageAtRow flip a row back to read from the source. Rows inserted or changed pass through
 * _watchRows, which collects those still counting down and starts the shared timer; _tick then
 * refreshes their labels and lets go of the finished ones. After a reset or reordering, _rescan
 * builds that collection anew. Countdown bookkeeping uses source row numbers, and the signals sent
 * to views use flipped ones.
 */
#include "screens/chat/message_list_rows.h"

#include "models/irc_message.h"
#include "utils/time_source.h"

#include <algorithm>

MessageListRows::MessageListRows(TimeSource& time, QObject* parent)
    : QAbstractListModel(parent)
    , _time(time)
{
}

MessageListRows::~MessageListRows()
{
    // The timer's callback holds a bare this, so ticking ends before the members are torn down.
    if (_timer)
        _timer->stop();
}

// Swaps source and message lookup inside one model reset, so views never see the rows of one with
// the messages of the other. Connections to the former source are cut first, or its changes would
// still be reported as rows here. A null source leaves an empty list.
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
                                    // With 5 rows, appending source row 5 gives row 0 here, the
                                    // newest end; inserting source rows 0..1 gives rows 5..6, the
                                    // oldest end.
                                    beginInsertRows({}, n - first, n - first + (last - first));
                                })
                     << connect(source, &QAbstractItemModel::rowsInserted, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    endInsertRows();
                                    emit countChanged();
                                    // Must follow endInsertRows, when the new rows can be read; it
                                    // takes source rows, so first and last go in unflipped.
                                    _watchRows(first, last);
                                })
                     << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                [this](const QModelIndex& parent, int first, int last) {
                                    if (parent.isValid())
                                        return;
                                    const int n = _sourceRows();
                                    // The rows are still counted at this point: with 5 rows,
                                    // removing source rows 0..1 removes rows 3..4 here.
                                    beginRemoveRows({}, n - 1 - last, n - 1 - first);
                                })
                     << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                [this](const QModelIndex& parent, int, int) {
                                    if (parent.isValid())
                                        return;
                                    endRemoveRows();
                                    emit countChanged();
                                })
                     << connect(source, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                                    const int n = _sourceRows();
                                    const int first = topLeft.row();
                                    const int last = bottomRight.row();
                                    // A changed message may have stopped (or
                                    // started) being pending.
                                    QList<int> shown = roles;
                                    // An empty role list means that all roles changed. Adding the
                                    // pending roles to it would narrow the signal to just those
                                    // three.
                                    if (!shown.isEmpty())
                                        shown << PendingRole << PendingIdRole << PendingLabelRole;
                                    // Flipping swaps the ends, so the last source row gives the
                                    // upper index: with 5 rows, source 1..2 becomes 2..3.
                                    emit dataChanged(index(n - 1 - last), index(n - 1 - first), shown);
                                    // A changed message may have become pending and need a
                                    // countdown; one that stopped being pending is dropped by the
                                    // next tick.
                                    _watchRows(first, last);
                                })
                     << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); })
                     << connect(source, &QAbstractItemModel::modelReset, this,
                                [this] {
                                    endResetModel();
                                    emit countChanged();
                                    _rescan();
                                })
                     << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                [this] { emit layoutAboutToBeChanged(); })
                     << connect(source, &QAbstractItemModel::layoutChanged, this,
                                [this] {
                                    emit layoutChanged();
                                    _rescan();
                                })
                     << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                [this] { emit layoutAboutToBeChanged(); })
                     << connect(source, &QAbstractItemModel::rowsMoved, this, [this] {
                            emit layoutChanged();
                            _rescan();
                        });
    }
    endResetModel();
    emit countChanged();
    _rescan();
}

// --- decisions --------------------------------------------------------------------

int MessageListRows::remainingSeconds(int delaySeconds, qint64 elapsedMs)
{
    // Besides giving 0, this keeps the upper bound of the clamp below from falling under its lower
    // one.
    if (delaySeconds < 1)
        return 0;
    // Division drops the started second: a delay of 5 at 2999 ms has 2 elapsed and 3 left. A
    // message time ahead of the clock gives a negative elapsed time, and the clamp then holds the
    // result at the full delay.
    const qint64 elapsed = elapsedMs / 1000;
    return int(std::clamp<qint64>(delaySeconds - elapsed, 0, delaySeconds));
}

QString MessageListRows::pendingLabel(int delaySeconds, int remainingSeconds)
{
    if (delaySeconds < 1 || remainingSeconds < 1)
        return QStringLiteral("Enviando...");
    return QStringLiteral("Enviando en %1s...").arg(remainingSeconds);
}

// --- rows --------------------------------------------------------------------------

int MessageListRows::_sourceRows() const { return _source ? _source->rowCount() : 0; }

int MessageListRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _sourceRows(); }

const IRCMessage* MessageListRows::messageAtRow(int row) const
{
    const int n = _sourceRows();
    if (row < 0 || row >= n || !_messageAt)
        return nullptr;
    // Undoes the reversal: with 5 rows, row 0 reads source row 4 and row 4 reads source row 0.
    return _messageAt(n - 1 - row);
}

int MessageListRows::_delayOf(const IRCMessage& message) const
{
    // The message's own delay wins, even when it is 0. With neither it nor a default the delay is
    // 0, which gives the label without seconds and no countdown.
    if (const auto own = message.delaySeconds())
        return *own;
    return _defaultDelay ? _defaultDelay() : 0;
}

int MessageListRows::_remainingOf(const IRCMessage& message) const
{
    return remainingSeconds(_delayOf(message), _time.nowMs() - message.time());
}

QVariant MessageListRows::data(const QModelIndex& index, int role) const
{
    // Also covers a missing source: the row count is then 0 and every row is out of range, so
    // _source can be used below.
    if (!index.isValid() || index.row() >= _sourceRows())
        return {};
    // Roles under PendingRole belong to the source. A source role numbered from PendingRole
    // upwards would not be passed through.
    if (role < PendingRole)
        return _source->data(_source->index(_sourceRows() - 1 - index.row(), 0), role);
    const IRCMessage* m = messageAtRow(index.row());
    if (!m)
        return {};
    switch (role) {
    case PendingRole:
        return m->isPending();
    case PendingIdRole:
        return m->pendingId().value_or(QString());
    case PendingLabelRole:
        // Worked out from the clock at each read, so a tick has no label to store and just has to
        // announce the change.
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
    names.removeIf([](const std::pair<const int&, QByteArray&>& entry) {
        return entry.second == "pending" || entry.second == "pendingId" || entry.second == "pendingLabel";
    });
    names.insert(PendingRole, "pending");
    names.insert(PendingIdRole, "pendingId");
    names.insert(PendingLabelRole, "pendingLabel");
    return names;
}

// --- countdowns ------------------------------------------------------------------

bool MessageListRows::countdownRunning() const { return _timer && _timer->isActive(); }

// Takes source rows, not the flipped ones. Rows already counting are not added twice, so calling
// it again over the same range does no harm.
void MessageListRows::_watchRows(int first, int last)
{
    if (!_source || !_messageAt)
        return;
    for (int row = first; row <= last; ++row) {
        const IRCMessage* m = _messageAt(row);
        if (!m || !m->isPending() || _remainingOf(*m) < 1)
            continue;
        // A persistent index follows its message as rows are inserted or removed around it, where
        // a plain number would soon point at another one.
        const QPersistentModelIndex at(_source->index(row, 0));
        if (!_counting.contains(at))
            _counting << at;
    }
    // A running timer is left alone; restarting it on each arriving line would keep pushing back
    // the next tick.
    if (_counting.isEmpty() || countdownRunning())
        return;
    if (!_timer) {
        _timer = _time.createTimer();
        _timer->setSingleShot(false);
        _timer->setCallback([this] { _tick(); });
    }
    _timer->start(kCountdownTickMs);
}

void MessageListRows::_rescan()
{
    // Old entries may point at rows that no longer exist or have moved, so all are dropped and the
    // pending rows are looked up afresh. _watchRows starts the timer again if it finds one.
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
    // The position advances only when the entry stays, since removeAt shifts the next one into its
    // place.
    for (qsizetype i = 0; i < _counting.size();) {
        const QPersistentModelIndex& at = _counting.at(i);
        const IRCMessage* m = at.isValid() && _messageAt ? _messageAt(at.row()) : nullptr;
        // Entries whose row was removed have an invalid index and leave here, as do messages that
        // are no longer pending.
        if (!m || !m->isPending()) {
            _counting.removeAt(i);
            continue;
        }
        const QModelIndex shown = index(n - 1 - at.row());
        // Sent before the check for the end, so the step to 0 is still shown and the label changes
        // from \"Enviando en 1s...\" to \"Enviando...\".
        emit dataChanged(shown, shown, { PendingLabelRole });
        if (_remainingOf(*m) < 1)
            _counting.removeAt(i);
        else
            ++i;
    }
    // With nothing left to count the timer rests until _watchRows finds another pending row.
    if (_counting.isEmpty() && _timer)
        _timer->stop();
}
