#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/effects/scares/clip_slot.h"
#include "screens/effects/scares/scare_stage.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ScareStageSlot;

// The scare stage of a chat screen's top-level overlay: clips go to its one
// clip slot, the animated bodies to `bodies` (the object that draws them,
// called by the same operation names; none: the bodies are not shown). It
// puts itself behind the scope's effects tools while it lives.
class APP_EXPORT ScareStageState : public QObject, public ScareStage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClipSlot* clipSlot READ clipSlot CONSTANT)
    Q_PROPERTY(QObject* bodies READ bodies WRITE setBodies NOTIFY bodiesChanged)
public:
    explicit ScareStageState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~ScareStageState() override;

    ClipSlot* clipSlot() { return &_clips; }
    QObject* bodies() const { return _bodies; }
    void setBodies(QObject* bodies);

    void showNunSlam() override;
    void showStare() override;
    void showZoneCritter(bool roach) override;
    void showHandGlass() override;
    void showBlackout() override;
    void showClip(const QString& clip, bool soft) override;

signals:
    void bodiesChanged();

private:
    void _toBodies(const char* operation);

    ScareStageSlot& _slot;
    ClipSlot _clips { this };
    QPointer<QObject> _bodies;
};
