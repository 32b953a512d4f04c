/*
 * Receives the shell's requests for moderation windows and passes each one to whoever shows it.
 * The constructor registers one handler per request type with the shell router, and every handler
 * calls the method of this class that does the work. Most methods check their argument and emit a
 * signal for the QML; the names, list and who results go to `_results`, and whois also starts
 * `_whois`. The bool each method returns goes back through the router as the handler's answer.
 */
#include "moderation_layer_state.h"

#include "providers/provider_scope.h"
#include "screens/moderation/whois/whois_window.h"
#include "shell/requests/shell_requests.h"

ModerationLayerState::ModerationLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _whois(new WhoisWindow(scope, this))
    , _results(new ResultWindows(scope, this))
{
    // Registered in the constructor body, after the initialiser list has built `_whois` and
    // `_results`, so a request can find both in place.
    _shell.handle<shell::OpenUserMenu>(this, [this](const auto& r) { return showUserContextMenu(r.nick); });
    _shell.handle<shell::OpenWhois>(this, [this](const auto& r) { return showWhoisResults(r.nick); });
    _shell.handle<shell::OpenBanList>(this, [this](const auto& r) { return openBanList(r.channel); });
    _shell.handle<shell::OpenClearPrivateHistory>(this, [this](const auto& r) { return openClearPrivateHistory(r.nick); });
    _shell.handle<shell::OpenNamesResults>(this, [this](const auto& r) { return showNamesResults(r.channel); });
    _shell.handle<shell::OpenListResults>(this, [this](const auto& r) { return showListResults(r.pattern); });
    _shell.handle<shell::OpenWhoResults>(this, [this](const auto& r) { return showWhoResults(r.target); });
    // This request's contents are ignored, as the channel list takes no argument.
    _shell.handle<shell::OpenChannelList>(this, [this](const auto&) { return openChannelList(); });
    _shell.handle<shell::OpenChannelModes>(this, [this](const auto& r) { return openChannelModes(r.channel); });
    _shell.handle<shell::OpenChannelSettingsMenu>(this,
                                                  [this](const auto& r) { return showChannelSettingsMenu(r.channel); });
}

// The handlers capture `this`, so they must leave the router before the object is gone; otherwise
// a later request would call into a destroyed object.
ModerationLayerState::~ModerationLayerState() { _shell.release(this); }

bool ModerationLayerState::showUserContextMenu(const QString& nick)
{
    // The trim is for the test only: the signal carries the nick exactly as it came, outer blanks
    // included.
    if (nick.trimmed().isEmpty())
        return false;
    emit userMenuRequested(nick);
    return true;
}

bool ModerationLayerState::showWhoisResults(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    // The signal goes out before the query starts, so directly connected receivers have handled
    // the request by the time `start` runs.
    emit whoisRequested(nick);
    _whois->start(nick);
    return true;
}

bool ModerationLayerState::openBanList(const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return false;
    emit banListRequested(channel);
    return true;
}

bool ModerationLayerState::openClearPrivateHistory(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    emit clearPrivateHistoryRequested(nick);
    return true;
}

// No check for a blank here or in the next two methods: `_results` gets the argument as it is and
// its answer is returned.
bool ModerationLayerState::showNamesResults(const QString& channel) { return _results->showNames(channel); }

// The optional is handed on untouched, which keeps "no pattern" distinct from an empty one.
bool ModerationLayerState::showListResults(const std::optional<QString>& pattern) { return _results->showList(pattern); }

bool ModerationLayerState::showWhoResults(const QString& target) { return _results->showWho(target); }

bool ModerationLayerState::openChannelList()
{
    emit channelListRequested();
    // With nothing to validate this cannot refuse, so the answer is true even if no receiver is
    // connected to the signal.
    return true;
}

bool ModerationLayerState::openChannelModes(const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return false;
    emit channelModesRequested(channel);
    return true;
}

bool ModerationLayerState::showChannelSettingsMenu(const QString& channel)
{
    // Only blankness is tested here; true means the signal was emitted, not that the sheet opened.
    if (channel.trimmed().isEmpty())
        return false;
    emit channelSettingsMenuRequested(channel);
    return true;
}
