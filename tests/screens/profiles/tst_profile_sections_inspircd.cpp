// The own-profile sections against a real InspIRCd with a second client:
// Ana's away text, set from her profile, is what Beto's WHOIS shows; her
// nick change is confirmed by the server and the page follows it; a song
// she shares reaches Beto as one message of three lines.

#include "../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "inspircd_fixture.h"
#include "models/irc_message.h"
#include "models/radio_names.h"
#include "providers/radio_provider.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/sections/profile_away_section_state.h"
#include "screens/profiles/sections/profile_change_nick_state.h"
#include "screens/profiles/sections/profile_radio_section_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// One client, its away reports and own nick changes passed on to the shared
// state as the chat screen passes them.
struct Person : ScopeFixture {
    // Each line from the engine's debug log, in order of arrival. It grows until a test clears it.
    QStringList raw;
    // The listeners are added before the client connects, so the lines of the registration are
    // kept as well. They capture this, so a Person has to stay where it was built. The nick is set
    // by hand at first; later changes come through the nick listener.
    explicit Person(const QString& nick)
    {
        engine().addDebugLogListener([this](const QString& l) { raw << l; });
        engine().addAwayStatusListener([this](bool away, const std::optional<QString>& message) {
            UserAwayStatusNotifier& status = scope->read(userAwayStatusProvider);
            if (away)
                status.setAway(message);
            else
                status.setBack();
        });
        engine().addNickChangeListener([this](const QString& n) { scope->read(currentNicknameProvider).set(n); });
        scope->read(currentNicknameProvider).set(nick);
    }
    // Searches the whole log, old lines included, and returns at once on a match. To wait for a
    // fresh reply, clear raw before sending the request.
    bool sees(const QString& text, int ms = 5000) const
    {
        return QTest::qWaitFor([&] {
            for (const QString& l : raw)
                if (l.contains(text))
                    return true;
            return false;
        },
                               ms);
    }
};

} // namespace

