// The WHOIS dialog's texts and what its body holds for a record.

#include "screens/moderation/whois/whois_dialog_state.h"
#include "screens/moderation/whois/whois_format.h"
#include "test_main.h"

#include "../../../providers/scope_fixture.h"
#include "providers/message_format_preferences_provider.h"

#include <QDateTime>
#include <QTest>

using namespace whois_format;

// Checks the WHOIS texts at two levels. Data tables feed the functions that turn seconds, sign-on
// times and a WhoisInfo into text or rows, and two further tests pass a record through
// WhoisDialogState. The current time goes in as an argument in the tables, so their results don't
// depend on when they run. The body table stores WhoisInfo as a column and reads it back with
// QFETCH, which is why the type is declared to the meta-type system here.
Q_DECLARE_METATYPE(WhoisInfo)

namespace {

// "kind:label=value[tone]" per line, for short comparisons.
QStringList describe(const QList<WhoisRow>& rows)
{
    // A section gives "## label", without value or tone. Any other row gives "label=value",
    // followed by a space and the tone if it has one, as in "Estado=Ausente warning".
    QStringList out;
    for (const WhoisRow& r : rows) {
        if (r.isSection())
            out << QStringLiteral("## ") + r.label;
        else
            out << r.label + QLatin1Char('=') + r.value + (r.tone.isEmpty() ? QString() : QLatin1Char(' ') + r.tone);
    }
    return out;
}

// Local wall times, so the cases hold in any time zone.
qint64 local(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch(); }

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: they fill the table for
// the slot of the same name, which then runs once per row.
class TstWhoisFormat : public QObject {
    Q_OBJECT

private slots:
    // The text holds at most two neighbouring units and cuts off the remainder instead of
    // rounding. The rows sit on both sides of each change of unit: 59 and 60, 3599 and 3600, 86399
    // and 86400.
    void duration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 segundos";
        QTest::newRow("1") << qint64(1) << "1 segundo";
        QTest::newRow("59") << qint64(59) << "59 segundos";
        QTest::newRow("60") << qint64(60) << "1 minuto";
        // Seconds disappear once there is a full minute: 61 is one minute and one second, but
        // reads the same as 60.
        QTest::newRow("61") << qint64(61) << "1 minuto";
        QTest::newRow("3599") << qint64(3599) << "59 minutos";
        QTest::newRow("3600") << qint64(3600) << "1 hora";
        QTest::newRow("3660") << qint64(3660) << "1 hora 1 minuto";
        QTest::newRow("7200") << qint64(7200) << "2 horas";
        QTest::newRow("86399") << qint64(86399) << "23 horas 59 minutos";
        QTest::newRow("86400") << qint64(86400) << "1 día";
        QTest::newRow("90000") << qint64(90000) << "1 día 1 hora";
        QTest::newRow("172800") << qint64(172800) << "2 días";
        // 172860 is two days and one minute. Hours are the only unit that may follow days, and
        // there are none here, so the minute is not moved up into their place.
        QTest::newRow("172860: minutes dropped") << qint64(172860) << "2 días";
    }
    void duration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    void dateTime_data()
    {
        QTest::addColumn<qint64>("signon");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("text");
        // A Friday at noon. The weekday names in the rows below follow from this date, so changing
        // it means working out each expected text again.
        const qint64 now = local("2024-03-15T12:00:00");
        QTest::newRow("today") << local("2024-03-15T09:07:00") << now << "Hoy a las 09:07";
        QTest::newRow("yesterday") << local("2024-03-14T08:00:00") << now << "Ayer a las 08:00";
        // Between yesterday and about a week back, the text names the weekday and leaves out the
        // year. The ten-day row shows the older form, with the year and no weekday.
        QTest::newRow("3 days") << local("2024-03-12T14:05:00") << now << "martes 12 de marzo a las 14:05";
        QTest::newRow("6 days") << local("2024-03-09T14:05:00") << now << "sábado 9 de marzo a las 14:05";
        QTest::newRow("10 days") << local("2024-03-05T14:05:00") << now << "5 de marzo de 2024 a las 14:05";
        // Nine hours apart, so less than one full day has passed and the text says "Hoy", although
        // midnight lies between. The choice follows elapsed time, not the calendar date; the
        // "yesterday" row is 28 hours back.
        QTest::newRow("23:00 seen at 08:00") << local("2024-03-14T23:00:00") << local("2024-03-15T08:00:00")
                                             << "Hoy a las 23:00";
        QTest::newRow("less than a day ahead") << local("2024-03-15T20:00:00") << now << "Hoy a las 20:00";
        // A sign-on ahead of now, as when the clocks of server and client disagree, still gets a
        // text. Nearly three days ahead takes the same weekday form as a few days back.
        QTest::newRow("days ahead") << local("2024-03-18T10:30:00") << now << "lunes 18 de marzo a las 10:30";
    }
    void dateTime()
    {
        QFETCH(qint64, signon);
        QFETCH(qint64, now);
        QFETCH(QString, text);
        QCOMPARE(formatDateTime(signon, now), text);
    }

