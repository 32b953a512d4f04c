/*
 * Feeds a user's profile page from the WHOIS answers, channels, theme and settings held by the
 * scope's providers. setNick picks the user; start or retry sends the request and arms a timeout.
 * An answer arrives through the whois provider's signal: _refreshProfile copies it into _whois,
 * then rebuilds the card, the channels and the two row lists, and _endLoadingIfAnswered ends the
 * wait. The owner badge and the muted flag have refreshers of their own, run by setNick and by
 * their providers. The helpers at the end turn raw values into texts, colours and the robot
 * verdict.
 */
#include "screens/profiles/user_profile_state.h"

#include "config/deployment_settings.h"
#include "controls/user_avatar_state.h"
#include "models/app_theme.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/nick_display.h"
#include "providers/not_sent_text.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/theme_provider.h"
#include "services/irc/irc_service.h"
#include "utils/plural.h"
#include "utils/readable_color.h"
#include "utils/time_source.h"

namespace {

// 24 × 60 × 60 × 1000: a day in the milliseconds that toMSecsSinceEpoch counts in.
constexpr qint64 kDayMs = 86'400'000;

// A text field that is there and not empty.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString lowerOrEmpty(const std::optional<QString>& text) { return text ? text->toLower() : QString(); }

// The engine's record of a nick the server does not know (its "no such
// nick" answer, or an end of answer with nothing before it): nothing but
// the nick. It is no profile to show.
bool isBare(const WhoisInfo& w)
{
    // Optional fields are tested for presence, not content, so an idle time of 0 already makes a
    // real answer. A field added to the options has to be added here too, or an answer carrying
    // nothing else would be dropped as bare.
    const WhoisInfo::Options& o = w.options();
    return !o.username && !o.host && !o.realName && !o.server && !o.serverInfo && !o.idleSeconds && !o.signonTime
        && o.channels.isEmpty() && !o.isAway && !o.awayMessage && !o.isStaff && !o.staffRole && !o.isSecureConnection;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// --- rows ------------------------------------------------------------------------------------

UserProfileRowsModel::UserProfileRowsModel(QObject* parent)
    : RowListModel({ { LabelRole, "label" }, { ValueRole, "value" }, { IconNameRole, "iconName" } }, parent)
{
}

void UserProfileRowsModel::setRows(const QList<Row>& rows)
{
    // Equal rows cause no reset, so views keep their delegates when a refresh brings nothing new.
    if (rows == _rows)
        return;
    const bool countChanges = rows.size() != _rows.size();
    beginResetModel();
    _rows = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariant UserProfileRowsModel::rowData(int i, int role) const
{
    const Row& row = _rows.at(i);
    switch (role) {
    case LabelRole:
        return row.label;
    case ValueRole:
        return row.value;
    case IconNameRole:
        return row.iconName;
    default:
        return {};
    }
}

// --- channel tags ----------------------------------------------------------------------------

// --- the page --------------------------------------------------------------------------------

UserProfileState::UserProfileState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    connect(&_scope.read(whoisProvider), &NotifierBase::changed, this, [this] {
        // The order matters: _endLoadingIfAnswered looks at the _whois that _refreshProfile has
        // just updated.
        _refreshProfile();
        _endLoadingIfAnswered();
    });
    connect(&_scope.read(channelsProvider), &NotifierBase::changed, this, &UserProfileState::_refreshOwnerBadge);
    connect(&_scope.read(themeProvider), &NotifierBase::changed, this, &UserProfileState::_refreshOwnerBadge);
    connect(&_scope.read(notificationSettingsProvider), &NotifierBase::changed, this, &UserProfileState::_refreshMuted);
    connect(&_scope.read(messageFormatPreferencesProvider), &NotifierBase::changed, this,
            &UserProfileState::_refreshRows);
}

UserProfileState::~UserProfileState() = default;

void UserProfileState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    // _refreshProfile keeps the old answer when it meets a bare record, so without this reset the
    // previous user's data could stay up under the new nick.
    _whois.reset();
    if (!_nick.isEmpty())
        AvatarLookup::service().invalidateCache(_nick);
    // Sent after the cache is invalidated, so an avatar looked up by a listener does not come from
    // the old entry.
    emit nickChanged();
    _refreshProfile();
    _refreshOwnerBadge();
    _refreshMuted();
}

void UserProfileState::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void UserProfileState::start()
{
    if (_requested || _nick.isEmpty())
        return;
    // A cached answer lands during the request, before the wait is armed.
    _scope.read(whoisProvider).requestWhois(_nick);
    _requested = true;
    _refreshProfile();
    // _requested was still false while the request ran, so _endLoadingIfAnswered left the loading
    // state alone; a cached answer ends it here, and no timer is needed.
    if (_whois) {
        _setLoading(false);
        return;
    }
    // The number ties a timer to its own wait. If start arms wait n, a retry moves the counter to
    // n + 1, and the first timer, still holding n, does nothing when it fires.
    const quint64 generation = ++_waitGeneration;
    _scope.time().singleShot(kWhoisTimeoutMs, this, [this, generation] {
        if (generation == _waitGeneration && _loading && !_whois)
            _setLoading(false);
    });
}

void UserProfileState::retry()
{
    if (_nick.isEmpty())
        return;
    // Set before the request, so an answer that arrives during the call can already end the wait.
    _setLoading(true);
    _requested = true;
    _scope.read(whoisProvider).requestWhois(_nick);
    const quint64 generation = ++_waitGeneration;
    _scope.time().singleShot(kRetryWaitMs, this, [this, generation] {
        if (generation == _waitGeneration)
            _setLoading(false);
    });
    _endLoadingIfAnswered();
}

void UserProfileState::_endLoadingIfAnswered()
{
    if (_whois && _loading && _requested)
        _setLoading(false);
}

void UserProfileState::_refreshProfile()
{
    const auto& answers = _scope.read(whoisProvider).state();
    const auto it = answers.constFind(_nick.toLower());
    // Kept for the comparison below: a first answer may build a card equal to the previous one,
    // and its arrival still has to be announced.
    const bool had = _whois.has_value();
    if (it == answers.constEnd() || _nick.isEmpty())
        _whois.reset();
    else if (!isBare(it.value()))
        _whois = it.value();
    // A bare record after a real answer (the nick has left the network)
    // keeps the last answer on screen.

    UserProfileCard card;
    if (_whois) {
        const WhoisInfo& w = *_whois;
        card.isRobot = _isRobotUser(w);
        card.isStaff = w.isStaff();
        card.staffText = QStringLiteral("Staff Orbelnet");
        if (present(w.staffRole()))
            card.staffText += QStringLiteral(" · ") + *w.staffRole();
        card.isAway = w.isAway();
        card.hasHost = present(w.host());
        card.showStatus = w.isAway() || w.idleSeconds() || w.signonTime();
        card.nickColor = displayColorForNick(_nick, _scope);
    }
    _channels.setChannels(_whois ? _whois->channels() : QStringList());
    _refreshRows();
    if (card != _card || had != _whois.has_value()) {
        _card = card;
        // Channels and rows are filled by now, so a listener of this signal finds them matching
        // the card.
        emit profileChanged();
    }
}

void UserProfileState::_refreshRows()
{
    QList<UserProfileRowsModel::Row> basic;
    QList<UserProfileRowsModel::Row> status;
    if (_whois) {
        const WhoisInfo& w = *_whois;
        // A username without a host reads "ana@N/A"; without a username there is no such row, even
        // when the host is known.
        if (present(w.username()))
            basic.append({ QStringLiteral("Usuario"),
                           *w.username() + QLatin1Char('@') + (present(w.host()) ? *w.host() : QStringLiteral("N/A")),
                           QStringLiteral("person") });
        if (present(w.realName()))
            basic.append({ QStringLiteral("Nombre Real"), *w.realName(), QStringLiteral("badge") });
        if (present(w.server()))
            basic.append({ QStringLiteral("Servidor"), *w.server(), QStringLiteral("dns") });
        if (present(w.serverInfo()))
            basic.append({ QStringLiteral("Info del Servidor"), *w.serverInfo(), QStringLiteral("info") });
        if (present(w.host()))
            basic.append({ QStringLiteral("IP Virtual"), *w.host(), QStringLiteral("shield") });
        basic.append({ QStringLiteral("Conexión"),
                       w.isSecureConnection() ? QStringLiteral("Segura (SSL/TLS)") : QStringLiteral("Sin información de SSL"),
                       w.isSecureConnection() ? QStringLiteral("lock") : QStringLiteral("lock_open") });

        if (w.isAway() && present(w.awayMessage()))
            status.append({ QStringLiteral("Mensaje de Ausencia"), *w.awayMessage(), QStringLiteral("airplanemode_active") });
        if (w.idleSeconds() && _scope.read(messageFormatPreferencesProvider).state().showIdle)
            status.append({ QStringLiteral("Tiempo Inactivo"), _formatDuration(*w.idleSeconds()), QStringLiteral("timer") });
        if (w.signonTime()) {
            // signonTime is in milliseconds since the epoch, while idleSeconds is in seconds. The
            // current time comes from the scope, the same source that runs the timers.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(_scope.time().nowMs()).toLocalTime();
            const QDateTime signon = QDateTime::fromMSecsSinceEpoch(*w.signonTime()).toLocalTime();
            status.append({ QStringLiteral("Conectado desde"), _formatDateTime(signon, now), QStringLiteral("access_time") });
        }
    }
    _basicRows.setRows(basic);
    _statusRows.setRows(status);
}

void UserProfileState::_refreshOwnerBadge()
{
    QStringList owned;
    if (!_nick.isEmpty()) {
        for (const auto& [key, channel] : _scope.read(channelsProvider).state()) {
            const std::optional<QString> mode = channel.getUserMode(_nick);
            // Both prefixes count as owner; any other mode, such as "@", does not.
            if (mode && (*mode == QLatin1String("~") || *mode == QLatin1String("&")))
                owned << channel.name();
        }
    }
    const AppTheme& theme = _scope.read(themeProvider).state();
    const UserProfileOwnerBadge badge = ownerBadgeFor(owned, theme.primary(), theme.accent());
    if (badge == _ownerBadge)
        return;
    _ownerBadge = badge;
    emit ownerBadgeChanged();
}

void UserProfileState::_refreshMuted()
{
    const bool muted = !_nick.isEmpty() && _scope.read(notificationSettingsProvider).state().isUserMuted(_nick);
    if (muted == _muted)
        return;
    _muted = muted;
    emit mutedChanged();
}

void UserProfileState::toggleMute()
{
    if (_nick.isEmpty())
        return;
    // _muted is not set here: the settings provider's change signal runs _refreshMuted, which
    // reads the new state.
    _scope.read(notificationSettingsProvider).toggleMuteUser(_nick);
}

QString UserProfileState::vhostHelpText()
{
    return QStringLiteral("Se ha enviado una petición de ayuda al bot ") + deployment().vhostBotNick()
        + QStringLiteral(" para cambiar tu IP virtual.");
}

void UserProfileState::requestVirtualHostHelp()
{
    IRCService& engine = _scope.read(ircServiceProvider);
    const QString help = QStringLiteral("HELP");
    // The robot's request below is scheduled only once this first one was accepted; a refusal ends
    // the whole action.
    if (!engine.sendServiceMessage(kHostService, help)) {
        // Nothing went out: saying it was sent would be false.
        emit snackBarRequested(kNotSentText, kVhostSnackMs, QStringLiteral("error"));
        return;
    }
    emit snackBarRequested(vhostHelpText(), kVhostSnackMs, QString());
    // The robot is asked even when the page has closed by then: tied to the
    // engine, not to the page.
    _scope.time().singleShot(kSecondHelpDelayMs, &engine,
                             [&engine, help] { engine.sendServiceMessage(deployment().vhostBotNick(), help); });
}

// --- texts -----------------------------------------------------------------------------------

QRgb UserProfileState::awayTagBackgroundColor(QRgb surface)
{
    // The surface's own alpha is replaced: 0x80102030 becomes 0xFF102030, so the tint is laid over
    // an opaque colour.
    return readable_color::over(kAwayTint, surface | 0xFF000000u);
}

QRgb UserProfileState::awayTagTextColor(QRgb surface)
{
    return readable_color::readableOn(kAwayOrange, awayTagBackgroundColor(surface), readable_color::kTextContrast);
}

QColor UserProfileState::awayTagBackground(const QColor& surface) const
{
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores.
    return QColor::fromRgba(awayTagBackgroundColor(surface.rgba()));
}

QColor UserProfileState::awayTagText(const QColor& surface) const
{
    return QColor::fromRgba(awayTagTextColor(surface.rgba()));
}

QString UserProfileState::_formatDuration(qint64 s)
{
    if (s < 60)
        return plural::count(s, u"segundo", u"segundos");
    if (s < 3600)
        return plural::count(s / 60, u"minuto", u"minutos");
    // For 3725 seconds, 3725 / 3600 is 1 hour, the remaining 125 / 60 is 2 minutes, and the last 5
    // seconds are dropped.
    if (s < 86400)
        return plural::count(s / 3600, u"hora", u"horas") + QStringLiteral(" y ")
            + plural::count((s % 3600) / 60, u"minuto", u"minutos");
    return plural::count(s / 86400, u"día", u"días") + QStringLiteral(" y ")
        + plural::count((s % 86400) / 3600, u"hora", u"horas");
}

QString UserProfileState::_formatDateTime(const QDateTime& time, const QDateTime& now)
{
    // Whole 24-hour periods, not calendar days: 23:00 two hours ago is
    // still today.
    const qint64 days = (now.toMSecsSinceEpoch() - time.toMSecsSinceEpoch()) / kDayMs;
    const QDateTime local = time.toLocalTime();
    const QString clock = twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
    // The division truncates towards zero, so a time less than a day ahead lands here as well: 5
    // hours ahead is -18,000,000 / 86,400,000, which is 0.
    if (days == 0)
        return QStringLiteral("Hoy a las ") + clock;
    if (days == 1)
        return QStringLiteral("Ayer a las ") + clock;
    // A time a day or more ahead of the clock (a server's clock running
    // ahead) gets its date rather than a negative count of days.
    if (days > 1 && days < 7)
        return QStringLiteral("Hace ") + plural::count(days, u"día", u"días");
    // Reached for seven days or more and for negative counts. Day and month are not padded, so the
    // fifth of March begins "5/3/".
    const QDate date = local.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

bool UserProfileState::_isRobotUser(const WhoisInfo& info)
{
    const QString nick = info.nick().toLower();
    // nick is already lower case, so "HelpBot" and "Radio1" match and "bottle" does not.
    if (nick.endsWith(QLatin1String("bot")) || nick.startsWith(QLatin1String("radio")) || nick == QLatin1String("robot")
        || nick == QLatin1String("bot"))
        return true;

    const QString host = lowerOrEmpty(info.host());
    const QString robotHost = deployment().robotHost().toLower();
    const QString domain = deployment().networkDomain().toLower();
    // The added dot makes the match start at a label: with "x.y" as robot host, "a.x.y" matches
    // and "ax.y" does not. The empty check keeps a user without a host, whose text is empty too,
    // from matching an unset robot host.
    if (!robotHost.isEmpty() && (host == robotHost || host.endsWith(QLatin1Char('.') + robotHost)))
        return true;
    // contains is true for an empty string, so an unset domain has to be ruled out first.
    if (!domain.isEmpty() && host.startsWith(QLatin1String("robot.")) && host.contains(domain)
        && !host.contains(QLatin1String("netadmin")) && !host.contains(QLatin1String("admin")))
        return true;

    for (const auto* field : { &info.username(), &info.realName(), &info.server() }) {
        const QString text = lowerOrEmpty(*field);
        // Both words must be in the same field; "robot" in the username and "orbelnet" in the
        // server do not add up.
        if (text.contains(QLatin1String("robot")) && text.contains(QLatin1String("orbelnet")))
            return true;
    }
    return false;
}

UserProfileOwnerBadge UserProfileState::ownerBadgeFor(const QStringList& channelNames, QRgb primary, QRgb accent)
{
    UserProfileOwnerBadge badge;
    // A default badge stands for no owned channel; _refreshOwnerBadge compares with it, so losing
    // the last channel clears the badge.
    if (channelNames.isEmpty())
        return badge;
    badge.channels = channelNames;
    // A light primary colour would swallow the accent: a fixed deep orange
    // then.
    const QRgb measured = AppTheme::withOpacity(primary, 0.9);
    badge.color = AppTheme::relativeLuminance(measured) > 0.5 ? QColor::fromRgba(0xFFFF5722)
                                                              : QColor::fromRgba(AppTheme::withOpacity(accent, 0.8));
    badge.title = channelNames.size() == 1 ? QStringLiteral("Dueño del canal")
                                           : QStringLiteral("Dueño de %1 canales").arg(channelNames.size());
    // Either summary or tags is set here, and the other keeps its default. Above the limit the
    // summary names the first two: a list starting "#a", "#b", "#c" gives "#a, #b...".
    if (channelNames.size() > kMaxOwnerTags)
        badge.summary = channelNames.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral("...");
    else
        badge.tags = channelNames;
    return badge;
}
