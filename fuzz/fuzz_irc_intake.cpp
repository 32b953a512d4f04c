// Fuzz target for what a server can send us: the line parser over arbitrary
// bytes, then the engine's intake and dispatch with the input taken as the
// server's lines, followed by the timers those lines armed.
//
// The engine runs without a socket: whatever it writes goes nowhere, which is
// all the intake needs. Each input gets a fresh engine and clock so a crash
// reproduces from its input alone.

#include "models/irc_message.h"
#include "services/irc/irc_line_parser.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Keeps reads of parsed text from being optimised away, so the sanitizers
// see every byte the accessors hand out.
volatile size_t gSink = 0;

void touch(QStringView v)
{
    size_t h = size_t(v.size());
    for (QChar c : v)
        h = h * 31 + c.unicode();
    gSink = gSink + h;
}

void touch(const QString& s)
{
    touch(QStringView(s));
}

void touch(const std::optional<QStringView>& v)
{
    if (v)
        touch(*v);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Every non-empty view an IrcLine hands out points into its one decoded
// string.
void checkInside(const IrcLine& l, QStringView v)
{
    if (v.isEmpty())
        return;
    const QChar* begin = l.raw().constData();
    const QChar* end = begin + l.raw().size();
    check(v.data() >= begin && v.data() + v.size() <= end);
}

void checkInside(const IrcLine& l, const std::optional<QStringView>& v)
{
    if (v)
        checkInside(l, *v);
}

void exerciseLine(const IrcLine& l)
{
    const IrcLine::Status status = l.status();
    check(l.isValid() == (status == IrcLine::Status::Ok));
    touch(l.raw());
    touch(l.line());
    checkInside(l, l.line());

    gSink = gSink + l.hasTagBlock();
    for (qsizetype i = 0; i < l.tagCount(); ++i) {
        const IrcTag t = l.tagAt(i);
        touch(t.key);
        touch(t.value);
        checkInside(l, t.key);
        checkInside(l, t.value);
        check(l.hasTag(t.key));
        touch(l.tag(t.key));
        touch(l.tagString(t.key));
        if (t.value)
            touch(unescapeTagValue(*t.value));
    }
    for (const char16_t* key : { u"time", u"msgid", u"batch", u"+draft/reply", u"" }) {
        gSink = gSink + l.hasTag(QStringView(key));
        touch(l.tag(QStringView(key)));
        touch(l.tagString(QStringView(key)));
    }

    for (QStringView part : { l.prefix(), l.nick() }) {
        touch(part);
        checkInside(l, part);
    }
    touch(l.user());
    touch(l.host());
    checkInside(l, l.user());
    checkInside(l, l.host());

    touch(l.command());
    checkInside(l, l.command());
    gSink = gSink + l.isCommand(QLatin1StringView("PRIVMSG"));
    if (l.isValid())
        check(!l.command().isEmpty());

    const qsizetype count = l.paramCount();
    check(count >= 0);
    const QStringList params = l.params();
    check(params.size() == count);
    for (qsizetype i = -1; i <= count; ++i) {
        const QStringView p = l.param(i);
        touch(p);
        checkInside(l, p);
        if (i >= 0 && i < count)
            check(p == params.at(i));
        touch(l.restFrom(i < 0 ? 0 : i));
    }
    touch(l.restFrom(count + 1));
    touch(l.textAfterTarget());
    touch(l.trailing());
    checkInside(l, l.textAfterTarget());
    checkInside(l, l.trailing());

    if (const auto reply = l.pingReply())
        touch(*reply);
    gSink = gSink + l.isPong();
    touch(l.pongToken());
    checkInside(l, l.pongToken());

    // Copies share the text and must give the same views.
    const IrcLine copy = l;
    check(copy.status() == status && copy.command() == l.command() && copy.paramCount() == count);
}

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
            check(++firings < 1'000'000);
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

void touchMessage(const IRCMessage& m)
{
    touch(m.nick());
    touch(m.channel());
    touch(m.message());
    touch(m.toString());
}

// The engine after a plausible registration, told through its intake: the
// capabilities we ask for offered and all acknowledged, welcomed as "ana",
// three conversations open. Without a socket the engine has no current
// server (pins are neither stored nor read back).
void prepareRegistered(IRCService& s)
{
    const QString caps = IRCService::capabilityWishList().join(QLatin1Char(' '));
    s._handleData(QStringLiteral(":irc.orbelnet.test CAP * LS :") + caps);
    s._handleData(QStringLiteral(":irc.orbelnet.test CAP * ACK :") + caps);
    s._handleData(QStringLiteral(":irc.orbelnet.test 001 ana :Bienvenido"));
    check(s.isRegistered() && s.currentNick() == QStringLiteral("ana")
          && std::all_of(IRCService::capabilityWishList().begin(), IRCService::capabilityWishList().end(),
                         [&](const QString& cap) { return s.hasCap(cap); }));
    s.joinChannel(IRCService::kMainChannel);
    s.joinChannel(QStringLiteral("#ayuda"));
    s.joinChannel(QStringLiteral("#charla"), QStringLiteral("clave"));
    // Two of the three confirmed, as after their JOIN echoes.
    s._handleData(QStringLiteral(":ana!u@h JOIN #orbelnet"));
    s._handleData(QStringLiteral(":ana!u@h JOIN #ayuda"));
}

void runEngine(const uint8_t* data, size_t size)
{
    FuzzClock clock;
    {
        IRCService engine(clock);
        engine.addDebugLogListener([](const QString& l) { touch(l); });
        engine.addMessageListener([](const IRCMessage& m) { touchMessage(m); });
        engine.addChathistoryListener([](const QString& target, const QList<IRCMessage>& page) {
            touch(target);
            for (const IRCMessage& m : page)
                touchMessage(m);
        });
        engine.addWhoisListener([](const WhoisInfo&) {});
        prepareRegistered(engine);
        clock.advance(0);

        const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        for (QByteArrayView line : input.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            engine._handleData(QString::fromUtf8(line));
            // A server dribbles its lines.
            clock.advance(100);
        }

        // The timers those lines armed: confirmations, refreshes, expiries.
        for (qint64 step : { 1'000, 5'000, 60'000, 600'000 })
            clock.advance(step);
    }
    // Anything the engine left for the event loop to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Engine diagnostics would only slow the run down.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const IrcLine fromBytes = parseIrcLine(bytes);
    exerciseLine(fromBytes);
    // The decoded-text entry point parses the same way.
    const IrcLine fromText = parseIrcLine(QString::fromUtf8(bytes));
    exerciseLine(fromText);
    check(fromText.status() == fromBytes.status() && fromText.paramCount() == fromBytes.paramCount());

    runEngine(data, size);
    return 0;
}
