// Screenshots of the WHOIS window over the chat screen: the waiting card and
// the dialog for a full answer, a bare one, a robot, the network's official
// robot and a staff member.

#include "../../../qml/shot_case.h"
#include "screens/moderation/moderation_layer_state.h"
#include "screens/moderation/whois/whois_window.h"
#include "test_main.h"

// Plays WHOIS answers into the client as raw server lines, with no server behind them, and saves a
// picture at each stage. A query is noted as asked, the window is told to show its results, the
// lines go in, and the manual clock is moved past the window's delay so that the dialog opens. One
// chat screen and one layer serve all the pictures of a theme, so each dialog must be gone before
// the next query starts.
class TstWhoisScreens : public ShotCase {
    Q_OBJECT

private slots:
    // One row per theme, so the whole sequence below runs once in dark and once in light.
    void whois_data() { themeRows({ "Oscuro", "Claro" }); }
    void whois()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("whois"), theme);
        // Turned on before the chat opens, so that the idle time in the full answer gets its row.
        _fx->scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        QObject* layerItem = s.find(QStringLiteral("moderationLayer"));
        QVERIFY(layerItem);
        // The cast gives null if the property is missing or holds another type, and the check
        // after it stops the test before the layer is used.
        auto* layer = qobject_cast<ModerationLayerState*>(layerItem->property("state").value<QObject*>());
        QVERIFY(layer);
        const auto line = [this](const QString& l) { _fx->engine().handleIncomingLine(l); };
        // In seconds, the unit of the sign-on field in a 317 reply, hence the division by 1000. It
        // lies 262800 seconds, three days and one hour, before the fixture's clock.
        const qint64 signon = _fx->clock.nowMs() / 1000 - 3 * 86400 - 3600;

        // Opens the dialog for `nick` once `answer` came, saves it as `state`
        // and closes it.
        // The WHOIS whoever opens the window has written.
        const auto asked = [this](const QString& nick) { _fx->engine().noteWhoisAsked(QStringLiteral("WHOIS ") + nick); };
        // Must return void, as a failed QVERIFY leaves the lambda with a bare return. The layer is
        // told to show the results before the lines go in, the same order as for a real query.
        const auto shot = [&](const QString& nick, const QStringList& answer, const QString& state) {
            asked(nick);
            QVERIFY(layer->showWhoisResults(nick));
            for (const QString& l : answer)
                line(l);
            // The delay runs on the fixture's clock, so it passes at once here. The wait further
            // down is real time, for the picture to come to rest.
            _fx->clock.advance(WhoisWindow::kShowDelayMs);
            QVERIFY(opened(s, QStringLiteral("whoisDialog")));
            QTest::qWait(200);
            QVERIFY(s.settle());
            saved(state);
            QObject* dialog = s.find(QStringLiteral("whoisDialog"));
            QMetaObject::invokeMethod(dialog, "close");
            // The dialogs share one object name. Without waiting for this one to go, the next
            // search could find it instead of the new dialog.
            QTRY_VERIFY(!s.find(QStringLiteral("whoisDialog")));
        };

        // The waiting card, then the full answer.
        asked(QStringLiteral("Bruma"));
        // Written out instead of using shot(), because the waiting card has to be saved before the
        // first line of the answer arrives.
        QVERIFY(layer->showWhoisResults(QStringLiteral("Bruma")));
        QVERIFY(opened(s, QStringLiteral("whoisWaitCard")));
        QTest::qWait(200);
        QVERIFY(s.settle());
        saved(QStringLiteral("wait-card"));
        QStringList channels;
        // Twelve channels, some with the status prefixes "@", "+" and "%", so the picture shows a
        // long list with both marked and plain names.
        for (const char* c : { "#orbelnet", "@#ajedrez", "+#musica", "#cine", "%#madrid", "#programacion",
                               "#libros", "#viajes", "#series", "#deportes", "#fotografia", "#cocina" })
            channels << QString::fromLatin1(c);
        // The numerics carry user and host (311), channels (319), server (312), secure connection
        // (671), away message (301), idle and sign-on times (317) and the end of the answer (318).
        // The idle time of 3725 seconds is 1 hour, 2 minutes and 5 seconds, which formatDuration()
        // cuts to hours and minutes.
        const QStringList full {
            QStringLiteral(":irc.test 311 Nube Bruma ubruma casa.orbelnet.net * :Bruma del Norte"),
            QStringLiteral(":irc.test 319 Nube Bruma :") + channels.join(u' '),
            QStringLiteral(":irc.test 312 Nube Bruma irc.orbelnet.net :Servidor principal (Madrid)"),
            QStringLiteral(":irc.test 671 Nube Bruma :is using a secure connection"),
            QStringLiteral(":irc.test 301 Nube Bruma :Vuelvo en diez minutos, estoy cocinando"),
            QStringLiteral(":irc.test 317 Nube Bruma 3725 %1 :seconds idle, signon time").arg(signon),
            QStringLiteral(":irc.test 318 Nube Bruma :End of /WHOIS list."),
        };
        for (const QString& l : full)
            line(l);
        // The card goes away on the answer alone, while the clock stands still. The dialog needs
        // the clock moved as well.
        QTRY_VERIFY(!s.find(QStringLiteral("whoisWaitCard")));
        _fx->clock.advance(WhoisWindow::kShowDelayMs);
        QVERIFY(opened(s, QStringLiteral("whoisDialog")));
        QTest::qWait(200);
        QVERIFY(s.settle());
        saved(QStringLiteral("dialog-full"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("whoisDialog")), "close");
        QTRY_VERIFY(!s.find(QStringLiteral("whoisDialog")));

        // 401 reports that the nick doesn't exist. No user, server or channel line comes, so the
        // dialog has only the nick to show.
        shot(QStringLiteral("Nadie"),
             { QStringLiteral(":irc.test 401 Nube Nadie :No such nick/channel"),
               QStringLiteral(":irc.test 318 Nube Nadie :End of /WHOIS list.") },
             QStringLiteral("dialog-bare"));
        // Unlike the next answer, this one has a host outside orbelnet.net and no 671 line.
        shot(QStringLiteral("JukeBot"),
             { QStringLiteral(":irc.test 311 Nube JukeBot jukebot casa.example.net * :Música a petición"),
               QStringLiteral(":irc.test 312 Nube JukeBot irc.orbelnet.net :Servidor principal (Madrid)"),
               QStringLiteral(":irc.test 319 Nube JukeBot :#orbelnet +#musica"),
               QStringLiteral(":irc.test 318 Nube JukeBot :End of /WHOIS list.") },
             QStringLiteral("dialog-robot"));
        // Here the nick matches the network's name, the host is under orbelnet.net and the
        // connection is reported as secure.
        shot(QStringLiteral("Orbelnet"),
             { QStringLiteral(":irc.test 311 Nube Orbelnet orbelnet robot.orbelnet.net * :Orbelnet"),
               QStringLiteral(":irc.test 312 Nube Orbelnet irc.orbelnet.net :Servidor principal (Madrid)"),
               QStringLiteral(":irc.test 671 Nube Orbelnet :is using a secure connection"),
               QStringLiteral(":irc.test 319 Nube Orbelnet :@#orbelnet"),
               QStringLiteral(":irc.test 318 Nube Orbelnet :End of /WHOIS list.") },
             QStringLiteral("dialog-official"));
        // 313 is the reply for an IRC operator, and this is the only answer here that contains it.
        shot(QStringLiteral("Cierzo"),
             { QStringLiteral(":irc.test 311 Nube Cierzo cierzo staff.orbelnet.net * :Cierzo"),
               QStringLiteral(":irc.test 312 Nube Cierzo irc.orbelnet.net :Servidor principal (Madrid)"),
               QStringLiteral(":irc.test 313 Nube Cierzo :is a Network Administrator"),
               QStringLiteral(":irc.test 319 Nube Cierzo :@#orbelnet @#ayuda"),
               QStringLiteral(":irc.test 318 Nube Cierzo :End of /WHOIS list.") },
             QStringLiteral("dialog-staff"));
    }
};

WL_SHOTS_MAIN(TstWhoisScreens)
#include "tst_whois_screens.moc"
