#pragma once

// Scrolling that a Flickable does not do by itself: the keyboard (arrows,
// Page Up/Down, Home/End) and bringing an item into view (an error that
// appears below the edge of a dialog's form).
//
//     // Main.qml, once per window:
//     KeyboardScrolling { item: root }
//     // Anywhere inside a Flickable or a ScrollView:
//     onVisibleChanged: if (visible) ScrollIntoView.reveal(errorBox)
//
// Which area a key scrolls: the scrollable area that holds the focused
// control (the nearest one above it); when the focus is on a dialog itself,
// or was left behind under a modal dialog, the dialog's first scrollable
// area. A key the focused control uses itself (the arrows in a text area)
// never reaches here.

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickWindow;

// Where a Flickable stands and how far it goes, in contentY.
struct ScrollExtent {
    qreal contentY = 0;
    qreal viewHeight = 0;
    qreal minY = 0;
    qreal maxY = 0;

    // The extent of a Flickable (a ListView, a ScrollView's contentItem);
    // nullopt for anything else.
    static std::optional<ScrollExtent> of(const QQuickItem* flickable);
    bool scrollable() const { return maxY - minY > 0.5; }
    qreal clamp(qreal y) const { return std::max(minY, std::min(y, maxY)); }
};

class APP_EXPORT KeyboardScrolling : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Any item of the window to serve.
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)

public:
    // One arrow press moves this far.
    static constexpr qreal kLineStep = 40;

    explicit KeyboardScrolling(QObject* parent = nullptr);

    QQuickItem* item() const { return _item; }
    void setItem(QQuickItem* item);

    // The contentY a key takes the area to; nullopt for a key that does
    // not scroll (letters, Tab, a modified arrow).
    static std::optional<qreal> keyTarget(int key, Qt::KeyboardModifiers modifiers, const ScrollExtent& extent);
    // The area a scroll key moves while `focus` has the active focus in
    // the window whose content item is `content`; null when none.
    static QQuickItem* targetFor(QQuickItem* focus, QQuickItem* content);
    // The top-most open modal popup's item, null when none is open.
    static QQuickItem* topModalPopup(QQuickItem* content);
    // Applies a scroll key to `flickable`; true when the key was one.
    static bool scrollByKey(QQuickItem* flickable, int key, Qt::KeyboardModifiers modifiers);

signals:
    void itemChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _attach(QQuickWindow* window);
    void _watchPopups();

    QPointer<QQuickItem> _item;
    QPointer<QQuickWindow> _window;
    QSet<QQuickItem*> _popups;
    QMetaObject::Connection _windowConnection;
};

class APP_EXPORT ScrollIntoView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Room kept between a revealed item and the edge of the view.
    static constexpr qreal kMargin = 16;

    explicit ScrollIntoView(QObject* parent = nullptr);

    // The contentY that shows the content span [top, top + height]
    // moving as little as possible: unchanged when it shows already, its
    // top when it is taller than the view.
    static qreal revealTarget(qreal top, qreal height, const ScrollExtent& extent, qreal margin = kMargin);

    // Scrolls the nearest Flickable around `item` so that the item shows,
    // now and again as the layout settles (the item has just become
    // visible and has not its place yet); the user's own scrolling ends it.
    Q_INVOKABLE static void reveal(QQuickItem* item);
    // Once, now.
    static bool revealNow(QQuickItem* item);
};
