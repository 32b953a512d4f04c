/*
 * Runs a dbus-daemon for this process and points DBUS_SESSION_BUS_ADDRESS at it. The first start()
 * writes a configuration file, launches the daemon and reads its address and process id from its
 * output; the outcome is kept in one shared state that the other methods report from. stopBus()
 * cleans up at exit.
 */
#include "private_session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Plain values only: this runs before main(), possibly before other
// static objects are built.
struct BusState {
    bool tried = false;
    bool running = false;
    // 0 means there is no daemon to stop.
    pid_t pid = 0;
    std::string address;
    std::string error;
    std::string configPath;
};

// Built on first use, so it is ready however static initialization is ordered.
BusState& state()
{
    static BusState s;
    return s;
}

const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void stopBus()
{
    BusState& s = state();
    // kill() with 0 would signal the whole process group.
    if (s.pid > 0)
        ::kill(s.pid, SIGTERM);
    s.pid = 0;
    if (!s.configPath.empty())
        ::unlink(s.configPath.c_str());
}

bool launch(BusState& s)
{
    // A writable array, because mkstemps fills in the X's in place. The 5 is the length of
    // ".conf".
    char path[] = "/tmp/wyrmlight-test-bus-XXXXXX.conf";
    const int fd = ::mkstemps(path, 5);
    if (fd < 0) {
        s.error = "cannot write the bus configuration";
        return false;
    }
    // The -1 leaves out the string's terminating null.
    const ssize_t written = ::write(fd, kConfig, sizeof kConfig - 1);
    ::close(fd);
    // Stored before the write is checked, so stopBus() removes the file after a failed write too.
    s.configPath = path;
    if (written != ssize_t(sizeof kConfig - 1)) {
        s.error = "cannot write the bus configuration";
        return false;
    }
    // With --fork the daemon detaches, after printing where it listens and
    // its process id.
    const std::string command = "dbus-daemon --config-file=" + s.configPath
        + " --fork --print-address=1 --print-pid=1 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) {
        s.error = "dbus-daemon could not be run";
        return false;
    }
    char line[1024];
    std::string address;
    std::string pid;
    // The address comes on the first line and the process id on the second.
    if (std::fgets(line, sizeof line, out))
        address = line;
    if (std::fgets(line, sizeof line, out))
        pid = line;
    ::pclose(out);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
        address.pop_back();
    if (address.rfind("unix:", 0) != 0 || pid.empty()) {
        s.error = "dbus-daemon did not start (is the dbus package installed?)";
        return false;
    }
    // atol stops at the newline, so "4242\n" gives 4242 and only the address needs trimming.
    s.pid = pid_t(std::atol(pid.c_str()));
    s.address = address;
    return true;
}

} // namespace

bool PrivateSessionBus::start()
{
    BusState& s = state();
    if (s.tried)
        return s.running;
    s.tried = true;
    s.running = launch(s);
    // Registered after state() has built its static, so stopBus() runs before that object is
    // destroyed. It is registered after a failed launch too, for the configuration file.
    std::atexit(stopBus);
    // A failed launch leaves the variable as it was.
    if (s.running)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(s.address));
    return s.running;
}

bool PrivateSessionBus::isRunning()
{
    return state().running;
}

QString PrivateSessionBus::address()
{
    return QString::fromStdString(state().address);
}

// Empty after a successful start.
QString PrivateSessionBus::errorString()
{
    const BusState& s = state();
    if (!s.tried)
        return QStringLiteral("the private session bus was not started");
    return QString::fromStdString(s.error);
}
