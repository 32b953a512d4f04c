/*
 * Builds complete WAV and AVI files in memory by appending little-endian fields to byte arrays.
 * Both are RIFF files, in which each chunk is a four-letter tag, a 32-bit size and the data, and
 * the size leaves out the tag and itself. The AVI is therefore built from the inside out: the
 * inner chunks are finished first, so that the lists around them can state their sizes.
 */
#pragma once

// Small media files built in the test, in formats every player backend
// reads without extra codecs: a WAV clip (16-bit PCM, mono, a steady tone)
// and an AVI video of Motion-JPEG frames, one solid colour per frame.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <cmath>

namespace test_media {

inline void putLe16(QByteArray& out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}

inline void putLe32(QByteArray& out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

// Overwrites four bytes in place, so `at` + 4 must not go past the end of `out`.
inline void setLe32(QByteArray& out, qsizetype at, quint32 value) { qToLittleEndian(value, out.data() + at); }

// `ms` of a 440 Hz tone at a quiet level.
inline QByteArray wav(qint64 ms, int sampleRate = 8000)
{
    // Rounded down to whole samples. For 100 ms at 8000 Hz this is 800 samples, so the data size
    // is 1600 and the RIFF size 1636.
    const qint64 samples = ms * sampleRate / 1000;
    QByteArray out("RIFF");
    putLe32(out, quint32(36 + samples * 2));
    out.append("WAVEfmt ");
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, 1); // mono
    putLe32(out, quint32(sampleRate));
    // Bytes per second: each mono 16-bit sample takes two bytes, which is also the block size on
    // the next line.
    putLe32(out, quint32(sampleRate * 2));
    putLe16(out, 2);
    putLe16(out, 16);
    out.append("data");
    putLe32(out, quint32(samples * 2));
    for (qint64 i = 0; i < samples; ++i)
        putLe16(out, quint16(qint16(2000 * std::sin(2 * M_PI * 440 * double(i) / sampleRate))));
    return out;
}

// JPEG is lossy, so a decoded pixel may differ slightly from `color`; compare with a tolerance.
inline QByteArray jpeg(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return data;
}

// An AVI (RIFF) holding one Motion-JPEG video stream at `fps`.
inline QByteArray mjpegAvi(const QList<QColor>& frames, int width, int height, int fps = 10)
{
    // All frames are encoded first because the headers need the size of the largest one.
    QList<QByteArray> pictures;
    quint32 largest = 0;
    for (const QColor& c : frames) {
        pictures.append(jpeg(c, width, height));
        largest = qMax(largest, quint32(pictures.last().size()));
    }

    QByteArray avih("avih");
    // Counts the 14 four-byte fields that follow; adding or removing one means changing this
    // number.
    putLe32(avih, 56);
    // Microseconds per frame: 100000 at 10 fps. `fps` must not be 0.
    putLe32(avih, quint32(1'000'000 / fps));
    // An upper bound for the bytes per second, as if every frame were as big as the largest.
    putLe32(avih, largest * quint32(fps));
    putLe32(avih, 0);
    putLe32(avih, 0x10); // has an index
    putLe32(avih, quint32(frames.size()));
    putLe32(avih, 0);
    putLe32(avih, 1); // streams
    putLe32(avih, largest);
    putLe32(avih, quint32(width));
    putLe32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        putLe32(avih, 0);

    QByteArray strh("strh");
    putLe32(strh, 56);
    strh.append("vidsMJPG");
    putLe32(strh, 0); // flags
    putLe16(strh, 0); // priority
    putLe16(strh, 0); // language
    putLe32(strh, 0); // initial frames
    putLe32(strh, 1); // scale
    // The frame rate is this value divided by the scale above, so a scale of 1 makes it `fps`
    // exactly.
    putLe32(strh, quint32(fps));
    putLe32(strh, 0); // start
    putLe32(strh, quint32(frames.size()));
    putLe32(strh, largest);
    putLe32(strh, 0xFFFFFFFF); // quality: default
    putLe32(strh, 0);          // sample size
    putLe16(strh, 0);
    putLe16(strh, 0);
    putLe16(strh, quint16(width));
    putLe16(strh, quint16(height));

    QByteArray strf("strf");
    putLe32(strf, 40);
    // The same number twice on purpose: first the chunk's size, then the size field that opens the
    // bitmap header inside it.
    putLe32(strf, 40);
    putLe32(strf, quint32(width));
    putLe32(strf, quint32(height));
    putLe16(strf, 1);
    putLe16(strf, 24);
    strf.append("MJPG");
    putLe32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        putLe32(strf, 0);

    QByteArray strl("LIST");
    // The 4 is for the "strl" tag. strh is 64 bytes and strf 48, each with its 8-byte chunk
    // header, so the size is 116.
    putLe32(strl, quint32(4 + strh.size() + strf.size()));
    strl.append("strl").append(strh).append(strf);

    QByteArray hdrl("LIST");
    putLe32(hdrl, quint32(4 + avih.size() + strl.size()));
    hdrl.append("hdrl").append(avih).append(strl);

    QByteArray movi("movi");
    QByteArray idx1("idx1");
    putLe32(idx1, quint32(16 * pictures.size()));
    for (const QByteArray& picture : pictures) {
        idx1.append("00dc");
        putLe32(idx1, 0x10); // key frame
        // Offsets count from the "movi" tag, so the first frame is at 4. After a 101-byte picture
        // the next is at 4 + 8 + 101 + 1 = 114. This must be read before the frame is appended.
        putLe32(idx1, quint32(movi.size()));
        putLe32(idx1, quint32(picture.size()));
        movi.append("00dc");
        putLe32(movi, quint32(picture.size()));
        movi.append(picture);
        // RIFF chunks start at even offsets. The padding byte is not counted in the picture's own
        // size, but it is in the list's.
        if (picture.size() % 2)
            movi.append('\0');
    }
    QByteArray moviList("LIST");
    putLe32(moviList, quint32(movi.size()));
    moviList.append(movi);

    QByteArray out("RIFF");
    putLe32(out, 0);
    out.append("AVI ").append(hdrl).append(moviList).append(idx1);
    // The total is known only now, so it replaces the 0 written above. It leaves out the first 8
    // bytes, "RIFF" and this field.
    setLe32(out, 4, quint32(out.size() - 8));
    return out;
}

} // namespace test_media
