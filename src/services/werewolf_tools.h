#pragma once

// What the chat screen and the own-profile menu ask of the werewolf game:
// the command sheet for #werewolf and the introduction shown after joining
// it. They run in the chat screen's werewolf views (screens/werewolf/)
// while a screen has them in place; each returns whether it ran.

#include "app_export.h"

#include <QObject>

class WerewolfViews;

class APP_EXPORT WerewolfTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The sheet of game commands.
    bool showWerewolfMenu();
    // The introduction to the game.
    bool showWerewolfIntroDialog();

    // `views` must call clearViews before it goes.
    void setViews(WerewolfViews* views) { _views = views; }
    void clearViews(WerewolfViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    WerewolfViews* views() const { return _views; }

private:
    WerewolfViews* _views = nullptr;
};

class APP_EXPORT WerewolfViews {
public:
    virtual ~WerewolfViews() = default;
    virtual void showWerewolfMenu() = 0;
    virtual void showWerewolfIntroDialog() = 0;
};

inline bool WerewolfTools::showWerewolfMenu()
{
    if (!_views)
        return false;
    _views->showWerewolfMenu();
    return true;
}

inline bool WerewolfTools::showWerewolfIntroDialog()
{
    if (!_views)
        return false;
    _views->showWerewolfIntroDialog();
    return true;
}
