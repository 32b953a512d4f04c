#include "views/emoji_chain_image.h"

#include "services/emoji_service.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_image.h"
#include "views/emoji_remote_images.h"
#include "views/inline_emoji.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace {

// Walks one emoji's chain on the UI thread, where the image hosts are
// asked; the image reader thread only waits for `finished`.
class ChainResponse final : public QQuickImageResponse {
public:
    ChainResponse(std::optional<InlineEmoji> emoji, int width)
        : _emoji(std::move(emoji))
        , _width(width)
    {
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return _image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(_image);
    }

    // Called by the image reader, possibly from its own thread.
    void cancel() override
    {
        _cancelled = true;
        QMetaObject::invokeMethod(
            this, [this] { _finish({}); }, Qt::QueuedConnection);
    }

    void start() { _tryNext(); }

private:
    void _tryNext()
    {
        if (_done)
            return;
        const QStringList sources = _emoji ? _emoji->sources : QStringList();
        while (!_cancelled && _next < sources.size()) {
            const QString source = sources.at(_next++);
            if (EmojiService::isAssetPath(source)) {
                // Decoded once per width and kept with the other emoji
                // pictures: every row that shows the emoji asks for it, and
                // a flooded channel shows new rows every frame.
                const QString key = QStringLiteral("asset/%1/%2").arg(_width).arg(source);
                QImage image = EmojiGlyphs::storedImage(key);
                if (image.isNull()) {
                    QFile file(EmojiImageState::assetResource(source));
                    if (!file.open(QIODevice::ReadOnly) || file.size() > EmojiRemoteImages::kMaxImageBytes)
                        continue;
                    image = EmojiRemoteImages::decodePicture(file.readAll(), _width);
                    if (image.isNull())
                        continue;
                    EmojiGlyphs::storeImage(key, image);
                }
                _finish(image);
                return;
            }
            const QUrl url(source);
            // A switched-off host leaves a bare path: nothing to ask.
            if (!EmojiRemoteImages::isRemoteAddress(url))
                continue;
            // Answers on the event loop, from the cache when it was decoded
            // at this width before, with nothing when the host rests.
            EmojiRemoteImages::instance().fetch(url, _width, this, [this](const QString& key) {
                const QImage image = key.isEmpty() ? QImage() : EmojiGlyphs::storedImage(key);
                if (image.isNull())
                    _tryNext();
                else
                    _finish(image);
            });
            return;
        }
        _finish(_fallbackPicture());
    }

    // Every picture failed: the emoji's characters drawn from the colour
    // font, so that an <img> inside StyledText (which cannot fall back to
    // text by itself) still shows the emoji. Nothing when the font has no
    // glyph for them (a code without characters stays an empty picture).
    QImage _fallbackPicture() const
    {
        if (_cancelled || !_emoji || _emoji->fallbackText.isEmpty())
            return {};
        const std::optional<QString> drawable = EmojiGlyphs::drawableText(_emoji->fallbackText);
        return drawable ? EmojiGlyphs::image(*drawable, _width) : QImage();
    }

    void _finish(const QImage& image)
    {
        if (_done)
            return;
        _done = true;
        // No picture is no error: the view shows the emoji's characters, and
        // the log stays quiet about emoji the hosts do not have.
        _image = image;
        emit finished();
    }

    const std::optional<InlineEmoji> _emoji;
    const int _width;
    qsizetype _next = 0;
    bool _done = false;
    std::atomic<bool> _cancelled { false };
    QImage _image;
};

// "<size>/<code>" as the chain of that code at that emoji size.
std::optional<InlineEmoji> parseId(const QString& id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    bool ok = false;
    const qreal size = id.left(slash).toDouble(&ok);
    if (!ok || !std::isfinite(size) || size <= 0 || size > EmojiChainImageProvider::kMaxEmojiSize)
        return std::nullopt;
    const QString code = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    return inlineEmojiFor(code, size);
}

} // namespace

QQuickImageResponse* EmojiChainImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    std::optional<InlineEmoji> emoji = parseId(id);
    const int asked = std::max(requestedSize.width(), requestedSize.height());
    const int width = std::clamp(asked > 0 ? asked : (emoji ? emoji->decodeWidth : 1), EmojiGlyphs::kMinPixels,
                                 EmojiGlyphs::kMaxPixels);
    auto* response = new ChainResponse(std::move(emoji), width);
    // The image reader may ask from its own thread; the hosts are asked
    // from the UI thread's event loop.
    if (QCoreApplication* app = QCoreApplication::instance(); app && response->thread() != app->thread())
        response->moveToThread(app->thread());
    QMetaObject::invokeMethod(response, &ChainResponse::start, Qt::QueuedConnection);
    return response;
}

void EmojiChainImageProvider::install(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(kProviderId);
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new EmojiChainImageProvider);
}

QString EmojiChainImageProvider::source(const QString& code, qreal size)
{
    const QString number = QString::number(size);
    const bool plainSize = std::all_of(number.cbegin(), number.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.';
    });
    const bool shortcode = std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
            || c == u'+' || c == u':';
    });
    if (!plainSize || !shortcode)
        return url(code, size).toString(QUrl::FullyEncoded);
    // Percent-encoded as QUrl::toPercentEncoding does: all but ":" and "+"
    // are unreserved.
    QString out;
    out.reserve(32 + code.size() * 3);
    out += QLatin1String("image://");
    out += QLatin1String(kProviderId);
    out += QLatin1Char('/');
    out += number;
    out += QLatin1Char('/');
    for (const QChar c : code) {
        if (c == u':')
            out += QLatin1String("%3A");
        else if (c == u'+')
            out += QLatin1String("%2B");
        else
            out += c;
    }
    return out;
}

QUrl EmojiChainImageProvider::url(const QString& code, qreal size)
{
    return QUrl(QStringLiteral("image://") + QString::fromLatin1(kProviderId) + QLatin1Char('/') + QString::number(size)
                + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(code)));
}
