/*
 * Turns text into a grid of QR modules with libqrencode and paints that grid into a Qt Quick item.
 * Setting a new text encodes it at once and keeps the modules, so painting and the valid property
 * work from the stored grid and a repaint does not encode again. A failed encoding leaves the grid
 * empty, and paint then returns early.
 */
#include "screens/settings/share/qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

QrModules encodeQr(const QString& text)
{
    QrModules modules;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return modules;
    // Version 0: the smallest that holds the data.
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_L), &QRinput_free);
    if (!input)
        return modules;
    // Bytes beyond ASCII are marked as UTF-8: without the mark readers
    // guess the encoding (often Shift JIS) and read other letters.
    bool ascii = true;
    // The cast matters where char is signed: the first byte of "ñ", 0xC3, would read as negative
    // and pass for ASCII.
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    constexpr unsigned int kUtf8Eci = 26;
    // The mark goes in ahead of the data because it applies to what follows it.
    if (!ascii && QRinput_appendECIheader(input.get(), kUtf8Eci) != 0)
        return modules;
    if (QRinput_append(input.get(), QR_MODE_8, int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()))
        != 0)
        return modules;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    if (!code || code->width <= 0)
        return modules;
    modules.size = code->width;
    modules.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit of a libqrencode module byte tells dark from light.
    for (std::size_t i = 0; i < modules.dark.size(); ++i)
        modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

QrCodeView::QrCodeView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeView::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    // Encoded before the signal, since valid is announced through textChanged too.
    _modules = encodeQr(text);
    emit textChanged();
    update();
}

void QrCodeView::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

void QrCodeView::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, _margin))
        return;
    _margin = margin;
    emit marginChanged();
    update();
}

void QrCodeView::paint(QPainter* painter)
{
    if (_modules.isEmpty())
        return;
    // The symbol is a centred square: a 120 by 100 item with margin 10 gives side 80, left 20 and
    // top 10.
    const qreal side = std::min(width(), height()) - 2 * _margin;
    if (side <= 0)
        return;
    const int n = _modules.size;
    const qreal left = (width() - side) / 2;
    const qreal top = (height() - side) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(_color);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Each module's edges are rounded to whole pixels from the same grid,
    // so neighbouring modules meet without a gap or an overlap.
    const auto edge = [&](int i, qreal origin) { return std::round(origin + side * i / n); };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!_modules.at(x, y))
                continue;
            // With side 100, 21 modules and origin 0 the first edges fall at 0, 5, 10 and 14, so
            // widths of 5, 5 and 4 still meet.
            const qreal x0 = edge(x, left);
            const qreal y0 = edge(y, top);
            painter->drawRect(QRectF(x0, y0, edge(x + 1, left) - x0, edge(y + 1, top) - y0));
        }
    }
}
