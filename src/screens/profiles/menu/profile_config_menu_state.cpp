/*
 * Builds the own-profile menu as a list of rows and carries out the entry that is tapped. open()
 * stores the nick, staff flag, operator flag and colour, then _rebuild() turns them into rows; a
 * change of conversation runs _rebuild() again with the same stored values. choose() accepts an id
 * only if it is among the current rows, asks the sheet to close, and then emits a signal, opens an
 * address, runs a user action or sends a shell request. The ids written in _rebuild() and the
 * comparisons in choose() must therefore stay in step.
 */
#include "screens/profiles/menu/profile_config_menu_state.h"

#include "platform/url_launcher.h"
#include "providers/irc_provider.h"
#include "providers/nick_display.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "services/irc/irc_service.h"
#include "services/network_web_api.h"
#include "services/staff_gate.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "shell/requests/user_action_requests.h"
#include "utils/time_source.h"
#include "views/material_colors.h"

#include <algorithm>

namespace {

using namespace material_colors;

ProfileConfigMenuEntry entry(const char* section, const char* id, const char* title, const QString& subtitle,
                             const char* icon, const QString& color)
{
    // The literals hold accented letters, as in "Menú IRCop", so they are decoded explicitly as
    // UTF-8.
    return { QString::fromUtf8(section), QString::fromUtf8(id), QString::fromUtf8(title), subtitle,
             QString::fromUtf8(icon), color };
}

// Takes literal subtitles; the overload above serves those already held as QString, such as the
// operator subtitle picked at run time.
ProfileConfigMenuEntry entry(const char* section, const char* id, const char* title, const char* subtitle,
                             const char* icon, const QString& color)
{
    return entry(section, id, title, QString::fromUtf8(subtitle), icon, color);
}

// An entry of an action of the action table: its id, title and icon are the table's.
ProfileConfigMenuEntry tableEntry(const char* section, user_actions::Action action, const char* subtitle,
                                  const QString& color)
{
    // The table's word becomes the entry id, and choose() compares it with "whois", so the tap
    // reaches its branch only while the two agree.
    const user_actions::ActionRow& info = user_actions::actionRow(action);
    return { QString::fromUtf8(section), info.word, info.label, QString::fromUtf8(subtitle), info.icon, color };
}

} // namespace

// --- entries -------------------------------------------------------------------------------

