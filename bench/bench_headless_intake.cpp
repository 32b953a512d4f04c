// The engine without a window, as the application runs it (the root scope's
// conversations entry, the message store, the history service and the
// connection debug log, which the chat screen keeps on, on the system clock),
// connected over loopback to a flood server, which does the timing.
//
//   bench_headless_intake --host H --port P --channel C [--expect-last TEXT]
//                         [--timeout-ms MS] [--without-debug-log]
//                         [--tls --ca-file FILE]
//
// --without-debug-log leaves the connection log out, for the cost it adds.
// --tls connects over TLS, as the application does by default; the server's
// certificate is checked as the application checks it, with FILE (the run's
// own certificate) as the deployment's extra CA bundle.
// It connects as "medidor", stays until the server closes the connection
// (after the PONG that ends the flood) or the bound passes, then prints one
// JSON object: {"registered":bool,"messages_seen":n,"last_seen":bool}, n
// being the channel messages the engine announced.
// Exit status 0 only when it registered and, with --expect-last, the
// channel's newest message holds TEXT (the last flood line arrived).
#include "config/deployment_settings.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace {

const QString kOwnNick = QStringLiteral("medidor");
constexpr qint64 kDefaultTimeoutMs = 180'000;
constexpr int kEventSliceMs = 50;

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("server address"), QStringLiteral("H"),
                                        QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("P"));
    const QCommandLineOption channelOption(QStringLiteral("channel"), QStringLiteral("flooded channel"), QStringLiteral("C"),
                                           QStringLiteral("#flood"));
    const QCommandLineOption expectOption(QStringLiteral("expect-last"), QStringLiteral("text of the last line"),
                                          QStringLiteral("TEXT"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout-ms"), QStringLiteral("bound"), QStringLiteral("MS"),
                                           QString::number(kDefaultTimeoutMs));
    const QCommandLineOption withoutLogOption(QStringLiteral("without-debug-log"),
                                              QStringLiteral("leave the connection debug log out"));
    const QCommandLineOption tlsOption(QStringLiteral("tls"), QStringLiteral("connect over TLS"));
    const QCommandLineOption caOption(QStringLiteral("ca-file"), QStringLiteral("extra CA bundle (PEM)"),
                                      QStringLiteral("FILE"));
    parser.addOptions({ hostOption, portOption, channelOption, expectOption, timeoutOption, withoutLogOption, tlsOption,
                        caOption });
    parser.process(app);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool timeoutOk = false;
    const qint64 timeoutMs = parser.value(timeoutOption).toLongLong(&timeoutOk);
    if (!portOk || port == 0 || port > 65535 || !timeoutOk || timeoutMs <= 0) {
        std::fprintf(stderr, "bench_headless_intake: --port 1..65535 and a positive --timeout-ms are needed\n");
        return 2;
    }
    const QString host = parser.value(hostOption);

    // Every IRC host of the deployment points at the flood server.
    DeploymentSettings settings;
    for (const char* key : { "irc/alder_host", "irc/birch_host", "irc/cedar_host", "irc/larch_host", "irc/network_host" })
        settings.set(QString::fromLatin1(key), host);
    const bool tls = parser.isSet(tlsOption);
    if (tls
        && (parser.value(caOption).isEmpty() || !settings.set(QStringLiteral("tls/extra_ca_bundle"), parser.value(caOption)))) {
        std::fprintf(stderr, "bench_headless_intake: --tls needs --ca-file with a readable PEM file\n");
        return 2;
    }
    DeploymentSettings::setInstance(settings);

    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ProviderScope scope { prefs, secrets, TimeSource::system() };
    IRCService& engine = scope.read(ircServiceProvider);
    scope.read(channelsProvider);
    scope.read(messagesProvider);
    if (!parser.isSet(withoutLogOption))
        scope.read(debugLogProvider);

    // Counted as the lines arrive: the engine lets go of its conversations
    // once disconnected.
    const QString channelKey = IRCService::normalizeChannelName(parser.value(channelOption));
    bool registered = false;
    bool closed = false;
    qsizetype seen = 0;
    // The newest channel message is kept as it came (a shared copy) and
    // decoded once at the end: the application's own readers do the work
    // per line, and the harness adds none of its own to the figure.
    std::optional<IRCMessage> last;
    engine.addMessageListener(
        [&](const IRCMessage& message) {
            if (message.channel() == channelKey) {
                last = message;
                ++seen;
            }
        },
        &app);
    engine.addDisconnectionListener(
        [&] { closed = true; },
        &app);
    engine.connect(host, kOwnNick, quint16(port), tls, std::nullopt, [](std::optional<AsyncError>) {});
    engine.waitForRegistration([&](std::optional<AsyncError> error) { registered = !error; });
    QDeadlineTimer deadline(timeoutMs);
    while (!closed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, kEventSliceMs);

    const bool lastSeen = parser.isSet(expectOption) && last && last->message().contains(parser.value(expectOption));
    std::printf("{\"registered\":%s,\"messages_seen\":%lld,\"last_seen\":%s}\n", registered ? "true" : "false",
                static_cast<long long>(seen), lastSeen ? "true" : "false");
    if (!closed)
        std::fprintf(stderr, "bench_headless_intake: the server did not close the connection within %lld ms\n",
                     static_cast<long long>(timeoutMs));
    return registered && (lastSeen || !parser.isSet(expectOption)) ? 0 : 1;
}
