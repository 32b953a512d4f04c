#pragma once

// Published nick styles: the web client that fetches other users' styles and
// publishes the own one. The in-memory cache of other users' styles that the
// views read is the state entry RemoteNickStyles (providers/).

#include "app_export.h"
#include "models/nick_style.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class OrderedJson;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class TimeSource;

// "M", "F" or "O" for a gender symbol or letter (trimmed); none for anything
// else.
APP_EXPORT std::optional<QString> genderCodeFor(const std::optional<QString>& gender);

// Web client of the nick-style endpoint on the deployment's nick-style host.
// Every call is asynchronous and never fails: a failed fetch answers an empty
// map, a failed publish is ignored. Answers arrive on the event loop, never
// inside the call.
class APP_EXPORT NickStyleService : public QObject {
    Q_OBJECT
public:
    using Styles = QMap<QString, NickStyle>;

    static constexpr int kMaxNicksPerFetch = 50;
    static constexpr qint64 kRequestTimeoutMs = 8'000;
    // Answers are a few bytes per nick; anything beyond this is not ours.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static inline const QString kPath = QStringLiteral("/api/nick_style.php");

    explicit NickStyleService(TimeSource& time, QObject* parent = nullptr);
    ~NickStyleService() override;

    // Fetches the styles of the first 50 nicks whose trimmed text is not
    // empty (sent unchanged). `done` gets nick -> style as the server keyed
    // it, or an empty map for any failure; it is skipped when `context` is
    // destroyed first.
    void fetch(const QStringList& nicks, std::function<void(Styles)> done, QObject* context = nullptr);

    // Publishes the own style. `done` runs when the request ended, however
    // it ended (at once when nothing is sent: a blank nick).
    void save(const QString& nick, const QString& aura, std::optional<qint64> color,
              const std::optional<QString>& gender, const QString& presence,
              const std::optional<QString>& avatarHash = std::nullopt,
              std::optional<qint64> presenceAt = std::nullopt, std::function<void()> done = {},
              QObject* context = nullptr);

    // Publishes a presence alone; `done` as for save().
    void savePresence(const QString& nick, const QString& presence, qint64 presenceAt,
                      std::function<void()> done = {}, QObject* context = nullptr);

    // The "nicks" query value: the usable nicks joined with "," and encoded
    // as one query component (blank as "+", commas as "%2C").
    static QByteArray encodeNickList(const QStringList& nicks);
    // A 200 answer's body: nick -> style; none when the body is not a JSON
    // object or an entry has a wrongly typed field.
    static std::optional<Styles> parseFetchAnswer(const QByteArray& body);

private:
    QNetworkRequest _request(const QByteArray& pathAndQuery) const;
    // Runs `finished(reply, tooLarge)` once the reply ended; aborts it after
    // the time-out or beyond the size cap.
    void _watch(QNetworkReply* reply, std::function<void(QNetworkReply*, bool)> finished);
    // Posts `nick`'s record, the fields `fill` adds following the nick; a
    // blank nick posts nothing and `done` runs at once.
    void _postRecord(const QString& nick, const std::function<void(OrderedJson& body)>& fill,
                     std::function<void()> done, QObject* context);

    TimeSource& _time;
    QNetworkAccessManager* _http = nullptr;
};
