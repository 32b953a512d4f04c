#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>

// What the chat screen, its main menu, its header and the user menu ask of
// the profile views: a person's profile page and the own-profile menu. They
// open in the chat screen's profile views while a screen has them in place;
// each returns whether it opened something.
class ProfileViews;

class APP_EXPORT ProfileTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The profile page of `nick`.
    bool openUserProfile(const QString& nick);
    // The own-profile menu about `nick` (the own nick).
    bool openProfileConfigMenu(const QString& nick);

    // `views` must call clearViews before it goes.
    void setViews(ProfileViews* views) { _views = views; }
    void clearViews(ProfileViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    ProfileViews* views() const { return _views; }

private:
    ProfileViews* _views = nullptr;
};

class APP_EXPORT ProfileViews {
public:
    virtual ~ProfileViews() = default;
    virtual bool openUserProfile(const QString& nick) = 0;
    virtual bool openProfileConfigMenu(const QString& nick) = 0;
};
