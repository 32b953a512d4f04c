// Markdown text as blocks: what each construct becomes and in which style,
// the code element's decision for fences and inline code, links that do
// nothing, raw HTML and images kept as text, texts written to hurt, and the
// bounded cache.

#include "screens/chat/content/markdown_blocks.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTest>

using namespace message_content;

namespace {

// Text and accent colours are opaque ARGB values that differ from each other, so describeStyle can
// tell a run left in the text colour from one painted in the accent.
constexpr QRgb kText = 0xFF1A1A1A;
constexpr QRgb kPrimary = 0xFF6200EE;
// The size the expected strings assume: a heading shows up as s22.5 because 15 × 1.5 differs from
// this value. Changing it shifts the heading sizes spelled out in the rows below.
constexpr qreal kBase = 15;

// Sets just colour and size. Weight, background, italic and the rest stay unset, which lets
// describeStyle treat their mere presence as a difference.
TextStyle baseStyle(qreal size = kBase)
{
    TextStyle style;
    style.color = kText;
    style.pixelSize = size;
    return style;
}

QString hex(QRgb value)
{
    // Pads to eight lowercase digits, alpha first, so 0xFF282A36 reads #ff282a36. The expected
    // strings must use the same case and width.
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
}

// The style's differences from the test's base style, compactly.
QString describeStyle(const TextStyle& style)
{
    // Compares with the base at its default size, whatever size the document was built with, so
    // these descriptions suit documents built at 15.
    const TextStyle base = baseStyle();
    QStringList parts;
    // An unset colour also counts as a difference and prints as #00000000, since value_or avoids
    // reading an empty optional.
    if (style.color != base.color)
        parts << (style.color == kPrimary ? QStringLiteral("primary") : hex(style.color.value_or(0)));
    if (style.background)
        parts << QStringLiteral("bg") + hex(*style.background);
    // A missing size prints as s-1, which no expected row contains, so a style that lost its size
    // cannot pass unnoticed.
    if (style.pixelSize != base.pixelSize)
        parts << QStringLiteral("s") + QString::number(style.pixelSize.value_or(-1));
    if (style.weight)
        parts << QStringLiteral("w") + QString::number(*style.weight);
    if (style.italic)
        parts << QStringLiteral("i");
    if (style.underline)
        parts << QStringLiteral("u");
    if (style.strikeOut)
        parts << QStringLiteral("x");
    if (!style.fontFamily.isEmpty())
        parts << style.fontFamily;
    // No differences give an empty string, not empty braces, which is why a plain paragraph reads
    // "P:". The order of the parts above is fixed, so bold italic is {w700 i}, never {i w700}.
    return parts.isEmpty() ? QString() : QLatin1Char('{') + parts.join(QLatin1Char(' ')) + QLatin1Char('}');
}

// Quotes each run separately, so the expected strings also pin where one run ends and the next
// begins.
QString describeRuns(const QList<TextRun>& runs, const TextStyle& blockStyle)
{
    QStringList parts;
    for (const TextRun& run : runs) {
        QString part = QLatin1Char('"') + run.text + QLatin1Char('"');
        // A run matching its block prints no style. One that differs prints its whole difference
        // from the test's base, not from the block: italic inside an H1 reads {s22.5 w700 i},
        // repeating the heading's size and weight.
        if (run.style != blockStyle)
            part += describeStyle(run.style);
        // An address would add an arrow to the output. Since no expected string has one, each row
        // with a link also checks that its runs carry no address.
        if (!run.link.isEmpty())
            part += QStringLiteral("->") + run.link;
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// One line per block: kind, quote and list levels, marker, then content.
QString describe(const MarkdownDocument& document)
{
    QStringList lines;
    for (const MarkdownBlock& block : document.blocks) {
        QString line;
        // There is no default case, so compilers that check enum switches can point at a block
        // kind added later without a name here.
        switch (block.kind) {
        case MarkdownBlockKind::Paragraph:
            line = QStringLiteral("P");
            break;
        case MarkdownBlockKind::Heading:
            line = QStringLiteral("H") + QString::number(block.headingLevel);
            break;
        case MarkdownBlockKind::Code:
            line = QStringLiteral("CODE");
            break;
        case MarkdownBlockKind::Rule:
            line = QStringLiteral("RULE");
            break;
        case MarkdownBlockKind::Table:
            line = QStringLiteral("TABLE");
            break;
        }
        line += describeStyle(block.style);
        // Level zero is left out, so " q1" or " l2" appears only inside a quote or list.
        if (block.quoteDepth)
            line += QStringLiteral(" q") + QString::number(block.quoteDepth);
        if (block.listDepth)
            line += QStringLiteral(" l") + QString::number(block.listDepth);
        if (!block.marker.isEmpty())
            line += QLatin1Char(' ') + block.marker;
        // The optional has three states: unset for an ordinary item, false for an open task, true
        // for a ticked one. Testing it without the dereference asks whether the item is a task at
        // all.
        if (block.task)
            line += *block.task ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        line += QLatin1Char(':');
        if (block.code)
            line += QLatin1Char(' ') + block.code->language + QStringLiteral(" \"") + block.code->code + QLatin1Char('"');
        if (block.table) {
            QStringList aligns;
            // The enum value indexes the string, so the enumerators must stay in the order none,
            // left, centre, right. A new alignment needs its own letter here.
            for (MarkdownAlign align : block.table->alignments)
                aligns << QString(QLatin1Char("-lcr"[int(align)]));
            line += QStringLiteral(" [") + aligns.join(QLatin1Char(',')) + QLatin1Char(']');
            // The header is simply the first row. An empty cell adds nothing between its bars, so
            // a row ending in one closes with a double bar.
            for (const auto& row : block.table->rows) {
                QStringList cells;
                for (const auto& cell : row)
                    cells << describeRuns(cell, block.style);
                line += QStringLiteral(" |") + cells.join(QLatin1Char('|')) + QLatin1Char('|');
            }
        }
        if (!block.runs.isEmpty())
            line += QLatin1Char(' ') + describeRuns(block.runs, block.style);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Fixes the base style and accent so most tests pass only text. Tests that vary size or accent
// call buildMarkdownBlocks themselves.
MarkdownDocument build(const QString& text, bool dark = true)
{
    return buildMarkdownBlocks(text, dark, baseStyle(), kPrimary);
}

// Every character a reader would see, block after block.
QString shownText(const MarkdownDocument& document)
{
    // Markers, levels and styles are left out, and cells follow each other with no separator. Each
    // block ends in a newline, so one paragraph "x" gives "x\n" and a document without blocks
    // gives an empty string.
    QString out;
    for (const MarkdownBlock& block : document.blocks) {
        for (const TextRun& run : block.runs)
            out += run.text;
        if (block.code)
            out += block.code->code;
        if (block.table) {
            for (const auto& row : block.table->rows)
                for (const auto& cell : row)
                    for (const TextRun& run : cell)
                        out += run.text;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, and fills the QFETCH variables
// from that row. Column names must match the fetched names, and streamed values must have the
// column's type.
class TstMarkdownBlocks : public QObject {
    Q_OBJECT

private slots:
    // --- styles of the sheet ---

    void headingSizes_data()
    {
        QTest::addColumn<qreal>("base");
        QTest::addColumn<int>("level");
        QTest::addColumn<qreal>("size");

        // The factors are 1.5, 1.3 and 1.1 for levels one to three: 15 × 1.3 = 19.5. Level four
        // keeps the base size. The rows at 20 show that sizes scale with the base and are not
        // constants: 20 × 1.1 = 22.
        QTest::newRow("h1 at 15") << 15.0 << 1 << 22.5;
        QTest::newRow("h2 at 15") << 15.0 << 2 << 19.5;
        QTest::newRow("h3 at 15") << 15.0 << 3 << 16.5;
        QTest::newRow("h4 at 15 stays") << 15.0 << 4 << 15.0;
        QTest::newRow("h1 at 20") << 20.0 << 1 << 30.0;
        QTest::newRow("h3 at 20") << 20.0 << 3 << 22.0;
    }
    void headingSizes()
    {
        QFETCH(qreal, base);
        QFETCH(int, level);
        QFETCH(qreal, size);

        // Repeats the hash sign level times, so level 3 gives "### Título".
        const QString text = QString(level, QLatin1Char('#')) + QStringLiteral(" Título");
        const MarkdownDocument document = buildMarkdownBlocks(text, false, baseStyle(base), kPrimary);
        QCOMPARE(document.blocks.size(), 1);
        const MarkdownBlock& block = document.blocks.first();
        QCOMPARE(block.kind, MarkdownBlockKind::Heading);
        QCOMPARE(block.headingLevel, level);
        // The expected value is wrapped in an optional because QCOMPARE wants the same type on
        // both sides. An unset size then fails instead of being read.
        QCOMPARE(block.style.pixelSize, std::optional<qreal>(size));
        QCOMPARE(block.style.weight, std::optional<int>(kMarkdownBoldWeight));
        QCOMPARE(block.style.color, std::optional<QRgb>(kText));
        QCOMPARE(block.runs.size(), 1);
        // A run carries its complete style, not just what it adds to the block. Code that draws
        // runs can rely on the run alone.
        QCOMPARE(block.runs.first().style, block.style);
    }

    void sheetFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("codeFrame");

        QTest::newRow("dark") << true << QRgb(0xFF212121);
        QTest::newRow("light") << false << QRgb(0xFFF5F5F5);
    }
    void sheetFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QRgb, codeFrame);

        // Asks for the sheet directly, without a document. Of the values checked here only the
        // code frame depends on the theme; the others are the same for both rows.
        const MarkdownStyleSheet sheet = markdownStyleSheet(dark, baseStyle(), kPrimary);
        QCOMPARE(sheet.codeBlockFrame, codeFrame);
        QCOMPARE(sheet.codeBlockRadius, 4.0);
        QCOMPARE(sheet.paragraph, baseStyle());
        QCOMPARE(sheet.listBullet, baseStyle());
        QCOMPARE(sheet.blockquote.color, std::optional<QRgb>(kPrimary));
        QVERIFY(sheet.blockquote.italic);
        QCOMPARE(sheet.link.color, std::optional<QRgb>(kPrimary));
        QVERIFY(sheet.link.underline);
    }

    // --- what each construct becomes ---

    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The complete look of inline code, with light text on its own dark background at 12 px.
        // The rows insert it through %1.
        const QString mono = QStringLiteral("{#fff8f8f2 bg#ff282a36 s12 monospace}");
        QTest::newRow("paragraph") << "hola mundo"
                                   << "P: \"hola mundo\"";
        // Spaces between the emphasised words are runs of their own in the block's style. Nested
        // markers give one run holding both attributes, as in {w700 i}.
        QTest::newRow("bold, italic, struck")
            << "a **b** *c* ~~d~~ ***e***"
            << "P: \"a \" \"b\"{w700} \" \" \"c\"{i} \" \" \"d\"{x} \" \" \"e\"{w700 i}";
        // Headings need no blank line around them. H4 prints its weight but no size, because its
        // size equals the base.
        QTest::newRow("headings and text")
            << "# Uno\n## Dos\n### Tres\n#### Cuatro\ntexto"
            << "H1{s22.5 w700}: \"Uno\"\nH2{s19.5 w700}: \"Dos\"\nH3{s16.5 w700}: \"Tres\"\n"
               "H4{w700}: \"Cuatro\"\nP: \"texto\"";
        QTest::newRow("setext heading") << "Título\n==="
                                        << "H1{s22.5 w700}: \"Título\"";
        QTest::newRow("emphasis inside a heading") << "# a *b*"
                                                   << "H1{s22.5 w700}: \"a \" \"b\"{s22.5 w700 i}";
        // Drawn as links; no address is kept, so a tap opens nothing.
        QTest::newRow("link is inert") << "ver [esto](https://ejemplo.com) ya"
                                       << "P: \"ver \" \"esto\"{primary u} \" ya\"";
        QTest::newRow("bare link") << "en www.ejemplo.com hoy"
                                   << "P: \"en \" \"www.ejemplo.com\"{primary u} \" hoy\"";
        QTest::newRow("angle link") << "<https://ejemplo.com/a>"
                                    << "P: \"https://ejemplo.com/a\"{primary u}";
        // Styles add up: the bold weight joins the link's colour and underline in a single run.
        QTest::newRow("bold link") << "[**x**](https://e.com)"
                                   << "P: \"x\"{primary w700 u}";
        // Raw HTML is text, never markup.
        QTest::newRow("html block") << "<div onclick=\"x()\">\nhola\n</div>"
                                    << "P: \"<div onclick=\"x()\">\nhola\n</div>\"";
        QTest::newRow("script block") << "<script>alert(1)</script>"
                                      << "P: \"<script>alert(1)</script>\"";
        // The tags and the text around them come out as one run. Splitting them would show as
        // extra quotes and fail the row.
        QTest::newRow("inline html") << "a <b>negrita</b> c"
                                     << "P: \"a <b>negrita</b> c\"";
        QTest::newRow("html comment") << "a <!-- x --> b"
                                      << "P: \"a <!-- x --> b\"";
        // Images are their own source: nothing is fetched.
        QTest::newRow("image") << "![un gato](https://e.com/g.png)"
                               << "P: \"![un gato](https://e.com/g.png)\"";
        QTest::newRow("image with title") << "![a](https://e.com/g.png \"T\")"
                                          << "P: \"![a](https://e.com/g.png \"T\")\"";
        // The alt text is still parsed for emphasis, so the image's source is split into three
        // runs and only the middle one is bold.
        QTest::newRow("image alt keeps its style") << "![**a**](u.png)"
                                                   << "P: \"![\" \"a\"{w700} \"](u.png)\"";
        // The rebuilt image source takes the style of the link around it, and the outer address is
        // not shown.
        QTest::newRow("linked image") << "[![a](i.png)](https://e.com)"
                                      << "P: \"![a](i.png)\"{primary u}";
        // A tab becomes a fixed eight spaces and does not advance to a tab stop: after "ls" a stop
        // at column 8 would add only six.
        QTest::newRow("inline code is a dark run")
            << "usa `ls\t-l` ya" << QStringLiteral("P: \"usa \" \"ls        -l\"%1 \" ya\"").arg(mono);
        // The code style replaces the heading's instead of adding to it: size 12, not 19.5, and no
        // bold weight.
        QTest::newRow("inline code in a heading keeps the code look")
            << "## `x`" << QStringLiteral("H2{s19.5 w700}: \"x\"%1").arg(mono);
        // A plain line end becomes a space, while two trailing spaces before it keep a real
        // newline inside the same run.
        QTest::newRow("soft and hard breaks") << "uno\ndos  \ntres"
                                              << "P: \"uno dos\ntres\"";
        QTest::newRow("entities") << "&amp; &copy;"
                                  << "P: \"& ©\"";
        QTest::newRow("bullet list") << "- uno\n- dos"
                                     << "P l1 •: \"uno\"\nP l1 •: \"dos\"";
        QTest::newRow("ordered list from 3") << "3. a\n4. b"
                                             << "P l1 3.: \"a\"\nP l1 4.: \"b\"";
        // Only the first number in the source counts. The second item also says 1 but is shown as
        // 2, and the closing parenthesis is kept as the delimiter.
        QTest::newRow("ordered list with parens") << "1) a\n1) b"
                                                  << "P l1 1): \"a\"\nP l1 2): \"b\"";
        QTest::newRow("nested list") << "- a\n  - b\n- c"
                                     << "P l1 •: \"a\"\nP l2 •: \"b\"\nP l1 •: \"c\"";
        // The outer item has no text of its own, yet it still gets an empty block. Without that
        // block its bullet would have nowhere to go.
        QTest::newRow("item holding a list first") << "- - a"
                                                   << "P l1 •:\nP l2 •: \"a\"";
        QTest::newRow("empty item") << "-\n- b"
                                    << "P l1 •:\nP l1 •: \"b\"";
        // The marker belongs to the item's first block. Later paragraphs keep the list level, so
        // they can be indented alike without a second bullet.
        QTest::newRow("loose item, two paragraphs") << "- a\n\n  b"
                                                    << "P l1 •: \"a\"\nP l1: \"b\"";
        QTest::newRow("task list") << "- [ ] comprar\n- [x] hecho"
                                   << "P l1 • [ ]: \"comprar\"\nP l1 • [x]: \"hecho\"";
        // Colour and italic sit on the block itself, so the run matches it and prints no style.
        QTest::newRow("quote") << "> dicho"
                               << "P{primary i} q1: \"dicho\"";
        QTest::newRow("quote with bold") << "> a **b**"
                                         << "P{primary i} q1: \"a \" \"b\"{primary w700 i}";
        // The second level raises only the depth; the style is the same as at the first.
        QTest::newRow("nested quote") << "> a\n>> b"
                                      << "P{primary i} q1: \"a\"\nP{primary i} q2: \"b\"";
        // Quote and list levels are counted separately, so each reaches 1 here instead of sharing
        // one depth of 2.
        QTest::newRow("list in a quote") << "> - a"
                                         << "P{primary i} q1 l1 •: \"a\"";
        // The blank line before the dashes matters: directly under the text they would turn "a"
        // into a level-two heading.
        QTest::newRow("rule") << "a\n\n---\n\nb"
                              << "P: \"a\"\nRULE:\nP: \"b\"";
        // The dashed line yields the alignments and is not a row. Header cells are bold by
        // default, and the last cell of the second row stays in the table although it is empty.
        QTest::newRow("table")
            << "| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | **2** | 3 | |"
            << "TABLE: [l,c,r,-] |\"a\"{w700}|\"b\"{w700}|\"c\"{w700}|\"d\"{w700}| |\"1\"|\"2\"{w700}|\"3\"||";
        QTest::newRow("fence") << "```python\nprint(1)\n```"
                               << "CODE: python \"print(1)\"";
        // The item's indentation is removed from the code, and the block keeps the list level
        // without repeating the marker.
        QTest::newRow("fence in a list") << "- a\n\n  ```\n  x\n  ```"
                                         << "P l1 •: \"a\"\nCODE l1: plaintext \"x\"";
        QTest::newRow("empty text") << ""
                                    << "";
    }
    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        // Comparing the whole description at once means a surplus block, a split run or a stray
        // style also fails, not just a wrong text.
        QCOMPARE(describe(build(text)), expected);
    }

    // No run of any text carries an address: links are drawn, never opened.
    void noRunOpensAnything()
    {
        // Covers inline, angle, www and e-mail links, plus one in a table header. Cell runs are
        // stored apart from block.runs, so both places are walked.
        const MarkdownDocument document = build(QStringLiteral(
            "[a](https://e.com) <https://f.com> www.g.com h@i.com\n\n| [x](https://e.com) |\n|---|\n| y |"));
        for (const MarkdownBlock& block : document.blocks) {
            for (const TextRun& run : block.runs)
                QVERIFY2(run.link.isEmpty(), qPrintable(run.text));
            if (block.table)
                for (const auto& row : block.table->rows)
                    for (const auto& cell : row)
                        for (const TextRun& run : cell)
                            QVERIFY2(run.link.isEmpty(), qPrintable(run.text));
        }
    }

    // --- the code element's decision ---

    void codeElement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");

        QTest::newRow("python fence") << "```python\ndef f():\n    return 1\n```"
                                      << "python"
                                      << "def f():\n    return 1";
        QTest::newRow("no language is plaintext") << "```\nx = 1\n```"
                                                  << "plaintext"
                                                  << "x = 1";
        // The highlighter gives an unknown id the root colours; the decision keeps the name.
        QTest::newRow("unknown language kept") << "```brainfuck\n+[-]\n```"
                                               << "brainfuck"
                                               << "+[-]";
        QTest::newRow("info words after the language") << "```rust title=\"a.rs\"\nfn main() {}\n```"
                                                       << "rust"
                                                       << "fn main() {}";
        QTest::newRow("language- prefix removed") << "```language-go\npackage a\n```"
                                                  << "go"
                                                  << "package a";
        // Removing the prefix leaves an empty name, which falls back to plaintext just as a
        // missing language does.
        QTest::newRow("only the prefix is plaintext") << "```language-\nx\n```"
                                                      << "plaintext"
                                                      << "x";
        QTest::newRow("tilde fence") << "~~~yaml\na: 1\n~~~"
                                     << "yaml"
                                     << "a: 1";
        QTest::newRow("tabs widened") << "```\n\tx\ty\n```"
                                      << "plaintext"
                                      << "        x        y";
        // The four columns that mark the block as code are removed from each line and are not part
        // of the text.
        QTest::newRow("indented code") << "    a\n    b"
                                       << "plaintext"
                                       << "a\nb";
        // The block survives without content, so an empty box with its language is still
        // described.
        QTest::newRow("empty fence") << "```js\n```"
                                     << "js"
                                     << "";
        // A missing end fence loses nothing and adds no trailing newline.
        QTest::newRow("unclosed fence runs to the end") << "```python\nx\ny"
                                                        << "python"
                                                        << "x\ny";
        QTest::newRow("markup inside code stays text") << "```\n<b>**a**</b> [l](u)\n```"
                                                       << "plaintext"
                                                       << "<b>**a**</b> [l](u)";
    }
    void codeElement()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, code);

        // Each text is built in both themes, because the box colours must stay equal while the
        // outer frame changes.
        for (bool dark : { true, false }) {
            const MarkdownDocument document = build(text, dark);
            QCOMPARE(document.blocks.size(), 1);
            const MarkdownBlock& block = document.blocks.first();
            QCOMPARE(block.kind, MarkdownBlockKind::Code);
            // QVERIFY leaves the slot when it fails, so the dereferences below never touch an
            // empty optional.
            QVERIFY(block.code);
            QCOMPARE(block.code->language, language);
            QCOMPARE(block.code->code, code);
            // The same dark box in both themes; the frame around it follows the theme.
            QCOMPARE(block.code->boxColor, QRgb(0xFF212121));
            QCOMPARE(block.code->boxRadius, 4.0);
            QCOMPARE(block.code->background, QRgb(0xFF282A36));
            QCOMPARE(block.code->textStyle.color, std::optional<QRgb>(0xFFF8F8F2));
            QCOMPARE(block.code->textStyle.fontFamily, QStringLiteral("monospace"));
            QCOMPARE(block.code->textStyle.pixelSize, std::optional<qreal>(12));
            // Root colours until the highlighter's spans arrive.
            if (code.isEmpty()) {
                // Empty code gives no run at all rather than one run with empty text.
                QVERIFY(block.code->runs.isEmpty());
            } else {
                QCOMPARE(block.code->runs.size(), 1);
                QCOMPARE(block.code->runs.first().text, code);
                QCOMPARE(block.code->runs.first().style, block.code->textStyle);
            }
            QCOMPARE(document.sheet.codeBlockFrame, dark ? QRgb(0xFF212121) : QRgb(0xFFF5F5F5));
        }
    }

