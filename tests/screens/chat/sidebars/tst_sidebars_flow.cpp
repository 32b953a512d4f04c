// The chat screen's side panels driven as a person does it, in the real
// window against a private InspIRCd, with a second person on a plain
// client: a private message lands in the channel list, the second
// person's modes move the user between the user list's groups, closing
// channels parts them, and the silence of private messages drops them.

#include "../../../harness/raw_line_client.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstSidebarsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    // A line from the application's user since `from`: `command` with
    // `text` somewhere in it.
    bool peerSees(const QString& command, const QString& text, int from, int timeoutMs = 10'000)
    {
        return _w->waitFor(
            [&] {
                for (int i = from; i < _peer->lines.size(); ++i) {
                    const QString& line = _peer->lines[i];
                    if (line.startsWith(QLatin1Char(':') + kNick + QLatin1Char('!'), Qt::CaseInsensitive)
                        && line.section(QLatin1Char(' '), 1, 1) == command && line.contains(text, Qt::CaseInsensitive))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    // The second person joins `channel` and the server has told him who is
    // in it.
    bool peerJoins(const QString& channel)
    {
        const int from = _peer->lines.size();
        _peer->send(QStringLiteral("JOIN ") + channel);
        return _w->waitFor([&] {
            for (int i = from; i < _peer->lines.size(); ++i)
                if (_peer->lines[i].contains(QStringLiteral(" 366 ")) && _peer->lines[i].contains(channel, Qt::CaseInsensitive))
                    return true;
            return false;
        });
    }

    // The headings and nicks the user list shows, in order.
    QStringList userListRows() const
    {
        QStringList rows;
        auto* list = qobject_cast<QQuickItem*>(_w->find(QStringLiteral("userList")));
        if (!list)
            return rows;
        auto* model = qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>());
        if (!model)
            return rows;
        const QHash<int, QByteArray> roles = model->roleNames();
        const int kind = roles.key("kind");
        const int heading = roles.key("heading");
        const int nick = roles.key("nick");
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i, 0);
            rows << (at.data(kind).toString() == QLatin1String("heading") ? QLatin1Char('[') + at.data(heading).toString() + QLatin1Char(']')
                                                                          : at.data(nick).toString());
        }
        return rows;
    }

    // The heading the user list shows `who` under.
    QString groupOf(const QString& who) const
    {
        QString group;
        for (const QString& row : userListRows()) {
            if (row.startsWith(QLatin1Char('[')))
                group = row;
            else if (row.compare(who, Qt::CaseInsensitive) == 0)
                return group;
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The second person is in the channel first, so the server makes him
        // its operator.
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        QVERIFY(peerJoins(kChannel));

        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY(_w->waitShown(QStringLiteral("channelTree"), WindowFixture::kLoginWaitMs));
        QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + kChannel, WindowFixture::kLoginWaitMs));
        QVERIFY2(_w->waitFor([&] {
            for (const QString& line : std::as_const(_peer->lines))
                if (line.startsWith(QStringLiteral(":%1!").arg(kNick)) && line.contains(QStringLiteral(" JOIN ")))
                    return true;
            return false;
        }),
                 qPrintable(_peer->lines.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // The second person's private message opens an entry under "MENSAJES
    // PRIVADOS" that shows his nick as he spells it, with an unread badge
    // while another conversation is on screen.
    void privateMessageOpensAnEntry()
    {
        _peer->send(QStringLiteral("PRIVMSG %1 :hola, ¿me lees?").arg(kNick));
        const QString entry = QStringLiteral("channelEntry_") + kPeerNick.toLower();
        QVERIFY(_w->waitShown(entry));
        QVERIFY(_w->waitShown(QStringLiteral("channelSection_privates")));
        // The entry shows the peer as the server spells him.
        auto* tree = qobject_cast<QAbstractItemModel*>(
            _w->find(QStringLiteral("channelTree"))->property("model").value<QObject*>());
        QVERIFY(tree);
        int row = -1;
        QVERIFY(QMetaObject::invokeMethod(tree, "indexOfEntry", Q_RETURN_ARG(int, row), Q_ARG(QString, kPeerNick)));
        QVERIFY(row >= 0);
        QTRY_COMPARE(tree->index(row, 0).data(tree->roleNames().key("displayNick")).toString(), kPeerNick);
        QVERIFY(_w->waitShown(QStringLiteral("unreadBadge_") + kPeerNick.toLower()));
    }

    // The second person's modes move the user between the groups of the
    // user list as they happen.
    void modesMoveTheUserBetweenGroups()
    {
        QVERIFY(_w->waitShown(QStringLiteral("userList")));
        QVERIFY2(_w->waitFor([&] { return groupOf(kNick) == QStringLiteral("[👤 Usuarios]"); }),
                 qPrintable(userListRows().join(',')));
        QCOMPARE(groupOf(kPeerNick), QStringLiteral("[⚡ Ops]"));
        _peer->send(QStringLiteral("MODE %1 +v %2").arg(kChannel, kNick));
        QVERIFY2(_w->waitFor([&] { return groupOf(kNick) == QStringLiteral("[🎙️ Voice]"); }),
                 qPrintable(userListRows().join(',')));
        _peer->send(QStringLiteral("MODE %1 +o %2").arg(kChannel, kNick));
        QVERIFY2(_w->waitFor([&] { return groupOf(kNick) == QStringLiteral("[⚡ Ops]"); }),
                 qPrintable(userListRows().join(',')));
        _peer->send(QStringLiteral("MODE %1 -o %2").arg(kChannel, kNick));
        QVERIFY2(_w->waitFor([&] { return groupOf(kNick) == QStringLiteral("[🎙️ Voice]"); }),
                 qPrintable(userListRows().join(',')));
    }

    // A click on the second person's row opens his menu; a double click
    // opens the private conversation with him, and no menu ("Doble tap
    // abre privado" is on by default).
    void doubleClickOnANickOpensAPrivateConversation()
    {
        ProviderScope& scope = WindowFixture::scope();
        const auto current = [&scope] { return scope.read(currentChannelProvider).state().value_or(QString()); };
        QCOMPARE(current(), kChannel);
        const QString row = QStringLiteral("userRow_") + kPeerNick;
        QVERIFY(_w->waitShown(row));
        QObject* users = _w->find(QStringLiteral("userList"))->property("users").value<QObject*>();
        QVERIFY(users);
        const auto waiting = [users] {
            bool pending = false;
            QMetaObject::invokeMethod(users, "clickPending", Q_RETURN_ARG(bool, pending));
            return pending;
        };

        QVERIFY(_w->click(row));
        QVERIFY(_w->waitShown(QStringLiteral("userMenuSheet")));
        QVERIFY(_w->showsText(QStringLiteral("userMenuNick"), kPeerNick));
        QVERIFY(!waiting());
        _w->pressKey(Qt::Key_Escape);
        QObject* sheet = _w->find(QStringLiteral("userMenuSheet"));
        QVERIFY(_w->waitFor([sheet] { return !sheet->property("visible").toBool(); }));

        QQuickItem* target = _w->item(row);
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(_w->view(), centre);
        QTest::mouseDClick(_w->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY2(_w->waitFor([&] { return current() == kPeerNick.toLower(); }), qPrintable(current()));
        QVERIFY(_w->waitFor([&] { return !waiting(); }));
        QVERIFY(!_w->isShown(QStringLiteral("userMenuSheet")));
        _w->screenshot(QStringLiteral("user-list"), QStringLiteral("double-click-private"));

        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kChannel));
        QVERIFY(_w->waitFor([&] { return current() == kChannel; }));
    }

    // The close button of a channel entry leaves the channel: the second
    // person sees the PART.
    void closingAChannelEntryPartsIt()
    {
        const QString channel = QStringLiteral("#cierre");
        QVERIFY(peerJoins(channel));
        const int from = _peer->lines.size();
        // Joined by the engine: joining from the channel list is another
        // screen's work.
        WindowFixture::engine().joinChannel(channel);
        QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + channel));
        QVERIFY(peerSees(QStringLiteral("JOIN"), channel, from));
        QVERIFY(_w->click(QStringLiteral("closeButton_") + channel));
        QVERIFY(peerSees(QStringLiteral("PART"), channel, from));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("channelEntry_") + channel); }));
    }

    // "Cerrar todos los canales" leaves every channel.
    void closeAllChannelsPartsEveryChannel()
    {
        const QStringList channels { QStringLiteral("#uno"), QStringLiteral("#dos") };
        for (const QString& channel : channels)
            QVERIFY(peerJoins(channel));
        const int from = _peer->lines.size();
        for (const QString& channel : channels)
            WindowFixture::engine().joinChannel(channel);
        for (const QString& channel : channels) {
            QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + channel));
            QVERIFY(peerSees(QStringLiteral("JOIN"), channel, from));
        }
        QVERIFY(_w->click(QStringLiteral("closeAllChannelsButton")));
        for (const QString& channel : channels + QStringList { kChannel })
            QVERIFY2(peerSees(QStringLiteral("PART"), channel, from), qPrintable(channel));
        QVERIFY(_w->waitFor([&] {
            for (const QString& channel : channels + QStringList { kChannel })
                if (_w->isShown(QStringLiteral("channelEntry_") + channel))
                    return false;
            return true;
        }));
        // Only the private conversation is left, and it is current.
        QVERIFY(_w->isShown(QStringLiteral("channelEntry_") + kPeerNick.toLower()));
    }

    // With the silence of private messages on, the second person's private
    // messages are dropped: no conversation comes back.
    void silenceOfPrivateMessagesDropsThem()
    {
        const QString entry = QStringLiteral("channelEntry_") + kPeerNick.toLower();
        QVERIFY(_w->click(QStringLiteral("closeButton_") + kPeerNick.toLower()));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(entry); }));
        QVERIFY(_w->click(QStringLiteral("ignoreAllPrivatesBadge")));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("ignoreAllPrivatesBadge"), QStringLiteral("ON")); }));
        QVERIFY(WindowFixture::engine().ignoresAllPrivates());

        const int from = _peer->lines.size();
        _peer->send(QStringLiteral("PRIVMSG %1 :¿sigues ahí?").arg(kNick));
        // The engine answers that it does not take private messages.
        QVERIFY(peerSees(QStringLiteral("NOTICE"), kPeerNick, from));
        QVERIFY(!WindowFixture::engine().channel(kPeerNick.toLower()));
        QVERIFY(!_w->isShown(entry));

        QVERIFY(_w->click(QStringLiteral("ignoreAllPrivatesBadge")));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("ignoreAllPrivatesBadge"), QStringLiteral("OFF")); }));
    }
};

WL_TEST_MAIN(TstSidebarsFlow)
#include "tst_sidebars_flow.moc"
