// Received-line throughput: splitting the byte stream and parsing each line.
#include "services/irc/irc_line_parser.h"
#include "services/irc/irc_line_splitter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

namespace {

const QList<QByteArray>& sampleLines()
{
    static const QList<QByteArray> lines {
        "@time=2026-01-01T00:00:00.000Z;msgid=abc123 :nick!user@host PRIVMSG #chan :hello there, this is a typical line",
        "@time=2026-01-01T00:00:01.000Z;msgid=abc124;account=someone :other!~u@cloak-1234.example.net PRIVMSG #chan :\xc2\xbf"
        "qu\xc3\xa9 tal? \xf0\x9f\x98\x80",
        ":irc.orbelnet.example 353 me = #chan :@alice +bob carol dave eve frank",
        "@time=2026-01-01T00:00:02.000Z :nick!user@host JOIN #chan * :Real Name",
        "@+draft/reply-msgid=abc\\:123;+typing=active :nick!user@host TAGMSG #chan",
        "PING :irc.orbelnet.example",
    };
    return lines;
}

void BM_ParseTypicalTaggedLine(benchmark::State& state)
{
    const QByteArray line = sampleLines().front();
    for (auto _ : state) {
        IrcLine parsed = parseIrcLine(line);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_ParseTypicalTaggedLine);

void BM_ParseMixedLines(benchmark::State& state)
{
    const QList<QByteArray>& lines = sampleLines();
    qsizetype i = 0;
    for (auto _ : state) {
        IrcLine parsed = parseIrcLine(lines[i]);
        benchmark::DoNotOptimize(parsed);
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseMixedLines);

// The whole intake of a 16 KiB socket read: split, then parse every line
// and read the fields a chat-line handler reads.
void BM_SplitAndParseStream(benchmark::State& state)
{
    QByteArray stream;
    qint64 lineCount = 0;
    while (stream.size() < 16 * 1024) {
        for (const QByteArray& l : sampleLines()) {
            stream += l + "\r\n";
            ++lineCount;
        }
    }
    IrcLineSplitter splitter;
    for (auto _ : state) {
        splitter.append(stream);
        QByteArrayView line;
        while (splitter.nextLine(line)) {
            const IrcLine parsed = parseIrcLine(line);
            benchmark::DoNotOptimize(parsed.command());
            benchmark::DoNotOptimize(parsed.nick());
            benchmark::DoNotOptimize(parsed.tag(u"msgid"));
            benchmark::DoNotOptimize(parsed.textAfterTarget());
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_SplitAndParseStream);

} // namespace

BENCHMARK_MAIN();
