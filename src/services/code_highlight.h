#pragma once

#include "app_export.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class TimeSource;
class Timer;

// One node of a highlighted piece of code: a run of text, or a group of
// nodes, either of them with the class the grammar gave it ("keyword",
// "string", ...; empty when it has none).
struct APP_EXPORT HighlightNode {
    QString className;
    std::optional<QString> value;
    QList<HighlightNode> children;

    // Written out: a defaulted comparison would need QList<HighlightNode>'s,
    // which is only there once the type is complete, and some compilers
    // then delete it.
    friend APP_EXPORT bool operator==(const HighlightNode& a, const HighlightNode& b);
};

// The look the highlight theme gives a class; what it leaves unset is
// inherited from the enclosing span.
struct APP_EXPORT HighlightStyle {
    std::optional<QRgb> color;
    std::optional<QRgb> background;
    bool bold = false;
    bool italic = false;
};

// A span of highlighted code: a text with the theme entry of its class
// (none when the class has no entry), or a group of spans under that entry.
struct APP_EXPORT CodeSpan {
    QString text;
    QString className;
    const HighlightStyle* style = nullptr;
    QList<CodeSpan> children;
};

// A stretch of code in one resolved look: what a view lays out.
struct APP_EXPORT CodeRun {
    QString text;
    QRgb color = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const CodeRun&) const = default;
};

// What highlighting a piece of code gives.
struct APP_EXPORT CodeHighlight {
    QList<HighlightNode> nodes;
    QList<CodeRun> runs;
};

// The fixed dark theme of code boxes, keyed by class name.
APP_EXPORT const QHash<QString, HighlightStyle>& codeHighlightTheme();
// The theme's "root" entry: the colours of code before (or without) highlighting.
APP_EXPORT const HighlightStyle& codeHighlightRoot();

// The nodes as nested spans styled by the theme.
APP_EXPORT QList<CodeSpan> codeSpansFromNodes(const QList<HighlightNode>& nodes);
// The spans laid flat into runs, each class's look applied over its
// parents' (the root's colour at the top); neighbours of one look merge.
APP_EXPORT QList<CodeRun> codeRunsFromSpans(const QList<CodeSpan>& spans);
// The code as one run in the root colours: what shows until its highlight arrives.
APP_EXPORT QList<CodeRun> plainCodeRuns(const QString& code);
// Turns the HTML the highlighter answers (text with &amp; &lt; &gt; and
// nested <span class="...">) into nodes; the "hljs-" class prefix is dropped.
APP_EXPORT QList<HighlightNode> highlightNodesFromHtml(QStringView html);

// The process's syntax highlighter: the highlight.js library shipped in the
// resources, run in one JavaScript engine made on first use. Only the
// languages of languageIds() and the aliases their grammars declare are
// offered; any other language id gives plain text.
//
// A piece of code can take far longer than a frame, and nothing may block
// the event loop, so highlighting is asked for with request(): the work is
// queued and done in slices of at most kFrameBudgetMs (a chunk of the code
// at a time, the grammar's state carried over) one frame apart, and the
// result is delivered later and cached per (language, code). Code past
// kMaxHighlightedChars is kept in the root colours.
class APP_EXPORT HighlightEngine : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFrameBudgetMs = 4;
    static constexpr qint64 kFrameMs = 16;
    // A chunk is cut at a line end at most this far from its start (within
    // a longer line, at this length): a few milliseconds of work.
    static constexpr qsizetype kChunkChars = 512;
    static constexpr qsizetype kMaxHighlightedChars = 100'000;
    // The cache's size, in characters of cached code.
    static constexpr qsizetype kCacheChars = 4'000'000;

    using Done = std::function<void(std::shared_ptr<const CodeHighlight>)>;

    // The registered languages, in registration order.
    static const QStringList& languageIds();
    // The process's engine, made on first use, on the system clock.
    static HighlightEngine& instance();

    explicit HighlightEngine(TimeSource& time, QObject* parent = nullptr);
    ~HighlightEngine() override;

    // The registered id that `id` (any case) names, or an empty string
    // when it is neither a registered id nor an alias.
    QString resolve(const QString& id);

    // Highlights at once, however long it takes: for tests and benchmarks.
    std::shared_ptr<const CodeHighlight> highlightNow(const QString& language, const QString& code);
    // The nodes of the code, as the grammar of `language` gives them.
    QList<HighlightNode> parse(const QString& source, const QString& language);

    // The highlight of (language, code) when it is cached, else null.
    std::shared_ptr<const CodeHighlight> cached(const QString& language, const QString& code);
    // Asks for the highlight of (language, code): `done` is called later on
    // the event loop (never from inside this call), unless `context` is
    // gone by then. Asks for the same pair share one piece of work.
    void request(const QString& language, const QString& code, QObject* context, Done done);

    // Pieces of code waiting or under way.
    int pendingCount() const { return int(_queue.size()); }
    // Slices run so far.
    int sliceCount() const { return _slices; }

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    struct Job;

    static QString _keyOf(const QString& language, const QString& code);
    void _ensureEngine();
    // Does one chunk of the job; true once the job is complete.
    bool _step(Job& job);
    std::shared_ptr<const CodeHighlight> _finish(Job& job);
    void _schedule(qint64 delayMs);
    void _runSlice();

    TimeSource& _time;
    std::unique_ptr<QJSEngine> _js;
    QHash<QString, QString> _aliases;
    QCache<QString, std::shared_ptr<const CodeHighlight>> _cache;
    std::deque<std::shared_ptr<Job>> _queue;
    QHash<QString, std::shared_ptr<Job>> _jobs;
    std::unique_ptr<Timer> _timer;
    int _slices = 0;
};

// The state of a code box: the code (tabs shown as 8 spaces) and the runs
// to draw it with, in the root colours until the highlight arrives.
class APP_EXPORT CodeHighlightBlock : public QObject {
    Q_OBJECT
public:
    static constexpr int kTabSpaces = 8;

    CodeHighlightBlock(const QString& code, const QString& language, HighlightEngine& engine,
                       QObject* parent = nullptr);

    const QString& code() const { return _code; }
    const QString& language() const { return _language; }
    const QList<CodeRun>& runs() const { return _runs; }
    bool isHighlighted() const { return _highlighted; }

signals:
    void runsChanged();

private:
    QString _code;
    QString _language;
    QList<CodeRun> _runs;
    bool _highlighted = false;
};
