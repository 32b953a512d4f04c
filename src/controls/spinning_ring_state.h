#pragma once

// The turning of one avatar ring. While it turns (spinning asked and
// reduce motion off) the ring is a client of the interface's shared tick,
// which advances its angle by one turn per 3 s; the view turns the painted
// ring on the render thread from that angle. A ring that stops, or for
// which reduce motion is switched on, leaves the tick and keeps its last
// angle, drawn unrotated; a destroyed ring leaves it too.

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProviderScope;
class SharedTicker;

class APP_EXPORT SpinningRingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool spinning READ spinning WRITE setSpinning NOTIFY spinningChanged)
    // The ring turns now.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    // The angle the turning starts from, as a fraction of a turn in [0, 1);
    // told when the ring starts or stops turning.
    Q_PROPERTY(qreal angle READ angle NOTIFY animatingChanged)
    // The avatar's diameter, and the ring's outer one.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qreal outerDiameter READ outerDiameter NOTIFY sizeChanged)

public:
    static constexpr qint64 kTurnMs = 3000;
    // Extra width around the avatar: the ring's outer diameter is size + 5.
    static constexpr qreal kOuterExtra = 5;

    explicit SpinningRingState(QObject* parent = nullptr);
    // Reads reduce motion from `scope`; `ticker` paces the angle.
    SpinningRingState(ProviderScope& scope, SharedTicker& ticker, QObject* parent = nullptr);
    ~SpinningRingState() override;

    bool spinning() const { return _spinning; }
    void setSpinning(bool spinning);
    bool animating() const { return _listening; }
    qreal angle() const { return _angle; }

    qreal size() const { return _size; }
    void setSize(qreal size);
    qreal outerDiameter() const { return outerDiameter(_size); }
    static qreal outerDiameter(qreal size) { return size + kOuterExtra; }

    void _onTick();

signals:
    void spinningChanged();
    void animatingChanged();
    void sizeChanged();

private:
    bool _reduceMotion() const;
    // Subscribes to the tick or leaves it as the ring should now.
    void _decide();
    void _setListening(bool listen);

    ProviderScope* _scope = nullptr;
    QPointer<SharedTicker> _ticker;
    bool _spinning = false;
    bool _listening = false;
    qreal _angle = 0;
    qreal _size = 40;
};