    void visitElementAfter_data()
    {
        QTest::addColumn<QString>("classAttribute");
        QTest::addColumn<QString>("language");

        QTest::newRow("language-python") << "language-python"
                                         << "python";
        QTest::newRow("none") << ""
                              << "plaintext";
        // Removing a single prefix would leave "language-cpp"; the expected "cpp" requires that
        // repeated ones go too.
        QTest::newRow("every occurrence removed") << "language-language-cpp"
                                                  << "cpp";
        QTest::newRow("no prefix kept as is") << "kotlin"
                                              << "kotlin";
    }
    void visitElementAfter()
    {
        QFETCH(QString, classAttribute);
        QFETCH(QString, language);

        // Calls the builder without parsing Markdown. The second argument is the code's text and
        // plays no part in the language being compared.
        QCOMPARE(CodeElementBuilder::visitElementAfter(classAttribute, QStringLiteral("a")).language, language);
    }

    // --- texts written to hurt: shown as text, no hang, no crash ---

    void brokenMarkdown_data()
    {
        QTest::addColumn<QString>("text");
        // The exact text from shownText, final newline included. A null string instead asks only
        // that the letter "a" survives; an empty but non-null one, as for blank input, demands
        // that nothing is shown.
        QTest::addColumn<QString>("shown");

        QTest::newRow("unclosed bold") << "**negrita"
                                       << "**negrita\n";
        QTest::newRow("crossed emphasis") << "*a **b* c**"
                                          << "a b c\n";
        QTest::newRow("unclosed link") << "[texto](https://e.com"
                                       << "[texto](https://e.com\n";
        QTest::newRow("unclosed image") << "![alt]("
                                        << "![alt](\n";
        QTest::newRow("unclosed html") << "<div"
                                       << "<div\n";
        // A run of one backquote cannot be closed by a run of two, so neither opens code and both
        // stay visible.
        QTest::newRow("stray backquotes") << "`a ``b"
                                          << "`a ``b\n";
        // Rows are fitted to the header's two columns: the short one gains an empty cell and the
        // long one loses its 3. Header "ab", then "1", then "12" gives "ab112".
        QTest::newRow("ragged table")
            << "| a | b |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |"
            << "ab112\n";
        // The input is joined from pieces because a plain C string would end at the zero
        // character. That character is shown as U+FFFD, while the other control character passes
        // through unchanged.
        QTest::newRow("nul and controls") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x01")
                                          << QStringLiteral("a\uFFFDb\x01\n");
        // Half of a surrogate pair is not a valid character, and it comes out as a question mark
        // while the text after it is kept.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x") << QStringLiteral("?x\n");
        QTest::newRow("only blanks") << "   \n\n  "
                                     << "";
        QTest::newRow("many brackets") << QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'))
                                       << QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']')) + "\n";
        // The null expectation in this and the next two rows selects the looser check, leaving the
        // time limit and the surviving letter as what is tested.
        QTest::newRow("many stars") << QString(10000, QLatin1Char('*')) + QStringLiteral("a") << QString();
        QTest::newRow("deep quotes") << QString(20000, QLatin1Char('>')) + QStringLiteral(" a") << QString();
        QTest::newRow("deep lists") << QStringLiteral("- ").repeated(10000) + QStringLiteral("a") << QString();
    }
    void brokenMarkdown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);

        QElapsedTimer timer;
        timer.start();
        const MarkdownDocument document = build(text);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // Tests isNull, not isEmpty: the blank-input row expects an empty string and would
        // otherwise fall into the search for "a".
        if (!shown.isNull())
            QCOMPARE(shownText(document), shown);
        else
            QVERIFY(shownText(document).contains(QLatin1Char('a')));
    }

    void deepNestingKeepsItsLevels()
    {
        const MarkdownDocument document = build(QString(20000, QLatin1Char('>')) + QStringLiteral(" a"));
        QCOMPARE(document.blocks.size(), 1);
        // The full depth is reported, so nothing between parser and block may cap it. Code that
        // turns levels into indentation has to cope with such numbers.
        QCOMPARE(document.blocks.first().quoteDepth, 20000);
    }

    void longCodeBlock_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("unclosed") << false;
    }
    void longCodeBlock()
    {
        QFETCH(bool, closed);

        QStringList lines;
        // Each line starts with a tab and holds characters that mean something in Markdown, so
        // both the widening and the literal treatment are exercised 10000 times.
        for (int i = 0; i < 10000; ++i)
            lines << QStringLiteral("\tint value%1 = %1; // *no* [markup] <b>").arg(i);
        const QString code = lines.join(QLatin1Char('\n'));
        // The newline before the closing fence belongs to the fence. Both variants therefore
        // expect exactly the same code.
        const QString text = QStringLiteral("```cpp\n") + code + (closed ? QStringLiteral("\n```") : QString());

        QElapsedTimer timer;
        timer.start();
        const MarkdownDocument document = build(text);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(document.blocks.size(), 1);
        QVERIFY(document.blocks.first().code);
        QCOMPARE(document.blocks.first().code->language, QStringLiteral("cpp"));
        // replace changes the string in place, so it works on a copy of the constant input.
        QCOMPARE(document.blocks.first().code->code,
                 QString(code).replace(QLatin1Char('\t'), QString(8, QLatin1Char(' '))));
        QCOMPARE(document.blocks.first().code->runs.size(), 1);
    }

    // --- the cache ---

    void cacheKeepsOneBuildPerMessage()
    {
        MarkdownBlockCache cache;
        const QString text = QStringLiteral("# a");
        const auto first = cache.blocks(QStringLiteral("id1"), text, true, baseStyle(), kPrimary);
        // This compares the returned handles, not the documents, so it proves that the second call
        // built nothing new. The next line compares the content with a fresh build.
        QCOMPARE(cache.blocks(QStringLiteral("id1"), text, true, baseStyle(), kPrimary), first);
        QCOMPARE(*first, build(text, true));

        // Another message with the same text has its own entry.
        const auto other = cache.blocks(QStringLiteral("id2"), text, true, baseStyle(), kPrimary);
        // The id is part of what identifies an entry: equal text under another id yields a
        // different object with equal content.
        QVERIFY(other != first);
        QCOMPARE(*other, *first);

        // An edited text is built again.
        const auto edited = cache.blocks(QStringLiteral("id1"), QStringLiteral("# b"), true, baseStyle(), kPrimary);
        QCOMPARE(edited->blocks.first().runs.first().text, QStringLiteral("b"));
    }

    void cacheRebuildsForAnotherLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QRgb>("primary");

        // Each row changes one input from the first call's dark theme, base size and accent, so a
        // failure names the input the cache overlooked.
        QTest::newRow("theme turned light") << false << kBase << kPrimary;
        QTest::newRow("text size changed") << true << 18.0 << kPrimary;
        QTest::newRow("primary colour changed") << true << kBase << QRgb(0xFF00796B);
    }
    void cacheRebuildsForAnotherLook()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, size);
        QFETCH(QRgb, primary);

        MarkdownBlockCache cache;
        // The text gives each input something to affect: the heading follows the size, the quote
        // and link follow the accent, and the sheet's code frame follows the theme.
        const QString text = QStringLiteral("# a\n\n> [b](https://e.com)\n\n```\nx\n```");
        const auto before = cache.blocks(QStringLiteral("id"), text, true, baseStyle(), kPrimary);
        const auto after = cache.blocks(QStringLiteral("id"), text, dark, baseStyle(size), primary);
        QCOMPARE(*after, buildMarkdownBlocks(text, dark, baseStyle(size), primary));
        // Guards the comparison above: if both looks produced equal documents, a stale entry would
        // pass it too.
        QVERIFY(*after != *before);
        // The new build replaces the old one under the same id, so switching looks does not make
        // the cache grow.
        QCOMPARE(cache.size(), 1);
    }

    void cacheIsBounded()
    {
        MarkdownBlockCache cache(64);
        const QString big = QStringLiteral("```\n") + QString(20 * 1024, QLatin1Char('x')) + QStringLiteral("\n```");
        // A new id each time forces 50 separate builds, about a million characters in total. The
        // bound is checked after each call, not just at the end.
        for (int i = 0; i < 50; ++i) {
            const auto document = cache.blocks(QString::number(i), big, true, baseStyle(), kPrimary);
            QCOMPARE(document->blocks.size(), 1); // handed out even when the cache drops it
            QVERIFY(cache.totalCost() <= 64);
        }
        for (int i = 0; i < 500; ++i)
            cache.blocks(QString::number(i), QStringLiteral("*a*"), true, baseStyle(), kPrimary);
        // The count stays bounded even for three-character texts. This relies on each entry
        // costing at least one unit; entries of zero cost could pile up without limit.
        QVERIFY(cache.size() <= 64);

        // Larger than the whole cache: built, handed out, not kept.
        const QString huge = QString(100 * 1024, QLatin1Char('y'));
        // The temporary handle lives until the end of the full expression, so the blocks can be
        // read although the cache did not keep them.
        QCOMPARE(cache.blocks(QStringLiteral("huge"), huge, true, baseStyle(), kPrimary)->blocks.size(), 1);
        QVERIFY(cache.totalCost() <= 64);
    }
};

// The moc include after this must stay, because the Q_OBJECT class is defined in this source file
// and its generated code needs the full definition above it.
WL_TEST_GUILESS_MAIN(TstMarkdownBlocks)
#include "tst_markdown_blocks.moc"
