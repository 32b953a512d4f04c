/*
 * Keeps the open or closed state of the command sheet, the vote dialog and the introduction, and
 * sends the chosen commands to the game's channel. Shell requests and QML calls both end in the
 * three private setters, which are the only writers of the flags. Each line goes through _send,
 * which also announces the result in a snack bar. The object registers with the shell router when
 * built and releases itself when destroyed.
 */
#include "screens/werewolf/werewolf_layer_state.h"

#include "platform/url_launcher.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"

namespace {

// The refusal stands out from the usual confirmation.
const QString kRefusedColor = QStringLiteral("#D32F2F");

} // namespace

WerewolfLayerState::WerewolfLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _shell(scope.read(shellRouterProvider))
    , _rulesPage(werewolf::rulesPage())
{
    // Both handlers capture this, so the destructor has to take them off the router.
    _shell.handleAlways<shell::OpenWerewolfMenu>(this, [this](const auto&) { showWerewolfMenu(); });
    _shell.handleAlways<shell::OpenWerewolfIntro>(this, [this](const auto&) { showWerewolfIntroDialog(); });
}

WerewolfLayerState::~WerewolfLayerState() { _shell.release(this); }

// Wraps each group of the static table anew on every call; the table does not change while the
// program runs.
QVariantList WerewolfLayerState::groups() const
{
    QVariantList out;
    for (const WerewolfCommandGroup& group : werewolf::commandGroups())
        out << QVariant::fromValue(group);
    return out;
}

// --- opening -----------------------------------------------------------------------------

void WerewolfLayerState::showWerewolfMenu() { _setMenuOpen(true); }

void WerewolfLayerState::showWerewolfIntroDialog() { _setIntroOpen(true); }

void WerewolfLayerState::showCommandsFromIntro()
{
    // The introduction closes first, so no listener sees it and the sheet open together.
    _setIntroOpen(false);
    _setMenuOpen(true);
}

void WerewolfLayerState::closeMenu()
{
    // The vote dialog stands over the sheet and goes with it.
    _setVoteOpen(false);
    _setMenuOpen(false);
}

void WerewolfLayerState::closeVote() { _setVoteOpen(false); }

void WerewolfLayerState::closeIntro() { _setIntroOpen(false); }

// --- the commands ------------------------------------------------------------------------

void WerewolfLayerState::chooseCommand(const QString& command)
{
    // The vote word is in the table too, so sendCommand would accept it and write ".votekill"
    // without a nick. This branch keeps it away from there.
    if (command == werewolf::kVotekill)
        sendVotekillCommand();
    else
        sendCommand(command);
}

bool WerewolfLayerState::sendCommand(const QString& command)
{
    const QString line = werewolf::commandLine(command);
    // A word outside the table ends here without a snack bar, since nothing was tried.
    if (line.isEmpty())
        return false;
    return _send(line);
}

void WerewolfLayerState::sendVotekillCommand() { _setVoteOpen(true); }

bool WerewolfLayerState::vote(const QString& typed)
{
    const QString line = werewolf::votekillLine(typed);
    if (line.isEmpty())
        return false;
    if (!_send(line))
        return false;
    // Reached only after a successful send, and only the dialog closes; the sheet under it stays
    // open.
    _setVoteOpen(false);
    return true;
}

bool WerewolfLayerState::_send(const QString& line)
{
    // The engine refuses a channel line while the own JOIN is not confirmed
    // (and starts one); only a line it took is reported as sent.
    const bool sent = _scope.read(ircServiceProvider).sendMessage(werewolf::kChannel, line);
    if (sent)
        emit snackBarRequested(werewolf::sentText(line), werewolf::kSnackMs, QString(), QString());
    else
        emit snackBarRequested(werewolf::kNotSentText, werewolf::kSnackMs, QStringLiteral("error_outline"),
                               kRefusedColor);
    return sent;
}

bool WerewolfLayerState::openRulesPage() { return openAddressWith(urlLauncher(), werewolf::rulesPageAddress()); }

// --- state -------------------------------------------------------------------------------

void WerewolfLayerState::_setMenuOpen(bool open)
{
    // The signal goes out only on a real change, so closing something already closed is silent.
    // The other two setters keep the same rule.
    if (_menuOpen == open)
        return;
    // Stored before the signal, so a binding that reads the property in response gets the new
    // value.
    _menuOpen = open;
    emit menuOpenChanged();
}

void WerewolfLayerState::_setVoteOpen(bool open)
{
    if (_voteOpen == open)
        return;
    _voteOpen = open;
    emit voteOpenChanged();
}

void WerewolfLayerState::_setIntroOpen(bool open)
{
    if (_introOpen == open)
        return;
    _introOpen = open;
    emit introOpenChanged();
}
