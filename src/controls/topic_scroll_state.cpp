/*
 * Scrolls a one-line topic when its measured width does not fit the box. A new text is flattened
 * and measured later from the event loop; the measured width, the box width and the reduce motion
 * setting then feed _decide, which joins or leaves the shared ticker. Ticks add to the elapsed
 * time, from which scrollOffsetAt derives the offset. After dispose it neither measures nor ticks
 * again.
 */
#include "topic_scroll_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "services/shared_ticker.h"

#include <QFontMetricsF>
#include <QMetaObject>

TopicScrollState::TopicScrollState(QObject* parent)
    : TopicScrollState(ProviderScope::root() ? &ProviderScope::root()->read(reduceMotionProvider) : nullptr,
                       SharedTicker::ui(), parent)
{
}

TopicScrollState::TopicScrollState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker, QObject* parent)
    : TopicScrollState(&reduceMotion, ticker, parent)
{
}

TopicScrollState::TopicScrollState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker, QObject* parent)
    : QObject(parent)
    , _reduceMotionNotifier(reduceMotion)
    , _ticker(&ticker)
{
    if (reduceMotion)
        connect(reduceMotion, &NotifierBase::changed, this, [this] {
            _decide();
            emit layoutChanged();
            emit scrollChanged();
        });
}

TopicScrollState::~TopicScrollState()
{
    dispose();
}

QFont TopicScrollState::topicFont()
{
    QFont font;
    font.setFamilies({
        QStringLiteral("SF Pro Display"),
        QStringLiteral("SF Pro Text"),
        QStringLiteral("Helvetica Neue"),
        QStringLiteral("Arial Unicode MS"),
        QStringLiteral("Apple Color Emoji"),
        QStringLiteral("Segoe UI Emoji"),
        // Debian's fonts: the text faces before the emoji one, whose space
        // is as wide as an emoji and would spread the words apart.
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Noto Sans"),
        QStringLiteral("Liberation Sans"),
        QStringLiteral("Noto Color Emoji"),
        QStringLiteral("sans-serif"),
    });
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

QString TopicScrollState::oneLine(const QString& text)
{
    QString line = text;
    // Characters are replaced one for one, so the length stays the same and "\r\n" becomes two
    // spaces.
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

bool TopicScrollState::overflows(qreal textWidth, qreal boxWidth)
{
    // Nothing to move, or a line not laid out yet: no scroll.
    return textWidth > 0 && boxWidth > 0 && textWidth > boxWidth - 2 * kPadding;
}

qreal TopicScrollState::scrollOffsetAt(qint64 elapsedMs, qreal textWidth)
{
    // Adding the cycle before the second modulo keeps the phase in 0..kCycleMs - 1 for negative
    // times too: -1 gives kCycleMs - 1.
    const qint64 phase = ((elapsedMs % kCycleMs) + kCycleMs) % kCycleMs;
    // Half a cycle gives half of the text width plus gap; at the full cycle the offset is 0 again.
    return qreal(phase) / kCycleMs * (textWidth + kGap);
}

void TopicScrollState::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    _lineText = oneLine(text);
    // A new text starts from its beginning instead of the old one's position.
    _elapsedMs = 0;
    emit textChanged();
    emit scrollChanged();
    // The old width stands until the new one is measured.
    updateTextWidth();
}

void TopicScrollState::setBoxWidth(qreal width)
{
    if (width == _boxWidth)
        return;
    _boxWidth = width;
    _decide();
    emit layoutChanged();
    emit scrollChanged();
}

void TopicScrollState::updateTextWidth()
{
    // Requests made while one is queued share its measurement, which reads _lineText when it runs
    // and so sees the latest text.
    if (_measurePending || _disposed)
        return;
    _measurePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _measurePending = false;
            // Tested again because dispose may have run between queueing and this call.
            if (!_disposed)
                _measure();
        },
        Qt::QueuedConnection);
}

void TopicScrollState::_measure()
{
    _textWidth = QFontMetricsF(topicFont()).horizontalAdvance(_lineText);
    _measured = true;
    // Must follow the new width, since the decision to scroll depends on it.
    _decide();
    emit layoutChanged();
    emit scrollChanged();
}

bool TopicScrollState::_reduceMotion() const
{
    return _reduceMotionNotifier && _reduceMotionNotifier->state();
}

void TopicScrollState::_decide()
{
    _setListening(!_disposed && overflow() && !_reduceMotion());
}

void TopicScrollState::_setListening(bool on)
{
    if (on == _listening)
        return;
    // Recorded before the ticker is tested, so the flag follows the decision even when the ticker
    // is gone.
    _listening = on;
    if (!_ticker)
        return;
    if (on)
        _ticker->add(this, &TopicScrollState::_onTick);
    else
        _ticker->remove(this, &TopicScrollState::_onTick);
}

void TopicScrollState::_onTick()
{
    if (_disposed || !_ticker)
        return;
    // Time counts in whole tick periods and stands still off the ticker, so a scroll that resumes
    // goes on from where it stopped.
    _elapsedMs += _ticker->periodMs();
    emit scrollChanged();
}

void TopicScrollState::dispose()
{
    _setListening(false);
    // From here on _decide always yields false, so a late width or setting change cannot rejoin
    // the ticker.
    _disposed = true;
}
