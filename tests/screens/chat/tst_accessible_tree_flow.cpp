// The chat screen as a screen reader reads it, in the real window against a
// private InspIRCd with a second person on a plain client: the accessible
// tree walked from the window (only what shows) names every message by its
// plain text with its author first, in the order the screen shows them top
// to bottom; every dialog has a name; the sidebars' buttons say whose row
// they act on; user rows are list items; the suggestion pop-up and the
// typing line are in the tree; and the login form's fields have names.
// Each dump is saved beside the screenshots (a11y-*.txt).

#include "../../harness/raw_line_client.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");

struct Node {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    int depth = 0;
};

QString roleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// What shows, depth first, each interface's children in their order.
void walk(QAccessibleInterface* node, int depth, QList<Node>& out)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    out << Node { node->role(), node->text(QAccessible::Name), depth };
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), depth + 1, out);
}

QString describe(const QList<Node>& nodes)
{
    QString text;
    for (const Node& n : nodes) {
        QString name = n.name;
        name.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text += QString(n.depth * 2, QLatin1Char(' ')) + roleName(n.role) + QLatin1String(" \"") + name
            + QLatin1String("\"\n");
    }
    return text;
}

// The nodes under the first node of `role` named `name` (itself left out).
QList<Node> under(const QList<Node>& nodes, QAccessible::Role role, const QString& name)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].role != role || nodes[i].name != name)
            continue;
        QList<Node> inside;
        for (qsizetype j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
            inside << nodes[j];
        return inside;
    }
    return {};
}

bool has(const QList<Node>& nodes, QAccessible::Role role, const QString& name)
{
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node& n) { return n.role == role && n.name == name; });
}

} // namespace

class TstAccessibleTreeFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString peerLines() const { return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - 8)).join('\n'); }

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    QList<Node> tree() const
    {
        QList<Node> nodes;
        walk(QAccessible::queryAccessibleInterface(_w->view()), 0, nodes);
        return nodes;
    }

    // The tree, saved as artifacts/a11y-<state>.txt for a person to read.
    QList<Node> dump(const QString& state) const
    {
        const QList<Node> nodes = tree();
        QDir().mkpath(WindowFixture::artifactsDir());
        QFile file(QDir(WindowFixture::artifactsDir()).filePath(QStringLiteral("a11y-%1.txt").arg(state)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(describe(nodes).toUtf8());
        return nodes;
    }

    // Waits until the shown tree has a node of `role` named `name`.
    bool waitForNode(QAccessible::Role role, const QString& name) const
    {
        return WindowFixture::waitFor([&] { return has(tree(), role, name); });
    }

    int rowOf(const QString& text) const
    {
        MessageListRows* rows = chat()->messageArea()->rows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const IRCMessage* m = rows->messageAtRow(row);
            if (m && m->message() == text)
                return row;
        }
        return -1;
    }

    // A modal dialog shows with its name; Escape closes it.
    void checkDialog(const QString& objectName, const QString& title)
    {
        QVERIFY(_w->waitShown(objectName));
        const bool named = waitForNode(QAccessible::Dialog, title);
        const QList<Node> nodes = dump(objectName);
        QVERIFY2(named, qPrintable(describe(nodes)));
        _w->pressKey(Qt::Key_Escape);
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(objectName); }));
    }

