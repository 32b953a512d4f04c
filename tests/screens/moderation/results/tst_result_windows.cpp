// The NAMES, LIST and WHO windows on the test clock: the NAMES lookup and
// its badges, LIST rows as the server sent them (missing or empty topics,
// formatting codes, long names, counts that are not numbers), each WHO
// window taking the answer for its own target, the minute after which a
// wait is dropped, and waits ending with the chat screen.

#include "../../chat/chat_area_fixture.h"
#include "providers/connection_state_providers.h"
#include "screens/moderation/moderation_layer_state.h"
#include "screens/moderation/results/result_windows.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct ResultsFixture : ChatAreaFixture {
    std::unique_ptr<ModerationLayerState> layer;
    std::unique_ptr<QSignalSpy> toasts, names, lists, whos;

    bool start()
    {
        if (!connect())
            return false;
        layer = std::make_unique<ModerationLayerState>(*scope);
        ResultWindows* w = layer->results();
        toasts = std::make_unique<QSignalSpy>(w, &ResultWindows::toastRequested);
        names = std::make_unique<QSignalSpy>(w, &ResultWindows::namesWindowRequested);
        lists = std::make_unique<QSignalSpy>(w, &ResultWindows::listWindowRequested);
        whos = std::make_unique<QSignalSpy>(w, &ResultWindows::whoWindowRequested);
        return true;
    }
    ResultWindows& windows() { return *layer->results(); }
    int listeners(const char* kind) { return engine().listenerCounts().value(QString::fromLatin1(kind)); }

    template <typename Model>
    static Model* model(const QSignalSpy& spy, int i)
    {
        return qobject_cast<Model*>(spy.at(i).at(1).value<QObject*>());
    }
    static QString title(const QSignalSpy& spy, int i) { return spy.at(i).at(0).toString(); }

    // One column of every row of `m`.
    static QVariantList column(const QAbstractItemModel* m, int role)
    {
        QVariantList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, 0), role);
        return out;
    }

    void whoAnswer(const QString& mask, const QStringList& nicks)
    {
        for (const QString& nick : nicks)
            line(QStringLiteral(":irc.test 352 ana %1 u%2 h%2.example irc.test %2 H@ :0 Nombre %2").arg(mask, nick));
        line(QStringLiteral(":irc.test 315 ana %1 :End of /WHO list.").arg(mask));
    }
};

} // namespace

Q_DECLARE_METATYPE(NamesResultsModel::BadgeKind)

