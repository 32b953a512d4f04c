#pragma once

#include "app_export.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <functional>

// How much of a frame the work done per received line may take while a
// window draws the conversation. A flooded channel brings lines faster than
// they can be shown; handled as they come, they leave the window no time to
// lay out, draw or answer a click. The lines' work (storing them, telling
// the message rows, inserting the rows into the view) shares kBudgetNs per
// period; what does not fit waits for the next period, in order.
//
// A period begins with each frame the window draws (whoever draws the
// rows calls beginPeriod() as the frame begins), and at the latest
// kPeriodNs after the last one (a hidden window draws none). Without a
// window the budget never runs out: work is done as it comes.
class APP_EXPORT FrameBudget : public QObject {
    Q_OBJECT

public:
    // A 60 Hz frame is 16.7 ms: half of it for the lines, the rest for
    // laying out and drawing, input and the engine's own reading.
    static constexpr qint64 kBudgetNs = 8'000'000;
    static constexpr qint64 kPeriodNs = 16'000'000;

    // The clock in nanoseconds on a monotonic scale; none: QElapsedTimer.
    using Clock = std::function<qint64()>;
    explicit FrameBudget(Clock clock = {}, QObject* parent = nullptr);
    ~FrameBudget() override;
    void setClock(Clock clock);

    // The window that draws the work's result (asked for a frame when work
    // waits); null leaves the budget unlimited again (and lets waiting
    // work run).
    void setWindow(QQuickWindow* window);
    QQuickWindow* window() const { return _window; }
    // Counts only while true (a test or a tool can drive it by hand).
    void setLimited(bool limited);
    bool limited() const { return _limited; }

    // A new period: a frame began.
    void beginPeriod();
    // Whether work may run now. The period is renewed when it is over.
    bool hasTime();
    // Nanoseconds of the current period already spent.
    qint64 spentNs() const { return _spentNs; }
    // `ns` of work were done in this period.
    void charge(qint64 ns) { _spentNs += ns; }
    qint64 now() const;

    // Work waits: asks for the next frame, and makes sure a period begins
    // kPeriodNs from now even when none is drawn (periodBegun follows).
    void wantMore();

signals:
    // A new period began; work that waited may go on.
    void periodBegun();

private:
    Clock _clock;
    QElapsedTimer _elapsed;
    QPointer<QQuickWindow> _window;
    QTimer _fallback;
    bool _limited = false;
    qint64 _periodStartNs = 0;
    qint64 _spentNs = 0;
};

// Runs a budgeted piece of work and charges its time to the period.
class FrameBudgetCharge {
public:
    explicit FrameBudgetCharge(FrameBudget* budget)
        : _budget(budget && budget->limited() ? budget : nullptr)
        , _start(_budget ? _budget->now() : 0)
    {
    }
    ~FrameBudgetCharge()
    {
        if (_budget)
            _budget->charge(_budget->now() - _start);
    }
    FrameBudgetCharge(const FrameBudgetCharge&) = delete;
    FrameBudgetCharge& operator=(const FrameBudgetCharge&) = delete;

private:
    QPointer<FrameBudget> _budget;
    qint64 _start;
};
