/*
 * Reads another program's accessible tree through blocking calls on a connection of its own to the
 * accessibility bus. connect() has to succeed first; until then the queries return empty answers.
 * applicationOf() turns a process id into a root node, and findIf() and dump() walk down from a
 * node through children(), asking for state, role and label in separate calls. Nodes are only
 * addresses and nothing read from them is cached, so a control may change or vanish between two
 * calls.
 */
#include "atspi_client.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// Qt keeps bus connections by name for the whole process, so connect() and the destructor must use
// the same name to release the one that was opened.
const QString kConnectionName = QStringLiteral("wl-atspi-client");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// The registry and the applications both have their root object at this path. The tree walks also
// use it to recognise an application object.
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Activating the bus launcher takes a moment on first use.
constexpr int kLauncherTimeoutMs = 10'000;
// Enough for any window of the program; a runaway tree stops here.
constexpr int kMaxNodes = 5000;

// Reads an array of (service, path) structures, the form in which GetChildren returns references.
// An error, a time-out or a reply without arguments gives an empty list.
QList<AtSpiNode> nodesOf(const QDBusMessage& reply)
{
    QList<AtSpiNode> nodes;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        // The begin and end calls and the order of the two reads must follow the D-Bus signature
        // a(so).
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        nodes.append({ service, path.path() });
    }
    arg.endArray();
    return nodes;
}

} // namespace

AtSpiClient::AtSpiClient() = default;

AtSpiClient::~AtSpiClient()
{
    // _bus is set only after a successful connect(), so there is nothing to release otherwise.
    if (_bus)
        QDBusConnection::disconnectFromBus(kConnectionName);
}

bool AtSpiClient::connect()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        _error = QStringLiteral("no D-Bus session bus (run inside dbus-run-session)");
        return false;
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(ask, QDBus::Block, kLauncherTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        _error = QStringLiteral("no accessibility bus (at-spi2-core): ") + reply.errorMessage();
        return false;
    }
    _address = reply.arguments().constFirst().toString().trimmed();
    // The accessibility bus is a separate bus with its own address, so the session connection
    // cannot be used for the queries.
    QDBusConnection bus = QDBusConnection::connectToBus(_address, kConnectionName);
    if (!bus.isConnected()) {
        _error = QStringLiteral("cannot connect to the accessibility bus at %1: %2").arg(_address, bus.lastError().message());
        // The destructor skips this when _bus is empty, so a failed attempt has to remove the
        // named connection itself.
        QDBusConnection::disconnectFromBus(kConnectionName);
        return false;
    }
    // Set last, because the other methods take a filled _bus to mean connected.
    _bus = bus;
    return true;
}

std::optional<AtSpiNode> AtSpiClient::applicationOf(qint64 pid) const
{
    if (!_bus)
        return std::nullopt;
    // The registry's children are the applications that have registered with it.
    const AtSpiNode registry { QStringLiteral("org.a11y.atspi.Registry"), kRootPath };
    for (const AtSpiNode& app : children(registry)) {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
        // The bus daemon answers this, not the application, so a program that hangs does not hold
        // up the search. A program that has just left gives an error and is passed over.
        ask.setArguments({ app.service });
        const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && qint64(reply.arguments().constFirst().toUInt()) == pid)
            return app;
    }
    return std::nullopt;
}

