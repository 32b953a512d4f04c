#pragma once

#include "app_export.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The modules of a QR symbol: `size` × `size` booleans, row by row (true:
// dark). Empty when the text cannot be encoded.
struct QrModules {
    int size = 0;
    std::vector<bool> dark;
    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// The QR symbol of `text` (its UTF-8 bytes in 8-bit mode, marked as UTF-8
// when they go beyond ASCII; error correction level L; the smallest version
// that holds it).
APP_EXPORT QrModules encodeQr(const QString& text);

// A text drawn as a QR symbol: square modules in one colour, without gaps,
// on a transparent ground, inside an inner margin. Draws nothing for a text
// that cannot be encoded.
class APP_EXPORT QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Space between the item's edge and the symbol, in logical pixels.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    // The text was encoded and the symbol is drawn.
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit QrCodeView(QQuickItem* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    qreal margin() const { return _margin; }
    void setMargin(qreal margin);
    bool valid() const { return !_modules.isEmpty(); }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void colorChanged();
    void marginChanged();

private:
    QString _text;
    QColor _color { 0xFF3B82F6 };
    qreal _margin = 10;
    QrModules _modules;
};
