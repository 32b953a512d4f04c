// The channel browser without a window: which LIST entries it keeps, the
// search over name and topic, the three sort keys in both directions, the
// names a join hands on, one model reset per search or sort and no row
// signals, hostile entries, a LIST that never ends, and a request that
// could not go out.

#include "../../chat/chat_area_fixture.h"
#include "screens/moderation/channel_list/channel_list_dialog_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Sort = ChannelListDialogState::ChannelSortType;

// Connected as "ana", the browser opened (so "LIST" went out), its model
// watched by Qt's model checker.
struct Opened : ChatAreaFixture {
    std::unique_ptr<ChannelListDialogState> state;
    std::unique_ptr<QAbstractItemModelTester> tester;

    bool setUp()
    {
        if (!connect())
            return false;
        state = std::make_unique<ChannelListDialogState>(*scope);
        tester = std::make_unique<QAbstractItemModelTester>(state->channels(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        state->open();
        return true;
    }
    // A whole LIST answer; each line is "<channel> <users>[ :<topic>]".
    void answered(const QStringList& entries)
    {
        line(QStringLiteral(":irc.test 321 ana Channel :Users  Name"));
        for (const QString& e : entries)
            line(QStringLiteral(":irc.test 322 ana ") + e);
        line(QStringLiteral(":irc.test 323 ana :End of /LIST"));
    }
    QStringList shown(int role = ChannelListModel::ChannelRole) const
    {
        QStringList out;
        for (int row = 0; row < state->channels()->rowCount(); ++row)
            out << state->channels()->index(row).data(role).toString();
        return out;
    }
    int listeners() { return engine().listenerCounts().value(QStringLiteral("list")); }
};

// Five channels with distinct counts, names and topics in mixed case.
const QStringList kFive {
    QStringLiteral("#beta 15 :Charla de Música"),
    QStringLiteral("#Alfa 120 :zona libre"),
    QStringLiteral("#delta x :Ayuda"),
    QStringLiteral("#gamma 7"),
    QStringLiteral("#Eco 42 :bienvenida"),
};

} // namespace

class TstChannelListState : public QObject {
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("chanTypes"); // the server's CHANTYPES
        QTest::newRow("channel") << "#sala" << true << "#";
        QTest::newRow("two characters") << "#a" << true << "#";
        QTest::newRow("blanks around") << "  #sala " << true << "#";
        QTest::newRow("hash alone") << "#" << false << "#";
        QTest::newRow("star") << "*" << false << "#";
        QTest::newRow("two stars") << "**" << false << "#";
        QTest::newRow("blank") << "   " << false << "#";
        QTest::newRow("empty") << "" << false << "#";
        QTest::newRow("other prefix") << "&local" << false << "#";
        QTest::newRow("another prefix of the server's") << "&local" << true << "#&";
        QTest::newRow("no prefix") << "sala" << false << "#";
    }
    void validity()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QFETCH(QString, chanTypes);
        QCOMPARE(ChannelListDialogState::_isValidEntry(ChannelListEntry { .channel = name, .users = 3, .topic = {} },
                                                       chanTypes),
                 kept);
    }

    // What the server lists reaches the rows only through the rule, in the
    // server's order until sorted, with its count and topic.
    void keepsOnlyValidEntries()
    {
        Opened f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->isLoading());
        QCOMPARE(f.written(QStringLiteral("^LIST")), QStringList { QStringLiteral("LIST") });
        f.answered({ QStringLiteral("* 3 :hidden"), QStringLiteral("# 4"), QStringLiteral("#ok 5 :Hola"),
                     QStringLiteral("sala 9"), QStringLiteral("#otro 2") });
        QVERIFY(!f.state->isLoading());
        QCOMPARE(f.shown(), (QStringList { "#ok", "#otro" }));
        QCOMPARE(f.shown(ChannelListModel::UsersRole), (QStringList { "5", "2" }));
        QCOMPARE(f.shown(ChannelListModel::TopicRole), (QStringList { "Hola", "" }));
        QCOMPARE(f.state->countText(), QStringLiteral("2 canales disponibles"));
        QCOMPARE(f.listeners(), 0);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("counted");
        const QStringList all { "#Alfa", "#Eco", "#beta", "#gamma", "#delta" };
        QTest::newRow("empty: all, by users") << "" << all << "5 canales disponibles";
        QTest::newRow("topic in other case") << "MÚSICA" << QStringList { "#beta" } << "1 canal disponible";
        QTest::newRow("name in other case") << "alfa" << QStringList { "#Alfa" } << "1 canal disponible";
        QTest::newRow("trimmed") << "  ayuda  " << QStringList { "#delta" } << "1 canal disponible";
        QTest::newRow("name or topic") << "a" << all << "5 canales disponibles";
        QTest::newRow("blanks only") << "   " << all << "5 canales disponibles";
        QTest::newRow("nothing") << "zzz" << QStringList {} << "0 canales disponibles";
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QFETCH(QString, counted);
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        f.state->setSearchText(query);
        QCOMPARE(f.shown(), expected);
        QCOMPARE(f.state->count(), expected.size());
        QCOMPARE(f.state->countText(), counted);
    }

    // Sort taps from the opening order (users, largest first).
    void sort_data()
    {
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("opening: users descending")
            << QList<int> {} << int(Sort::Users) << false << QStringList { "#Alfa", "#Eco", "#beta", "#gamma", "#delta" };
        QTest::newRow("users again: ascending, unparsed count first")
            << QList<int> { Sort::Users } << int(Sort::Users) << true
            << QStringList { "#delta", "#gamma", "#beta", "#Eco", "#Alfa" };
        QTest::newRow("name: Z to A, case ignored")
            << QList<int> { Sort::Name } << int(Sort::Name) << false
            << QStringList { "#gamma", "#Eco", "#delta", "#beta", "#Alfa" };
        QTest::newRow("name twice: A to Z")
            << QList<int> { Sort::Name, Sort::Name } << int(Sort::Name) << true
            << QStringList { "#Alfa", "#beta", "#delta", "#Eco", "#gamma" };
        QTest::newRow("topic: descending, none last")
            << QList<int> { Sort::Topic } << int(Sort::Topic) << false
            << QStringList { "#Alfa", "#beta", "#Eco", "#delta", "#gamma" };
        QTest::newRow("topic twice: none first")
            << QList<int> { Sort::Topic, Sort::Topic } << int(Sort::Topic) << true
            << QStringList { "#gamma", "#delta", "#Eco", "#beta", "#Alfa" };
        QTest::newRow("a new key starts descending")
            << QList<int> { Sort::Name, Sort::Name, Sort::Users } << int(Sort::Users) << false
            << QStringList { "#Alfa", "#Eco", "#beta", "#gamma", "#delta" };
    }
    void sort()
    {
        QFETCH(QList<int>, taps);
        QFETCH(int, type);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        for (const int tap : taps)
            f.state->changeSortType(Sort(tap));
        QCOMPARE(int(f.state->sortType()), type);
        QCOMPARE(f.state->sortAscending(), ascending);
        QCOMPARE(f.shown(), expected);
    }

    // A new sort keeps the search; a new search keeps the sort.
    void sortAndSearchKeepEachOther()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        f.state->setSearchText(QStringLiteral("e"));
        f.state->changeSortType(Sort::Name);
        QCOMPARE(f.shown(), (QStringList { "#Eco", "#delta", "#beta", "#Alfa" }));
        f.state->setSearchText(QStringLiteral("ta"));
        QCOMPARE(f.shown(), (QStringList { "#delta", "#beta" }));
        QCOMPARE(f.state->sortType(), Sort::Name);
    }

    void joinNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("joins");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        QTest::newRow("without # and with capitals") << "Sala" << true << "#sala"
                                                     << "";
        QTest::newRow("with #: only lower-cased") << "#MiSala" << true << "#misala"
                                                  << "";
        QTest::newRow("trimmed") << "  #Sala  " << true << "#sala"
                                 << "";
        QTest::newRow("blanks only") << "   " << false << ""
                                     << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("two words") << "#a b" << false << "" << ChannelListDialogState::kBadManualNameText;
        QTest::newRow("a list") << "#a,#b" << false << "" << ChannelListDialogState::kBadManualNameText;
        QTest::newRow("a second line") << "#a\r\nQUIT" << false << "" << ChannelListDialogState::kBadManualNameText;
    }
    void joinNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, joins);
        QFETCH(QString, key);
        QFETCH(QString, error);
        Opened f;
        QVERIFY(f.setUp());
        QSignalSpy joined(f.state.get(), &ChannelListDialogState::joinChannelRequested);
        QSignalSpy closed(f.state.get(), &ChannelListDialogState::closeRequested);
        QCOMPARE(f.state->joinManually(typed), joins);
        QCOMPARE(joined.size(), joins ? 1 : 0);
        QCOMPARE(closed.size(), joins ? 1 : 0);
        if (joins)
            QCOMPARE(joined.at(0).at(0).toString(), key);
        QCOMPARE(f.state->manualJoinError(), error);
    }

    // A row joins under its channel's key, as received but lower-cased.
    void rowJoins()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        QSignalSpy joined(f.state.get(), &ChannelListDialogState::joinChannelRequested);
        QSignalSpy closed(f.state.get(), &ChannelListDialogState::closeRequested);
        f.state->joinChannel(f.shown().at(0));
        QCOMPARE(joined.size(), 1);
        QCOMPARE(joined.at(0).at(0).toString(), QStringLiteral("#alfa"));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(f.written(QStringLiteral("^JOIN")), QStringList {});
    }

    // Each keystroke, sort and answer is one reset of the model: no row is
    // inserted, removed, moved or changed on its own.
    void oneResetPerChange()
    {
        Opened f;
        QVERIFY(f.setUp());
        ChannelListModel* model = f.state->channels();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy rowSignals(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
        f.answered(kFive);
        QCOMPARE(resets.size(), 1);
        const QString typed = QStringLiteral("bie");
        for (int i = 1; i <= typed.size(); ++i) {
            f.state->setSearchText(typed.left(i));
            QCOMPARE(resets.size(), 1 + i);
        }
        f.state->changeSortType(Sort::Topic);
        QCOMPARE(resets.size(), 5);
        QCOMPARE(rowSignals.size() + removed.size() + moved.size() + changed.size() + layout.size(), 0);
    }

    // Hostile entries: counts that are no number, formatting codes, a 400-
    // character topic and a 200-character name.
    void badEntries()
    {
        Opened f;
        QVERIFY(f.setUp());
        const QString longName = QLatin1Char('#') + QString(199, QLatin1Char('n'));
        const QString longTopic = QString(400, QLatin1Char('t'));
        f.answered({ QStringLiteral("#cuenta abc :x"), QStringLiteral("#neg -3x"),
                     QStringLiteral("#color 4 :\x03") + QStringLiteral("04Rojo\x03 y \x02negrita\x02"),
                     longName + QStringLiteral(" 8 :") + longTopic });
        QCOMPARE(f.shown().size(), 4);
        f.state->changeSortType(Sort::Name);
        f.state->changeSortType(Sort::Name);
        QCOMPARE(f.shown(), (QStringList { "#color", "#cuenta", "#neg", longName }));
        QCOMPARE(f.shown(ChannelListModel::UsersRole), (QStringList { "4", "0", "0", "8" }));
        QCOMPARE(f.shown(ChannelListModel::TopicRole), (QStringList { "Rojo y negrita", "x", "", longTopic }));
        // The search sees the text as shown, not its codes.
        f.state->setSearchText(QStringLiteral("rojo y"));
        QCOMPARE(f.shown(), QStringList { "#color" });
    }

    // "Canal Oficial" goes to the network's own channel in any case, not to
    // a longer name that only begins with it.
    void official()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.answered({ QStringLiteral("#OrbelNet 300"), QStringLiteral("#orbelnet-ayuda 20"), QStringLiteral("#otro 2") });
        QCOMPARE(f.shown(ChannelListModel::IsOfficialRole), (QStringList { "true", "false", "false" }));
    }

    // A LIST that never ends keeps the browser loading; closing it withdraws
    // the wait, so the late end line changes nothing, and the engine is left
    // with no listener. Reopening asks again.
    void listThatNeverEnds()
    {
        Opened f;
        QVERIFY(f.setUp());
        QCOMPARE(f.listeners(), 1);
        f.line(QStringLiteral(":irc.test 321 ana Channel :Users  Name"));
        f.line(QStringLiteral(":irc.test 322 ana #sala 3 :hola"));
        QVERIFY(f.state->isLoading());
        QCOMPARE(f.state->count(), 0);
        f.state->close();
        QVERIFY(!f.state->isLoading());
        QCOMPARE(f.listeners(), 0);
        f.line(QStringLiteral(":irc.test 323 ana :End of /LIST"));
        QCOMPARE(f.state->count(), 0);

        f.state->open();
        QVERIFY(f.state->isLoading());
        QCOMPARE(f.written(QStringLiteral("^LIST")), (QStringList { "LIST", "LIST" }));
        // Gone while waiting: the engine forgets the wait with it.
        f.state.reset();
        f.tester.reset();
        QCOMPARE(f.listeners(), 0);
        f.answered({ QStringLiteral("#sala 3") });
    }

    // A reload keeps what is shown until the new answer replaces it, and
    // waits only once.
    void reload()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        f.state->loadChannelList();
        f.state->loadChannelList();
        QVERIFY(f.state->isLoading());
        QCOMPARE(f.listeners(), 1);
        QCOMPARE(f.state->count(), 5);
        f.answered({ QStringLiteral("#nuevo 1") });
        QCOMPARE(f.shown(), QStringList { "#nuevo" });
        QVERIFY(!f.state->isLoading());
    }

    // Opening again starts afresh: search, sort and rows.
    void reopenStartsAfresh()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.answered(kFive);
        f.state->setSearchText(QStringLiteral("alfa"));
        f.state->changeSortType(Sort::Name);
        f.state->close();
        f.state->open();
        QCOMPARE(f.state->searchText(), QString());
        QCOMPARE(f.state->sortType(), Sort::Users);
        QVERIFY(!f.state->sortAscending());
        QCOMPARE(f.state->count(), 0);
        QVERIFY(f.state->isLoading());
    }

    // Without a connection nothing goes out: the browser says so instead of
    // loading for ever, and leaves no listener behind.
    void notSent()
    {
        ChatAreaFixture f;
        ChannelListDialogState state(*f.scope);
        state.open();
        QVERIFY(!state.isLoading());
        QCOMPARE(state.notice(), ChannelListDialogState::kNotRequestedText);
        QCOMPARE(f.engine().listenerCounts().value(QStringLiteral("list")), 0);
    }
};

WL_TEST_MAIN(TstChannelListState)
#include "tst_channel_list_state.moc"
