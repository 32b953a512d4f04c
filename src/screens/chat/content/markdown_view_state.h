#pragma once

// What the Markdown view and the code box lay out, made in C++: the
// blocks of one message as plain maps (escaped StyledText per block, table
// cells alike) and the runs of one piece of code as StyledText that turns
// from the root colours into the highlighted spans when they arrive.

#include "app_export.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CodeHighlightBlock;
class HighlightEngine;

// The blocks of one Markdown message, built once its inputs are all set
// (and again when one changes), through the process's block cache.
//
// Each block is a map: kind ("paragraph", "heading", "code", "rule",
// "table"), styled and rich (the block's runs as markup; links are drawn
// but carry no address, so a tap on one does nothing), pixelSize, weight,
// italic and color (the block's own style), headingLevel, quoteDepth,
// listDepth, marker ("" when the block starts no list item), task (-1 when
// not a task item, else 0 or 1), and for code: language and code; for
// tables: rows (lists of cells, each {styled, rich}; row 0 is the head) and
// alignments ("", "left", "center", "right" per column).
class APP_EXPORT MarkdownMessageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The message text, IRC formatting already removed.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    // The theme's background is dark.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // The base style: colour and size.
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor NOTIFY inputsChanged)
    Q_PROPERTY(qreal basePixelSize READ basePixelSize WRITE setBasePixelSize NOTIFY inputsChanged)
    // The toolkit theme's primary colour (links, quotes).
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY blocksChanged)
    // The sheet's decorations.
    Q_PROPERTY(QColor codeBlockFrame READ codeBlockFrame NOTIFY blocksChanged)
    Q_PROPERTY(qreal codeBlockRadius READ codeBlockRadius NOTIFY blocksChanged)
    Q_PROPERTY(qreal codeBlockPadding READ codeBlockPadding NOTIFY blocksChanged)
    Q_PROPERTY(QColor quoteBar READ quoteBar NOTIFY blocksChanged)
    Q_PROPERTY(QColor ruleColor READ ruleColor NOTIFY blocksChanged)
    Q_PROPERTY(QColor tableBorder READ tableBorder NOTIFY blocksChanged)

public:
    explicit MarkdownMessageState(QObject* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    QColor baseColor() const { return _baseColor; }
    void setBaseColor(const QColor& color);
    qreal basePixelSize() const { return _basePixelSize; }
    void setBasePixelSize(qreal size);
    QColor primary() const { return _primary; }
    void setPrimary(const QColor& color);

    QVariantList blocks() const { return _blocks; }
    QColor codeBlockFrame() const { return _codeBlockFrame; }
    qreal codeBlockRadius() const { return _codeBlockRadius; }
    qreal codeBlockPadding() const { return _codeBlockPadding; }
    QColor quoteBar() const { return _quoteBar; }
    QColor ruleColor() const { return _ruleColor; }
    QColor tableBorder() const { return _tableBorder; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void inputsChanged();
    void blocksChanged();

private:
    void _inputChanged();
    void _rebuild();

    bool _complete = false;
    QString _text;
    bool _dark = false;
    QColor _baseColor = Qt::black;
    qreal _basePixelSize = 15;
    QColor _primary = Qt::blue;
    QVariantList _blocks;
    QColor _codeBlockFrame;
    qreal _codeBlockRadius = 4;
    qreal _codeBlockPadding = 8;
    QColor _quoteBar;
    QColor _ruleColor;
    QColor _tableBorder;
};

// One code box's text: the code (tabs as 8 spaces) as StyledText in the
// root colours at once, then in the highlighter's spans when they arrive
// (highlighting runs in slices on the event loop, never in this call).
class APP_EXPORT CodeHighlightState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputsChanged)
    // "" or an unknown id: plain text in the root colours.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY inputsChanged)
    Q_PROPERTY(QString styled READ styled NOTIFY styledChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY styledChanged)
    // The theme's root entry: the box and the text before any span.
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor rootColor READ rootColor CONSTANT)
    // The code box around the view.
    Q_PROPERTY(QColor boxColor READ boxColor CONSTANT)
    Q_PROPERTY(qreal boxRadius READ boxRadius CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(qreal pixelSize READ pixelSize CONSTANT)

public:
    // Over the process's highlighter (the QML engine's way in).
    explicit CodeHighlightState(QObject* parent = nullptr);
    explicit CodeHighlightState(HighlightEngine& engine, QObject* parent = nullptr);
    ~CodeHighlightState() override;

    QString code() const { return _code; }
    void setCode(const QString& code);
    QString language() const { return _language; }
    void setLanguage(const QString& language);

    QString styled() const { return _styled; }
    bool highlighted() const;
    QColor background() const;
    QColor rootColor() const;
    QColor boxColor() const;
    qreal boxRadius() const;
    QString fontFamily() const;
    qreal pixelSize() const;

    void classBegin() override { }
    void componentComplete() override;

signals:
    void inputsChanged();
    void styledChanged();

private:
    void _inputChanged();
    void _rebuild();
    void _updateStyled();

    HighlightEngine* _engine = nullptr;
    bool _complete = false;
    QString _code;
    QString _language;
    std::unique_ptr<CodeHighlightBlock> _block;
    QString _styled;
};