private slots:
    void initTestCase()
    {
        // The desktop's accessibility bus is on (run_on_desktop.sh and
        // QT_LINUX_ACCESSIBILITY_ALWAYS_ON): the window is made while a
        // screen reader listens, as for a person who uses one. Qt watches
        // for the bus from its first question; a screen reader would
        // start it, here the test does.
        // Only the X platform carries Qt's bridge to that bus; on any other
        // the wait below could never end well.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 qPrintable(QStringLiteral("the window needs QT_QPA_PLATFORM=xcb, not %1").arg(QGuiApplication::platformName())));
        (void)QAccessible::isActive();
        if (QDBusConnection::sessionBus().isConnected())
            QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        QVERIFY2(WindowFixture::waitFor([] { return QAccessible::isActive(); }, WindowFixture::kLoginWaitMs),
                 "accessibility never came on: run it through tests/host/run_on_desktop.sh");
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void loginFieldsHaveNames()
    {
        QVERIFY(_w->waitShown(QStringLiteral("loginEnterButton")));
        QVERIFY(_w->click(QStringLiteral("loginMoreOptions")));
        QVERIFY(_w->waitShown(QStringLiteral("loginHostField")));
        const bool named = WindowFixture::waitFor([&] {
            const QList<Node> nodes = tree();
            return has(nodes, QAccessible::EditableText, QStringLiteral("Nick"))
                && has(nodes, QAccessible::EditableText, QStringLiteral("Host"))
                && has(nodes, QAccessible::EditableText, QStringLiteral("Puerto"));
        });
        const QList<Node> nodes = dump(QStringLiteral("login"));
        QVERIFY2(named, qPrintable(describe(nodes)));
        QVERIFY(_w->click(QStringLiteral("loginMoreOptions")));
    }

    void logsIn()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        QVERIFY(chat());
    }

    // Each line is named by what a person reads, the author first, and
    // the list reads them as the screen shows them: oldest at the top.
    void messagesAreNamedInScreenOrder()
    {
        const QStringList said = {
            QStringLiteral("\x03"
                           "04rojo\x03 y \x02negrita\x02 :thumbsup:"),
            QStringLiteral("**importante**: usa `make`"),
            QStringLiteral("tercera línea"),
        };
        const QStringList names = {
            kPeerNick + QStringLiteral(": rojo y negrita \U0001F44D"),
            kPeerNick + QStringLiteral(": importante: usa make"),
            kPeerNick + QStringLiteral(": tercera línea"),
        };
        for (const QString& line : said)
            _peer->say(kChannel, line);
        QVERIFY(WindowFixture::waitFor([&] { return rowOf(said.last()) >= 0; }));

        // In screen order: each name after the one above it. The order is
        // mended on the event loop's next turn after the rows move.
        const auto inScreenOrder = [&](const QList<Node>& list) {
            qsizetype last = -1;
            for (const QString& name : names) {
                const auto it = std::find_if(list.cbegin(), list.cend(), [&](const Node& n) {
                    return n.role == QAccessible::StaticText && n.name == name;
                });
                if (it == list.cend() || it - list.cbegin() <= last)
                    return false;
                last = it - list.cbegin();
            }
            return true;
        };
        QList<Node> messages;
        const bool ordered = WindowFixture::waitFor([&] {
            messages = under(tree(), QAccessible::List, QStringLiteral("Mensajes"));
            return inScreenOrder(messages);
        });
        const QList<Node> nodes = dump(QStringLiteral("chat"));
        QVERIFY2(ordered, qPrintable(QLatin1String("not every line named, top to bottom:\n") + describe(messages)));
        for (const Node& n : nodes) {
            QVERIFY2(!n.name.contains(QChar(0x03)) && !n.name.contains(QChar(0x02)), qPrintable(n.name));
            QVERIFY2(!n.name.contains(QLatin1String(":thumbsup:")), qPrintable(n.name));
        }
        for (const Node& n : messages)
            QVERIFY2(n.role != QAccessible::StaticText || !n.name.isEmpty(),
                     qPrintable(QLatin1String("a message text without a name:\n") + describe(messages)));
    }

    // The sidebars' buttons say whose row they act on; users are list items.
    void sidebarButtonsSayWhose()
    {
        const QList<QPair<QAccessible::Role, QString>> wanted = {
            { QAccessible::Button, QStringLiteral("Cerrar ") + kChannel },
            { QAccessible::Button, QStringLiteral("Marcar %1 como favorito").arg(kChannel) },
            { QAccessible::Button, QStringLiteral("Enviar un beso a ") + kPeerNick },
            { QAccessible::Button, QStringLiteral("Enviar un zumbido a ") + kPeerNick },
            { QAccessible::ListItem, kPeerNick },
        };
        const bool all = WindowFixture::waitFor([&] {
            const QList<Node> nodes = tree();
            return std::all_of(wanted.cbegin(), wanted.cend(),
                               [&](const auto& w) { return has(nodes, w.first, w.second); });
        });
        const QList<Node> nodes = dump(QStringLiteral("sidebars"));
        QVERIFY2(all, qPrintable(describe(nodes)));
        const QList<Node> users = under(nodes, QAccessible::List, QStringLiteral("Usuarios"));
        QVERIFY2(has(users, QAccessible::ListItem, kPeerNick) && has(users, QAccessible::ListItem, kNick),
                 qPrintable(describe(users)));
        for (const Node& n : nodes)
            QVERIFY2((n.role != QAccessible::Button && n.role != QAccessible::EditableText) || !n.name.isEmpty(),
                     qPrintable(describe(nodes)));
    }

    void typingLineIsRead()
    {
        _peer->send(QStringLiteral("@+typing=active TAGMSG ") + kChannel);
        const bool read = waitForNode(QAccessible::StaticText, kPeerNick + QStringLiteral(" está escribiendo..."));
        const QList<Node> nodes = dump(QStringLiteral("typing"));
        QVERIFY2(read, qPrintable(describe(nodes)));
        _peer->send(QStringLiteral("@+typing=done TAGMSG ") + kChannel);
    }

    void suggestionsAreAList()
    {
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("/pa")));
        QList<Node> suggestions;
        const bool listed = WindowFixture::waitFor([&] {
            suggestions = under(tree(), QAccessible::List, QStringLiteral("Comandos sugeridos"));
            return std::any_of(suggestions.cbegin(), suggestions.cend(), [](const Node& n) {
                return n.role == QAccessible::ListItem && n.name.startsWith(QLatin1String("/part"));
            });
        });
        const QList<Node> nodes = dump(QStringLiteral("suggestions"));
        QVERIFY2(listed, qPrintable(describe(nodes)));
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QString()));
    }

    void dialogsHaveNames()
    {
        const QString line = QStringLiteral("¿quién viene?");
        _peer->say(kChannel, line);
        int row = -1;
        QVERIFY(WindowFixture::waitFor([&] { return (row = rowOf(line)) >= 0; }));

        chat()->showReplyDialog(row);
        checkDialog(QStringLiteral("replyDialog"), QStringLiteral("Responder a ") + kPeerNick);
        if (QTest::currentTestFailed())
            return;

        chat()->showReactionPicker(row);
        checkDialog(QStringLiteral("reactionPicker"), QStringLiteral("Reaccionar"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("lo edito luego")));
        _w->pressKey(Qt::Key_Return);
        int own = -1;
        QVERIFY(WindowFixture::waitFor([&] {
            own = rowOf(QStringLiteral("lo edito luego"));
            return own >= 0 && chat()->messageArea()->rows()->messageAtRow(own)->messageId().has_value();
        }));
        chat()->showEditMessageDialog(own);
        checkDialog(QStringLiteral("editMessageDialog"), QStringLiteral("Editar mensaje"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QString()));
        _w->pressKey(Qt::Key_F, Qt::ControlModifier);
        checkDialog(QStringLiteral("messageSearchDialog"), QStringLiteral("Buscar mensajes"));
    }
};

WL_TEST_MAIN(TstAccessibleTreeFlow)
#include "tst_accessible_tree_flow.moc"
