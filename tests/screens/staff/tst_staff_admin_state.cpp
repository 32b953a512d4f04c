// "Administración Staff" without a window, against a scripted server: who
// may use the page, the WHOIS search with its time-out (an older search's
// time-out never overwrites a newer search), the exact KILL, ban and query
// lines, the inputs refused with the dialog kept open, and a log that holds
// only what was written to the server.

#include "../chat/chat_area_fixture.h"
#include "providers/message_format_preferences_provider.h"
#include "screens/staff/staff_admin_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The deployment's staff list, set to `nick` (the server addresses kept).
void makeStaff(const QString& nick)
{
    // The settings instance is shared by the whole process and outlives a test, which is why
    // cleanup() puts a default one back.
    DeploymentSettings settings = DeploymentSettings::instance();
    settings.set(QStringLiteral("staff/nicks"), nick);
    DeploymentSettings::setInstance(settings);
}

// What the engine wrote that is an operator or query line of this page.
const QString kPageLines = QStringLiteral("^(KILL|GLINE|KLINE|ZLINE|SHUN|REHASH|LINKS|MAP|LUSERS|WHOIS)\\b");

// A connected staff member "ana".
struct StaffFixture : ChatAreaFixture {
    // False when the connection fails, with the staff list left untouched. Callers wrap the call
    // in QVERIFY, so a test stops there instead of failing later on missing lines.
    bool start()
    {
        if (!connect())
            return false;
        makeStaff(QStringLiteral("ana"));
        return true;
    }
};

// Beto's WHOIS answer. The away line ends the search before the end line
// comes; the card still gets the whole record.
void answerBeto(ChatAreaFixture& f, const QString& asNick = QStringLiteral("Beto"))
{
    f.line(QStringLiteral(":irc.test 311 ana %1 bu beto.example * :Beto Real").arg(asNick));
    f.line(QStringLiteral(":irc.test 312 ana %1 irc.test :Servidor de pruebas").arg(asNick));
    f.line(QStringLiteral(":irc.test 313 ana %1 :is an IRC operator").arg(asNick));
    // 3661 seconds idle reads "1h 1m" on the card. The second number is the sign-on time in Unix
    // seconds, which the card shows as a date.
    f.line(QStringLiteral(":irc.test 317 ana %1 3661 1741165620 :seconds idle, signon time").arg(asNick));
    // The "@" marks channel operator status and belongs to the entry; the card keeps it and joins
    // the entries as "#a, @#b".
    f.line(QStringLiteral(":irc.test 319 ana %1 :#a @#b").arg(asNick));
    f.line(QStringLiteral(":irc.test 301 ana %1 :comiendo").arg(asNick));
    f.line(QStringLiteral(":irc.test 318 ana %1 :End of /WHOIS list.").arg(asNick));
}

} // namespace

// Tests that need a page build their own fixture and StaffAdminState, so log entries and pending
// searches do not carry over; the deployment settings are the shared state, and cleanup() resets
// them. The data tables pair raw field input with the exact outcome. Time comes from the fixture's
// clock, which the tests set or advance by hand, so log times and time-outs are exact and need no
// real waiting.
class TstStaffAdminState : public QObject {
    Q_OBJECT

private slots:
    // Qt calls this after each test function and after each data row, so one row's staff list
    // cannot let the next row's nick in.
    void cleanup() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // Only listed nicks get the page; any other is closed once checked.
    // The own nick is watched: a change off the list turns the page into
    // the restricted page without closing it.
    void access_data()
    {
        // Optional, because "no nick yet" is a state of its own and differs from an empty nick.
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<bool>("staff");
        QTest::newRow("listed") << std::optional<QString>(QStringLiteral("ana")) << true;
        QTest::newRow("other case, blanks") << std::optional<QString>(QStringLiteral("  ANA ")) << true;
        // The comparison is on the whole nick: a listed "ana" does not admit names that merely
        // begin with it.
        QTest::newRow("one character more") << std::optional<QString>(QStringLiteral("ana_")) << false;
        QTest::newRow("no nick yet") << std::optional<QString>() << false;
    }
    void access()
    {
        QFETCH(std::optional<QString>, nick);
        QFETCH(bool, staff);
        // No connection is made here: the decision rests on the staff list and the own nick.
        ScopeFixture f;
        makeStaff(QStringLiteral("ana"));
        f.scope->read(currentNicknameProvider).set(nick);
        StaffAdminState page(*f.scope);
        // The spy has to exist before checkAccess(), which is the call that asks for the page to
        // be closed.
        QSignalSpy closes(&page, &StaffAdminState::closeRequested);
        QCOMPARE(page.checkAccess(), staff);
        QCOMPARE(page.authorized(), staff);
        QCOMPARE(closes.count(), staff ? 0 : 1);
        if (!staff)
            return;
        // Created after the first check, so the count of 1 below belongs to the nick change and to
        // nothing earlier.
        QSignalSpy changed(&page, &StaffAdminState::authorizedChanged);
        f.scope->read(currentNicknameProvider).set(QStringLiteral("zoe"));
        QVERIFY(!page.authorized());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(closes.count(), 0);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << QDateTime(QDate(2025, 3, 5), QTime(9, 7)) << "05/03/2025 09:07";
        // Seconds are cut off, not rounded: 23:59:59 stays 23:59 and does not slip into the next
        // year.
        QTest::newRow("last minute of a year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << "31/12/2024 23:59";
        // Midnight is written 00:00, on the day that begins.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "01/01/2026 00:00";
    }
    void formatDate()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(StaffAdminState::_formatDate(time), text);
    }

