// The channel browser as a person uses it, in the real window against
// InspIRCd with a second person on a plain client who holds three open
// channels with topics and a secret one: Ctrl+L lists the open channels
// with their user counts and topics (the secret one absent), a search
// narrows them, "Nombre" sorts them Z to A, and a tap on a row joins that
// channel, which the side panel then shows and the screen switches to.

#include "../../../harness/raw_line_client.h"
#include "providers/runtime_providers.h"
#include "screens/moderation/channel_list/channel_list_dialog_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

// Vereda is the user at the window and logs in as a guest. Brezo below is the second person, whose
// plain client records the lines the server sends.
const QString kNick = QStringLiteral("Vereda");
const QString kPeerNick = QStringLiteral("Brezo");

} // namespace

// The slots run in the order they are declared and share one window, one server and one peer.
// login() builds the channels that searchSortAndJoin() expects to find, so the steps cannot be
// reordered or run apart.
class TstChannelListFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    // Declared after the window fixture, which holds the server, so that even plain destruction
    // drops this client first.
    std::unique_ptr<RawLineClient> _peer;

    // Gives null when the dialog does not exist or its "listState" is of another type. shown()
    // uses the result without a check, so a test has to verify browser() before it reads the rows.
    ChannelListDialogState* browser() const
    {
        QObject* dialog = _w->find(QStringLiteral("channelListDialog"));
        return dialog ? qobject_cast<ChannelListDialogState*>(dialog->property("listState").value<QObject*>()) : nullptr;
    }
    // The rows shown as "<channel> <users> <topic>", in display order.
    QStringList shown() const
    {
        QStringList out;
        ChannelListModel* model = browser()->channels();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row);
            out << QStringLiteral("%1 %2 %3")
                       .arg(at.data(ChannelListModel::ChannelRole).toString())
                       .arg(at.data(ChannelListModel::UsersRole).toInt())
                       .arg(at.data(ChannelListModel::TopicRole).toString());
        }
        return out;
    }

