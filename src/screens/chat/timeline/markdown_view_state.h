#pragma once

// What the Markdown view and the code box lay out, made in C++: the
// blocks of one message as values (escaped StyledText per block, table
// cells alike) and the runs of one piece of code as StyledText that turns
// from the root colours into the highlighted spans when they arrive.

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CodeHighlightBlock;
class HighlightEngine;

// One table cell: its runs as markup.
class MarkdownViewCell {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString styled MEMBER styled CONSTANT)
    // The markup is rich text (a run has a background), else StyledText.
    Q_PROPERTY(bool rich MEMBER rich CONSTANT)
public:
    QString styled;
    bool rich = false;
};

// One table row, its cells left to right.
class MarkdownViewRow {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QList<MarkdownViewCell> cells MEMBER cells CONSTANT)
public:
    QList<MarkdownViewCell> cells;
};

// One block as the Markdown view lays it out.
class MarkdownViewBlock {
    Q_GADGET
    QML_ANONYMOUS
    // "paragraph", "heading", "code", "rule" or "table".
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    // The block's runs as markup; links are drawn but carry no address,
    // so a tap on one does nothing.
    Q_PROPERTY(QString styled MEMBER styled CONSTANT)
    Q_PROPERTY(bool rich MEMBER rich CONSTANT)
    // The block's own style.
    Q_PROPERTY(qreal pixelSize MEMBER pixelSize CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(bool italic MEMBER italic CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(int headingLevel MEMBER headingLevel CONSTANT)
    Q_PROPERTY(int quoteDepth MEMBER quoteDepth CONSTANT)
    Q_PROPERTY(int listDepth MEMBER listDepth CONSTANT)
    // "" when the block starts no list item.
    Q_PROPERTY(QString marker MEMBER marker CONSTANT)
    // -1 when not a task item, else 0 (open) or 1 (done).
    Q_PROPERTY(int task MEMBER task CONSTANT)
    // A code block's language and code.
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    // A table's rows (row 0 is the head) and the alignment of each column:
    // "", "left", "center" or "right".
    Q_PROPERTY(QList<MarkdownViewRow> rows MEMBER rows CONSTANT)
    Q_PROPERTY(QStringList alignments MEMBER alignments CONSTANT)
public:
    QString kind;
    QString styled;
    bool rich = false;
    qreal pixelSize = 15;
    int weight = 400;
    bool italic = false;
    QColor color;
    int headingLevel = 0;
    int quoteDepth = 0;
    int listDepth = 0;
    QString marker;
    int task = -1;
    QString language;
    QString code;
    QList<MarkdownViewRow> rows;
    QStringList alignments;
};

// The blocks of one Markdown message, built once its inputs are all set
// (and again when one changes), through the process's block cache.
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
    Q_PROPERTY(QList<MarkdownViewBlock> blocks READ blocks NOTIFY blocksChanged)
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

    QList<MarkdownViewBlock> blocks() const { return _blocks; }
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
    QList<MarkdownViewBlock> _blocks;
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