class TstResultWindows : public QObject {
    Q_OBJECT

private slots:
    // The channel is found in any letter case and its window carries the
    // name as typed; a name without "#", a channel not joined or a private
    // conversation gives the toast and no window.
    void namesLookup_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << "#sala" << true;
        QTest::newRow("other letter case") << "#SaLA" << true;
        QTest::newRow("without #") << "sala" << false;
        QTest::newRow("not joined") << "#otra" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a private conversation") << "bea" << false;
    }
    void namesLookup()
    {
        QFETCH(QString, asked);
        QFETCH(bool, found);
        ResultsFixture f;
        QVERIFY(f.start());
        f.joined(QStringLiteral("#sala"));
        f.line(QStringLiteral(":bea!b@h.example PRIVMSG ana :hola"));
        QVERIFY(f.scope->read(channelsProvider).state().contains(QStringLiteral("bea")));
        QCOMPARE(f.windows().showNames(asked), found);
        QCOMPARE(f.names->size(), found ? 1 : 0);
        if (found) {
            QCOMPARE(f.title(*f.names, 0), QStringLiteral("Usuarios en ") + asked);
            QCOMPARE(f.toasts->size(), 0);
        } else {
            QCOMPARE(f.toasts->size(), 1);
            QCOMPARE(f.toasts->at(0).at(0).toString(), QStringLiteral("Canal no encontrado"));
            QCOMPARE(f.toasts->at(0).at(1).toInt(), 2000);
        }
    }

    // Each prefix's badge colour; "~" is one of the "other" prefixes.
    void badgeKinds_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<NamesResultsModel::BadgeKind>("kind");
        QTest::newRow("op") << "@" << NamesResultsModel::RedBadge;
        QTest::newRow("admin") << "&" << NamesResultsModel::PurpleBadge;
        QTest::newRow("halfop") << "%" << NamesResultsModel::OrangeBadge;
        QTest::newRow("voice") << "+" << NamesResultsModel::GreenBadge;
        QTest::newRow("owner") << "~" << NamesResultsModel::BlueBadge;
        QTest::newRow("none") << "" << NamesResultsModel::NoBadge;
    }
    void badgeKinds()
    {
        QFETCH(QString, prefix);
        QFETCH(NamesResultsModel::BadgeKind, kind);
        QCOMPARE(NamesResultsModel::badgeKind(prefix), kind);
    }

    // The window lists every user with the highest prefix of each;
    // 200-character channel names work alike.
    void namesRowsFollowTheChannel_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("short name") << "#sala";
        QTest::newRow("200-character name") << QString("#" + QString(199, u'n'));
    }
    void namesRowsFollowTheChannel()
    {
        QFETCH(QString, channel);
        ResultsFixture f;
        QVERIFY(f.start());
        f.line(":irc.test 005 ana PREFIX=(qaohv)~&@%+ :are supported");
        f.joined(channel);
        f.line(QStringLiteral(":irc.test 353 ana = %1 :~duena &admin @op +%mixta +voz plano ana").arg(channel));
        f.line(QStringLiteral(":irc.test 366 ana %1 :End of /NAMES list.").arg(channel));
        QVERIFY(f.windows().showNames(channel.toUpper()));
        const auto* m = f.model<NamesResultsModel>(*f.names, 0);
        QVERIFY(m);
        QVariantList nicks = f.column(m, NamesResultsModel::NickRole);
        QVariantList prefixes = f.column(m, NamesResultsModel::PrefixRole);
        QCOMPARE(m->rowCount(), 7);
        QHash<QString, QString> byNick;
        for (int i = 0; i < nicks.size(); ++i)
            byNick.insert(nicks[i].toString(), prefixes[i].toString());
        QCOMPARE(byNick.value("duena"), "~");
        QCOMPARE(byNick.value("admin"), "&");
        QCOMPARE(byNick.value("op"), "@");
        QCOMPARE(byNick.value("mixta"), "%");
        QCOMPARE(byNick.value("voz"), "+");
        QCOMPARE(byNick.value("plano"), "");
        QCOMPARE(f.column(m, NamesResultsModel::BadgeKindRole).at(nicks.indexOf("duena")).toInt(),
                 int(NamesResultsModel::BlueBadge));
    }

    // Rows as the server sent them, in its order: a missing topic is
    // "Sin topic" in the view (hasTopic false), an empty one an empty line;
    // formatting codes go, a 400-character topic and a 200-character name
    // stay whole; a count that is not a number is 0. The title carries the
    // pattern only when there is one.
    void listRows()
    {
        ResultsFixture f;
        QVERIFY(f.start());
        const QString longName = "#" + QString(199, u'l');
        const QString longTopic = QString(400, u't');
        QVERIFY(f.windows().showList(std::nullopt));
        QVERIFY(f.windows().showList(QStringLiteral("*rol*")));
        f.line(":irc.test 321 ana Channel :Users  Name");
        f.line(":irc.test 322 ana #sin 3");
        f.line(":irc.test 322 ana #vacio 4 :");
        f.line(QStringLiteral(":irc.test 322 ana #color 5 :\x03") + "04rojo\x0f y \x02negrita\x02");
        f.line(":irc.test 322 ana " + longName + " muchos :" + longTopic);
        f.line(":irc.test 322 ana #uno 1");
        f.line(":irc.test 323 ana :End of /LIST");
        QCOMPARE(f.lists->size(), 2);
        QCOMPARE(f.title(*f.lists, 0), QStringLiteral("Lista de Canales"));
        QCOMPARE(f.title(*f.lists, 1), QStringLiteral("Lista de Canales (*rol*)"));
        const auto* m = f.model<ListResultsModel>(*f.lists, 0);
        QVERIFY(m);
        QCOMPARE(f.column(m, ListResultsModel::ChannelRole),
                 QVariantList({ "#sin", "#vacio", "#color", longName, "#uno" }));
        QCOMPARE(f.column(m, ListResultsModel::UsersRole), QVariantList({ 3, 4, 5, 0, 1 }));
        QCOMPARE(f.column(m, ListResultsModel::UsersTextRole),
                 QVariantList({ "3 usuarios", "4 usuarios", "5 usuarios", "0 usuarios", "1 usuario" }));
        QCOMPARE(f.column(m, ListResultsModel::HasTopicRole), QVariantList({ false, true, true, true, false }));
        QCOMPARE(f.column(m, ListResultsModel::TopicRole),
                 QVariantList({ "", "", "rojo y negrita", longTopic, "" }));
        QCOMPARE(f.listeners("list"), 0);
        QCOMPARE(f.windows().waiting(), 0);
        // The next answer opens nothing more.
        f.line(":irc.test 323 ana :End of /LIST");
        QCOMPARE(f.lists->size(), 2);
    }

    // Two /who before either answer: each window opens with the answer for
    // its own target, whatever the order and letter case; an answer for a
    // third channel (the engine's own refresh) fills neither.
    void whoTakesItsOwnAnswer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("as sent") << "#uno"
                                 << "#dos";
        QTest::newRow("other letter case") << "#UNO"
                                           << "#Dos";
        QTest::newRow("without # and blanks") << " uno "
                                              << "dos";
    }
    void whoTakesItsOwnAnswer()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        ResultsFixture f;
        QVERIFY(f.start());
        QVERIFY(f.windows().showWho(first));
        QVERIFY(f.windows().showWho(second));
        QCOMPARE(f.listeners("who"), 2);
        f.whoAnswer("#tres", { "zeta" });
        QCOMPARE(f.whos->size(), 0);
        f.whoAnswer("#dos", { "bea", "carla" });
        QCOMPARE(f.whos->size(), 1);
        QCOMPARE(f.title(*f.whos, 0), QStringLiteral("Usuarios en ") + second);
        f.whoAnswer("#uno", { "ana" });
        QCOMPARE(f.whos->size(), 2);
        QCOMPARE(f.title(*f.whos, 1), QStringLiteral("Usuarios en ") + first);
        const auto* dos = f.model<WhoResultsModel>(*f.whos, 0);
        const auto* uno = f.model<WhoResultsModel>(*f.whos, 1);
        QCOMPARE(f.column(dos, WhoResultsModel::NickRole), QVariantList({ "bea", "carla" }));
        QCOMPARE(f.column(dos, WhoResultsModel::UserHostRole),
                 QVariantList({ "ubea@hbea.example", "ucarla@hcarla.example" }));
        QCOMPARE(f.column(dos, WhoResultsModel::StatusRole), QVariantList({ "H@", "H@" }));
        QCOMPARE(f.column(uno, WhoResultsModel::NickRole), QVariantList({ "ana" }));
        QCOMPARE(f.listeners("who"), 0);
        f.whoAnswer("#uno", { "otra" });
        QCOMPARE(f.whos->size(), 2);
    }

    // A wait with no answer is dropped without a word after a minute: an
    // answer a moment before still opens, one after opens nothing. A LIST
    // that never ends opens nothing and is dropped the same way.
    void waitsEndAfterAMinute_data()
    {
        QTest::addColumn<bool>("who");
        QTest::addColumn<qint64>("answeredAfterMs");
        QTest::addColumn<bool>("opens");
        QTest::newRow("WHO just in time") << true << ResultWindows::kAnswerWaitMs - 1 << true;
        QTest::newRow("WHO too late") << true << ResultWindows::kAnswerWaitMs << false;
        QTest::newRow("LIST just in time") << false << ResultWindows::kAnswerWaitMs - 1 << true;
        QTest::newRow("LIST too late") << false << ResultWindows::kAnswerWaitMs << false;
    }
    void waitsEndAfterAMinute()
    {
        QFETCH(bool, who);
        QFETCH(qint64, answeredAfterMs);
        QFETCH(bool, opens);
        ResultsFixture f;
        QVERIFY(f.start());
        who ? f.windows().showWho("#sala") : f.windows().showList(std::nullopt);
        // A LIST that has begun but never ends.
        f.line(":irc.test 321 ana Channel :Users  Name");
        f.line(":irc.test 322 ana #sala 3 :hola");
        f.clock.advance(answeredAfterMs);
        QCoreApplication::processEvents();
        if (!opens) {
            QCOMPARE(f.listeners(who ? "who" : "list"), 0);
            QTRY_COMPARE(f.windows().waiting(), 0);
        }
        who ? f.whoAnswer("#sala", { "bea" }) : f.line(":irc.test 323 ana :End of /LIST");
        QCOMPARE((who ? f.whos : f.lists)->size(), opens ? 1 : 0);
        QCOMPARE(f.toasts->size(), 0);
        QCOMPARE(f.windows().waiting(), 0);
    }

    // The waits go with the chat screen's layer: no listener stays behind
    // and a later answer reaches no window.
    void waitsEndWithTheLayer()
    {
        ResultsFixture f;
        QVERIFY(f.start());
        const int lists = f.listeners("list"), whos = f.listeners("who");
        QVERIFY(f.windows().showList(std::nullopt));
        QVERIFY(f.windows().showWho("#sala"));
        bool opened = false;
        QObject::connect(f.layer->results(), &ResultWindows::listWindowRequested, [&] { opened = true; });
        QObject::connect(f.layer->results(), &ResultWindows::whoWindowRequested, [&] { opened = true; });
        f.layer.reset();
        QCOMPARE(f.listeners("list"), lists);
        QCOMPARE(f.listeners("who"), whos);
        f.line(":irc.test 323 ana :End of /LIST");
        f.whoAnswer("#sala", { "bea" });
        f.clock.advance(ResultWindows::kAnswerWaitMs);
        QVERIFY(!opened);
    }

    // A closed window's rows go with it.
    void closedWindowDropsItsModel()
    {
        ResultsFixture f;
        QVERIFY(f.start());
        f.joined("#sala");
        QVERIFY(f.windows().showNames("#sala"));
        QPointer<QObject> m = f.names->at(0).at(1).value<QObject*>();
        QVERIFY(m);
        f.windows().windowClosed(m);
        QTRY_VERIFY(m.isNull());
    }
};

WL_TEST_MAIN(TstResultWindows)
#include "tst_result_windows.moc"
