/*
 * A repeating timer starts a walk over the nicks of the current conversation, one user at a time:
 * queue a WHOIS, wait, look the nick up in the reputation table, and turn the number into a
 * reputation for the profile store. The steps are chained through callbacks instead of a loop, so
 * each one first checks that the object still exists. _passRunning and _pass hold the walk
 * together: ending a pass changes the number, and a continuation that carries the old number goes
 * no further.
 */
#include "services/reputation_sync.h"

#include "models/irc_channel.h"
#include "services/irc/irc_service.h"
#include "services/local_services.h"
#include "services/moderation_rights.h"
#include "utils/time_source.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The callers pass values derived from an int, so the rounded number fits an int before it is
// clamped: 123.0 gives 100 and -3.0 gives 0.
int roundHalfAwayClamped(double value)
{
    // std::round rounds halves away from zero.
    return std::clamp(int(std::round(value)), 0, 100);
}

// A change this small is noise, not a reason to touch the profile.
constexpr int kNeutralBand = 5;

} // namespace

UnrealIRCdReputationSync::UnrealIRCdReputationSync(IRCService& irc, VideoDatabaseService& profiles, TimeSource& time,
                                                   ReputationTable reputations, QObject* parent)
    : QObject(parent)
    , _irc(irc)
    , _profiles(profiles)
    , _time(time)
    , _reputations(std::move(reputations))
{
    // A walk belongs to one connection: when it ends, the rest of the walk
    // would only pile lines up for the next one.
    _disconnectListener = _irc.addDisconnectionListener([this] { _endPass(_pass); }, this);
}

UnrealIRCdReputationSync::~UnrealIRCdReputationSync()
{
    dispose();
    _irc.removeDisconnectionListener(_disconnectListener);
}

void UnrealIRCdReputationSync::startAutoSync()
{
    // A repeated call replaces the timer, so the interval counts from the latest call and two
    // timers do not run side by side.
    if (_syncTimer)
        _syncTimer->stop();
    _syncTimer = _time.createTimer();
    _syncTimer->setSingleShot(false);
    _syncTimer->setCallback([this] { syncAllUsers(); });
    _syncTimer->start(kSyncIntervalMs);
}

bool UnrealIRCdReputationSync::isAutoSyncRunning() const
{
    return _syncTimer && _syncTimer->isActive();
}

void UnrealIRCdReputationSync::syncAllUsers(std::function<void()> done)
{
    // One walk at a time: a walk over a large channel outlasts the interval,
    // and a second one beside it would double the traffic.
    if (_passRunning || !_irc.isConnected() || !_irc.currentChannel()) {
        // A refused walk still answers its caller, from within this call.
        if (done)
            done();
        return;
    }
    // The walk uses a copy of the user list, so someone who joins meanwhile waits for the next
    // walk. Without a channel record the list is empty and _nextUser() ends the pass at once.
    QStringList nicks;
    if (const IRCChannel* record = findChannelRecord(_irc.conversations().conversations(), *_irc.currentChannel()))
        nicks = record->users();
    // Both fields must be set before _nextUser(), which may end the pass, and so read them, before
    // it returns.
    _passRunning = true;
    _passDone = std::move(done);
    _nextUser(++_pass, nicks, 0);
}

void UnrealIRCdReputationSync::_nextUser(quint64 pass, QStringList nicks, qsizetype index)
{
    if (!_passStillRuns(pass))
        return;
    if (index >= nicks.size() || !_irc.isConnected()) {
        _endPass(pass);
        return;
    }
    const QPointer<UnrealIRCdReputationSync> self(this);
    syncUserReputation(nicks[index], [self, pass, nicks, index](const std::optional<UserProfile>&) {
        // With the default spacing this waits 2100 - 500 = 1600 ms. setWhoisSpacingMs() keeps the
        // difference at 100 ms or more.
        if (!self || !self->_passStillRuns(pass))
            return;
        // The answer wait has passed already; the pause between users makes
        // up the rest of the spacing.
        self->_time.singleShot(self->_whoisSpacingMs - kWhoisWaitMs, self, [self, pass, nicks, index] {
            if (self)
                self->_nextUser(pass, nicks, index + 1);
        });
    });
}

void UnrealIRCdReputationSync::_endPass(quint64 pass)
{
    if (!_passStillRuns(pass))
        return;
    // The pass is fully closed before `done` runs, so `done` may start another walk. Taking the
    // callback out of the member makes it run once.
    _passRunning = false;
    ++_pass;
    if (auto done = std::exchange(_passDone, {}))
        done();
}

void UnrealIRCdReputationSync::getIRCReputation(const QString& nick, std::function<void(std::optional<int>)> done)
{
    const QPointer<UnrealIRCdReputationSync> self(this);
    auto answer = [self, nick, done = std::move(done)] {
        std::optional<int> value;
        if (self) {
            // The table is read when the wait is over, by the nick's exact spelling.
            const auto it = self->_reputations.constFind(nick);
            if (it != self->_reputations.cend())
                value = *it;
        }
        done(value);
    };
    // The answer only fills the engine's WHOIS cache; nothing is shown.
    if (!_irc.queueWhois(nick)) {
        // No answer will come, so there is nothing to wait for; the table may know the nick all
        // the same.
        answer();
        return;
    }
    emit whoisQueued(nick);
    _time.singleShot(kWhoisWaitMs, this, std::move(answer));
}

void UnrealIRCdReputationSync::syncUserReputation(const QString& nick,
                                                  std::function<void(std::optional<UserProfile>)> done)
{
    const QPointer<UnrealIRCdReputationSync> self(this);
    getIRCReputation(nick, [self, done = std::move(done)](std::optional<int> irc) mutable {
        if (!self) {
            done(std::nullopt);
            return;
        }
        self->_profiles.getUserProfile([self, irc, done = std::move(done)](std::optional<UserProfile> profile) mutable {
            if (!self || !profile || !irc) {
                done(profile);
                return;
            }
            const int hybrid = calculateHybridReputation(*irc);
            // IRC 4000 converts to 40 and gives 46, only 4 from neutral, so nothing is written;
            // 3800 gives 45 and is.
            if (std::abs(hybrid - kNeutralReputation) < kNeutralBand) {
                done(profile);
                return;
            }
            const QString reason = QStringLiteral("Sincronización con IRC (IRC: %1, Video: %2)")
                                       .arg(convertIRCToAppReputation(*irc))
                                       .arg(kNeutralReputation);
            self->_profiles.updateReputation(hybrid, reason, [self, done = std::move(done)]() mutable {
                if (!self) {
                    done(std::nullopt);
                    return;
                }
                // The profile is read again so that the caller sees it as it is after the update.
                self->_profiles.getUserProfile(std::move(done));
            });
        });
    });
}

int UnrealIRCdReputationSync::convertIRCToAppReputation(int ircReputation)
{
    return roundHalfAwayClamped(double(ircReputation) / 100.0);
}

// The result stays within 30..70: IRC 0 gives 30, and 10000 or more gives 70.
int UnrealIRCdReputationSync::calculateHybridReputation(int ircReputation)
{
    return roundHalfAwayClamped(0.4 * convertIRCToAppReputation(ircReputation) + 30.0);
}

void UnrealIRCdReputationSync::clearCache()
{
    _reputations.clear();
}

void UnrealIRCdReputationSync::dispose()
{
    // The timer goes first, so a `done` callback run by _endPass() already finds automatic sync
    // off.
    if (_syncTimer) {
        _syncTimer->stop();
        _syncTimer.reset();
    }
    _endPass(_pass);
    clearCache();
}
