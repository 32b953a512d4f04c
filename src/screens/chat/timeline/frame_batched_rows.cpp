/*
 * Stands between a source model and a view and passes on the source's changes, holding back rows
 * inserted at the top. The handlers connected in setSource either count such rows in _pending and
 * schedule a frame, or announce the change to the view. flush turns _pending into one insert and
 * adds it to _published, so between changes the two add up to the source's row count. A begin call
 * must be matched by its end call before another change is announced, so a handler that flushes
 * does it before its own begin.
 */
#include "screens/chat/timeline/frame_batched_rows.h"

#include <QEvent>
#include <QQuickWindow>

#include <utility>

FrameBatchedRows::FrameBatchedRows(QObject* parent)
    : QAbstractListModel(parent)
{
    _latest.setSingleShot(true);
    connect(&_latest, &QTimer::timeout, this, &FrameBatchedRows::flush);
    // Each large flush restarts this timer, so flooding ends kFloodQuietMs after the last one, not
    // after the first.
    _quiet.setSingleShot(true);
    _quiet.setInterval(kFloodQuietMs);
    connect(&_quiet, &QTimer::timeout, this, [this] {
        _flooding = false;
        emit floodingChanged();
    });
}

FrameBatchedRows::~FrameBatchedRows()
{
    if (_window)
        _window->removeEventFilter(this);
    // The budget is shared: its window is cleared only while it is still this list's, so that a
    // window lent by another list stays.
    if (_budget && _window && _budget->window() == _window)
        _budget->setWindow(nullptr);
}

void FrameBatchedRows::setBudget(FrameBudget* budget)
{
    if (budget == _budget)
        return;
    if (_budget && _window && _budget->window() == _window)
        _budget->setWindow(nullptr);
    _budget = budget;
    _lendWindow();
    emit budgetChanged();
}

// Called when either of the two is set, so they may come in any order.
void FrameBatchedRows::_lendWindow()
{
    if (_budget && _window)
        _budget->setWindow(_window);
}

void FrameBatchedRows::_onFrame()
{
    // The work on received lines that waited goes first, then what it
    // brought reaches the view in the same frame.
    if (_budget && _budget->window() == _window)
        _budget->beginPeriod();
    flush();
}

void FrameBatchedRows::setSource(QAbstractItemModel* source)
{
    if (source == _source)
        return;
    // The reset covers the whole swap: the view drops its rows, and the rows the new source
    // already has count as told rather than waiting.
    beginResetModel();
    for (const QMetaObject::Connection& c : std::as_const(_sourceConnections))
        disconnect(c);
    _sourceConnections.clear();
    _source = source;
    _pending = 0;
    _holding = false;
    _latest.stop();
    _published = source ? source->rowCount() : 0;
    if (source) {
        const auto top = [](const QModelIndex& parent) { return !parent.isValid(); };
        _sourceConnections
            << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       [this, top](const QModelIndex& parent, int first, int last) {
                           if (!top(parent))
                               return;
                           // New lines at the top wait for the next frame.
                           if (first == 0) {
                               _holding = true;
                               return;
                           }
                           // With nothing waiting, row numbers here and in the source are the
                           // same, so first and last can be passed on unchanged.
                           flush();
                           beginInsertRows({}, first, last);
                       })
            << connect(source, &QAbstractItemModel::rowsInserted, this,
                       [this, top](const QModelIndex& parent, int first, int last) {
                           if (!top(parent))
                               return;
                           // _holding carries the decision from the about-to signal to this one.
                           // Held inserts of 1, 1 and 3 rows leave _pending at 5 and no begin call
                           // open.
                           if (std::exchange(_holding, false)) {
                               _pending += last - first + 1;
                               _schedule();
                               return;
                           }
                           _published += last - first + 1;
                           endInsertRows();
                           emit countChanged();
                       })
            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       [this, top](const QModelIndex& parent, int first, int last) {
                           if (!top(parent))
                               return;
                           // The oldest rows go without the newest coming:
                           // the view holds them at rows shifted by what waits.
                           if (!_holding && first >= _pending && _pending > 0) {
                               // With 5 waiting, source rows 500 to 509 are rows 495 to 504 here.
                               // _pending stays, as none of the waiting rows leaves.
                               beginRemoveRows({}, first - _pending, last - _pending);
                               return;
                           }
                           flush();
                           beginRemoveRows({}, first, last);
                       })
            << connect(source, &QAbstractItemModel::rowsRemoved, this,
                       [this, top](const QModelIndex& parent, int first, int last) {
                           if (!top(parent))
                               return;
                           _published -= last - first + 1;
                           endRemoveRows();
                           emit countChanged();
                       })
            << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                       [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
                           flush();
                           if (!from.isValid() && !to.isValid())
                               beginMoveRows({}, first, last, {}, row);
                       })
            << connect(source, &QAbstractItemModel::rowsMoved, this,
                       [this](const QModelIndex& from, int, int, const QModelIndex& to, int) {
                           if (!from.isValid() && !to.isValid())
                               endMoveRows();
                       })
            << connect(source, &QAbstractItemModel::dataChanged, this,
                       [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                           // Rows not told yet are read fresh when they are.
                           const int first = std::max(topLeft.row(), _pending);
                           // With 3 waiting and 10 told, a change of source rows 1 to 5 is cut to
                           // 3 to 5 and reported as rows 0 to 2; a change of 0 to 2 is not
                           // reported.
                           const int last = std::min(bottomRight.row(), _pending + _published - 1);
                           if (first <= last)
                               emit dataChanged(index(first - _pending), index(last - _pending), roles);
                       })
            << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                       [this] {
                           flush();
                           emit layoutAboutToBeChanged();
                           // Rows here are the source's rows now: each
                           // index held on a row follows the source's.
                           _layoutRows.clear();
                           _layoutSourceRows.clear();
                           for (const QModelIndex& held : persistentIndexList()) {
                               _layoutRows << held;
                               // The source moves its own persistent index during the change, so
                               // each pair links an old row here to the row it ends up on.
                               _layoutSourceRows << QPersistentModelIndex(_source->index(held.row(), held.column()));
                           }
                       })
            << connect(source, &QAbstractItemModel::layoutChanged, this,
                       [this] {
                           QModelIndexList to;
                           to.reserve(_layoutSourceRows.size());
                           for (const QPersistentModelIndex& moved : std::as_const(_layoutSourceRows))
                               to << (moved.isValid() ? index(moved.row(), moved.column()) : QModelIndex());
                           // Both lists are in the same order; a row that is gone maps to an
                           // invalid index. This has to be done before layoutChanged, when the
                           // view uses its indexes again.
                           changePersistentIndexList(_layoutRows, to);
                           _layoutRows.clear();
                           _layoutSourceRows.clear();
                           emit layoutChanged();
                       })
            << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); })
            << connect(source, &QAbstractItemModel::modelReset, this,
                       [this] {
                           _pending = 0;
                           _holding = false;
                           _latest.stop();
                           _published = _source->rowCount();
                           endResetModel();
                           emit countChanged();
                       })
            << connect(source, &QObject::destroyed, this, [this] {
                   // The QPointer is already null when destroyed is emitted, so the source must
                   // not be read here; the list simply becomes empty.
                   beginResetModel();
                   _pending = 0;
                   _holding = false;
                   _published = 0;
                   _latest.stop();
                   endResetModel();
                   emit countChanged();
               });
    }
    endResetModel();
    emit sourceChanged();
    emit countChanged();
}

