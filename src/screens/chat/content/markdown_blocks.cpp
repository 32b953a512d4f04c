/*
 * Turns a message's Markdown into a flat list of styled blocks for the view to lay out one below
 * another. The text goes as UTF-8 through cmark-gfm into a tree, which Walker then passes over
 * once, keeping the open quotes, lists and inline styles in its own fields. Text lands in
 * whichever run list is open, and each finished block goes through addBlock, which stamps it with
 * its nesting and any waiting list marker. The finished document holds its style sheet beside the
 * blocks and no pointers into the tree, so the cache can share it after the tree is freed.
 */
#include "screens/chat/content/markdown_blocks.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <vector>

namespace message_content {

namespace {

constexpr qreal kDefaultBaseSize = 15;
constexpr QRgb kCodeFrameDark = 0xFF212121;
constexpr QRgb kCodeFrameLight = 0xFFF5F5F5;
constexpr QRgb kLineDark = 0xFF616161;
constexpr QRgb kLineLight = 0xFFBDBDBD;
const QString kBullet = QStringLiteral("\u2022");
const QString kLanguagePrefix = QStringLiteral("language-");

// The syntax extensions every message is parsed with, found once.
struct Extensions {
    std::vector<cmark_syntax_extension*> list;

    // Registration has to come first, since the lookup finds registered extensions only. A name
    // that is not found is skipped, and its syntax then stays ordinary text.
    Extensions()
    {
        cmark_gfm_core_extensions_ensure_registered();
        for (const char* name : { "table", "strikethrough", "autolink", "tasklist", "tagfilter" }) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                list.push_back(extension);
        }
    }
};

const Extensions& extensions()
{
    static const Extensions instance;
    return instance;
}

// Owns a parsed tree.
struct Tree {
    cmark_node* root = nullptr;
    // Extensions must be attached before any text is fed, because they take part in recognising
    // blocks as lines arrive. The finished tree belongs to the caller and outlives the parser,
    // which is therefore freed here while the destructor frees the tree.
    explicit Tree(const QByteArray& utf8)
    {
        // Never CMARK_OPT_UNSAFE: raw HTML is only ever shown as text here,
        // and the tree is never rendered as HTML for anything else.
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (cmark_syntax_extension* extension : extensions().list)
            cmark_parser_attach_syntax_extension(parser, extension);
        cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
        root = cmark_parser_finish(parser);
        cmark_parser_free(parser);
    }
    ~Tree()
    {
        if (root)
            cmark_node_free(root);
    }
    // A copy would free the same tree twice.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};

// cmark answers null where a node has no such string; that becomes an empty string here.
QString utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Extension nodes get their type numbers when they are registered, so they cannot be case labels
// and are told apart by name.
bool typeIs(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// cmark ends a block's literal with a line break that would show as an empty last line. Just one
// is taken off: "a\n\n" keeps "a\n", so blank lines the sender wrote stay.
QString withoutFinalLineBreak(QString text)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A fence may carry more than the language: "cpp title=x" gives "cpp". An empty info string, as
// for indented code, gives an empty word.
QString firstWord(const QString& info)
{
    const QString trimmed = info.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    return trimmed.left(end);
}

// The table extension stores a column's alignment as a letter, or 0 when the delimiter row names
// none.
MarkdownAlign alignFrom(uint8_t value)
{
    switch (value) {
    case 'l':
        return MarkdownAlign::Left;
    case 'c':
        return MarkdownAlign::Center;
    case 'r':
        return MarkdownAlign::Right;
    default:
        return MarkdownAlign::None;
    }
}

TextStyle codeTextStyle()
{
    TextStyle style;
    style.color = kCodeRootColor;
    style.pixelSize = kCodePixelSize;
    style.fontFamily = kCodeFontFamily;
    return style;
}

// cmark splits a sentence into many text nodes, so neighbours of equal style are joined: "a", a
// soft break and "b" end as the single run "a b". Pictures and linked runs are never extended, and
// empty text adds no run.
void appendRun(QList<TextRun>& runs, const QString& text, const TextStyle& style)
{
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().style == style && !runs.last().emoji && runs.last().link.isEmpty()) {
        runs.last().text += text;
        return;
    }
    TextRun run;
    run.text = text;
    run.style = style;
    runs.append(std::move(run));
}

// One open list. `next` is the number the coming item shows, counted here and not read from the
// item.
struct ListLevel {
    bool ordered = false;
    bool parenDelim = false;
    int next = 1;
};

// Walks a parsed tree once, without recursion (a deeply nested text must
// not exhaust the stack), into the flat block list.
class Walker {
public:
    // The sheet is kept by reference and must outlive the walker.
    Walker(const MarkdownStyleSheet& sheet, QRgb primary)
        : _sheet(sheet)
        , _primary(primary)
    {
    }

