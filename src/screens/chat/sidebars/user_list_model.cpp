/*
 * Builds the rows of a channel's user list and turns clicks on them into requests. Data runs one
 * way: _followCurrent picks the channel, _sort turns its users into _sorted, and _filter turns
 * _sorted and the search text into _rows, which data() reads. Changes that can move or regroup
 * users start again at _sort, while changes of style only make the view ask data() again. Clicks
 * pass through one timer that tells a single click from a double one, sharing _pendingClick and
 * _doubledNick.
 */
#include "screens/chat/sidebars/user_list_model.h"

#include "models/radio_names.h"
#include "providers/chat_effects.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_actions.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "providers/theme_provider.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/content/nick_presentation.h"
#include "services/irc/irc_service.h"
#include "services/livekit_service.h"
#include "services/nick_style_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/nick_colors.h"
#include "utils/readable_color.h"
#include "utils/time_source.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <utility>

namespace {

// Replaces the colour's own alpha instead of multiplying it, so an already translucent colour ends
// at exactly the given value.
QColor withAlpha(const QColor& colour, double alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

UserListModel::UserListModel(ProviderScope& scope, QObject* parent)
    : RowSyncListModel(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _clickWait(scope.time().createTimer())
{
    // One timer serves both click states: a first click waiting for its second, and the quiet time
    // after a double click. _clickWaitEnded ends whichever is running.
    _clickWait->setSingleShot(true);
    _clickWait->setCallback([this] { _clickWaitEnded(); });
    connect(&scope.read(currentChannelProvider), &NotifierBase::changed, this, &UserListModel::_followCurrent);
    _irc.conversations().addChangeListener(
        [this](const ConversationChange& change) {
            using Kind = ConversationChange::Kind;
            // Only kinds that can alter who is listed or how they rank lead to a sort.
            // ConversationAdded counts because _sort lists nobody while _irc has no channel under
            // this name, so the list must be built once the channel appears.
            switch (change.kind) {
            case Kind::ConversationAdded:
            case Kind::ConversationRemoved:
            case Kind::MemberAdded:
            case Kind::MemberRemoved:
            case Kind::MemberChanged:
            case Kind::MemberRenamed:
            case Kind::MembersReset:
                // _channel is kept trimmed and lower-cased by _followCurrent, and is empty while
                // no channel is on screen.
                if (change.key == _channel)
                    _scheduleSort();
                return;
            default:
                return;
            }
        },
        this);
    // These values are baked into the sorted users: the own nick sets User::own, robots and the
    // live DJ set priority and heading. A repaint alone would leave the old flags in the rows.
    for (NotifierBase* entry : std::initializer_list<NotifierBase*> {
             &scope.read(channelsProvider), &scope.read(currentNicknameProvider), &scope.read(customRobotsProvider),
             &scope.read(dirudozEvuzeLiveDjProvider) })
        connect(entry, &NotifierBase::changed, this, &UserListModel::_scheduleSort);
    // These are read inside data() and never stored in a row, so order and headings stand and a
    // repaint is enough. A value that data() newly depends on needs its signal connected here as
    // well.
    for (NotifierBase* entry : std::initializer_list<NotifierBase*> {
             &scope.read(remoteNickStylesProvider), &scope.read(notificationSettingsProvider),
             &scope.read(themeProvider), &scope.read(emojiConfigProvider) })
        connect(entry, &NotifierBase::changed, this, &UserListModel::_stylesChanged);
    connect(&scope.read(videoPresenceProvider), &VideoPresence::changed, this, &UserListModel::_stylesChanged);

    // Fills the list for the channel already on screen. With none, _channel stays empty, the call
    // returns early and the model starts with no rows.
    _followCurrent();
}

// Defined here because the header only forward-declares Timer, and the unique_ptr that owns it
// needs the complete type to delete it.
UserListModel::~UserListModel() = default;

// --- decisions -------------------------------------------------------------------

int UserListModel::getModePriority(const std::optional<QString>& prefix, bool isRobot, bool isLiveDj,
                                   const PrefixModel& ranks)
{
    // With three ranked prefixes the ranks are 0 to 2, the live DJ gets 3, a robot 4 and everybody
    // else 5. The DJ and robot tests come first, so an operator who is the live DJ sorts after the
    // voiced users, and a robot stays a robot even when it is also the DJ.
    const int known = int(ranks.prefixes().size());
    if (isLiveDj && !isRobot)
        return known;
    if (isRobot)
        return known + 1;
    // An absent, empty or longer prefix is never looked up and ranks with the plain users, as does
    // a single character for which rank() returns a negative number.
    if (prefix && prefix->size() == 1) {
        const int rank = ranks.rank(prefix->at(0));
        if (rank >= 0)
            return rank;
    }
    return known + 2;
}

QString UserListModel::headingFor(const std::optional<QString>& prefix, bool isRobot)
{
    if (isRobot)
        return kBotsHeading;
    // An absent prefix and one not tested below both end under the plain users' heading. The
    // heading depends on fixed characters while the sort depends on the server's ranks, so a
    // ranked but unlisted prefix sorts high yet is headed as plain users.
    const QString p = prefix.value_or(QString());
    if (p == QLatin1String("~") || p == QLatin1String("&"))
        return kOwnersHeading;
    if (p == QLatin1String("!"))
        return kAdminsHeading;
    if (p == QLatin1String("@"))
        return kOpsHeading;
    if (p == QLatin1String("%"))
        return kHalfopsHeading;
    if (p == QLatin1String("+"))
        return kVoiceHeading;
    return kUsersHeading;
}

bool UserListModel::isTessalyLiveDj(const QString& nick, const QString& conversation,
                                    const std::optional<QString>& liveDj)
{
    // No live DJ, or an empty name, matches nobody. The conversation is lower-cased before the
    // comparison, and the nick is compared without regard to case.
    return conversation.toLower() == radio::kChannel && liveDj && !liveDj->isEmpty()
        && liveDj->compare(nick, Qt::CaseInsensitive) == 0;
}

QList<UserListModel::RoleLabel> UserListModel::roleLabelsFor(const std::optional<QString>& prefix, bool isRobot,
                                                             bool isLiveDj, const QString& nick, QRgb accent,
                                                             QRgb panel)
{
    // A chip is the colour's pale tint with the colour as its text; the
    // DJ's is filled, with a light lilac text. Either text moves only as far
    // in lightness as it must to read on the fill.
    const auto chip = [&](const QString& text, QRgb colour, QRgb ink, qreal fillOpacity) {
        // The ink is checked against what the eye sees, the fill blended over the panel, and not
        // against the fill alone. At an opacity of 0.25, 0xFF9C27B0 (156, 39, 176) over a black
        // panel shows as about (39, 10, 44), far darker than the colour itself.
        const QRgb fill = AppTheme::withOpacity(colour, fillOpacity);
        const QRgb behind = readable_color::over(fill, panel);
        return RoleLabel { text, QColor::fromRgba(colour),
                           QColor::fromRgba(readable_color::readableOn(ink, behind, readable_color::kTextContrast)),
                           QColor::fromRgba(fill) };
    };
    constexpr qreal kTint = 0.25;
    QList<RoleLabel> labels;
    const QString p = prefix.value_or(QString());
    // The network's own account and robots carry no role label.
    if (!isRobot && nick.compare(kNetworkNick, Qt::CaseInsensitive) != 0) {
        // A role chip uses one colour for both tint and text. The prefix tests below exclude each
        // other, so a user gets at most one role chip, and a prefix such as "!" gets none.
        const auto add = [&](const QString& text, QRgb colour) { labels.append(chip(text, colour, colour, kTint)); };
        if (p == QLatin1String("&") || p == QLatin1String("~"))
            add(QStringLiteral("Dueño"), 0xFFFF5722);
        // The accent's alpha byte is forced to full, so that the chip's transparency comes from
        // the tint alone.
        if (p == QLatin1String("@"))
            add(QStringLiteral("Operador"), accent | 0xFF000000u);
        if (p == QLatin1String("+"))
            add(QStringLiteral("Voz"), 0xFF9C27B0);
        if (p == QLatin1String("%") || p == QLatin1String("h"))
            add(QStringLiteral("Hop"), 0xFF4CAF50);
    }
    // Tested apart from the block above, so a robot using the network's nick still gets this chip.
    if (isRobot)
        labels.append(chip(QStringLiteral("Robot"), kRobotGold, kRobotGold, kTint));
    // Added after the role chip: a voiced live DJ shows two chips, "Voz" and then "DJ". At opacity
    // 1 the panel does not show through, so the text is fitted to the purple fill.
    if (isLiveDj && !isRobot)
        labels.append(chip(QStringLiteral("DJ"), 0xFF8E44AD, 0xFFCE93D8, 1));
    return labels;
}

QColor UserListModel::genderColorFor(const QString& code)
{
    if (code == QLatin1String("M"))
        return QColor::fromRgba(kMaleColor);
    if (code == QLatin1String("F"))
        return QColor::fromRgba(kFemaleColor);
    if (code == QLatin1String("O"))
        return QColor::fromRgba(kOtherGenderColor);
    return {};
}

bool UserListModel::hasVideoMark(const QString& conversation, const QString& nick,
                                 const VideoPresence::Presence& presence, const VideoPresence::Statuses& statuses)
{
    // Presence is looked up by lower-cased channel and nick, so its entries must be stored in
    // lower case to be found.
    const QString channel = conversation.toLower();
    if (channel.isEmpty())
        return false;
    if (presence.value(channel).contains(nick.toLower()))
        return true;
    // A user absent from the presence map can still be marked by a status entry: the identity must
    // be this nick in any case, and the room a conference room of this channel.
    for (const auto& [identity, room] : statuses) {
        if (identity.compare(nick, Qt::CaseInsensitive) == 0 && LiveKitService::isChannelConferenceRoom(room, channel))
            return true;
    }
    return false;
}

// --- state -----------------------------------------------------------------------

void UserListModel::setSearchQuery(const QString& query)
{
    // Setting the same text again does nothing, so a binding that writes the value back does not
    // loop or rebuild the rows.
    if (query == _searchQuery)
        return;
    _searchQuery = query;
    // Emitted before the rows change: a handler that reads count() or listedNicks() here still
    // sees the previous result.
    emit searchQueryChanged();
    _filter();
}

QStringList UserListModel::listedNicks() const
{
    QStringList nicks;
    for (const Row& row : _rows)
        if (!row.heading)
            nicks << row.text;
    return nicks;
}

bool UserListModel::_isOwn(const QString& nick) const
{
    // With the own nick unknown or empty, nobody is taken for the own user, not even an empty
    // nick.
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    return own && !own->isEmpty() && own->compare(nick, Qt::CaseInsensitive) == 0;
}

void UserListModel::_followCurrent()
{
    // Trimming and lower-casing come before the comparison with _channel, so "#Radio" after
    // "#radio" is no change and causes neither a signal nor a sort.
    const QString current = _scope.read(currentChannelProvider).state().value_or(QString()).trimmed().toLower();
    const QString channel = _irc.isChannelName(current) ? current : QString();
    if (channel == _channel)
        return;
    _channel = channel;
    // Handlers of this signal see the new channel with the old rows, since the sort comes after
    // it.
    emit channelChanged();
    // Another channel: its users at once.
    _sort();
}

void UserListModel::_scheduleSort()
{
    if (_sortPending)
        return;
    _sortPending = true;
    // The flag is checked again because flush() or a change of channel may have sorted in the
    // meantime. If so, this callback finds the flag cleared and does nothing.
    _scope.time().singleShot(0, this, [this] {
        if (_sortPending)
            _sort();
    });
}

void UserListModel::flush()
{
    // Does nothing when no sort is waiting, so callers may use it freely before reading the list.
    if (_sortPending)
        _sort();
}

void UserListModel::_sort()
{
    // Cleared first, so a direct call also cancels the queued sort, and a change reported during
    // this one can queue another.
    _sortPending = false;
    std::vector<User> users;
    // With no channel on screen, or one _irc does not know, users stays empty and the list is
    // emptied below.
    const IRCChannel* channel = _channel.isEmpty() ? nullptr : _irc.channel(_channel);
    if (channel) {
        const QList<CustomRobot>& robots = _scope.read(customRobotsProvider).state();
        const std::optional<QString>& liveDj = _scope.read(dirudozEvuzeLiveDjProvider).state();
        const PrefixModel& ranks = channel->prefixModel();
        users.reserve(std::size_t(channel->users().size()));
        for (const QString& nick : channel->users()) {
            User u;
            u.nick = nick;
            u.folded = nick.toLower();
            // Everything about a user is worked out once here, so the comparison and each later
            // search only read stored fields. folded is the lower-case nick used for sorting,
            // searching and row ids.
            u.prefix = channel->getUserMode(nick);
            u.robot = channel->isRobot(nick, robots);
            u.liveDj = isTessalyLiveDj(nick, _channel, liveDj);
            u.own = _isOwn(nick);
            u.priority = getModePriority(u.prefix, u.robot, u.liveDj, ranks);
            u.heading = headingFor(u.prefix, u.robot);
            users.push_back(std::move(u));
        }
        // Rank first, then the nick without regard to case: "Zoe" with rank 0 comes before "ana"
        // with rank 2, and "ana" before "Bea" within one rank.
        std::stable_sort(users.begin(), users.end(), [](const User& a, const User& b) {
            if (a.priority != b.priority)
                return a.priority < b.priority;
            return a.folded < b.folded;
        });
    }
    _sorted = std::move(users);
    // The signal follows the number of users, not who they are: one leaving and another joining
    // before the same sort emits nothing. It goes out before _filter, so the rows are still the
    // old ones at that moment.
    if (int(_sorted.size()) != _userCount) {
        _userCount = int(_sorted.size());
        emit usersChanged();
    }
    _filter();
}

void UserListModel::_filter()
{
    // Taken before syncRows is handed _rows, since count() is that vector's size.
    const int before = count();
    const QString query = _searchQuery.toLower();
    std::vector<Row> rows;
    rows.reserve(_sorted.size() + 8);
    QString previousHeading;
    bool first = true;
    for (const User& u : _sorted) {
        // Matches the text anywhere in the nick: "AN" finds both "ana" and "Juan". Users are
        // skipped before the heading test, so a group with no match leaves no empty heading.
        if (!query.isEmpty() && !u.folded.contains(query))
            continue;
        if (first || u.heading != previousHeading) {
            Row heading;
            // The id comes from the group's first listed user because one heading can appear
            // twice. With operator "bea", voiced "ana" and live DJ "leo" who is also an operator,
            // the list reads Ops, Voice, Ops, with the ids heading:bea, heading:ana and
            // heading:leo. An id made from the heading text would collide.
            heading.id = QStringLiteral("heading:") + u.folded;
            heading.heading = true;
            heading.text = u.heading;
            rows.push_back(std::move(heading));
            previousHeading = u.heading;
            first = false;
        }
        Row row;
        row.id = QStringLiteral("user:") + u.folded;
        row.text = u.nick;
        // An absent prefix is stored as an empty string; data() turns it back into an empty
        // optional where a function expects one.
        row.prefix = u.prefix.value_or(QString());
        row.robot = u.robot;
        row.liveDj = u.liveDj;
        row.own = u.own;
        rows.push_back(std::move(row));
    }
    syncRows(_rows, std::move(rows));
    if (count() != before)
        emit countChanged();
}

void UserListModel::_stylesChanged()
{
    // Naming no roles tells the view that all of them may have changed. An empty list is skipped
    // because count() - 1 would be row -1.
    if (!_rows.empty())
        emit dataChanged(index(0), index(count() - 1));
}

// --- input -----------------------------------------------------------------------

void UserListModel::tap(const QString& nick)
{
    if (nick.isEmpty())
        return;
    try {
        _scope.read(shellRouterProvider).request(shell::OpenUserMenu { nick });
    } catch (...) {
        // A failing menu is swallowed; nothing else happens.
        return;
    }
}

void UserListModel::doubleTap(const QString& nick)
{
    // The setting for double taps is not consulted here; click() and doubleClick() check it
    // through _doubleTapOpens before they get this far.
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    if (nick.isEmpty() || !own || own->isEmpty() || _isOwn(nick) || !_openPrivate)
        return;
    _openPrivate(nick);
}

int UserListModel::doubleClickIntervalMs()
{
    // Qt's own default where there is no desktop to ask.
    constexpr int kFallbackMs = 400;
    // The cast gives null both without an application object and with one that has no GUI, and
    // styleHints() is not touched then.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : kFallbackMs;
}

// An active timer alone is not enough, because it also runs after a double click, when
// _pendingClick is empty.
bool UserListModel::clickPending() const { return _clickWait->isActive() && !_pendingClick.isEmpty(); }

bool UserListModel::_doubleTapOpens(const QString& nick) const
{
    // Holds the same conditions as doubleTap plus the user's setting. Keep the two in step: if
    // this accepted a nick that doubleTap refuses, its clicks would be delayed and a double click
    // would do nothing.
    const std::optional<QString>& own = _scope.read(currentNicknameProvider).state();
    return !nick.isEmpty() && own && !own->isEmpty() && !_isOwn(nick) && _openPrivate
        && _scope.read(messageFormatPreferencesProvider).state().doubleTapOpensPrivateMessage;
}

void UserListModel::click(const QString& nick)
{
    // On the own row, or with the setting off, there is no second click to wait for, so the menu
    // is requested at once.
    if (!_doubleTapOpens(nick)) {
        tap(nick);
        return;
    }
    if (_clickWait->isActive() && nick == _doubledNick)
        return; // the release of a double click already acted on
    // The second click on the same nick within the interval. Clicking "ana" twice gets here, and a
    // doubleClick("ana") reported right after is dropped because _doubledNick now holds her.
    if (clickPending() && nick == _pendingClick) {
        _doubleTapNow(nick);
        return;
    }
    // A click on another row while one waits: that one was a single tap.
    if (clickPending())
        tap(std::exchange(_pendingClick, QString()));
    // The nick is stored and the timer started for it. Clearing _doubledNick ends the quiet time
    // of an earlier double click on another row, whose timer this one takes over.
    _pendingClick = nick;
    _doubledNick.clear();
    _clickWait->start(doubleClickIntervalMs());
}

void UserListModel::doubleClick(const QString& nick)
{
    // The second test drops a report for a double click that click() has already recognised from
    // two single clicks.
    if (!_doubleTapOpens(nick) || (_clickWait->isActive() && nick == _doubledNick))
        return;
    _doubleTapNow(nick);
}

void UserListModel::_doubleTapNow(const QString& nick)
{
    // The waiting click is dropped, or the menu would open as well when the timer ends. The state
    // is complete before doubleTap runs the handler, so a click reported from inside it is already
    // recognised as a repeat.
    _pendingClick.clear();
    _doubledNick = nick;
    _clickWait->start(doubleClickIntervalMs());
    doubleTap(nick);
}

void UserListModel::_clickWaitEnded()
{
    // From here on a click on the same nick counts as a new one.
    _doubledNick.clear();
    // No second click came, so the first was a single tap. exchange empties the field before tap
    // runs, so the same click cannot be acted on twice.
    if (!_pendingClick.isEmpty())
        tap(std::exchange(_pendingClick, QString()));
}

void UserListModel::sendKiss(const QString& nick)
{
    if (nick.isEmpty() || _isOwn(nick))
        return;
    // Only a failure is reported from here; a kiss that was sent emits nothing.
    if (!_scope.read(chatEffectsProvider).sendPrivateKiss(nick))
        emit snackBarRequested(kKissNotSentText, shell::kNotAvailableYetSnackMs);
}

void UserListModel::buzz(const QString& nick)
{
    if (nick.isEmpty() || _isOwn(nick))
        return;
    const std::optional<QString> current = _scope.read(currentChannelProvider).state();
    const bool sent = _irc.sendPoke(nick, current);
    // Only a line that went out is reported as sent.
    emit buzzSnackRequested(sent ? kBuzzSentText + nick : kNotConnectedText, sent);
}

// --- model -----------------------------------------------------------------------

int UserListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    // A stale row number past the end yields an empty value instead of reading outside _rows.
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    // These roles come straight from the stored row and are answered for headings too, without
    // reading any provider.
    switch (role) {
    case KindRole:
        return row.heading ? QStringLiteral("heading") : QStringLiteral("user");
    case RowIdRole:
        return row.id;
    case HeadingRole:
        return row.heading ? row.text : QString();
    case NickRole:
        return row.heading ? QString() : row.text;
    case PrefixRole:
        return row.prefix;
    case IsRobotRole:
        return row.robot;
    case IsLiveDjRole:
        return row.liveDj;
    case IsOwnRole:
        return row.own;
    case ShowActionsRole:
        return !row.heading && !row.own;
    case AvatarInitialRole:
        return row.heading ? QString() : nick_presentation::avatarInitial(row.text);
    default:
        break;
    }
    // The remaining roles describe a person, so a heading answers them with an invalid value.
    if (row.heading)
        return {};

    // What follows depends on published styles and settings: read only for
    // the rows on screen.
    const NotificationSettings& settings = _scope.read(notificationSettingsProvider).state();
    const AppTheme& theme = _scope.read(themeProvider).state();
    const QString& nick = row.text;
    // A lambda, so the colour is worked out only for the two roles that use it. Robot is tested
    // before own: a robot row is gold whoever it belongs to.
    const auto baseColor = [&] {
        if (row.robot)
            return QColor::fromRgba(kRobotGold);
        if (row.own)
            return nick_presentation::ownNickDisplayColor(settings.nickColor, theme);
        return displayColorForNick(nick, _scope);
    };
    switch (role) {
    case BoldRole:
        // Other users' rows are bold by role alone; the bold setting applies to the own row.
        return row.robot || !row.prefix.isEmpty() || row.liveDj || (row.own && settings.nickBold);
    case NickColorRole: {
        // The stored colour is an index into kNickColors and is used only within its bounds. An
        // unset, negative or too large one falls through to the published colour, and then to the
        // theme's text colour.
        if (row.own && settings.nickColor && *settings.nickColor >= 0
            && *settings.nickColor < qint64(kNickColors.size()))
            return QColor::fromRgba(kNickColors[std::size_t(*settings.nickColor)]);
        if (const std::optional<QColor> published = configuredColorForNick(nick, _scope))
            return *published;
        return QColor::fromRgba(theme.textPrimary());
    }
    case BaseColorRole:
        return baseColor();
    case RingEndColorRole:
        // A robot's ring ends in its own orange; the others end in their base colour at 70%
        // opacity.
        return row.robot ? QColor::fromRgba(kRobotOrange) : withAlpha(baseColor(), 0.7);
    case AuraSymbolRole: {
        const std::optional<NickAura> aura = displayAuraForNick(nick, _scope, row.own);
        return aura ? aura->emoji() : QString();
    }
    case GenderCodeRole:
    case GenderColorRole: {
        std::optional<QString> gender;
        // The own gender comes from the local settings, so it shows without a published style; for
        // others it comes from the style they published, if there is one.
        if (row.own) {
            gender = settings.gender;
        } else if (const std::optional<NickStyle> style = _scope.read(remoteNickStylesProvider).styleFor(nick)) {
            gender = style->gender();
        }
        // An unset or unrecognised gender becomes an empty code, for which genderColorFor gives an
        // invalid colour.
        const QString code = genderCodeFor(gender).value_or(QString());
        return role == GenderCodeRole ? QVariant(code) : QVariant(genderColorFor(code));
    }
    case VideoMarkRole: {
        const VideoPresence& video = _scope.read(videoPresenceProvider);
        return hasVideoMark(_channel, nick, video.remotePresence(), video.userStatuses());
    }
    case RoleLabelsRole: {
        // Restores the optional that _filter flattened to an empty string.
        const std::optional<QString> prefix = row.prefix.isEmpty() ? std::nullopt : std::optional<QString>(row.prefix);
        QVariantList labels;
        for (const RoleLabel& l : roleLabelsFor(prefix, row.robot, row.liveDj, nick, theme.accent(),
                                                ChatScreenState::sidebarColorFor(QColor::fromRgba(theme.background())).rgba()))
            labels << QVariantMap { { QStringLiteral("text"), l.text },
                                    { QStringLiteral("color"), l.color },
                                    { QStringLiteral("textColor"), l.textColor },
                                    { QStringLiteral("fill"), l.fill } };
        return labels;
    }
    case AvatarIconRole:
        // Non-robots get an empty string, and the robot list is not read for them.
        if (!row.robot)
            return QString();
        return nick_presentation::getUserIcon(row.prefix.isEmpty() ? std::nullopt : std::optional<QString>(row.prefix),
                                              true, nick, _scope.read(emojiConfigProvider).state(),
                                              _scope.read(customRobotsProvider).state());
    case LetterColorsRole: {
        QVariantList colours;
        for (const QColor& c : nick_presentation::nickLetterColors(nick, settings.nickLetterColors))
            colours << c;
        return colours;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> UserListModel::roleNames() const
{
    // The names by which QML delegates bind to the roles. A role missing here cannot be reached by
    // name, and renaming one breaks the delegates that use it.
    return {
        { KindRole, "kind" },
        { RowIdRole, "rowId" },
        { HeadingRole, "heading" },
        { NickRole, "nick" },
        { PrefixRole, "prefix" },
        { IsRobotRole, "isRobot" },
        { IsLiveDjRole, "isLiveDj" },
        { IsOwnRole, "isOwn" },
        { BoldRole, "bold" },
        { NickColorRole, "nickColor" },
        { BaseColorRole, "baseColor" },
        { RingEndColorRole, "ringEndColor" },
        { AuraSymbolRole, "auraSymbol" },
        { GenderCodeRole, "genderCode" },
        { GenderColorRole, "genderColor" },
        { VideoMarkRole, "videoMark" },
        { RoleLabelsRole, "roleLabels" },
        { AvatarIconRole, "avatarIcon" },
        { ShowActionsRole, "showActions" },
        { AvatarInitialRole, "avatarInitial" },
        { LetterColorsRole, "letterColors" },
    };
}
