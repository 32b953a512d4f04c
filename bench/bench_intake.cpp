// One incoming line, end to end inside the process: a registered engine
// with the root scope's entries live (the conversations entry, the message
// store and the history service) takes tagged channel PRIVMSGs through its
// intake. The engine
// registers for real against a tiny server on loopback (so it has a server
// and saves what arrives), then the lines go straight into its intake.
//
//   BM_ChannelLine/<users>/<pinned>   time per line in a channel of that many
//                                     members, with or without a pinned message
//   BM_RetainedMessageHeap            heap in use per retained message after a
//                                     100,000-line flood (mallinfo2)
//
// Run a Release build: bench_intake --benchmark_counters_tabular=true
#include "config/deployment_settings.h"
#include "immediate_time.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QString kOwnNick = QStringLiteral("medidor");
const QString kCaps = QStringLiteral("message-tags server-time userhost-in-names multi-prefix");

// Just enough of a server to register: it offers kCaps, acknowledges what
// is asked for and welcomes the client after USER. Every IRC host of the
// deployment points at it.
class LoopbackIrcd {
public:
    LoopbackIrcd()
    {
        // The plain IRC port on 127.0.0.1 when free, else on another
        // loopback address.
        for (const char* address : { "127.0.0.1", "127.0.77.1", "127.0.77.2" }) {
            if (_server.listen(QHostAddress(QString::fromLatin1(address)), IRCService::kPlainPort))
                break;
        }
        if (!_server.isListening()) {
            std::fprintf(stderr, "bench_intake: no loopback listener: %s\n", qPrintable(_server.errorString()));
            std::exit(1);
        }
        DeploymentSettings settings;
        for (const char* key : { "irc/alder_host", "irc/birch_host", "irc/cedar_host", "irc/larch_host", "irc/network_host" })
            settings.set(QString::fromLatin1(key), host());
        DeploymentSettings::setInstance(settings);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                socket->setParent(&_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(*socket); });
            }
        });
    }
    QString host() const { return _server.serverAddress().toString(); }

private:
    static void answer(QTcpSocket& socket)
    {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine().trimmed();
            if (line.startsWith("CAP LS"))
                socket.write(":irc.orbelnet.test CAP * LS :" + kCaps.toUtf8() + "\r\n");
            else if (line.startsWith("CAP REQ :"))
                socket.write(":irc.orbelnet.test CAP * ACK :" + line.mid(9) + "\r\n");
            else if (line.startsWith("USER "))
                socket.write(":irc.orbelnet.test 001 " + kOwnNick.toUtf8() + " :Bienvenido\r\n");
        }
    }
    QTcpServer _server;
};

LoopbackIrcd& loopbackIrcd()
{
    static LoopbackIrcd ircd;
    return ircd;
}

// A root scope with the entries a chat screen keeps alive, and a registered
// engine in it.
struct LiveApp {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ImmediateTime time;
    ProviderScope scope { prefs, secrets, time };
    IRCService& engine = scope.read(ircServiceProvider);
    ChannelsNotifier& channels = scope.read(channelsProvider);
    MessagesNotifier& messages = scope.read(messagesProvider);

