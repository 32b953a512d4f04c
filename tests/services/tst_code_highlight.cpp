// The code highlighter: which languages it offers, what it marks, the
// theme's looks, and highlighting kept off the event loop's back.

#include "manual_time_source.h"
#include "services/code_highlight.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

#include <ctime>

namespace {

// Joining the runs back together gives the text a reader would see, so comparing it with the
// source shows whether highlighting lost, added or altered a character.
QString textOf(const QList<CodeRun>& runs)
{
    QString text;
    for (const CodeRun& run : runs)
        text += run.text;
    return text;
}

// Every (class, text) of the nodes, depth first.
void collect(const QList<HighlightNode>& nodes, QList<std::pair<QString, QString>>& into)
{
    // A node adds its own text before its children are visited, so the tokens come out in the
    // order of the code. A wrapper without a value adds no entry itself, but its children still
    // do.
    for (const HighlightNode& node : nodes) {
        if (node.value)
            into.append({ node.className, *node.value });
        collect(node.children, into);
    }
}

// The match is exact on both parts: the class must be the node's own, not that of a wrapper around
// it, and the text must be the node's whole value. A keyword inside a "function" node is therefore
// found as "keyword".
bool hasToken(const QList<HighlightNode>& nodes, const QString& className, const QString& text)
{
    QList<std::pair<QString, QString>> tokens;
    collect(nodes, tokens);
    return tokens.contains(std::pair { className, text });
}

// Unlike hasToken this matches part of a run, and the first run containing the text wins, so a
// short text may hit an earlier run than intended. The pointer leads into the list and is valid
// only while that list lives; it is null when no run matches.
const CodeRun* runOf(const QList<CodeRun>& runs, const QString& text)
{
    for (const CodeRun& run : runs) {
        if (run.text.contains(text))
            return &run;
    }
    return nullptr;
}

// The expected colours, as 0xAARRGGBB with full alpha, are written out instead of read from the
// theme, so that a changed theme entry makes the tests fail.
constexpr QRgb kRoot = 0xFFF8F8F2;
constexpr QRgb kKeyword = 0xFF8BE9FD;
constexpr QRgb kString = 0xFFF1FA8C;
constexpr QRgb kComment = 0xFF6272A4;

} // namespace

// Qt Test calls initTestCase first, then runs each test that has a _data twin once per row. Tests
// of immediate results share _engine; those that queue work build an engine of their own, so that
// pending counts, slice counts and cached results start from nothing.
class TestCodeHighlight : public QObject {
    Q_OBJECT

    ManualTimeSource _clock;
    HighlightEngine* _engine = nullptr;

