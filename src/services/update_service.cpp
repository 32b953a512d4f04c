/*
 * Looks up the latest published release, decides whether it is newer than the running version, and
 * prepares what the interface shows about it. checkForUpdates applies the interval limit, sends
 * the request and passes the body to parseRelease, which yields an UpdateInfo only for a
 * well-formed, newer release; a skipped check, a failure and "nothing newer" all reach the
 * callback as none. UpdateInfo then words the publish date and turns the markdown notes into plain
 * text. downloadUpdate opens the release page in the launcher once its address has passed
 * isReleasePage. The time of the last check is shared by the whole process.
 */
#include "services/update_service.h"

#include "config/deployment_settings.h"
#include "platform/url_launcher.h"
#include "services/network_http.h"
#include "utils/app_version.h"
#include "utils/log_categories.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// The time of the last check that passed the daily limit, on the
// monotonic clock; shared by every service of the process, never saved.
std::optional<qint64>& lastCheck()
{
    static std::optional<qint64> value;
    return value;
}

// "1.2.3" -> {1, 2, 3}; nothing when a part is not a plain decimal number.
std::optional<QList<quint64>> versionParts(const QString& text)
{
    // "1.2" gives {1, 2, 0}. "1.2.3-beta" gives nothing because its last part is "3-beta", and so
    // do "1..2" and an empty text, which contain an empty part.
    QList<quint64> parts;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        // Checked by hand because toULongLong would also accept surrounding spaces.
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        // Only digits are left by now, so this fails only for a number too large for 64 bits.
        bool ok = false;
        const quint64 n = part.toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts << n;
    }
    // _isNewerVersion reads the indexes 0 to 2 without checking the size, so at least three parts
    // must exist.
    while (parts.size() < 3)
        parts << 0;
    return parts;
}

