#pragma once

#include "app_export.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class TimeSource;

// The emoji pictures of the public image hosts (settings emoji/noto_host,
// emoji/cdn_host). One request per address however many views wait for it;
// the picture is decoded at the size the waiter asks for and kept in the
// emoji image cache. A host that failed (no answer, a network error, a
// server error or no answer within kRequestTimeoutMs) is left alone for
// kHostRestMs; an address the host does not have (4xx) is not asked again.
class APP_EXPORT EmojiRemoteImages final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRequestTimeoutMs = 8'000;
    static constexpr qint64 kHostRestMs = 10 * 60 * 1000;
    // Refused before decoding: larger answers or pictures.
    static constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;
    static constexpr int kMaxImageSide = 2048;

    explicit EmojiRemoteImages(TimeSource& time, QObject* parent = nullptr);
    ~EmojiRemoteImages() override;

    // The process's instance (on the system clock), or the one a test
    // installed; setInstance(nullptr) goes back to the process's.
    static EmojiRemoteImages& instance();
    static void setInstance(EmojiRemoteImages* images);

    // An absolute http(s) address with a host: what an image host that is
    // switched off (empty setting) never gives.
    static bool isRemoteAddress(const QUrl& url);
    // "scheme://host:port": what a failure marks.
    static QString hostKey(const QUrl& url);
    // The key the picture of `url` decoded `width` pixels wide is stored
    // under (EmojiGlyphs::storedImage).
    static QString imageKey(const QUrl& url, int width);

    // The picture of `bytes` decoded `width` pixels wide (aspect kept, never
    // enlarged); null when it is not a picture, declares a side beyond
    // kMaxImageSide or more pixels than the image reader's allocation limit.
    static QImage decodePicture(const QByteArray& bytes, int width);

    // Whether `url` may be asked now: a remote address whose host is not
    // resting and that was not found missing.
    bool mayAsk(const QUrl& url) const;
    bool isResting(const QUrl& url) const;

    // The bytes of the animated GIF `url` answered, for playing it; empty
    // when it answered no GIF (or too long ago: the newest answers are
    // kept, kKeptAnimationBytes together at most).
    QByteArray animation(const QUrl& url) const;
    static constexpr qint64 kKeptAnimationBytes = 16 * 1024 * 1024;

    // Fetches `url` and calls `done` on the event loop with the key of the
    // picture decoded `width` pixels wide, or an empty key when it failed.
    // Nothing is called once `context` is gone.
    void fetch(const QUrl& url, int width, QObject* context, std::function<void(QString)> done);

private:
    struct Waiter {
        int width = 0;
        QPointer<QObject> context;
        std::function<void(QString)> done;
    };
    void _send(const QUrl& url);
    void _sendAwaitingTls();
    void _finished(QNetworkReply* reply, bool timedOut, bool tooLarge);
    void _deliver(const QUrl& url, const QByteArray& bytes, bool ok);

    TimeSource& _time;
    QNetworkAccessManager* _http = nullptr;
    QHash<QUrl, QList<Waiter>> _waiting;
    QHash<QString, qint64> _failedAtMs; // host key → monotonic time of the failure
    QSet<QUrl> _missing;
    // GIF answers by address, oldest first.
    QList<QPair<QUrl, QByteArray>> _animations;
    qint64 _animationBytes = 0;
    // https addresses whose request waits for the TLS set-up.
    QList<QUrl> _awaitingTls;
};
