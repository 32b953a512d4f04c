/*
 * Reads a data address in two passes over the same decoded bytes: the first takes only the
 * picture's size and refuses a bad or oversized one, the second decodes the pixels, scaled down
 * for the box. Both public functions share the first pass, so an address that passes the check can
 * still give a null image when its pixels do not decode.
 */
#include "views/data_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace data_image {

namespace {

struct DataImageHeader {
    QByteArray bytes;
    QSize size;
};

std::optional<DataImageHeader> readDataImageHeader(const QString& dataAddress)
{
    const qsizetype comma = dataAddress.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Nothing before the first comma is examined; the reader works out the picture format from the
    // bytes.
    const QStringView payload = QStringView(dataAddress).mid(comma + 1);
    for (const QChar c : payload)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    DataImageHeader header { std::move(decoded.decoded), {} };
    QBuffer buffer(&header.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    header.size = reader.size();
    if (!header.size.isValid() || header.size.isEmpty())
        return std::nullopt;
    // Four bytes a pixel, refused before any pixel is allocated.
    const qint64 bytes = qint64(header.size.width()) * header.size.height() * 4;
    // The limit itself still passes: 8192 x 8192 needs exactly 256 MiB, one more row is refused.
    if (bytes > qint64(kMaxImageAllocationMiB) * 1024 * 1024)
        return std::nullopt;
    return header;
}

} // namespace

bool isDecodableDataImage(const QString& dataAddress)
{
    return readDataImageHeader(dataAddress).has_value();
}

QImage decodeDataImage(const QString& dataAddress, QSize box)
{
    std::optional<DataImageHeader> header = readDataImageHeader(dataAddress);
    if (!header)
        return {};
    // Cover fit: the picture fills a box of at most `box` (never larger
    // than itself), so it is decoded at the larger of the two scales.
    const QSize full = header->size;
    const QSize shown(std::min(full.width(), box.width()), std::min(full.height(), box.height()));
    // A 1200 x 600 picture in a 300 x 300 box has scales 0.25 and 0.5; 0.5 wins, giving 600 x 300.
    const qreal scale = std::min(1.0, std::max(qreal(shown.width()) / full.width(), qreal(shown.height()) / full.height()));
    QBuffer buffer(&header->bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // This limit is static in QImageReader, so it applies to every reader in the process.
    reader.setAllocationLimit(kMaxImageAllocationMiB);
    if (scale < 1.0)
        reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * scale))),
                                   std::max(1, int(std::ceil(full.height() * scale)))));
    return reader.read();
}

} // namespace data_image
