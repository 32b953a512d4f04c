#pragma once

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class QTextDocument;

namespace detail {
class GraphemeHighlighter;
}

// A range of UTF-16 offsets, end exclusive. The default one is invalid.
struct TextRange {
    qsizetype start = -1;
    qsizetype end = -1;

    bool isValid() const { return start >= 0 && end >= start; }
    bool isEmpty() const { return !isValid() || start == end; }
    bool contains(qsizetype offset) const { return isValid() && start <= offset && offset < end; }
};

// How one visible character of the text is drawn.
struct GraphemeSpan {
    qsizetype start = 0; // UTF-16 offset in the text
    qsizetype length = 0;
    QColor color;
    bool underline = false;

    bool operator==(const GraphemeSpan&) const = default;
};

// Draws every visible character of an editable text in its own colour, taken
// in turn from a colour list; with no list the text is drawn as usual.
//
// QML attaches it to the document of a TextArea or TextEdit and binds or
// feeds the colours:
//     ColorfulTextEditingController {
//         textDocument: field.textDocument
//         palette: someColourList
//     }
class APP_EXPORT ColorfulTextEditingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    // The colours as QML sees them: writing goes through updatePalette(),
    // reading gives an empty list for none.
    Q_PROPERTY(QList<QColor> palette READ paletteList WRITE updatePalette NOTIFY paletteChanged)

public:
    explicit ColorfulTextEditingController(QObject* parent = nullptr);
    ~ColorfulTextEditingController() override;

    QQuickTextDocument* textDocument() const { return _quickDocument; }
    void setTextDocument(QQuickTextDocument* document);

    // The colours in use, or none for plain drawing.
    const std::optional<QList<QColor>>& palette() const { return _palette; }
    QList<QColor> paletteList() const { return _palette.value_or(QList<QColor>()); }

    // Sets the colours; an empty list means none, an invalid colour is
    // skipped. paletteChanged() is emitted, and the field redrawn, only when
    // the colours really change.
    void updatePalette(const QList<QColor>& colors);
    // The same for QML: a list of colours or colour names. An entry that is
    // not a colour is skipped.
    Q_INVOKABLE void updatePalette(const QVariantList& colors);

    // The spans to draw `text` with: one per visible character, coloured in
    // turn from the palette, underlined where it starts inside the composing
    // range (only when `withComposing` is set and the range is valid). An
    // empty result means the text is drawn as usual (no palette, or no text).
    QList<GraphemeSpan> buildTextSpan(const QString& text, TextRange composing = {}, bool withComposing = false) const;

signals:
    void textDocumentChanged();
    void paletteChanged();

private:
    friend class detail::GraphemeHighlighter;

    // Spans of the attached document's whole text, computed once per change.
    const std::vector<GraphemeSpan>& documentSpans();
    void invalidateSpans();

    std::optional<QList<QColor>> _palette;
    QPointer<QQuickTextDocument> _quickDocument;
    QPointer<QTextDocument> _document;
    detail::GraphemeHighlighter* _highlighter = nullptr;
    QMetaObject::Connection _contentsConnection;
    std::vector<GraphemeSpan> _spans;
    bool _spansValid = false;
};