private slots:
    // The server has to be up before either client can reach it. The peer is only connected here;
    // login() waits for its welcome.
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        // The peer goes first because it is a client of the server that the window fixture holds.
        _peer.reset();
        _w.reset();
    }

    void login()
    {
        QVERIFY2(_w->logInAsGuest(kNick, QStringLiteral("#orbelnet"), _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY2(_w->waitShown(QStringLiteral("userRow_") + kNick, WindowFixture::kLoginWaitMs), "we never showed in our user list");
        // Numeric 001 is the server's welcome. Before it the peer is not registered, and its JOIN
        // and TOPIC lines would be refused.
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        const QList<std::pair<QString, QString>> channels {
            { QStringLiteral("#cafe-tertulia"), QStringLiteral("Charla tranquila") },
            { QStringLiteral("#cafe-lectura"), QStringLiteral("Libros y más libros") },
            { QStringLiteral("#jardin"), QStringLiteral("Plantas") },
        };
        // Brezo creates each channel by joining it and stays inside as its only member. That is
        // why the listing is later expected to show a user count of 1.
        for (const auto& [channel, topic] : channels) {
            _peer->join(channel);
            _peer->send(QStringLiteral("TOPIC %1 :%2").arg(channel, topic));
        }
        _peer->join(QStringLiteral("#secreto"));
        // Mode +s hides the channel from the LIST of anyone who is not in it, and Vereda never
        // joins it.
        _peer->send(QStringLiteral("MODE #secreto +s"));
        // The echo proves that the mode is in force before the browser asks for its list. Without
        // this wait "#secreto" could still be public when LIST arrives, and its absence would be a
        // matter of timing.
        QVERIFY(_peer->waitForLine([](const QString& l) { return l.contains(QStringLiteral("MODE #secreto")) && l.contains(QStringLiteral("+s")); }) >= 0);
        // "#jardin" is the last channel in the list above, so its topic echo means the server has
        // already handled the topics sent before it.
        QVERIFY(_peer->waitFor(QStringLiteral("TOPIC #jardin")));
    }

    void searchSortAndJoin()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        _w->pressKey(Qt::Key_L, Qt::ControlModifier);
        QVERIFY2(_w->waitShown(QStringLiteral("channelListDialog")), "Ctrl+L opened no channel browser");
        QVERIFY(browser());
        // Rows appear only when the whole answer has ended, so reading them earlier would give an
        // empty list.
        QVERIFY(_w->waitFor([&] { return !browser()->isLoading(); }));
        const QStringList rows = shown();
        // The server may put the channel's modes before its topic ("[+nt] ").
        const auto listed = [&rows](const QString& channel, const QString& topic) {
            // The count sits between two blanks, which also keeps a longer channel name from
            // matching. A row such as "#jardin 1 [+nt] Plantas" passes, since only its start and
            // its end are compared.
            return std::any_of(rows.cbegin(), rows.cend(), [&](const QString& r) {
                return r.startsWith(channel + QStringLiteral(" 1 ")) && r.endsWith(topic);
            });
        };
        QVERIFY2(listed(QStringLiteral("#cafe-tertulia"), QStringLiteral("Charla tranquila")), qPrintable(rows.join(u'\n')));
        QVERIFY2(listed(QStringLiteral("#cafe-lectura"), QStringLiteral("Libros y más libros")), qPrintable(rows.join(u'\n')));
        QVERIFY2(listed(QStringLiteral("#jardin"), QStringLiteral("Plantas")), qPrintable(rows.join(u'\n')));
        // Checked after the three open channels were found, so an empty listing cannot pass for a
        // hidden channel.
        QVERIFY2(!rows.join(u'\n').contains(QStringLiteral("#secreto")), qPrintable(rows.join(u'\n')));
        QVERIFY(_w->waitShown(QStringLiteral("channelListRow_#jardin")));

        // Typed in capitals on purpose: the search ignores case, so "CAFE" keeps both "#cafe-"
        // channels and drops "#jardin".
        QVERIFY(_w->typeText(QStringLiteral("channelListSearch"), QStringLiteral("CAFE")));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("channelListCount"), QStringLiteral("2 canales disponibles")); }));
        // The first tap on a new sort key sorts descending, so "#cafe-tertulia" comes before
        // "#cafe-lectura". A second tap would turn the order round.
        QVERIFY(_w->click(QStringLiteral("channelListSortName")));
        const QStringList sorted = shown();
        QCOMPARE(sorted.size(), 2);
        QVERIFY2(sorted.at(0).startsWith(QStringLiteral("#cafe-tertulia ")) && sorted.at(1).startsWith(QStringLiteral("#cafe-lectura ")),
                 qPrintable(sorted.join(u'\n')));
        QVERIFY(!_w->screenshot(QStringLiteral("channel-list-flow"), QStringLiteral("searched-by-name")).isEmpty());

        // Taken before the click, so the search below covers the lines that follow it, however
        // quickly the JOIN comes back.
        const int from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("channelListRow_#cafe-lectura")));
        // Brezo is still in "#cafe-lectura", so the server relays the newcomer's JOIN to him. This
        // shows that the join reached the server and was accepted, which the window alone could
        // not prove.
        QVERIFY2(_peer->waitForLine([](const QString& l) { return RawLineClient::isFrom(l, kNick, QStringLiteral("JOIN")) && l.contains(QStringLiteral("#cafe-lectura")); },
                                    WindowFixture::kDefaultWaitMs, from)
                     >= 0,
                 "the second person saw no JOIN");
        QVERIFY(_w->waitFor([&] { return !WindowFixture::shows(_w->find(QStringLiteral("channelListDialog"))); }));
        QVERIFY2(_w->waitShown(QStringLiteral("channelEntry_#cafe-lectura")), "the side panel never showed the joined channel");
        // The provider holds an optional, so having no current channel does not compare equal and
        // the wait goes on until the screen has switched.
        QVERIFY(_w->waitFor([] {
            return WindowFixture::scope().read(currentChannelProvider).state() == std::optional<QString>(QStringLiteral("#cafe-lectura"));
        }));
    }
};

WL_TEST_MAIN(TstChannelListFlow)
#include "tst_channel_list_flow.moc"
