/*
 * Holds the operator menu's tiles in one static table, offers them to QML as a list model and
 * carries out a tap. buildTable runs once, and both the model and the state object read its result
 * through IRCOpMenuState::table(). A tap reaches choose, which finds the row by id and lets its
 * action decide which signals go out and whether a request is sent to the IRC service. Opening
 * dialogs, windows and snack bars is left to whoever receives the signals.
 */
#include "screens/operator/menu/ircop_menu_state.h"

#include "config/deployment_settings.h"
#include "platform/url_launcher.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "views/material_colors.h"

namespace {

using namespace material_colors;

// The order of the calls is the display order. The three lambdas share section and sectionIcon by
// reference, so each tile belongs to the latest begin() and moving a line can move its tile to
// another section.
QList<IRCOpMenuItem> buildTable()
{
    using A = IRCOpMenuItem::Action;
    QList<IRCOpMenuItem> rows;
    QString section;
    QString sectionIcon;
    const auto begin = [&](const char* title, const char* icon) {
        section = QString::fromUtf8(title);
        sectionIcon = QString::fromUtf8(icon);
    };
    // The last two parameters matter only to the sending actions. A CloseSendResults or
    // CloseSendSnack tile must pass a request, because choose calls through that pointer without
    // testing it for null.
    const auto tile = [&](const char* id, const char* title, const char* subtitle, const char* icon,
                          const QString& color, A action, const char* resultText = "",
                          bool(IRCService::*request)() = nullptr) {
        rows << IRCOpMenuItem { section, sectionIcon, QString::fromUtf8(id), QString::fromUtf8(title),
                                QString::fromUtf8(subtitle), QString::fromUtf8(icon), color, action,
                                QString::fromUtf8(resultText), request };
    };
    // The id must equal the id of a form in oper_command_forms, which is the command word in lower
    // case, for formFor to find the dialog. The compiler does not check the match.
    const auto dialog = [&](const char* id, const char* title, const char* subtitle, const char* icon,
                            const QString& color) { tile(id, title, subtitle, icon, color, A::DialogOverMenu); };

    begin("Panel del Staff", "dashboard");
    tile("staff_panel", "Panel de Administración", "KILL, bans, WHOIS", "admin_panel_settings", kAmber, A::StaffPanel);
    // Its subtitle is the panel's host, read when the tile is drawn.
    tile("web_panel", "Abrir panel UnrealIRCd", "", "open_in_browser", QString(), A::WebPanel);

    begin("Gestión de Usuarios", "people");
    dialog("kill", "KILL", "Desconectar usuario del servidor", "person_off", kRed);
    dialog("gline", "GLINE", "Prohibir usuario/IP globalmente", "block", kRed);
    dialog("kline", "KLINE", "Prohibir usuario/IP localmente", "block", kOrange);
    dialog("zline", "ZLINE", "Banear IP específica", "network_check", kRed);
    dialog("shun", "SHUN", "Silenciar usuario", "volume_off", kPurple);

    begin("Gestión de Canales", "tag");
    dialog("sajoin", "SAJOIN", "Forzar usuario a unirse a canal", "login", kBlue);
    dialog("sapart", "SAPART", "Forzar usuario a salir de canal", "logout", kOrange);
    dialog("samode", "SAMODE", "Cambiar modos de canal", "settings", kTeal);
    dialog("svsnick", "SVSNICK", "Cambiar nick de usuario", "badge", kPurple);
    dialog("saprivmsg", "SAPRIVMSG", "Enviar mensaje privado como servicio", "message", kBlue);

    begin("Gestión del Servidor", "dns");
    dialog("squit", "SQUIT", "Desconectar servidor de la red", "power_settings_new", kRed);
    tile("rehash", "REHASH", "Recargar configuración del servidor", "refresh", kBlue, A::CloseSendResults,
         "Recarga de Configuración", &IRCService::rehashServer);
    dialog("restart", "RESTART", "Reiniciar el servidor", "restart_alt", kOrange);
    dialog("die", "DIE", "Apagar el servidor", "power_off", kRed);
    dialog("connect", "CONNECT", "Conectar servidor a la red", "link", kGreen);

    begin("Información y Estadísticas", "info");
    dialog("stats", "STATS", "Obtener estadísticas del servidor", "bar_chart", kBlue);
    // Its dialog comes from the same form table as the others, but the menu closes first, so it
    // goes through tile() with its own action rather than dialog().
    tile("trace", "TRACE", "Rastrear ruta de usuario/servidor", "track_changes", kPurple, A::CloseThenDialog);
    tile("links", "LINKS", "Listar servidores conectados", "link", kGreen, A::CloseSendResults, "Lista de Servidores",
         &IRCService::linksCommand);
    tile("map", "MAP", "Mapa de la red", "map", kTeal, A::CloseSendResults, "Mapa de la Red", &IRCService::mapCommand);
    tile("motd", "MOTD", "Mensaje del día", "description", kOrange, A::CloseSendResults, "Mensaje del Día",
         &IRCService::motdCommand);
    // The one tile answered by a snack bar, so its text is a full sentence and not a window title.
    tile("version", "VERSION", "Versión del servidor", "info_outline", kBlue, A::CloseSendSnack,
         "Solicitando versión del servidor...", &IRCService::versionCommand);
    tile("admin", "ADMIN", "Información de administración", "admin_panel_settings", kPurple, A::CloseSendResults,
         "Información de Administración", &IRCService::adminCommand);
    tile("lusers", "LUSERS", "Estadísticas de usuarios", "people_outline", kGreen, A::CloseSendResults,
         "Estadísticas de Usuarios", &IRCService::lusersCommand);
    tile("time", "TIME", "Hora del servidor", "schedule", kBlue, A::CloseSendResults, "Hora del Servidor",
         &IRCService::timeCommand);

    begin("Mensajes a Operadores", "notifications");
    dialog("wallops", "WALLOPS", "Mensaje a todos los operadores", "campaign", kOrange);
    dialog("globops", "GLOBOPS", "Mensaje global a operadores", "public", kBlue);
    dialog("admind", "ADMIND", "Mensaje a administradores", "admin_panel_settings", kPurple);
    dialog("locops", "LOCOPS", "Mensaje a operadores locales", "home", kGreen);

    begin("Otros Comandos", "more_horiz");
    dialog("dccdeny", "DCCDENY", "Denegar DCC de usuario", "block", kRed);
    dialog("undccdeny", "UNDCCDENY", "Permitir DCC de usuario", "check_circle", kGreen);
    dialog("tsctl", "TSCTL", "Control de timestamp", "schedule", kBlue);
    dialog("mkpasswd", "MKPASSWD", "Generar hash de contraseña", "lock", kPurple);
    return rows;
}

// Linear search that returns the first match, so ids have to be unique. The pointer leads into the
// static table and stays valid after the call.
const IRCOpMenuItem* findItem(const QString& id)
{
    for (const IRCOpMenuItem& it : IRCOpMenuState::table())
        if (it.id == id)
            return &it;
    return nullptr;
}

} // namespace

