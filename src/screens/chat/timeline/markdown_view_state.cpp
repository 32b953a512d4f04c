/*
 * Keeps the display state of two views: a Markdown message as a list of ready-made blocks, and a
 * piece of code as highlighted markup. In both, a setter that really changes an input goes through
 * _inputChanged to _rebuild, which makes the whole result anew and then signals it. Before
 * componentComplete the inputs are just stored, so nothing is built until that has been called.
 * Run text becomes markup through toStyledText.
 */
#include "screens/chat/timeline/markdown_view_state.h"

#include "screens/chat/content/markdown_blocks.h"
#include "screens/chat/content/styled_text.h"
#include "services/code_highlight.h"

using namespace message_content;

namespace {

QString kindName(MarkdownBlockKind kind)
{
    switch (kind) {
    case MarkdownBlockKind::Paragraph: return QStringLiteral("paragraph");
    case MarkdownBlockKind::Heading: return QStringLiteral("heading");
    case MarkdownBlockKind::Code: return QStringLiteral("code");
    case MarkdownBlockKind::Rule: return QStringLiteral("rule");
    case MarkdownBlockKind::Table: return QStringLiteral("table");
    }
    return QStringLiteral("paragraph");
}

QString alignName(MarkdownAlign align)
{
    switch (align) {
    case MarkdownAlign::Left: return QStringLiteral("left");
    case MarkdownAlign::Center: return QStringLiteral("center");
    case MarkdownAlign::Right: return QStringLiteral("right");
    case MarkdownAlign::None: break;
    }
    return {};
}

StyledText markupOf(const QList<TextRun>& runs, const TextStyle& base)
{
    TextView view;
    view.runs = runs;
    view.base = base;
    return toStyledText(view);
}

MarkdownViewBlock viewBlock(const MarkdownBlock& block, const MarkdownStyleSheet& sheet)
{
    MarkdownViewBlock view;
    view.kind = kindName(block.kind);
    // The block's style is the base, so the markup holds only what the runs change. Size and
    // weight of the base aren't written there, which is why they are passed as fields of their
    // own.
    const StyledText styled = markupOf(block.runs, block.style);
    view.styled = styled.markup;
    view.rich = styled.rich;
    // The block's own size wins, then the sheet's paragraph size, then 15.
    view.pixelSize = block.style.pixelSize.value_or(sheet.paragraph.pixelSize.value_or(15));
    view.weight = block.style.weight.value_or(400);
    view.italic = block.style.italic;
    view.color = QColor::fromRgba(block.style.color.value_or(sheet.paragraph.color.value_or(0xFF000000)));
    view.headingLevel = block.headingLevel;
    view.quoteDepth = block.quoteDepth;
    view.listDepth = block.listDepth;
    view.marker = block.marker;
    // -1 marks a block without a task state; otherwise the state's own number is used.
    view.task = block.task ? int(*block.task) : -1;
    if (block.code) {
        view.language = block.code->language;
        view.code = block.code->code;
    }
    if (block.table) {
        for (const auto& row : block.table->rows) {
            MarkdownViewRow cells;
            for (const auto& cell : row) {
                // Each cell is its own text with its own rich flag, so a background in one cell
                // doesn't change the dialect of the others. All rows use the table body's style as
                // base, the first too.
                const StyledText markup = markupOf(cell, sheet.tableBody);
                cells.cells.append({ markup.markup, markup.rich });
            }
            view.rows.append(std::move(cells));
        }
        for (MarkdownAlign align : block.table->alignments)
            view.alignments.append(alignName(align));
    }
    return view;
}

} // namespace

MarkdownMessageState::MarkdownMessageState(QObject* parent)
    : QObject(parent)
{
}

void MarkdownMessageState::setText(const QString& text)
{
    // Setting an equal value does nothing, so a binding evaluated again causes no rebuild.
    if (text == _text)
        return;
    _text = text;
    _inputChanged();
}

void MarkdownMessageState::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    _inputChanged();
}

void MarkdownMessageState::setBaseColor(const QColor& color)
{
    if (color == _baseColor)
        return;
    _baseColor = color;
    _inputChanged();
}

void MarkdownMessageState::setBasePixelSize(qreal size)
{
    if (size == _basePixelSize)
        return;
    _basePixelSize = size;
    _inputChanged();
}

void MarkdownMessageState::setPrimary(const QColor& color)
{
    if (color == _primary)
        return;
    _primary = color;
    _inputChanged();
}

void MarkdownMessageState::componentComplete()
{
    _complete = true;
    _rebuild();
}

