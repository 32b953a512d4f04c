#pragma once

#include "app_export.h"
#include "views/video_frame_item.h"

#include <QPointer>
#include <QUrl>

class QNetworkReply;

// A still picture from the network drawn as a video frame is: covering its
// box, corners cut round in the pixels, so the rounding shows with every
// scene graph backend (a clip to a rounded shape needs shaders the software
// one lacks). It loads through the QML engine's network access, so the
// rules for content named in messages and the engine's disk cache apply as
// they do to Image, and it is decoded at `sourceWidth`, never enlarged.
//
// `status` numbers its values as Image.Status does.
class APP_EXPORT RoundedStillImage : public VideoFrameItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int sourceWidth READ sourceWidth WRITE setSourceWidth NOTIFY sourceWidthChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status {
        Null,
        Ready,
        Loading,
        Error
    };
    Q_ENUM(Status)

    explicit RoundedStillImage(QQuickItem* parent = nullptr);
    ~RoundedStillImage() override;

    QUrl source() const { return _source; }
    void setSource(const QUrl& source);
    int sourceWidth() const { return _sourceWidth; }
    void setSourceWidth(int width);
    Status status() const { return _status; }

    // The picture in `bytes` at `width` (its own width when smaller or when
    // `width` is not positive), turned as its metadata says; none when the
    // bytes are no picture.
    static QImage decode(const QByteArray& bytes, int width);

signals:
    void sourceChanged();
    void sourceWidthChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void _load();
    void _setStatus(Status status);

    QUrl _source;
    int _sourceWidth = 0;
    Status _status = Null;
    QPointer<QNetworkReply> _reply;
};