// --- items ---------------------------------------------------------------------

IRCOpMenuItems::IRCOpMenuItems(QObject* parent)
    : QAbstractListModel(parent)
{
}

int IRCOpMenuItems::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so any valid parent has zero rows, as Qt expects from list
    // models.
    return parent.isValid() ? 0 : int(IRCOpMenuState::table().size());
}

QVariant IRCOpMenuItems::data(const QModelIndex& index, int role) const
{
    const QList<IRCOpMenuItem>& table = IRCOpMenuState::table();
    // An index outside the table yields an invalid QVariant instead of reaching at(), which
    // requires a valid position.
    if (!index.isValid() || index.row() < 0 || index.row() >= table.size())
        return {};
    const IRCOpMenuItem& it = table.at(index.row());
    switch (role) {
    case SectionRole:
        return it.section;
    case SectionIconRole:
        return it.sectionIcon;
    case IdRole:
        return it.id;
    case TitleRole:
        return it.title;
    case SubtitleRole:
        // The host is looked up at each request rather than stored in the table. The model emits
        // no dataChanged, so a view shows a different host only when it reads the row again.
        return it.action == IRCOpMenuItem::Action::WebPanel ? IRCOpMenuState::webPanelHost() : it.subtitle;
    case IconRole:
        return it.icon;
    case ColorRole:
        return it.color;
    case FirstInSectionRole:
        // Compares section titles with the row above: "staff_panel" at row 0 is first, "web_panel"
        // at row 1 is not, and "kill" at row 2 is first again. Testing row 0 beforehand avoids
        // reading row -1. Neighbouring sections with equal titles would share one header.
        return index.row() == 0 || table.at(index.row() - 1).section != it.section;
    default:
        return {};
    }
}

