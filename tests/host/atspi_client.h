#pragma once

// What a screen reader sees of another program: its accessible tree on the
// desktop's accessibility bus (AT-SPI), read over D-Bus. A test finds a
// control by the role and name a person reads, learns where it is on the
// screen and checks its state, without any hook in the program itself.
//
//     AtSpiClient atspi;
//     if (!atspi.connect()) ... atspi.errorString()
//     // the program under test shares the session bus and gets
//     // QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
//     std::optional<AtSpiNode> app = atspi.applicationOf(process.processId());
//     std::optional<AtSpiNode> enter = atspi.find(*app, "push button", "Entrar");
//     QRect where = atspi.extents(*enter); // screen coordinates
//
// Every call is a blocking D-Bus call with a short time-out (the program
// under test is another process, so nothing here waits on this process's
// event loop). A failed call reads as an empty answer.

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

struct AtSpiNode {
    QString service; // the program's connection on the bus
    QString path;    // the accessible object's path
    bool operator==(const AtSpiNode&) const = default;
};

class AtSpiClient {
public:
    static constexpr int kCallTimeoutMs = 2000;

    // The states a test looks at (AT-SPI's state numbers).
    enum class State {
        Checked = 4,
        Enabled = 8,
        Focused = 12,
        Showing = 25,
        Visible = 30,
    };

    AtSpiClient();
    ~AtSpiClient();

    // Asks the session bus for the accessibility bus (its launcher starts on
    // demand) and connects to it. False with errorString() when there is no
    // session bus or no accessibility bus.
    bool connect();
    QString errorString() const { return _error; }
    // The accessibility bus's address.
    QString busAddress() const { return _address; }

    // The program with that process id, once it has registered its
    // application object on the bus.
    std::optional<AtSpiNode> applicationOf(qint64 pid) const;

    QString name(const AtSpiNode& node) const;
    QString description(const AtSpiNode& node) const;
    // What a screen reader announces: the name, else the description (a
    // field's placeholder text reaches it as its description).
    QString label(const AtSpiNode& node) const;
    // "push button", "check box", "menu item", "dialog", "text", ...
    QString roleName(const AtSpiNode& node) const;
    QList<AtSpiNode> children(const AtSpiNode& node) const;
    bool hasState(const AtSpiNode& node, State state) const;
    // Where the node is on the screen (empty when unknown).
    QRect extents(const AtSpiNode& node) const;
    // The node's text (fields and labels), "" when it has none.
    QString text(const AtSpiNode& node) const;

    // Depth first under `root` (itself included), skipping hidden subtrees:
    // the first node that shows on screen with that role ("" for any) and
    // whose label() is `label`.
    std::optional<AtSpiNode> find(const AtSpiNode& root, const QString& role, const QString& label) const;
    // The same for any condition on (role, label).
    std::optional<AtSpiNode> findIf(const AtSpiNode& root,
                                    const std::function<bool(const QString& role, const QString& label)>& match) const;
    // The visible tree as indented `role "label"` lines with their text (for
    // failure messages).
    QString dump(const AtSpiNode& root) const;

    AtSpiClient(const AtSpiClient&) = delete;
    AtSpiClient& operator=(const AtSpiClient&) = delete;

private:
    std::optional<QDBusConnection> _bus;
    QString _address;
    QString _error;
};
