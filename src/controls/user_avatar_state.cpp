/*
 * Decides what one avatar view draws and keeps that current while provider entries change. Setters
 * and provider signals feed small check methods, which compare an entry with the value last seen
 * and queue a load only on a real difference. A load asks the lookup for an address, and failure
 * reports from the view then step from that address to the default picture and finally to the
 * glyph. The look itself is not stored: the getters compute it from the inputs, the load results
 * and the providers each time QML reads them after a change signal. Watching starts in
 * componentComplete; before that the setters just store values.
 */
#include "user_avatar_state.h"

#include "providers/avatar_providers.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "utils/avatar_initial.h"
#include "views/avatar_frame_image.h"
#include "views/emoji_image.h"

#include <QHash>
#include <QQmlEngine>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Forwards each call to the static AvatarService functions and holds no state, so one instance can
// serve all views.
class ServiceLookup final : public AvatarLookup {
public:
    void getBestAvatarUrl(const QString& nick, bool preferAnimated, QObject* context,
                          AvatarService::UrlDone done) override
    {
        AvatarService::getBestAvatarUrl(nick, preferAnimated, context, std::move(done));
    }
    QString getDefaultAvatarUrl(const QString& nick) override { return AvatarService::getDefaultAvatarUrl(nick); }
    void saveDefaultAvatarToServer(const QString& nick) override { AvatarService::saveDefaultAvatarToServer(nick); }
    void invalidateCache(const QString& nick) override { AvatarService::invalidateCache(nick); }
};

// The published avatar hash each nick (lower-cased) was last seen with by
// any view. Every view reloads when its nick's hash changes, but only the
// first to see a change drops the service's cached lookups, so a screen
// full of views of one nick asks the web host once.
QHash<QString, QString>& seenHashes()
{
    // Built on first use and shared by all views in the process. There is no lock, so it must be
    // touched on the UI thread only.
    static QHash<QString, QString> seen;
    return seen;
}

struct RoleLook {
    QString emoji;
    QRgb color = 0;
};

// Matches the whole prefix, not its first character: "@" gives the lightning badge, while "@+" or
// an unknown sign gives nothing and so no role badge.
std::optional<RoleLook> roleLookOf(const QString& prefix)
{
    if (prefix == u"~" || prefix == u"&")
        return RoleLook { QStringLiteral("👑"), 0xFFFF5252 };
    if (prefix == u"!")
        return RoleLook { QStringLiteral("🛡️"), 0xFFFFD740 };
    if (prefix == u"@")
        return RoleLook { QStringLiteral("⚡"), 0xFF2196F3 };
    if (prefix == u"%")
        return RoleLook { QStringLiteral("🎵"), 0xFF4CAF50 };
    if (prefix == u"+")
        return RoleLook { QStringLiteral("🎙️"), 0xFF40C4FF };
    return std::nullopt;
}

// The words are compared exactly, in lower case. An unknown word gives no colour, which status()
// turns into NoStatus, so no dot is drawn rather than a wrong one.
std::optional<QRgb> presenceColorOf(const std::optional<QString>& presence)
{
    if (!presence)
        return std::nullopt;
    if (*presence == u"absent")
        return 0xFFFF9800;
    if (*presence == u"dnd")
        return 0xFFF44336;
    if (*presence == u"online")
        return 0xFF4CAF50;
    if (*presence == u"offline")
        return 0xFF9E9E9E;
    return std::nullopt;
}

bool isAddress(const QString& glyph)
{
    return glyph.startsWith(u"http://") || glyph.startsWith(u"https://");
}

// glyphSource() cuts exactly these six characters off again, so the prefix and that count must
// change together.
bool isAsset(const QString& glyph)
{
    return glyph.startsWith(u"asset:");
}

} // namespace

AvatarLookup& AvatarLookup::service()
{
    static ServiceLookup lookup;
    return lookup;
}

UserAvatarState::UserAvatarState(QObject* parent)
    : UserAvatarState(ProviderScope::rootOrStart(), AvatarLookup::service(), parent)
{
}

UserAvatarState::UserAvatarState(ProviderScope& scope, AvatarLookup& lookup, QObject* parent)
    : QObject(parent)
    , _scope(&scope)
    , _lookup(&lookup)
{
}

