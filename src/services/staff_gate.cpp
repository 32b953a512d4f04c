#include "services/staff_gate.h"

bool isAuthorizedStaffNick(const std::optional<QString>& nick)
{
    Q_UNUSED(nick);
    return false;
}
