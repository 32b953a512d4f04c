#pragma once

// The nicks the interface treats as robots, each with the icon shown beside
// it. The list is pre-filled with the network's built-in robots (a
// deployment setting) and edited by the user; it is kept as one JSON array
// under "custom_robots". Nicks are compared ignoring letter case.

#include "app_export.h"
#include "models/custom_robot.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DeploymentSettings;

class APP_EXPORT CustomRobotsNotifier : public StoredNotifier<QList<CustomRobot>> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("custom_robots");
    static inline const QString kBuiltinIcon = QStringLiteral("🤖");

    // Starts empty and reads the stored list on the next turn of the event
    // loop. A missing list becomes the built-in robots (and is stored); a
    // stored list gets every missing built-in robot appended (stored again
    // when any was); a malformed one gives the built-in robots for this run
    // and is left as it is.
    explicit CustomRobotsNotifier(ProviderScope& scope);

    // The network's robots in their fixed order, each with the robot icon;
    // only the first (the network's own account) carries the robot host.
    static QList<CustomRobot> builtinRobots(const DeploymentSettings& settings);
    static QList<CustomRobot> builtinRobots();

    // Replaces the robot with the same nick (first one, in place), else
    // appends it; saves.
    void addRobot(const CustomRobot& robot);
    // Replaces the first robot named `nick` (the new one's nick may differ)
    // and saves; nothing at all when there is none.
    void updateRobot(const QString& nick, const CustomRobot& robot);
    // Removes every robot named `nick`; saves, also when none was there.
    void removeRobot(const QString& nick);

    // The robot named `nick`, if any.
    std::optional<CustomRobot> find(const QString& nick) const;

    // The JSON array stored under kKey.
    static QString encode(const QList<CustomRobot>& robots);

protected:
    void _afterLoad() override;

private:
    QList<CustomRobot> _load(const PreferenceStore& prefs);
    // The list an operation starts from: the state once read, else what is
    // stored (so that a change made before the read keeps the stored robots).
    QList<CustomRobot> _current();
    void _saveToPrefs(PreferenceStore& prefs, const QList<CustomRobot>& robots);

    bool _writeBackPending = false;
};

APP_EXPORT inline const Provider<CustomRobotsNotifier> customRobotsProvider {
    "customRobotsProvider",
    [](ProviderScope& scope) { return std::make_unique<CustomRobotsNotifier>(scope); },
};
