// A one-client IRC server on loopback that floods a channel and times how
// fast the client takes it in.
//
//   flood_server [--host 127.0.0.1] [--port P] [--lines N] [--channel C]
//                [--tagged] [--start-on-stdin] [--accept-timeout S] [--timeout S]
//                [--tls-cert FILE --tls-key FILE] [--effects-per-s R]
//
// It accepts one client, lets it register (CAP LS/REQ/END, NICK, USER),
// makes it join the channel (a JOIN of its own nick and the member list,
// whether the client asked or not), then sends N channel PRIVMSGs (with
// msgid and time tags under --tagged) followed by a PING. The client has
// taken in every line once its PONG comes back: TCP keeps the order, and a
// client answers a PING only after the lines before it. Line i carries the
// text "linea <i>: " and then one of a few chat texts of varied length, so
// the last one is "linea <N-1>: ...". With --start-on-stdin
// it reports the join and waits for a line on stdin before the flood (the
// caller starts it once the client shows the channel), still answering the
// client meanwhile. With --tls-cert and --tls-key (PEM) the client must
// speak TLS and is served with that certificate; the timing then includes
// the encryption, as a client of a real network pays it.
//
// With --effects-per-s R the N lines are instead what other people's
// clients send to set off overlays, R a second: pokes (a CTCP PING to the
// client), hugs and coffees aimed at the client in the channel, and bare
// pumpkin actions in the channel, from a few senders in turn, so that both
// the per-sender spacing and the overall quota of the client's gate are
// tried. The PING follows the last of them.
//
// stdout, one JSON object per line:
//   {"event":"listening","port":P}           as soon as it listens
//   {"event":"joined"}                        the client joined (--start-on-stdin)
//   {"event":"done","lines":N,"seconds":S,"lines_per_s":R,"nick":"..."}
// Exit status: 0 done; 2 bad arguments or no listener; 3 no client within
// --accept-timeout; 4 the client did not register and join within the
// bound (it failed to connect, or the TLS handshake failed); 5 no PONG within --timeout (stalled);
// 6 the client closed the connection before its PONG; 7 no start line on
// stdin within --accept-timeout.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMembers = 50;
constexpr int kRegistrationBoundSeconds = 15;
constexpr int kPollSliceMs = 100;
constexpr const char* kServerName = "flood.test";
constexpr const char* kPingToken = "flood-end";

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    long lines = 100'000;
    std::string channel = "#flood";
    bool tagged = false;
    bool startOnStdin = false;
    int acceptTimeoutSeconds = 30;
    int timeoutSeconds = 120;
    std::string tlsCert;
    std::string tlsKey;
    long effectsPerSecond = 0;
};

[[noreturn]] void fail(int status, const std::string& why)
{
    std::fprintf(stderr, "flood_server: %s\n", why.c_str());
    std::exit(status);
}

std::optional<long> number(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < 0)
        return std::nullopt;
    return value;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--tagged") {
            o.tagged = true;
            continue;
        }
        if (arg == "--start-on-stdin") {
            o.startOnStdin = true;
            continue;
        }
        if (i + 1 >= argc)
            fail(2, "missing value after " + std::string(arg));
        const char* value = argv[++i];
        const auto count = [&](long max) {
            const std::optional<long> n = number(value);
            if (!n || *n > max)
                fail(2, "bad value for " + std::string(arg) + ": " + value);
            return *n;
        };
        if (arg == "--host")
            o.host = value;
        else if (arg == "--port")
            o.port = int(count(65535));
        else if (arg == "--lines")
            o.lines = count(100'000'000);
        else if (arg == "--accept-timeout")
            o.acceptTimeoutSeconds = int(count(3600));
        else if (arg == "--timeout")
            o.timeoutSeconds = int(count(3600));
        else if (arg == "--tls-cert")
            o.tlsCert = value;
        else if (arg == "--tls-key")
            o.tlsKey = value;
        else if (arg == "--effects-per-s")
            o.effectsPerSecond = count(1000);
        else if (arg == "--channel") {
            o.channel = value;
            // The name goes into lines as it is: one word, no line breaks.
            if (o.channel.size() < 2 || o.channel[0] != '#' || o.channel.find_first_of(" ,\r\n\a") != std::string::npos)
                fail(2, "bad channel name: " + o.channel);
        } else
            fail(2, "unknown option " + std::string(arg));
    }
    if (o.tlsCert.empty() != o.tlsKey.empty())
        fail(2, "--tls-cert and --tls-key go together");
    return o;
}