    // Runs the slices until every piece of code asked for is done.
    void drain(HighlightEngine& engine)
    {
        // Time moves only when the test advances the clock, one frame per turn. The cap ends the
        // loop even if the engine never finishes, and the caller's next checks then fail instead
        // of the test hanging.
        for (int frames = 0; engine.pendingCount() > 0 && frames < 100'000; ++frames)
            _clock.advance(HighlightEngine::kFrameMs);
    }

private slots:
    void initTestCase()
    {
        _engine = new HighlightEngine(_clock, this);
        QElapsedTimer loading;
        loading.start();
        // The first resolve loads the highlighter's library, so it is timed here and the later
        // tests do not carry that cost.
        QCOMPARE(_engine->resolve(QStringLiteral("cpp")), QStringLiteral("cpp"));
        qInfo("highlighter loaded in %lld ms", loading.elapsed());
    }

    void resolvesOnlyTheOfferedLanguages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("resolved");
        // These rows come from the engine's own list, so a newly offered language is covered
        // without an edit here. Each id must resolve to itself.
        for (const QString& id : HighlightEngine::languageIds())
            QTest::addRow("%s", qPrintable(id)) << id << id;
        // Aliases the grammars declare.
        QTest::newRow("sh") << "sh"
                            << "bash";
        QTest::newRow("zsh") << "zsh"
                             << "bash";
        QTest::newRow("c++") << "c++"
                             << "cpp";
        QTest::newRow("hpp") << "hpp"
                             << "cpp";
        QTest::newRow("js") << "js"
                            << "javascript";
        QTest::newRow("ts") << "ts"
                            << "typescript";
        QTest::newRow("py") << "py"
                            << "python";
        QTest::newRow("rb") << "rb"
                            << "ruby";
        QTest::newRow("rs") << "rs"
                            << "rust";
        QTest::newRow("html") << "html"
                              << "xml";
        QTest::newRow("yml") << "yml"
                             << "yaml";
        QTest::newRow("md") << "md"
                            << "markdown";
        QTest::newRow("golang") << "golang"
                                << "go";
        // "console" leads to "shell" while "sh" leads to "bash": the two are separate languages
        // here and must not be merged.
        QTest::newRow("console") << "console"
                                 << "shell";
        QTest::newRow("objc") << "objc"
                              << "objectivec";
        QTest::newRow("gql") << "gql"
                             << "graphql";
        QTest::newRow("docker") << "docker"
                                << "dockerfile";
        QTest::newRow("toml") << "toml"
                              << "ini";
        QTest::newRow("patch") << "patch"
                               << "diff";
        // Case is ignored when a name is looked up.
        QTest::newRow("capitals") << "Python"
                                  << "python";
        // Grammars the library has but does not offer here, and strangers.
        QTest::newRow("haskell") << "haskell"
                                 << "";
        QTest::newRow("brainfuck") << "brainfuck"
                                   << "";
        // The short alias of a language that is not offered must be refused just like its full
        // name.
        QTest::newRow("hs") << "hs"
                            << "";
        QTest::newRow("unknown") << "klingon"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void resolvesOnlyTheOfferedLanguages()
    {
        QFETCH(QString, id);
        QFETCH(QString, resolved);
        // A refused name resolves to an empty string. QString compares null and empty as equal, so
        // either passes.
        QCOMPARE(_engine->resolve(id), resolved);
    }

    void themeHasItsEntries()
    {
        const auto& theme = codeHighlightTheme();
        // The count is pinned, so adding or removing a theme entry means changing this number too.
        QCOMPARE(theme.size(), 25);
        QCOMPARE(codeHighlightRoot().color, kRoot);
        QCOMPARE(codeHighlightRoot().background, QRgb(0xFF282A36));
        QVERIFY(theme.value(QStringLiteral("keyword")).bold);
        QVERIFY(!theme.value(QStringLiteral("link")).bold);
        QVERIFY(!theme.value(QStringLiteral("strong")).color);
        QVERIFY(theme.value(QStringLiteral("emphasis")).italic);
    }

    void nodesFromTheHighlightersHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QList<HighlightNode>>("nodes");
        // Entities are decoded into the surrounding text and do not split it: the whole input
        // becomes one node with no class.
        QTest::newRow("text") << "a &lt;b&gt; &amp;&amp; c" << QList<HighlightNode> { { {}, "a <b> && c", {} } };
        // The "hljs-" prefix is dropped from the class. A span holding only text keeps it as its
        // own value, with no children, and text outside a span gets an empty class.
        QTest::newRow("class") << "<span class=\"hljs-keyword\">def</span> f"
                               << QList<HighlightNode> { { "keyword", "def", {} }, { {}, " f", {} } };
        // A span with spans inside has no value of its own. Its text moves into children, so the
        // blank between "def" and "f" becomes a classless child between the two tokens.
        QTest::newRow("nested") << "<span class=\"hljs-function\"><span class=\"hljs-keyword\">def</span> "
                                   "<span class=\"hljs-title\">f</span></span>"
                                << QList<HighlightNode> { { "function", std::nullopt, { { "keyword", "def", {} }, { {}, " ", {} }, { "title", "f", {} } } } };
        // Another language's code inside is marked by that language's name.
        QTest::newRow("sub-language") << "<span class=\"css\">a</span>" << QList<HighlightNode> { { "css", "a", {} } };
        // A span without content leaves no node at all.
        QTest::newRow("empty span") << "<span class=\"hljs-string\"></span>x" << QList<HighlightNode> { { {}, "x", {} } };
        // The unmatched tag is dropped but still ends the text before it, which is why "a" and "b"
        // are two nodes and not one "ab".
        QTest::newRow("stray closing tag") << "a</span>b" << QList<HighlightNode> { { {}, "a", {} }, { {}, "b", {} } };
    }
    void nodesFromTheHighlightersHtml()
    {
        QFETCH(QString, html);
        QFETCH(QList<HighlightNode>, nodes);
        QCOMPARE(highlightNodesFromHtml(html), nodes);
    }

