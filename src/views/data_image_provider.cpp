/*
 * Serves data addresses to QML as image URLs. url() percent-encodes the address into the id and
 * requestImage() undoes it before decoding, so the two must change together; install() must run on
 * an engine before it can load such URLs.
 */
#include "views/data_image_provider.h"

#include "views/data_image.h"

#include <QImage>
#include <QQmlEngine>

#include <algorithm>

DataImageProvider::DataImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage DataImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString address = QUrl::fromPercentEncoding(id.toUtf8());
    // The box bounds the decode whatever the Image asks for.
    QSize box = data_image::kDataImageBox;
    // A side that is zero or negative counts as not requested and keeps the box's limit: 100 x 0
    // gives 100 x 300.
    if (requestedSize.width() > 0)
        box.setWidth(std::min(box.width(), requestedSize.width()));
    if (requestedSize.height() > 0)
        box.setHeight(std::min(box.height(), requestedSize.height()));
    const QImage image = data_image::decodeDataImage(address, box);
    if (size)
        *size = image.size();
    return image;
}

void DataImageProvider::install(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(kProviderId);
    // The engine takes ownership of the provider.
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new DataImageProvider);
}

QUrl DataImageProvider::url(const QString& dataAddress)
{
    return QUrl(QStringLiteral("image://") + QString::fromLatin1(kProviderId) + QLatin1Char('/')
                + QString::fromLatin1(QUrl::toPercentEncoding(dataAddress)));
}
