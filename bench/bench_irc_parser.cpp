// Received-line throughput: splitting the byte stream and parsing each line.
//
//   BM_ParseSample/<kind>   our parser on the comparison's samples
//                           (parse_samples.h), reading the fields a chat-line
//                           handler reads and the time tag as the engine
//                           stamps a message with it; items/s is lines/s
//   BM_SplitFloor/<kind>    the zero-copy string_view split of the same lines
#include "parse_samples.h"
#include "services/irc/irc_line_parser.h"
#include "services/irc/irc_line_splitter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

namespace {

// Order matters to one caller: BM_ParseTypicalTaggedLine takes front(), so the first entry has to
// stay a tagged PRIVMSG. The others cover a multi-byte UTF-8 text, a names reply, a JOIN with
// extra parameters, a tag value with an escape (\: stands for a semicolon) and a line with neither
// tags nor prefix.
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

// Times parseIrcLine alone: no accessor is called, so any work an accessor does on demand stays
// out of this figure.
void BM_ParseTypicalTaggedLine(benchmark::State& state)
{
    const QByteArray line = sampleLines().front();
    for (auto _ : state) {
        IrcLine parsed = parseIrcLine(line);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
    // The line's 110 bytes, without the CR LF that BM_SplitAndParseStream does count.
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_ParseTypicalTaggedLine);

// Cycles through the samples one per iteration, so the rate is an average over the mix and shifts
// when a sample is added or removed.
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
    // Whole passes over the samples are added until the size is reached, so the stream ends on a
    // complete line and nothing is carried over to the next iteration. One pass is 484 bytes with
    // line ends, so 34 passes give 16,456 bytes and 204 lines.
    while (stream.size() < 16 * 1024) {
        for (const QByteArray& l : sampleLines()) {
            stream += l + "\r\n";
            ++lineCount;
        }
    }
    // One splitter serves all iterations, as on a long-lived connection; the inner loop drains it
    // before the next append.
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
    // An iteration handles the whole stream, hence the factor: items are lines, not reads.
    state.SetItemsProcessed(state.iterations() * lineCount);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_SplitAndParseStream);

// Copies the samples into the byte type the parser is given, ahead of the timed loop.
QList<QByteArray> sampleBytes(int kind)
{
    QList<QByteArray> out;
    for (const std::string& line : parse_samples::lines(kind))
        out << QByteArray::fromStdString(line);
    return out;
}

void BM_ParseSample(benchmark::State& state)
{
    const QList<QByteArray> lines = sampleBytes(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        const IrcLine parsed = parseIrcLine(lines[i]);
        benchmark::DoNotOptimize(parsed.command());
        benchmark::DoNotOptimize(parsed.nick());
        benchmark::DoNotOptimize(parsed.tag(u"msgid"));
        benchmark::DoNotOptimize(parsed.trailing());
        benchmark::DoNotOptimize(serverTimeMs(parsed));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(parse_samples::name(int(state.range(0))));
}
// DenseRange includes its upper end, hence the - 1.
BENCHMARK(BM_ParseSample)->DenseRange(0, parse_samples::kCount - 1);

void BM_SplitFloor(benchmark::State& state)
{
    // Kept for the whole run, since the split fields are views into these strings.
    const std::vector<std::string> lines = parse_samples::lines(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const parse_samples::Fields fields = parse_samples::split(lines[i]);
        benchmark::DoNotOptimize(fields);
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(parse_samples::name(int(state.range(0))));
}
BENCHMARK(BM_SplitFloor)->DenseRange(0, parse_samples::kCount - 1);

} // namespace

BENCHMARK_MAIN();
