/*
 * Stands in for the dialogs behind NetworkServicesTools. The constructor registers the object with
 * the tools it reads from the scope, each request to open a dialog becomes one text in a public
 * list, and the destructor withdraws the registration. Code that goes through the tools then
 * leaves its requests in that list, in the order made.
 */
#pragma once

// Network-service views that only write down what they were asked to open,
// put in place of the chat screen's layer for as long as they live.

#include "providers/chat_tools_providers.h"
#include "providers/provider_scope.h"
#include "services/network_services_tools.h"

#include <QStringList>

class RecordedServiceViews final : public NetworkServicesViews {
public:
    // The tools are kept by reference and used again in the destructor, so the scope's tools must
    // outlive this object.
    explicit RecordedServiceViews(ProviderScope& scope)
        : _tools(scope.read(networkServicesToolsProvider))
    {
        _tools.setViews(this);
    }
    ~RecordedServiceViews() override { _tools.clearViews(this); }
    // The tools are given this object's address, so a copy would be unregistered, yet its
    // destructor would still call clearViews.
    RecordedServiceViews(const RecordedServiceViews&) = delete;
    RecordedServiceViews& operator=(const RecordedServiceViews&) = delete;

    bool showNickIdentifyDialog() override { return note(QStringLiteral("identify")); }
    bool showNickRegistrationDialog() override { return note(QStringLiteral("nick registration")); }
    bool showServicesMenu() override { return note(QStringLiteral("services menu")); }
    bool showAdvancedSettingsDialog() override { return note(QStringLiteral("advanced settings")); }
    bool showVirtualIPDialog() override { return note(QStringLiteral("virtual IP")); }
    bool showChannelRegistrationDialog() override { return note(QStringLiteral("channel registration")); }
    bool showRecoverNickDialog() override { return note(QStringLiteral("recover")); }
    bool showModerationTemplatesDialog(const QString& channel) override { return note("templates " + channel); }
    bool showChannelInsightsDialog(const QString& channel) override { return note("insights " + channel); }
    bool showMultisalaDialog(const QString& channel) override { return note("multisala " + channel); }
    void noticeIncomingMessage(const IRCMessage&) override { }
    bool takeIncomingMessage(const IRCMessage&) override { return false; }
    void connected() override { }

    QStringList opened;

private:
    bool note(const QString& what)
    {
        // Repeated requests stay as separate entries, and true tells the caller that the dialog
        // was opened.
        opened << what;
        return true;
    }

    NetworkServicesTools& _tools;
};