UserAvatarState::~UserAvatarState()
{
    // Answers still on their way find the view gone.
    _mounted = false;
}

void UserAvatarState::resetSeenHashesForTests()
{
    seenHashes().clear();
}

// --- parameters ----------------------------------------------------------------------

void UserAvatarState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    // The failure belonged to the glyph of the previous nick; the new one may have an image that
    // loads.
    _glyphImageFailed = false;
    if (_mounted) {
        // Another person: nothing of the last one stays.
        _resolved.reset();
        // Forgetting the stamp and hash makes any entry the new nick already has count as news in
        // the checks below.
        _lastStamp.reset();
        _lastHash.reset();
        _defaultTried = false;
        _imageFailed = false;
        _watched.clear();
        // An answer still on its way for the previous nick now carries an old generation and is
        // dropped.
        ++_generation;
        _checkRefreshStamp();
        _checkOwnGif();
        _checkPublishedHash();
        _loadAvatar();
        // Taken over here so that _refreshStatus() later compares with the badge of this nick and
        // not with that of the last one.
        _shownStatus = status();
        _shownStatusColor = statusColor();
    }
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setSize(qreal size)
{
    // The comparison is relative, so rounding noise from a QML binding does not redraw the avatar.
    if (qFuzzyCompare(size, _size))
        return;
    _size = size;
    // Both signals are needed: the frame properties notify through inputsChanged, the glyph, badge
    // and ring properties through lookChanged.
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setIcon(const QString& icon)
{
    if (icon == _icon)
        return;
    _icon = icon;
    _glyphImageFailed = false;
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setIsRobot(bool robot)
{
    if (robot == _isRobot)
        return;
    _isRobot = robot;
    // _isRobot is already set at this point, and _loadAvatar() reads it: turning into a robot
    // clears the picture, turning back starts a lookup.
    if (_mounted) {
        _resolved.reset();
        _watched.clear();
        ++_generation;
        _loadAvatar();
    }
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setRolePrefix(const QString& prefix)
{
    if (prefix == _rolePrefix)
        return;
    _rolePrefix = prefix;
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setBadgeText(const QString& text)
{
    if (text == _badgeText)
        return;
    _badgeText = text;
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setShowRing(bool show)
{
    if (show == _showRing)
        return;
    _showRing = show;
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setRingColor(const QColor& color)
{
    if (color == _ringColor)
        return;
    _ringColor = color;
    emit inputsChanged();
    _changed();
}

void UserAvatarState::setSquare(bool square)
{
    if (square == _square)
        return;
    _square = square;
    emit inputsChanged();
    _changed();
}

// --- life cycle ---------------------------------------------------------------------

// Before any sibling completes: the frame's pictures are asked for as soon
// as their Images complete.
void UserAvatarState::classBegin()
{
    // There is no engine when the object was made from C++ instead of QML; no picture provider is
    // installed then.
    if (QQmlEngine* engine = qmlEngine(this))
        AvatarFrameImageProvider::install(*engine);
}

void UserAvatarState::componentComplete()
{
    // A second call would connect every provider signal twice.
    if (_mounted)
        return;
    _mounted = true;
    // Connected before the first look, so that no change can fall between reading an entry and
    // watching it.
    _watchEntries();
    // The first look at the entries.
    _checkRefreshStamp();
    _checkOwnGif();
    _checkPreference();
    _checkPublishedHash();
    _shownStatus = status();
    _shownStatusColor = statusColor();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The checks above may have queued a load that runs before this one. If it has already
            // brought an address, a second lookup is spared; if its answer is still pending, this
            // load replaces it.
            if (_mounted && !_isRobot && !_resolved && !_nick.trimmed().isEmpty())
                _loadAvatar();
        },
        Qt::QueuedConnection);
    _changed();
}

// Every connection has this object as its context, so Qt removes them when the view is destroyed.
// To be called once per view.
void UserAvatarState::_watchEntries()
{
    ProviderScope& scope = *_scope;
    connect(&scope.read(avatarRefreshProvider), &AvatarRefreshNotifier::stamped, this,
            [this](const QString& lowerNick) {
                if (lowerNick == _nick.toLower())
                    _checkRefreshStamp();
            });
    connect(&scope.read(globalAvatarGifProvider), &NotifierBase::changed, this, [this] {
        // The entry holds the user's own avatar, so views of other nicks have nothing to redraw.
        if (!_isOwn())
            return;
        _checkOwnGif();
        _changed();
    });
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, [this] {
        // A new own nickname can turn this view into the user's own or make it a stranger's. The
        // check acts only in the first case, but picture() and the status depend on it both ways,
        // hence the signal without a comparison.
        _checkOwnGif();
        _shownStatus = status();
        _shownStatusColor = statusColor();
        _changed();
    });
    connect(&scope.read(messageFormatPreferencesProvider), &NotifierBase::changed, this,
            [this] { _checkPreference(); });
    // Other nicks' entries change often: only a change of this nick's
    // badge or hash is passed on.
    connect(&scope.read(remoteNickStylesProvider), &NotifierBase::changed, this, [this] {
        // A new hash only queues a load, whose answer signals by itself; the badge is compared
        // separately because it can change without the hash.
        _checkPublishedHash();
        _refreshStatus();
    });
    connect(&scope.read(notificationSettingsProvider), &NotifierBase::changed, this, [this] { _refreshStatus(); });
    connect(&scope.read(whoisProvider), &NotifierBase::changed, this, [this] { _refreshStatus(); });
}

void UserAvatarState::_refreshStatus()
{
    const Status status = this->status();
    const QColor color = statusColor();
    // Both parts must be compared: "absent" and away share the same orange, so going from one to
    // the other changes the status and the dot's size but not its colour.
    if (status == _shownStatus && color == _shownStatusColor)
        return;
    _shownStatus = status;
    _shownStatusColor = color;
    _changed();
}

// --- reload triggers ---------------------------------------------------------------

void UserAvatarState::_scheduleLoad()
{
    // After the current frame, and only while the view lives (a queued call
    // to a destroyed object is dropped).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_mounted)
                _loadAvatar();
        },
        Qt::QueuedConnection);
}

void UserAvatarState::_checkRefreshStamp()
{
    const std::optional<qint64> stamp = _scope->read(avatarRefreshProvider).state().stampOf(_nick.toLower());
    // An empty _lastStamp differs from any stamp, so a view made after the nick was stamped queues
    // a load at its first look too.
    if (!stamp || stamp == _lastStamp)
        return;
    // The picture on screen stays until the new answer replaces it.
    _lastStamp = stamp;
    _scheduleLoad();
}

void UserAvatarState::_checkOwnGif()
{
    if (!_isOwn())
        return;
    const std::optional<QString> value = _ownGifValue();
    // The seen flag is needed beside the value, because an unset entry is itself a value that can
    // be seen. Unset at first look, then "a.gif", then unset again: the first step is ignored, the
    // other two each queue a load.
    if (_ownGifSeen && value == _lastOwnGif)
        return;
    const bool first = !_ownGifSeen;
    _ownGifSeen = true;
    _lastOwnGif = value;
    // Nothing set yet and nothing seen before: no change.
    if (first && !value)
        return;
    _resolved.reset();
    _defaultTried = false;
    _imageFailed = false;
    // A new value deserves its own try, even if the previous one could not be shown.
    _ownPictureFailed.clear();
    _scheduleLoad();
}

void UserAvatarState::_checkPreference()
{
    const bool preference = _scope->read(messageFormatPreferencesProvider).state().enableAnimatedAvatars;
    // The first look only records the setting, since the first load reads it directly.
    if (!_lastPreference) {
        _lastPreference = preference;
        return;
    }
    if (*_lastPreference == preference)
        return;
    _lastPreference = preference;
    // Unlike a refresh stamp, this drops the service picture at once, so the glyph stands in until
    // the answer for the new setting arrives.
    _resolved.reset();
    _changed();
    _scheduleLoad();
}

void UserAvatarState::_checkPublishedHash()
{
    // The user's own picture changes are followed by _checkOwnGif() instead.
    if (_isOwn() || _nick.trimmed().isEmpty())
        return;
    const QString lower = _nick.toLower();
    const auto& styles = _scope->read(remoteNickStylesProvider).state();
    const auto it = styles.constFind(lower);
    // A missing or empty hash announces nothing, so a nick that withdraws its hash keeps the
    // picture on screen.
    if (it == styles.constEnd() || !it->avatarHash() || it->avatarHash()->isEmpty())
        return;
    const QString hash = *it->avatarHash();
    if (hash == _lastHash)
        return;
    _lastHash = hash;
    // Two levels of memory: _lastHash decides whether this view reloads, the shared map whether
    // the cache is dropped. With two views of one nick going from h1 to h2, the first finds h1 in
    // the map, stores h2 and invalidates; the second finds h2 and only reloads.
    QString& seen = seenHashes()[lower];
    if (seen != hash) {
        seen = hash;
        _lookup->invalidateCache(_nick);
    }
    _scheduleLoad();
}

// --- loading ------------------------------------------------------------------------

QString UserAvatarState::_resolveCanonicalNick(const QString& nick) const
{
    const QString lower = nick.toLower();
    for (const auto& [key, conversation] : _scope->read(channelsProvider).state()) {
        for (const QString& user : conversation.users()) {
            // Comparing the lengths first is a cheap filter that spares lower-casing most names in
            // long user lists.
            if (user.size() == lower.size() && user.toLower() == lower)
                return user;
        }
    }
    return nick;
}

void UserAvatarState::_loadAvatar()
{
    // Taken before the early returns, so that a load ending there, for a blank nick or a robot,
    // still outdates answers on their way. If load 5 is pending and load 6 starts, the answer to 5
    // is ignored whenever it comes.
    const quint64 gen = ++_generation;
    const QString trimmed = _nick.trimmed();
    if (trimmed.isEmpty()) {
        _changed();
        return;
    }
    if (_isRobot) {
        if (_mounted) {
            _resolved.reset();
            _watched.clear();
            _changed();
        }
        return;
    }
    const QString canonical = _resolveCanonicalNick(trimmed);
    // Kept for _handleAvatarError(), which must ask for the default picture under the same
    // spelling as this lookup.
    _canonicalNick = canonical;
    const bool preferAnimated = _scope->read(messageFormatPreferencesProvider).state().enableAnimatedAvatars;
    _lookup->getBestAvatarUrl(canonical, preferAnimated, this,
                              [this, gen, canonical](const std::optional<QString>& answer) {
                                  if (!_mounted || gen != _generation)
                                      return;
                                  _resolved = answer;
                                  // No answer at all counts as if the default had been tried:
                                  // there is no address that could fail, and the glyph shows. An
                                  // address leaves the default as the next step.
                                  _defaultTried = !answer.has_value();
                                  _imageFailed = false;
                                  // Until a new address is watched, a late failure report about
                                  // the former picture matches nothing.
                                  _watched.clear();
                                  // An absent or blank answer shows the glyph here and has the
                                  // generated default stored on the server for this nick.
                                  if (answer && !answer->trimmed().isEmpty())
                                      _listenImageError(*answer);
                                  else if (!_isRobot && !canonical.isEmpty())
                                      _lookup->saveDefaultAvatarToServer(canonical);
                                  _changed();
                              });
}

void UserAvatarState::_listenImageError(const QString& url)
{
    // The picture view reports whether this address can be shown; a report
    // about an address watched before is stale.
    _watched = url;
    _imageFailed = false;
}

void UserAvatarState::pictureFailed(const QString& url)
{
    if (!_mounted || url.isEmpty())
        return;
    // The own avatar is no service picture: its glyph takes over.
    if (_isOwn() && _lastOwnGif && !_lastOwnGif->isEmpty() && url == *_lastOwnGif) {
        _ownPictureFailed = url;
        _changed();
        return;
    }
    if (url != _watched)
        return;
    _handleAvatarError();
}

// Runs at most twice per answer. With address A failing first, the default D is resolved and
// watched; if D fails too, _imageFailed hides it and picture() falls to the glyph. An empty
// _watched then stops further reports in pictureFailed().
void UserAvatarState::_handleAvatarError()
{
    if (_defaultTried) {
        _imageFailed = true;
        _watched.clear();
        _changed();
        return;
    }
    _defaultTried = true;
    const QString nick = _canonicalNick ? *_canonicalNick : _nick.trimmed();
    const QString url = _lookup->getDefaultAvatarUrl(nick);
    _resolved = url;
    _listenImageError(url);
    _changed();
}

void UserAvatarState::glyphImageFailed()
{
    if (_glyphImageFailed)
        return;
    _glyphImageFailed = true;
    _changed();
}

// --- the picture ------------------------------------------------------------------

bool UserAvatarState::_isOwn() const
{
    if (!_scope)
        return false;
    const std::optional<QString>& own = _scope->read(currentNicknameProvider).state();
    // The test for an empty own nickname keeps a view without a nick from passing as the user's
    // own.
    return own && !own->isEmpty() && own->compare(_nick, Qt::CaseInsensitive) == 0;
}

std::optional<QString> UserAvatarState::_ownGifValue() const
{
    return _scope->read(globalAvatarGifProvider).state();
}

// Remembers one value only, because several getters ask for the same bytes in each redraw. The
// returned reference is good until a call with another value.
const QByteArray& UserAvatarState::_dataBytes(const QString& value) const
{
    if (value == _dataValue)
        return _dataCache;
    _dataValue = value;
    ++_dataDecodes;
    // The payload starts after the first comma: for "data:image/gif;base64,R0lG" that is index 21,
    // so decoding starts at 22.
    const qsizetype comma = value.indexOf(u',');
    const QByteArray payload = value.mid(comma + 1).toLatin1();
    // Strict decoding: one bad character yields empty bytes, which picture() reports as NoPicture,
    // instead of a damaged GIF.
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    _dataCache = decoded ? *decoded : QByteArray();
    return _dataCache;
}

UserAvatarState::Picture UserAvatarState::picture() const
{
    // The user's own avatar goes before the service picture, for robots too. If it cannot be shown
    // the result is NoPicture; the service address is not used in its place.
    if (_isOwn()) {
        const std::optional<QString> value = _ownGifValue();
        if (value && !value->isEmpty()) {
            if (value->startsWith(kDataGifPrefix))
                return _dataBytes(*value).isEmpty() ? Picture::NoPicture : Picture::GifBytes;
            if (*value == _ownPictureFailed)
                return Picture::NoPicture;
            // Looks for ".gif" anywhere and in any case, so "a.GIF?v=2" also counts as a GIF.
            return value->toLower().contains(u".gif") ? Picture::GifAddress : Picture::StillAddress;
        }
    }
    if (!_isRobot && _resolved && !_resolved->trimmed().isEmpty() && !_imageFailed)
        return Picture::GifAddress;
    return Picture::NoPicture;
}

QByteArray UserAvatarState::pictureBytes() const
{
    if (picture() != Picture::GifBytes)
        return {};
    // The value is surely set here, since GifBytes is returned only for one, and the bytes come
    // from the cache that picture() has just filled.
    return _dataBytes(*_ownGifValue());
}

QString UserAvatarState::pictureUrl() const
{
    switch (picture()) {
    case Picture::NoPicture:
    case Picture::GifBytes: return {};
    case Picture::GifAddress:
    case Picture::StillAddress: break;
    }
    // Must keep the same precedence as picture(), or the kind and the address would belong to
    // different pictures.
    if (_isOwn()) {
        const std::optional<QString> value = _ownGifValue();
        if (value && !value->isEmpty())
            return *value;
    }
    return _resolved.value_or(QString());
}

// --- the glyph --------------------------------------------------------------------

QString UserAvatarState::_initial() const
{
    return avatarInitialOf(_nick.trimmed());
}

QString UserAvatarState::_chosenGlyph() const
{
    // An icon given by the caller wins over the one stored for the nick; an empty result means
    // that the initial is used.
    if (!_icon.isEmpty())
        return _icon;
    if (_scope) {
        const TextMap& icons = _scope->read(userIconsProvider).state();
        const auto it = icons.constFind(_nick.toLower());
        if (it != icons.constEnd() && !it->isEmpty())
            return *it;
    }
    return {};
}

UserAvatarState::Glyph UserAvatarState::glyph() const
{
    const QString chosen = _chosenGlyph();
    // A robot keeps a chosen image, and any text glyph other than the robot emoji. Only a blank
    // choice or that emoji gives the drawn robot.
    if (_isRobot && !isAddress(chosen) && !isAsset(chosen)) {
        const QString trimmed = chosen.trimmed();
        if (trimmed.isEmpty() || trimmed == u"🤖")
            return Glyph::Robot;
    }
    // Has to come before the image cases, otherwise the image that just failed would be offered
    // again.
    if (_glyphImageFailed)
        return Glyph::Text;
    if (isAsset(chosen))
        return Glyph::Asset;
    if (isAddress(chosen))
        return Glyph::Network;
    return Glyph::Text;
}

QString UserAvatarState::glyphText() const
{
    if (glyph() != Glyph::Text)
        return {};
    const QString chosen = _chosenGlyph();
    // After a failed image the chosen value is still its address, which must not be printed as
    // text.
    if (_glyphImageFailed || chosen.isEmpty())
        return _initial();
    return chosen;
}

QUrl UserAvatarState::glyphSource() const
{
    const QString chosen = _chosenGlyph();
    switch (glyph()) {
    case Glyph::Asset: return EmojiImageState::assetUrl(chosen.mid(6));
    case Glyph::Network: return QUrl(chosen);
    case Glyph::Text:
    case Glyph::Robot: break;
    }
    return {};
}

int UserAvatarState::glyphDecodeWidth() const
{
    const qreal width = 3 * _size;
    // Size 40 gives 120 and size 2000 is capped from 6000 to 4096. Zero, negative or non-finite
    // sizes give 0; rounding a NaN to an integer would be undefined.
    return std::isfinite(width) && width > 0 ? qRound(std::min<qreal>(width, 4096)) : 0;
}

// --- frame, badges and ring --------------------------------------------------------

qreal UserAvatarState::cornerRadius() const
{
    return _square ? 0.28 * _size : _size / 2;
}

qreal UserAvatarState::clipRadius() const
{
    // A square's clip is 2 px tighter than its corner, with 1 as the least: size 40 gives 9.2
    // inside 11.2, size 10 gives 1 instead of 0.8.
    return _square ? std::max(0.28 * _size - 2, 1.0) : _size / 2;
}

QColor UserAvatarState::backgroundFrom() const
{
    return _gradientFrom.isValid() ? _gradientFrom : QColor(Qt::transparent);
}

QColor UserAvatarState::backgroundTo() const
{
    return _gradientTo.isValid() ? _gradientTo : backgroundFrom();
}

// No border given: white at 0.9, 2 px.
QColor UserAvatarState::frameBorderColor() const
{
    return _borderColor.isValid() ? _borderColor : QColor(255, 255, 255, qRound(0.9 * 255));
}

qreal UserAvatarState::frameBorderWidth() const
{
    // A given width counts only together with a valid colour; a width set alone leaves the 2 px
    // default.
    return _borderColor.isValid() ? std::max<qreal>(_borderWidth, 0) : 2;
}

// No shadow given: black at 0.35, 2 px down, blur 6.
bool UserAvatarState::shadowShown() const
{
    // A given colour that is fully transparent counts as no shadow as well.
    return !_noShadow && frameShadowColor().alpha() > 0;
}

QColor UserAvatarState::frameShadowColor() const
{
    return _shadowColor.isValid() ? _shadowColor : QColor(0, 0, 0, qRound(0.35 * 255));
}

QPointF UserAvatarState::frameShadowOffset() const
{
    // As with the border, the colour is the switch: without a valid one, the given offset and blur
    // are both ignored.
    return _shadowColor.isValid() ? _shadowOffset : QPointF(0, 2);
}

qreal UserAvatarState::frameShadowBlur() const
{
    return _shadowColor.isValid() ? std::max<qreal>(_shadowBlur, 0) : 6;
}

avatar_frame::FrameLook UserAvatarState::frameLook() const
{
    avatar_frame::FrameLook look;
    // A NaN or infinite size becomes 0, so that the frame is never asked for with an unusable box.
    look.size = std::isfinite(_size) ? std::max<qreal>(_size, 0) : 0;
    look.cornerRadius = cornerRadius();
    look.backgroundFrom = backgroundFrom();
    look.backgroundTo = backgroundTo();
    look.borderColor = frameBorderColor();
    look.borderWidth = frameBorderWidth();
    look.shadow = shadowShown();
    look.shadowColor = frameShadowColor();
    look.shadowOffset = frameShadowOffset();
    look.shadowBlur = frameShadowBlur();
    return look;
}

QUrl UserAvatarState::frameBackSource() const
{
    return avatar_frame::backUrl(frameLook());
}

qreal UserAvatarState::frameBackPad() const
{
    return frameLook().shadowPad();
}

QUrl UserAvatarState::frameBorderSource() const
{
    return avatar_frame::borderUrl(frameLook());
}

UserAvatarState::Status UserAvatarState::status() const
{
    if (!_scope || _nick.isEmpty())
        return Status::NoStatus;
    const auto& whois = _scope->read(whoisProvider).state();
    // Away is tested before presence, so it also covers a nick whose presence says "online".
    // statusColor() repeats the order to keep the colour in step with the kind.
    if (const auto it = whois.constFind(_nick.toLower()); it != whois.constEnd() && it->isAway())
        return Status::Away;
    return statusColor().isValid() ? Status::Presence : Status::NoStatus;
}

QColor UserAvatarState::statusColor() const
{
    if (!_scope || _nick.isEmpty())
        return {};
    const auto& whois = _scope->read(whoisProvider).state();
    if (const auto it = whois.constFind(_nick.toLower()); it != whois.constEnd() && it->isAway())
        return QColor::fromRgba(kAwayOrange);
    std::optional<QString> presence;
    // The user's own presence comes from the local settings, that of others from the styles they
    // publish; a nick without an entry has no dot.
    if (_isOwn()) {
        presence = _scope->read(notificationSettingsProvider).state().presenceStatus;
    } else {
        const auto& styles = _scope->read(remoteNickStylesProvider).state();
        if (const auto it = styles.constFind(_nick.toLower()); it != styles.constEnd())
            presence = it->presence();
    }
    const std::optional<QRgb> color = presenceColorOf(presence);
    return color ? QColor::fromRgba(*color) : QColor();
}

qreal UserAvatarState::statusDiameter() const
{
    // At size 40 the dot is 12.8 for away and 12 for presence. The floors of 12 and 11 take over
    // at small sizes, as at size 20.
    return status() == Status::Away ? std::max(0.32 * _size, 12.0) : std::max(0.3 * _size, 11.0);
}

qreal UserAvatarState::statusBorderWidth() const
{
    return status() == Status::Away ? 2 : 2.5;
}

QString UserAvatarState::roleEmoji() const
{
    const std::optional<RoleLook> look = roleLookOf(_rolePrefix);
    return look ? look->emoji : QString();
}

QColor UserAvatarState::roleColor() const
{
    const std::optional<RoleLook> look = roleLookOf(_rolePrefix);
    return look ? QColor::fromRgba(look->color) : QColor();
}

qreal UserAvatarState::roleDiameter() const
{
    // The floor applies below a size of about 38, so that the emoji stays readable in small lists.
    return std::max(0.42 * _size, 16.0);
}

qreal UserAvatarState::cornerDiameter() const
{
    return std::max(0.42 * _size, 14.0);
}

qreal UserAvatarState::cornerFontSize() const
{
    return std::max(0.28 * _size, 9.0);
}

UserAvatarState::Ring UserAvatarState::ring() const
{
    // The caller's wish goes first, even for a square, which otherwise has no ring. A robot's ring
    // spins whatever its role prefix.
    if (_showRing)
        return Ring::Spinning;
    if (_square)
        return Ring::NoRing;
    if (_isRobot)
        return Ring::Spinning;
    if (_rolePrefix.isEmpty())
        return Ring::NoRing;
    return Ring::Still;
}

QColor UserAvatarState::ringPaint() const
{
    // The cases must stay in the order of ring(), so that a ring that is shown has a colour and
    // NoRing has none.
    if (_showRing)
        return _ringColor.isValid() ? _ringColor : QColor::fromRgba(kCyan);
    if (_square)
        return {};
    if (_isRobot)
        return QColor::fromRgba(kGold);
    if (_rolePrefix.isEmpty())
        return {};
    // Any other prefix, "+" included, takes the voice colour.
    const std::optional<RoleLook> look = roleLookOf(_rolePrefix);
    // The fallback matters for a prefix without a look, such as "@+": it gets a still ring
    // although roleEmoji() gives it no badge.
    return QColor::fromRgba(look ? look->color : 0xFF40C4FF);
}
