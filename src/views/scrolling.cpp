#include "views/scrolling.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace {

// How long a reveal keeps an item in view while its layout settles, at
// most: a window that draws no frame (hidden) ends it all the same.
constexpr int kRevealSettleMs = 1000;

bool isFlickable(const QObject* object) { return object && object->inherits("QQuickFlickable"); }

// A Flickable the user can move up and down.
bool scrollsVertically(const QQuickItem* item)
{
    if (!isFlickable(item) || !item->isVisible() || !item->isEnabled())
        return false;
    if (!item->property("interactive").toBool())
        return false;
    // Flickable.HorizontalFlick: sideways only.
    if (item->property("flickableDirection").toInt() == 1)
        return false;
    const std::optional<ScrollExtent> extent = ScrollExtent::of(item);
    return extent && extent->scrollable();
}

QQuickItem* popupItemAround(QQuickItem* item)
{
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return at;
    return nullptr;
}

QQuickItem* overlayOf(QQuickItem* content)
{
    if (!content)
        return nullptr;
    for (QQuickItem* child : content->childItems())
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

// The first scrollable area under `scope`, nearest to the top of the tree
// first: a dialog's body before a list inside it.
QQuickItem* firstScrollableUnder(QQuickItem* scope)
{
    std::deque<QQuickItem*> queue { scope };
    while (!queue.empty()) {
        QQuickItem* at = queue.front();
        queue.pop_front();
        if (at != scope && scrollsVertically(at))
            return at;
        if (!at->isVisible())
            continue;
        for (QQuickItem* child : at->childItems())
            queue.push_back(child);
    }
    return nullptr;
}

void moveTo(QQuickItem* flickable, qreal contentY)
{
    // A flick still running would carry the view on from where it was.
    QMetaObject::invokeMethod(flickable, "cancelFlick");
    flickable->setProperty("contentY", contentY);
}

QQuickItem* flickableAround(QQuickItem* item)
{
    for (QQuickItem* at = item ? item->parentItem() : nullptr; at; at = at->parentItem())
        if (isFlickable(at))
            return at;
    return nullptr;
}

// Keeps an item in view while the layout that places it settles: on each
// change of its place or of the area's size, and on the next frames. The
// user moving the area ends it; so does the item or the area going.
class PendingReveal : public QObject {
public:
    PendingReveal(QQuickItem* flickable, QQuickItem* item)
        : QObject(flickable)
        , _item(item)
    {
        const auto again = [this] { ScrollIntoView::revealNow(_item); };
        connect(item, &QQuickItem::yChanged, this, again);
        connect(item, &QQuickItem::heightChanged, this, again);
        connect(item, &QObject::destroyed, this, &QObject::deleteLater);
        connect(flickable, &QQuickItem::heightChanged, this, again);
        // The content item is as tall as the content.
        if (auto* content = flickable->property("contentItem").value<QQuickItem*>())
            connect(content, &QQuickItem::heightChanged, this, again);
        connect(flickable, SIGNAL(movementStarted()), this, SLOT(deleteLater()));
        if (QQuickWindow* window = flickable->window()) {
            connect(
                window, &QQuickWindow::frameSwapped, this,
                [this] {
                    ScrollIntoView::revealNow(_item);
                    if (++_frames >= 2)
                        deleteLater();
                },
                Qt::QueuedConnection);
            window->update();
        }
        QTimer::singleShot(kRevealSettleMs, this, &QObject::deleteLater);
    }

private:
    QPointer<QQuickItem> _item;
    int _frames = 0;
};

} // namespace

std::optional<ScrollExtent> ScrollExtent::of(const QQuickItem* flickable)
{
    if (!isFlickable(flickable))
        return std::nullopt;
    ScrollExtent e;
    e.contentY = flickable->property("contentY").toReal();
    e.viewHeight = flickable->height();
    const qreal originY = flickable->property("originY").toReal();
    e.minY = originY - flickable->property("topMargin").toReal();
    e.maxY = std::max(e.minY, originY + flickable->property("contentHeight").toReal() + flickable->property("bottomMargin").toReal() - e.viewHeight);
    return e;
}

// --- KeyboardScrolling ---------------------------------------------------------

KeyboardScrolling::KeyboardScrolling(QObject* parent)
    : QObject(parent)
{
}

void KeyboardScrolling::setItem(QQuickItem* item)
{
    if (item == _item)
        return;
    disconnect(_windowConnection);
    _item = item;
    _attach(item ? item->window() : nullptr);
    if (item)
        _windowConnection = connect(item, &QQuickItem::windowChanged, this, &KeyboardScrolling::_attach);
    emit itemChanged();
}

void KeyboardScrolling::_attach(QQuickWindow* window)
{
    if (window == _window)
        return;
    if (_window) {
        _window->removeEventFilter(this);
        _window->contentItem()->removeEventFilter(this);
        disconnect(_window->contentItem(), nullptr, this, nullptr);
        for (QQuickItem* popup : std::as_const(_popups)) {
            popup->removeEventFilter(this);
            disconnect(popup, nullptr, this, nullptr);
            if (QQuickItem* overlay = popup->parentItem())
                disconnect(overlay, nullptr, this, nullptr);
        }
        _popups.clear();
    }
    _window = window;
    if (window) {
        window->installEventFilter(this);
        window->contentItem()->installEventFilter(this);
        // The popup overlay comes with the first popup; a popup keeps every
        // key sent to it (and every key its controls leave), so the keys
        // are looked at on the popup too.
        connect(window->contentItem(), &QQuickItem::childrenChanged, this, &KeyboardScrolling::_watchPopups,
                Qt::UniqueConnection);
        _watchPopups();
    }
}

