/*
 * Loads a picture from an address through the QML engine's network manager, decodes it no wider
 * than asked and passes it to the base class to show. Until the component is complete the setters
 * only store their values; componentComplete() starts the first load, and later changes of address
 * or width start a new one. _reply holds the one request whose answer still counts.
 */
#include "views/rounded_still_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>

RoundedStillImage::RoundedStillImage(QQuickItem* parent)
    : VideoFrameItem(parent)
{
    setCover(true);
}

RoundedStillImage::~RoundedStillImage()
{
    if (_reply)
        _reply->abort();
}

void RoundedStillImage::setSource(const QUrl& source)
{
    if (source == _source)
        return;
    _source = source;
    emit sourceChanged();
    if (isComponentComplete())
        _load();
}

void RoundedStillImage::setSourceWidth(int width)
{
    if (width == _sourceWidth)
        return;
    _sourceWidth = width;
    emit sourceWidthChanged();
    if (isComponentComplete())
        _load();
}

void RoundedStillImage::componentComplete()
{
    VideoFrameItem::componentComplete();
    _load();
}

QImage RoundedStillImage::decode(const QByteArray& bytes, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size as stored, before any turn; a format that cannot tell it gives a null image.
    QSize own = reader.size();
    if (!own.isValid())
        return {};
    // A picture turned by its metadata is as wide as its own height.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        own.transpose();
    // Pictures are only ever shrunk; a width of 0 or less keeps their own size. Stored as 4000 x
    // 3000 with a quarter turn, a picture counts as 3000 x 4000; at width 200 it becomes 200 x
    // 267, asked of the reader as 267 x 200. The minimum of 1 keeps very flat pictures from
    // rounding to no height.
    if (width > 0 && width < own.width()) {
        const QSize scaled(width, qMax(1, qRound(own.height() * qreal(width) / own.width())));
        // The reader scales before it turns: the size asked is the unturned one.
        reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? scaled.transposed()
                                                                                               : scaled);
    }
    return reader.read();
}

void RoundedStillImage::_load()
{
    if (_reply) {
        // The older answer is no longer wanted.
        QNetworkReply* old = _reply;
        // Disconnecting before abort() keeps the finished handler from running, so the reply has
        // to be deleted here.
        _reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    if (hasFrame())
        showPicture(QImage());
    if (_source.isEmpty()) {
        _setStatus(Null);
        return;
    }
    QQmlEngine* engine = qmlEngine(this);
    // An item that belongs to no QML engine has no manager and ends in Error.
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        _setStatus(Error);
        return;
    }
    _setStatus(Loading);
    QNetworkRequest request(_source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = network->get(request);
    _reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _reply)
            return;
        _reply = nullptr;
        QImage picture;
        // A failed request and a body that cannot be decoded both leave the picture null and end
        // in Error.
        if (reply->error() == QNetworkReply::NoError)
            picture = decode(reply->readAll(), _sourceWidth);
        if (picture.isNull()) {
            _setStatus(Error);
            return;
        }
        // Handed over before Ready is announced, so statusChanged handlers run after the picture
        // is set.
        showPicture(std::move(picture));
        _setStatus(Ready);
    });
}

void RoundedStillImage::_setStatus(Status status)
{
    if (status == _status)
        return;
    _status = status;
    emit statusChanged();
}
