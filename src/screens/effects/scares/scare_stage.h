#pragma once

#include <QString>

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