std::optional<QString> textMember(const QJsonObject& object, const QString& key)
{
    // A missing key gives an undefined value and so none; an empty string counts as present.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

// --- UpdateInfo ---------------------------------------------------------------------------------

QString UpdateInfo::formattedDateAt(qint64 nowMs) const
{
    const qint64 elapsedMs = nowMs - publishedAt.toMSecsSinceEpoch();
    // A publish time ahead of this machine's clock is "today", not a
    // negative number of days.
    const qint64 days = elapsedMs <= 0 ? 0 : elapsedMs / kDayMs;
    // Days are full 24-hour spans, not calendar days: a release from 23:00 yesterday is still
    // "Hoy" at 01:00, and 47 hours give "Ayer".
    if (days == 0)
        return QStringLiteral("Hoy");
    if (days == 1)
        return QStringLiteral("Ayer");
    if (days < 7)
        return QStringLiteral("Hace ") + plural::count(days, u"día", u"días");
    // Must come before the weeks, which would otherwise take every older release too. The first
    // ten characters of the ISO text are the date, in UTC.
    if (days >= 30)
        return publishedAt.toUTC().toString(Qt::ISODate).left(10);
    // Reached for 7 to 29 days, rounded down: 13 days give 1 week and 29 days give 4.
    return QStringLiteral("Hace ") + plural::count(days / 7, u"semana", u"semanas");
}

QString UpdateInfo::formattedDate() const { return formattedDateAt(TimeSource::application().nowMs()); }

// --- UpdateState --------------------------------------------------------------------------------

UpdateState UpdateState::copyWith(std::optional<bool> checking, std::optional<UpdateInfo> available,
                                  std::optional<QString> err, std::optional<bool> downloading) const
{
    // An absent argument keeps the current value, so this can replace an error or an available
    // update but cannot clear either one; that takes a fresh state.
    UpdateState copy = *this;
    if (checking)
        copy.isChecking = *checking;
    if (available)
        copy.updateAvailable = std::move(available);
    if (err)
        copy.error = std::move(err);
    if (downloading)
        copy.isDownloading = *downloading;
    return copy;
}

// --- UpdateService ------------------------------------------------------------------------------

UpdateService::UpdateService(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

void UpdateService::resetLastCheck() { lastCheck().reset(); }

QString UpdateService::getCurrentVersion() { return appVersion(); }

QString UpdateService::releaseRequestUrl()
{
    const DeploymentSettings& settings = deployment();
    return settings.codeHostingApiHost() + QStringLiteral("/repos/") + settings.updatesOwner() + QLatin1Char('/')
        + settings.updatesRepository() + QStringLiteral("/releases/latest");
}

void UpdateService::checkForUpdates(bool force, Done done)
{
    // The monotonic clock keeps the limit independent of changes to the machine's date. A forced
    // check skips the limit but still records its time, so it also puts off the next unforced one.
    const qint64 now = _time.monotonicMs();
    if (!force && lastCheck() && now - *lastCheck() < kCheckIntervalMs) {
        // Later, like every other outcome.
        QMetaObject::invokeMethod(
            this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // Before the request: a failed check counts too.
    lastCheck() = now;

    NetworkHttp::Request request;
    request.url = QUrl(releaseRequestUrl(), QUrl::StrictMode);
    request.headers = {
        { QByteArrayLiteral("Accept"), QByteArrayLiteral("application/vnd.github.v3+json") },
        { QByteArrayLiteral("User-Agent"), kUserAgent },
    };
    request.timeoutMs = kCheckTimeoutMs;
    request.maxBytes = kMaxAnswerBytes;
    const QString current = getCurrentVersion();
    NetworkHttp::instance().send(request, this, [done, current](const NetworkHttp::Response& response) {
        // A failed request is logged and then answered like "no update", so the caller cannot tell
        // the two apart.
        if (!response.isOk()) {
            qCInfo(lcWeb) << "release check: nothing usable" << response.status << response.error;
            done(std::nullopt);
            return;
        }
        done(parseRelease(response.body, current));
    });
}

// Checks the whole shape of the reply before comparing versions. None means either a malformed
// reply or a release that is not newer than currentVersion.
std::optional<UpdateInfo> UpdateService::parseRelease(const QByteArray& body, const QString& currentVersion)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject release = document.object();

    const std::optional<QString> tag = textMember(release, QStringLiteral("tag_name"));
    const std::optional<QString> page = textMember(release, QStringLiteral("html_url"));
    const std::optional<QString> published = textMember(release, QStringLiteral("published_at"));
    const QJsonValue notes = release.value(QStringLiteral("body"));
    const QJsonValue assets = release.value(QStringLiteral("assets"));
    if (!tag || !page || !published || !assets.isArray())
        return std::nullopt;
    // Notes may be null or absent, and then get a fixed text below; a number, a list or any other
    // type rejects the reply.
    if (!notes.isString() && !notes.isNull() && !notes.isUndefined())
        return std::nullopt;

    const QDateTime publishedAt = QDateTime::fromString(*published, Qt::ISODateWithMs);
    if (!publishedAt.isValid())
        return std::nullopt;

    // Every asset must be well-formed, chosen or not.
    std::optional<QString> chosen;
    for (const QJsonValue& entry : assets.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const std::optional<QString> name = textMember(entry.toObject(), QStringLiteral("name"));
        const std::optional<QString> link = textMember(entry.toObject(), QStringLiteral("browser_download_url"));
        if (!name || !link)
            return std::nullopt;
        const QString lower = name->toLower();
        // The first asset in the reply's order whose name fits one of the three tests is kept;
        // those after it are still validated but cannot replace it.
        if (!chosen && (_isWindowsFile(lower) || _isMacOSFile(lower) || _isLinuxFile(lower)))
            chosen = *link;
    }

    UpdateInfo info;
    info.currentVersion = currentVersion;
    // Takes out every lowercase "v", so "v1.4.0" compares as 1.4.0. Other letters stay, and a tag
    // such as "v1.4.0-beta" then fails to parse and offers no update.
    info.latestVersion = QString(*tag).remove(QLatin1Char('v'));
    if (!_isNewerVersion(currentVersion, info.latestVersion))
        return std::nullopt;
    info.releaseUrl = *page;
    info.releaseNotes = notes.isString() ? notes.toString() : UpdateInfo::kNoNotesText;
    info.publishedAt = publishedAt.toUTC();
    info.hasAsset = chosen.has_value();
    // Without a matching asset the download address is the release page itself, so it is filled
    // either way; hasAsset tells the two cases apart.
    info.downloadUrl = chosen.value_or(*page);
    return info;
}

QString UpdateInfo::readableNotes(const QString& markdown)
{
    // Qt parses the markdown into text blocks, and the loop writes each one out as plain text,
    // adding again the bullets, numbers and indents that Qt keeps as formatting outside the
    // block's text.
    QTextDocument document;
    document.setMarkdown(markdown,
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                         | QTextDocument::MarkdownNoHTML));
    QStringList lines;
    bool previousWasItem = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Line breaks inside a paragraph or a code block.
        QString text = block.text().replace(QChar::LineSeparator, u'\n');
        const QTextList* list = block.textList();
        if (list) {
            const QTextListFormat format = list->format();
            // A top-level list has indent 1 and gets no spaces, a nested one at 2 gets two. The
            // max keeps an indent of 0 from giving a negative length.
            const QString indent(2 * std::max(0, format.indent() - 1), u' ');
            QString marker;
            switch (block.blockFormat().marker()) {
            case QTextBlockFormat::MarkerType::Checked: marker = QStringLiteral("☑ "); break;
            case QTextBlockFormat::MarkerType::Unchecked: marker = QStringLiteral("☐ "); break;
            case QTextBlockFormat::MarkerType::NoMarker: break;
            }
            const bool numbered = format.style() == QTextListFormat::ListDecimal;
            // itemNumber counts from 0, hence the + 1. A task marker goes after the bullet or
            // number.
            text = indent + (numbered ? QString::number(list->itemNumber(block) + 1) + QStringLiteral(". ") : QStringLiteral("• "))
                + marker + text;
        }
        // Skipping leaves previousWasItem alone, so an empty block between two items does not open
        // a gap in the list.
        if (text.trimmed().isEmpty() && !list)
            continue;
        // A blank line between blocks, none between the items of a list.
        if (!lines.isEmpty() && !(list && previousWasItem))
            lines << QString();
        lines << text;
        previousWasItem = list != nullptr;
    }
    const QString readable = lines.join(u'\n').trimmed();
    // If no text survives the conversion, the trimmed markdown is shown instead of nothing.
    return readable.isEmpty() ? markdown.trimmed() : readable;
}

bool UpdateService::_isNewerVersion(const QString& current, const QString& latest)
{
    // Parts compare as numbers, so 1.10.0 is newer than 1.9.3 although it sorts lower as text. An
    // unreadable version on either side means no update.
    const auto a = versionParts(current);
    const auto b = versionParts(latest);
    if (!a || !b)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (b->at(i) > a->at(i))
            return true;
        if (b->at(i) < a->at(i))
            return false;
    }
    return false;
}