// One server runs for the whole class, while each test builds its own Ana and Beto. Ana's side
// acts through the section states, and Beto's side shows what the server really passed on.
class TstProfileSectionsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

    // Starts both connections together and waits for two callbacks. A failure also counts towards
    // done, so if one client succeeds and the other fails, done is 2 and the result is false at
    // once, without waiting out the 20 seconds.
    bool connectBoth(Person& ana, Person& beto)
    {
        int done = 0;
        bool failed = false;
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(ana.engine(), QStringLiteral("Ana"), finished);
        _ircd->connectAndRegister(beto.engine(), QStringLiteral("Beto"), finished);
        return QTest::qWaitFor([&] { return done == 2; }, 20'000) && !failed;
    }

private slots:
    void initTestCase()
    {
        // The deployment settings are taken from the fixture after it has started, and installed
        // before a test builds its first client.
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    // The away text saved in the dialog (typed over two lines) is what the
    // server gives Beto in Ana's WHOIS; switching off ends it there too.
    void awaySeenInTheOtherClientsWhois()
    {
        Person ana(QStringLiteral("Ana"));
        Person beto(QStringLiteral("Beto"));
        QVERIFY(connectBoth(ana, beto));
        ProfileAwaySectionState section(*ana.scope);
        section.setNick(QStringLiteral("Ana"));
        // The text has spaces at both ends and a line break inside. Beto must get "Estoy
        // comiendo": trimmed, with the break turned into a space, since an IRC command ends at a
        // line break.
        QVERIFY(section.saveAwayMessage(QStringLiteral("  Estoy\ncomiendo ")));
        // 306 is the server's confirmation that Ana is marked as away. Beto asks only after it, so
        // his WHOIS cannot overtake her change.
        QVERIFY2(ana.sees(QStringLiteral(" 306 ")), qPrintable(ana.raw.join(u'\n')));
        QVERIFY(section.away());

        // Runs a fresh WHOIS and compares the parsed result. The log is cleared first, because on
        // the second call the 318 of the first would match at once and the old result would be
        // read. 318 ends a WHOIS reply, so by then the lines before it have arrived. The text is
        // compared only when away is expected.
        const auto betoSees = [&](bool away) {
            beto.raw.clear();
            if (!beto.engine().sendWhois(QStringLiteral("Ana")) || !beto.sees(QStringLiteral(" 318 ")))
                return false;
            const std::optional<WhoisInfo> info = beto.engine().getWhoisInfo(QStringLiteral("Ana"));
            return info && info->isAway() == away
                && (!away || info->awayMessage() == std::optional<QString>(QStringLiteral("Estoy comiendo")));
        };
        QVERIFY2(betoSees(true), qPrintable(beto.raw.join(u'\n')));

        section.setAway(false);
        // 305 confirms that Ana is no longer away. The section's own state is then polled, as it
        // may follow a little later.
        QVERIFY(ana.sees(QStringLiteral(" 305 ")));
        QTRY_VERIFY(!section.away());
        QVERIFY2(betoSees(false), qPrintable(beto.raw.join(u'\n')));
    }

    // "Cambiar" asks the server; once it confirms, the own nick follows and
    // the card, on a page about the old nick, is no longer the own profile.
    void nickChangeConfirmed()
    {
        Person ana(QStringLiteral("Ana"));
        Person beto(QStringLiteral("Beto"));
        QVERIFY(connectBoth(ana, beto));
        ProfileChangeNickState card(*ana.scope);
        // The card's page stays on "Ana" for the whole test. own() is true while that equals the
        // current nick, and turns false once the nick is "Anita".
        card.setNick(QStringLiteral("Ana"));
        QVERIFY(card.own());
        card.startEditing();
        card.setFieldText(QStringLiteral(" Anita "));
        card.submit();
        // Editing ends on submit, without waiting for the server's answer.
        QVERIFY(!card.editing());
        // The change is followed step by step: first the engine takes the new nick, then Person's
        // listener sets the shared nick, which the card reads.
        QTRY_COMPARE(ana.engine().currentNick(), std::optional<QString>(QStringLiteral("Anita")));
        QTRY_COMPARE(card.currentNick(), QStringLiteral("Anita"));
        QVERIFY(!card.own());
        QCOMPARE(card.fieldText(), QStringLiteral("Anita"));
        beto.raw.clear();
        QVERIFY(beto.engine().sendWhois(QStringLiteral("Anita")));
        // 311 opens a WHOIS reply for a nick that exists: first the asking nick, then the one
        // asked about. It shows that the server itself knows the new nick.
        QVERIFY2(beto.sees(QStringLiteral(" 311 Beto Anita ")), qPrintable(beto.raw.join(u'\n')));
    }

    // The shared song reaches Beto as one message holding the three lines.
    void songArrivesAsOneMessage()
    {
        Person ana(QStringLiteral("Ana"));
        Person beto(QStringLiteral("Beto"));
        QVERIFY(connectBoth(ana, beto));
        const QString channel = QStringLiteral("#canal");
        QVERIFY(ana.engine().joinChannel(channel));
        QVERIFY(beto.engine().joinChannel(channel));
        // Both must be in the channel before the song is sent, as the server passes a channel
        // message only to those who have joined.
        QTRY_VERIFY_WITH_TIMEOUT(ana.engine().isChannelJoined(channel) && beto.engine().isChannelJoined(channel), 5000);

        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        const QJsonObject entry { { "name", radio::kNetworkStationName }, { "current_song", "Artista - Tema" } };
        // The answer is set before the radio provider is first read in this test and before Ana's
        // clock runs its due timers.
        api.answerJson(FakeNetworkWebApi::RadioStationsList, QJsonDocument(QJsonArray { entry }).toJson());
        RadioNotifier& radio = ana.scope->read(radioProvider);
        ana.clock.fireDue();
        std::optional<RadioStation> station;
        for (const RadioStation& s : radio.state().stations())
            if (s.name() == radio::kNetworkStationName)
                station = s;
        QVERIFY(station);
        // The song is taken out of the active station. "Artista - Tema" is then given only in the
        // web API's answer, so finding it in the message shows that the song was looked up there.
        radio.set(radio.state().copyWith({ .activeStation = station->withCurrentSong(std::nullopt), .isPlaying = true }));
        ana.scope->read(currentChannelProvider).set(channel);

        QList<IRCMessage> heard;
        // Added before the song is sent, and limited to messages from Ana.
        beto.engine().addMessageListener([&](const IRCMessage& m) {
            if (m.nick() == QStringLiteral("Ana"))
                heard << m;
        });
        ProfileRadioSectionState section(*ana.scope);
        section.setNick(QStringLiteral("Ana"));
        QSignalSpy closes(&section, &ProfileRadioSectionState::closeRequested);
        section.sendSong();
        // The order counts: the request reaches the server, 50 ms of real time let the answer come
        // back, and only then is Ana's hand-driven clock moved on by the settle time. Real waiting
        // alone does not move that clock.
        QVERIFY(api.waitFor(FakeNetworkWebApi::RadioStationsList, 1));
        QTest::qWait(50);
        ana.clock.advance(ProfileRadioSectionState::kSettleMs);
        QTRY_COMPARE(closes.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 5000);
        // Nothing more follows.
        QTest::qWait(300);
        QCOMPARE(heard.size(), 1);
        const QString expected = ProfileRadioSectionState::_songMessage(radio::kNetworkStationName,
                                                                        QStringLiteral("Artista - Tema"),
                                                                        radio::kStationChannel);
        QCOMPARE(heard.first().channel().toLower(), channel);
        QCOMPARE(heard.first().message(), expected);
        // Two line breaks make three lines.
        QCOMPARE(heard.first().message().count(u'\n'), 2);
        // The raw log is counted as well: a single PRIVMSG shows that the three lines travelled
        // together and were not sent apart and joined on arrival.
        int privmsgs = 0;
        for (const QString& l : beto.raw)
            if (l.contains(QStringLiteral(" PRIVMSG #canal ")))
                ++privmsgs;
        QCOMPARE(privmsgs, 1);
    }
};

WL_TEST_GUILESS_MAIN(TstProfileSectionsInspircd)
#include "tst_profile_sections_inspircd.moc"
