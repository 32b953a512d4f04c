// The user list's camera mark follows the call client: a user in a
// conference of the current channel is marked, one in another channel's
// conference or in a private call is not, and the mark goes when the user
// leaves.

#include "../screens/chat/sidebars/sidebar_fixture.h"
#include "scripted_conference_backend.h"
#include "test_main.h"

#include "providers/video_provider.h"
#include "services/livekit_service.h"

#include <QSignalSpy>

namespace {

// Builds one 353 reply line; nicks are separated by spaces, so names("#ayuda", "bea amy") gives
// ":irc.test 353 yo = #ayuda :bea amy".
QString names(const QString& channel, const QString& nicks)
{
    return QStringLiteral(":irc.test 353 yo = %1 :%2").arg(channel, nicks);
}

} // namespace

class TstLiveKitServiceMark : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, so the key prefix one row installs process-wide does not reach the
    // next.
    void cleanup() { DeploymentSettings::setInstance(DeploymentSettings()); }

    void cameraMark_data()
    {
        QTest::addColumn<QString>("callOf"); // the channel whose conference Bea is in; "" for a private call
        QTest::addColumn<bool>("marked");
        QTest::newRow("this channel") << "#Ayuda" << true;
        // The current channel is "#ayuda", so this row needs the extra # to be ignored in the
        // match.
        QTest::newRow("this channel, written with several #") << "##ayuda" << true;
        QTest::newRow("another channel") << "#otra" << false;
        QTest::newRow("a private call") << QString() << false;
    }
    void cameraMark()
    {
        QFETCH(QString, callOf);
        QFETCH(bool, marked);

        DeploymentSettings settings;
        QVERIFY(settings.set(QStringLiteral("conference/call_key_prefix"), QStringLiteral("clave-")));
        DeploymentSettings::setInstance(settings);
        SidebarFixture f;
        // Must come before the first read of this provider: the static_cast below is valid only
        // because this exact type was installed. The scope takes ownership, so the reference must
        // not outlive f.
        QVERIFY(f.scope->install(conferenceBackendProvider, std::make_unique<ScriptedConferenceBackend>()));
        auto& backend = static_cast<ScriptedConferenceBackend&>(f.scope->read(conferenceBackendProvider));

        f.feed({ QStringLiteral(":yo!u@h JOIN #ayuda"), names("#ayuda", "bea amy") });
        f.setCurrent(QStringLiteral("#ayuda"));
        f.clock.fireDue();
        UserListModel& users = f.users();
        // Scans the rows for an exact nick. A missing row also gives false, and only the warning
        // tells it from an unmarked user.
        const auto mark = [&](const QString& nick) {
            for (int i = 0; i < users.rowCount(); ++i)
                if (users.index(i).data(UserListModel::NickRole).toString() == nick)
                    return users.index(i).data(UserListModel::VideoMarkRole).toBool();
            qWarning("no row for %s", qPrintable(nick));
            return false;
        };
        QVERIFY(!mark("bea") && !mark("yo"));
        // Reading the list made no room.
        QVERIFY(backend.created.isEmpty());

        LiveKitService& service = f.scope->read(videoConferenceServiceProvider);
        service.configure(QStringLiteral("https://meet.example.org"));
        // Answers inside the call with status 200 and a token, so the connection needs no token
        // server.
        service.setTokenRequester([](const NetworkHttp::Request&, QObject*, NetworkHttp::Done done) {
            NetworkHttp::Response r;
            r.outcome = NetworkHttp::Outcome::Answered;
            r.status = 200;
            r.body = R"({"token":"t"})";
            done(r);
        });
        // Attached just before connecting, so filling the list earlier does not count as a redraw.
        QSignalSpy redrawn(&users, &QAbstractItemModel::dataChanged);
        // Stays empty until the callback runs, which separates "no answer yet" from "failed".
        std::optional<bool> connected;
        QObject context;
        const auto done = [&connected](bool ok) { connected = ok; };
        if (callOf.isEmpty())
            service.connectToRoom(QStringLiteral("orbelnet-private-1700000000000"), QStringLiteral("yo"), false,
                                  &context, done);
        else
            service.startChannelConference(callOf, QStringLiteral("yo"), &context,
                                           [&connected](const std::optional<QString>& room) {
                                               connected = room.has_value();
                                           });
        // The wait has to succeed before the next line, since reading an empty optional is
        // undefined.
        QVERIFY(QTest::qWaitFor([&] { return connected.has_value(); }, 5000));
        QVERIFY(*connected);
        QVERIFY(redrawn.count() > 0);
        // The connection succeeds in every row; only the channel decides the mark, so "#otra"
        // gives false here.
        QCOMPARE(mark("yo"), marked);

        // The event says "Bea" while the list holds "bea", so the match must ignore case. Amy
        // never joins and stays unmarked in each row.
        backend.last()->raise(ConferenceEvent::Kind::ParticipantConnected, QStringLiteral("Bea"));
        QCOMPARE(mark("bea"), marked);
        QVERIFY(!mark("amy"));

        backend.last()->raise(ConferenceEvent::Kind::ParticipantDisconnected, QStringLiteral("Bea"));
        QVERIFY(!mark("bea"));
        bool left = false;
        // The own mark is checked only once the callback reports that leaving has finished.
        service.disconnectFromRoom(&context, [&left] { left = true; });
        QVERIFY(QTest::qWaitFor([&] { return left; }, 2000));
        QVERIFY(!mark("yo"));
    }
};

WL_TEST_GUILESS_MAIN(TstLiveKitServiceMark)
#include "tst_livekit_service_mark.moc"
