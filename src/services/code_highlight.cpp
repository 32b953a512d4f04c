/*
 * Turns source code into coloured text runs by running highlight.js inside a QJSEngine. A request
 * becomes a job in a queue, and timer slices feed the job to the library chunk by chunk. Each
 * answer goes from HTML to nodes; once the job is complete, the nodes become themed spans and then
 * flat runs, which are cached and handed to the waiting callers. highlightNow() drives the same
 * steps in one go. The alias table filled by _ensureEngine() decides whether a job reaches the
 * library at all.
 */
#include "services/code_highlight.h"

#include "utils/time_source.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>

#include <algorithm>

namespace {

constexpr QRgb kRootColor = 0xFFF8F8F2;
constexpr QRgb kRootBackground = 0xFF282A36;
constexpr QRgb kKeywordColor = 0xFF8BE9FD;
constexpr QRgb kStringColor = 0xFFF1FA8C;
constexpr QRgb kCommentColor = 0xFF6272A4;

// The library is older JavaScript than the engine's compiler likes and
// draws a warning per late-declared variable; they say nothing about us.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void quietCompiler(QLoggingCategory* category)
{
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
    else if (previousFilter)
        previousFilter(category);
}

const QString kClassPrefix = QStringLiteral("hljs-");
const QString kPlaintext = QStringLiteral("plaintext");

QHash<QString, HighlightStyle> makeTheme()
{
    QHash<QString, HighlightStyle> theme;
    const auto put = [&theme](std::initializer_list<const char*> names, HighlightStyle style) {
        for (const char* name : names)
            theme.insert(QString::fromLatin1(name), style);
    };
    // A colour of nullopt stays unset, so flattenInto() keeps the enclosing span's: a doctag
    // inside a comment has the comment colour and turns bold.
    const auto look = [](std::optional<QRgb> color, bool bold = false, bool italic = false) {
        HighlightStyle style;
        style.color = color;
        style.bold = bold;
        style.italic = italic;
        return style;
    };
    HighlightStyle root = look(kRootColor);
    root.background = kRootBackground;
    put({ "root" }, root);
    put({ "keyword", "selector-tag", "literal", "section" }, look(kKeywordColor, true));
    put({ "link" }, look(kKeywordColor));
    put({ "subst" }, look(kRootColor));
    put({ "string", "attribute", "symbol", "bullet", "addition", "variable", "template-tag",
          "template-variable" },
        look(kStringColor));
    put({ "title", "name", "type" }, look(kStringColor, true));
    put({ "comment", "quote", "deletion", "meta" }, look(kCommentColor));
    put({ "doctag", "strong" }, look(std::nullopt, true));
    put({ "emphasis" }, look(std::nullopt, false, true));
    return theme;
}

// Works in one pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<". An
// ampersand that starts none of the three entities is copied as it is.
QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const QStringView rest = text.mid(i);
            if (rest.startsWith(u"&amp;")) {
                out += u'&';
                // Four here and one from the loop's ++i skip the five characters of the entity.
                i += 4;
                continue;
            }
            if (rest.startsWith(u"&lt;")) {
                out += u'<';
                i += 3;
                continue;
            }
            if (rest.startsWith(u"&gt;")) {
                out += u'>';
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Parses nodes up to the closing tag of the enclosing span (or the end).
void parseHtmlInto(QStringView html, qsizetype& pos, QList<HighlightNode>& into)
{
    static constexpr QStringView kOpen = u"<span class=\"";
    static constexpr QStringView kClose = u"</span>";
    while (pos < html.size()) {
        // The call that reads a span's content also consumes its closing tag, so the caller goes
        // on right behind it; pos is shared through the whole recursion.
        if (html.mid(pos).startsWith(kClose)) {
            pos += kClose.size();
            return;
        }
        if (html.mid(pos).startsWith(kOpen)) {
            const qsizetype nameStart = pos + kOpen.size();
            const qsizetype nameEnd = html.indexOf(u"\">", nameStart);
            if (nameEnd < 0) {
                // Not a tag the highlighter writes: keep it as text.
                into.append({ {}, decodeEntities(html.mid(pos)), {} });
                pos = html.size();
                return;
            }
            HighlightNode node;
            node.className = html.mid(nameStart, nameEnd - nameStart).toString();
            if (node.className.startsWith(kClassPrefix))
                node.className.remove(0, kClassPrefix.size());
            pos = nameEnd + 2;
            // A string span around "abc" comes back with one classless child and is folded below
            // into a single node with class and text. A span holding text and an inner span keeps
            // both as children, and an empty span leaves no node.
            parseHtmlInto(html, pos, node.children);
            // A class around one run of text is that run with the class.
            if (node.children.size() == 1 && node.children.first().value
                && node.children.first().className.isEmpty()) {
                node.value = *node.children.first().value;
                node.children.clear();
            }
            if (node.value || !node.children.isEmpty())
                into.append(std::move(node));
            continue;
        }
        // Searching from one past pos takes a '<' that opens no known tag as text and still moves
        // forward: "a<b" becomes two text nodes, "a" and "<b".
        qsizetype end = html.indexOf(u'<', pos + 1);
        if (end < 0)
            end = html.size();
        into.append({ {}, decodeEntities(html.mid(pos, end - pos)), {} });
        pos = end;
    }
}

// Walks depth first, so runs come out in text order. Each span starts from its parent's look: a
// colour replaces the inherited one, while bold and italic add up, so emphasis inside strong is
// both. Comparing with the last run also joins a comment that was cut into two chunks.
void flattenInto(const QList<CodeSpan>& spans, const CodeRun& inherited, QList<CodeRun>& runs)
{
    for (const CodeSpan& span : spans) {
        CodeRun look = inherited;
        look.text.clear();
        if (span.style) {
            if (span.style->color)
                look.color = *span.style->color;
            look.bold = look.bold || span.style->bold;
            look.italic = look.italic || span.style->italic;
        }
        if (!span.text.isEmpty()) {
            if (!runs.isEmpty() && runs.last().color == look.color && runs.last().bold == look.bold
                && runs.last().italic == look.italic) {
                runs.last().text += span.text;
            } else {
                look.text = span.text;
                runs.append(look);
            }
        }
        flattenInto(span.children, look, runs);
    }
}

qsizetype textLength(const QList<HighlightNode>& nodes)
{
    qsizetype length = 0;
    for (const HighlightNode& node : nodes)
        length += (node.value ? node.value->size() : 0) + textLength(node.children);
    return length;
}

} // namespace

const QHash<QString, HighlightStyle>& codeHighlightTheme()
{
    // Built once and not changed afterwards: CodeSpan::style points into this hash, so altering it
    // could leave those pointers dangling.
    static const QHash<QString, HighlightStyle> theme = makeTheme();
    return theme;
}

const HighlightStyle& codeHighlightRoot()
{
    static const HighlightStyle root = codeHighlightTheme().value(QStringLiteral("root"));
    return root;
}

QList<CodeSpan> codeSpansFromNodes(const QList<HighlightNode>& nodes)
{
    const auto& theme = codeHighlightTheme();
    QList<CodeSpan> spans;
    spans.reserve(nodes.size());
    for (const HighlightNode& node : nodes) {
        CodeSpan span;
        span.className = node.className;
        if (!node.className.isEmpty()) {
            const auto entry = theme.constFind(node.className);
            // A class without an entry, such as "number", keeps a null style and takes on its
            // parent's look.
            if (entry != theme.cend())
                span.style = &entry.value();
        }
        if (node.value)
            span.text = *node.value;
        else
            span.children = codeSpansFromNodes(node.children);
        spans.append(std::move(span));
    }
    return spans;
}

QList<CodeRun> codeRunsFromSpans(const QList<CodeSpan>& spans)
{
    QList<CodeRun> runs;
    CodeRun base;
    base.color = codeHighlightRoot().color.value_or(0xFF000000);
    flattenInto(spans, base, runs);
    return runs;
}

QList<CodeRun> plainCodeRuns(const QString& code)
{
    if (code.isEmpty())
        return {};
    CodeRun run;
    run.text = code;
    run.color = codeHighlightRoot().color.value_or(0xFF000000);
    return { run };
}

bool operator==(const HighlightNode& a, const HighlightNode& b)
{
    return a.className == b.className && a.value == b.value && a.children == b.children;
}

QList<HighlightNode> highlightNodesFromHtml(QStringView html)
{
    QList<HighlightNode> nodes;
    qsizetype pos = 0;
    // At the top level a stray closing tag makes parseHtmlInto() return early; calling it again
    // carries on behind the tag.
    while (pos < html.size())
        parseHtmlInto(html, pos, nodes);
    return nodes;
}

// --- the engine ---------------------------------------------------------------------------

struct HighlightEngine::Job {
    QString key;
    QString language;
    QString code;
    bool started = false;
    QString resolved;
    // Text before pos is done and text from pos to limit is still to be highlighted; what lies
    // past limit is appended as plain text.
    qsizetype pos = 0;
    qsizetype limit = 0;
    // The grammar's state after the last chunk, handed to the next so that a comment or string can
    // run across the cut. Undefined means a fresh start.
    QJSValue top;
    QList<HighlightNode> nodes;
    QList<Waiter> waiters;
};

const QStringList& HighlightEngine::languageIds()
{
    static const QStringList ids {
        QStringLiteral("bash"),
        QStringLiteral("cpp"),
        QStringLiteral("css"),
        QStringLiteral("dart"),
        QStringLiteral("diff"),
        QStringLiteral("dockerfile"),
        QStringLiteral("go"),
        QStringLiteral("graphql"),
        QStringLiteral("http"),
        QStringLiteral("ini"),
        QStringLiteral("java"),
        QStringLiteral("javascript"),
        QStringLiteral("json"),
        QStringLiteral("kotlin"),
        QStringLiteral("lua"),
        QStringLiteral("makefile"),
        QStringLiteral("markdown"),
        QStringLiteral("nginx"),
        QStringLiteral("objectivec"),
        QStringLiteral("perl"),
        QStringLiteral("php"),
        QStringLiteral("plaintext"),
        QStringLiteral("properties"),
        QStringLiteral("powershell"),
        QStringLiteral("python"),
        QStringLiteral("ruby"),
        QStringLiteral("rust"),
        QStringLiteral("scss"),
        QStringLiteral("shell"),
        QStringLiteral("sql"),
        QStringLiteral("swift"),
        QStringLiteral("typescript"),
        QStringLiteral("xml"),
        QStringLiteral("yaml"),
    };
    return ids;
}

HighlightEngine& HighlightEngine::instance()
{
    static HighlightEngine* engine = new HighlightEngine(TimeSource::system());
    return *engine;
}

HighlightEngine::HighlightEngine(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _cache(kCacheChars)
{
}

// Defined here because the unique_ptr members need the full types, which the header only declares.
HighlightEngine::~HighlightEngine() = default;

void HighlightEngine::_ensureEngine()
{
    // _js is set before the scripts load, so a failed load is not tried again: _aliases stays
    // empty, resolve() finds nothing and code stays plain.
    if (_js)
        return;
    _js = std::make_unique<QJSEngine>();
    // A guard object, so that the early returns below put the old filter back too. The optional
    // lets it end before the function does.
    struct QuietCompiler {
        QuietCompiler() { previousFilter = QLoggingCategory::installFilter(quietCompiler); }
        ~QuietCompiler() { QLoggingCategory::installFilter(previousFilter); }
    };
    std::optional<QuietCompiler> quiet;
    quiet.emplace();
    QJSValue global = _js->globalObject();
    // The library looks for a browser's global object and may write to the
    // console; neither exists here, and nothing it says is of use to us.
    global.setProperty(QStringLiteral("self"), global);
    _js->evaluate(QStringLiteral("var console = { log: function () {}, info: function () {}, "
                                 "warn: function () {}, error: function () {}, debug: function () {} };"));
    for (const char* file : { ":/code_highlight/highlight.js", ":/code_highlight/graphql.js" }) {
        QFile source(QString::fromLatin1(file));
        if (!source.open(QIODevice::ReadOnly)) {
            qWarning("Code highlighting unavailable: %s is missing", file);
            return;
        }
        const QJSValue result = _js->evaluate(QString::fromUtf8(source.readAll()), QString::fromLatin1(file));
        if (result.isError()) {
            qWarning("Code highlighting unavailable: %s fails to load: %s", file,
                     qPrintable(result.toString()));
            return;
        }
    }
    quiet.reset();
    _js->evaluate(QStringLiteral("hljs.configure({ hideUpgradeWarningAcceptNoSupportOrSecurityUpdates: true });"));

    // Each language's id and the aliases its grammar declares, in the
    // order of registration: a later grammar takes an alias over.
    const QJSValue getLanguage = _js->evaluate(QStringLiteral("hljs.getLanguage"));
    for (const QString& id : languageIds()) {
        const QJSValue grammar = getLanguage.call({ id });
        if (!grammar.isObject())
            continue;
        // resolve() lowers its argument before the lookup, so keys must be lower case: the ids are
        // written that way and the aliases are lowered here.
        _aliases.insert(id, id);
        const QJSValue aliases = grammar.property(QStringLiteral("aliases"));
        const int count = aliases.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < count; ++i)
            _aliases.insert(aliases.property(quint32(i)).toString().toLower(), id);
    }
}

QString HighlightEngine::resolve(const QString& id)
{
    _ensureEngine();
    return _aliases.value(id.toLower());
}

QString HighlightEngine::_keyOf(const QString& language, const QString& code)
{
    // The NUL keeps the parts apart, so "a" with "bc" and "ab" with "c" get different keys. The
    // language goes in as asked, so an alias and its id are cached separately.
    return language + QChar(u'\0') + code;
}

// Callers must stop at the first true: a further call would append the text past limit a second
// time.
bool HighlightEngine::_step(Job& job)
{
    if (!job.started) {
        job.started = true;
        job.resolved = resolve(job.language);
        job.limit = std::min(job.code.size(), kMaxHighlightedChars);
        // Plain text has nothing to mark.
        if (job.resolved.isEmpty() || job.resolved == kPlaintext)
            job.limit = 0;
    }
    // A non-zero limit means resolve() found the language, so the engine and its hljs object exist
    // here.
    if (job.pos < job.limit) {
        // With 1200 characters and pos 0, end starts at 512. If the last line break before it is
        // at 489, end becomes 490 and the next chunk starts there. With no line break since pos
        // the cut stays at 512. A chunk that reaches limit is not shortened.
        qsizetype end = std::min(job.pos + kChunkChars, job.limit);
        if (end < job.limit) {
            const qsizetype lineEnd = job.code.lastIndexOf(u'\n', end - 1);
            if (lineEnd >= job.pos)
                end = lineEnd + 1;
        }
        const QString chunk = job.code.mid(job.pos, end - job.pos);
        QJSValue highlight = _js->globalObject().property(QStringLiteral("hljs")).property(QStringLiteral("highlight"));
        QJSValueList args { job.resolved, chunk, true };
        if (!job.top.isUndefined())
            args.append(job.top);
        const QJSValue result = highlight.call(args);
        QList<HighlightNode> nodes;
        if (!result.isError())
            nodes = highlightNodesFromHtml(result.property(QStringLiteral("value")).toString());
        // Whatever the library did, the code stays whole.
        if (result.isError() || textLength(nodes) != chunk.size()) {
            // An error or a different length, for example from an entity decodeEntities() does not
            // know, replaces the whole chunk by its own text. The state that came with it is
            // dropped too, so the next chunk starts afresh.
            nodes = { { {}, chunk, {} } };
            job.top = QJSValue();
        } else {
            job.top = result.property(QStringLiteral("top"));
        }
        job.nodes.append(std::move(nodes));
        job.pos = end;
    }
    if (job.pos < job.limit)
        return false;
    // With a limit of 0 the whole code becomes one plain node here; with 100,500 characters in a
    // known language, the last 500 do.
    if (job.limit < job.code.size())
        job.nodes.append({ {}, job.code.mid(job.limit), {} });
    return true;
}

// Moves the nodes out of the job, so it may run once per job, after _step() has returned true.
std::shared_ptr<const CodeHighlight> HighlightEngine::_finish(Job& job)
{
    auto highlight = std::make_shared<CodeHighlight>();
    if (!job.code.isEmpty())
        highlight->nodes = std::move(job.nodes);
    highlight->runs = codeRunsFromSpans(codeSpansFromNodes(highlight->nodes));
    std::shared_ptr<const CodeHighlight> result = highlight;
    // The cost is at least 1 so that empty code counts too; code longer than the whole cache is
    // returned without being stored. QCache owns only the heap-allocated shared_ptr, so eviction
    // leaves highlights still in use alive.
    const qsizetype cost = std::max<qsizetype>(1, job.code.size());
    if (cost <= kCacheChars)
        _cache.insert(job.key, new std::shared_ptr<const CodeHighlight>(result), cost);
    return result;
}

std::shared_ptr<const CodeHighlight> HighlightEngine::highlightNow(const QString& language, const QString& code)
{
    if (auto hit = cached(language, code))
        return hit;
    Job job;
    job.key = _keyOf(language, code);
    job.language = language;
    job.code = code;
    while (!_step(job)) { }
    return _finish(job);
}

QList<HighlightNode> HighlightEngine::parse(const QString& source, const QString& language)
{
    return highlightNow(language.isEmpty() ? kPlaintext : language, source)->nodes;
}

std::shared_ptr<const CodeHighlight> HighlightEngine::cached(const QString& language, const QString& code)
{
    const auto* hit = _cache.object(_keyOf(language, code));
    return hit ? *hit : nullptr;
}

// The cache is not consulted here, so callers try cached() first, as CodeHighlightBlock does. A
// null context counts as one that is gone, and its done is not called.
void HighlightEngine::request(const QString& language, const QString& code, QObject* context, Done done)
{
    const QString key = _keyOf(language, code);
    std::shared_ptr<Job> job = _jobs.value(key);
    if (!job) {
        job = std::make_shared<Job>();
        job->key = key;
        job->language = language;
        job->code = code;
        _jobs.insert(key, job);
        _queue.push_back(job);
    }
    job->waiters.append({ context, std::move(done) });
    // An active timer already leads to a slice, so it is left alone; an idle one is started
    // without delay.
    if (!_timer || !_timer->isActive())
        _schedule(0);
}

void HighlightEngine::_schedule(qint64 delayMs)
{
    if (!_timer) {
        _timer = _time.createTimer();
        _timer->setSingleShot(true);
        _timer->setCallback([this] { _runSlice(); });
    }
    _timer->start(delayMs);
}

void HighlightEngine::_runSlice()
{
    ++_slices;
    QElapsedTimer spent;
    spent.start();
    // The clock is read between chunks, so the budget decides whether another chunk starts, not
    // when a running one ends. The front job stays in place until it is complete or dropped.
    while (!_queue.empty() && spent.elapsed() < kFrameBudgetMs) {
        const std::shared_ptr<Job> job = _queue.front();
        // Nobody waits any more (the rows scrolled away): drop the work.
        if (std::none_of(job->waiters.cbegin(), job->waiters.cend(), [](const Waiter& w) { return bool(w.context); })) {
            _queue.pop_front();
            _jobs.remove(job->key);
            continue;
        }
        if (!_step(*job))
            continue;
        // The job leaves both containers before the callbacks run. A callback that asks for the
        // same pair thus gets a new job, and the waiter list being walked here does not change.
        _queue.pop_front();
        _jobs.remove(job->key);
        // A cached answer (asked again meanwhile) is as good as this one.
        const std::shared_ptr<const CodeHighlight> result = _finish(*job);
        for (const Waiter& waiter : std::as_const(job->waiters)) {
            if (waiter.context)
                waiter.done(result);
        }
    }
    if (!_queue.empty())
        _schedule(kFrameMs);
}

// --- the code box -------------------------------------------------------------------------

CodeHighlightBlock::CodeHighlightBlock(const QString& code, const QString& language, HighlightEngine& engine,
                                       QObject* parent)
    : QObject(parent)
    , _code(QString(code).replace(u'\t', QString(kTabSpaces, u' ')))
    , _language(language.isEmpty() ? kPlaintext : language)
{
    // _code already has its tabs expanded, so the key matches the text that is shown. A hit fills
    // the runs inside the constructor, where nobody can be connected yet, so no signal is sent.
    if (auto hit = engine.cached(_language, _code)) {
        _runs = hit->runs;
        _highlighted = true;
        return;
    }
    _runs = plainCodeRuns(_code);
    // Passing this as the context keeps the captured pointer valid: the engine skips the callback
    // once the block is destroyed.
    engine.request(_language, _code, this, [this](std::shared_ptr<const CodeHighlight> result) {
        _runs = result->runs;
        _highlighted = true;
        emit runsChanged();
    });
}
