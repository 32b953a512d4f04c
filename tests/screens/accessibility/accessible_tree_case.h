// The screens and dialogs as a screen reader reads them: the accessible
// tree of the window, walked from the window down (only what shows), saved
// beside the screenshots as a11y-<feature>-<state>.txt, and checked:
//   - every control a person can reach or act on (a button, check box,
//     radio, text field, list item, combo box, slider, tab...) has a name,
//     a password field (whose name Qt 6.4 hides) a description;
//   - every dialog has a name;
//   - a chosen choice says it is checkable;
//   - no name carries IRC formatting codes or an emoji shortcode.
// The programs run on a desktop of their own whose accessibility bus is on
// (tests/host/run_on_desktop.sh), so Qt Quick builds the tree a screen
// reader gets; the fixtures are the screenshot programs' (ShotCase).
#pragma once

#include "../../qml/shot_case.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQuickView>
#include <QRegularExpression>

namespace a11y_tree {

struct Node {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    QString objectName;
    int depth = 0;
    // Role and name of each node above it, the window first.
    QString path;
};

inline QString roleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

inline QString label(QAccessible::Role role, QString name)
{
    name.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return roleName(role) + QLatin1String(" \"") + name + QLatin1Char('"');
}

// What shows, depth first, each interface's children in their order.
inline void walk(QAccessibleInterface* node, int depth, const QString& path, QList<Node>& out)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    const QObject* object = node->object();
    // A popup's item is nameless: the popup's own name says which it is.
    if (object && object->objectName().isEmpty() && object->inherits("QQuickPopupItem") && object->parent())
        object = object->parent();
    Node n { node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description), node->state(),
             object ? object->objectName() : QString(), depth, path };
    out << n;
    const QString below = (path.isEmpty() ? QString() : path + QLatin1String(" > ")) + label(n.role, n.name);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), depth + 1, below, out);
}

inline QList<Node> tree(QWindow* window)
{
    QList<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(window), 0, QString(), nodes);
    return nodes;
}

inline QString describe(const QList<Node>& nodes)
{
    QString text;
    for (const Node& n : nodes) {
        QStringList flags;
        if (n.state.focusable)
            flags << QStringLiteral("focusable");
        if (n.state.checkable)
            flags << QString::fromLatin1(n.state.checked ? "checked" : "unchecked");
        if (n.state.disabled)
            flags << QStringLiteral("disabled");
        if (n.state.passwordEdit)
            flags << QStringLiteral("password: ") + n.description;
        text += QString(n.depth * 2, QLatin1Char(' ')) + label(n.role, n.name);
        if (!flags.isEmpty())
            text += QLatin1String(" [") + flags.join(QLatin1String(", ")) + QLatin1Char(']');
        if (!n.objectName.isEmpty())
            text += QLatin1String(" #") + n.objectName;
        text += QLatin1Char('\n');
    }
    return text;
}

// The roles of what a person reaches with the keyboard or acts on.
inline bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ListItem:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::Dial:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

// What is wrong with a node's name, or "" when nothing is.
inline QString fault(const Node& n)
{
    // A scroll bar names itself by its orientation in no Qt 6.4 style; a
    // screen reader says "barra de desplazamiento" from its role alone.
    // Qt 6.4 never gives a password field's name (it hides it with the
    // text): there the description, which a screen reader reads after the
    // role, must say what goes in it.
    if (n.role == QAccessible::EditableText && n.state.passwordEdit)
        return n.description.trimmed().isEmpty() ? QStringLiteral("a password field without a description")
                                                 : QString();
    if (isControl(n.role) && n.role != QAccessible::ScrollBar && n.name.trimmed().isEmpty())
        return QStringLiteral("without a name");
    // A choice that says it is chosen must say it can be: a screen reader
    // reads "checked" only of a checkable control.
    if (n.state.checked && !n.state.checkable)
        return QStringLiteral("checked without being checkable");
    static const QRegularExpression formatting(QStringLiteral("[\\x02\\x03\\x04\\x0F\\x11\\x16\\x1D\\x1E\\x1F]"));
    if (formatting.match(n.name).hasMatch())
        return QStringLiteral("with IRC formatting codes in its name");
    static const QRegularExpression shortcode(QStringLiteral("^:[a-z0-9_+\\-]+:$"));
    if (shortcode.match(n.name).hasMatch())
        return QStringLiteral("named by an emoji shortcode");
    return {};
}