    void pythonFenceHasItsClasses()
    {
        const QString code = QStringLiteral("def greet(name):\n    return 'hola ' + name  # saludo\n");
        // highlightNow answers at once, without the clock being advanced.
        const auto result = _engine->highlightNow(QStringLiteral("python"), code);
        QVERIFY(hasToken(result->nodes, "keyword", "def"));
        QVERIFY(hasToken(result->nodes, "title", "greet"));
        QVERIFY(hasToken(result->nodes, "keyword", "return"));
        QVERIFY(hasToken(result->nodes, "string", "'hola '"));
        QVERIFY(hasToken(result->nodes, "comment", "# saludo"));
        QCOMPARE(textOf(result->runs), code);

        const CodeRun* def = runOf(result->runs, "def");
        QVERIFY(def);
        QCOMPARE(def->color, kKeyword);
        QVERIFY(def->bold);
        QCOMPARE(runOf(result->runs, "'hola '")->color, kString);
        QCOMPARE(runOf(result->runs, "# saludo")->color, kComment);
        // The first run containing "name" is the one with the parameter, which has no colour of
        // its own and so shows the root's.
        QCOMPARE(runOf(result->runs, "name")->color, kRoot);
        // parse takes the code first and the language second, the reverse of highlightNow. Both
        // are strings, so swapped arguments would still compile. The alias "py" must give the same
        // nodes as "python".
        QCOMPARE(_engine->parse(code, QStringLiteral("py")), result->nodes);
    }

    void graphqlMarksItsTokens()
    {
        const QString code = QStringLiteral("# lista\nquery Canales($limite: Int = 10) {\n"
                                            "  canales(primeros: $limite) @include(if: true) { nombre(idioma: \"es\") }\n}\n");
        const auto nodes = _engine->parse(code, QStringLiteral("graphql"));
        QVERIFY(hasToken(nodes, "comment", "# lista"));
        QVERIFY(hasToken(nodes, "keyword", "query"));
        // The sign belongs to the token: "$" here, "@" in the directive and the quotes in the
        // string are part of the node's text.
        QVERIFY(hasToken(nodes, "variable", "$limite"));
        QVERIFY(hasToken(nodes, "number", "10"));
        QVERIFY(hasToken(nodes, "meta", "@include"));
        QVERIFY(hasToken(nodes, "literal", "true"));
        QVERIFY(hasToken(nodes, "string", "\"es\""));
    }

