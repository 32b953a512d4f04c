#pragma once

#include "app_export.h"
#include "services/shared_ticker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The pulse of one unread count on a conversation entry: its text, and the
// opacity of its background, which swings from 50 % to 100 % and back once
// every two seconds on the interface's shared tick. With animations turned
// down it stays at 75 % and does not listen to the tick at all, and a badge
// that is not on screen does not listen either, so the shared tick stops
// when the last pulsing badge goes away.
class APP_EXPORT UnreadBadge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QString text READ text NOTIFY countChanged)
    // Whether the badge is on screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY listeningChanged)
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled WRITE setAnimationsDisabled NOTIFY phaseChanged)
    // The ticker to pulse on; none: the application's shared one.
    Q_PROPERTY(QObject* ticker READ ticker WRITE setTicker NOTIFY listeningChanged)
    Q_PROPERTY(int phaseMs READ phaseMs NOTIFY phaseChanged)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY phaseChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)

public:
    static constexpr int kPulsePeriodMs = 2000;
    static constexpr int kMaxShownCount = 99;
    static constexpr double kSteadyOpacity = 0.75;
    static constexpr double kLowOpacity = 0.5;

    explicit UnreadBadge(QObject* parent = nullptr);
    ~UnreadBadge() override;

    // "7", "99", and "99+" from 100 on.
    static QString textFor(int count);
    // The standard ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1) at t in [0, 1].
    static double easeInOut(double t);
    // The background opacity at a point of the pulse.
    static double opacityFor(int phaseMs, bool animationsDisabled);
    // The point of the pulse one tick later.
    static int advance(int phaseMs, qint64 tickMs);

    int count() const { return _count; }
    void setCount(int count);
    QString text() const { return textFor(_count); }
    bool shown() const { return _shown; }
    void setShown(bool shown);
    bool animationsDisabled() const { return _animationsDisabled; }
    void setAnimationsDisabled(bool disabled);
    QObject* ticker() const { return _ticker; }
    void setTicker(QObject* ticker);
    int phaseMs() const { return _phaseMs; }
    double backgroundOpacity() const { return opacityFor(_phaseMs, _animationsDisabled); }
    bool listening() const { return _listening; }

signals:
    void countChanged();
    void phaseChanged();
    void listeningChanged();

private:
    SharedTicker* _effectiveTicker() const;
    void _setListening(bool on);
    void _update();
    void _onTick();

    int _count = 0;
    bool _shown = false;
    bool _animationsDisabled = false;
    QPointer<SharedTicker> _ticker;
    QPointer<SharedTicker> _registeredOn;
    int _phaseMs = 0;
    bool _listening = false;
};
