#include "views/colorful_text_editing_controller.h"

#include "utils/graphemes.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>

namespace detail {

// Applies the controller's spans to each block of the document. Colours run
// on across lines, so every block records which palette entry the text after
// it continues with; when an edit changes that, the following blocks are
// coloured again as well.
class GraphemeHighlighter : public QSyntaxHighlighter {
public:
    explicit GraphemeHighlighter(ColorfulTextEditingController* owner)
        : QSyntaxHighlighter(static_cast<QObject*>(owner))
        , _owner(owner)
    {
    }

protected:
    void highlightBlock(const QString& text) override
    {
        const auto& spans = _owner->documentSpans();
        const auto& palette = _owner->palette();
        if (spans.empty() || !palette) {
            setCurrentBlockState(-1);
            return;
        }

        const qsizetype blockStart = currentBlock().position();
        const qsizetype blockEnd = blockStart + text.size();
        // First span that ends after the block starts.
        auto it = std::upper_bound(spans.begin(), spans.end(), blockStart,
                                   [](qsizetype offset, const GraphemeSpan& span) { return offset < span.start + span.length; });
        for (; it != spans.end() && it->start < blockEnd; ++it) {
            const qsizetype from = std::max(it->start, blockStart);
            const qsizetype to = std::min(it->start + it->length, blockEnd);
            QTextCharFormat format;
            format.setForeground(it->color);
            if (it->underline)
                format.setFontUnderline(true);
            setFormat(int(from - blockStart), int(to - from), format);
        }

        // The character at blockEnd is the line break (or the end of the
        // text); its index in the palette decides the colours that follow.
        const auto next = std::upper_bound(spans.begin(), spans.end(), blockEnd,
                                           [](qsizetype offset, const GraphemeSpan& span) { return offset < span.start + span.length; });
        const auto index = qsizetype(next - spans.begin());
        setCurrentBlockState(int(index % palette->size()));
    }

private:
    ColorfulTextEditingController* _owner;
};

} // namespace detail

ColorfulTextEditingController::ColorfulTextEditingController(QObject* parent)
    : QObject(parent)
{
}

ColorfulTextEditingController::~ColorfulTextEditingController() = default;

void ColorfulTextEditingController::setTextDocument(QQuickTextDocument* document)
{
    if (_quickDocument == document)
        return;
    if (_highlighter) {
        _highlighter->setDocument(nullptr);
        delete _highlighter;
        _highlighter = nullptr;
    }
    QObject::disconnect(_contentsConnection);
    _quickDocument = document;
    _document = document ? document->textDocument() : nullptr;
    invalidateSpans();
    if (_document) {
        // Connected before the highlighter's own handler, so the spans are
        // recomputed before any block of the edited text is coloured.
        _contentsConnection = connect(_document, &QTextDocument::contentsChange, this,
                                      [this](int, int removed, int added) {
                                          if (removed != 0 || added != 0)
                                              invalidateSpans();
                                      });
        _highlighter = new detail::GraphemeHighlighter(this);
        _highlighter->setDocument(_document);
    }
    emit textDocumentChanged();
}

void ColorfulTextEditingController::updatePalette(const QList<QColor>& colors)
{
    QList<QColor> valid;
    valid.reserve(colors.size());
    for (const QColor& color : colors) {
        if (color.isValid())
            valid.append(color);
    }
    std::optional<QList<QColor>> next;
    if (!valid.isEmpty())
        next = std::move(valid);
    if (next == _palette)
        return;
    _palette = std::move(next);
    invalidateSpans();
    if (_highlighter)
        _highlighter->rehighlight();
    emit paletteChanged();
}

void ColorfulTextEditingController::updatePalette(const QVariantList& colors)
{
    QList<QColor> list;
    list.reserve(colors.size());
    for (const QVariant& value : colors) {
        const QColor color = value.value<QColor>();
        if (color.isValid())
            list.append(color);
    }
    updatePalette(list);
}

QList<GraphemeSpan> ColorfulTextEditingController::buildTextSpan(
    const QString& text, TextRange composing, bool withComposing) const
{
    QList<GraphemeSpan> spans;
    if (!_palette || text.isEmpty())
        return spans;

    const TextRange underlined = withComposing && composing.isValid() ? composing : TextRange { 0, 0 };
    const QList<QColor>& colors = *_palette;
    const QStringList graphemes = splitGraphemes(text);
    spans.reserve(graphemes.size());
    qsizetype offset = 0;
    for (qsizetype i = 0; i < graphemes.size(); ++i) {
        const qsizetype length = graphemes.at(i).size();
        spans.append(GraphemeSpan {
            offset,
            length,
            colors.at(i % colors.size()),
            !underlined.isEmpty() && underlined.contains(offset),
        });
        offset += length;
    }
    return spans;
}

const std::vector<GraphemeSpan>& ColorfulTextEditingController::documentSpans()
{
    if (!_spansValid) {
        _spans.clear();
        if (_document) {
            // The input method's composing text is not part of the document
            // (the text layout draws and underlines it itself), so there is
            // no composing range to mark here.
            const QList<GraphemeSpan> spans = buildTextSpan(_document->toPlainText());
            _spans.assign(spans.begin(), spans.end());
        }
        _spansValid = true;
    }
    return _spans;
}

void ColorfulTextEditingController::invalidateSpans()
{
    _spansValid = false;
    _spans.clear();
}
