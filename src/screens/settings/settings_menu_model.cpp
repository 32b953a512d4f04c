/*
 * Holds the settings menu as one fixed table and serves it to the view as a flat, read-only list
 * model. The table's order is the order of the rows, so row 0 is the format card. Row count, cell
 * data and key lookup all work from that table, so a card added there reaches all three. The model
 * sends no change signals of its own, as the table is constant.
 */
#include "screens/settings/settings_menu_model.h"

SettingsMenuModel::SettingsMenuModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

const std::vector<SettingsMenuModel::Card>& SettingsMenuModel::cards()
{
    // Built on the first call and then shared by every instance. The trailing flags are hasSwitch
    // and dividerAfter, both false when omitted: accessibility passes false, true and gets only a
    // divider, simpleMode passes true, true and gets both.
    static const std::vector<Card> table {
        { QStringLiteral("format"), QStringLiteral("Formato de Mensajes"),
          QStringLiteral("Formato en canales y privados, hora, hilos y reacciones"), QStringLiteral("chat_bubble_outline") },
        { QStringLiteral("avatars"), QStringLiteral("Avatares y Estado"),
          QStringLiteral("Avatar GIF global, generador SVG y mensaje de ausencia"), QStringLiteral("image") },
        { QStringLiteral("sounds"), QStringLiteral("Sonidos y Notificaciones"),
          QStringLiteral("No molestar y sonidos para privados, menciones y entradas"), QStringLiteral("notifications_active") },
        { QStringLiteral("accessibility"), QStringLiteral("Accesibilidad"),
          QStringLiteral("Reducir animaciones y escala de texto"), QStringLiteral("accessibility_new"), false, true },
        { QStringLiteral("simpleMode"), QStringLiteral("Modo Simple"),
          QStringLiteral("Interfaz ampliada y simplificada para uso fácil"), QStringLiteral("accessibility_new"), true, true },
        { QStringLiteral("quickReplies"), QStringLiteral("Respuestas rápidas"),
          QStringLiteral("Frases que puedes insertar con un clic"), QStringLiteral("quickreply") },
        { QStringLiteral("backgrounds"), QStringLiteral("Imágenes de Fondo por Canal"),
          QStringLiteral("Fondos personalizados para cada canal"), QStringLiteral("image") },
        { QStringLiteral("history"), QStringLiteral("Historial de Mensajes"),
          QStringLiteral("Guardar y borrar historial de chats y privados"), QStringLiteral("history") },
        { QStringLiteral("privacy"), QStringLiteral("Privacidad"), QStringLiteral("Privacidad y modo incógnito"),
          QStringLiteral("privacy_tip") },
        { QStringLiteral("robots"), QStringLiteral("Gestión de Robots"),
          QStringLiteral("Añadir robots y asignarles iconos personalizados"), QStringLiteral("smart_toy") },
        { QStringLiteral("backup"), QStringLiteral("Backup y Restauración"),
          QStringLiteral("Crear o restaurar backup de la aplicación"), QStringLiteral("backup") },
        { QStringLiteral("cache"), QStringLiteral("Cache"), QStringLiteral("Ver tamaño y limpiar datos temporales"),
          QStringLiteral("storage") },
        { QStringLiteral("share"), QStringLiteral("Compartir app"),
          QStringLiteral("Código QR con el enlace para obtener Orbelnet"), QStringLiteral("qr_code") },
    };
    return table;
}

// Keys are compared exactly and the first match wins, so they have to stay unique. The returned
// pointer leads into the static table and stays valid after the call.
const SettingsMenuModel::Card* SettingsMenuModel::card(const QString& key)
{
    for (const Card& c : cards())
        if (c.key == key)
            return &c;
    return nullptr;
}

// The list is flat: a valid parent is a card, and cards have no children.
int SettingsMenuModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards().size()); }

QVariant SettingsMenuModel::data(const QModelIndex& index, int role) const
{
    // The row is checked before the cast to size_t, which would turn -1 into a huge index.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Card& c = cards()[size_t(index.row())];
    switch (role) {
    case KeyRole:
        return c.key;
    case TitleRole:
    case Qt::DisplayRole:
        return c.title;
    case SubtitleRole:
        return c.subtitle;
    case IconRole:
        return c.icon;
    case HasSwitchRole:
        return c.hasSwitch;
    case DividerAfterRole:
        return c.dividerAfter;
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsMenuModel::roleNames() const
{
    // QML delegates reach the roles by these names, so a name changed here has to change there
    // too.
    return {
        { KeyRole, "key" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { IconRole, "icon" },
        { HasSwitchRole, "hasSwitch" },
        { DividerAfterRole, "dividerAfter" },
    };
}
