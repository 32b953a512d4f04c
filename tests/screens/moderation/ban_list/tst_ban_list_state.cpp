// The ban list of a channel without a window: the subtitle of a row, the
// count, the rows following the engine's list through an empty start, a
// listing, a repeated mask and a reload, the exact lines of a ban and an
// unban, typed text that would break a line, and no confirmation when
// nothing went out.

#include "../../chat/chat_area_fixture.h"
#include "models/channel_ban.h"
#include "providers/not_sent_text.h"
#include "screens/moderation/ban_list/ban_list_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// "#sala" joined as ana's, the ban list state opened on it as the opener
// spelled it, its model watched by Qt's model checker.
struct Opened : ChatAreaFixture {
    std::unique_ptr<BanListState> state;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> snacks;

    bool setUp(const QString& channel = QStringLiteral("#Sala"))
    {
        if (!connect())
            return false;
        joined(QStringLiteral("#sala"));
        state = std::make_unique<BanListState>(*scope);
        tester = std::make_unique<QAbstractItemModelTester>(state->bans(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        snacks = std::make_unique<QSignalSpy>(state.get(), &BanListState::snackBarRequested);
        state->setChannel(channel);
        return true;
    }
    // A ban-list reply of the server.
    void listed(const QString& mask, const QString& rest = QStringLiteral(" ana 1700000000"))
    {
        line(QStringLiteral(":irc.test 367 ana #sala ") + mask + rest);
    }
    QStringList masks() const
    {
        QStringList out;
        for (int row = 0; row < state->bans()->rowCount(); ++row)
            out << state->bans()->index(row).data(BanListModel::MaskRole).toString();
        return out;
    }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *snacks) {
            out << args.at(0).toString();
            if (args.at(1).toInt() != BanListState::kSnackMs)
                out << QStringLiteral("(duration %1)").arg(args.at(1).toInt());
        }
        return out;
    }
};

ChannelBan ban(const QString& setBy, std::optional<qint64> at)
{
    return ChannelBan(QStringLiteral("*!*@x"), setBy, at);
}

qint64 msAt(int y, int mo, int d, int h, int mi, const QTimeZone& zone)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone).toMSecsSinceEpoch();
}

} // namespace

class TstBanListState : public QObject {
    Q_OBJECT

private slots:
    void subtitle_data()
    {
        QTest::addColumn<QString>("setBy");
        QTest::addColumn<std::optional<qint64>>("at");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("shown");
        const QTimeZone madrid("Europe/Madrid");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("setter and time") << "Bea" << std::optional(msAt(2025, 3, 5, 9, 7, madrid))
                                         << QByteArray("Europe/Madrid") << "por Bea · 5/3/2025 09:07";
        QTest::newRow("time only, afternoon") << "" << std::optional(msAt(2025, 11, 23, 14, 5, madrid))
                                              << QByteArray("Europe/Madrid") << "23/11/2025 14:05";
        QTest::newRow("setter only") << "irc.orbelnet.test" << std::optional<qint64>() << QByteArray("UTC")
                                     << "por irc.orbelnet.test";
        QTest::newRow("neither") << "" << std::optional<qint64>() << QByteArray("UTC") << "";
        QTest::newRow("midnight, in the zone asked") << "Bea" << std::optional(msAt(2024, 12, 31, 23, 30, utc))
                                                     << QByteArray("Europe/Madrid") << "por Bea · 1/1/2025 00:30";
    }
    void subtitle()
    {
        QFETCH(QString, setBy);
        QFETCH(std::optional<qint64>, at);
        QFETCH(QByteArray, zone);
        QFETCH(QString, shown);
        QCOMPARE(BanListState::_banSubtitle(ban(setBy, at), QTimeZone(zone)), shown);
    }

