// The profile page and its settings sheet without a window, against a
// scripted server: the duration, date and robot rules, the owner badge, the
// wait for the WHOIS answer (time-out, retry, a late answer, a cached one),
// answers with fields missing, a nick in thousands of channels, the two
// virtual-host help requests with their gap, the mute switch, and the five
// display switches with their first-start values and a restart.

#include "../chat/chat_area_fixture.h"
#include "models/app_theme.h"
#include "providers/connection_state_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/not_sent_text.h"
#include "providers/notification_settings_provider.h"
#include "providers/theme_provider.h"
#include "screens/profiles/profile_settings_state.h"
#include "screens/profiles/user_profile_state.h"
#include "services/avatar_service.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Drives UserProfileState and ProfileSettingsState directly and checks what they expose, write to
// the server and store. Pure rules are called as static functions with table rows. The rest starts
// from a fixture: raw IRC lines or ready WhoisInfo records go in through the providers, and the
// page's rows, card, badge and signals are read back. Time moves only when a test advances the
// fixture's clock, so each wait can be checked one millisecond before its end and at its end. A
// restart is played by dropping the state object, building a new ProviderScope over the same
// stores, and advancing the clock so that the stored settings are read.
Q_DECLARE_METATYPE(WhoisInfo::Options)

namespace {

using Row = UserProfileRowsModel::Row;

// Local wall-clock time as milliseconds since the epoch.
qint64 localMs(int y, int m, int d, int h, int min)
{
    // No time zone is given, so QDateTime takes the machine's local one. The expected hours in the
    // date rows are local too, which keeps them independent of the zone the tests run in.
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// Beto's whole WHOIS answer as InspIRCd sends it (the away line comes
// before the end of the answer).
void answerBeto(ChatAreaFixture& f)
{
    // 311 opens the answer with user name and host, and 318 closes it. In between come the server
    // (312), the secure connection (671), 3725 idle seconds with the sign-on time in epoch seconds
    // (317), the channels with their prefixes (319) and the away message (301). The tests below
    // compare against these exact values.
    f.line(QStringLiteral(":irc.test 311 ana Beto bu beto.example * :Beto Real"));
    f.line(QStringLiteral(":irc.test 312 ana Beto irc.test :Servidor de pruebas"));
    f.line(QStringLiteral(":irc.test 671 ana Beto :is using a secure connection"));
    f.line(QStringLiteral(":irc.test 317 ana Beto 3725 1741165620 :seconds idle, signon time"));
    f.line(QStringLiteral(":irc.test 319 ana Beto :#uno @#dos"));
    f.line(QStringLiteral(":irc.test 301 ana Beto :comiendo"));
    f.line(QStringLiteral(":irc.test 318 ana Beto :End of /WHOIS list."));
}

// The member list of `channel` as the server sends it.
void names(ChatAreaFixture& f, const char* channel, const char* members)
{
    // 353 carries the nicks with their mode prefixes and 366 ends the list, so each call is one
    // complete NAMES answer for the channel.
    f.line(QStringLiteral(":irc.test 353 ana = %1 :%2").arg(QLatin1String(channel), QLatin1String(members)));
    f.line(QStringLiteral(":irc.test 366 ana %1 :End of /NAMES list.").arg(QLatin1String(channel)));
}

// These patterns pick lines out of what the client wrote. The help pattern leaves the target open
// but needs the text to be exactly HELP, so a test sees both who was asked and in which order.
const QString kWhoisLines = QStringLiteral("^WHOIS\\b");
const QString kHelpLines = QStringLiteral("^PRIVMSG \\S+ :HELP$");

// The page's state over the fixture's scope, with its nick given as QML
// gives it.
std::unique_ptr<UserProfileState> pageFor(ScopeFixture& f, const QString& nick)
{
    // The page is only built and given its nick here. Nothing is asked of the server until the
    // test calls start(), which lets a test look at the state before the request.
    auto page = std::make_unique<UserProfileState>(*f.scope);
    page->setNick(nick);
    return page;
}

} // namespace

// Qt Test runs the private slots. A slot named with _data fills the table for the slot of the same
// name, which then runs once for each row.
class TstUserProfileState : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after each test function and each table row. Both calls put back process-wide
        // state, which would otherwise carry over from one test to the next, since a new fixture
        // does not replace it.
        DeploymentSettings::setInstance(DeploymentSettings());
        AvatarService::resetForTests();
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // The expected texts are plain literals in a QString column: Qt Test turns a const char*
        // into a QString, read as UTF-8, which keeps the accented letters intact.
        QTest::newRow("0") << qint64(0) << "0 segundos";
        QTest::newRow("59") << qint64(59) << "59 segundos";
        QTest::newRow("60") << qint64(60) << "1 minuto";
        QTest::newRow("3599") << qint64(3599) << "59 minutos";
        // From one hour on the text has two units, and the second stays even when it is zero.
        // Below an hour there is one unit and the rest is dropped: 3599 s is 59 minutes, with 59 s
        // left out.
        QTest::newRow("3600") << qint64(3600) << "1 hora y 0 minutos";
        QTest::newRow("86399") << qint64(86399) << "23 horas y 59 minutos";
        QTest::newRow("86400") << qint64(86400) << "1 día y 0 horas";
        // Days are the largest unit, so 40 days do not become months. The input is 3474059 s: 40
        // days, 5 hours, and 59 s that are dropped.
        QTest::newRow("many days") << qint64(40 * 86400 + 5 * 3600 + 59) << "40 días y 5 horas";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(UserProfileState::_formatDuration(seconds), text);
    }

    // Whole 24-hour periods count, not calendar days.
    void formatDateTime_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("text");
        const qint64 now = localMs(2025, 3, 5, 15, 30);
        const qint64 justAfterMidnight = localMs(2025, 3, 6, 1, 0);
        QTest::newRow("earlier today") << localMs(2025, 3, 5, 9, 5) << now << "Hoy a las 09:05";
        QTest::newRow("two hours ago, across midnight")
            << localMs(2025, 3, 5, 23, 0) << justAfterMidnight << "Hoy a las 23:00";
        // 23 hours and 59 minutes back is 15:31 on the previous calendar day, yet no whole 24-hour
        // period has passed, so the text still says today.
        QTest::newRow("just under a day") << now - 86'400'000 + 60'000 << now << "Hoy a las 15:31";
        QTest::newRow("a day and an hour") << localMs(2025, 3, 4, 14, 7) << now << "Ayer a las 14:07";
        // Exactly 48 hours make two periods. A count by calendar would also give two here; the row
        // fixes that the exact boundary belongs to the higher count.
        QTest::newRow("two days, yesterday by the calendar")
            << localMs(2025, 3, 4, 1, 0) << localMs(2025, 3, 6, 1, 0) << "Hace 2 días";
        QTest::newRow("four days") << localMs(2025, 3, 1, 10, 0) << now << "Hace 4 días";
        // From 27 February 15:00 to 5 March 15:30 is six days and half an hour, so six periods.
        // The next row starts at 16:00, which leaves five days and 23.5 hours and so counts five.
        QTest::newRow("six days") << localMs(2025, 2, 27, 15, 0) << now << "Hace 6 días";
        QTest::newRow("six days less half an hour") << localMs(2025, 2, 27, 16, 0) << now << "Hace 5 días";
        // Exactly seven periods is where the relative wording ends and the date takes over,
        // written without the hour.
        QTest::newRow("seven days") << localMs(2025, 2, 26, 15, 30) << now << "26/2/2025";
        QTest::newRow("ten days, no leading zeros") << localMs(2024, 7, 3, 8, 0) << localMs(2024, 7, 13, 9, 0)
                                                    << "3/7/2024";
        // A time slightly in the future, as when two clocks differ, is less than one period away
        // and reads as today with its own hour.
        QTest::newRow("a minute ahead") << now + 60'000 << now << "Hoy a las 15:31";
        QTest::newRow("two days ahead: the date, not a negative count")
            << localMs(2025, 3, 7, 16, 0) << now << "7/3/2025";
    }
    void formatDateTime()
    {
        // The current time is an argument, so these rows need neither a fixture nor a clock.
        QFETCH(qint64, time);
        QFETCH(qint64, now);
        QFETCH(QString, text);
        QCOMPARE(UserProfileState::_formatDateTime(QDateTime::fromMSecsSinceEpoch(time),
                                                   QDateTime::fromMSecsSinceEpoch(now)),
                 text);
    }

    // The delivered robot host is "robot.orbelnet.net" and the domain
    // "orbelnet.net".
    void isRobotUser_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<WhoisInfo::Options>("fields");
        QTest::addColumn<bool>("robot");
        using O = WhoisInfo::Options;
        // An empty Options leaves the WHOIS fields unset, so in these rows the nick alone decides.
        // It has to end with "bot" or start with "radio", in either letter case; "robot" passes
        // because it ends with "bot".
        QTest::newRow("ends with bot") << "ChatBot" << O {} << true;
        QTest::newRow("starts with radio") << "RadioMix" << O { .host = QStringLiteral("casa.example") } << true;
        QTest::newRow("robot") << "ROBOT" << O {} << true;
        QTest::newRow("bot") << "bot" << O {} << true;
        QTest::newRow("bot inside") << "botella" << O {} << false;
        QTest::newRow("radio at the end") << "miradio" << O {} << false;
        // The fields are filled in here and still none of them matches, which shows that merely
        // having a WHOIS answer does not make a robot.
        QTest::newRow("a person") << "Beto"
                                  << O { .username = QStringLiteral("bu"), .host = QStringLiteral("beto.example"), .realName = QStringLiteral("Beto Real"), .server = QStringLiteral("irc.test") }
                                  << false;
        // From here on the nick is a neutral one, so the result comes from the WHOIS fields. Hosts
        // are compared without regard to case.
        QTest::newRow("robot host") << "Guardia" << O { .host = QStringLiteral("Robot.Orbelnet.net") } << true;
        QTest::newRow("under the robot host") << "Guardia" << O { .host = QStringLiteral("x.robot.orbelnet.net") } << true;
        // A subdomain has to be separated by a dot: "x.robot.orbelnet.net" lies under the robot
        // host, while "xrobot.orbelnet.net" merely ends with the same letters.
        QTest::newRow("robot host as a suffix only") << "Guardia" << O { .host = QStringLiteral("xrobot.orbelnet.net") }
                                                     << false;
        QTest::newRow("robot. under the domain") << "Guardia" << O { .host = QStringLiteral("robot.guardia.orbelnet.net") }
                                                 << true;
        // A host that starts with "robot." and lies under the domain normally counts, but not when
        // the next part is "admin" or "netadmin".
        QTest::newRow("robot. under the domain, admin") << "Guardia"
                                                        << O { .host = QStringLiteral("robot.admin.orbelnet.net") } << false;
        QTest::newRow("robot. under the domain, netadmin")
            << "Guardia" << O { .host = QStringLiteral("robot.netadmin.orbelnet.net") } << false;
        QTest::newRow("robot. elsewhere") << "Guardia" << O { .host = QStringLiteral("robot.example.com") } << false;
        // Outside the host, a field has to hold both "robot" and "orbelnet", in either case. The
        // rows below show that one word is not enough and that the two words do not add up across
        // different fields.
        QTest::newRow("username") << "Guardia" << O { .username = QStringLiteral("robot-orbelnet") } << true;
        QTest::newRow("real name") << "Guardia" << O { .realName = QStringLiteral("Robot oficial de Orbelnet") } << true;
        QTest::newRow("server") << "Guardia" << O { .server = QStringLiteral("robot.orbelnet.services") } << true;
        QTest::newRow("real name, robot only") << "Guardia" << O { .realName = QStringLiteral("Un robot") } << false;
        QTest::newRow("the two words in two fields")
            << "Guardia" << O { .username = QStringLiteral("robot"), .realName = QStringLiteral("Orbelnet") } << false;
        QTest::newRow("nothing known") << "Guardia" << O {} << false;
    }
    void isRobotUser()
    {
        QFETCH(QString, nick);
        QFETCH(WhoisInfo::Options, fields);
        QFETCH(bool, robot);
        QCOMPARE(UserProfileState::_isRobotUser(WhoisInfo(nick, fields)), robot);
    }

    // The badge's colour: deep orange on a light primary colour, else the
    // accent at 80 %.
    void ownerBadgeColour()
    {
        const QRgb accent = qRgb(0x12, 0x34, 0x56);
        // The yellow 0xFFEB3B stands for a light primary colour and the dark blue 0x1A237E below
        // for a dark one. The channel list must not be empty, because an empty list gives a badge
        // that is not shown.
        const UserProfileOwnerBadge light = UserProfileState::ownerBadgeFor({ "#a" }, qRgb(0xFF, 0xEB, 0x3B), accent);
        QCOMPARE(light.color, QColor::fromRgba(0xFFFF5722));
        const UserProfileOwnerBadge dark = UserProfileState::ownerBadgeFor({ "#a" }, qRgb(0x1A, 0x23, 0x7E), accent);
        QCOMPARE(dark.color, QColor::fromRgba(AppTheme::withOpacity(accent, 0.8)));
        QVERIFY(!UserProfileState::ownerBadgeFor({}, qRgb(0, 0, 0), accent).shown());
    }

    // The channels where the nick is "~" or "&", in the engine's order,
    // followed as modes change.
    void ownerBadge()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // The five joins fix the order that the badge follows later, whatever order the member
        // lists arrive in.
        for (const char* channel : { "#a", "#b", "#c", "#d", "#e" })
            f.joined(QString::fromLatin1(channel));
        // Beto has "~" in #b and only "@" in #c, so one channel counts. The page is given "beto"
        // in lower case and still has to find him.
        names(f, "#b", "ana ~Beto");
        names(f, "#c", "ana @Beto");
        const auto page = pageFor(f, QStringLiteral("beto"));
        QSignalSpy changed(page.get(), &UserProfileState::ownerBadgeChanged);

        UserProfileOwnerBadge badge = page->ownerBadge();
        QVERIFY(badge.shown());
        QCOMPARE(badge.title, QStringLiteral("Dueño del canal"));
        QCOMPARE(badge.tags, QStringList { "#b" });
        QCOMPARE(badge.summary, QString());

        names(f, "#a", "ana &Beto");
        names(f, "#d", "ana ~beto");
        names(f, "#e", "ana ~Beto");
        // With #a, #d and #e added there are four owned channels. That is too many for tags, so
        // the tags are empty and the summary names the first two. #a comes before #b although #b
        // was known first, because the order is that of the joins.
        badge = page->ownerBadge();
        QCOMPARE(badge.channels, (QStringList { "#a", "#b", "#d", "#e" }));
        QCOMPARE(badge.title, QStringLiteral("Dueño de 4 canales"));
        QCOMPARE(badge.summary, QStringLiteral("#a, #b..."));
        QCOMPARE(badge.tags, QStringList());
        // At least one signal is asked for, not an exact number, so the page is free to report
        // each member list or several of them together.
        QVERIFY(changed.count() >= 1);

        // Three are still tags.
        f.line(QStringLiteral(":irc.test MODE #e -q Beto"));
        // Taking "~" from Beto in #e leaves #a, #b and #d. At three the badge goes back to tags
        // and the summary is empty again.
        badge = page->ownerBadge();
        QCOMPARE(badge.title, QStringLiteral("Dueño de 3 canales"));
        QCOMPARE(badge.tags, (QStringList { "#a", "#b", "#d" }));
        QCOMPARE(badge.summary, QString());

        // An operator only ("@") owns nothing.
        const auto other = pageFor(f, QStringLiteral("ana"));
        QVERIFY(!other->ownerBadge().shown());
    }

    // No answer: the spinner, then the failure view after 2 s; "Reintentar"
    // asks again and waits 1.5 s; a late answer shows the profile at once.
    void waitTimeOutRetryAndLateAnswer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        const auto page = pageFor(f, QStringLiteral("Beto"));
        // A page that has not started already counts as loading, so the failure view cannot flash
        // up before the request goes out.
        QVERIFY(page->_isLoading());
        QVERIFY(!page->_whoisRequested());
        QCOMPARE(f.written(kWhoisLines), QStringList());

        page->start();
        QVERIFY(page->_whoisRequested());
        QCOMPARE(f.written(kWhoisLines).size(), 1);
        QVERIFY(f.written(kWhoisLines).first().startsWith(QStringLiteral("WHOIS Beto")));
        // One millisecond before the limit the page must still be loading, and the next one must
        // end the wait. The two steps together pin the exact moment.
        f.clock.advance(UserProfileState::kWhoisTimeoutMs - 1);
        QVERIFY(page->_isLoading());
        f.clock.advance(1);
        QVERIFY(!page->_isLoading());
        QVERIFY(!page->hasProfile());

        // Retry: loading again for 1.5 s, then the failure view again.
        page->retry();
        QVERIFY(page->_isLoading());
        // retry() sends a second WHOIS at once; it does not merely lengthen the first wait.
        QCOMPARE(f.written(kWhoisLines).size(), 2);
        f.clock.advance(UserProfileState::kRetryWaitMs - 1);
        QVERIFY(page->_isLoading());
        f.clock.advance(1);
        QVERIFY(!page->_isLoading());
        QVERIFY(!page->hasProfile());
        // A second start changes nothing.
        page->start();
        // start() has an effect only once per page, so calling it again after a failure sends
        // nothing. Asking again is the job of retry().
        QCOMPARE(f.written(kWhoisLines).size(), 2);

        // The server knows no such nick: the engine's bare record is no
        // answer, the wait goes on to its end.
        page->retry();
        // 401 followed by 318 completes an answer without any data. The page must not take that
        // record for a profile, nor end the wait early because of it.
        f.line(QStringLiteral(":irc.test 401 ana Beto :No such nick/channel"));
        f.line(QStringLiteral(":irc.test 318 ana Beto :End of /WHOIS list."));
        QVERIFY(!page->hasProfile());
        QVERIFY(page->_isLoading());
        f.clock.advance(UserProfileState::kRetryWaitMs);
        QVERIFY(!page->_isLoading());
        QVERIFY(!page->hasProfile());

        // The answer, 5 s after opening.
        QSignalSpy profileChanged(page.get(), &UserProfileState::profileChanged);
        // 2 s for the first wait and twice 1.5 s for the retries make the 5 s. No wait is running
        // by now, so this shows that the page keeps listening for its nick after giving up.
        answerBeto(f);
        QVERIFY(page->hasProfile());
        QVERIFY(!page->_isLoading());
        QVERIFY(profileChanged.count() >= 1);
        QCOMPARE(page->whois()->awayMessage(), std::optional<QString>(QStringLiteral("comiendo")));

        // Beto leaves the network: the last answer stays on screen.
        f.line(QStringLiteral(":irc.test 401 ana Beto :No such nick/channel"));
        QVERIFY(page->hasProfile());
        QCOMPARE(page->whois()->username(), std::optional<QString>(QStringLiteral("bu")));
    }

    // An answer during a retry ends the wait at once; the 1.5 s then
    // change nothing.
    void answerDuringRetry()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        const auto page = pageFor(f, QStringLiteral("Beto"));
        page->start();
        f.clock.advance(UserProfileState::kWhoisTimeoutMs);
        page->retry();
        answerBeto(f);
        QVERIFY(!page->_isLoading());
        QVERIFY(page->hasProfile());
        // The spy is created after the answer has ended the loading, so it counts only what the
        // leftover retry time would cause. Zero means that the old wait no longer reaches the
        // page.
        QSignalSpy loading(page.get(), &UserProfileState::loadingChanged);
        f.clock.advance(UserProfileState::kRetryWaitMs);
        QCOMPARE(loading.count(), 0);
    }

    // An answer the engine already holds: no WHOIS, no wait, no time-out
    // later.
    void cachedAnswer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // The engine is asked directly, without a page, so that its answer is already there when
        // the page opens. The page then uses another letter case, and the stored record must still
        // match.
        f.engine().sendWhois(QStringLiteral("Beto"));
        answerBeto(f);
        // The number is taken before the page exists, so the later comparison covers just the
        // page's own requests.
        const int sent = f.written(kWhoisLines).size();
        const auto page = pageFor(f, QStringLiteral("BETO"));
        page->start();
        QVERIFY(!page->_isLoading());
        QVERIFY(page->hasProfile());
        QCOMPARE(f.written(kWhoisLines).size(), sent);
        QSignalSpy loading(page.get(), &UserProfileState::loadingChanged);
        // Twice the time-out goes by, so a wait started by mistake would have ended by now and
        // been seen by the spy.
        f.clock.advance(UserProfileState::kWhoisTimeoutMs * 2);
        QCOMPARE(loading.count(), 0);
    }

    // A whole answer: the card, the rows in order, the channels in the
    // order received; the idle row follows the preference and the date
    // row the clock.
    void wholeAnswer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // Three hours after Beto's sign-on time, given in milliseconds. That is less than one
        // 24-hour period, so the sign-on row reads as today in every time zone.
        f.clock.setNowMs(1741165620000LL + 3 * 3600 * 1000);
        const auto page = pageFor(f, QStringLiteral("Beto"));
        page->start();
        answerBeto(f);
        const UserProfileCard card = page->card();
        QVERIFY(!card.isRobot);
        QVERIFY(!card.isStaff);
        QVERIFY(card.isAway);
        QVERIFY(card.hasHost);
        QVERIFY(card.showStatus);
        QVERIFY(card.nickColor.isValid());
        // The comparison covers the order as well as the texts. The first row joins user name and
        // host, and the same host appears again on its own as the virtual IP.
        QCOMPARE(page->basicRows()->rows(),
                 (QList<Row> { { "Usuario", "bu@beto.example", "person" },
                               { "Nombre Real", "Beto Real", "badge" },
                               { "Servidor", "irc.test", "dns" },
                               { "Info del Servidor", "Servidor de pruebas", "info" },
                               { "IP Virtual", "beto.example", "shield" },
                               { "Conexión", "Segura (SSL/TLS)", "lock" } }));
        // The hour shown depends on the local zone, so the expected text comes from the same
        // formatter, fed with the sign-on time and the fixture's clock.
        const QString since = UserProfileState::_formatDateTime(QDateTime::fromMSecsSinceEpoch(1741165620000LL),
                                                                QDateTime::fromMSecsSinceEpoch(f.clock.nowMs()));
        QVERIFY(since.startsWith(QStringLiteral("Hoy a las ")));
        // There is no idle row although the answer carries an idle time, because the preference is
        // off by default.
        QCOMPARE(page->statusRows()->rows(),
                 (QList<Row> { { "Mensaje de Ausencia", "comiendo", "airplanemode_active" },
                               { "Conectado desde", since, "access_time" } }));
        // The "@" in front of #dos is kept, so the list holds the channels as the server wrote
        // them.
        QCOMPARE(page->channels()->channels(), (QStringList { "#uno", "@#dos" }));

        // The open page follows the preference without a new answer, and the idle row goes between
        // the other two. 3725 s is one hour plus 125 s, so 2 minutes, and the last 5 s are
        // dropped.
        f.scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        QCOMPARE(page->statusRows()->rows().at(1), (Row { "Tiempo Inactivo", "1 hora y 2 minutos", "timer" }));
    }

    // Fields left out of an answer leave their rows out; "Conexión" always
    // stays, and "Estado" may show its title alone.
    void missingFields_data()
    {
        QTest::addColumn<WhoisInfo::Options>("fields");
        QTest::addColumn<QList<Row>>("basic");
        QTest::addColumn<bool>("showStatus");
        QTest::addColumn<bool>("hasHost");
        using O = WhoisInfo::Options;
        // The row shown when nothing says that the connection is secure. It closes the basic rows
        // in the cases below that have no secure connection.
        const Row plain { "Conexión", "Sin información de SSL", "lock_open" };
        QTest::newRow("secure connection only")
            << O { .isSecureConnection = true } << QList<Row> { { "Conexión", "Segura (SSL/TLS)", "lock" } } << false
            << false;
        // A user name without a host still gives its row, with "N/A" in the host's place. The
        // other way round, a host alone gives only the virtual IP row and sets hasHost.
        QTest::newRow("user without host")
            << O { .username = QStringLiteral("cu") } << QList<Row> { { "Usuario", "cu@N/A", "person" }, plain } << false
            << false;
        QTest::newRow("host without user")
            << O { .host = QStringLiteral("c.example") } << QList<Row> { { "IP Virtual", "c.example", "shield" }, plain }
            << false << true;
        // Being away or having an idle time is enough for showStatus. Neither adds a row here, as
        // the away message is missing and the idle row is off by default, so the section has a
        // title and no rows.
        QTest::newRow("away without a message, idle hidden")
            << O { .idleSeconds = 5, .isAway = true } << QList<Row> { plain } << true << false;
        QTest::newRow("idle only") << O { .idleSeconds = 5 } << QList<Row> { plain } << true << false;
    }
    void missingFields()
    {
        QFETCH(WhoisInfo::Options, fields);
        QFETCH(QList<Row>, basic);
        QFETCH(bool, showStatus);
        QFETCH(bool, hasHost);
        ScopeFixture f;
        const auto page = pageFor(f, QStringLiteral("Carla"));
        // The record goes straight into the provider, so no server is needed. Its nick is in lower
        // case and the page's is not, and they have to match.
        f.scope->read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("carla"), fields));
        QVERIFY(page->hasProfile());
        QCOMPARE(page->basicRows()->rows(), basic);
        QCOMPARE(page->card().showStatus, showStatus);
        QCOMPARE(page->card().hasHost, hasHost);
        // These checks hold for every row of the table: none of the records has a channel, an away
        // message, a sign-on time or the staff flag.
        QCOMPARE(page->statusRows()->count(), 0);
        QCOMPARE(page->channels()->count(), 0);
        QVERIFY(!page->card().isStaff);
    }

    // The staff text stands alone when the role is unknown and gets the role after a middle dot
    // when it is known. The second record replaces the first for the same nick, and the card
    // follows.
    void staffText()
    {
        ScopeFixture f;
        const auto page = pageFor(f, QStringLiteral("Dora"));
        WhoisNotifier& whois = f.scope->read(whoisProvider);
        whois._onWhoisReceived(WhoisInfo(QStringLiteral("Dora"), { .isStaff = true }));
        QCOMPARE(page->card().staffText, QStringLiteral("Staff Orbelnet"));
        whois._onWhoisReceived(WhoisInfo(QStringLiteral("Dora"), { .isStaff = true, .staffRole = QStringLiteral("NetAdmin") }));
        QCOMPARE(page->card().staffText, QStringLiteral("Staff Orbelnet · NetAdmin"));
    }

    // Thousands of channels: all kept, in order, quickly; another nick's
    // answers do not rebuild them.
    void thousandsOfChannels()
    {
        ScopeFixture f;
        const auto page = pageFor(f, QStringLiteral("Eva"));
        QStringList many;
        for (int i = 0; i < 20000; ++i)
            many << QStringLiteral("#canal%1").arg(i);
        QElapsedTimer timer;
        timer.start();
        f.scope->read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("Eva"), { .channels = many }));
        QCOMPARE(page->channels()->count(), 20000);
        QCOMPARE(page->channels()->channels().last(), QStringLiteral("#canal19999"));
        // Created after Eva's own answer, so the reset that filled the list is not counted. The 50
        // records that follow are for other nicks and must not touch her channel model.
        QSignalSpy reset(page->channels(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 50; ++i)
            f.scope->read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("otro%1").arg(i)));
        QCOMPARE(reset.count(), 0);
        // The limit covers storing Eva's 20000 channels and the 50 other records together. It is
        // measured with a real timer, since the fixture's clock would not show time spent working.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // "Cambiar IP Virtual": HostServ at once with the snack bar, the
    // virtual-host robot 500 ms later, also when the page has gone.
    void virtualHostHelp()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        auto page = pageFor(f, QStringLiteral("Beto"));
        QSignalSpy snacks(page.get(), &UserProfileState::snackBarRequested);
        page->requestVirtualHostHelp();
        QCOMPARE(f.written(kHelpLines), QStringList { QStringLiteral("PRIVMSG HostServ :HELP") });
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(),
                 QStringLiteral("Se ha enviado una petición de ayuda al bot host para cambiar tu IP virtual."));
        // The signal carries the text, the time on screen in milliseconds and the kind of message,
        // in that order.
        QCOMPARE(snacks.at(0).at(1).toInt(), 3000);
        f.clock.advance(UserProfileState::kSecondHelpDelayMs - 1);
        QCOMPARE(f.written(kHelpLines).size(), 1);
        // The page is destroyed while the second request is still pending. It goes out all the
        // same one millisecond later, so the delayed send must not depend on the page being alive.
        page.reset();
        f.clock.advance(1);
        QCOMPARE(f.written(kHelpLines),
                 (QStringList { QStringLiteral("PRIVMSG HostServ :HELP"), QStringLiteral("PRIVMSG host :HELP") }));
    }

    // Without a connection nothing goes out and the snack bar says so.
    void virtualHostHelpNotConnected()
    {
        ScopeFixture f;
        const auto page = pageFor(f, QStringLiteral("Beto"));
        QSignalSpy snacks(page.get(), &UserProfileState::snackBarRequested);
        page->requestVirtualHostHelp();
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), kNotSentText);
        // The third argument marks the message as an error.
        QCOMPARE(snacks.at(0).at(2).toString(), QStringLiteral("error"));
    }

    // The page drops the avatar look-ups of its nick, so the avatar is
    // fetched afresh.
    void avatarLookUpForgotten()
    {
        ScopeFixture f;
        // AvatarService keeps a pointer to this clock outside the fixture, so it has to be taken
        // back at the end, before the fixture goes away.
        AvatarService::setTimeSourceForTests(&f.clock);
        AvatarService::_setCache(QStringLiteral("beto#static"), QStringLiteral("https://a.example/b.png"));
        // An entry without a value is still an entry. It belongs to another nick, so it must
        // survive when the page for Beto opens.
        AvatarService::_setCache(QStringLiteral("ana#static"), std::nullopt);
        const auto page = pageFor(f, QStringLiteral("Beto"));
        QVERIFY(!AvatarService::hasCacheEntryForTests(QStringLiteral("beto#static")));
        QVERIFY(AvatarService::hasCacheEntryForTests(QStringLiteral("ana#static")));
        AvatarService::setTimeSourceForTests(nullptr);
    }

    // The mute switch stores the lower-cased nick and takes it out again;
    // the list comes back after a restart.
    void muteAndRestart()
    {
        ScopeFixture f;
        auto page = pageFor(f, QStringLiteral("BeTo"));
        f.clock.advance(1); // the stored settings are read
        QSignalSpy muted(page.get(), &UserProfileState::mutedChanged);
        QVERIFY(!page->muted());
        page->toggleMute();
        QVERIFY(page->muted());
        QCOMPARE(muted.count(), 1);
        QCOMPARE(f.prefs.getStringList(NotificationSettingsNotifier::kMutedUsersKey), std::optional<QStringList>(QStringList { "beto" }));

        // The page was built over the old scope, so it goes first. The new scope gets the same
        // preferences and secrets, and whatever it knows afterwards must have come from there.
        page.reset();
        f.scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
        auto again = pageFor(f, QStringLiteral("beto"));
        f.clock.advance(1);
        QVERIFY(again->muted());
        again->toggleMute();
        QVERIFY(!again->muted());
        // Taking out the last nick stores an empty list; the key itself stays.
        QCOMPARE(f.prefs.getStringList(NotificationSettingsNotifier::kMutedUsersKey), std::optional<QStringList>(QStringList()));
    }

    // The five switches: on, on, on, on, off on a first start; each flip
    // changes that one setting and stores it; both of two flips stay; the
    // values come back after a restart.
    void settingsSheetAndRestart()
    {
        ScopeFixture f;
        auto sheet = std::make_unique<ProfileSettingsState>(*f.scope);
        f.clock.advance(1); // the stored settings are read
        QCOMPARE(sheet->rowCount(), 5);
        // Reads the five switches both through the model role and through valueAt(). Comparing the
        // whole list after a change shows that the other rows kept their values too.
        const auto values = [&] {
            QList<bool> out;
            for (int row = 0; row < sheet->rowCount(); ++row) {
                const bool v = sheet->data(sheet->index(row), ProfileSettingsState::ValueRole).toBool();
                if (v != sheet->valueAt(row))
                    qWarning("the value role and valueAt differ at %d", row);
                out << v;
            }
            return out;
        };
        QCOMPARE(values(), (QList<bool> { true, true, true, true, false }));
        QCOMPARE(sheet->data(sheet->index(2), ProfileSettingsState::TitleRole).toString(), QStringLiteral("Sonidos"));
        QCOMPARE(sheet->data(sheet->index(4), ProfileSettingsState::TitleRole).toString(), QStringLiteral("Horóscopo"));

        QSignalSpy changed(sheet.get(), &QAbstractItemModel::dataChanged);
        sheet->setValue(2, false);
        sheet->setValue(4, true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(values(), (QList<bool> { true, true, false, true, true }));
        const NotificationSettings& s = f.scope->read(notificationSettingsProvider).state();
        QVERIFY(!s.soundsEnabled);
        QVERIFY(s.horoscope);
        QCOMPARE(f.prefs.getBool(NotificationSettingsNotifier::kSoundsEnabledKey), std::optional<bool>(false));
        QCOMPARE(f.prefs.getBool(NotificationSettingsNotifier::kHoroscopeKey), std::optional<bool>(true));
        // A row outside the list changes nothing.
        sheet->setValue(5, false);
        sheet->setValue(-1, false);
        QCOMPARE(changed.count(), 2);

        // A change from elsewhere reaches the switches.
        f.scope->read(notificationSettingsProvider).setFlag(NotificationSettingsNotifier::Flag::ShowNickChanges, false);
        // Row 1 is the switch for nick changes. It turns off although the flag was set on the
        // provider and not through the sheet.
        QCOMPARE(values(), (QList<bool> { true, false, false, true, true }));

        sheet.reset();
        f.scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
        sheet = std::make_unique<ProfileSettingsState>(*f.scope);
        f.clock.advance(1);
        QCOMPARE(values(), (QList<bool> { true, false, false, true, true }));
        // Changes made before the stored record is read are kept too.
        sheet.reset();
        f.scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
        sheet = std::make_unique<ProfileSettingsState>(*f.scope);
        // These three changes come before the clock moves, so the stored record is not read yet.
        // Rows 1 and 2 are stored as off; five times false below means that reading the record
        // kept the early changes and still brought in those two.
        sheet->setValue(0, false);
        sheet->setValue(3, false);
        sheet->setValue(4, false);
        f.clock.advance(1);
        QCOMPARE(values(), (QList<bool> { false, false, false, false, false }));
        // A further restart shows that the early changes were also written to the preferences, not
        // just held in memory.
        sheet.reset();
        f.scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
        sheet = std::make_unique<ProfileSettingsState>(*f.scope);
        f.clock.advance(1);
        QCOMPARE(values(), (QList<bool> { false, false, false, false, false }));
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its generated .moc file has to be
// included after it; without that the program would not link.
WL_TEST_GUILESS_MAIN(TstUserProfileState)
#include "tst_user_profile_state.moc"