QString AtSpiClient::name(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    // One property at a time: asking a Qt 6.4 program for all properties of
    // its application object at once crashes it.
    QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask.setArguments({ kAccessible, QStringLiteral("Name") });
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its result in a D-Bus variant, so the string has to be unwrapped before
    // toString().
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AtSpiClient::description(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask.setArguments({ kAccessible, QStringLiteral("Description") });
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AtSpiClient::roleName(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    const QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetRoleName"));
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().constFirst().toString()
                                                                                      : QString();
}

QList<AtSpiNode> AtSpiClient::children(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    const QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetChildren"));
    return nodesOf(_bus->call(ask, QDBus::Block, kCallTimeoutMs));
}

bool AtSpiClient::hasState(const AtSpiNode& node, State state) const
{
    if (!_bus)
        return false;
    const QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetState"));
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Two 32-bit words of state bits.
    const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    const int bit = int(state);
    // Showing is 25, so 25 / 32 picks word 0 and 25 % 32 picks bit 25; a number from 32 up would
    // fall in word 1. The size is tested first because at() must not go past the end, so a short
    // reply reads as state not set.
    return bit / 32 < words.size() && (words.at(bit / 32) >> (bit % 32)) & 1u;
}

QRect AtSpiClient::extents(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
                                                      QStringLiteral("GetExtents"));
    ask.setArguments({ 0u }); // screen coordinates
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    // A width or height of zero makes the rectangle empty, which HostSession::click() takes to
    // mean that the control has no place on the screen.
    return QRect(x, y, w, h);
}

QString AtSpiClient::text(const AtSpiNode& node) const
{
    if (!_bus)
        return {};
    QDBusMessage ask = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                                                      QStringLiteral("GetText"));
    // From offset 0 to -1, which stands for the end of the text. An object without the Text
    // interface replies with an error and so reads as empty, which lets dump() ask any node.
    ask.setArguments({ 0, -1 });
    const QDBusMessage reply = _bus->call(ask, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().constFirst().toString()
                                                                                      : QString();
}

QString AtSpiClient::label(const AtSpiNode& node) const
{
    const QString n = name(node);
    // The description costs a second blocking call, so it is fetched only when the name is empty.
    return n.isEmpty() ? description(node) : n;
}

std::optional<AtSpiNode> AtSpiClient::find(const AtSpiNode& root, const QString& role, const QString& label) const
{
    // The label must match exactly, including case. An empty label is no wildcard, unlike an empty
    // role: it matches only a node with neither name nor description.
    return findIf(root, [&](const QString& r, const QString& l) { return l == label && (role.isEmpty() || r == role); });
}

std::optional<AtSpiNode> AtSpiClient::findIf(const AtSpiNode& root,
                                             const std::function<bool(const QString&, const QString&)>& match) const
{
    QList<AtSpiNode> pending { root };
    int visited = 0;
    // Hidden nodes count towards the limit too. Reaching it ends the search with the same empty
    // result as finding nothing.
    while (!pending.isEmpty() && visited++ < kMaxNodes) {
        const AtSpiNode node = pending.takeFirst();
        // The application object has no states; a window or item that is
        // hidden hides everything under it.
        if (node.path != kRootPath && !hasState(node, State::Visible))
            continue;
        // Showing is asked last, so only nodes that match pay for the extra call. A match that is
        // not showing does not end the search: its children are queued like those of other nodes.
        if (match(roleName(node), label(node)) && hasState(node, State::Showing))
            return node;
        // Children go in front of what is waiting, which makes the walk depth first. With A and B
        // pending, taking A with children A1 and A2 leaves A1, A2, B.
        pending = children(node) + pending;
    }
    return std::nullopt;
}

QString AtSpiClient::dump(const AtSpiNode& root) const
{
    QString out;
    QList<std::pair<AtSpiNode, int>> pending { { root, 0 } };
    int visited = 0;
    while (!pending.isEmpty() && visited++ < kMaxNodes) {
        const auto [node, depth] = pending.takeFirst();
        // Hidden subtrees are left out as in findIf(), but Showing is not asked, so a node listed
        // here can still be one that find() passes over.
        if (node.path != kRootPath && !hasState(node, State::Visible))
            continue;
        // Two spaces per level: a node at depth 3 is indented by six.
        out += QString(depth * 2, QLatin1Char(' ')) + roleName(node) + QStringLiteral(" \"") + label(node) + QLatin1Char('"');
        if (const QString content = text(node); !content.isEmpty())
            out += QStringLiteral(" text: ") + content;
        out += QLatin1Char('\n');
        QList<std::pair<AtSpiNode, int>> next;
        for (const AtSpiNode& child : children(node))
            next.append({ child, depth + 1 });
        // The same order as in findIf(), so the lines read from top to bottom as the search visits
        // the nodes.
        pending = next + pending;
    }
    return out;
}
