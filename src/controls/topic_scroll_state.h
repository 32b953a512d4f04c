#pragma once

// The topic line's one-line text and its scroll. The text is measured on
// one line in the line's own font once the event loop is back (after the
// frame that placed the view); until then the view shows a spinner. A text
// wider than the room inside the line's 16 px margins scrolls left in an
// endless loop of two copies, one cycle of (text width + 50 px) every 15 s,
// counted in ticks of the interface's shared tick; the line is a client of
// that tick only while it scrolls. A text that fits, or any text while
// animations are reduced, stands still (cut with an ellipsis when too
// wide). A new topic starts the scroll again from its beginning.

#include "app_export.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ReduceMotionNotifier;
class SharedTicker;

class APP_EXPORT TopicScrollState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The width of the line's box.
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY layoutChanged)
    // The text as drawn: on one line (line breaks and tabs become spaces).
    Q_PROPERTY(QString lineText READ lineText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(qreal padding READ padding CONSTANT)
    Q_PROPERTY(qreal gap READ gap CONSTANT)
    Q_PROPERTY(bool measured READ measured NOTIFY layoutChanged)
    Q_PROPERTY(qreal textWidth READ textWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool overflow READ overflow NOTIFY layoutChanged)
    // The two copies move (else the text stands centred).
    Q_PROPERTY(bool scrolling READ scrolling NOTIFY layoutChanged)
    // How far the copies are moved to the left, in pixels.
    Q_PROPERTY(qreal scrollOffset READ scrollOffset NOTIFY scrollChanged)
    Q_PROPERTY(int elapsedMs READ elapsedMs NOTIFY scrollChanged)

public:
    static constexpr int kCycleMs = 15'000;
    // Room between the end of one copy and the start of the next.
    static constexpr qreal kGap = 50;
    // Space on both sides of the standing text.
    static constexpr qreal kPadding = 16;

    // Over the application's reduce-motion setting and interface tick (the
    // QML engine's way in).
    explicit TopicScrollState(QObject* parent = nullptr);
    TopicScrollState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker, QObject* parent = nullptr);
    ~TopicScrollState() override;

    // Size 13, weight 500, the brand faces first and the faces Debian
    // installs last, so that the measured width is the drawn one.
    static QFont topicFont();
    static QString oneLine(const QString& text);
    // Whether a text of that width moves in a box of that width: strictly
    // wider than the room inside the margins. An empty text, or a box
    // without width (not laid out yet), never moves.
    static bool overflows(qreal textWidth, qreal boxWidth);
    static qreal scrollOffsetAt(qint64 elapsedMs, qreal textWidth);

    QString text() const { return _text; }
    void setText(const QString& text);
    qreal boxWidth() const { return _boxWidth; }
    void setBoxWidth(qreal width);
    QString lineText() const { return _lineText; }
    QFont font() const { return topicFont(); }
    qreal padding() const { return kPadding; }
    qreal gap() const { return kGap; }
    bool measured() const { return _measured; }
    qreal textWidth() const { return _textWidth; }
    bool overflow() const { return _measured && overflows(_textWidth, _boxWidth); }
    bool scrolling() const { return _listening; }
    qreal scrollOffset() const { return _listening ? scrollOffsetAt(_elapsedMs, _textWidth) : 0; }
    int elapsedMs() const { return int(_elapsedMs % kCycleMs); }
    bool listening() const { return _listening; }

    // Measures the text once the event loop is back.
    Q_INVOKABLE void updateTextWidth();
    // Measures now.
    void _measure();
    void _setListening(bool on);
    void _onTick();
    // The line leaves the screen: no more ticks.
    Q_INVOKABLE void dispose();

signals:
    void textChanged();
    void layoutChanged();
    void scrollChanged();

private:
    TopicScrollState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker, QObject* parent);
    bool _reduceMotion() const;
    // Starts or stops the ticking as the widths now say.
    void _decide();

    QPointer<ReduceMotionNotifier> _reduceMotionNotifier;
    QPointer<SharedTicker> _ticker;
    QString _text;
    QString _lineText;
    qreal _boxWidth = 0;
    bool _measured = false;
    qreal _textWidth = 0;
    qint64 _elapsedMs = 0;
    bool _listening = false;
    bool _measurePending = false;
    bool _disposed = false;
};
