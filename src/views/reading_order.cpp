/*
 * Restacks a container's children by their place on screen, one event loop turn after a change. A
 * new container, accessibility turning on and added children all lead to _watch(), which connects
 * the children not yet in _watched and then calls _schedule(). That queues a single arrange(),
 * whatever the number of signals.
 */
#include "reading_order.h"

#include <QTimer>

#include <algorithm>

ReadingOrder::ReadingOrder(QObject* parent)
    : QObject(parent)
    , _active(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

ReadingOrder::~ReadingOrder()
{
    QAccessible::removeActivationObserver(this);
}

void ReadingOrder::setContainer(QQuickItem* container)
{
    if (_container == container)
        return;
    disconnect(_containerConnection);
    // This also drops the destroyed handlers, since their context is this object.
    for (QQuickItem* child : std::as_const(_watched))
        disconnect(child, nullptr, this, nullptr);
    _watched.clear();
    _container = container;
    _watch();
    emit containerChanged();
}

void ReadingOrder::accessibilityActiveChanged(bool active)
{
    _active = active;
    if (active)
        _watch();
}

QList<QQuickItem*> ReadingOrder::screenOrder(const QQuickItem* container)
{
    if (!container)
        return {};
    QList<QQuickItem*> children = container->childItems();
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem* a, const QQuickItem* b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    return children;
}

bool ReadingOrder::arrange(QQuickItem* container)
{
    const QList<QQuickItem*> wanted = screenOrder(container);
    if (wanted == container->childItems())
        return false;
    // Each item goes directly above its predecessor, so one pass is enough: C, A, B with A, B, C
    // wanted stays as it is at i = 1, and i = 2 moves C behind B.
    for (qsizetype i = 1; i < wanted.size(); ++i)
        wanted[i]->stackAfter(wanted[i - 1]);
    return true;
}

// Every child's place is watched, the children themselves too: a row that
// moves or a new one schedules one arrangement for the next turn of the
// event loop, however many changed at once.
void ReadingOrder::_watch()
{
    if (!_container || !_active)
        return;
    if (!_containerConnection)
        _containerConnection = connect(_container, &QQuickItem::childrenChanged, this, &ReadingOrder::_watch);
    for (QQuickItem* child : _container->childItems()) {
        if (_watched.contains(child))
            continue;
        _watched.insert(child);
        connect(child, &QQuickItem::yChanged, this, &ReadingOrder::_schedule);
        connect(child, &QQuickItem::xChanged, this, &ReadingOrder::_schedule);
        // The pointer serves only as a key here; left in the set, it would make a later child at
        // the same address look watched already.
        connect(child, &QObject::destroyed, this, [this, child] { _watched.remove(child); });
    }
    _schedule();
}

void ReadingOrder::_schedule()
{
    if (_scheduled)
        return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a move during arrange() can queue another run. Container and
        // accessibility may have gone since the timer was set, hence the test.
        _scheduled = false;
        if (_container && _active)
            arrange(_container);
    });
}
