#pragma once

// Brings the reputation an UnrealIRCd server attaches to a user over into the
// local user profile: every 300 s it walks the users of the current
// conversation and asks the server for each one's WHOIS.
//
// The walk is background traffic, so it keeps to the server's pace: its
// WHOIS lines leave through the engine's paced queue, kWhoisSpacingMs apart,
// one walk at a time, and a walk stops when the connection ends.

#include "app_export.h"
#include "models/user_profile.h"
#include "utils/listener_list.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class IRCService;
class Timer;
class TimeSource;
class VideoDatabaseService;

class APP_EXPORT UnrealIRCdReputationSync : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSyncIntervalMs = 300'000;
    // After each WHOIS, for its answer to arrive.
    static constexpr qint64 kWhoisWaitMs = 500;
    // After each user, before the next one's WHOIS.
    static constexpr qint64 kBetweenUsersMs = 100;
    // The least time from one WHOIS of a walk to the next. InspIRCd charges
    // each WHOIS two seconds of a client's allowance; a walk paced faster
    // builds a backlog on the server that holds the user's own lines back
    // (seconds behind, over a 50-user channel), so the walk waits the rest
    // of this after its answer wait and the pause between users.
    static constexpr qint64 kWhoisSpacingMs = 2'100;
    // Tests and benchmarks walk at another pace (kWhoisWaitMs +
    // kBetweenUsersMs at the least).
    void setWhoisSpacingMs(qint64 ms) { _whoisSpacingMs = std::max(ms, kWhoisWaitMs + kBetweenUsersMs); }
    qint64 whoisSpacingMs() const { return _whoisSpacingMs; }

    // The app scale and its neutral value.
    static constexpr int kNeutralReputation = 50;

    using ReputationTable = QHash<QString, int>;

    // The engine, the profile store and their clock must outlive the sync.
    // `reputations` is the IRC reputation per nick, as the server reports it.
    UnrealIRCdReputationSync(IRCService& irc, VideoDatabaseService& profiles, TimeSource& time,
                             ReputationTable reputations = {}, QObject* parent = nullptr);
    ~UnrealIRCdReputationSync() override;

    // (Re)starts the periodic walk; the first one runs one interval from now.
    void startAutoSync();
    // One walk over the current conversation's users. Nothing when a walk
    // is still running, with no current conversation or without a
    // connection. `done` (optional) runs when the walk ends, however.
    void syncAllUsers(std::function<void()> done = {});
    // The step for one user: answers the profile (or none); never fails.
    void syncUserReputation(const QString& nick, std::function<void(std::optional<UserProfile>)> done);
    // Asks the server for the nick's WHOIS, waits for its answer and gives
    // the nick's IRC reputation, or none.
    void getIRCReputation(const QString& nick, std::function<void(std::optional<int>)> done);

    // IRC reputation → 0..100: r / 100, halves away from zero, clamped.
    static int convertIRCToAppReputation(int ircReputation);
    // 0.4 × the converted value + 30, halves away from zero, clamped.
    static int calculateHybridReputation(int ircReputation);

    void clearCache();
    // Stops the periodic walk and any walk under way and empties the table;
    // harmless when repeated.
    void dispose();

    bool isSyncing() const { return _passRunning; }
    bool isAutoSyncRunning() const;
    const ReputationTable& reputations() const { return _reputations; }

signals:
    // A WHOIS of the walk went into the engine's paced queue.
    void whoisQueued(const QString& nick);

private:
    qint64 _whoisSpacingMs = kWhoisSpacingMs;
    void _nextUser(quint64 pass, QStringList nicks, qsizetype index);
    void _endPass(quint64 pass);
    bool _passStillRuns(quint64 pass) const { return _passRunning && pass == _pass; }

    IRCService& _irc;
    VideoDatabaseService& _profiles;
    TimeSource& _time;
    ReputationTable _reputations;
    std::unique_ptr<Timer> _syncTimer;
    ListenerHandle _disconnectListener {};
    bool _passRunning = false;
    quint64 _pass = 0; // the walk under way; a new number cancels it
    std::function<void()> _passDone;
};
