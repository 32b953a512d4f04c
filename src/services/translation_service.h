#pragma once

// Machine translation of chat text between Spanish and English through the
// deployment's translation web API ("/get?q=...&langpair=en|es").
//
// Requests leave one by one from a single queue, at least 500 ms apart, so a
// burst of incoming lines does not hammer the API. Spanish answers are
// remembered (failures too, so a line that cannot be translated is not asked
// for again) in a first-in-first-out cache of 200 entries; English answers
// are never remembered. Every failure (time-out, refused connection, a status
// other than 200, a body that is not the expected JSON) answers "no
// translation": callers show their own message or nothing.

#include "app_export.h"
#include "utils/async.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class TimeSource;

class APP_EXPORT TranslationService : public QObject {
    Q_OBJECT
public:
    // Called once with the translation, or none when there is none.
    using Result = std::function<void(std::optional<QString>)>;
    // Kept for callers written against failures; this service never calls
    // it (a failure answers none through Result).
    using Failure = std::function<void(const AsyncError&)>;
    // Asked when a request's turn comes: false drops it (nothing is sent or
    // cached, `done` gets none) and the next one takes the turn at once.
    using Wanted = std::function<bool()>;

    // Texts shorter than this (after trimming) are never sent for Spanish.
    static constexpr qsizetype kMinSpanishSourceLength = 3;
    static constexpr int kMaxCacheEntries = 200;
    static constexpr qint64 kMinRequestSpacingMs = 500;
    static constexpr qint64 kRequestTimeoutMs = 15'000;
    static inline const QString kPath = QStringLiteral("/get");

    // What a screen shows where a translation would appear.
    static inline const QString kUnavailableText = QStringLiteral("Traducción no disponible");

    // On the system clock.
    explicit TranslationService(QObject* parent = nullptr);
    // Spacing and time-outs measured on `time`.
    explicit TranslationService(TimeSource& time, QObject* parent = nullptr);
    ~TranslationService() override;

    virtual bool isAvailable() const { return true; }

    // Spanish text to English. Never cached; a blank text gives none at once.
    virtual void translateToEnglish(const QString& text, Result done, Failure failed = {});
    // English text to Spanish; cached (none included). Under three characters
    // after trimming, or a cached text, answers before the call returns.
    virtual void translateToSpanish(const QString& text, Result done, Failure failed = {});
    // The same, for a caller that may stop wanting the answer while the
    // request waits for its turn (a row that left the screen).
    void translateToSpanish(const QString& text, Result done, Failure failed, Wanted wanted);

    // Number of remembered Spanish answers, "none" answers included.
    virtual int cacheSize() const { return int(_cache.size()); }
    // Forgets every remembered answer.
    virtual void clearCache();

    // The API address for an already encoded query text ("?q=...").
    static QUrl _buildRequestUrl(const QString& queryText);
    // "?q=" + the text percent-encoded as a URI component + "&langpair=from|to".
    static QString _queryText(const QString& text, const QString& from, const QString& to);
    // The answer's responseData.translatedText trimmed; none when it is absent
    // or null, or the body is not that JSON object.
    static std::optional<QString> _translatedText(const QByteArray& body);

protected:
    // Runs `release` once the previous release is at least 500 ms ago. Calls
    // made together are released one after another, 500 ms apart.
    void _rateLimit(std::function<void()> release);
    // The same; when `wanted` says no at the turn, `dropped` runs instead
    // and the turn passes on without waiting.
    void _rateLimit(std::function<void()> release, Wanted wanted, std::function<void()> dropped);
    // Stores the answer under `key` (dropping the oldest entries beyond the
    // cap) and gives it back.
    std::optional<QString> _cacheAndReturn(const QString& key, const std::optional<QString>& translation);

private:
    // GET the query; `done` gets translatedText trimmed, or none on any failure.
    void _request(const QString& queryText, std::function<void(std::optional<QString>)> done, Wanted wanted = {},
                  std::function<void()> dropped = {});
    void _translateToSpanish(const QString& text, Result done, Wanted wanted);
    void _releaseNext();

    TimeSource& _time;
    QNetworkAccessManager* _http = nullptr;
    QHash<QString, std::optional<QString>> _cache;
    QStringList _cacheOrder;              // keys, oldest first
    std::optional<qint64> _lastRequestAt; // monotonic clock
    struct Waiting {
        std::function<void()> release;
        Wanted wanted;
        std::function<void()> dropped;
    };
    std::deque<Waiting> _waiting;
    bool _releaseScheduled = false;
};