void ProfileConfigMenuEntries::setEntries(QList<ProfileConfigMenuEntry> entries)
{
    // The rows are replaced between the two reset calls, so attached views drop their old indexes
    // and read the list afresh.
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

ProfileConfigMenuEntries::ProfileConfigMenuEntries(QObject* parent)
    : RowListModel({
                       { SectionRole, "section" },
                       { FirstInSectionRole, "firstInSection" },
                       { EntryIdRole, "entryId" },
                       { TitleRole, "title" },
                       { SubtitleRole, "subtitle" },
                       { IconRole, "iconName" },
                       { ColorRole, "entryColor" },
                   },
                   parent)
{
}

QVariant ProfileConfigMenuEntries::rowData(int i, int role) const
{
    const ProfileConfigMenuEntry& e = _entries.at(i);
    switch (role) {
    case SectionRole:
        return e.section;
    case FirstInSectionRole:
        // Compares with the row before, so entries of one section must be adjacent. With the staff
        // rows present, rows 0, 4, 5 and 8 start Perfil, Apariencia, Herramientas and Staff. The i
        // == 0 test comes first to keep at(i - 1) in range, and the werewolf row has an empty
        // section and so no header.
        return !e.section.isEmpty() && (i == 0 || _entries.at(i - 1).section != e.section);
    case EntryIdRole:
        return e.id;
    case TitleRole:
        return e.title;
    case SubtitleRole:
        return e.subtitle;
    case IconRole:
        return e.icon;
    case ColorRole:
        return e.color;
    default:
        return {};
    }
}

// --- the menu ------------------------------------------------------------------------------

ProfileConfigMenuState::ProfileConfigMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _entries(this)
{
    // The werewolf entry comes and goes with the current conversation.
    connect(&scope.read(currentChannelProvider), &NotifierBase::changed, this, [this] {
        // Before the first open() there is no nick to build entries for, so a change of
        // conversation is ignored.
        if (!_nick.isEmpty())
            _rebuild();
    });
}

void ProfileConfigMenuState::open(const QString& nick)
{
    // The stored nick is trimmed first, because the staff check, the colour and the later actions
    // all use it.
    _nick = nick.trimmed();
    _showStaff = isAuthorizedStaffNick(_nick);
    _isIRCOp = _scope.read(ircServiceProvider).isIRCOp();
    _nickColor = displayColorForNick(_nick, _scope);
    // Runs after the flags are set, since it reads them, and before opened(), so the sheet finds
    // its rows ready when the signal arrives.
    _rebuild();
    emit opened();
}

void ProfileConfigMenuState::_rebuild()
{
    // The list is built from scratch each time, so optional rows disappear simply by not being
    // added again.
    QList<ProfileConfigMenuEntry> rows {
        entry("Perfil", "photo", "Cambiar Foto de Perfil", "Subir una foto para tu perfil", "camera_alt", kBlue),
        entry("Perfil", "nick", "Cambiar Nick", "Cambiar mi nombre de usuario", "edit", kTeal),
        entry("Perfil", "avatar_page", "Configurar Avatar", "Generar avatar SVG animado", "account_circle", kPurple),
        entry("Perfil", "remove_avatar", "Quitar Avatar", "Volver al avatar por defecto", "remove_circle_outline", kRed),
        entry("Apariencia", "emoji", "Configurar Emoticonos", "Personalizar emoticonos de roles", "emoji_emotions", kPink),
        tableEntry("Herramientas", user_actions::Action::Whois, "Ver información de mi cuenta", kOrange),
        entry("Herramientas", "clear_private", "Borrar historial privados", "Eliminar mensajes privados guardados",
              "cleaning_services", kRed),
        entry("Herramientas", "clear_favorites", "Limpiar favoritos", "Eliminar todos los canales favoritos",
              "delete_forever", kRed),
    };
    // Uses the flag stored by open(), so a rebuild during a change of conversation cannot add or
    // drop the staff section.
    if (_showStaff) {
        rows << entry("Staff", "staff_panel", "Panel de Administración", "KILL, bans, WHOIS", "shield", kAmber)
             << entry("Staff", "oper", "Autenticarse como IRCop", _isIRCOp ? kOperatorSubtitle : kNotOperatorSubtitle,
                      "admin_panel_settings", kOrange)
             << entry("Staff", "ircop_menu", "Menú IRCop", "Comandos de operador", "admin_panel_settings", kDeepOrange);
    }
    const std::optional<QString>& current = _scope.read(currentChannelProvider).state();
    // With no current conversation the optional is empty and the row is left out. The name is
    // lower-cased first, so "#Werewolf" also matches.
    if (current && current->toLower() == kWerewolfChannel)
        rows << entry("", "werewolf", "Comandos Werewolf", "Menú de juego para #werewolf", "pets", kGreen);
    _entries.setEntries(std::move(rows));
}

void ProfileConfigMenuState::choose(const QString& id)
{
    // A stale tap (an entry that is no longer offered) does nothing.
    const QList<ProfileConfigMenuEntry>& rows = _entries.entries();
    // The row list can change while the sheet is open: leaving #werewolf removes that entry, and a
    // tap still on its way then finds no match.
    if (std::none_of(rows.cbegin(), rows.cend(), [&id](const ProfileConfigMenuEntry& e) { return e.id == id; }))
        return;
    // Emitted before the action, so the sheet is asked to close before a dialog or another menu is
    // requested.
    emit closeRequested();

    // A copy, because the delayed photo request must name the nick that was tapped even if open()
    // stores another one within the 300 ms.
    const QString nick = _nick;
    if (id == QLatin1String("photo")) {
        // The picker opens once the sheet is out of the way, and only while
        // the chat screen (which holds this menu) is still there.
        _scope.time().singleShot(kPhotoDelayMs, this, [this, nick] { emit photoPickRequested(nick); });
    } else if (id == QLatin1String("nick")) {
        emit changeNickDialogRequested(nick);
    } else if (id == QLatin1String("avatar_page")) {
        openAddressWith(urlLauncher(), network_web_api::avatarPageUrl(nick));
    } else if (id == QLatin1String("remove_avatar")) {
        emit removeAvatarDialogRequested(nick);
    } else if (id == QLatin1String("emoji")) {
        emit emojiConfigRequested();
    } else if (id == QLatin1String("whois")) {
        const user_actions::Outcome outcome = shell::runUserAction(_scope, user_actions::Action::Whois, { nick, QString() });
        // A long outcome text stays for 4000 ms and a short one for 3000 ms, to leave time for
        // reading.
        emit snackBarRequested(outcome.text, outcome.longText() ? kBotSnackMs : kSnackMs, QString(), QString());
    } else if (id == QLatin1String("clear_private")) {
        emit clearPrivateHistoryDialogRequested();
    } else if (id == QLatin1String("clear_favorites")) {
        emit clearFavoritesDialogRequested();
    } else if (id == QLatin1String("staff_panel")) {
        emit staffPanelRequested();
    } else if (id == QLatin1String("oper")) {
        // OperatorLayerState handles this request and the menu request below; it checks operator
        // access itself and prefills the dialog with this nick.
        _scope.read(shellRouterProvider).offer(shell::OpenOperDialog { nick });
    } else if (id == QLatin1String("ircop_menu")) {
        _scope.read(shellRouterProvider).offer(shell::OpenIrcOpMenu {});
    } else if (id == QLatin1String("werewolf")) {
        _scope.read(shellRouterProvider).request(shell::OpenWerewolfMenu {});
    }
}