void FrameBatchedRows::setWindow(QQuickWindow* window)
{
    if (window == _window)
        return;
    if (_window) {
        _window->removeEventFilter(this);
        disconnect(_frameConnection);
        if (_budget && _budget->window() == _window)
            _budget->setWindow(nullptr);
    }
    _window = window;
    _lendWindow();
    if (window) {
        window->installEventFilter(this);
        // Emitted before the frame's items lay themselves out.
        _frameConnection = connect(window, &QQuickWindow::afterAnimating, this, &FrameBatchedRows::_onFrame);
        // Lines already waiting would otherwise stay until _latest fires, as the new window may
        // have no reason to draw.
        if (_pending > 0)
            window->update();
    }
    emit windowChanged();
}

void FrameBatchedRows::flush()
{
    _latest.stop();
    if (_pending == 0)
        return;
    const int told = _pending;
    FrameBudgetCharge charge(_budget);
    beginInsertRows({}, 0, told - 1);
    // Both change between begin and end, so no message shifts under the view: with 3 waiting, row
    // 0 showed source row 3, and after the insert that message is row 3 here with _pending 0.
    _published += told;
    _pending = 0;
    endInsertRows();
    emit countChanged();
    if (told >= kFloodRows) {
        _quiet.start();
        // Signals just the change into flooding; later large flushes only push its end back.
        if (!std::exchange(_flooding, true))
            emit floodingChanged();
    }
}

void FrameBatchedRows::_schedule()
{
    // The timer runs while lines wait: the frame was asked for by the first.
    if (_latest.isActive())
        return;
    // Not restarted by later lines, so a steady stream can't keep putting the flush off.
    _latest.start(kLatestFlushMs);
    if (_window)
        _window->update();
}

void FrameBatchedRows::requestTranslationLine(int row, QObject* requester)
{
    // Called by name, so the source may be any model with such a method; the row is shifted by
    // what waits.
    if (_source && row >= 0 && row < _published)
        QMetaObject::invokeMethod(_source, "requestTranslationLine", Q_ARG(int, row + _pending),
                                  Q_ARG(QObject*, requester));
}

void FrameBatchedRows::reshowRow(int row)
{
    if (row < 0 || row >= _published)
        return;
    // _published goes down and up again so that rowCount agrees with each announcement; it ends as
    // it was, so countChanged isn't emitted.
    beginRemoveRows({}, row, row);
    --_published;
    endRemoveRows();
    beginInsertRows({}, row, row);
    ++_published;
    endInsertRows();
}

int FrameBatchedRows::rowCount(const QModelIndex& parent) const { return parent.isValid() || !_source ? 0 : _published; }

QVariant FrameBatchedRows::data(const QModelIndex& index, int role) const
{
    if (!_source || !index.isValid() || index.row() >= _published)
        return {};
    return _source->data(_source->index(index.row() + _pending, index.column()), role);
}

QHash<int, QByteArray> FrameBatchedRows::roleNames() const
{
    return _source ? _source->roleNames() : QHash<int, QByteArray> {};
}

bool FrameBatchedRows::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        // A person acts on the rows as drawn: the rows they name must be
        // the rows of the list.
        flush();
        break;
    default:
        break;
    }
    // The event isn't consumed: the base returns false, and the window handles it after the flush.
    return QAbstractListModel::eventFilter(watched, event);
}
