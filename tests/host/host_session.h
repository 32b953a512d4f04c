#pragma once

// The real host program driven as a person does it, from outside: started as
// its own process in the X display of the test (Xvfb) on a fresh profile,
// seen through the accessibility tree (AtSpiClient) and worked with the
// real pointer and keyboard (xdotool). The program gets no hook of any kind:
// only the environment any desktop gives it (HOME and XDG folders, the
// display, the accessibility bus) and the deployment settings file.
//
//     AtSpiClient atspi;  atspi.connect();
//     HostSession host(atspi);
//     host.start(binary, ircd.deploymentIniPath());
//     QVERIFY(host.click("push button", "Entrar"));
//     QVERIFY(host.typeText("Nube"));
//     QVERIFY(host.waitForExit(10'000));
//
// Run inside `xvfb-run -a dbus-run-session` (tests/host/run_on_desktop.sh):
// the program and the test share that private session bus, through which
// Qt finds the accessibility bus; HOME is a private folder there too, so
// nothing the bus starts touches the user's files.

#include "atspi_client.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class HostSession {
public:
    static constexpr int kDefaultWaitMs = 10'000;
    // A quit that takes longer than this is a hang.
    static constexpr int kExitWaitMs = 15'000;

    explicit HostSession(AtSpiClient& atspi);
    // Ends the program if it still runs.
    ~HostSession();

    // The tools this needs: xdotool and an X display.
    static bool isAvailable(QString* why);
    // The host program's path (WYRMLIGHT_HOST, set by the build); "" when
    // unknown.
    static QString binaryPath();

    // Starts the program on a fresh profile with the deployment settings of
    // `deploymentIni`, waits until its window is in the accessibility tree.
    bool start(const QString& binary, const QString& deploymentIni, int timeoutMs = 30'000);
    QString errorString() const { return _error; }
    QProcess& process() { return _process; }
    // Everything the program wrote so far (stdout and stderr).
    QString output();

    // The first shown control with that role ("" for any) and label (its
    // name, or its description such as a placeholder text), waiting
    // up to `timeoutMs` for it to appear.
    std::optional<AtSpiNode> waitFor(const QString& role, const QString& name, int timeoutMs = kDefaultWaitMs);
    // The same, looked for only inside the shown dialog whose title is
    // `dialogTitle`.
    std::optional<AtSpiNode> waitForIn(const QString& dialogTitle, const QString& role, const QString& name,
                                       int timeoutMs = kDefaultWaitMs);
    // Nothing with that role and name shows any more.
    bool waitGone(const QString& role, const QString& name, int timeoutMs = kDefaultWaitMs);
    // What a field holds.
    QString text(const AtSpiNode& node) const;
    bool isChecked(const AtSpiNode& node) const;
    bool isEnabled(const AtSpiNode& node) const;

    // A left click with the pointer at the middle of the control.
    bool click(const AtSpiNode& node);
    // waitFor() then click().
    bool click(const QString& role, const QString& name, int timeoutMs = kDefaultWaitMs);
    // Types text on the keyboard into whatever has the focus.
    bool typeText(const QString& text);
    // Presses a key combination in xdotool's words ("ctrl+a", "Return").
    bool pressKeys(const QString& keys);

    // Waits for the program to end by itself; false on a time-out.
    bool waitForExit(int timeoutMs = kExitWaitMs);

    // The visible accessibility tree (for failure messages).
    QString dump() const;

    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

private:
    std::optional<AtSpiNode> application() const;
    bool xdotool(const QStringList& args);

    AtSpiClient& _atspi;
    std::unique_ptr<QTemporaryDir> _home;
    QProcess _process;
    QByteArray _output;
    QString _error;
};
