#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class IRCMessage;
class Timer;
class TimeSource;

// The rows of the message list: the conversation's visible messages newest
// first, so that a list laid out from the bottom up shows the newest at the
// bottom and stays there as lines arrive. Every role of the source passes
// through; the rows add the send countdown of own messages still pending.
//
// It follows its source change by change (one arriving line is one row
// inserted here, never a reset). The countdowns share one 1 s timer, which
// runs only while some pending row still counts down; each tick touches
// only those rows.
class APP_EXPORT MessageListRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's message area")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        // An own message waiting to be sent (it shows the countdown).
        PendingRole = Qt::UserRole + 1000,
        PendingIdRole,
        // "Enviando en 3s..." or "Enviando..."; "" when not pending.
        PendingLabelRole,
    };
    Q_ENUM(Role)

    static constexpr qint64 kCountdownTickMs = 1000;

    // The message shown at a row of the source (oldest first); none when
    // the row is out of range.
    using MessageAt = std::function<const IRCMessage*(int sourceRow)>;
    // The send delay in seconds for a pending message that carries none.
    using DefaultDelay = std::function<int()>;

    explicit MessageListRows(TimeSource& time, QObject* parent = nullptr);
    ~MessageListRows() override;

    void setSource(QAbstractItemModel* source, MessageAt messageAt);
    void setDefaultDelay(DefaultDelay delay) { _defaultDelay = std::move(delay); }

    // --- decisions (tested without a window) ------------------------------
    // Seconds left of a send delay after `elapsedMs` (whole seconds count):
    // 0 for a delay below 1 s, else the delay less the elapsed seconds,
    // kept within 0 and the delay.
    static int remainingSeconds(int delaySeconds, qint64 elapsedMs);
    static QString pendingLabel(int delaySeconds, int remainingSeconds);

    // The message a row shows; none out of range.
    const IRCMessage* messageAtRow(int row) const;
    // Some pending row is still counting down (the shared timer runs).
    bool countdownRunning() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    int _sourceRows() const;
    int _delayOf(const IRCMessage& message) const;
    int _remainingOf(const IRCMessage& message) const;
    void _watchRows(int first, int last);
    void _rescan();
    void _tick();

    TimeSource& _time;
    QPointer<QAbstractItemModel> _source;
    MessageAt _messageAt;
    DefaultDelay _defaultDelay;
    std::unique_ptr<Timer> _timer;
    // Source rows of the pending messages still counting down.
    QList<QPersistentModelIndex> _counting;
    QList<QMetaObject::Connection> _connections;
};
