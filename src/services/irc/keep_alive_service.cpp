/*
 * Counts the calls to each hook in one process-wide struct without locking and returns a copy.
 */
#include "services/irc/keep_alive_service.h"

namespace {
KeepAliveRequests g_requests;
} // namespace

void startKeepAliveService()
{
    ++g_requests.starts;
}

void stopKeepAliveService()
{
    ++g_requests.stops;
}

KeepAliveRequests keepAliveRequests()
{
    return g_requests;
}
