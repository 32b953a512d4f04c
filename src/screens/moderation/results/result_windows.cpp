#include "screens/moderation/results/result_windows.h"

#include "providers/provider_scope.h"

ResultWindows::ResultWindows(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

ResultWindows::~ResultWindows() = default;

bool ResultWindows::showNames(const QString&) { return false; }

bool ResultWindows::showList(const std::optional<QString>&) { return false; }

bool ResultWindows::showWho(const QString&) { return false; }
