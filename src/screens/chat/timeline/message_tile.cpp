/*
 * Decides which look a timeline row takes and works out the values that look needs. tileOf is the
 * main path: it searches for a matching card, picks a kind, derives facts about the sender, and
 * then fills only the fields of the chosen layout, returning early for hidden rows, pills and
 * cards. The smaller functions each hold one rule, such as colour, avatar, time slot or thread
 * text, and take the settings as arguments. rowBackground ties colours together, because nick
 * labels here and message text in the row roles are both adjusted against its result. The only
 * state that changes between calls is the last minute's text in minuteText, which binds the
 * callers to the UI thread.
 */
#include "screens/chat/timeline/message_tile.h"

#include "screens/chat/content/nick_label.h"
#include "screens/chat/content/nick_presentation.h"
#include "screens/chat/content/styled_text.h"
#include "utils/channel_names.h"
#include "utils/irc_color_parser.h"
#include "utils/plural.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

#include <limits>

namespace message_tile {

namespace {

QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor color = QColor::fromRgba(rgb);
    // The factor scales the alpha the colour already has and does not replace it. An opaque colour
    // with 0.5 becomes half transparent, while one already at half opacity drops to about a
    // quarter.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// "HH:mm" of a time. Rows next to each other mostly share their minute,
// and turning a time into local time is the dearest step of a row's
// values: the last minute's text is kept (the UI thread only).
QString minuteText(qint64 ms)
{
    // No division by 60,000 can yield the smallest qint64, so this start value matches no real
    // minute and the first call is certain to compute a text.
    static qint64 lastMinute = std::numeric_limits<qint64>::min();
    static QString lastText;
    // Integer division rounds towards zero, so negative times need an offset to round down. With
    // it -1 and -60,000 both give minute -1, and -60,001 gives -2. Without it -1 would land in
    // minute 0 together with the first minute after the epoch.
    const qint64 minute = ms >= 0 ? ms / 60'000 : (ms - 59'999) / 60'000;
    if (minute != lastMinute) {
        // Written by hand: the format's digits are ASCII whatever the
        // locale, and the formatter's general path costs more than the
        // conversion itself.
        const QTime time = QDateTime::fromMSecsSinceEpoch(minute * 60'000).time();
        if (time.isValid()) {
            // Each number is split into tens and units, so 9:05 becomes "09:05" with its leading
            // zeros.
            const char16_t text[] { char16_t(u'0' + time.hour() / 10), char16_t(u'0' + time.hour() % 10), u':',
                                    char16_t(u'0' + time.minute() / 10), char16_t(u'0' + time.minute() % 10) };
            lastText = QString(reinterpret_cast<const QChar*>(text), qsizetype(std::size(text)));
        } else {
            lastText.clear();
        }
        // The minute is recorded even when no valid time came out, so the empty text is reused as
        // well and the conversion is not repeated for it.
        lastMinute = minute;
    }
    return lastText;
}

// The colour of a nick by its role, none for a user without one.
std::optional<QRgb> roleColor(const Derived& derived)
{
    // A robot takes its colour before its mode is looked at. An empty result, also given for a
    // mode not listed here, tells nickLabelColor to use the layout's own colour.
    if (derived.robot)
        return kDarkGold;
    const QString mode = derived.mode.value_or(QString());
    if (mode == u"@" || mode == u"&")
        return kGold;
    if (mode == u"%")
        return kOrange;
    if (mode == u"+")
        return kSkyBlue;
    return std::nullopt;
}

// The nick as StyledText in its colour, letters coloured while that is on,
// each colour readable on the row's background.
QString nickMarkup(const QString& nick, QRgb color, const TileSettings& settings,
                   const readable_color::Background& background)
{
    message_content::TextStyle style;
    style.color = color;
    message_content::NickLabel label = message_content::nickLabel(nick, style, settings.nickLetterColors);
    // The caller's colour has already been adjusted, but letter colours are added by the label
    // builder and still need it. The weight is not part of this markup; it travels separately in
    // the tile.
    for (message_content::TextRun& run : label.text.runs)
        if (run.style.color)
            run.style.color = readable_color::readableOn(*run.style.color, background);
    return label.text.runs.isEmpty() ? QString() : message_content::toStyledText(label.text).markup;
}

} // namespace

QString kindName(TileKind kind)
{
    switch (kind) {
    case TileKind::Hidden: return QStringLiteral("hidden");
    case TileKind::Card: return QStringLiteral("card");
    case TileKind::Compact: return QStringLiteral("compact");
    case TileKind::Plain: return QStringLiteral("plain");
    case TileKind::Bubble: return QStringLiteral("bubble");
    case TileKind::Pill: return QStringLiteral("pill");
    }
    // Reached only by a value outside the enum, which is then named like the ordinary look.
    return QStringLiteral("bubble");
}

// Returns the first card in list order that accepts the message, or null. The order of the list is
// therefore the priority when several cards would accept. The pointer refers into detectors.cards,
// so it must not outlive that list or be used after the list changes.
const timeline_cards::Card* cardOf(const IRCMessage& message, const Detectors& detectors)
{
    // With no cards there is nothing to ask, and the message store is not fetched.
    if (detectors.cards.isEmpty())
        return nullptr;
    // Stands in for the store when no getter is set, so a card's test still receives a list, just
    // an empty one.
    static const QList<IRCMessage> none;
    const QList<IRCMessage>& store = detectors.store ? detectors.store() : none;
    for (const timeline_cards::Card& card : detectors.cards)
        if (card.accepts && card.accepts(message, store))
            return &card;
    return nullptr;
}

namespace {

TileKind kindWith(const IRCMessage& message, bool hidden, const TileSettings& settings,
                  const timeline_cards::Card* card)
{
    // The order of these tests is the precedence: hidden beats everything, and a card beats the
    // pill, so a system message that a card accepts is drawn as that card. Only what remains
    // depends on the user's format, which is chosen separately for channels and private
    // conversations.
    if (hidden)
        return TileKind::Hidden;
    if (card)
        return TileKind::Card;
    if (message.isSystem())
        return TileKind::Pill;
    switch (settings.format.formatFor(irc::isChannelName(message.channel(), settings.chanTypes))) {
    case MessageFormat::compact: return TileKind::Compact;
    case MessageFormat::plain: return TileKind::Plain;
    case MessageFormat::bubble: break;
    }
    return TileKind::Bubble;
}

} // namespace

TileKind decideKind(const IRCMessage& message, bool hidden, const TileSettings& settings, const Detectors& detectors)
{
    // Card detection is skipped for a hidden row, since its result could not change the kind.
    return kindWith(message, hidden, settings, hidden ? nullptr : cardOf(message, detectors));
}

QString lookName(const IRCMessage& message, bool hidden, const TileSettings& settings, const Detectors& detectors)
{
    // The card is looked up once and kept, because its own kind is the name returned below. The
    // kind can be Card only when this pointer is set, so the later dereference holds.
    const timeline_cards::Card* card = hidden ? nullptr : cardOf(message, detectors);
    const TileKind kind = kindWith(message, hidden, settings, card);
    return kind == TileKind::Card ? card->kind : kindName(kind);
}

QVariant cardValues(const IRCMessage& message, const timeline_cards::Card& card, const TileSettings& settings)
{
    // A card without a value function yields an invalid QVariant. Otherwise the function gets both
    // the time text and the timestamp switch, and the text is passed even while timestamps are
    // off.
    if (!card.values)
        return {};
    return card.values(message, { minuteText(message.time()), settings.format.showTimestamp });
}

Derived derive(const IRCMessage& message, const Sender& sender, const TileSettings& settings)
{
    Derived d;
    d.nick = message.nick();
    d.time = minuteText(message.time());
    // The same rule as message_rows::isOwn, so both must change together or a row's text and its
    // frame could disagree about who sent it.
    d.own = !settings.currentNick.isEmpty() && message.nick() == settings.currentNick;
    d.channel = irc::isChannelName(message.channel(), settings.chanTypes);
    d.robot = sender.robot;
    d.mode = sender.mode;
    // Robots get a fixed gold here whatever colour the sender has. Their nick label does not use
    // it, as roleColor supplies the darker gold first.
    d.nickColor = sender.robot ? kGold : sender.color;
    d.userIcon = nick_presentation::getUserIcon(sender.mode, sender.robot, message.nick(), settings.emoji,
                                                settings.robots);
    // A mode that is present but empty counts as no mode, so such a user's avatar shows the
    // initial of the nick and not a role icon.
    const bool hasMode = sender.mode.has_value() && !sender.mode->isEmpty();
    d.avatarLetter = sender.robot || hasMode ? d.userIcon : nick_presentation::avatarInitial(message.nick());
    d.aura = sender.aura;
    return d;
}

QRgb ownNickDisplayColor(const TileSettings& settings)
{
    return nick_presentation::ownNickDisplayColor(settings.ownNickColor, settings.theme).rgba();
}

QRgb nickLabelColor(Layout layout, const Derived& derived, const Sender& sender, const TileSettings& settings)
{
    // Own comes before role, so a user who is an operator sees the own colour of the layout on
    // their messages and not the operator gold.
    if (derived.own) {
        switch (layout) {
        case Layout::Bubble: return 0xFFFFFFFF;
        case Layout::Plain: return settings.theme.primary();
        case Layout::Compact: return ownNickDisplayColor(settings);
        }
    }
    if (const std::optional<QRgb> role = roleColor(derived))
        return *role;
    // Only senders without a role colour get this far, and robots have already returned, so the
    // bubble colour here is simply the sender's. A plain row ignores the sender's colour and uses
    // the theme accent.
    switch (layout) {
    case Layout::Bubble: return derived.nickColor;
    case Layout::Plain: return settings.theme.accent();
    case Layout::Compact: return sender.color;
    }
    return sender.color;
}

readable_color::Background rowBackground(Layout layout, bool own, bool robot, const AppTheme& theme)
{
    using readable_color::over;
    // The alpha is forced to full so that the translucent fills below are blended onto something
    // solid.
    const QRgb ground = theme.background() | 0xFF000000u;
    switch (layout) {
    case Layout::Compact: return readable_color::Background::flat(ground);
    case Layout::Plain: return readable_color::Background::flat(over(AppTheme::withOpacity(theme.surface(), 0.5), ground));
    case Layout::Bubble: break;
    }
    // Own is tested before robot, in the order tileOf uses for the bubble's fill. The colours and
    // the opacities of 0.9 and 0.95 also mirror the fill set there; changing one side alone would
    // adjust text for a background that is not drawn.
    const QRgb fill = own ? theme.primary() : robot ? kRobotBubbleFrom
                                                    : theme.surface();
    const QRgb fillTo = own ? AppTheme::withOpacity(theme.primary(), 0.9)
        : robot             ? kRobotBubbleTo
                            : AppTheme::withOpacity(theme.surface(), 0.95);
    // Both ends of the gradient are returned, so that a text colour can be matched to the whole
    // bubble and not to one edge.
    return { over(fill, ground), over(fillTo, ground) };
}

AvatarLook avatarLook(AvatarPlace place, const Derived& derived, const Sender& sender, const TileSettings& settings)
{
    AvatarLook look;
    look.badge = derived.aura;
    look.square = settings.format.avatarShape == QLatin1String("rounded");
    look.mode = derived.mode.value_or(QString());
    const qreal scale = settings.format.avatarScale;
    // The avatar beside the user's own bubble is built from the settings, not from the message's
    // sender, and returns before the robot rules. The badge, shape and mode set above still come
    // from the derived facts.
    if (place == AvatarPlace::OwnSide) {
        look.nick = settings.currentNick;
        // The letter is a fallback for callers without a current nick. tileOf asks for this avatar
        // only on own rows, which require one.
        look.icon = settings.currentNick.isEmpty() ? QStringLiteral("Y")
                                                   : nick_presentation::avatarInitial(settings.currentNick);
        look.size = 48 * scale;
        look.from = QColor::fromRgba(settings.theme.primary());
        look.to = withAlpha(settings.theme.primary(), 0.8);
        look.shadow = withAlpha(settings.theme.primary(), 0.25);
        return look;
    }
    // The colour the gradient starts from: a plain row paints the own
    // avatar in the own nick colour, a compact row in its label's colour.
    QRgb color = derived.nickColor;
    // The two bubble places keep the derived nick colour; only the plain and compact rows replace
    // it.
    if (place == AvatarPlace::PlainInline)
        color = derived.own ? ownNickDisplayColor(settings) : sender.color;
    else if (place == AvatarPlace::CompactInline)
        color = nickLabelColor(Layout::Compact, derived, sender, settings);

    look.nick = derived.nick;
    look.robot = derived.robot;
    // The small avatars name nobody but robots by their icon; the others
    // show the avatar's own glyph.
    look.icon = place == AvatarPlace::BubbleSide ? derived.avatarLetter
        : derived.robot                          ? derived.userIcon
                                                 : QString();
    // The base sizes are 30 for compact, 48 beside a bubble and 40 for the other inline avatars,
    // multiplied by the user's scale. A scale of 1.5 gives 45, 72 and 60.
    look.size = (place == AvatarPlace::CompactInline ? 30 : place == AvatarPlace::BubbleSide ? 48
                                                                                             : 40)
        * scale;
    // For a robot the colour chosen above is ignored in favour of a fixed gradient. Others fade
    // from their colour to 70 percent of its opacity.
    if (derived.robot) {
        look.from = QColor::fromRgba(kGold);
        look.to = QColor::fromRgba(kOrange);
    } else {
        look.from = QColor::fromRgba(color);
        look.to = withAlpha(color, 0.7);
    }
    switch (place) {
    case AvatarPlace::BubbleSide:
        look.shadow = derived.robot ? withAlpha(kGold, 0.35) : withAlpha(color, 0.25);
        break;
    case AvatarPlace::BubbleInline: look.shadow = derived.robot ? withAlpha(kGold, 0.35) : withAlpha(color, 0.25); break;
    case AvatarPlace::PlainInline: look.shadow = derived.robot ? withAlpha(kGold, 0.3) : withAlpha(color, 0.2); break;
    // A compact avatar keeps the default shadow of AvatarLook. The own side has already returned
    // and is listed only to complete the switch.
    case AvatarPlace::CompactInline:
    case AvatarPlace::OwnSide: break;
    }
    if (derived.robot && place != AvatarPlace::CompactInline) {
        look.border = withAlpha(kGold, 0.45);
        look.borderWidth = 1;
    }
    return look;
}

TimeSlots timeSlots(Layout layout, bool header, const TileSettings& settings)
{
    TimeSlots where;
    // With timestamps off the slots stay at their defaults, whatever position is set.
    if (!settings.format.showTimestamp)
        return where;
    const MessageTimestampPosition position = settings.timestampPosition;
    // A time after the message does not need a header, so that slot is set for each layout before
    // the switch. The two nick positions are handled by layout below.
    const bool inHeader = position != MessageTimestampPosition::afterMessage;
    where.afterMessage = !inHeader;
    switch (layout) {
    case Layout::Bubble:
        where.beforeNick = position == MessageTimestampPosition::beforeNick;
        where.afterNick = position == MessageTimestampPosition::afterNick;
        break;
    // A plain row that continues a group has no header, so a time placed next to the nick is not
    // shown on it at all.
    case Layout::Plain:
        where.beforeNick = header && position == MessageTimestampPosition::beforeNick;
        where.afterNick = header && position == MessageTimestampPosition::afterNick;
        break;
    case Layout::Compact:
        // In a compact header, a time set before the nick moves to the second line. A time set
        // after the nick fills its own slot and also raises the invisible second-line flag. A row
        // without a header uses the single-line slot for both positions, so unlike a plain row it
        // still shows its time.
        if (header) {
            where.afterNick = position == MessageTimestampPosition::afterNick;
            where.secondLine = position == MessageTimestampPosition::beforeNick;
            where.secondLineInvisible = position == MessageTimestampPosition::afterNick;
        } else {
            where.oneLine = inHeader;
        }
        break;
    }
    return where;
}

bool headerShown(Layout layout, const IRCMessage& message, bool continuation)
{
    switch (layout) {
    // A bubble repeats its header even inside a group. A compact row drops it for continuations
    // and for action messages too.
    case Layout::Bubble: return true;
    case Layout::Plain: return !continuation;
    case Layout::Compact: return !continuation && !message.isAction();
    }
    return true;
}

bool inlineAvatarShown(Layout layout, bool channel, const TileSettings& settings)
{
    // A private compact row has its avatar regardless of the channel avatar settings, which is why
    // this test comes first. In the other layouts a private row has no inline avatar.
    if (layout == Layout::Compact && !channel)
        return true;
    return channel && settings.format.showInlineChannelAvatar
        && settings.avatarPosition != ChannelAvatarPosition::hidden;
}

QString threadText(bool channel, int replyCount, const TileSettings& settings)
{
    // The threads switch applies to channels only. Three replies give a text in a private
    // conversation, but an empty one in a channel with threads off. A count of zero or below is
    // empty in both.
    if ((channel && !settings.format.enableThreadsInChannels) || replyCount <= 0)
        return {};
    return plural::count(replyCount, u"respuesta", u"respuestas");
}

bool replyShown(const IRCMessage& message, bool channel, const TileSettings& settings)
{
    // Follows the same channel rule as threadText. It checks only that the message names an
    // answered message, not that the answered message can be found.
    return message.replyToMessageId().has_value() && !(channel && !settings.format.enableThreadsInChannels);
}

QString readByText(const IRCMessage& message, bool channel)
{
    const qsizetype readers = message.readBy().size();
    // Readers are reported for private messages that have an id and at least one reader; otherwise
    // the text is empty and nothing is drawn.
    if (channel || !message.messageId() || readers == 0)
        return {};
    return QStringLiteral("Leído por ") + plural::count(readers, u"persona", u"personas");
}

QString pillText(const IRCMessage& message, int others)
{
    const message_display::SystemCategory category = message_display::systemCategory(message);
    // A notice that stands alone, or whose category has no summary wording, shows its own text
    // without IRC formatting codes. Otherwise the text only counts the further users.
    if (others <= 0 || category == message_display::SystemCategory::Other)
        return IRCColorParser::stripIRCFormatting(message.message());
    // Other has already returned, so anything that is not a join here is an offline notice. With
    // three others, a join reads "y 3 usuarios más se unieron al canal".
    const QString what = category == message_display::SystemCategory::Join ? QStringLiteral(" se unieron al canal")
                                                                           : QStringLiteral(" ya no están conectados");
    return QStringLiteral("y ") + plural::count(others, u"usuario más", u"usuarios más") + what;
}

PillLook pillLook(message_display::SystemCategory category)
{
    // The values are given by position: family, second, shade700, shade600 and icon. Reordering
    // the fields of PillLook would silently swap colours, since they share one type.
    switch (category) {
    case message_display::SystemCategory::Join:
        return { 0xFF4CAF50, 0xFF69F0AE, 0xFF388E3C, 0xFF43A047, QStringLiteral("person_add") };
    case message_display::SystemCategory::Offline:
        return { 0xFFE91E63, 0xFF9C27B0, 0xFFC2185B, 0xFFD81B60, QStringLiteral("person_off") };
    case message_display::SystemCategory::Other: break;
    }
    return { 0xFFFF9800, 0xFFFF5252, 0xFFF57C00, 0xFFFB8C00, QStringLiteral("person_remove") };
}

QString localPinKey(const IRCMessage& message)
{
    // The control character between the parts keeps them apart: without it nick "ab" with text "c"
    // would give the same key as nick "a" with text "bc". The channel is lower-cased so its
    // spelling does not matter, while nick and text must match exactly. Pins are looked up by this
    // key, so a changed format would no longer match keys already held.
    return message.channel().toLower() + QChar(0x1F) + message.nick() + QChar(0x1F) + message.message() + QChar(0x1F)
        + QString::number(message.time());
}

Tile tileOf(const IRCMessage& message, const message_display::MessageDisplayMeta& record, const Sender& sender,
            const TileSettings& settings, const RowFacts& facts, const Detectors& detectors)
{
    // Found once and used for both the kind and its name, since each search may run every card's
    // test.
    const timeline_cards::Card* card = record.isHidden ? nullptr : cardOf(message, detectors);
    const TileKind kind = kindWith(message, record.isHidden, settings, card);
    Tile tile;
    tile.kind = kind == TileKind::Card ? card->kind : kindName(kind);
    // A hidden row carries its kind and otherwise default values, which spares the work of
    // deriving the sender.
    if (kind == TileKind::Hidden)
        return tile;
    const Derived d = derive(message, sender, settings);
    tile.time = d.time;
    tile.own = d.own;
    tile.channel = d.channel;
    tile.robot = d.robot;
    tile.sender = message.nick();
    tile.dense = settings.format.compactDensity;

    if (kind == TileKind::Pill) {
        const message_display::SystemCategory category = message_display::systemCategory(message);
        const PillLook look = pillLook(category);
        // The pill counts the others from the display record, so a collapsed run of notices is
        // summed up in a single row.
        tile.pillText = pillText(message, record.others);
        tile.family = QColor::fromRgba(look.family);
        tile.second = QColor::fromRgba(look.second);
        tile.shade700 = QColor::fromRgba(look.shade700);
        tile.shade600 = QColor::fromRgba(look.shade600);
        tile.icon = look.icon;
        return tile;
    }
    // The card's own values are the rows' `card` role (cardValues).
    if (kind == TileKind::Card)
        return tile;

    // Hidden, Pill and Card have returned by now, so whatever is neither compact nor plain is a
    // bubble.
    const Layout layout = kind == TileKind::Compact ? Layout::Compact
        : kind == TileKind::Plain                   ? Layout::Plain
                                                    : Layout::Bubble;
    const bool header = headerShown(layout, message, record.isContinuation);
    // The inline avatar sits in the header, so a continuation without a header has none, even in a
    // private compact row.
    const bool inlineAvatar = header && inlineAvatarShown(layout, d.channel, settings);
    // A private compact row keeps its avatar on the left.
    const bool avatarRight = d.channel && settings.avatarPosition == ChannelAvatarPosition::right;
    const readable_color::Background behind = rowBackground(layout, d.own, d.robot, settings.theme);
    // The label colour is adjusted to the fill before it is used, so the markup and the separate
    // nickColor value agree.
    const QRgb labelColor = readable_color::readableOn(nickLabelColor(layout, d, sender, settings), behind);
    tile.header = header;
    tile.times = timeSlots(layout, header, settings);
    // The two sides exclude each other: at most one of these flags is set for a row.
    tile.inlineAvatarLeft = inlineAvatar && !avatarRight;
    tile.inlineAvatarRight = inlineAvatar && avatarRight;
    tile.nick = nickMarkup(message.nick(), labelColor, settings, behind);
    tile.nickColor = QColor::fromRgba(labelColor);
    tile.threadText = threadText(d.channel, facts.replyCount, settings);
    tile.reply = replyShown(message, d.channel, settings);

    switch (layout) {
    case Layout::Bubble: {
        // A robot or a user with a non-empty mode is emphasised: the icon stands before the nick,
        // with a space after it, and the nick is larger and bolder. Others keep the tile's default
        // size and weight.
        const bool strong = d.robot || (d.mode && !d.mode->isEmpty());
        if (inlineAvatar)
            tile.inlineAvatar = avatarLook(AvatarPlace::BubbleInline, d, sender, settings);
        tile.icon = strong ? d.userIcon + QLatin1Char(' ') : QString();
        if (strong) {
            tile.nickPixelSize = 15;
            tile.nickWeight = 700;
        }
        // The underline starts from the plain role colours and not from the adjusted label colour,
        // at half their opacity.
        tile.underline = d.own ? withAlpha(0xFFFFFFFF, 0.5)
            : d.robot          ? withAlpha(kDarkGold, 0.5)
                               : withAlpha(d.nickColor, 0.5);
        // The large avatar beside the bubble belongs to the other party in a private conversation.
        // In a channel the sender is shown by the inline avatar instead, while the user's own side
        // avatar below appears in both.
        const bool sideAvatar = !d.own && !d.channel;
        tile.sideAvatar = sideAvatar;
        if (sideAvatar)
            tile.side = avatarLook(AvatarPlace::BubbleSide, d, sender, settings);
        if (d.own)
            tile.ownAvatar = avatarLook(AvatarPlace::OwnSide, d, sender, settings);
        const AppTheme& theme = settings.theme;
        // Keep these fills in step with the bubble case of rowBackground, which supplies the
        // colours that the nick and text are matched to.
        if (d.own) {
            tile.fillFrom = QColor::fromRgba(theme.primary());
            tile.fillTo = withAlpha(theme.primary(), 0.9);
            // No border: the row's default.
        } else if (d.robot) {
            tile.fillFrom = QColor::fromRgba(kRobotBubbleFrom);
            tile.fillTo = QColor::fromRgba(kRobotBubbleTo);
            tile.borderWidth = 2;
            tile.borderColor = withAlpha(kGold, 0.4);
        } else {
            tile.fillFrom = QColor::fromRgba(theme.surface());
            tile.fillTo = withAlpha(theme.surface(), 0.95);
            tile.borderWidth = 1;
            tile.borderColor = withAlpha(theme.textPrimary(), 0.1);
        }
        // Favourite and local pin come from the caller's facts, while the server pin is read from
        // the message, so a row can carry both kinds of pin.
        tile.favourite = facts.favourite;
        tile.localPinned = facts.locallyPinned;
        tile.serverPinned = message.isPinned();
        // The name is filled only while the message is pinned, and stays empty when it is not
        // known who pinned it.
        tile.pinnedBy = message.isPinned() ? message.pinnedBy().value_or(QString()) : QString();
        tile.edited = message.isEdited();
        tile.readBy = readByText(message, d.channel);
        break;
    }
    case Layout::Plain:
        if (inlineAvatar)
            tile.inlineAvatar = avatarLook(AvatarPlace::PlainInline, d, sender, settings);
        tile.conversation = message.channel();
        break;
    case Layout::Compact:
        if (inlineAvatar)
            tile.inlineAvatar = avatarLook(AvatarPlace::CompactInline, d, sender, settings);
        // Either source is enough: reactions with counts or the users behind them. Only their
        // presence is recorded here, not their number.
        tile.reactions = !message.reactions().isEmpty() || !message.reactionUsers().isEmpty();
        // A compact row has no action bar: its pin shows as the bubble's mark.
        tile.serverPinned = message.isPinned();
        tile.pinnedBy = message.isPinned() ? message.pinnedBy().value_or(QString()) : QString();
        break;
    }
    return tile;
}

} // namespace message_tile
