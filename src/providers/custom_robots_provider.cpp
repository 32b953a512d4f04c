/*
 * Keeps the user's robot nicks as one JSON array in the preferences and merges the built-in robots
 * into it when it is read. Reading has two steps: _load works out the list and merely notes in
 * _writeBackPending that the stored copy is out of date, and _afterLoad does the writing from the
 * state. An edit takes its starting list from _current, changes that copy and hands it to _change
 * with a lambda that saves the whole list.
 */
#include "providers/custom_robots_provider.h"

#include "config/deployment_settings.h"
#include "platform/preference_store.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>
#include <stdexcept>

namespace {

// Letter case is the one difference ignored: "Bot" and "BOT" match, while a space or an extra sign
// makes another nick.
bool sameNick(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasNick(const QList<CustomRobot>& robots, const QString& nick)
{
    for (const CustomRobot& r : robots)
        if (sameNick(r.nick(), nick))
            return true;
    return false;
}

// The stored array, or an exception saying why it cannot be used.
QList<CustomRobot> decode(const QString& text)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    // Valid JSON of another shape, such as a single object, is refused too. An empty array passes
    // and gives an empty list, which _load then fills with the built-in robots.
    if (!doc.isArray())
        throw std::runtime_error("not a JSON array");
    QList<CustomRobot> robots;
    const QJsonArray array = doc.array();
    for (const QJsonValue& v : array) {
        // A value that is not an object counts like one fromJson refuses, and either one rejects
        // the whole array: a good entry followed by the number 5 throws instead of giving one
        // robot.
        std::optional<CustomRobot> robot = v.isObject() ? CustomRobot::fromJson(v.toObject()) : std::nullopt;
        if (!robot)
            throw std::runtime_error("an entry without a text nick or icon");
        robots.append(*robot);
    }
    return robots;
}

} // namespace

// _load sets _writeBackPending, a member initialised after the base class, so the reader must not
// run inside the base constructor.
CustomRobotsNotifier::CustomRobotsNotifier(ProviderScope& scope)
    : StoredNotifier(scope, {}, [this](const PreferenceStore& prefs) { return std::optional(_load(prefs)); })
{
}

QList<CustomRobot> CustomRobotsNotifier::builtinRobots(const DeploymentSettings& settings)
{
    QList<CustomRobot> robots;
    const QString host = settings.robotHost();
    for (const QString& nick : settings.builtinRobotNicks()) {
        std::optional<QString> robotHost;
        // The list is empty just for the first nick: with nicks A and B and host h, A gets h and B
        // gets none. An empty host leaves both without one.
        if (robots.isEmpty() && !host.isEmpty())
            robotHost = host;
        robots.append(CustomRobot(nick, kBuiltinIcon, robotHost));
    }
    return robots;
}

QList<CustomRobot> CustomRobotsNotifier::builtinRobots()
{
    return builtinRobots(deployment());
}

QList<CustomRobot> CustomRobotsNotifier::_load(const PreferenceStore& prefs)
{
    _writeBackPending = false;
    const QList<CustomRobot> builtins = builtinRobots();
    try {
        if (!prefs.contains(kKey)) {
            _writeBackPending = true;
            return builtins;
        }
        // The key exists here, so an empty result means a value that is not text. Throwing keeps
        // it from being taken for a missing key and overwritten.
        const std::optional<QString> text = prefs.getString(kKey);
        if (!text)
            throw std::runtime_error("not a text value");
        QList<CustomRobot> robots = decode(*text);
        // Stored order is kept and missing built-ins go to the end: stored X, B with built-ins A,
        // B gives X, B, A. A built-in the user removed therefore comes back at the next read.
        for (const CustomRobot& builtin : builtins) {
            if (!hasNick(robots, builtin.nick())) {
                robots.append(builtin);
                _writeBackPending = true;
            }
        }
        return robots;
    } catch (const std::exception& e) {
        WL_DEBUG(lcServices) << "Error cargando robots personalizados: " << QString::fromUtf8(e.what());
    } catch (...) {
        WL_DEBUG(lcServices) << "Error cargando robots personalizados: "
                             << "?";
    }
    // The damaged value stays as it is until the user changes the list.
    _writeBackPending = false;
    return builtins;
}

void CustomRobotsNotifier::_afterLoad()
{
    if (!_writeBackPending)
        return;
    // Lowered before the save, which swallows its own errors, so a failed write-back is not tried
    // again from here.
    _writeBackPending = false;
    _saveToPrefs(_scope.preferences(), state());
}

QList<CustomRobot> CustomRobotsNotifier::_current()
{
    // _base may run the reader, which can raise the flag, so the flag is lowered after this call
    // and not before it.
    QList<CustomRobot> robots = _base();
    _writeBackPending = false; // the change about to be made saves the whole list
    return robots;
}

void CustomRobotsNotifier::_saveToPrefs(PreferenceStore& prefs, const QList<CustomRobot>& robots)
{
    // An error while encoding or writing ends here: the caller's change stands in memory while the
    // store may keep the older list.
    try {
        prefs.setString(kKey, encode(robots));
    } catch (const std::exception& e) {
        WL_DEBUG(lcServices) << "Error guardando robots personalizados: " << QString::fromUtf8(e.what());
    } catch (...) {
        WL_DEBUG(lcServices) << "Error guardando robots personalizados: "
                             << "?";
    }
}

QString CustomRobotsNotifier::encode(const QList<CustomRobot>& robots)
{
    OrderedJson array = OrderedJson::array();
    for (const CustomRobot& r : robots)
        array.append(r.toJson());
    return QString::fromUtf8(array.toJson());
}

void CustomRobotsNotifier::addRobot(const CustomRobot& robot)
{
    QList<CustomRobot> robots = _current();
    bool replaced = false;
    for (qsizetype i = 0; i < robots.size(); ++i) {
        if (sameNick(robots.at(i).nick(), robot.nick())) {
            robots[i] = robot;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        robots.append(robot);
    // The list is captured by value, so the lambda owns what it saves however long _change holds
    // on to it.
    _change(robots, [this, robots](PreferenceStore& prefs) { _saveToPrefs(prefs, robots); });
}

void CustomRobotsNotifier::updateRobot(const QString& nick, const CustomRobot& robot)
{
    QList<CustomRobot> robots = _current();
    for (qsizetype i = 0; i < robots.size(); ++i) {
        // The search uses the nick argument and not robot.nick(), which is what allows a rename:
        // updating "a" with a robot called "b" puts b in a's place.
        if (sameNick(robots.at(i).nick(), nick)) {
            robots[i] = robot;
            _change(robots, [this, robots](PreferenceStore& prefs) { _saveToPrefs(prefs, robots); });
            return;
        }
    }
}

void CustomRobotsNotifier::removeRobot(const QString& nick)
{
    QList<CustomRobot> robots = _current();
    // Unlike addRobot and updateRobot, this does not stop at the first match, so duplicates in a
    // stored list go together.
    robots.removeIf([&](const CustomRobot& r) { return sameNick(r.nick(), nick); });
    _change(robots, [this, robots](PreferenceStore& prefs) { _saveToPrefs(prefs, robots); });
}

std::optional<CustomRobot> CustomRobotsNotifier::find(const QString& nick) const
{
    // Looks at the state alone, so before the stored list has been read it can miss a robot that
    // is in the store.
    for (const CustomRobot& r : state())
        if (sameNick(r.nick(), nick))
            return r;
    return std::nullopt;
}
