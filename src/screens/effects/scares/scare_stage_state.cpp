/*
 * Stands between the scares and what draws them: it registers itself as the scope's scare stage
 * for as long as it lives, passes body scares on to a bodies object set from outside, and passes
 * clips to its own clip slot.
 */
#include "screens/effects/scares/scare_stage_state.h"

#include "providers/provider_scope.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "screens/effects/scares/scare_stage.h"

ScareStageState::ScareStageState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _slot(scope.read(scareStageSlotProvider))
{
    _slot.setScareStage(this);
    // The scares answer the shell while the stage they show on is up.
    scope.read(gloamtideScaresProvider);
}

// Clears the slot just if it still holds this stage, so a successor that registered earlier stays
// in place.
ScareStageState::~ScareStageState() { _slot.clearScareStage(this); }

void ScareStageState::setBodies(QObject* bodies)
{
    if (_bodies == bodies)
        return;
    _bodies = bodies;
    emit bodiesChanged();
}

// Calls by name through Qt's meta-object, so the name must match an invokable method exactly; a
// mismatch shows up at run time, not when compiling.
void ScareStageState::_toBodies(const char* operation)
{
    if (_bodies)
        QMetaObject::invokeMethod(_bodies, operation);
}

void ScareStageState::showNunSlam() { _toBodies("showNunSlam"); }
void ScareStageState::showStare() { _toBodies("showStare"); }
void ScareStageState::showHandGlass() { _toBodies("showHandGlass"); }
void ScareStageState::showBlackout() { _toBodies("showBlackout"); }

void ScareStageState::showZoneCritter(bool roach)
{
    if (_bodies)
        QMetaObject::invokeMethod(_bodies, "showZoneCritter", Q_ARG(bool, roach));
}

void ScareStageState::showClip(const QString& clip, bool soft) { _clips.show(clip, soft); }
