/*
 * Decides whether the own nick is offered the operator tools: a test put in place through
 * setStaffTest answers when there is one, otherwise the staff allow-list does.
 */
#include "providers/ircop_gate.h"

#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/staff_gate.h"

namespace {

IrcopGate::StaffTest& staffTestOverride()
{
    // Built on first use and shared by every scope in the process.
    static IrcopGate::StaffTest test;
    return test;
}

} // namespace

bool IrcopGate::_canUseIrcopFeatures(ProviderScope& scope)
{
    const std::optional<QString>& nick = scope.read(currentNicknameProvider).state();
    if (const StaffTest& test = staffTestOverride())
        return test(nick);
    return isAuthorizedStaffNick(nick);
}

void IrcopGate::setStaffTest(StaffTest test) { staffTestOverride() = std::move(test); }
