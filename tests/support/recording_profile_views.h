#pragma once

// Profile views that record what the chat screen, its header and the user
// menu asked of them: put on a scope's profile tools, they stand where the
// profiles layer would.

#include "services/profile_tools.h"

#include <QStringList>

struct RecordingProfileViews final : ProfileViews {
    // Each request: "profile <nick>" or "menu <nick>".
    QStringList calls;

    explicit RecordingProfileViews(ProfileTools& tools)
        : tools(tools)
    {
        tools.setViews(this);
    }
    ~RecordingProfileViews() override { tools.clearViews(this); }
    RecordingProfileViews(const RecordingProfileViews&) = delete;
    RecordingProfileViews& operator=(const RecordingProfileViews&) = delete;

    bool openUserProfile(const QString& nick) override
    {
        calls << QStringLiteral("profile ") + nick;
        return true;
    }
    bool openProfileConfigMenu(const QString& nick) override
    {
        calls << QStringLiteral("menu ") + nick;
        return true;
    }

    ProfileTools& tools;
};
