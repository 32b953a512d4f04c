#pragma once

// A Markdown message as plain-value blocks. The text is parsed with the
// GitHub-flavoured set (tables, strike-through, bare links, task lists,
// the tag filter; raw HTML is never passed through) and walked into a flat
// list of blocks that a view lays out top to bottom: paragraphs, headings,
// code blocks, rules and tables, each with the quote and list levels around
// it. Inline text is runs with resolved styles.
//
// What the text cannot make happen: a link is drawn as a link but a tap on
// it does nothing (runs carry no address), a Markdown image is shown as its
// own source text (nothing is fetched), raw HTML is shown as text.
//
// Every "code" element, inline or fenced, goes through one decision
// (`CodeElementBuilder::visitElementAfter`): the language, the code with
// tabs widened, the dark box and the code's monospace look. A fenced block
// is a box of its own; inline code cannot hold a box inside a line of text,
// so it is a run with the same dark look inside its line.

#include "app_export.h"
#include "screens/chat/content/message_content.h"

#include <QCache>
#include <QList>
#include <QRgb>
#include <QString>

#include <memory>
#include <optional>

namespace message_content {

// The code element's look: a box of this colour and radius holding the
// highlight view, whose own box has the theme's root background and whose
// text starts in the root colour, monospace 12.
inline constexpr QRgb kCodeBoxColor = 0xFF212121;
inline constexpr qreal kCodeBoxRadius = 4;
inline constexpr QRgb kCodeRootColor = 0xFFF8F8F2;
inline constexpr QRgb kCodeRootBackground = 0xFF282A36;
inline constexpr qreal kCodePixelSize = 12;
inline constexpr int kCodeTabWidth = 8;
inline const QString kCodeFontFamily = QStringLiteral("monospace");
inline const QString kPlaintextLanguage = QStringLiteral("plaintext");

// Heading sizes as multiples of the base size (levels 1 to 3; deeper
// levels stay at the base size), all at this weight.
inline constexpr qreal kHeading1Scale = 1.5;
inline constexpr qreal kHeading2Scale = 1.3;
inline constexpr qreal kHeading3Scale = 1.1;
inline constexpr int kMarkdownBoldWeight = 700;

// The styles of one message's blocks, made from its base style, the dark
// flag and the theme's primary colour.
struct MarkdownStyleSheet {
    TextStyle paragraph;
    TextStyle headings[6];
    TextStyle blockquote;
    TextStyle listBullet;
    TextStyle strong; // the change over the surrounding style
    TextStyle emphasis;
    TextStyle link;
    TextStyle tableHead;
    TextStyle tableBody;
    // The frame around a fenced code block (padding inside it), under the
    // code element's own box.
    QRgb codeBlockFrame = 0;
    qreal codeBlockRadius = 4;
    qreal codeBlockPadding = 8;
    QRgb quoteBar = 0;    // one bar per quote level, left of the text
    QRgb ruleColor = 0;   // thematic break, one px
    QRgb tableBorder = 0; // one px around every cell

    bool operator==(const MarkdownStyleSheet&) const = default;
};

APP_EXPORT MarkdownStyleSheet markdownStyleSheet(bool dark, const TextStyle& base, QRgb primary);

// What takes a "code" element's place.
struct CodeElement {
    QString language; // the fence's, "plaintext" when none
    QString code;     // tabs already widened to 8 spaces
    QRgb boxColor = kCodeBoxColor;
    qreal boxRadius = kCodeBoxRadius;
    QRgb background = kCodeRootBackground; // the highlight view's box
    TextStyle textStyle;                   // root colour, monospace 12
    // The code's runs: one run in the root colours until the highlighter's
    // spans for (language, code) replace them.
    QList<TextRun> runs;

    bool operator==(const CodeElement&) const = default;
};

struct APP_EXPORT CodeElementBuilder {
    // `classAttribute` is the element's "class" ("language-python" for a
    // fence with info "python", "" when none); `textContent` its text.
    static CodeElement visitElementAfter(const QString& classAttribute, const QString& textContent);
};

enum class MarkdownBlockKind {
    Paragraph, // `runs` in `style` (also raw HTML blocks, as text)
    Heading,   // `runs` in `style`, `headingLevel` 1..6
    Code,      // `code`, framed by the sheet's code block frame
    Rule,      // a thematic break
    Table,     // `table`
};

enum class MarkdownAlign {
    None,
    Left,
    Center,
    Right
};

struct MarkdownTable {
    QList<MarkdownAlign> alignments;   // one per column
    QList<QList<QList<TextRun>>> rows; // rows of cells of runs; row 0 is the head
    bool operator==(const MarkdownTable&) const = default;
};

struct MarkdownBlock {
    MarkdownBlockKind kind = MarkdownBlockKind::Paragraph;
    int headingLevel = 0;
    TextStyle style; // the block's own style (runs carry their resolved style)
    QList<TextRun> runs;
    std::optional<CodeElement> code;
    std::optional<MarkdownTable> table;
    int quoteDepth = 0; // block quotes around the block
    int listDepth = 0;  // list levels around the block
    // The first block of a list item carries the item's marker ("•",
    // "3.", "3)") and, for a task item, its box (checked or not).
    QString marker;
    std::optional<bool> task;

    bool operator==(const MarkdownBlock&) const = default;
};

struct MarkdownDocument {
    QList<MarkdownBlock> blocks;
    MarkdownStyleSheet sheet;
    bool operator==(const MarkdownDocument&) const = default;
};

// The blocks of one message text (IRC formatting already removed).
APP_EXPORT MarkdownDocument buildMarkdownBlocks(const QString& text, bool dark, const TextStyle& base, QRgb primary);

// The blocks of recent messages, one entry per (message id, text); an
// entry is rebuilt when the look asked for differs (theme or size change).
// Bounded by the size of the texts it holds.
class APP_EXPORT MarkdownBlockCache {
public:
    // About one unit per KiB of text, at least one per entry.
    static constexpr qsizetype kDefaultCost = 4096;
    explicit MarkdownBlockCache(qsizetype maxCost = kDefaultCost);

    std::shared_ptr<const MarkdownDocument> blocks(const QString& messageId, const QString& text, bool dark,
                                                   const TextStyle& base, QRgb primary);
    qsizetype size() const { return _entries.size(); }
    qsizetype totalCost() const { return _entries.totalCost(); }

private:
    struct Entry {
        bool dark = false;
        TextStyle base;
        QRgb primary = 0;
        std::shared_ptr<const MarkdownDocument> document;
    };
    QCache<QString, Entry> _entries;
};

// The process's cache, for the views.
APP_EXPORT MarkdownBlockCache& markdownBlockCache();

} // namespace message_content