// Chat lines of varied length and make-up, as a busy channel carries: short
// replies, ordinary sentences, links, colour codes, accents and emoji, and
// the odd long paragraph; each begins with "linea <i>:".
std::string lineText(long i)
{
    static const char* const kBodies[] = {
        "jaja",
        "un mensaje corriente de una conversacion de canal, con sus palabras",
        "mirad esto https://example.org/noticias/2026/12/articulo-largo?id=42 que interesante",
        "\x03"
        "04rojo\x03 y \x02negrita\x02 en la misma linea",
        "¿alguien sabe cómo se configura el cliente? gracias de antemano 🙂",
        "ok",
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
        "ex ea commodo consequat.",
        "medidor: te respondo a ti, ¿lo ves?",
    };
    constexpr long kCount = long(sizeof kBodies / sizeof *kBodies);
    // A stride prime to kCount, so neighbouring lines differ.
    return "linea " + std::to_string(i) + ": " + kBodies[(i * 5) % kCount];
}

// The "time" tag of line i: a second apart every few lines, so that the
// stamps cross minutes and hours over a long flood.
std::string lineTime(long i)
{
    const long ms = i * 137;
    const long seconds = 10 * 3600 + ms / 1000;
    char out[40];
    std::snprintf(out, sizeof out, "2026-12-14T%02ld:%02ld:%02ld.%03ldZ", (seconds / 3600) % 24, (seconds / 60) % 60,
                  seconds % 60, ms % 1000);
    return out;
}

std::string member(long i)
{
    return "usuario" + std::to_string(i % kMembers);
}

std::string floodLines(const Options& o)
{
    std::string out;
    out.reserve(size_t(o.lines) * 200);
    for (long i = 0; i < o.lines; ++i) {
        const std::string nick = member(i);
        if (o.tagged)
            out += "@msgid=flood" + std::to_string(i) + ";time=" + lineTime(i) + " ";
        out += ":" + nick + "!~u@" + nick + ".example.org PRIVMSG " + o.channel + " :" + lineText(i) + "\r\n";
    }
    return out;
}

// Line i of an effects flood for `nick`: the senders take turns, and each
// goes through every kind.
std::string effectLine(const Options& o, const std::string& nick, long i)
{
    constexpr long kSenders = 8;
    // In UTF-8: hug, coffee, pumpkin.
    constexpr const char* kHug = "\xF0\x9F\xA4\x97";
    constexpr const char* kCoffee = "\xE2\x98\x95";
    constexpr const char* kPumpkin = "\xF0\x9F\x8E\x83";
    const std::string sender = "usuario" + std::to_string(i % kSenders);
    const std::string from = ":" + sender + "!~u@" + sender + ".example.org PRIVMSG ";
    const std::string action = from + o.channel + " :\x01" + "ACTION ";
    switch ((i / kSenders) % 4) {
    case 0:
        return from + nick + " :\x01" + "PING " + std::to_string(1765939200 + i) + "\x01\r\n";
    case 1:
        return action + kHug + " " + nick + "\x01\r\n";
    case 2:
        return action + kCoffee + " " + nick + "\x01\r\n";
    default:
        return action + kPumpkin + "\x01\r\n";
    }
}

std::string tlsErrors()
{
    std::string out;
    for (unsigned long e; (e = ERR_get_error()) != 0;) {
        char text[256];
        ERR_error_string_n(e, text, sizeof text);
        out += (out.empty() ? "" : "; ") + std::string(text);
    }
    return out.empty() ? "no detail" : out;
}