    // The rows follow the engine's list: empty on opening, one inserted row
    // per reply, a repeated mask changes its row in place, a reload empties
    // the list (one reset) and fills it again; the count follows.
    void rowsFollowTheListing()
    {
        Opened f;
        QVERIFY(f.setUp());
        QSignalSpy inserted(f.state->bans(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(f.state->bans(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(f.state->bans(), &QAbstractItemModel::dataChanged);
        QCOMPARE(f.state->countText(), "0 bans");

        f.state->open();
        QCOMPARE(f.written("^MODE"), QStringList { "MODE #sala +b" });
        QCOMPARE(f.state->count(), 0);
        f.listed("*!*@a.example");
        f.listed("Beto!*@*", " irc.orbelnet.test");
        f.listed("*!*@c.example", "");
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(f.masks(), QStringList({ "*!*@a.example", "Beto!*@*", "*!*@c.example" }));
        QCOMPARE(f.state->countText(), "3 bans");
        const QModelIndex second = f.state->bans()->index(1);
        QCOMPARE(second.data(BanListModel::SubtitleRole).toString(), "por irc.orbelnet.test");
        QCOMPARE(f.state->bans()->index(2).data(BanListModel::SubtitleRole).toString(), "");

        // A mask listed again, in other letters, replaces its row.
        f.listed("BETO!*@*", " eva");
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(f.masks(), QStringList({ "*!*@a.example", "BETO!*@*", "*!*@c.example" }));

        // An unban leaves the row: the engine does not drop it on the
        // server's word (an answer is still coming; the list is asked for
        // again after it, see followsTheServersAnswers).
        f.state->unban("*!*@a.example");
        f.line(":ana!a@h.example MODE #sala -b *!*@a.example");
        QCOMPARE(f.state->count(), 3);

        inserted.clear();
        f.state->reload();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(f.state->count(), 0);
        QCOMPARE(f.state->countText(), "0 bans");
        f.listed("Beto!*@*");
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(f.masks(), QStringList { "Beto!*@*" });
        QCOMPARE(f.written("^MODE #sala [+-]b"),
                 QStringList({ "MODE #sala +b", "MODE #sala -b *!*@a.example", "MODE #sala +b" }));

        // Leaving the channel takes its list away.
        f.line(":ana!a@h.example PART #sala");
        QCOMPARE(f.state->count(), 0);
    }

    // A long listing that comes through the connection is told a slice at
    // a time: the rows follow in a few insertions, never one per entry, and
    // a mask listed again inside it changes its row.
    void longListingFollowsInSlices()
    {
        Opened f;
        QVERIFY(f.setUp());
        QSignalSpy inserted(f.state->bans(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(f.state->bans(), &QAbstractItemModel::modelReset);
        f.state->open();
        constexpr int kBans = 3000;
        QByteArray bytes;
        for (int i = 0; i < kBans; ++i)
            bytes += ":irc.test 367 ana #sala *!*@h" + QByteArray::number(i) + ".example Bea 1700000000\r\n";
        bytes += ":irc.test 367 ana #sala *!*@H0.EXAMPLE eva 1700000001\r\n";
        bytes += ":irc.test 368 ana #sala :End of channel ban list\r\nPING :fin\r\n";
        f.server.sendRaw(bytes);
        QVERIFY(f.server.waitForLine(QRegularExpression("^PONG :fin$"), 30'000));
        QCOMPARE(f.state->count(), kBans);
        QCOMPARE(reset.count(), 0);
        QVERIFY2(inserted.count() < kBans / 10, qPrintable(QString::number(inserted.count())));
        const QStringList masks = f.masks();
        QCOMPARE(masks.first(), "*!*@H0.EXAMPLE");
        QCOMPARE(f.state->bans()->index(0).data(BanListModel::SetByRole).toString(), "eva");
        QCOMPARE(masks.last(), "*!*@h2999.example");
    }

    // While the dialog is open, a ban the server sets or lifts on the channel
    // (its MODE line, from here or anyone) has the list asked for again,
    // and the rows follow the answer; a change during an answer waits for
    // its end (368) and asks once more. A refused ban (no MODE from the
    // server), another channel's bans, other modes and a closed dialog ask
    // for nothing.
    void followsTheServersAnswers()
    {
        Opened f;
        QVERIFY(f.setUp());
        const auto requests = [&f] { return f.written("^MODE #sala \\+b$").size(); };
        const auto ended = [&f] { f.line(QStringLiteral(":irc.test 368 ana #sala :End of Channel Ban List")); };
        f.state->open();
        f.listed("*!*@a.example");
        ended();
        QCOMPARE(requests(), 1);

        // Our ban goes out; the list changes only with the server's word.
        QVERIFY(f.state->submitBan("Beto"));
        QCOMPARE(requests(), 1);
        QCOMPARE(f.masks(), QStringList { "*!*@a.example" });
        f.line(":ana!a@h.example MODE #sala +b Beto!*@*");
        QCOMPARE(requests(), 2);
        QCOMPARE(f.state->count(), 0);

        // Eva lifts one ban and sets two while the answer is coming: no
        // second request crosses it; one more once it has ended.
        f.listed("*!*@a.example");
        f.line(":eva!e@h.example MODE #sala -b *!*@a.example");
        f.line(":eva!e@h.example MODE #sala +bb x!*@* y!*@*");
        f.listed("Beto!*@*", " ana 1700000100");
        QCOMPARE(requests(), 2);
        ended();
        QCOMPARE(requests(), 3);
        f.listed("Beto!*@*", " ana 1700000100");
        f.listed("x!*@*", " eva 1700000200");
        f.listed("y!*@*", " eva 1700000200");
        ended();
        QCOMPARE(requests(), 3);
        QCOMPARE(f.masks(), QStringList({ "Beto!*@*", "x!*@*", "y!*@*" }));
        QCOMPARE(f.state->countText(), "3 bans");

        // Our unban, confirmed by the server: the row goes with the answer.
        f.state->unban("x!*@*");
        QCOMPARE(requests(), 3);
        f.line(":ana!a@h.example MODE #sala -b x!*@*");
        QCOMPARE(requests(), 4);
        f.listed("Beto!*@*");
        f.listed("y!*@*");
        ended();
        QCOMPARE(f.masks(), QStringList({ "Beto!*@*", "y!*@*" }));

        // Refused (not an operator): the server sets nothing, the list stays.
        QVERIFY(f.state->submitBan("Ciro"));
        f.line(":irc.test 482 ana #sala :You must be a channel operator");
        // Another channel's ban and another mode of this one.
        f.line(":ana!a@h.example JOIN #otra");
        f.line(":eva!e@h.example MODE #otra +b z!*@*");
        f.line(":eva!e@h.example MODE #sala +o ana");
        QCOMPARE(requests(), 4);
        QCOMPARE(f.masks(), QStringList({ "Beto!*@*", "y!*@*" }));

        // Closed: the server's changes ask for nothing more.
        f.state->close();
        f.line(":eva!e@h.example MODE #sala +b z!*@*");
        QCOMPARE(requests(), 4);
        // Opened again, it asks as it opens and follows again.
        f.state->open();
        QCOMPARE(requests(), 5);
        ended();
        f.line(":eva!e@h.example MODE #sala -b z!*@*");
        QCOMPARE(requests(), 6);
    }

    // The list is the channel's, whatever the spelling of the opener; a
    // name that is no single channel shows nothing and asks for nothing.
    void channelAsSpelled_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("rows");
        QTest::newRow("as listed") << "#sala" << QStringList { "MODE #sala +b" } << 1;
        QTest::newRow("other letters") << "#SALA" << QStringList { "MODE #sala +b" } << 1;
        QTest::newRow("bare name") << "Sala" << QStringList { "MODE #sala +b" } << 1;
        QTest::newRow("two channels") << "#sala,#otra" << QStringList {} << 0;
        QTest::newRow("line break") << "#sala\r\nQUIT" << QStringList {} << 0;
    }
    void channelAsSpelled()
    {
        QFETCH(QString, channel);
        QFETCH(QStringList, lines);
        QFETCH(int, rows);
        Opened f;
        QVERIFY(f.setUp(channel));
        QCOMPARE(f.state->channel(), channel);
        f.state->open();
        f.listed("*!*@a.example");
        QCOMPARE(f.written("^MODE"), lines);
        QCOMPARE(f.state->count(), rows);
        QCOMPARE(f.snackTexts(), lines.isEmpty() ? QStringList { kNotSentText } : QStringList {});
    }

    // What "Banear" and a row's remove button write, what they say, and
    // whether the add-ban dialog closes. Text that would break the line or
    // add words of its own writes nothing and says so; blanks alone do
    // nothing at all.
    void banAndUnban_data()
    {
        QTest::addColumn<bool>("unban");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("said");
        const auto row = [](const char* name, bool unban, const QString& text, const QStringList& lines,
                            const QStringList& said) { QTest::newRow(name) << unban << text << lines << said; };
        row("ban a nick", false, "Beto", { "MODE #sala +b Beto" }, { "Ban enviado para: Beto" });
        row("ban a mask", false, "*!*@host.example", { "MODE #sala +b *!*@host.example" },
            { "Ban enviado para: *!*@host.example" });
        row("ban, trimmed (Enter too)", false, "  Beto!*@*  ", { "MODE #sala +b Beto!*@*" },
            { "Ban enviado para: Beto!*@*" });
        row("ban a nick with emoji", false, "🐉dragón", { "MODE #sala +b 🐉dragón" }, { "Ban enviado para: 🐉dragón" });
        row("ban of nothing", false, "", {}, {});
        row("ban of blanks", false, "   ", {}, {});
        row("unban", true, "*!*@a.example", { "MODE #sala -b *!*@a.example" }, { "Ban eliminado: *!*@a.example" });
        const struct {
            const char* name;
            QString text;
        } hostile[] = {
            { "blank inside", "bob QUIT" },
            { "CR", "bob\rQUIT" },
            { "LF", "bob\nQUIT" },
            { "CRLF", "bob\r\nPRIVMSG #sala :hola" },
            { "NUL", QStringLiteral("bob") + QChar(u'\0') + "x" },
            { "leading colon", ":x" },
        };
        for (const auto& h : hostile) {
            row(qPrintable(QStringLiteral("ban, ") + h.name), false, h.text, {}, { kNotSentText });
            row(qPrintable(QStringLiteral("unban, ") + h.name), true, h.text, {}, { kNotSentText });
        }
        row("unban, blank", true, "   ", {}, { kNotSentText });
    }
    void banAndUnban()
    {
        QFETCH(bool, unban);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, said);
        Opened f;
        QVERIFY(f.setUp());
        QSignalSpy closing(f.state.get(), &BanListState::addBanDialogCloseRequested);
        if (unban) {
            f.state->unban(text);
        } else {
            QCOMPARE(f.state->submitBan(text), !lines.isEmpty());
            QCOMPARE(closing.count(), lines.isEmpty() ? 0 : 1);
        }
        QCOMPARE(f.written("^(MODE|PRIVMSG|QUIT|bob|x)"), lines);
        QCOMPARE(f.snackTexts(), said);
        QVERIFY(f.engine().isConnected()); // a refusal is no lost link
    }

    // Without a connection nothing is confirmed: the user is told, and the
    // add-ban dialog stays open with its text.
    void withoutConnectionNothingIsConfirmed()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return !f.engine().hasActiveConnection(); }, 5000));
        QSignalSpy closing(f.state.get(), &BanListState::addBanDialogCloseRequested);
        f.state->open();
        QVERIFY(!f.state->submitBan("Beto"));
        f.state->unban("Beto!*@*");
        f.state->reload();
        QCOMPARE(closing.count(), 0);
        QCOMPARE(f.snackTexts(), QStringList(4, kNotSentText));
    }

    // A list of 2,000 bans arrives as 2,000 inserted rows, each answered at
    // once, and reads back in the server's order.
    void twoThousandBans()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.tester.reset(); // the checker walks every row on every change
        f.state->open();
        QSignalSpy inserted(f.state->bans(), &QAbstractItemModel::rowsInserted);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 2000; ++i)
            f.listed(QStringLiteral("*!*@host%1.example").arg(i));
        QCOMPARE(inserted.count(), 2000);
        QCOMPARE(f.state->countText(), "2000 bans");
        QCOMPARE(f.state->bans()->index(1999).data(BanListModel::MaskRole).toString(), "*!*@host1999.example");
        QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
        f.state->reload();
        QCOMPARE(f.state->count(), 0);
    }
};

WL_TEST_MAIN(TstBanListState)
#include "tst_ban_list_state.moc"
