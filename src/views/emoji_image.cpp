#include "views/emoji_image.h"

#include "services/emoji_service.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_remote_images.h"
#include "views/paced_gif_image.h"

#include <QFile>
#include <QHash>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

bool isShortcode(const QString& text)
{
    return text.size() > 2 && text.startsWith(QLatin1Char(':')) && text.endsWith(QLatin1Char(':'))
        && !text.mid(1, text.size() - 2).contains(QLatin1Char(':'));
}

void appendRemote(QList<QUrl>& out, const std::optional<QString>& address)
{
    if (!address || EmojiService::isAssetPath(*address))
        return;
    const QUrl url(*address);
    // An empty host setting leaves a bare path: that host is off.
    if (EmojiRemoteImages::isRemoteAddress(url) && !out.contains(url))
        out.append(url);
}

// Whether a packaged picture is there. The resources are built in and never
// change, and every tile that shows asks: each path is looked up once.
bool assetExists(const QString& resource)
{
    static QHash<QString, bool> known;
    auto it = known.constFind(resource);
    if (it == known.cend())
        it = known.insert(resource, QFile::exists(resource));
    return *it;
}

} // namespace

EmojiImageState::Plan EmojiImageState::plan(const QString& emoji)
{
    Plan p;
    p.text = emoji;
    std::optional<QString> characters;
    if (isShortcode(emoji)) {
        const QString code = emoji.toLower();
        if (EmojiService::getEmojiUrl(code))
            p.code = code;
        characters = EmojiService::getEmojiUnicode(code);
    } else if (const auto code = EmojiService::getEmojiCodeForUnicode(emoji)) {
        p.code = *code;
        characters = emoji;
    }
    if (p.code.isEmpty()) {
        // Not an emoji of the tables: its text, or its picture when the
        // colour font draws it as one glyph (an emoji the tables spell
        // another way).
        const bool ascii = std::all_of(emoji.cbegin(), emoji.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            p.glyph = EmojiGlyphs::drawableText(emoji);
        return p;
    }
    if (characters)
        p.glyph = EmojiGlyphs::drawableText(*characters);

    const std::optional<QString> address = EmojiService::getEmojiUrl(p.code);
    if (address && EmojiService::isAssetPath(*address)) {
        p.assets.append(*address);
        if (const auto twin = EmojiService::getAlternativeAssetUrl(*address))
            p.assets.append(*twin);
    } else {
        appendRemote(p.remote, EmojiService::getNotoGifUrlForEmojiCode(p.code));
        appendRemote(p.remote, EmojiService::getAnimatedFallbackNetworkUrl(p.code));
        appendRemote(p.remote, address);
    }
    // A known emoji the font cannot draw reads better as its name than as
    // characters drawn as empty boxes.
    if (characters && !p.glyph)
        p.text = p.code;
    return p;
}

QString EmojiImageState::assetResource(const QString& path)
{
    return QStringLiteral(":/") + path;
}

QUrl EmojiImageState::assetUrl(const QString& path)
{
    return QUrl(QStringLiteral("qrc:/") + path);
}

QByteArray EmojiImageState::assetAnimation(const QString& path)
{
    if (!EmojiService::isAssetPath(path) || !path.endsWith(QLatin1String(".gif")))
        return {};
    // Few pictures, a few KiB each, kept for the process: views of the same
    // picture then hold the same bytes instead of reading their own copy.
    static QHash<QString, QByteArray> read;
    if (const auto it = read.constFind(path); it != read.cend())
        return *it;
    QByteArray bytes;
    QFile file(assetResource(path));
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!PacedGifImage::looksLikeGif(bytes))
        bytes.clear();
    read.insert(path, bytes);
    return bytes;
}

EmojiImageState::EmojiImageState(QObject* parent)
    : QObject(parent)
{
}

EmojiImageState::~EmojiImageState() = default;

void EmojiImageState::setEmoji(const QString& emoji)
{
    if (emoji == _emoji)
        return;
    _emoji = emoji;
    emit emojiChanged();
    if (!_completing)
        _start();
}

void EmojiImageState::setSize(qreal size)
{
    if (qFuzzyCompare(size, _size))
        return;
    _size = size;
    emit sizeChanged();
    if (!_completing)
        _start();
}

void EmojiImageState::classBegin()
{
    _completing = true;
    if (QQmlEngine* engine = qmlEngine(this))
        EmojiImageProvider::install(*engine);
}

void EmojiImageState::componentComplete()
{
    _completing = false;
    _start();
}

void EmojiImageState::_start()
{
    ++_generation; // answers for the previous emoji or size are dropped
    _animationFailed = false;
    const QString textBefore = _plan.text;
    const QByteArray animationBefore = _animation;
    _plan = plan(_emoji);
    _showingRemote = false;
    _remoteIndex = 0;
    const QUrl sourceBefore = _source;
    // A packaged GIF plays; the still under it is the next packaged
    // picture (its ".png" twin), else the glyph.
    _animation = _plan.assets.isEmpty() ? QByteArray() : assetAnimation(_plan.assets.first());
    _showLocal(_animation.isEmpty() ? 0 : 1);
    if (_source == sourceBefore && (_plan.text != textBefore || _animation != animationBefore))
        emit shownChanged();
    _tryRemote();
}

void EmojiImageState::_showLocal(qsizetype from)
{
    for (_assetIndex = from; _assetIndex < _plan.assets.size(); ++_assetIndex) {
        const QString& path = _plan.assets.at(_assetIndex);
        if (assetExists(assetResource(path))) {
            _show(assetUrl(path));
            return;
        }
    }
    _show(_plan.glyph ? EmojiImageProvider::glyphUrl(*_plan.glyph) : QUrl());
}

void EmojiImageState::_tryRemote()
{
    if (_size <= 0)
        return;
    EmojiRemoteImages& images = EmojiRemoteImages::instance();
    // Decoded at twice the shown size, not at the host's full size.
    const int width = std::max(1, int(std::lround(2 * _size)));
    while (_remoteIndex < _plan.remote.size()) {
        const QUrl url = _plan.remote.at(_remoteIndex++);
        if (!images.mayAsk(url))
            continue;
        const int generation = _generation;
        images.fetch(url, width, this, [this, generation, url](const QString& key) {
            if (generation != _generation)
                return;
            if (key.isEmpty()) {
                _tryRemote();
                return;
            }
            _showingRemote = true;
            // An animated picture plays over its first frame.
            const QByteArray animation = _animationFailed ? QByteArray() : EmojiRemoteImages::instance().animation(url);
            if (!animation.isEmpty() && animation != _animation) {
                _animation = animation;
                emit shownChanged();
            }
            _show(EmojiImageProvider::storedUrl(key, _plan.glyph.value_or(QString())));
        });
        return;
    }
}

void EmojiImageState::imageFailed()
{
    if (_source.isEmpty())
        return;
    if (_showingRemote) {
        _showingRemote = false;
        _showLocal(0);
        return;
    }
    if (_source.scheme() == QLatin1String("qrc")) {
        _showLocal(_assetIndex + 1);
        return;
    }
    _show(QUrl()); // the glyph itself: the text
}

void EmojiImageState::animationFailed()
{
    if (_animation.isEmpty())
        return;
    _animationFailed = true;
    _animation.clear();
    emit shownChanged();
}

void EmojiImageState::_show(const QUrl& source)
{
    if (source == _source)
        return;
    _source = source;
    emit shownChanged();
}
