#pragma once

#include "app_export.h"

#include <QString>

#include <functional>
#include <optional>

class ProviderScope;

// Who is offered the IRC-operator tools: the operator menu, the OPER dialog
// and the operator-only slash words all ask here. The test is the staff
// allow-list on the own nick, not the server's operator status; it only
// decides what the interface offers, the server still authorises every
// operator command itself.
class APP_EXPORT IrcopGate {
public:
    // The refusal every entry shows, and for how long.
    static inline const QString kDenyIrcopText = QStringLiteral("No tienes permiso para usar herramientas de IRCop");
    static constexpr int kDenySnackMs = 3000;

    using StaffTest = std::function<bool(const std::optional<QString>&)>;

    // Whether the own nick of `scope` is on the staff allow-list.
    static bool _canUseIrcopFeatures(ProviderScope& scope);

    // Tests put a staff list of their own in place; an empty test restores
    // the real allow-list.
    static void setStaffTest(StaffTest test);
};