void MarkdownMessageState::_inputChanged()
{
    // Emitted before the rebuild, so whoever reads the blocks on this signal still gets the old
    // ones; blocksChanged tells of the new.
    emit inputsChanged();
    // Inputs set while the view is being made are built once, at its end.
    if (_complete)
        _rebuild();
}

void MarkdownMessageState::_rebuild()
{
    TextStyle base;
    base.color = _baseColor.rgba();
    base.pixelSize = _basePixelSize;
    // One entry per text: the same text shows the same blocks in any row.
    const std::shared_ptr<const MarkdownDocument> document
        = markdownBlockCache().blocks(QString(), _text, _dark, base, _primary.rgba());
    // Built aside and moved in when complete, so _blocks is replaced in one step.
    QList<MarkdownViewBlock> blocks;
    blocks.reserve(document->blocks.size());
    for (const MarkdownBlock& block : document->blocks)
        blocks.append(viewBlock(block, document->sheet));
    _blocks = std::move(blocks);
    // A reference into the document, which the local shared pointer keeps alive to the end of the
    // function.
    const MarkdownStyleSheet& sheet = document->sheet;
    _codeBlockFrame = QColor::fromRgba(sheet.codeBlockFrame);
    _codeBlockRadius = sheet.codeBlockRadius;
    _codeBlockPadding = sheet.codeBlockPadding;
    _quoteBar = QColor::fromRgba(sheet.quoteBar);
    _ruleColor = QColor::fromRgba(sheet.ruleColor);
    _tableBorder = QColor::fromRgba(sheet.tableBorder);
    emit blocksChanged();
}

CodeHighlightState::CodeHighlightState(QObject* parent)
    : QObject(parent)
{
}

// Keeps the engine's address, not a copy: the engine must live as long as this object may rebuild.
CodeHighlightState::CodeHighlightState(HighlightEngine& engine, QObject* parent)
    : QObject(parent)
    , _engine(&engine)
{
}

CodeHighlightState::~CodeHighlightState() = default;

void CodeHighlightState::setCode(const QString& code)
{
    if (code == _code)
        return;
    _code = code;
    _inputChanged();
}

void CodeHighlightState::setLanguage(const QString& language)
{
    if (language == _language)
        return;
    _language = language;
    _inputChanged();
}

bool CodeHighlightState::highlighted() const
{
    // Before the first build there is no block, and the answer is false.
    return _block && _block->isHighlighted();
}

QColor CodeHighlightState::background() const
{
    return QColor::fromRgba(kCodeRootBackground);
}

QColor CodeHighlightState::rootColor() const
{
    return QColor::fromRgba(kCodeRootColor);
}

QColor CodeHighlightState::boxColor() const
{
    return QColor::fromRgba(kCodeBoxColor);
}

qreal CodeHighlightState::boxRadius() const
{
    return kCodeBoxRadius;
}

QString CodeHighlightState::fontFamily() const
{
    return kCodeFontFamily;
}

qreal CodeHighlightState::pixelSize() const
{
    return kCodePixelSize;
}

void CodeHighlightState::componentComplete()
{
    _complete = true;
    _rebuild();
}

void CodeHighlightState::_inputChanged()
{
    emit inputsChanged();
    if (_complete)
        _rebuild();
}

void CodeHighlightState::_rebuild()
{
    HighlightEngine& engine = _engine ? *_engine : HighlightEngine::instance();
    // The old block's highlight, should it still come, goes with it.
    _block = std::make_unique<CodeHighlightBlock>(_code, _language, engine);
    // A highlight that arrives later comes in through this signal. The direct call after it shows
    // the runs the block has from the start, which were there before anything was connected.
    connect(_block.get(), &CodeHighlightBlock::runsChanged, this, &CodeHighlightState::_updateStyled);
    _updateStyled();
}

void CodeHighlightState::_updateStyled()
{
    TextView view;
    // toStyledText writes this colour once around the whole code, and runs of the same colour get
    // no tag of their own.
    view.base.color = kCodeRootColor;
    view.base.fontFamily = kCodeFontFamily;
    for (const CodeRun& run : _block->runs()) {
        TextRun out;
        out.text = run.text;
        out.style.color = run.color;
        if (run.bold)
            out.style.weight = kMarkdownBoldWeight;
        out.style.italic = run.italic;
        view.runs.append(std::move(out));
    }
    // No run here has a background, so the rich flag is always false and only the markup is kept.
    _styled = toStyledText(view).markup;
    emit styledChanged();
}
