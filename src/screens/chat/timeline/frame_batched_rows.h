#pragma once

#include "app_export.h"
#include "utils/frame_budget.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The message rows as a list view sees them: lines arriving at the top of a
// newest-first list are told to the view once per drawn frame, not one by
// one. Every insert at row 0 makes the view renumber each row it holds and
// re-evaluate what depends on the number; a flooded channel brings hundreds
// of lines between two frames, and telling them one at a time cost more
// than drawing.
//
// Until they are told, new lines are simply not there: row r here is row
// r + pending() of the source, the same message the view already holds at
// r. Anything but an insert at row 0 first tells what is waiting, then
// passes through as it comes, so the two lists never disagree on more than
// the newest unannounced lines.
//
// Rows leaving below the waiting ones (the oldest lines, trimmed as new
// ones come) pass through without telling what waits: a flood that trims
// the list every few hundred lines still reaches the view once per frame.
//
// With a frame budget (shared with the work on received lines), each frame
// begins the budget's period before it tells what waits, and the telling
// is charged to it.
//
// What is waiting is told before the window lays out its next frame, before
// the window handles any input (a click or a key press then always names
// the row a person sees), when asked (flush()), and at the latest after
// kLatestFlushMs when no frame is drawn (a hidden window).
class APP_EXPORT FrameBatchedRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The frame budget (a FrameBudget) the list shares with the received
    // lines' work.
    Q_PROPERTY(QObject* budget READ budgetObject WRITE setBudgetObject NOTIFY budgetChanged)
    // Lines arrive faster than they can be read: a frame brought at least
    // kFloodRows of them, and kFloodQuietMs have not passed since. Rows
    // built ahead of the screen would be pushed away before they are seen.
    Q_PROPERTY(bool flooding READ flooding NOTIFY floodingChanged)

public:
    static constexpr int kLatestFlushMs = 100;
    static constexpr int kFloodRows = 20;
    static constexpr int kFloodQuietMs = 500;

    explicit FrameBatchedRows(QObject* parent = nullptr);
    ~FrameBatchedRows() override;

    QAbstractItemModel* source() const { return _source; }
    void setSource(QAbstractItemModel* source);
    QQuickWindow* window() const { return _window; }
    void setWindow(QQuickWindow* window);
    FrameBudget* budget() const { return _budget; }
    void setBudget(FrameBudget* budget);
    QObject* budgetObject() const { return _budget; }
    void setBudgetObject(QObject* budget) { setBudget(qobject_cast<FrameBudget*>(budget)); }

    bool flooding() const { return _flooding; }
    // Lines of the source not told to the view yet.
    int pending() const { return _pending; }
    // Tells the view every waiting line now.
    Q_INVOKABLE void flush();
    // The source row shown at a row here.
    Q_INVOKABLE int sourceRow(int row) const { return row + _pending; }
    // A row's translation line asks for its text (the source's own
    // requestTranslationLine, at the source's row).
    Q_INVOKABLE void requestTranslationLine(int row, QObject* requester);
    // A view picks a row's delegate by its look when the row is made and
    // keeps it when the look changes (a format setting, a collapsed run
    // opening): such a row asks to be made again, and is told to the view
    // as taken out and put back. The source is not touched.
    Q_INVOKABLE void reshowRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sourceChanged();
    void windowChanged();
    void budgetChanged();
    void countChanged();
    void floodingChanged();

private:
    void _schedule();
    void _onFrame();
    // The budget follows this list's window while both are set.
    void _lendWindow();

    QPointer<QAbstractItemModel> _source;
    QPointer<QQuickWindow> _window;
    QPointer<FrameBudget> _budget;
    QList<QMetaObject::Connection> _sourceConnections;
    QMetaObject::Connection _frameConnection;
    QTimer _latest;
    QTimer _quiet;
    bool _flooding = false;
    // Indexes held on rows across a change of the source's layout.
    QModelIndexList _layoutRows;
    QList<QPersistentModelIndex> _layoutSourceRows;
    // Rows the view knows of, and source rows above them not told yet.
    int _published = 0;
    int _pending = 0;
    // The source announced an insert at row 0 that is being held back.
    bool _holding = false;
};