    void plainTextAndStrangersKeepTheRootColours_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("plaintext") << "plaintext";
        QTest::newRow("empty") << "";
        QTest::newRow("not offered") << "haskell";
        QTest::newRow("unknown") << "klingon";
    }
    void plainTextAndStrangersKeepTheRootColours()
    {
        QFETCH(QString, language);
        // The sample holds quotes, angle brackets and an ampersand, which would show up as
        // entities if the text passed through HTML without being decoded.
        const QString code = QStringLiteral("def main = print \"x\" -- if <a> & b\n");
        const auto nodes = _engine->parse(code, language);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(nodes, (QList<HighlightNode> { { {}, code, {} } }));
        QCOMPARE(codeRunsFromSpans(codeSpansFromNodes(nodes)), plainCodeRuns(code));
    }

    // Highlighting never loses or alters a character, however the code is
    // cut into chunks (strings and comments running across the cuts).
    void codeStaysWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QString longCpp;
        // Both %1 take the same number, so i = 3 gives "comentario 3" and "v3". Each piece has a
        // comment over two lines and a literal "&lt;" that must stay four characters and not turn
        // into "<".
        for (int i = 0; i < 200; ++i)
            longCpp += QStringLiteral("/* comentario %1\n que sigue */ int v%1 = a < b && c > d ? \"&lt;\" : 'x';\n").arg(i);
        QTest::newRow("cpp, many chunks") << "cpp" << longCpp;
        QTest::newRow("xml with entities") << "html"
                                           << "<p class=\"a\">&amp; &lt;</p>\n";
        // This makes 5011 characters (9 before the x's, 2 after) with no line break at which to
        // cut.
        QTest::newRow("one long line") << "javascript" << QString("var s = \"%1\";").arg(QString(5000, u'x'));
        QTest::newRow("markdown") << "md"
                                  << "# Título\n\n* uno\n* `dos`\n";
        QTest::newRow("empty") << "cpp"
                               << "";
    }
    void codeStaysWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QCOMPARE(textOf(_engine->highlightNow(language, code)->runs), code);
    }

    void aCommentAcrossChunksStaysAComment()
    {
        QString code = QStringLiteral("/*\n");
        for (int i = 0; i < 100; ++i)
            code += QStringLiteral("  línea %1 del comentario\n").arg(i);
        code += QStringLiteral("*/\nint x;\n");
        // Guards the premise of the test. The code has 2603 characters; if the chunk size grew to
        // half of that or more, the comment might no longer cross enough cuts, and the loop above
        // would need more lines.
        QVERIFY(code.size() > 2 * HighlightEngine::kChunkChars);
        const auto result = _engine->highlightNow(QStringLiteral("cpp"), code);
        QCOMPARE(runOf(result->runs, "línea 99")->color, kComment);
        QCOMPARE(runOf(result->runs, "int")->color, kKeyword);
    }

    void requestsAreAnsweredLaterAndCached()
    {
        HighlightEngine engine(_clock);
        const QString code = QStringLiteral("fn main() { let x = 1; }\n");
        int calls = 0;
        std::shared_ptr<const CodeHighlight> answer;
        QObject context;
        // Two requests for the same code and language share one pending piece of work, yet each
        // gets its own callback.
        for (int i = 0; i < 2; ++i) {
            engine.request(QStringLiteral("rust"), code, &context, [&](auto result) {
                ++calls;
                answer = result;
            });
        }
        // request must not call back before it returns, even when the work is short.
        QCOMPARE(calls, 0);
        QCOMPARE(engine.pendingCount(), 1);
        QVERIFY(!engine.cached(QStringLiteral("rust"), code));
        drain(engine);
        QCOMPARE(calls, 2);
        QVERIFY(hasToken(answer->nodes, "keyword", "fn"));
        // Shared pointers compare by address, so the cache must hold the very object handed to the
        // callback, not an equal copy.
        QCOMPARE(engine.cached(QStringLiteral("rust"), code), answer);
    }

    void aRequestWhoseAskerIsGoneIsDropped()
    {
        HighlightEngine engine(_clock);
        int calls = 0;
        {
            // The context dies at the end of this block, before any slice has run. The counter
            // lives outside it, so a callback made by mistake would still be counted.
            QObject context;
            engine.request(QStringLiteral("go"), QStringLiteral("package main\n"), &context, [&](auto) { ++calls; });
        }
        drain(engine);
        QCOMPARE(calls, 0);
        QCOMPARE(engine.pendingCount(), 0);
    }

    // Ten thousand lines are highlighted a slice at a time, never in one
    // long stall, and what lies past the highlighted length keeps the root
    // colours without a character lost.
    void tenThousandLinesAreBounded()
    {
        HighlightEngine engine(_clock);
        engine.resolve(QStringLiteral("cpp")); // the library loaded beforehand
        QString code;
        for (int i = 0; i < 10'000; ++i)
            code += QStringLiteral("    total += valores[%1] * factor; // paso %1\n").arg(i);
        // Without code longer than the limit, the checks on the uncoloured tail below would prove
        // nothing.
        QVERIFY(code.size() > HighlightEngine::kMaxHighlightedChars);

        CodeHighlightBlock block(code, QStringLiteral("cpp"), engine);
        // The block shows the whole code in plain runs from its construction; the clock has not
        // moved yet, so no slice has run.
        QCOMPARE(block.runs(), plainCodeRuns(code));
        // The slice's own CPU time on this thread: a busy machine that
        // preempts the test stretches wall time, not the work of a slice.
        const auto threadCpuMs = [] {
            timespec t {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            // The cast comes first so that the multiplication is done in 64 bits. The nanoseconds
            // are cut to whole milliseconds: 2 s and 345,678,901 ns give 2345.
            return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
        };
        qint64 longestSliceMs = 0;
        // The loop is written out instead of calling drain because each advance has to be timed on
        // its own.
        while (engine.pendingCount() > 0) {
            const qint64 start = threadCpuMs();
            _clock.advance(HighlightEngine::kFrameMs);
            longestSliceMs = std::max(longestSliceMs, threadCpuMs() - start);
        }
        QVERIFY(block.isHighlighted());
        // Shows that the work was really spread over frames; a short longest slice alone would not
        // say so.
        QVERIFY(engine.sliceCount() > 10);
        qInfo("%d slices, the longest %lld ms", engine.sliceCount(), longestSliceMs);
        // A slice stops after its budget; one chunk more is a few ms (the
        // generous bound allows for unoptimised builds and a loaded machine).
        QVERIFY2(longestSliceMs < 250, qPrintable(QString::number(longestSliceMs)));
        // The block turns tabs into spaces, so its text equals the source only because this code
        // is indented with spaces.
        QCOMPARE(textOf(block.runs()), code);
        QCOMPARE(block.runs().last().color, kRoot);
        // The tail is a single run. It may begin before the limit, hence "at least" and not an
        // exact length.
        QVERIFY(block.runs().last().text.size() >= code.size() - HighlightEngine::kMaxHighlightedChars);
        QCOMPARE(runOf(block.runs(), "// paso 0")->color, kComment);
    }

    void codeBlockShowsTabsAsSpacesAndTheHighlightWhenItArrives()
    {
        HighlightEngine engine(_clock);
        const QString code = QStringLiteral("if x:\n\treturn 1\n");
        CodeHighlightBlock first(code, QStringLiteral("python"), engine);
        // The tab at the start of the line becomes eight spaces. The runs are built from this
        // expanded text, so they are compared with code() and not with the original string.
        QCOMPARE(first.code(), QStringLiteral("if x:\n        return 1\n"));
        QVERIFY(!first.isHighlighted());
        QCOMPARE(first.runs(), plainCodeRuns(first.code()));
        int changes = 0;
        connect(&first, &CodeHighlightBlock::runsChanged, this, [&] { ++changes; });
        drain(engine);
        // The highlight arrives as one change, however many slices it took.
        QCOMPARE(changes, 1);
        QVERIFY(first.isHighlighted());
        QCOMPARE(runOf(first.runs(), "return")->color, kKeyword);

        // The same code again is drawn highlighted at once.
        CodeHighlightBlock second(code, QStringLiteral("python"), engine);
        // No clock advance lies between construction and this check: the result comes from the
        // engine that the first block already used.
        QVERIFY(second.isHighlighted());
        QCOMPARE(second.runs(), first.runs());

        CodeHighlightBlock noLanguage(code, QString(), engine);
        // An empty language is reported as "plaintext", not left empty.
        QCOMPARE(noLanguage.language(), QStringLiteral("plaintext"));
    }
};

WL_TEST_GUILESS_MAIN(TestCodeHighlight)
#include "tst_code_highlight.moc"