    void formatDuration_data()
    {
        // Two units are shown at most. Under a minute there are seconds alone, under an hour
        // minutes and seconds, and from 3600 on hours and minutes with the seconds dropped. The
        // rows sit on both sides of each switch: 59 and 60, 3599 and 3600.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0s";
        QTest::newRow("59") << qint64(59) << "59s";
        QTest::newRow("60") << qint64(60) << "1m 0s";
        QTest::newRow("3599") << qint64(3599) << "59m 59s";
        QTest::newRow("3600") << qint64(3600) << "1h 0m";
        // Hours do not roll over into days: 90060 is 25 * 3600 + 60, hence "25h 1m".
        QTest::newRow("a day and a bit") << qint64(90060) << "25h 1m";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(StaffAdminState::_formatDuration(seconds), text);
    }

    // What the dialogs' "Ejecutar" buttons write, exactly, and the entry
    // each leaves at the front of the log.
    void sentLines_data()
    {
        // `line` is the full text expected on the wire and `loggedReason` the reason as the log
        // keeps it, after trimming and joining of lines.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("loggedReason");
        // All three fields lose their outer blanks, while the blank inside the reason stays: the
        // colon before it lets the last IRC parameter contain blanks.
        QTest::newRow("GLINE, trimmed") << "GLINE"
                                        << "  *@*.malo.example "
                                        << " 30d "
                                        << " Spam repetido "
                                        << "GLINE *@*.malo.example 30d :Spam repetido"
                                        << "Spam repetido";
        // A duration of blanks is left out altogether, so the reason follows the mask directly
        // instead of an empty parameter.
        QTest::newRow("KLINE without a duration") << "KLINE"
                                                  << "bu@beto.example"
                                                  << "   "
                                                  << "Flood"
                                                  << "KLINE bu@beto.example :Flood"
                                                  << "Flood";
        // "0" is a value and is sent as it stands; it must not be mistaken for a missing duration.
        QTest::newRow("ZLINE for good") << "ZLINE"
                                        << "192.168.1.*"
                                        << "0"
                                        << "Abuso"
                                        << "ZLINE 192.168.1.* 0 :Abuso"
                                        << "Abuso";
        // A raw break would end the IRC line and turn the rest into a command of its own. "\r\n"
        // counts as one break, so "dos\r\ny" becomes "dos y" with a single blank.
        QTest::newRow("SHUN, reason over lines") << "SHUN"
                                                 << "x@y.example"
                                                 << "1h"
                                                 << "línea uno\nlínea dos\r\ny tres"
                                                 << "SHUN x@y.example 1h :línea uno línea dos y tres"
                                                 << "línea uno línea dos y tres";
        // KILL has no duration, so that column is empty and goes unused for this row.
        QTest::newRow("KILL") << "KILL"
                              << " beto "
                              << ""
                              << "Spam\r\nrepetido"
                              << "KILL beto :Spam repetido"
                              << "Spam repetido";
    }
    void sentLines()
    {
        QFETCH(QString, type);
        QFETCH(QString, target);
        QFETCH(QString, duration);
        QFETCH(QString, reason);
        QFETCH(QString, line);
        QFETCH(QString, loggedReason);
        StaffFixture f;
        QVERIFY(f.start());
        // The time is built as local time and the log formats it as local time, so the expected
        // text holds in any time zone. It is set before the action because the entry takes its
        // time when it is logged.
        f.clock.setNowMs(QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toMSecsSinceEpoch());
        StaffAdminState page(*f.scope);
        // KILL has a method of its own, without type or duration; the four bans share executeBan.
        // Choosing here lets one table cover both.
        const bool done
            = type == "KILL" ? page.executeKill(target, reason) : page.executeBan(type, target, duration, reason);
        QVERIFY(done);
        QCOMPARE(page.dialogMessage(), QString());
        // The pattern leaves out the lines written while connecting. Comparing the whole list also
        // shows that the line went out once.
        QCOMPARE(f.written(kPageLines), QStringList { line });
        StaffActionLogModel& log = *page.log();
        QCOMPARE(log.count(), 1);
        const QModelIndex first = log.index(0);
        QCOMPARE(log.data(first, StaffActionLogModel::ActionRole).toString(), type);
        // The log names the target as it was sent, without the outer blanks typed into the field.
        QCOMPARE(log.data(first, StaffActionLogModel::TargetRole).toString(), target.trimmed());
        QCOMPARE(log.data(first, StaffActionLogModel::ReasonRole).toString(), loggedReason);
        QCOMPARE(log.data(first, StaffActionLogModel::TimeRole).toString(), QStringLiteral("05/03/2025 09:07"));
    }

