#pragma once

// Small GIFs built in the test: one solid colour per frame, each with its
// own duration, looping. The pixel data is written with LZW codes that
// never grow past three bits (a clear code every two pixels), which every
// decoder reads.

#include <QByteArray>
#include <QColor>
#include <QList>

namespace test_gif {

struct Frame {
    QColor color;
    int durationMs = 100; // written in hundredths of a second
};

inline void putLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// `screen` overrides the logical screen size written in the header (0: the
// frames' size), for pictures that claim to be larger than they are.
inline QByteArray make(const QList<Frame>& frames, int width = 4, int height = 4, int screenWidth = 0,
                       int screenHeight = 0)
{
    QByteArray out("GIF89a");
    putLe16(out, screenWidth > 0 ? screenWidth : width);
    putLe16(out, screenHeight > 0 ? screenHeight : height);
    out.append(char(0x80 | 0x10 | 0x01)); // a global table of 4 colours
    out.append(char(0));                  // background index
    out.append(char(0));                  // aspect
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < frames.size() ? frames[i].color : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames.size(); ++f) {
        const int index = qMin(f, 3);
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x04)); // disposal: leave in place, no transparency
        putLe16(out, frames[f].durationMs / 10);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, width);
        putLe16(out, height);
        out.append(char(0));
        // LZW, minimum code size 2: clear = 4, end = 5, 3-bit codes.
        out.append(char(2));
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        const auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        const int pixels = width * height;
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0)
                put(4);
            put(index);
        }
        put(5);
        if (bits > 0)
            data.append(char(acc & 0xFF));
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace test_gif
