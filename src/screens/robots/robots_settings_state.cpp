/*
 * Backs the settings page for custom robots: it lists them, words the hints and headings, and
 * adds, changes or removes entries. The model keeps no rows of its own but reads the notifier's
 * list on each request, so an edit reaches the views through the notifier's changed signal. Edits
 * tidy the form's texts before handing them on, then ask the page for a short message. The icon
 * helpers decide between the robot picture, a loaded picture and plain text.
 */
#include "screens/robots/robots_settings_state.h"

#include "config/deployment_settings.h"
#include "providers/custom_robots_provider.h"
#include "providers/provider_scope.h"
#include "screens/robots/icon_selector_state.h"

namespace {

// A blank field becomes no host at all, not an empty one; " a.b " becomes "a.b".
std::optional<QString> hostOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString quoted(const QString& nick) { return QLatin1Char('"') + nick + QLatin1Char('"'); }

} // namespace

RobotsModel::RobotsModel(CustomRobotsNotifier& robots, QObject* parent)
    : RowListModel({
                       { NickRole, "nick" },
                       { IconRole, "glyph" },
                       { HostRole, "host" },
                       { SubtitleRole, "subtitle" },
                       { ShowsRobotPictureRole, "showsRobotPicture" },
                       { IconPictureRole, "iconPicture" },
                   },
                   parent)
    , _robots(robots)
{
    connect(&robots, &NotifierBase::changed, this, [this] {
        // With no earlier copy to compare against, the model cannot tell which rows moved, so each
        // change is announced as a full reset. Nothing needs swapping between the two calls.
        beginResetModel();
        endResetModel();
        emit countChanged();
    });
}

QString RobotsModel::subtitle(const std::optional<QString>& host)
{
    // A host of blanks alone reads like a missing one. Any other host is shown as stored, without
    // trimming.
    if (!host || host->trimmed().isEmpty())
        return QStringLiteral("Detección por nick");
    return QStringLiteral("Host: ") + *host;
}

// True for a blank icon, the default icon, and a picture value from which iconPicture can make no
// address. An emoji or other plain text gives false, so it can be drawn as a glyph. Whether a
// well-formed address really loads is not known here.
bool RobotsModel::showsRobotPicture(const QString& icon)
{
    const QString trimmed = icon.trimmed();
    if (trimmed.isEmpty() || trimmed == RobotsSettingsState::kDefaultIcon)
        return true;
    // A picture that cannot be loaded at all stands as the robot picture,
    // not as its address written out.
    const bool picture = trimmed.startsWith(IconSelectorState::kAssetPrefix)
        || trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    return picture && iconPicture(trimmed).isEmpty();
}

QUrl RobotsModel::iconPicture(const QString& icon)
{
    const QString trimmed = icon.trimmed();
    if (trimmed.startsWith(IconSelectorState::kAssetPrefix))
        return IconSelectorState::assetSource(trimmed);
    if (trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() ? url : QUrl();
    }
    return {};
}

int RobotsModel::count() const { return int(_robots.state().size()); }

QVariant RobotsModel::rowData(int i, int role) const
{
    // Reads the live list, so the row must be within the current count.
    const CustomRobot& robot = _robots.state().at(i);
    switch (role) {
    case NickRole:
        return robot.nick();
    case IconRole:
        return robot.icon();
    case HostRole:
        return robot.host().value_or(QString());
    case SubtitleRole:
        return subtitle(robot.host());
    case ShowsRobotPictureRole:
        return showsRobotPicture(robot.icon());
    case IconPictureRole:
        return iconPicture(robot.icon());
    default:
        return {};
    }
}

RobotsSettingsState::RobotsSettingsState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(customRobotsProvider))
    , _model(_notifier)
{
}

// Upper-cases the first letter of each part for display, leaving the configured host untouched:
// "my-host.example.net" is shown as "My-Host.Example.Net".
QString RobotsSettingsState::displayHost(const QString& host)
{
    QString shown = host;
    bool start = true;
    for (QChar& c : shown) {
        if (start && c.isLetter())
            c = c.toUpper();
        // Recomputed after every character, so only the one right after a separator can be raised.
        // In "a.1b" the digit uses up the start, and the result is "A.1b".
        start = c == QLatin1Char('.') || c == QLatin1Char('-') || c.isSpace();
    }
    return shown;
}

QString RobotsSettingsState::headerText() const
{
    return QStringLiteral("Los usuarios con ") + quoted(displayHost(DeploymentSettings::instance().robotHost()))
        + QStringLiteral(" en su IP/host se detectan automáticamente como robots. Puedes añadirlos aquí para "
                         "asignarles un icono personalizado.");
}

QString RobotsSettingsState::nickHint() const
{
    const QStringList nicks = DeploymentSettings::instance().builtinRobotNicks();
    // The check comes first because first() needs a non-empty list; without nicks the whole hint
    // is dropped, not just the example.
    return nicks.isEmpty() ? QString() : QStringLiteral("Ej: ") + nicks.first();
}

QString RobotsSettingsState::hostHint() const
{
    return QStringLiteral("Ej: ") + displayHost(DeploymentSettings::instance().robotHost());
}

bool RobotsSettingsState::add(const QString& nick, const QString& host, const QString& icon)
{
    const QString name = nick.trimmed();
    // A blank nick is refused before anything changes: no robot is added, no message is shown, and
    // the caller learns of it by the false result.
    if (name.isEmpty())
        return false;
    _notifier.addRobot(CustomRobot(name, icon, hostOf(host)));
    emit snackBarRequested(QStringLiteral("Robot ") + quoted(name) + QStringLiteral(" añadido"), kSnackMs,
                           QStringLiteral("check_circle"), kAddedColor);
    return true;
}

bool RobotsSettingsState::update(const QString& oldNick, const QString& nick, const QString& host, const QString& icon)
{
    const QString name = nick.trimmed();
    if (name.isEmpty())
        return false;
    // The old nick goes along unaltered to name the entry being replaced, since the edit may
    // change the nick itself. Only the new nick and host are trimmed; the icon is passed as given.
    _notifier.updateRobot(oldNick, CustomRobot(name, icon, hostOf(host)));
    emit snackBarRequested(QStringLiteral("Robot ") + quoted(name) + QStringLiteral(" actualizado"), kSnackMs,
                           QStringLiteral("check_circle"), kAddedColor);
    return true;
}

void RobotsSettingsState::remove(const QString& nick)
{
    // The nick is passed as given, without the trimming done in add and update, so it should be
    // the stored one.
    _notifier.removeRobot(nick);
    emit snackBarRequested(QStringLiteral("Robot ") + quoted(nick) + QStringLiteral(" eliminado"), kSnackMs,
                           QStringLiteral("delete"), kRemovedColor);
}