// QML delegates refer to these strings, so renaming one breaks them at run time and not at compile
// time. The id is exposed as "tileId", as id is reserved in QML.
QHash<int, QByteArray> IRCOpMenuItems::roleNames() const
{
    return {
        { SectionRole, "section" },
        { SectionIconRole, "sectionIcon" },
        { IdRole, "tileId" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { IconRole, "iconName" },
        { ColorRole, "tileColor" },
        { FirstInSectionRole, "firstInSection" },
    };
}

// --- state ---------------------------------------------------------------------

IRCOpMenuState::IRCOpMenuState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _irc(scope.read(ircServiceProvider))
{
    // Gives isIRCOp and subtitle real values before QML first reads them. No outside listener can
    // be connected yet, so this first signal goes unheard.
    refresh();
}

const QList<IRCOpMenuItem>& IRCOpMenuState::table()
{
    static const QList<IRCOpMenuItem> rows = buildTable();
    return rows;
}

QString IRCOpMenuState::webPanelHost() { return deployment().ircopPanelHost(); }

QString IRCOpMenuState::webPanelAddress() { return deployment().ircopPanelUrl(); }

// The signal goes out even when the flag is unchanged. The flag feeds the display only: choose
// does not consult it.
void IRCOpMenuState::refresh()
{
    _isIRCOp = _irc.isIRCOp();
    emit refreshed();
}

// A sender set through setSender replaces the service call entirely. Either way the result says
// whether the request was written, not whether the server answered.
bool IRCOpMenuState::_send(bool (IRCService::*request)())
{
    if (_sender)
        return _sender(request);
    return (_irc.*request)();
}

// Unknown ids are ignored without a signal. Directly connected slots run inside each emit, so a
// listener to closeRequested must not delete this object at once: later steps still use it. The
// item itself lives in the static table and outlasts the menu.
void IRCOpMenuState::choose(const QString& id)
{
    const IRCOpMenuItem* item = findItem(id);
    if (!item)
        return;
    using A = IRCOpMenuItem::Action;
    // There is no default label, so compiler warnings about unhandled enumerators can point out a
    // newly added Action.
    switch (item->action) {
    case A::DialogOverMenu:
        emit commandDialogRequested(item->id);
        return;
    case A::CloseThenDialog:
        emit closeRequested();
        emit commandDialogRequested(item->id);
        return;
    case A::StaffPanel:
        emit closeRequested();
        emit staffPanelRequested();
        return;
    case A::WebPanel:
        emit closeRequested();
        // An address the launcher will not open is let go without a word.
        openAddressWith(urlLauncher(), webPanelAddress());
        return;
    case A::CloseSendResults:
    case A::CloseSendSnack:
        emit closeRequested();
        // Nothing written: no window waits for an answer that cannot come.
        if (!_send(item->request)) {
            emit snackBarRequested(kNotSentText, kNotSentSnackMs, QString(), QString());
            return;
        }
        // For "links", a written request leads to resultsRequested("Lista de Servidores"). For
        // "version" the same field becomes the snack text, shown for 2000 ms.
        if (item->action == A::CloseSendResults)
            emit resultsRequested(item->resultText);
        else
            emit snackBarRequested(item->resultText, kVersionSnackMs, QString(), QString());
        return;
    }
}