    QList<MarkdownBlock> walk(cmark_node* root)
    {
        cmark_iter* iter = cmark_iter_new(root);
        cmark_event_type event;
        // Containers get an enter and an exit event, leaves such as text, code and rules just the
        // enter. Whatever enter opens for a container must therefore be closed in exit, and leaves
        // must be finished within enter.
        while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
            cmark_node* node = cmark_iter_get_node(iter);
            if (event == CMARK_EVENT_ENTER)
                enter(node);
            else
                exit(node);
        }
        cmark_iter_free(iter);
        // The list is moved out, so a walker serves for one walk.
        return std::move(_blocks);
    }

private:
    void enter(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            ++_quoteDepth;
            return;
        case CMARK_NODE_LIST: {
            // Must run before the new level is pushed, so that the outer marker gets the outer
            // depth: "- - a" gives an empty block with a bullet at depth 1, then "a" with its
            // bullet at depth 2.
            flushPendingMarker();
            ListLevel level;
            level.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            level.parenDelim = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM;
            level.next = cmark_node_get_list_start(node);
            _lists.push_back(level);
            return;
        }
        case CMARK_NODE_ITEM:
            enterItem(node);
            return;
        case CMARK_NODE_PARAGRAPH:
            // Quoted paragraphs take the quote's style; headings keep their own at any quote
            // depth.
            openTextBlock(MarkdownBlockKind::Paragraph, 0,
                          _quoteDepth > 0 ? _sheet.blockquote : _sheet.paragraph);
            return;
        case CMARK_NODE_HEADING: {
            // The bound keeps the index within the six heading styles.
            const int level = qBound(1, cmark_node_get_heading_level(node), 6);
            openTextBlock(MarkdownBlockKind::Heading, level, _sheet.headings[level - 1]);
            return;
        }
        case CMARK_NODE_CODE_BLOCK: {
            const QString word = firstWord(utf8(cmark_node_get_fence_info(node)));
            MarkdownBlock block;
            block.kind = MarkdownBlockKind::Code;
            block.style = _sheet.paragraph;
            block.code = CodeElementBuilder::visitElementAfter(word.isEmpty() ? QString() : kLanguagePrefix + word,
                                                               withoutFinalLineBreak(utf8(cmark_node_get_literal(node))));
            addBlock(std::move(block));
            return;
        }
        case CMARK_NODE_HTML_BLOCK: {
            // Shown as the text it is.
            MarkdownBlock block;
            block.style = _quoteDepth > 0 ? _sheet.blockquote : _sheet.paragraph;
            appendRun(block.runs, withoutFinalLineBreak(utf8(cmark_node_get_literal(node))), block.style);
            addBlock(std::move(block));
            return;
        }
        case CMARK_NODE_THEMATIC_BREAK: {
            MarkdownBlock block;
            block.kind = MarkdownBlockKind::Rule;
            block.style = _sheet.paragraph;
            addBlock(std::move(block));
            return;
        }
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE: // shown as the text it is
            addText(utf8(cmark_node_get_literal(node)));
            return;
        case CMARK_NODE_SOFTBREAK:
            addText(QStringLiteral(" "));
            return;
        case CMARK_NODE_LINEBREAK:
            addText(QStringLiteral("\n"));
            return;
        case CMARK_NODE_CODE:
            addInlineCode(utf8(cmark_node_get_literal(node)));
            return;
        case CMARK_NODE_EMPH:
            pushStyle([&](TextStyle& style) { style.italic = true; });
            return;
        case CMARK_NODE_STRONG:
            pushStyle([&](TextStyle& style) { style.weight = kMarkdownBoldWeight; });
            return;
        case CMARK_NODE_LINK:
            // Drawn as a link; no address is kept, so a tap does nothing.
            pushStyle([&](TextStyle& style) {
                style.color = _primary;
                style.underline = true;
            });
            return;
        case CMARK_NODE_IMAGE:
            // Its own source text: the alt text between "![" and "](address)".
            addText(QStringLiteral("!["));
            // Changes nothing, but gives the popStyle on exit an entry to remove. Without it, an
            // image inside bold text would end the bold early.
            pushStyle([](TextStyle&) {});
            return;
        default:
            break;
        }
        // The header row reports "table_header" and the others "table_row"; both open a row. An
        // unknown node without children shows its literal, while an unknown container adds nothing
        // itself and its children are still visited.
        if (typeIs(node, "table"))
            enterTable(node);
        else if (typeIs(node, "table_row") || typeIs(node, "table_header"))
            enterRow(node);
        else if (typeIs(node, "table_cell"))
            enterCell();
        else if (typeIs(node, "strikethrough"))
            pushStyle([](TextStyle& style) { style.strikeOut = true; });
        else if (cmark_node_first_child(node) == nullptr)
            addText(utf8(cmark_node_get_literal(node)));
    }

