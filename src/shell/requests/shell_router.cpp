/*
 * Finds the handler stored for a request's type and runs it, treating an entry whose owner was
 * destroyed as absent.
 */
#include "shell/requests/shell_router.h"

#include "shell/requests/shell_requests.h"

namespace shell {

void Router::release(QObject* owner)
{
    for (auto it = _handlers.begin(); it != _handlers.end();) {
        // Entries of owners already destroyed are erased too, whoever calls.
        if (it->second.owner == owner || it->second.owner.isNull())
            it = _handlers.erase(it);
        else
            ++it;
    }
}

const Router::Entry* Router::_live(std::type_index type) const
{
    const auto it = _handlers.find(type);
    if (it == _handlers.end() || it->second.owner.isNull())
        return nullptr;
    return &it->second;
}

bool Router::_call(std::type_index type, const void* request)
{
    const Entry* entry = _live(type);
    if (!entry)
        return false;
    // A handler may register or release while it runs.
    const std::function<bool(const void*)> call = entry->call;
    return call(request);
}

void Router::answerUnavailable()
{
    // Sent with offer, since request would call back into this method without end when nothing
    // handles ShowSnack.
    offer(ShowSnack { kNotAvailableYetText, kNotAvailableYetSnackMs, QString(), QString() });
    emit answeredUnavailable(kNotAvailableYetText);
}

} // namespace shell
