#include "views/emoji_warm_up.h"

#include "config/tls_trust.h"
#include "services/emoji_service.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_picker_state.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

namespace {

bool g_started = false;
bool g_finished = false;
bool g_paused = false;

// Lays `text` out in `font`: the font engines and the fallback fonts of
// its characters are then loaded.
void layOut(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// The steps, one per turn of the event loop; it ends itself after the last.
// The fixed steps come first; then the first category's tiles are drawn and
// every entry shaped, as many per turn as fit in kStepBudgetMs. A colour
// glyph's outline comes from a decoded picture, so one entry may take a
// millisecond or more: a fixed count per turn held the loop for whole frames.
class Runner final : public QObject {
public:
    Runner(qreal devicePixelRatio, QObject* parent)
        : QObject(parent)
        , _tilePixels(int(std::ceil(EmojiWarmUp::kTilePoints * std::max<qreal>(1, devicePixelRatio))))
    {
        _steps = {
            [this] {
                EmojiService::getEmojiCodeForUnicode(QString());
                const QList<EmojiCategory>& catalogue = EmojiService::getEmojisByCategory();
                for (const EmojiCategory& c : catalogue)
                    _codes << c.codes;
                if (!catalogue.isEmpty())
                    _tileCodes = catalogue.first().codes;
            },
            [] { EmojiPickerState::prepareTiles(); },
            // Tile pictures without a local one are asked of the image
            // hosts as they show; the first request sets up TLS.
            [] { trustedTlsConfiguration(); },
            [] {
                // The category bar's names carry emoji: the interface font
                // falls back to another font for them.
                QStringList names;
                for (const EmojiCategory& c : EmojiService::getEmojisByCategory())
                    names << c.name;
                const QString text = names.join(QLatin1Char(' '));
                QFont font = QGuiApplication::font();
                font.setPixelSize(12);
                for (const QFont::Weight weight : { QFont::Medium, QFont::Bold }) {
                    font.setWeight(weight);
                    layOut(text, font);
                }
            },
        };
        QTimer::singleShot(0, this, [this] { _step(); });
    }

private:
    void _step()
    {
        if (g_paused) {
            QTimer::singleShot(EmojiWarmUp::kPausedPollMs, this, [this] { _step(); });
            return;
        }
        if (_next < _steps.size()) {
            _steps[_next++]();
        } else {
            QElapsedTimer clock;
            clock.start();
            // At least one entry per turn, so the warm-up always ends.
            do {
                if (_drawn < _tileCodes.size()) {
                    // The first category drawn at the tile size: the picker's
                    // first frame finds its tiles in the cache.
                    if (const auto text = EmojiPickerState::tileCharacters(_tileCodes.at(_drawn)))
                        if (const auto drawable = EmojiGlyphs::drawableText(*text))
                            EmojiGlyphs::image(*drawable, _tilePixels);
                    ++_drawn;
                } else if (_shaped < _codes.size()) {
                    if (const auto text = EmojiPickerState::tileCharacters(_codes.at(_shaped)))
                        EmojiGlyphs::drawableText(*text);
                    ++_shaped;
                } else {
                    g_finished = true;
                    deleteLater();
                    return;
                }
            } while (clock.elapsed() < EmojiWarmUp::kStepBudgetMs);
        }
        QTimer::singleShot(0, this, [this] { _step(); });
    }

    const int _tilePixels;
    std::vector<std::function<void()>> _steps;
    std::size_t _next = 0;
    QStringList _codes;
    QStringList _tileCodes;
    qsizetype _drawn = 0;
    qsizetype _shaped = 0;
};

} // namespace

EmojiWarmUp::EmojiWarmUp(QObject* parent)
    : QObject(parent)
{
}

void EmojiWarmUp::start(qreal devicePixelRatio)
{
    startOnce(devicePixelRatio);
}

void EmojiWarmUp::startOnce(qreal devicePixelRatio)
{
    if (g_started || !QCoreApplication::instance())
        return;
    g_started = true;
    new Runner(devicePixelRatio, QCoreApplication::instance());
}

bool EmojiWarmUp::isFinished()
{
    return g_finished;
}

bool EmojiWarmUp::paused()
{
    return g_paused;
}

void EmojiWarmUp::setPaused(bool paused)
{
    if (paused == g_paused)
        return;
    g_paused = paused;
    emit pausedChanged();
}
