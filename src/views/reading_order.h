#pragma once

// Keeps the children of one item in the order they show, top to bottom
// (then left to right), so that a screen reader, which walks an item's
// children in their stacking order, reads them as the screen shows them. A
// list view makes its rows in whatever order it needs them (a bottom-to-top
// list makes its newest row first; a row put back from the reuse pool keeps
// its old place), so the order is mended after each change of the rows.
//
//     ListView { id: list ... ReadingOrder { container: list.contentItem } }
//
// Only while accessibility is active: without a screen reader nothing is
// watched or moved. Reordering changes which of two overlapping siblings of
// equal z is drawn on top; the containers it is meant for lay their
// children out side by side.

#include "app_export.h"

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT ReadingOrder : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit ReadingOrder(QObject* parent = nullptr);
    ~ReadingOrder() override;

    QQuickItem* container() const { return _container; }
    void setContainer(QQuickItem* container);

    // The children of `container` in screen order: by y, then by x; equal
    // places keep their present order.
    static QList<QQuickItem*> screenOrder(const QQuickItem* container);
    // Restacks the children of `container` into screenOrder(); true when
    // anything moved.
    static bool arrange(QQuickItem* container);

    void accessibilityActiveChanged(bool active) override;

signals:
    void containerChanged();

private:
    void _watch();
    void _schedule();

    QPointer<QQuickItem> _container;
    QSet<QQuickItem*> _watched;
    QMetaObject::Connection _containerConnection;
    bool _scheduled = false;
    bool _active = false;
};
