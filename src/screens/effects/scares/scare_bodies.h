#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The scare bodies on screen: each show call adds one entry (any number may
// run and overlap), and each entry leaves by itself when its time is up, on
// the scope's clock. The stare and the hand on the glass also end at a tap;
// the others let taps through to what lies below. ScareBodiesLayer.qml draws
// the entries; their motion comes from the curves below, run by Qt Quick
// animators. Under reduced motion the bodies show their still look for the
// same time.
//
// For pictures and tests the bodies can be frozen at a moment of their
// timeline (`seekMs`): they then show that frame instead of moving.
class APP_EXPORT ScareBodies : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)
    Q_PROPERTY(int seekMs READ seekMs WRITE setSeekMs NOTIFY seekMsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

    Q_PROPERTY(QEasingCurve nunScaleCurve READ nunScaleCurve CONSTANT)
    Q_PROPERTY(QEasingCurve nunFlashCurve READ nunFlashCurve CONSTANT)
    Q_PROPERTY(QEasingCurve nunShakeXCurve READ nunShakeXCurve CONSTANT)
    Q_PROPERTY(QEasingCurve nunShakeYCurve READ nunShakeYCurve CONSTANT)
    Q_PROPERTY(QEasingCurve nunFadeCurve READ nunFadeCurve CONSTANT)
    Q_PROPERTY(QEasingCurve nunBackdropCurve READ nunBackdropCurve CONSTANT)
    Q_PROPERTY(QEasingCurve stareScaleCurve READ stareScaleCurve CONSTANT)
    Q_PROPERTY(QEasingCurve stareBlinkCurve READ stareBlinkCurve CONSTANT)
    Q_PROPERTY(QEasingCurve stareOpacityCurve READ stareOpacityCurve CONSTANT)
    Q_PROPERTY(QEasingCurve stareBackdropCurve READ stareBackdropCurve CONSTANT)
    Q_PROPERTY(QEasingCurve critterProgressCurve READ critterProgressCurve CONSTANT)
    Q_PROPERTY(QEasingCurve critterOpacityCurve READ critterOpacityCurve CONSTANT)
    Q_PROPERTY(QEasingCurve handOpacityCurve READ handOpacityCurve CONSTANT)
    Q_PROPERTY(QEasingCurve handScaleCurve READ handScaleCurve CONSTANT)
    Q_PROPERTY(QEasingCurve blackoutDarknessCurve READ blackoutDarknessCurve CONSTANT)
    Q_PROPERTY(QEasingCurve blackoutGlowCurve READ blackoutGlowCurve CONSTANT)
public:
    enum Role {
        EntryRole = Qt::UserRole + 1,
        KindRole,
        RoachRole,
        ReverseRole,
        DurationRole
    };

    static inline const QString kNunSlam = QStringLiteral("nunSlam");
    static inline const QString kStare = QStringLiteral("stare");
    static inline const QString kCritter = QStringLiteral("critter");
    static inline const QString kHandGlass = QStringLiteral("handGlass");
    static inline const QString kBlackout = QStringLiteral("blackout");

    explicit ScareBodies(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    bool animate() const;
    int seekMs() const { return _seekMs; }
    void setSeekMs(int ms);
    int count() const override { return int(_entries.size()); }
    // Where a critter's crawl runs its other way (drawn once per critter);
    // an even chance unless a test sets it.
    void setCoin(std::function<bool()> coin) { _coin = std::move(coin); }

    Q_INVOKABLE void showNunSlam();
    Q_INVOKABLE void showStare();
    Q_INVOKABLE void showZoneCritter(bool roach);
    Q_INVOKABLE void showHandGlass();
    Q_INVOKABLE void showBlackout();

    // A tap on an entry: the stare and the hand end at once (true: the tap
    // is theirs); any other entry ignores it.
    Q_INVOKABLE bool tap(int entry);
    QString kindOf(int entry) const;

    // The critters' zone: the first reported one, else the strip across the
    // top of a window `windowWidth` wide.
    Q_INVOKABLE QRectF critterZone(double windowWidth) const;
    Q_INVOKABLE QRectF coverRect(const QSizeF& area, const QSizeF& picture, double ax, double ay) const;

    // A body's look at `ms` into its run, or its still look when `ms` is
    // negative (reduced motion).
    Q_INVOKABLE QVariantMap nunSlamFrame(int ms) const;
    Q_INVOKABLE QVariantMap stareFrame(int ms) const;
    Q_INVOKABLE QVariantMap critterFrame(bool roach, bool reverse, const QRectF& zone, int ms) const;
    Q_INVOKABLE QVariantMap handGlassFrame(int ms) const;
    Q_INVOKABLE QVariantMap blackoutFrame(int ms) const;

    // The frames of the stacked nun pictures as opacity curves.
    Q_INVOKABLE QEasingCurve nunFrameCurve(int frame) const;
    Q_INVOKABLE QEasingCurve stareFrameCurve(int frame) const;
    // The critter's sway and tilt, whose waves differ by critter.
    Q_INVOKABLE QEasingCurve critterWobbleCurve(bool roach) const;
    Q_INVOKABLE QEasingCurve critterTiltCurve(bool roach) const;
    Q_INVOKABLE QVariantMap critterLook(bool roach) const;

    QEasingCurve nunScaleCurve() const;
    QEasingCurve nunFlashCurve() const;
    QEasingCurve nunShakeXCurve() const;
    QEasingCurve nunShakeYCurve() const;
    QEasingCurve nunFadeCurve() const;
    QEasingCurve nunBackdropCurve() const;
    QEasingCurve stareScaleCurve() const;
    QEasingCurve stareBlinkCurve() const;
    QEasingCurve stareOpacityCurve() const;
    QEasingCurve stareBackdropCurve() const;
    QEasingCurve critterProgressCurve() const;
    QEasingCurve critterOpacityCurve() const;
    QEasingCurve handOpacityCurve() const;
    QEasingCurve handScaleCurve() const;
    QEasingCurve blackoutDarknessCurve() const;
    QEasingCurve blackoutGlowCurve() const;

signals:
    void animateChanged();
    void seekMsChanged();
    void countChanged();
    void zonesChanged();

private:
    QVariant rowData(int i, int role) const override;

    struct Entry {
        int entry = 0;
        QString kind;
        bool roach = false;
        bool reverse = false;
        int durationMs = 0;
    };
    void _add(const QString& kind, int durationMs, bool roach = false, bool reverse = false);
    void _remove(int entry);

    ProviderScope& _scope;
    QList<Entry> _entries;
    int _lastEntry = 0;
    int _seekMs = -1;
    std::function<bool()> _coin;
};
