#include "host_session.h"

#include "providers/composer_preference_providers.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kWindowTitle = QStringLiteral("Wyrmlight");
// How long xdotool may take for one step.
constexpr int kXdotoolTimeoutMs = 10'000;
// How long a control's place must stay the same before it is clicked, and
// how long it may go on moving.
constexpr int kSteadyMs = 300;
constexpr int kSteadyTimeoutMs = 3'000;
// Between typed keys, so a busy window drops none.
const QString kTypeDelayMs = QStringLiteral("40");
// A program that ignores SIGTERM this long is killed.
constexpr int kTerminateGraceMs = 3000;

} // namespace

HostSession::HostSession(AtSpiClient& atspi)
    : _atspi(atspi)
{
    _process.setProcessChannelMode(QProcess::MergedChannels);
}

HostSession::~HostSession()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(kTerminateGraceMs)) {
            _process.kill();
            _process.waitForFinished(kTerminateGraceMs);
        }
    }
}

bool HostSession::isAvailable(QString* why)
{
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        *why = QStringLiteral("no X display (run under xvfb-run)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        *why = QStringLiteral("xdotool is not installed");
        return false;
    }
    return true;
}

QString HostSession::binaryPath()
{
    return qEnvironmentVariable("WYRMLIGHT_HOST");
}

bool HostSession::start(const QString& binary, const QString& deploymentIni, int timeoutMs)
{
    _error.clear();
    if (binary.isEmpty() || !QFile::exists(binary)) {
        _error = QStringLiteral("host program not found: '%1' (WYRMLIGHT_HOST)").arg(binary);
        return false;
    }
    _home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/wl-host-home-XXXXXX"));
    if (!_home->isValid()) {
        _error = QStringLiteral("cannot create a profile folder: ") + _home->errorString();
        return false;
    }
    const QString home = _home->path();
    for (const char* sub : { "config", "data", "cache", "state", "runtime" })
        QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Reduced motion, as a user may have chosen it: the seasonal scares that
    // come by themselves on the chat screen cover the whole window and end at
    // a tap, so one of them arriving at a random moment would take a click
    // meant for a menu or a dialog.
    // The program keeps its settings in QSettings' native (INI) file under
    // XDG_CONFIG_HOME, named after its organisation and application.
    QSettings settings(home + QStringLiteral("/config/Orbelnet/Wyrmlight.conf"), QSettings::IniFormat);
    settings.setValue(ReduceMotionNotifier::kKey, true);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        _error = QStringLiteral("cannot write the profile's settings");
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // The session bus is the test's private one (run_on_desktop.sh): Qt
    // finds the accessibility bus through it. Qt's own switch turns its
    // accessibility bridge on without a screen reader running.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WYRMLIGHT_CONFIG"), deploymentIni);
    _process.setProcessEnvironment(env);
    _process.setWorkingDirectory(home);
    _process.start(binary, {});
    if (!_process.waitForStarted(kDefaultWaitMs)) {
        _error = QStringLiteral("the host program did not start: ") + _process.errorString();
        return false;
    }
    const bool shown = QTest::qWaitFor([&] {
        if (_process.state() == QProcess::NotRunning)
            return true;
        const std::optional<AtSpiNode> app = application();
        return app && _atspi.find(*app, QStringLiteral("frame"), kWindowTitle).has_value();
    },
                                       timeoutMs);
    if (_process.state() == QProcess::NotRunning) {
        _error = QStringLiteral("the host program ended at start (exit code %1): %2").arg(_process.exitCode()).arg(output());
        return false;
    }
    if (!shown) {
        _error = QStringLiteral("the window never showed in the accessibility tree: ") + output();
        return false;
    }
    return true;
}

QString HostSession::output()
{
    _output += _process.readAll();
    return QString::fromLocal8Bit(_output);
}

std::optional<AtSpiNode> HostSession::application() const
{
    if (_process.state() == QProcess::NotRunning)
        return std::nullopt;
    return _atspi.applicationOf(_process.processId());
}

std::optional<AtSpiNode> HostSession::waitFor(const QString& role, const QString& name, int timeoutMs)
{
    std::optional<AtSpiNode> found;
    (void)QTest::qWaitFor([&] {
        const std::optional<AtSpiNode> app = application();
        found = app ? _atspi.find(*app, role, name) : std::nullopt;
        return found.has_value();
    },
                          timeoutMs);
    return found;
}

std::optional<AtSpiNode> HostSession::waitForIn(const QString& dialogTitle, const QString& role, const QString& name, int timeoutMs)
{
    std::optional<AtSpiNode> found;
    (void)QTest::qWaitFor([&] {
        const std::optional<AtSpiNode> app = application();
        const std::optional<AtSpiNode> dialog = app ? _atspi.find(*app, QStringLiteral("dialog"), dialogTitle) : std::nullopt;
        found = dialog ? _atspi.find(*dialog, role, name) : std::nullopt;
        return found.has_value();
    },
                          timeoutMs);
    return found;
}

bool HostSession::waitGone(const QString& role, const QString& name, int timeoutMs)
{
    return QTest::qWaitFor([&] {
        const std::optional<AtSpiNode> app = application();
        return !app || !_atspi.find(*app, role, name);
    },
                           timeoutMs);
}

QString HostSession::text(const AtSpiNode& node) const
{
    return _atspi.text(node);
}

bool HostSession::isChecked(const AtSpiNode& node) const
{
    return _atspi.hasState(node, AtSpiClient::State::Checked);
}

bool HostSession::isEnabled(const AtSpiNode& node) const
{
    return _atspi.hasState(node, AtSpiClient::State::Enabled);
}

bool HostSession::xdotool(const QStringList& args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(kXdotoolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(kTerminateGraceMs);
        _error = QStringLiteral("xdotool %1 did not finish").arg(args.join(QLatin1Char(' ')));
        return false;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        _error = QStringLiteral("xdotool %1 failed: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAll()));
        return false;
    }
    return true;
}

bool HostSession::click(const AtSpiNode& node)
{
    // A menu or dialog that has just appeared may still be moving in; a
    // person aims once the control stands still, so its place is read until
    // two readings kSteadyMs apart agree.
    QRect where = _atspi.extents(node);
    (void)QTest::qWaitFor([&] {
        QTest::qWait(kSteadyMs);
        const QRect now = _atspi.extents(node);
        const bool steady = now == where;
        where = now;
        return steady;
    },
                          kSteadyTimeoutMs);
    if (where.isEmpty()) {
        _error = QStringLiteral("the control has no place on the screen");
        return false;
    }
    const QPoint centre = where.center();
    // As a person does: the pointer comes to the control, then the click.
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()), QString::number(centre.y()) })
        && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

bool HostSession::click(const QString& role, const QString& name, int timeoutMs)
{
    const std::optional<AtSpiNode> node = waitFor(role, name, timeoutMs);
    if (!node) {
        _error = QStringLiteral("no %1 \"%2\" on screen").arg(role, name);
        return false;
    }
    return click(*node);
}

bool HostSession::typeText(const QString& text)
{
    return xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), kTypeDelayMs, QStringLiteral("--"), text });
}

bool HostSession::pressKeys(const QString& keys)
{
    return xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), kTypeDelayMs, QStringLiteral("--"), keys });
}

bool HostSession::waitForExit(int timeoutMs)
{
    return QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, timeoutMs);
}

QString HostSession::dump() const
{
    const std::optional<AtSpiNode> app = application();
    return app ? _atspi.dump(*app) : QStringLiteral("(the program is not in the accessibility tree)");
}
