#pragma once

// The engine as the fuzz targets drive it: a clock whose timers move only
// when told to, and an engine registered as "ana" in a few channels, told
// through its own intake. Each input gets a fresh engine and clock, so a
// crash reproduces from its input alone. The engine runs without a socket:
// whatever it writes goes nowhere, which is all the intake needs.

#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace fuzz {

// A clock and timers that move only when told to, as in the tests: timers
// and singleShot calls fire in due order inside advance().
class FuzzClock final : public TimeSource {
public:
    struct Entry {
        bool active = false;
        bool singleShot = true;
        bool hasContext = false;
        QPointer<QObject> context;
        qint64 intervalMs = 0;
        qint64 dueMs = 0;
        quint64 sequence = 0;
        std::function<void()> callback;
        bool live() const { return active && (!hasContext || context); }
    };
    struct State {
        qint64 nowMs = 1'700'000'000'000;
        quint64 nextSequence = 1;
        std::vector<std::weak_ptr<Entry>> entries;
        std::vector<std::shared_ptr<Entry>> owned; // singleShot calls
        void arm(Entry& e, qint64 ms)
        {
            e.active = true;
            e.intervalMs = std::max<qint64>(0, ms);
            e.dueMs = nowMs + e.intervalMs;
            e.sequence = nextSequence++;
        }
    };

    class FuzzTimer final : public Timer {
    public:
        explicit FuzzTimer(const std::shared_ptr<State>& state)
            : _state(state)
            , _entry(std::make_shared<Entry>())
        {
            _entry->singleShot = false;
            state->entries.push_back(_entry);
        }
        ~FuzzTimer() override { _entry->active = false; }
        void start(qint64 ms) override
        {
            if (auto s = _state.lock())
                s->arm(*_entry, ms);
        }
        void stop() override { _entry->active = false; }
        bool isActive() const override { return _entry->active; }
        void setSingleShot(bool singleShot) override { _entry->singleShot = singleShot; }
        void setCallback(std::function<void()> cb) override { _entry->callback = std::move(cb); }

    private:
        std::weak_ptr<State> _state;
        std::shared_ptr<Entry> _entry;
    };

    qint64 nowMs() const override { return _state->nowMs; }
    qint64 monotonicMs() const override { return _state->nowMs; }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<FuzzTimer>(_state); }
    void singleShot(qint64 delayMs, QObject* context, std::function<void()> callback) override
    {
        auto e = std::make_shared<Entry>();
        e->callback = std::move(callback);
        e->hasContext = context != nullptr;
        e->context = context;
        _state->arm(*e, delayMs);
        _state->entries.push_back(e);
        _state->owned.push_back(std::move(e));
    }

    // Moves time forward, firing what falls due. A bound on the firings
    // keeps a timer that re-arms itself with no delay from hanging the run;
    // it is reported as a failure, since the engine would spin the same way.
    void advance(qint64 ms)
    {
        const std::shared_ptr<State> s = _state;
        const qint64 target = s->nowMs + ms;
        int firings = 0;
        while (std::shared_ptr<Entry> e = next(target)) {
            if (++firings >= 1'000'000)
                std::abort();
            s->nowMs = std::max(s->nowMs, e->dueMs);
            if (e->singleShot) {
                e->active = false;
            } else {
                // A zero interval fires once per advance.
                e->dueMs += std::max<qint64>(1, e->intervalMs);
                e->sequence = s->nextSequence++;
            }
            const std::function<void()> cb = e->callback;
            if (cb)
                cb();
        }
        s->nowMs = std::max(s->nowMs, target);
        std::erase_if(s->entries, [](const std::weak_ptr<Entry>& w) { return w.expired(); });
        std::erase_if(s->owned, [](const std::shared_ptr<Entry>& e) { return !e->live(); });
    }

private:
    std::shared_ptr<Entry> next(qint64 limit) const
    {
        std::shared_ptr<Entry> best;
        for (const auto& w : _state->entries) {
            auto e = w.lock();
            if (!e || !e->live() || e->dueMs > limit)
                continue;
            if (!best || e->dueMs < best->dueMs || (e->dueMs == best->dueMs && e->sequence < best->sequence))
                best = e;
        }
        return best;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// The engine after a plausible registration, told through its intake: the
// capabilities we ask for offered and all acknowledged, welcomed as "ana",
// three conversations open. Without a socket the engine has no current
// server (pins are neither stored nor read back).
inline void prepareRegistered(IRCService& s)
{
    const QString caps = IRCService::capabilityWishList().join(QLatin1Char(' '));
    s.handleIncomingData(QStringLiteral(":irc.orbelnet.test CAP * LS :") + caps);
    s.handleIncomingData(QStringLiteral(":irc.orbelnet.test CAP * ACK :") + caps);
    s.handleIncomingData(QStringLiteral(":irc.orbelnet.test 001 ana :Bienvenido"));
    if (!s.isRegistered() || s.currentNick() != QStringLiteral("ana")
        || !std::all_of(IRCService::capabilityWishList().begin(), IRCService::capabilityWishList().end(),
                        [&](const QString& cap) { return s.hasCap(cap); }))
        std::abort();
    s.joinChannel(IRCService::kMainChannel);
    s.joinChannel(QStringLiteral("#ayuda"));
    s.joinChannel(QStringLiteral("#charla"), QStringLiteral("clave"));
    // Two of the three confirmed, as after their JOIN echoes.
    s.handleIncomingData(QStringLiteral(":ana!u@h JOIN #orbelnet"));
    s.handleIncomingData(QStringLiteral(":ana!u@h JOIN #ayuda"));
}

} // namespace fuzz