    void exit(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_BLOCK_QUOTE:
            --_quoteDepth;
            return;
        case CMARK_NODE_LIST:
            if (!_lists.empty())
                _lists.pop_back();
            return;
        case CMARK_NODE_ITEM:
            exitItem();
            return;
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            closeTextBlock();
            return;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
        case CMARK_NODE_LINK:
            popStyle();
            return;
        case CMARK_NODE_IMAGE: {
            // The title is put back in quotes only when there is one: an image with address "u"
            // and title "t" ends in ](u "t").
            popStyle();
            QString tail = QStringLiteral("](") + utf8(cmark_node_get_url(node));
            const QString title = utf8(cmark_node_get_title(node));
            if (!title.isEmpty())
                tail += QStringLiteral(" \"") + title + QLatin1Char('"');
            addText(tail + QLatin1Char(')'));
            return;
        }
        default:
            break;
        }
        if (typeIs(node, "table"))
            exitTable();
        else if (typeIs(node, "table_cell"))
            _runs = nullptr;
        else if (typeIs(node, "strikethrough"))
            popStyle();
    }

    void enterItem(cmark_node* node)
    {
        // Numbers run on from the list's start, whatever the sender typed: items written "5)" and
        // "9)" show as "5)" and "6)".
        QString marker = kBullet;
        if (!_lists.empty() && _lists.back().ordered) {
            ListLevel& level = _lists.back();
            marker = QString::number(level.next) + (level.parenDelim ? QLatin1Char(')') : QLatin1Char('.'));
            ++level.next;
        }
        // The marker waits for the item's first block, which addBlock hands it to; later blocks of
        // the same item get none.
        _pendingMarker = marker;
        _pendingTask.reset();
        // A task item is still an ordinary item node by type; only its type name differs. Other
        // items leave the task state unset, which is distinct from unchecked.
        if (typeIs(node, "tasklist"))
            _pendingTask = cmark_gfm_extensions_get_tasklist_item_checked(node);
    }

    // Without this, an empty item's marker would be overwritten by the next item or land on the
    // block after the list. The list is still open at this point, so the depth is right.
    void exitItem() { flushPendingMarker(); }

    // An item that opens with another list, or holds nothing, shows its
    // marker on a line of its own.
    void flushPendingMarker()
    {
        if (!_pendingMarker)
            return;
        MarkdownBlock block;
        block.style = _sheet.paragraph;
        addBlock(std::move(block));
    }

    // Starts the style stack afresh with the block's own style as its bottom entry, and directs
    // text into the open block until closeTextBlock.
    void openTextBlock(MarkdownBlockKind kind, int level, const TextStyle& style)
    {
        _open = MarkdownBlock();
        _open.kind = kind;
        _open.headingLevel = level;
        _open.style = style;
        _styles.assign(1, style);
        _runs = &_open.runs;
    }

    void closeTextBlock()
    {
        // Cleared before the block is moved away, so that no text can be written through a stale
        // pointer.
        _runs = nullptr;
        addBlock(std::move(_open));
        _open = MarkdownBlock();
    }

    void enterTable(cmark_node* node)
    {
        _table = MarkdownTable();
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
        for (int column = 0; column < columns; ++column)
            _table.alignments.append(alignFrom(alignments ? alignments[column] : 0));
    }

    void enterRow(cmark_node* node)
    {
        _table.rows.append(QList<QList<TextRun>>());
        // Set before the row's cells are entered, since enterCell picks the head or body style by
        // it.
        _headRow = cmark_gfm_extensions_get_table_row_is_header(node) != 0;
    }

    void enterCell()
    {
        if (_table.rows.isEmpty())
            _table.rows.append(QList<QList<TextRun>>());
        _table.rows.last().append(QList<TextRun>());
        // Taken after the append, which may move the cells. It stays valid until the next append,
        // and leaving the cell clears it before that.
        _runs = &_table.rows.last().last();
        _styles.assign(1, _headRow ? _sheet.tableHead : _sheet.tableBody);
    }

    void exitTable()
    {
        _runs = nullptr;
        MarkdownBlock block;
        block.kind = MarkdownBlockKind::Table;
        block.style = _sheet.tableBody;
        block.table = std::move(_table);
        _table = MarkdownTable();
        addBlock(std::move(block));
    }

    template <typename Change>
    void pushStyle(Change change)
    {
        // Each entry is a full style copied from the one below, so nested marks add up: italic
        // inside bold is both, and leaving the italic returns to plain bold.
        TextStyle style = _styles.empty() ? _sheet.paragraph : _styles.back();
        change(style);
        _styles.push_back(style);
    }

    void popStyle()
    {
        // The bottom entry, the block's own style, is never removed.
        if (_styles.size() > 1)
            _styles.pop_back();
    }

    void addText(const QString& text)
    {
        // Text met while no block or cell is open is dropped.
        if (_runs)
            appendRun(*_runs, text, _styles.empty() ? _sheet.paragraph : _styles.back());
    }

    // A box cannot sit inside a line of text, so inline code is a run with
    // the code element's look.
    void addInlineCode(const QString& text)
    {
        if (!_runs)
            return;
        // The code look replaces the surrounding style instead of adding to it, so code inside
        // bold or a link is drawn without either.
        const CodeElement element = CodeElementBuilder::visitElementAfter(QString(), text);
        TextStyle style = element.textStyle;
        style.background = element.background;
        appendRun(*_runs, element.code, style);
    }

    // The one way into the block list. Depths are those at the time of the call, so a block must
    // be added while its quotes and lists are still open; a depth of 0 means outside any.
    void addBlock(MarkdownBlock block)
    {
        block.quoteDepth = _quoteDepth;
        block.listDepth = int(_lists.size());
        if (_pendingMarker) {
            block.marker = *_pendingMarker;
            block.task = _pendingTask;
            _pendingMarker.reset();
            _pendingTask.reset();
        }
        _blocks.append(std::move(block));
    }

    const MarkdownStyleSheet& _sheet;
    const QRgb _primary;
    QList<MarkdownBlock> _blocks;
    MarkdownBlock _open;
    MarkdownTable _table;
    bool _headRow = false;
    // Points into `_open` or `_table`, or is null between text blocks and cells.
    QList<TextRun>* _runs = nullptr;
    std::vector<TextStyle> _styles;
    std::vector<ListLevel> _lists;
    int _quoteDepth = 0;
    std::optional<QString> _pendingMarker;
    std::optional<bool> _pendingTask;
};

} // namespace

