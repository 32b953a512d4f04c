/*
 * Implements ModerationViews as stubs: each override ignores its argument if it has one, keeps no
 * state and answers false at once. A test that needs another answer, or a record of the calls,
 * derives from this class and replaces just those methods.
 */
#pragma once

#include "services/moderation_tools.h"

// Moderation views that open nothing; a test overrides what it watches.
class NullModerationViews : public ModerationViews {
public:
    bool showUserContextMenu(const QString&) override { return false; }
    bool showWhoisResults(const QString&) override { return false; }
    bool openBanList(const QString&) override { return false; }
    bool openClearPrivateHistory(const QString&) override { return false; }
    bool showNamesResults(const QString&) override { return false; }
    bool showListResults(const std::optional<QString>&) override { return false; }
    bool showWhoResults(const QString&) override { return false; }
    bool openChannelList() override { return false; }
    bool openChannelModes(const QString&) override { return false; }
    bool showChannelSettingsMenu(const QString&) override { return false; }
};
