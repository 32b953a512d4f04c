// libcommuni's side of the parse and memory comparison (scripts/bench).
//
//   bench_communi parse [--seconds S]   lines/s of IrcMessage::fromData on
//                                       each sample of parse_samples.h,
//                                       reading command, nick, msgid tag,
//                                       the time stamp and the last parameter
//   bench_communi memory [--lines N]    resident bytes per retained message:
//                                       N tagged channel PRIVMSGs with a
//                                       100-character text, parsed and kept
//
// One JSON object per line on stdout.
#include "parse_samples.h"

#include <IrcConnection>
#include <IrcMessage>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes the second field of /proc/self/statm, the resident pages, at 4096 bytes each: 2,500 pages
// give 10,240,000. A file that does not open or has too few fields gives 0.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

// Volatile, so the compiler must carry out each addition and cannot drop the field reads that feed
// it.
volatile int sink = 0;

// Both modes read the same fields through here, so the memory figure also includes whatever a
// message holds on to once it has been read.
void consume(IrcMessage* message)
{
    sink += message->command().size() + message->nick().size() + message->tag(QStringLiteral("msgid")).toString().size();
    sink += message->timeStamp().isValid();
    const QStringList params = message->parameters();
    // last() must not be called on an empty list, and a command may come without parameters.
    if (!params.isEmpty())
        sink += params.last().size();
}

int parse(double seconds)
{
    IrcConnection connection;
    for (int kind = 0; kind < parse_samples::kCount; ++kind) {
        // Converted before the timer starts, so the rate leaves out the copy from std::string.
        QList<QByteArray> lines;
        for (const std::string& line : parse_samples::lines(kind))
            lines << QByteArray::fromStdString(line);
        QElapsedTimer timer;
        timer.start();
        long count = 0;
        // Batches of lines between looks at the clock, bounded by time.
        while (timer.nsecsElapsed() < qint64(seconds * 1e9)) {
            // The clock is read once per 1,000 lines to keep its cost out of the rate. A run may
            // overshoot by one batch, so the rate divides by the measured time, not by the time
            // asked for.
            for (int i = 0; i < 1000; ++i) {
                IrcMessage* message = IrcMessage::fromData(lines[int(count % lines.size())], &connection);
                consume(message);
                delete message;
                ++count;
            }
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        std::printf("{\"name\":\"parse/%s\",\"lines_per_s\":%.1f}\n", parse_samples::name(kind), double(count) / elapsed);
    }
    return 0;
}

int memory(long lines)
{
    IrcConnection connection;
    const std::string text = parse_samples::padded("un mensaje corriente de una conversacion de canal", 100);
    QList<IrcMessage*> kept;
    kept.reserve(int(lines));
    // Hands free heap pages back first; otherwise new messages could fill pages already counted as
    // resident and look cheaper.
    malloc_trim(0);
    const long before = residentBytes();
    for (long i = 0; i < lines; ++i) {
        // Message 123 gets msgid srv123, usuario3 and #sala23: ids are unique, while nicks repeat
        // every 10 lines and channels every 100.
        const std::string line = "@msgid=srv" + std::to_string(i) + ";time=2026-12-14T10:00:00.000Z :usuario"
            + std::to_string(i % 10) + "!~u@host" + std::to_string(i % 10) + ".example.org PRIVMSG #sala"
            + std::to_string(i % 100) + " :" + text;
        IrcMessage* message = IrcMessage::fromData(QByteArray::fromStdString(line), &connection);
        consume(message);
        kept << message;
    }
    // Must come before qDeleteAll, while every message is still alive.
    const long after = residentBytes();
    std::printf("{\"name\":\"memory\",\"messages\":%ld,\"bytes_per_message\":%.1f}\n", lines,
                double(after - before) / double(lines));
    qDeleteAll(kept);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    double seconds = 0.5;
    long lines = 100000;
    // Options are read as name and value pairs; a last name without a value is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lines"))
            lines = std::atol(argv[i + 1]);
    }
    // Text that is not a number becomes 0 and ends at the usage message.
    if (mode == "parse" && seconds > 0 && seconds <= 60)
        return parse(seconds);
    if (mode == "memory" && lines > 0 && lines <= 10000000)
        return memory(lines);
    std::fprintf(stderr, "usage: bench_communi parse [--seconds S] | memory [--lines N]\n");
    return 2;
}
