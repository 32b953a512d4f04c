/*
 * Each getter reads the notification settings afresh and each choice is written straight back to
 * them, so no copy of the stored style is kept here. A write comes back as the notifier's changed
 * signal, passed on as settingsChanged, which makes QML read the getters again. The mixed colour
 * takes a separate path: open() seeds it, the slider setters alter it through _setCustom, and it
 * reaches the settings only through applyCustomColor().
 */
#include "screens/chat/composer/nick_style_sheet.h"

#include "models/nick_aura.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "utils/nick_colors.h"

#include <algorithm>

namespace {

const NotificationSettings& settingsOf(ProviderScope& scope) { return scope.read(notificationSettingsProvider).state(); }

} // namespace

NickStyleSheetState::NickStyleSheetState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // Both sources feed one signal because previewNick depends on the nickname and the other
    // properties on the settings.
    connect(&scope.read(notificationSettingsProvider), &NotifierBase::changed, this,
            &NickStyleSheetState::settingsChanged);
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, &NickStyleSheetState::settingsChanged);
}

int NickStyleSheetState::swatchIndexFor(std::optional<qint64> nickColor)
{
    // The stored number is either a palette index or a full colour value. The range is checked in
    // 64 bits before narrowing: 0xFF6BCB77 is 4285254519, too big for an int, and must end as -1.
    if (nickColor && *nickColor >= 0 && *nickColor < qint64(kNickColors.size()))
        return int(*nickColor);
    return -1;
}

int NickStyleSheetState::auraIndexFor(const QString& auraId)
{
    // The match is exact, case included.
    const auto& all = NickAura::values();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name() == auraId)
            return int(i);
    return -1;
}

qint64 NickStyleSheetState::customColorValue(int red, int green, int blue)
{
    // Computed in 64 bits so that the value stays positive: 107, 203, 119 gives 0xFF6BCB77. The
    // opaque alpha puts even black far above the palette indices. Channels must be 0..255, as a
    // larger one would spill into its neighbour; _setCustom keeps _custom in that range.
    return qint64(0xFF000000LL | (qint64(red) << 16) | (qint64(green) << 8) | qint64(blue));
}

std::array<int, 3> NickStyleSheetState::slidersFor(std::optional<qint64> nickColor)
{
    const QColor color = colorFromNickStyleValue(nickColor).value_or(QColor::fromRgba(kDefaultCustomColor));
    // Rounded, not cut off: a fraction that comes back as 106.9999 must give 107, or the slider
    // would drop by one.
    return { qRound(color.redF() * 255), qRound(color.greenF() * 255), qRound(color.blueF() * 255) };
}

QString NickStyleSheetState::previewNick() const
{
    const std::optional<QString> nick = _scope.read(currentNicknameProvider).state();
    return nick && !nick->isEmpty() ? *nick : kPlaceholderNick;
}

QColor NickStyleSheetState::nickColor() const
{
    return colorFromNickStyleValue(settingsOf(_scope).nickColor).value_or(QColor());
}

QString NickStyleSheetState::previewAuraEmoji() const
{
    // The check must come before the cast, since -1 as size_t would index far outside the auras.
    const int index = selectedAura();
    return index < 0 ? QString() : NickAura::values()[std::size_t(index)].emoji();
}

bool NickStyleSheetState::letterColors() const { return settingsOf(_scope).nickLetterColors; }

bool NickStyleSheetState::nickBold() const { return settingsOf(_scope).nickBold; }

bool NickStyleSheetState::autoSelected() const { return !settingsOf(_scope).nickColor.has_value(); }

int NickStyleSheetState::selectedSwatch() const { return swatchIndexFor(settingsOf(_scope).nickColor); }

QList<QColor> NickStyleSheetState::swatchColors() const
{
    QList<QColor> colors;
    for (const QRgb rgb : kNickColors)
        colors.append(QColor::fromRgba(rgb));
    return colors;
}

QColor NickStyleSheetState::customColor() const
{
    return QColor::fromRgba(QRgb(customColorValue(_custom[0], _custom[1], _custom[2])));
}

QList<NickStyleAuraTile> NickStyleSheetState::auras() const
{
    QList<NickStyleAuraTile> rows;
    for (const NickAura aura : NickAura::values())
        rows.append(NickStyleAuraTile { aura.name(), aura.label(), aura.emoji(), aura.color() });
    return rows;
}

int NickStyleSheetState::selectedAura() const { return auraIndexFor(settingsOf(_scope).nickAura); }

void NickStyleSheetState::_setCustom(int channel, int value)
{
    // Clamped before the comparison, so dragging past the end (300 while at 255) emits nothing.
    value = std::clamp(value, 0, 255);
    if (_custom[std::size_t(channel)] == value)
        return;
    _custom[std::size_t(channel)] = value;
    emit customColorChanged();
}

void NickStyleSheetState::open()
{
    // The sliders are set before the sheet is asked to show. A mix left unapplied last time is
    // replaced here.
    const std::array<int, 3> start = slidersFor(settingsOf(_scope).nickColor);
    if (start != _custom) {
        _custom = start;
        emit customColorChanged();
    }
    emit openRequested();
}

void NickStyleSheetState::chooseAutomaticColor() { _scope.read(notificationSettingsProvider).setNickColor(std::nullopt); }

void NickStyleSheetState::chooseSwatch(int index)
{
    if (index < 0 || index >= int(kNickColors.size()))
        return;
    // The index is stored, not the colour, which is how swatchIndexFor finds the swatch again.
    _scope.read(notificationSettingsProvider).setNickColor(index);
}

void NickStyleSheetState::applyCustomColor()
{
    _scope.read(notificationSettingsProvider).setNickColor(customColorValue(_custom[0], _custom[1], _custom[2]));
}

void NickStyleSheetState::setLetterColors(bool on) { _scope.read(notificationSettingsProvider).setNickLetterColors(on); }

void NickStyleSheetState::setNickBold(bool on) { _scope.read(notificationSettingsProvider).setNickBold(on); }

void NickStyleSheetState::chooseAura(int index)
{
    if (index < 0 || index >= NickAura::kCount)
        return;
    // Stored by name, the key auraIndexFor searches for.
    _scope.read(notificationSettingsProvider).setNickAura(NickAura::values()[std::size_t(index)].name());
}

void NickStyleSheetState::removeAura() { _scope.read(notificationSettingsProvider).setNickAura(QStringLiteral("none")); }
