#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>

#include <memory>

// What the scares put on screen: the animated bodies and the single clip
// slot of the top-level overlay.
class ScareStage {
public:
    virtual ~ScareStage() = default;
    virtual void showNunSlam() = 0;
    virtual void showStare() = 0;
    virtual void showZoneCritter(bool roach) = 0;
    virtual void showHandGlass() = 0;
    virtual void showBlackout() = 0;
    virtual void showClip(const QString& clip, bool soft) = 0;
};

// The scare stage of a scope: the top-level overlay puts itself here while it
// is up, and the scares look it up when they show something.
class APP_EXPORT ScareStageSlot : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `stage` must call clearScareStage before it goes.
    void setScareStage(ScareStage* stage) { _stage = stage; }
    void clearScareStage(ScareStage* stage)
    {
        if (_stage == stage)
            _stage = nullptr;
    }
    ScareStage* scareStage() const { return _stage; }

private:
    ScareStage* _stage = nullptr;
};

APP_EXPORT inline const Provider<ScareStageSlot> scareStageSlotProvider {
    "scareStageSlotProvider",
    [](ProviderScope&) { return std::make_unique<ScareStageSlot>(); },
};