    // Refused inputs: nothing written, nothing logged, the dialog stays open
    // (false) with its message, or silently for an empty mask or reason.
    void refused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        // An empty message in this table means a silent refusal: the call returns false and
        // dialogMessage() stays empty.
        QTest::newRow("ban, empty mask") << "GLINE"
                                         << "  "
                                         << "30d"
                                         << "Spam" << QString();
        // Line breaks count as blanks, so nothing is left of this reason. A ban refuses that
        // silently, while a KILL names the missing reason, as its rows at the end show.
        QTest::newRow("ban, reason of blanks") << "KLINE"
                                               << "u@h"
                                               << "30d"
                                               << " \n " << QString();
        QTest::newRow("ban, mask with a blank") << "ZLINE"
                                                << "1.2.3.4 5"
                                                << "30d"
                                                << "Spam" << StaffAdminState::kMaskBlankText;
        // "1 d" would likewise split in two, leaving "1" as the duration and "d" in the place of
        // the reason.
        QTest::newRow("ban, duration with a blank") << "SHUN"
                                                    << "u@h"
                                                    << "1 d"
                                                    << "Spam" << StaffAdminState::kDurationBlankText;
        // The type becomes the command word, so a type outside the four bans is turned down even
        // though its other fields are in order.
        QTest::newRow("ban, unknown type") << "AKILL"
                                           << "u@h"
                                           << "30d"
                                           << "Spam" << QString();
        QTest::newRow("kill, empty nick") << "KILL"
                                          << " "
                                          << ""
                                          << "Spam" << QString();
        QTest::newRow("kill, nick with a blank") << "KILL"
                                                 << "be to"
                                                 << ""
                                                 << "Spam" << StaffAdminState::kNickBlankText;
        // What the server line cannot carry is refused while connected, and
        // the dialog says which field and why, never that we are offline.
        QTest::newRow("ban, mask with a leading colon") << "GLINE"
                                                        << ":*@malo.example"
                                                        << "30d"
                                                        << "Spam" << StaffAdminState::kMaskColonText;
        // The NUL is added as a QChar because inside a plain string literal it would end the text
        // there, and the row would test just "u@h".
        QTest::newRow("ban, mask with NUL") << "KLINE" << QString("u@h") + QChar(0) + "x"
                                            << "30d"
                                            << "Spam" << StaffAdminState::kMaskInvalidText;
        // A leading colon makes the rest of the line one last parameter: "SHUN u@h :30d :Spam"
        // would carry "30d :Spam" as a single text and no reason after it.
        QTest::newRow("ban, duration with a leading colon") << "SHUN"
                                                            << "u@h"
                                                            << ":30d"
                                                            << "Spam" << StaffAdminState::kDurationColonText;
        // The NUL stands at the end, where trimming does not remove it, so it still has to be
        // found and refused.
        QTest::newRow("ban, duration with NUL") << "ZLINE"
                                                << "1.2.3.4" << QString("1d") + QChar(0) << "Spam"
                                                << StaffAdminState::kDurationInvalidText;
        QTest::newRow("ban, reason with NUL") << "GLINE"
                                              << "u@h"
                                              << "30d" << QString("Sp") + QChar(0) + "am"
                                              << StaffAdminState::kReasonInvalidText;
        // IRC uses the comma to list several targets in one parameter, so this one field would
        // name both beto and ana.
        QTest::newRow("kill, nick with a comma") << "KILL"
                                                 << "beto,ana"
                                                 << ""
                                                 << "Spam" << StaffAdminState::kNickCommaText;
        // With the colon in front, the nick and the reason would merge into one parameter, "beto
        // :Spam".
        QTest::newRow("kill, nick with a leading colon") << "KILL"
                                                         << ":beto"
                                                         << ""
                                                         << "Spam" << StaffAdminState::kNickColonText;
        QTest::newRow("kill, nick with NUL") << "KILL" << QString("be") + QChar(0) + "to"
                                             << ""
                                             << "Spam" << StaffAdminState::kNickInvalidText;
        // The same message as for a ban: the reason is checked alike in both dialogs.
        QTest::newRow("kill, reason with NUL") << "KILL"
                                               << "beto"
                                               << "" << QString("Sp") + QChar(0) + "am"
                                               << StaffAdminState::kReasonInvalidText;
        QTest::newRow("kill, no reason") << "KILL"
                                         << "beto"
                                         << ""
                                         << "" << StaffAdminState::kKillReasonText;
        // The reason is judged after its line breaks are taken out, so breaks alone count as no
        // reason.
        QTest::newRow("kill, reason of line breaks") << "KILL"
                                                     << "beto"
                                                     << ""
                                                     << "\r\n\n"
                                                     << StaffAdminState::kKillReasonText;
    }
    void refused()
    {
        QFETCH(QString, type);
        QFETCH(QString, target);
        QFETCH(QString, duration);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        // Connected and on the staff list, so the input is the one thing left that can cause the
        // refusal.
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        const bool done
            = type == "KILL" ? page.executeKill(target, reason) : page.executeBan(type, target, duration, reason);
        QVERIFY(!done);
        QCOMPARE(page.dialogMessage(), message);
        QCOMPARE(page.log()->count(), 0);
        QCOMPARE(f.written(kPageLines), QStringList());
        // Shows that the refusal came from the input and not from a lost connection, which has a
        // message of its own.
        QVERIFY(f.engine().isConnected());
    }

    // Without a connection nothing is written: no dialog closes, nothing is
    // logged, the quick actions and the search say so.
    void notConnectedSendsAndLogsNothing()
    {
        // A bare scope with no server behind it. The nick is listed all the same, so the missing
        // connection is what stops the actions.
        ScopeFixture f;
        makeStaff(QStringLiteral("ana"));
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        StaffAdminState page(*f.scope);
        QSignalSpy snacks(&page, &StaffAdminState::snackBarRequested);
        QSignalSpy logRequests(&page, &StaffAdminState::actionLogRequested);

        // All fields are valid here, so the message is about sending and not about a field.
        QVERIFY(!page.executeBan(QStringLiteral("GLINE"), QStringLiteral("*@x"), QStringLiteral("1d"), QStringLiteral("r")));
        QCOMPARE(page.dialogMessage(), StaffAdminState::kNotSentText);
        QVERIFY(!page.executeKill(QStringLiteral("beto"), QStringLiteral("r")));
        QCOMPARE(page.dialogMessage(), StaffAdminState::kNotSentText);
        QCOMPARE(page.log()->count(), 0);
        page.showActionLog();
        // An empty log has nothing to show, so asking for it emits no request.
        QCOMPARE(logRequests.count(), 0);

        // A dialog opening again starts without the message.
        page.showKillDialog(QString());
        // Reopening must clear the text left by the failed KILL, or it would appear to be about
        // the new input.
        QCOMPARE(page.dialogMessage(), QString());

        page.quickAction(QStringLiteral("rehash"));
        // A quick action has no dialog to write its message in, so it reports through the snack
        // bar.
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), StaffAdminState::kNotSentText);

        page.searchUser(QStringLiteral("beto"));
        // The search fails at once and does not enter the waiting state, so the page does not wait
        // for a time-out to say so.
        QVERIFY(!page.searching());
        QCOMPARE(page.errorMessage(), StaffAdminState::kNotSentText);
    }

    // The four server queries: their lines and their snack bars.
    void quickActions_data()
    {
        // `id` is the lower-case name the page's buttons pass; `line` is the bare command expected
        // for it, without parameters.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("snack");
        QTest::newRow("rehash") << "rehash"
                                << "REHASH"
                                << "Recargando configuración del servidor...";
        QTest::newRow("links") << "links"
                               << "LINKS"
                               << "Solicitando lista de servidores...";
        QTest::newRow("map") << "map"
                             << "MAP"
                             << "Solicitando mapa de red...";
        QTest::newRow("lusers") << "lusers"
                                << "LUSERS"
                                << "Solicitando estadísticas...";
    }
    void quickActions()
    {
        QFETCH(QString, id);
        QFETCH(QString, line);
        QFETCH(QString, snack);
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        QSignalSpy snacks(&page, &StaffAdminState::snackBarRequested);
        page.quickAction(id);
        QCOMPARE(f.written(kPageLines), QStringList { line });
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), snack);
        // The signal's second argument is how long the snack bar stays, in milliseconds.
        QCOMPARE(snacks.at(0).at(1).toInt(), StaffAdminState::kQuickActionSnackMs);
    }

    // The log: newest first, and its dialog only once there is an entry.
    void logNewestFirst()
    {
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        QSignalSpy logRequests(&page, &StaffAdminState::actionLogRequested);
        page.showActionLog();
        QCOMPARE(logRequests.count(), 0);
        // The two actions lie one minute apart on the fixture's clock, so the order of the rows
        // can be read from their times as well as from their types.
        f.clock.setNowMs(QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toMSecsSinceEpoch());
        QVERIFY(page.executeKill(QStringLiteral("beto"), QStringLiteral("uno")));
        f.clock.setNowMs(QDateTime(QDate(2025, 3, 5), QTime(9, 8)).toMSecsSinceEpoch());
        // An empty duration is allowed for a ban; the parameter is then left out of the line.
        QVERIFY(page.executeBan(QStringLiteral("SHUN"), QStringLiteral("c@d"), QString(), QStringLiteral("dos")));
        StaffActionLogModel& log = *page.log();
        QCOMPARE(log.count(), 2);
        // Row 0 is the later SHUN: new entries go in at the front, and the KILL moves down to row
        // 1.
        QCOMPARE(log.data(log.index(0), StaffActionLogModel::ActionRole).toString(), QStringLiteral("SHUN"));
        QCOMPARE(log.data(log.index(0), StaffActionLogModel::TimeRole).toString(), QStringLiteral("05/03/2025 09:08"));
        // The icon role gives a name chosen by action type, here the one for SHUN.
        QCOMPARE(log.data(log.index(0), StaffActionLogModel::ActionIconRole).toString(), QStringLiteral("volume_off"));
        QCOMPARE(log.data(log.index(1), StaffActionLogModel::ActionRole).toString(), QStringLiteral("KILL"));
        QCOMPARE(log.data(log.index(1), StaffActionLogModel::TimeRole).toString(), QStringLiteral("05/03/2025 09:07"));
        page.showActionLog();
        QCOMPARE(logRequests.count(), 1);
    }

    // A search ends on the answer for its nick in any case, not on another
    // nick's; the card shows the answer, and the dialogs open on it.
    void searchAnswered()
    {
        StaffFixture f;
        QVERIFY(f.start());
        // Set before the card is read, as the idle field stays empty while this preference is off.
        f.scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        StaffAdminState page(*f.scope);
        QSignalSpy bans(&page, &StaffAdminState::banDialogRequested);
        QSignalSpy kills(&page, &StaffAdminState::killDialogRequested);

        // A search for blanks does nothing at all: no waiting state and no WHOIS line.
        page.searchUser(QStringLiteral("   "));
        QVERIFY(!page.searching());
        QCOMPARE(f.written(kPageLines), QStringList());

        page.searchUser(QStringLiteral("  beto "));
        QVERIFY(page.searching());
        QCOMPARE(f.written(kPageLines), QStringList { QStringLiteral("WHOIS beto") });
        // A complete answer for someone else. The search goes by the nick in the reply, so carla's
        // end line must not finish the search for beto.
        f.line(QStringLiteral(":irc.test 311 ana carla cu carla.example * :Carla"));
        f.line(QStringLiteral(":irc.test 318 ana carla :End of /WHOIS list."));
        QVERIFY(page.searching());
        answerBeto(f);
        QVERIFY(!page.searching());
        QVERIFY(page.hasResult());
        QCOMPARE(page.errorMessage(), QString());

        // A copy taken while the idle time is on; after the preference changes, the page is asked
        // again rather than this copy.
        const StaffUserCard card = page.user();
        QCOMPARE(card.nick, QStringLiteral("Beto"));
        QCOMPARE(card.userHost, QStringLiteral("bu@beto.example"));
        QCOMPARE(card.realName, QStringLiteral("Beto Real"));
        QCOMPARE(card.server, QStringLiteral("irc.test"));
        QCOMPARE(card.serverInfo, QStringLiteral("Servidor de pruebas"));
        QCOMPARE(card.channels, QStringLiteral("#a, @#b"));
        // The expected text is built from the same instant converted to local time, so the test
        // does not depend on the machine's time zone.
        QCOMPARE(card.connectedSince,
                 StaffAdminState::_formatDate(QDateTime::fromMSecsSinceEpoch(1741165620000LL).toLocalTime()));
        QCOMPARE(card.idle, QStringLiteral("1h 1m"));
        // Beto is not on the staff list; this mark comes from the 313 line of his answer.
        QVERIFY(card.isStaff);
        QVERIFY(card.isAway);
        QCOMPARE(card.awayText, QStringLiteral("Ausente: comiendo"));

        // The idle time follows the preference.
        f.scope->read(messageFormatPreferencesProvider).setShowIdle(false);
        // No new search is needed: the stored answer is the same, and the card leaves the idle
        // time out when it is read.
        QCOMPARE(page.user().idle, QString());

        // The second argument is the search field's text, ignored while a result is present; the
        // mask comes from the answer's user and host.
        page.showBanDialog(QStringLiteral("GLINE"), QStringLiteral("lo que sea"));
        QCOMPARE(bans.count(), 1);
        // The arguments are the type, the title, the field's label, its example text and the
        // starting mask.
        QCOMPARE(bans.at(0),
                 (QList<QVariant> { "GLINE", "GLINE - Prohibición global", "Usuario@Host",
                                    "usuario@host (ej: *@*.ejemplo.com)", "bu@beto.example" }));
        page.showKillDialog(QStringLiteral("lo que sea"));
        QCOMPARE(kills.at(0).at(0).toString(), QStringLiteral("Beto"));
    }

    // An answer that only ends (no user line): the card shows "?" and the
    // ban mask "*" for the missing parts; without any result the dialogs
    // take the search field's text.
    void bareAnswerAndNoResult()
    {
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        QSignalSpy bans(&page, &StaffAdminState::banDialogRequested);
        QSignalSpy kills(&page, &StaffAdminState::killDialogRequested);
        // Nothing has been searched yet, so the field's text is used; trimmed, the blanks become
        // an empty mask rather than a wildcard.
        page.showBanDialog(QStringLiteral("ZLINE"), QStringLiteral("  "));
        QCOMPARE(bans.at(0),
                 (QList<QVariant> { "ZLINE", "ZLINE - Ban por IP", "IP/Máscara", "IP (ej: 192.168.1.*)", "" }));
        page.showKillDialog(QStringLiteral(" carla "));
        QCOMPARE(kills.at(0).at(0).toString(), QStringLiteral("carla"));

        // Typed "Carla" and answered as "carla": the match ignores case, and the end line alone is
        // enough to count as a result.
        page.searchUser(QStringLiteral("Carla"));
        f.line(QStringLiteral(":irc.test 318 ana carla :End of /WHOIS list."));
        QVERIFY(page.hasResult());
        QCOMPARE(page.user().userHost, QStringLiteral("?@?"));
        QCOMPARE(page.user().channels, QStringLiteral("Ninguno"));
        page.showBanDialog(QStringLiteral("SHUN"), QString());
        // The mask is not copied from the card's "?@?", because in a ban mask "?" is itself a
        // wildcard, for exactly one character.
        QCOMPARE(bans.at(1).at(4).toString(), QStringLiteral("*@*"));
    }

    // No answer in 5 s: the time-out message; a nick that is not one word
    // is not asked for.
    void searchTimesOut()
    {
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        page.searchUser(QStringLiteral("beto"));
        // One millisecond short of the limit the search must still wait; the next millisecond ends
        // it. Together the two steps fix the limit exactly.
        f.clock.advance(StaffAdminState::kSearchTimeoutMs - 1);
        QVERIFY(page.searching());
        f.clock.advance(1);
        QVERIFY(!page.searching());
        QVERIFY(!page.hasResult());
        QCOMPARE(page.errorMessage(), QStringLiteral("Tiempo de espera agotado para beto"));
        // A late answer changes nothing.
        answerBeto(f);
        QVERIFY(!page.hasResult());

        page.searchUser(QStringLiteral("be to"));
        QVERIFY(!page.searching());
        QCOMPARE(page.errorMessage(), StaffAdminState::kNickBlankText);
        // Just the first search was written; "be to" was turned down before it reached the
        // connection.
        QCOMPARE(f.written(QStringLiteral("^WHOIS")), QStringList { QStringLiteral("WHOIS beto") });
    }

    // A second search while the first waits: the first's time-out and late
    // answer leave the second alone.
    void newerSearchWins()
    {
        StaffFixture f;
        QVERIFY(f.start());
        StaffAdminState page(*f.scope);
        page.searchUser(QStringLiteral("beto"));
        // On the fixture's clock beto starts at 0 and carla at 3000, so their time-outs fall due
        // at 5000 and 8000.
        f.clock.advance(3000);
        page.searchUser(QStringLiteral("carla"));
        f.clock.advance(2000); // the first search's 5 s are up
        // At 5000 the first time-out is due. Were it not tied to its own search, it would end
        // carla's here and leave a message about the wrong nick.
        QVERIFY(page.searching());
        QCOMPARE(page.errorMessage(), QString());
        answerBeto(f); // the first search's answer, too late
        QVERIFY(page.searching());
        QVERIFY(!page.hasResult());
        f.line(QStringLiteral(":irc.test 311 ana Carla cu carla.example * :Carla"));
        f.line(QStringLiteral(":irc.test 318 ana Carla :End of /WHOIS list."));
        QVERIFY(!page.searching());
        QCOMPARE(page.user().nick, QStringLiteral("Carla"));
        // This moves the clock to 10000, past carla's limit at 8000; her time-out must find the
        // search finished and leave the card as it is.
        f.clock.advance(5000); // the second search's own time-out: already answered
        QCOMPARE(page.errorMessage(), QString());
        QCOMPARE(page.user().nick, QStringLiteral("Carla"));
    }

    // The page's WHOIS listener goes with the page.
    void listenerRemovedWithThePage()
    {
        StaffFixture f;
        QVERIFY(f.start());
        {
            // The inner block destroys the page while its search still waits, leaving both an
            // answer and a time-out to come.
            StaffAdminState page(*f.scope);
            page.searchUser(QStringLiteral("beto"));
        }
        // The engine outlives the page. A listener left behind would be called here on an object
        // that no longer exists.
        answerBeto(f);
        // The same holds for the time-out: the clock passes its limit when there is no page left
        // to receive it.
        f.clock.advance(StaffAdminState::kSearchTimeoutMs);
        // Shows that the answer really was handled: the engine keeps its own WHOIS record, with or
        // without a page listening.
        QVERIFY(f.engine().getWhoisInfo(QStringLiteral("beto")).has_value());
    }
};

WL_TEST_GUILESS_MAIN(TstStaffAdminState)
#include "tst_staff_admin_state.moc"
