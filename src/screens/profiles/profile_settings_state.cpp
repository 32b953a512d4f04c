/*
 * Presents the notification settings as a flat list model for QML. A fixed table ties each row's
 * texts, icon and tint to one Flag; reads look the flag up in the notifier's current state, and
 * writes go to the notifier through setFlag. The model is not updated by the write itself: the
 * notifier's changed signal comes back as dataChanged, which makes views read the value again.
 */
#include "screens/profiles/profile_settings_state.h"

#include "providers/provider_scope.h"

using Flag = NotificationSettingsNotifier::Flag;

const QList<ProfileSettingsState::Tile>& ProfileSettingsState::tiles()
{
    // Built once on first use. The position in this list is the row number that valueAt, setValue
    // and data take.
    static const QList<Tile> all {
        { QStringLiteral("Mensajes de entrada/salida"), QStringLiteral("Mostrar cuando los usuarios entran o salen"),
          QStringLiteral("login"), QColor(0x4C, 0xAF, 0x50), Flag::ShowJoinPartMessages },
        { QStringLiteral("Avisos de cambio de nick"), QStringLiteral("Mostrar cuando alguien cambia de nombre"),
          QStringLiteral("swap_horiz"), QColor(0xFF, 0x98, 0x00), Flag::ShowNickChanges },
        { QStringLiteral("Sonidos"), QStringLiteral("Activar/desactivar todos los sonidos"), QStringLiteral("volume_up"),
          QColor(0x21, 0x96, 0xF3), Flag::SoundsEnabled },
        { QStringLiteral("Pedidos musicales"), QStringLiteral("Mostrar opción de pedir música en DirudozEvuze"),
          QStringLiteral("music_note"), QColor(0x9C, 0x27, 0xB0), Flag::MusicRequests },
        { QStringLiteral("Horóscopo"), QStringLiteral("Mostrar función de horóscopo"), QStringLiteral("auto_awesome"),
          QColor(0x00, 0x96, 0x88), Flag::Horoscope },
    };
    return all;
}

// The handler is not told which setting changed, so it announces rows 0 to 4 together. It names
// ValueRole alone because the rest of a tile is constant.
ProfileSettingsState::ProfileSettingsState(ProviderScope& scope, QObject* parent)
    : QAbstractListModel(parent)
    , _settings(scope.read(notificationSettingsProvider))
{
    // The switches follow the stored values, whoever changes them.
    connect(&_settings, &NotifierBase::changed, this,
            [this] { emit dataChanged(index(0), index(rowCount() - 1), { ValueRole }); });
}

bool ProfileSettingsState::valueAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const NotificationSettings& s = _settings.state();
    // Chosen by flag and not by row, so tiles can be reordered without touching this switch. A new
    // flag in the table needs a case here, or its switch reads false.
    switch (tiles().at(row).flag) {
    case Flag::ShowJoinPartMessages:
        return s.showJoinPartMessages;
    case Flag::ShowNickChanges:
        return s.showNickChanges;
    case Flag::SoundsEnabled:
        return s.soundsEnabled;
    case Flag::MusicRequests:
        return s.musicRequests;
    case Flag::Horoscope:
        return s.horoscope;
    }
    return false;
}

void ProfileSettingsState::setValue(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    // An out-of-range row has been dropped above, since QList::at requires a valid index.
    _settings.setFlag(tiles().at(row).flag, on);
}

int ProfileSettingsState::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent reports zero rows, as Qt's item models expect.
    return parent.isValid() ? 0 : int(tiles().size());
}

QVariant ProfileSettingsState::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Tile& tile = tiles().at(index.row());
    switch (role) {
    case TitleRole:
        return tile.title;
    case SubtitleRole:
        return tile.subtitle;
    case IconNameRole:
        return tile.iconName;
    case TintRole:
        return tile.tint;
    case ValueRole:
        return valueAt(index.row());
    // The roles start above Qt::UserRole, so standard ones such as Qt::DisplayRole get an empty
    // value.
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileSettingsState::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks them.
    return {
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { IconNameRole, "iconName" },
        { TintRole, "tint" },
        { ValueRole, "value" },
    };
}
