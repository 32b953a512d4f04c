#pragma once

// The faint clock behind "#idle": the minutes left until minute 53 of the
// hour (when the count starts again at 60), the seconds left in the
// current minute and the dial's progress, read from a clock every second
// while the clock is shown. A clock that is not shown keeps no timer.

#include "app_export.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class TimeSource;
class Timer;

class APP_EXPORT IdleClockState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The clock is on screen; only then does it tick.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The current theme is a dark one.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY inkChanged)
    Q_PROPERTY(int minutesLeft READ minutesLeft NOTIFY countsChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY countsChanged)
    // "00:" and the seconds as two digits.
    Q_PROPERTY(QString secondsText READ secondsText NOTIFY countsChanged)
    // The dial's arc: 1 − (minutes − 1) / 60.
    Q_PROPERTY(qreal progress READ progress NOTIFY countsChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY activeChanged)

public:
    static constexpr qint64 kTickMs = 1000;
    static inline const QColor kLightInk = QColor::fromRgba(0xFF1B1B1B);

    // On the application's clock (the QML engine's way in).
    explicit IdleClockState(QObject* parent = nullptr);
    IdleClockState(TimeSource& time, QObject* parent = nullptr);
    ~IdleClockState() override;

    // 1..60: 60 during minute 53 of the hour, 1 during minute 52.
    static int minutesLeft(qint64 nowMs);
    // 0..59: the seconds left in the current minute, 0 at the full minute.
    static int secondsLeft(qint64 nowMs);
    static QString secondsText(int seconds);
    static qreal progress(int minutes);
    static QColor inkFor(bool dark);

    bool active() const { return _active; }
    void setActive(bool active);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    QColor ink() const { return inkFor(_dark); }
    int minutesLeft() const { return _minutes; }
    int secondsLeft() const { return _seconds; }
    QString secondsText() const { return secondsText(_seconds); }
    qreal progress() const { return progress(_minutes); }
    bool ticking() const;

    // Reads the clock again.
    void refresh();

signals:
    void activeChanged();
    void inkChanged();
    void countsChanged();

private:
    TimeSource& _time;
    std::unique_ptr<Timer> _timer;
    bool _active = false;
    bool _dark = true;
    int _minutes = 60;
    int _seconds = 0;
};