    LiveApp()
    {
        LoopbackIrcd& ircd = loopbackIrcd();
        bool opened = false;
        engine.connect(ircd.host(), kOwnNick, IRCService::kPlainPort, false, std::nullopt,
                       [&](std::optional<AsyncError> error) { opened = !error; });
        const auto ready = [&] {
            if (!opened || !engine.isRegistered())
                return false;
            for (const QString& cap : kCaps.split(QLatin1Char(' ')))
                if (!engine.hasCap(cap))
                    return false;
            return true;
        };
        QDeadlineTimer deadline(10'000);
        while (!ready() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!ready() || !engine.currentServer()) {
            std::fprintf(stderr, "bench_intake: the engine did not register on %s\n", qPrintable(ircd.host()));
            std::exit(1);
        }
    }

    // Joins `channel` with `users` members (plus us), named with hosts.
    void join(const QString& channel, int users)
    {
        engine.handleIncomingData(QStringLiteral(":%1!u@mi.host JOIN %2").arg(kOwnNick, channel));
        QString names;
        for (int i = 0; i < users; ++i) {
            if (names.size() > 400) {
                engine.handleIncomingData(QStringLiteral(":irc.orbelnet.test 353 %1 = %2 :%3").arg(kOwnNick, channel, names));
                names.clear();
            }
            names += QStringLiteral("%1usuario%2!~u@host%2.example.org ").arg(i % 7 == 0 ? "@" : "").arg(i);
        }
        if (!names.isEmpty())
            engine.handleIncomingData(QStringLiteral(":irc.orbelnet.test 353 %1 = %2 :%3").arg(kOwnNick, channel, names));
        engine.handleIncomingData(QStringLiteral(":irc.orbelnet.test 366 %1 %2 :End of /NAMES list.").arg(kOwnNick, channel));
    }
};

// A 100-character text, as the memory rule measures.
const QString kText = QStringLiteral("un mensaje corriente de una conversación de canal, con sus palabras y "
                                     "su puntuación de siempre!!");

QString privmsg(const QString& channel, int user, qint64 n)
{
    return QStringLiteral("@msgid=srv%1;time=2026-12-14T10:00:00.000Z :usuario%2!~u@host%2.example.org "
                          "PRIVMSG %3 :%4")
        .arg(n)
        .arg(user)
        .arg(channel, kText);
}

void BM_ChannelLine(benchmark::State& state)
{
    const int users = int(state.range(0));
    const bool pinned = state.range(1) != 0;
    LiveApp app;
    const QString channel = QStringLiteral("#medida");
    app.join(channel, users);
    if (pinned) {
        app.engine.handleIncomingData(privmsg(channel, 1, -1));
        app.engine.pinMessage(channel, QStringLiteral("srv-1"), false);
    }
    // The lines are made before timing: the server's bytes are not ours.
    constexpr int kLines = 100'000;
    std::vector<QString> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back(privmsg(channel, i % users, i));
    size_t next = 0;
    for (auto _ : state) {
        app.engine.handleIncomingData(lines[next]);
        if (++next == lines.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["per_line_us"] = benchmark::Counter(double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    state.counters["messages_held"] = double(app.engine.channel(channel)->messages().size());
}
BENCHMARK(BM_ChannelLine)
    ->ArgNames({ "users", "pinned" })
    ->Args({ 10, 0 })
    ->Args({ 1000, 0 })
    ->Args({ 5000, 0 })
    ->Args({ 10, 1 })
    ->Args({ 1000, 1 })
    ->Args({ 5000, 1 })
    ->Iterations(100'000)
    ->Unit(benchmark::kMicrosecond);

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// 100,000 lines into 100 channels of 10 members: every line is retained by
// the engine (1,000 per channel); the message store keeps its own capped
// list. Heap in use per retained engine message.
void BM_RetainedMessageHeap(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<LiveApp>();
        constexpr int kChannels = 100;
        constexpr int kPerChannel = 1000;
        for (int c = 0; c < kChannels; ++c)
            app->join(QStringLiteral("#sala%1").arg(c), 10);
        malloc_trim(0);
        // In use from the heap and from mmap (large blocks bypass the heap).
        const auto inUse = [] {
            const struct mallinfo2 m = mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const size_t before = inUse();
        const qint64 rssBefore = residentBytes();
        state.ResumeTiming();
        qint64 n = 0;
        for (int i = 0; i < kPerChannel; ++i)
            for (int c = 0; c < kChannels; ++c)
                app->engine.handleIncomingData(privmsg(QStringLiteral("#sala%1").arg(c), int(n % 10), n)), ++n;
        state.PauseTiming();
        const size_t after = inUse();
        const qint64 rssAfter = residentBytes();
        qsizetype retained = 0;
        for (const auto& [key, ch] : app->engine.conversations().conversations())
            retained += ch.messages().size();
        state.counters["retained"] = double(retained);
        state.counters["heap_per_message_B"] = double(after - before) / double(retained);
        state.counters["rss_per_message_B"] = double(rssAfter - rssBefore) / double(retained);
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RetainedMessageHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