// The server side of TLS: the certificate and key the caller made for the run.
SSL_CTX* tlsContext(const Options& o)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        fail(2, "TLS: " + tlsErrors());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context, o.tlsCert.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(context, o.tlsKey.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(context) != 1)
        fail(2, "TLS: cannot use " + o.tlsCert + " and " + o.tlsKey + ": " + tlsErrors());
    // Partial writes from a buffer that may move as the flood is queued.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return context;
}

class Connection {
public:
    explicit Connection(int fd)
        : _fd(fd)
    {
    }
    ~Connection()
    {
        if (_ssl) {
            SSL_shutdown(_ssl);
            SSL_free(_ssl);
        }
        ::close(_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The TLS handshake on a non-blocking socket, bounded; the error when
    // it fails (the client refused the certificate, or spoke plain text).
    std::optional<std::string> startTls(SSL_CTX* context, Clock::time_point deadline)
    {
        ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
        _ssl = SSL_new(context);
        if (!_ssl || SSL_set_fd(_ssl, _fd) != 1)
            return "TLS: " + tlsErrors();
        for (;;) {
            const int r = SSL_accept(_ssl);
            if (r == 1)
                return std::nullopt;
            const int error = SSL_get_error(_ssl, r);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return "TLS handshake failed: " + tlsErrors();
            if (Clock::now() > deadline)
                return std::string("TLS handshake not finished in time");
            pollfd p { _fd, short(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0 };
            ::poll(&p, 1, kPollSliceMs);
        }
    }

    void queue(const std::string& bytes) { _out.append(bytes); }
    bool pendingOutput() const { return _sent < _out.size(); }

    // Waits at most `ms` for input or room to write, moves bytes, and hands
    // every complete input line to `onLine`. False once the peer closed.
    template <typename F>
    bool pump(int ms, F&& onLine)
    {
        const bool open = _ssl ? pumpTls(ms) : pumpPlain(ms);
        size_t start = 0;
        for (size_t nl; (nl = _in.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = _in.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            onLine(line);
        }
        _in.erase(0, start);
        return open;
    }

private:
    void sent(size_t n)
    {
        _sent += n;
        if (_sent == _out.size()) {
            _out.clear();
            _sent = 0;
        }
    }

    bool pumpPlain(int ms)
    {
        pollfd p { _fd, short(POLLIN | (pendingOutput() ? POLLOUT : 0)), 0 };
        if (::poll(&p, 1, ms) < 0)
            return errno == EINTR;
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(_fd, _out.data() + _sent, _out.size() - _sent, MSG_NOSIGNAL);
            if (n > 0)
                sent(size_t(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (n > 0)
                _in.append(buffer, size_t(n));
        }
        return true;
    }

    // Non-blocking: OpenSSL says what it waits for. Input already decrypted
    // and buffered inside OpenSSL is not seen by poll(), so reads go on
    // until it asks for more.
    bool pumpTls(int ms)
    {
        short events = POLLIN;
        if (pendingOutput())
            events |= _writeWantsRead ? 0 : POLLOUT;
        pollfd p { _fd, events, 0 };
        if (SSL_pending(_ssl) == 0 && ::poll(&p, 1, ms) < 0)
            return errno == EINTR;
        if (pendingOutput()) {
            _writeWantsRead = false;
            const int n = SSL_write(_ssl, _out.data() + _sent, int(std::min<size_t>(_out.size() - _sent, 1 << 30)));
            if (n > 0)
                sent(size_t(n));
            else {
                const int error = SSL_get_error(_ssl, n);
                if (error == SSL_ERROR_WANT_READ)
                    _writeWantsRead = true;
                else if (error != SSL_ERROR_WANT_WRITE)
                    return false;
            }
        }
        for (;;) {
            char buffer[16384];
            const int n = SSL_read(_ssl, buffer, int(sizeof buffer));
            if (n > 0) {
                _in.append(buffer, size_t(n));
                continue;
            }
            const int error = SSL_get_error(_ssl, n);
            return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
        }
    }

    int _fd;
    SSL* _ssl = nullptr;
    bool _writeWantsRead = false;
    std::string _out;
    size_t _sent = 0;
    std::string _in;
};

std::string word(const std::string& line, size_t index)
{
    std::istringstream in(line);
    std::string w;
    for (size_t i = 0; i <= index; ++i)
        if (!(in >> w))
            return {};
    return w;
}

std::string trailing(const std::string& line)
{
    const size_t colon = line.find(" :");
    return colon == std::string::npos ? word(line, 1) : line.substr(colon + 2);
}

// Registration and the join: what a client needs before the flood.
struct Registration {
    const Options& options;
    Connection& connection;
    std::string nick;
    bool user = false;
    bool capOpen = false;
    bool joined = false;

    std::string prefix() const { return std::string(":") + kServerName + " "; }

    void onLine(const std::string& line)
    {
        const std::string command = word(line, 0);
        if (command == "CAP") {
            const std::string sub = word(line, 1);
            const std::set<std::string> offered = options.tagged
                ? std::set<std::string> { "message-tags", "server-time" }
                : std::set<std::string> {};
            if (sub == "LS") {
                capOpen = true;
                std::string list;
                for (const std::string& cap : offered)
                    list += (list.empty() ? "" : " ") + cap;
                connection.queue(prefix() + "CAP * LS :" + list + "\r\n");
            } else if (sub == "REQ") {
                const std::string asked = trailing(line);
                std::istringstream in(asked);
                bool all = true;
                for (std::string cap; in >> cap;)
                    all = all && offered.count(cap);
                connection.queue(prefix() + "CAP * " + (all ? "ACK" : "NAK") + " :" + asked + "\r\n");
            } else if (sub == "END")
                capOpen = false;
        } else if (command == "NICK")
            nick = trailing(line);
        else if (command == "USER")
            user = true;
        else if (command == "PING")
            connection.queue(prefix() + "PONG " + kServerName + " :" + trailing(line) + "\r\n");
        if (!joined && user && !nick.empty() && !capOpen)
            welcomeAndJoin();
    }

    void welcomeAndJoin()
    {
        const std::string p = prefix();
        const std::string& c = options.channel;
        std::string out = p + "001 " + nick + " :Bienvenido a la red de prueba " + nick + "\r\n";
        out += p + "002 " + nick + " :Your host is " + kServerName + "\r\n";
        out += p + "003 " + nick + " :This server was created today\r\n";
        out += p + "004 " + nick + " " + kServerName + " flood-1 io ov\r\n";
        out += p + "005 " + nick + " CHANTYPES=# PREFIX=(ov)@+ CHANMODES=b,k,l,imnst NETWORK=Flood CASEMAPPING=rfc1459 "
                                   ":are supported by this server\r\n";
        out += p + "422 " + nick + " :MOTD File is missing\r\n";
        out += ":" + nick + "!~" + nick + "@127.0.0.1 JOIN " + c + "\r\n";
        out += p + "332 " + nick + " " + c + " :Canal de prueba\r\n";
        std::string names = nick;
        for (int i = 0; i < kMembers; ++i)
            names += " " + member(i);
        out += p + "353 " + nick + " = " + c + " :" + names + "\r\n";
        out += p + "366 " + nick + " " + c + " :End of /NAMES list.\r\n";
        connection.queue(out);
        joined = true;
    }
};

int listenOn(const Options& o)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        fail(2, std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(o.port));
    if (::inet_pton(AF_INET, o.host.c_str(), &address.sin_addr) != 1)
        fail(2, "not an IPv4 address: " + o.host);
    // Loopback only: the flood is not for other machines.
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127)
        fail(2, "not a loopback address: " + o.host);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 1) < 0)
        fail(2, "cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + std::strerror(errno));
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("{\"event\":\"listening\",\"port\":%d}\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return fd;
}

int acceptOne(int listener, int timeoutSeconds)
{
    pollfd p { listener, POLLIN, 0 };
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (Clock::now() < deadline) {
        if (::poll(&p, 1, kPollSliceMs) > 0) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0)
                return fd;
        }
    }
    fail(3, "no client connected within " + std::to_string(timeoutSeconds) + " s");
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const Options options = parseOptions(argc, argv);
    const std::string flood = options.effectsPerSecond ? std::string() : floodLines(options);
    const int listener = listenOn(options);
    const int fd = acceptOne(listener, options.acceptTimeoutSeconds);
    ::close(listener);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Connection connection(fd);
    if (!options.tlsCert.empty()) {
        SSL_CTX* context = tlsContext(options);
        const auto handshakeDeadline = Clock::now() + std::chrono::seconds(kRegistrationBoundSeconds);
        if (const std::optional<std::string> error = connection.startTls(context, handshakeDeadline))
            fail(4, *error);
        SSL_CTX_free(context);
    }

    Registration registration { options, connection, {}, false, false, false };
    const auto registrationDeadline = Clock::now() + std::chrono::seconds(kRegistrationBoundSeconds);
    while (!registration.joined || connection.pendingOutput()) {
        if (Clock::now() > registrationDeadline)
            fail(4, "the client did not register within " + std::to_string(kRegistrationBoundSeconds) + " s");
        if (!connection.pump(kPollSliceMs, [&](const std::string& line) { registration.onLine(line); }))
            fail(4, "the client closed the connection before registering");
    }

    if (options.startOnStdin) {
        std::printf("{\"event\":\"joined\"}\n");
        std::fflush(stdout);
        const auto startDeadline = Clock::now() + std::chrono::seconds(options.acceptTimeoutSeconds);
        for (;;) {
            if (Clock::now() > startDeadline)
                fail(7, "no start line on stdin within " + std::to_string(options.acceptTimeoutSeconds) + " s");
            pollfd in { STDIN_FILENO, POLLIN, 0 };
            if (::poll(&in, 1, 0) > 0) {
                char ch = 0;
                const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
                if (n <= 0)
                    fail(7, "stdin closed before the start line");
                if (ch == '\n')
                    break;
                continue;
            }
            if (!connection.pump(10, [&](const std::string& line) { registration.onLine(line); }))
                fail(4, "the client closed the connection before the flood");
        }
    }

    // The flood: timed from its first byte to the PONG.
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(options.timeoutSeconds);
    if (options.effectsPerSecond) {
        // Paced: line i goes out i/R seconds after the start.
        for (long i = 0; i < options.lines; ++i) {
            const auto due = start + std::chrono::microseconds(i * 1'000'000 / options.effectsPerSecond);
            for (auto now = Clock::now(); now < due; now = Clock::now()) {
                if (now > deadline)
                    fail(5, "stalled: the effects flood went past " + std::to_string(options.timeoutSeconds) + " s");
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
                if (!connection.pump(int(std::clamp<long long>(left, 1, kPollSliceMs)),
                                     [&](const std::string& line) { registration.onLine(line); }))
                    fail(6, "the client closed the connection during the flood");
            }
            connection.queue(effectLine(options, registration.nick, i));
        }
    } else {
        connection.queue(flood);
    }
    connection.queue(std::string("PING :") + kPingToken + "\r\n");
    bool ponged = false;
    while (!ponged) {
        if (Clock::now() > deadline)
            fail(5, "stalled: no PONG " + std::to_string(options.timeoutSeconds) + " s after the flood began");
        const bool open = connection.pump(kPollSliceMs, [&](const std::string& line) {
            if (word(line, 0) == "PONG" && line.find(kPingToken) != std::string::npos)
                ponged = true;
            else
                registration.onLine(line);
        });
        if (!open && !ponged)
            fail(6, "the client closed the connection during the flood");
    }
    const double seconds = secondsSince(start);
    std::string nick = registration.nick;
    for (char& ch : nick)
        if (ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
            ch = '?';
    std::printf("{\"event\":\"done\",\"lines\":%ld,\"seconds\":%.6f,\"lines_per_s\":%.1f,\"nick\":\"%s\"}\n", options.lines,
                seconds, double(options.lines) / seconds, nick.c_str());
    std::fflush(stdout);
    connection.queue("ERROR :Closing link (flood done)\r\n");
    for (int i = 0; i < 10 && connection.pendingOutput(); ++i)
        connection.pump(kPollSliceMs, [](const std::string&) {});
    return 0;
}
