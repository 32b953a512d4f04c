/*
 * Replaces the real stage in the scare tests: each call appends one string to a list, so order,
 * number and arguments can be compared as plain text.
 */
#pragma once

#include "screens/effects/scares/scare_stage.h"

#include <QStringList>

// Records what the scares put on screen: "nunSlam", "stare", "critter
// spider|roach", "hand", "blackout", "clip NAME soft|full".
class RecordingScareStage final : public ScareStage {
public:
    QStringList shown;

    void showNunSlam() override { shown << QStringLiteral("nunSlam"); }
    void showStare() override { shown << QStringLiteral("stare"); }
    void showZoneCritter(bool roach) override { shown << (roach ? QStringLiteral("critter roach") : QStringLiteral("critter spider")); }
    void showHandGlass() override { shown << QStringLiteral("hand"); }
    void showBlackout() override { shown << QStringLiteral("blackout"); }
    void showClip(const QString& clip, bool soft) override
    {
        // For example, hooded with soft false gives "clip hooded full".
        shown << QStringLiteral("clip %1 %2").arg(clip, soft ? QStringLiteral("soft") : QStringLiteral("full"));
    }
    // Matches by substring; no other entry contains "clip ".
    QStringList clips() const { return shown.filter(QStringLiteral("clip ")); }
};