MarkdownStyleSheet markdownStyleSheet(bool dark, const TextStyle& base, QRgb primary)
{
    // Headings scale from the base size, or from the default when the base has none. Levels 4 to 6
    // have a scale of 1 and differ from the text by weight alone.
    const qreal size = base.pixelSize.value_or(kDefaultBaseSize);
    MarkdownStyleSheet sheet;
    sheet.paragraph = base;
    const qreal scales[6] = { kHeading1Scale, kHeading2Scale, kHeading3Scale, 1, 1, 1 };
    for (int level = 0; level < 6; ++level) {
        sheet.headings[level] = base;
        sheet.headings[level].pixelSize = size * scales[level];
        sheet.headings[level].weight = kMarkdownBoldWeight;
    }
    sheet.blockquote = base;
    sheet.blockquote.italic = true;
    sheet.blockquote.color = primary;
    sheet.listBullet = base;
    // These three hold only what they change, not a full style. Walker::enter sets the same values
    // itself without reading them, so a new look has to be given in both places.
    sheet.strong.weight = kMarkdownBoldWeight;
    sheet.emphasis.italic = true;
    sheet.link.color = primary;
    sheet.link.underline = true;
    sheet.tableHead = base;
    sheet.tableHead.weight = kMarkdownBoldWeight;
    sheet.tableBody = base;
    sheet.codeBlockFrame = dark ? kCodeFrameDark : kCodeFrameLight;
    sheet.quoteBar = primary;
    sheet.ruleColor = dark ? kLineDark : kLineLight;
    sheet.tableBorder = dark ? kLineDark : kLineLight;
    return sheet;
}