void KeyboardScrolling::_watchPopups()
{
    QQuickItem* overlay = _window ? overlayOf(_window->contentItem()) : nullptr;
    if (!overlay)
        return;
    connect(overlay, &QQuickItem::childrenChanged, this, &KeyboardScrolling::_watchPopups, Qt::UniqueConnection);
    for (QQuickItem* child : overlay->childItems()) {
        if (child->inherits("QQuickPopupItem") && !_popups.contains(child)) {
            _popups.insert(child);
            child->installEventFilter(this);
            connect(child, &QObject::destroyed, this, [this, child] { _popups.remove(child); });
        }
    }
}

std::optional<qreal> KeyboardScrolling::keyTarget(int key, Qt::KeyboardModifiers modifiers, const ScrollExtent& e)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const qreal page = std::max(kLineStep, e.viewHeight - kLineStep);
    std::optional<qreal> to;
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Up:
            to = e.contentY - kLineStep;
            break;
        case Qt::Key_Down:
            to = e.contentY + kLineStep;
            break;
        case Qt::Key_PageUp:
            to = e.contentY - page;
            break;
        case Qt::Key_PageDown:
            to = e.contentY + page;
            break;
        default:
            break;
        }
    }
    if (mods == Qt::NoModifier || mods == Qt::ControlModifier) {
        if (key == Qt::Key_Home)
            to = e.minY;
        else if (key == Qt::Key_End)
            to = e.maxY;
    }
    if (!to)
        return std::nullopt;
    return e.clamp(*to);
}

QQuickItem* KeyboardScrolling::topModalPopup(QQuickItem* content)
{
    QQuickItem* overlay = overlayOf(content);
    if (!overlay)
        return nullptr;
    QQuickItem* top = nullptr;
    for (QQuickItem* child : overlay->childItems()) {
        if (!child->inherits("QQuickPopupItem") || !child->isVisible())
            continue;
        const QObject* popup = child->parent();
        if (!popup || !popup->property("modal").toBool())
            continue;
        // Painted in z order, then in the order they came.
        if (!top || child->z() >= top->z())
            top = child;
    }
    return top;
}

QQuickItem* KeyboardScrolling::targetFor(QQuickItem* focus, QQuickItem* content)
{
    QQuickItem* scope = popupItemAround(focus);
    if (!scope) {
        if (QQuickItem* modal = topModalPopup(content)) {
            // The focus was left under a modal dialog: the dialog scrolls.
            return firstScrollableUnder(modal);
        }
    }
    for (QQuickItem* at = focus; at; at = at->parentItem()) {
        if (scrollsVertically(at))
            return at;
        if (at == scope)
            break;
    }
    return scope ? firstScrollableUnder(scope) : nullptr;
}

bool KeyboardScrolling::scrollByKey(QQuickItem* flickable, int key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<ScrollExtent> extent = ScrollExtent::of(flickable);
    if (!extent)
        return false;
    const std::optional<qreal> to = keyTarget(key, modifiers, *extent);
    if (!to)
        return false;
    if (*to != extent->contentY)
        moveTo(flickable, *to);
    return true;
}

bool KeyboardScrolling::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !_window)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QQuickItem* content = _window->contentItem();
    QQuickItem* focus = _window->activeFocusItem();
    if (watched == _window) {
        // Before delivery: only a focus left outside the open modal dialog,
        // where the keys would scroll nothing the user sees.
        if (popupItemAround(focus) || !topModalPopup(content))
            return false;
    } else if (watched != content && !_popups.contains(qobject_cast<QQuickItem*>(watched))) {
        return false;
    }
    // The key reached the root or a popup: nothing on its way used it.
    QQuickItem* target = targetFor(focus, content);
    if (target && scrollByKey(target, key->key(), key->modifiers())) {
        key->accept();
        return true;
    }
    return false;
}

// --- ScrollIntoView ------------------------------------------------------------

ScrollIntoView::ScrollIntoView(QObject* parent)
    : QObject(parent)
{
}

qreal ScrollIntoView::revealTarget(qreal top, qreal height, const ScrollExtent& e, qreal margin)
{
    const qreal from = top - margin;
    const qreal to = top + height + margin;
    qreal y = e.contentY;
    if (to - from > e.viewHeight || from < y)
        y = from;
    else if (to > y + e.viewHeight)
        y = to - e.viewHeight;
    return e.clamp(y);
}

bool ScrollIntoView::revealNow(QQuickItem* item)
{
    QQuickItem* flickable = flickableAround(item);
    if (!flickable || !item->isVisible())
        return false;
    const std::optional<ScrollExtent> extent = ScrollExtent::of(flickable);
    auto* contentItem = flickable->property("contentItem").value<QQuickItem*>();
    if (!extent || !contentItem)
        return false;
    const QPointF at = item->mapToItem(contentItem, QPointF(0, 0));
    const qreal y = revealTarget(at.y(), item->height(), *extent);
    if (y != extent->contentY)
        moveTo(flickable, y);
    // An area inside another (a list in a dialog's body) is shown too.
    if (flickableAround(flickable))
        revealNow(flickable);
    return true;
}

void ScrollIntoView::reveal(QQuickItem* item)
{
    QQuickItem* flickable = flickableAround(item);
    if (!flickable)
        return;
    revealNow(item);
    new PendingReveal(flickable, item);
}
