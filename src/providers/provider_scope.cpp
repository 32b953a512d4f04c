/*
 * Keeps the process-wide root scope and start function, and ends a scope's entries in order.
 * rootOrStart returns the root if there is one and otherwise calls the installed start function,
 * so setProcessStart must come before it when no root is set; without either the process aborts.
 */
#include "providers/provider_scope.h"

#include "services/chat_history_service.h"
#include "utils/time_source.h"

namespace {
ProviderScope* g_root = nullptr;
ProviderScope::ProcessStart g_processStart = nullptr;
} // namespace

ProviderScope::ProviderScope(PreferenceStore& preferences, SecureStore& secureStore, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _preferences(preferences)
    , _secureStore(secureStore)
    , _time(time)
{
}

ProviderScope::~ProviderScope()
{
    // _entries has no order of its own, so each holder is erased explicitly, latest built first.
    for (auto it = _order.rbegin(); it != _order.rend(); ++it)
        _entries.erase(*it);
    // Another scope may have become root since; its pointer and clock are then left alone.
    if (g_root == this) {
        g_root = nullptr;
        TimeSource::setApplication(nullptr);
    }
}

ProviderScope* ProviderScope::root()
{
    return g_root;
}

void ProviderScope::setRoot(ProviderScope* scope)
{
    g_root = scope;
    TimeSource::setApplication(scope ? &scope->time() : nullptr);
}

ProviderScope& ProviderScope::rootOrStart()
{
    if (g_root)
        return *g_root;
    if (!g_processStart)
        qFatal("ProviderScope: no root scope and no way to start the process");
    return g_processStart();
}

void ProviderScope::setProcessStart(ProcessStart start)
{
    g_processStart = start;
}

ChatHistoryService& ProviderScope::chatHistory() const
{
    return _chatHistory ? *_chatHistory : ChatHistoryService::instance();
}