CodeElement CodeElementBuilder::visitElementAfter(const QString& classAttribute, const QString& textContent)
{
    CodeElement element;
    // "language-cpp" gives "cpp"; with nothing left, the language is plain text.
    element.language = QString(classAttribute).remove(kLanguagePrefix);
    if (element.language.isEmpty())
        element.language = kPlaintextLanguage;
    // Each tab becomes a fixed number of spaces, wherever in the line it stands; it is not aligned
    // to tab stops.
    element.code = QString(textContent).replace(QLatin1Char('\t'), QString(kCodeTabWidth, QLatin1Char(' ')));
    element.textStyle = codeTextStyle();
    appendRun(element.runs, element.code, element.textStyle);
    return element;
}

MarkdownDocument buildMarkdownBlocks(const QString& text, bool dark, const TextStyle& base, QRgb primary)
{
    MarkdownDocument document;
    // The sheet is stored before the walk because the walker refers to it in place.
    document.sheet = markdownStyleSheet(dark, base, primary);
    const Tree tree(text.toUtf8());
    if (tree.root)
        document.blocks = Walker(document.sheet, primary).walk(tree.root);
    return document;
}

MarkdownBlockCache::MarkdownBlockCache(qsizetype maxCost)
    : _entries(maxCost)
{
}

std::shared_ptr<const MarkdownDocument> MarkdownBlockCache::blocks(const QString& messageId, const QString& text,
                                                                   bool dark, const TextStyle& base, QRgb primary)
{
    // The zero character keeps id and text apart: "a" with "bc" and "ab" with "c" get different
    // keys. Edited text makes a new key, and the old entry stays until it is evicted.
    const QString key = messageId + QChar(0) + text;
    if (Entry* entry = _entries.object(key)) {
        // The look is compared here and is not part of the key, so a theme or size change rebuilds
        // the document and replaces the entry. A message is thus cached in one look at a time.
        if (entry->dark == dark && entry->base == base && entry->primary == primary)
            return entry->document;
    }
    auto document = std::make_shared<const MarkdownDocument>(buildMarkdownBlocks(text, dark, base, primary));
    auto* entry = new Entry { dark, base, primary, document };
    // The cache takes ownership and may delete the entry at once if it costs more than the whole
    // limit, so only `document` is used afterwards. The cost grows by one per 1024 characters: a
    // text of 5000 costs 1 + 4 = 5.
    _entries.insert(key, entry, 1 + text.size() / 1024);
    return document;
}

// Shared by all callers and used without a lock, so calls must not overlap between threads.
MarkdownBlockCache& markdownBlockCache()
{
    static MarkdownBlockCache cache;
    return cache;
}

} // namespace message_content