    // Which sections and rows the body holds.
    void body_data()
    {
        QTest::addColumn<WhoisInfo>("info");
        QTest::addColumn<bool>("showIdle");
        QTest::addColumn<QStringList>("rows");
        // Both headers are compared in the form describe() gives them. The connection header is
        // expected in each row of the table, even for a record with nothing but a nick.
        const QString conn = QStringLiteral("## Información de conexión");
        const QString state = QStringLiteral("## Estado y actividad");
        QTest::newRow("only a nick") << WhoisInfo(QStringLiteral("bea")) << true << QStringList { conn };
        // If only one half of user@host is known, the other reads N/A. With both absent, as in the
        // row above, there is no "Usuario" row.
        QTest::newRow("user without host")
            << WhoisInfo(QStringLiteral("bea"), { .username = QStringLiteral("b") }) << true
            << QStringList { conn, QStringLiteral("Usuario=b@N/A") };
        QTest::newRow("host without user")
            << WhoisInfo(QStringLiteral("bea"), { .host = QStringLiteral("h.net"), .isSecureConnection = true })
            << true
            << QStringList { conn, QStringLiteral("Usuario=N/A@h.net"),
                             QStringLiteral("Conexión=Segura (SSL/TLS) success") };
        QTest::newRow("server info alone")
            << WhoisInfo(QStringLiteral("bea"), { .serverInfo = QStringLiteral("Madrid") }) << true
            << QStringList { conn, QStringLiteral("## Servidor"), QStringLiteral("Información=Madrid") };
        // A known idle time is enough to bring up the activity section. The preference only hides
        // the idle row, so here the header stands with nothing under it.
        QTest::newRow("idle with showIdle off")
            << WhoisInfo(QStringLiteral("bea"), { .idleSeconds = 120 }) << false << QStringList { conn, state };
        QTest::newRow("idle with showIdle on")
            << WhoisInfo(QStringLiteral("bea"), { .idleSeconds = 120 }) << true
            << QStringList { conn, state, QStringLiteral("Tiempo inactivo=2 minutos") };
        // The message counts only together with isAway. Alone it adds neither a row nor the
        // activity header.
        QTest::newRow("away message without away")
            << WhoisInfo(QStringLiteral("bea"), { .awayMessage = QStringLiteral("comiendo") }) << true
            << QStringList { conn };
        QTest::newRow("away with its message")
            << WhoisInfo(QStringLiteral("bea"), { .isAway = true, .awayMessage = QStringLiteral("comiendo") })
            << true
            << QStringList { conn, state, QStringLiteral("Estado=Ausente warning"),
                             QStringLiteral("Mensaje ausente=comiendo") };
    }
    void body()
    {
        QFETCH(WhoisInfo, info);
        QFETCH(bool, showIdle);
        QFETCH(QStringList, rows);
        // None of the table's records has a sign-on time, so the fixed current time passed here
        // doesn't show in the expected rows.
        QCOMPARE(describe(bodyRows(info, showIdle, local("2024-03-15T12:00:00"))), rows);
    }

    // A record with many channels keeps them all, in the order received.
    void manyChannels()
    {
        QStringList channels;
        // Odd numbers get an "@" before the "#", so the comparison also shows that the prefix is
        // kept and that channels are not regrouped by it.
        for (int i = 0; i < 200; ++i)
            channels << (i % 2 ? QStringLiteral("@#canal%1") : QStringLiteral("#canal%1")).arg(i);
        // Declared before the state so that it is destroyed after it, as the state is built from
        // the fixture's scope.
        ScopeFixture f;
        WhoisDialogState state(*f.scope);
        state.setRecord(WhoisRecord(WhoisInfo(QStringLiteral("bea"), { .channels = channels })));
        QCOMPARE(state.channels(), channels);
        QCOMPARE(state.channelsTitle(), QStringLiteral("Canales (200)"));
    }

    // The dialog follows the user's idle-time preference.
    void dialogReadsShowIdle()
    {
        ScopeFixture f;
        // Set before the state is built and the record arrives, so the rows are made with the
        // preference already on.
        f.scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        WhoisDialogState state(*f.scope);
        state.setRecord(WhoisRecord(WhoisInfo(QStringLiteral("bea"), { .idleSeconds = 59 })));
        // Looks for the one row instead of comparing the whole list, so other rows can change
        // without touching this test.
        QVERIFY(describe(state.rows()).contains(QStringLiteral("Tiempo inactivo=59 segundos")));
    }
};

WL_TEST_GUILESS_MAIN(TstWhoisFormat)
#include "tst_whois_format.moc"
