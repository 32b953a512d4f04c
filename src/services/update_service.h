#pragma once

// The release check: asks the code-hosting service for the latest published
// release of the program and describes it when it is newer than this build.
// Nothing is downloaded or run: the user is only ever sent to the release
// page, on the configured code-hosting host.

#include "app_export.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TimeSource;
class UrlLauncher;

// One newer release, as QML reads it.
class APP_EXPORT UpdateInfo {
    Q_GADGET
    Q_PROPERTY(QString currentVersion MEMBER currentVersion CONSTANT)
    Q_PROPERTY(QString latestVersion MEMBER latestVersion CONSTANT)
    Q_PROPERTY(QString downloadUrl MEMBER downloadUrl CONSTANT)
    Q_PROPERTY(QString releaseNotes MEMBER releaseNotes CONSTANT)
    // The notes as a person reads them (readableNotes).
    Q_PROPERTY(QString notesText READ notesText CONSTANT)
    Q_PROPERTY(QString releaseUrl MEMBER releaseUrl CONSTANT)
    Q_PROPERTY(QDateTime publishedAt MEMBER publishedAt CONSTANT)
    Q_PROPERTY(bool hasAsset MEMBER hasAsset CONSTANT)
    // On the application's clock.
    Q_PROPERTY(QString formattedDate READ formattedDate CONSTANT)
public:
    QString currentVersion;
    QString latestVersion; // the tag without its "v"s
    QString downloadUrl;   // the chosen asset, else the release page
    QString releaseNotes;  // "Sin notas de la versión" when there are none
    QString releaseUrl;    // the release page
    QDateTime publishedAt; // UTC
    bool hasAsset = false;

    static inline const QString kNoNotesText = QStringLiteral("Sin notas de la versión");

    // Release notes are written in Markdown: shown as plain text they read
    // without its marks. Headings and paragraphs keep a blank line between
    // them, list items become "• " (or their number) lines, emphasis, code
    // marks and links leave their text, HTML is left as it was typed.
    static QString readableNotes(const QString& markdown);
    QString notesText() const { return readableNotes(releaseNotes); }

    // "Hoy", "Ayer", "Hace n días", "Hace n semanas" or the date
    // (year-month-day) from 30 days on. A date in the future reads "Hoy".
    QString formattedDateAt(qint64 nowMs) const;
    QString formattedDate() const;

    bool operator==(const UpdateInfo&) const = default;
};

// The value of updateProvider.
struct APP_EXPORT UpdateState {
    bool isChecking = false;
    std::optional<UpdateInfo> updateAvailable;
    std::optional<QString> error; // shown by no view
    bool isDownloading = false;

    // A copy where each given value replaces its field; a value not given
    // keeps the old one (so copyWith cannot clear a field).
    UpdateState copyWith(std::optional<bool> isChecking = {}, std::optional<UpdateInfo> updateAvailable = {},
                         std::optional<QString> error = {}, std::optional<bool> isDownloading = {}) const;
};

class APP_EXPORT UpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCheckTimeoutMs = 10'000;
    static constexpr qint64 kCheckIntervalMs = 24LL * 60 * 60 * 1000;
    // A release answer is a few kilobytes; anything far larger is refused.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Murmurline-Updater");

    using Done = std::function<void(std::optional<UpdateInfo>)>;

    // `time`: the clock of the daily limit.
    explicit UpdateService(TimeSource& time, QObject* parent = nullptr);

    // Calls `done` once, later, with a newer release or nothing (skipped
    // within a day of the last check unless forced, failed, or not newer).
    void checkForUpdates(bool force, Done done);

    // The installed version, three dotted numbers.
    static QString getCurrentVersion();
    // Whether `latest` is a higher version than `current`, on their first
    // three numbers; a part that is not a number answers no.
    static bool _isNewerVersion(const QString& current, const QString& latest);
    // The tests the asset names (lower-cased) go through, in this order.
    static bool _isWindowsFile(const QString& lowerName);
    static bool _isMacOSFile(const QString& lowerName);
    static bool _isLinuxFile(const QString& lowerName);

    // Reads a release answer; nothing when it is malformed or not newer.
    static std::optional<UpdateInfo> parseRelease(const QByteArray& body, const QString& currentVersion);

    // Whether `address` is an https page on the configured code-hosting
    // host: the only pages the update feature opens.
    static bool isReleasePage(const QString& address);

    // Opens the release page in the browser. True when it was opened; false
    // when it is not a page of the code-hosting host or the launcher
    // refused it. The asset is never opened.
    static bool downloadUpdate(const UpdateInfo& info, UrlLauncher& launcher);

    // The release request's address.
    static QString releaseRequestUrl();

    // Forgets the last check (a new process starts without one).
    static void resetLastCheck();

private:
    TimeSource& _time;
};
