#include "models/whois_info.h"

WhoisInfo WhoisInfo::copyWith(const Changes& c) const
{
    WhoisInfo w = *this;
    if (c.server)
        w._o.server = c.server;
    if (c.serverInfo)
        w._o.serverInfo = c.serverInfo;
    if (c.idleSeconds)
        w._o.idleSeconds = c.idleSeconds;
    if (c.signonTime)
        w._o.signonTime = c.signonTime;
    if (c.channels)
        w._o.channels = *c.channels;
    if (c.isAway)
        w._o.isAway = *c.isAway;
    if (c.awayMessage)
        w._o.awayMessage = c.awayMessage;
    if (c.isStaff)
        w._o.isStaff = *c.isStaff;
    if (c.staffRole)
        w._o.staffRole = c.staffRole;
    if (c.isSecureConnection)
        w._o.isSecureConnection = *c.isSecureConnection;
    return w;
}