// Each faulty node with the path to it, one a line; "" when none.
inline QString faults(const QList<Node>& nodes)
{
    QString text;
    for (const Node& n : nodes) {
        const QString why = fault(n);
        if (why.isEmpty())
            continue;
        text += label(n.role, n.name) + (n.objectName.isEmpty() ? QString() : QLatin1String(" #") + n.objectName)
            + QLatin1Char(' ') + why + QLatin1String("\n    at ") + n.path + QLatin1Char('\n');
    }
    return text;
}

inline bool has(const QList<Node>& nodes, QAccessible::Role role, const QString& name)
{
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node& n) { return n.role == role && n.name == name; });
}

} // namespace a11y_tree

class AccessibleTreeCase : public ShotCase {
protected:
    ChatScreenState* _chat = nullptr;
    std::unique_ptr<ScriptedIrcServer> _server;

    // A stage page of tests/screens/<folder>.
    static QUrl stage(const QString& folder, const QString& file)
    {
        return QUrl::fromLocalFile(qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR") + QStringLiteral("/tests/screens/")
                                   + folder + QLatin1Char('/') + file);
    }

    // Nube in #orbelnet with two others, not yet on screen.
    bool connectToOrbelnet()
    {
        _server = std::make_unique<ScriptedIrcServer>();
        if (!_server->listen() || !connectNube(*_server))
            return false;
        joinOrbelnetAsNube();
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        return true;
    }
    // The same, on the chat screen.
    bool openChatScreen()
    {
        if (!connectToOrbelnet())
            return false;
        _chat = openChat(QStringLiteral("Oscuro"));
        return _chat != nullptr;
    }

    // Walks the feature named in the row (one of `features`), then leaves the
    // network, so that the next row starts from no connection.
    template <typename Case>
    void walkFeature(const QString& feature, const QHash<QString, void (Case::*)()>& features)
    {
        (static_cast<Case*>(this)->*features.value(feature))();
        if (_chat)
            _fx->scope->read(connectionStatusProvider).set(false);
        _chat = nullptr;
        _server.reset();
    }

    // Accessibility on, as when a screen reader listens: Qt watches for the
    // bus from its first question; a screen reader would start it, here the
    // test does. Only the X platform carries Qt's bridge to that bus.
    static void turnAccessibilityOn()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 qPrintable(QStringLiteral("the window needs QT_QPA_PLATFORM=xcb, not %1")
                                .arg(QGuiApplication::platformName())));
        (void)QAccessible::isActive();
        if (QDBusConnection::sessionBus().isConnected())
            QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "accessibility never came on: run it through tests/host/run_on_desktop.sh", 20'000);
    }

    QList<a11y_tree::Node> tree() const { return a11y_tree::tree(_saver->view()); }

    // Saves the tree as a11y-<feature>-<state>.txt and the picture beside it,
    // then fails on each unnamed control, dialog, or malformed name, with the
    // path to it. `wanted`: nodes (role, name) that must be in the tree.
    void check(const QString& feature, const QString& state,
               const QList<std::pair<QAccessible::Role, QString>>& wanted = {})
    {
        using namespace a11y_tree;
        // A screen that never stops moving (an animated backdrop) has no
        // last frame to wait for: the waits below bound the check anyway.
        (void)_saver->settle();
        // The tree follows the items on the event loop's next turns (names
        // bound to a model's rows, a popup's content made as it opens).
        QList<Node> nodes;
        const auto good = [&] {
            nodes = tree();
            return faults(nodes).isEmpty()
                && std::all_of(wanted.cbegin(), wanted.cend(), [&](const auto& w) { return has(nodes, w.first, w.second); });
        };
        const bool settled = QTest::qWaitFor(good, 3000);
        QDir().mkpath(ScreenshotSaver::artifactsDir());
        QFile file(QDir(ScreenshotSaver::artifactsDir())
                       .filePath(QStringLiteral("a11y-%1-%2.txt").arg(feature, state)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(describe(nodes).toUtf8());
        _saver->save(QStringLiteral("a11y-") + feature, state, QStringLiteral("Oscuro"));
        if (settled)
            return;
        QString missing;
        for (const auto& [role, name] : wanted)
            if (!has(nodes, role, name))
                missing += QStringLiteral("missing: ") + label(role, name) + QLatin1Char('\n');
        QFAIL(qPrintable(QStringLiteral("%1 / %2:\n%3%4(tree in %5)")
                             .arg(feature, state, faults(nodes), missing, file.fileName())));
    }
};