bool UpdateService::_isWindowsFile(const QString& n)
{
    // This test and the two below are case-sensitive and expect a lowercased name, which is what
    // parseRelease passes.
    return n.endsWith(QStringLiteral(".exe")) || n.contains(QStringLiteral("windows"));
}

bool UpdateService::_isMacOSFile(const QString& n)
{
    return n.endsWith(QStringLiteral(".dmg")) || n.contains(QStringLiteral("macos")) || n.contains(QStringLiteral("darwin"));
}

bool UpdateService::_isLinuxFile(const QString& n)
{
    return n.endsWith(QStringLiteral(".tar.gz")) || n.contains(QStringLiteral("linux"));
}

bool UpdateService::isReleasePage(const QString& address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it into one that might
    // match.
    const QUrl page(address, QUrl::StrictMode);
    const QUrl host(deployment().codeHostingHost(), QUrl::StrictMode);
    // Both sides must be https with the same host and port; port(443) makes an address without a
    // port equal to one that spells out 443. The empty-host test stops two addresses without a
    // host from matching each other.
    return page.isValid() && host.isValid() && page.scheme() == QLatin1String("https")
        && host.scheme() == QLatin1String("https") && page.userInfo().isEmpty() && !page.host().isEmpty()
        && page.host().compare(host.host(), Qt::CaseInsensitive) == 0 && page.port(443) == host.port(443);
}

bool UpdateService::downloadUpdate(const UpdateInfo& info, UrlLauncher& launcher)
{
    // The release page only: an asset is a program the user would run
    // unchecked, and the answer could name any address.
    if (!isReleasePage(info.releaseUrl))
        return false;
    // parseRelease stores the page address as it came, so the test above has to stay ahead of this
    // call. The result is the launcher's own; info.downloadUrl is not opened here.
    return openAddressWith(launcher, info.releaseUrl);
}
