// The avatar benchmark's pictures, written here rather than read from files:
// each seed gives its own looping GIF. Compiled with optimisation even in a
// Debug build (see CMakeLists.txt): at -O0 the 51 pictures of a quick run
// cost most of its minute before anything is measured.
#include "synthetic_gif.h"

#include <QColor>

#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 20;

void putLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Variable-width LZW as GIF wants it (8-bit pixels, codes up to 12 bits).
QByteArray lzw(const std::vector<quint8>& pixels)
{
    constexpr int kMinBits = 8;
    constexpr int kClear = 1 << kMinBits;
    constexpr int kEnd = kClear + 1;
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    int width = kMinBits + 1;
    const auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    // (prefix code << 8 | byte) → code, flat: an entry counts only while it
    // carries the current generation, so clearing the table is one increment.
    static std::vector<quint32> table(size_t(4096) << 8, 0);
    static quint32 generation = 0;
    ++generation;
    int next = kEnd + 1;
    put(kClear);
    int prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const quint32 key = (quint32(prefix) << 8) | pixels[i];
        const quint32 entry = table[key];
        if (entry >> 12 == generation) {
            prefix = int(entry & 0xFFF);
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table[key] = generation << 12 | quint32(next);
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            put(kClear);
            ++generation;
            next = kEnd + 1;
            width = kMinBits + 1;
        }
        prefix = pixels[i];
    }
    put(prefix);
    put(kEnd);
    if (bits > 0)
        data.append(char(acc & 0xFF));
    QByteArray out;
    out.append(char(kMinBits));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

} // namespace

// A shaded background in the picture's own hues with a bright disc going
// round, and some grain, as a small animated portrait might have.
QByteArray makeSyntheticGif(int seed)
{
    QByteArray out("GIF89a");
    putLe16(out, kSide);
    putLe16(out, kSide);
    out.append(char(0xF7)); // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QColor c = QColor::fromHsv((seed * 37 + i / 2) % 360, 120 + i % 120, 40 + (i * 215) / 255);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    quint32 noise = 2166136261u ^ quint32(seed);
    std::vector<quint8> pixels(kSide * kSide);
    for (int f = 0; f < kFrames; ++f) {
        out.append("\x21\xF9\x04\x04", 4);
        putLe16(out, 10);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, kSide);
        putLe16(out, kSide);
        out.append(char(0));
        const double angle = 2 * M_PI * f / kFrames;
        const int cx = kSide / 2 + int(70 * std::cos(angle));
        const int cy = kSide / 2 + int(70 * std::sin(angle));
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = (noise >> 28) < 3 ? int(noise >> 30) : 0;
                int shade = ((x + y) / 4 + grain) & 0x7F;
                const int dx = x - cx;
                const int dy = y - cy;
                if (dx * dx + dy * dy < 40 * 40)
                    shade = 0xC0 + ((dx + dy + 80) / 4 & 0x3F);
                pixels[size_t(y) * kSide + x] = quint8(shade);
            }
        }
        out.append(lzw(pixels));
    }
    out.append(char(0x3B));
    return out;
}
