// The own-profile sections without a window, against a scripted server
// where the exact lines matter: the away switch and dialog, the change-nick
// card's rules, the personal profile's save (and what survives a restart),
// and the song share's message, target and failure.

#include "../chat/chat_area_fixture.h"
#include "fake_network_web_api.h"
#include "models/radio_names.h"
#include "providers/notification_settings_provider.h"
#include "providers/personal_profile_store.h"
#include "providers/radio_provider.h"
#include "recording_url_launcher.h"
#include "screens/profiles/sections/profile_away_section_state.h"
#include "screens/profiles/sections/profile_change_nick_state.h"
#include "screens/profiles/sections/profile_personal_section_state.h"
#include "screens/profiles/sections/profile_radio_section_state.h"
#include "services/network_web_api.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// Drives the section state objects directly, the way the page would, and checks what comes out on
// three sides: the lines the scripted server received, the signals asking for a snack bar, a
// dialog or closing, and the shared providers. Server replies are fed in as raw lines; the
// engine's listeners pass them to the providers, and the sections follow those. Delays run on a
// manual clock, so a test must advance it before a delayed effect can show. The metatype
// declarations let optional values and whole profiles travel as columns of the data tables.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(PersonalProfile)

namespace {

// The engine connected as "ana", with its away reports and own nick changes
// reaching the shared state as the chat screen passes them on.
struct SectionsFixture : ChatAreaFixture {
    // Registers the listeners before connecting, so whatever the engine reports during the login
    // already reaches the shared state. They capture this, so the fixture must stay where it is
    // once started. Returns false when the connection fails, which the tests turn into a failure
    // with QVERIFY.
    bool start()
    {
        // This closes the loop for away: a section asks the engine, the engine reports here, the
        // provider changes, and the section's away() follows. The message is optional and is
        // passed on as it comes, so being away without a text stays distinct from an empty text.
        engine().addAwayStatusListener([this](bool away, const std::optional<QString>& message) {
            UserAwayStatusNotifier& status = scope->read(userAwayStatusProvider);
            if (away)
                status.setAway(message);
            else
                status.setBack();
        });
        // Without this a NICK line from the server would change the engine's nick but not the
        // provider, and the cards would go on showing the old one.
        engine().addNickChangeListener([this](const QString& nick) { scope->read(currentNicknameProvider).set(nick); });
        if (!connect())
            return false;
        // Only what the sections write is looked at.
        written(QStringLiteral("^$"));
        // Done after the login, because the tests compare complete lists of lines and a leftover
        // from connecting would count as one too many.
        server.clearLines();
        return true;
    }
    // The word boundary accepts both the bare AWAY and "AWAY :text", so switching off is counted
    // as well as switching on.
    QStringList awayLines() { return written(QStringLiteral("^AWAY\\b")); }
};

// The texts of the snack bars asked for so far.
QStringList snackTexts(const QSignalSpy& spy)
{
    // The text is the first argument of the signal. The duration (second) and the kind (third) are
    // left out here and checked separately by the tests that care.
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// A scope over a given store, as a new run of the program starts it.
struct Run {
    // Created anew for each run; what carries over from one run to the next is the preference
    // store handed to the constructor.
    MemorySecureStore secrets;
    ManualTimeSource clock;
    // Takes the clock by name, so the clock has to be declared before it.
    ChatHistoryService history { QString(), clock };
    // Declared last so that it is destroyed first: the scope works with the secrets, the clock and
    // the history above, which must still exist while it shuts down.
    std::unique_ptr<ProviderScope> scope;
    // The store is passed by reference and must outlive the run. The history and the sound service
    // are put in place before a test reads its first provider.
    explicit Run(PreferenceStore& prefs)
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        scope->install(soundServiceProvider, std::make_unique<RecordingSoundService>());
    }
};

// Nothing goes out to a web host while settings change.
struct QuietStyle final : NickStylePublisher {
    // Saving a profile with a gender also changes the notification settings, which hand the new
    // style to their publisher. Swallowing it here keeps the tests to local state.
    void publish(const PublishedNickStyle&) override { }
};

// The first line of a shared song, with %1 for the station. The share test builds its expected
// line from it, while songMessage() spells out the whole text, so a change in wording has to be
// made in both places.
const QString kSongLine1 = QStringLiteral("🎵 🎶 ¡Escuchando ahora en %1! 🎶 🎵");

} // namespace

// Qt Test runs a slot once for each row of the matching _data slot. Every test builds its own
// fixture, so rows do not depend on one another or on their order; the deployment settings are the
// one process-wide value changed here.
class TstProfileSectionsState : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each data row, also when a check failed and the test
    // returned early. It undoes the avatar host that generateAvatarOpensThePage() installs for the
    // whole process.
    void cleanup() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // --- away -------------------------------------------------------------------------

    // Switching on sends the kept text, else the default text; with neither
    // a bare AWAY goes out and the switch stays off. A text kept from an
    // earlier away state is offered again after coming back.
    void awaySwitchOn_data()
    {
        // An empty earlier or default text means that the step is left out altogether, not that an
        // empty text is set.
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("subtitle");
        // In IRC an AWAY without a text means being back, so with nothing to say the request
        // cannot make the user away and the switch has to stay off.
        QTest::newRow("no text, no default") << QString() << QString() << QStringLiteral("AWAY") << false
                                             << ProfileAwaySectionState::kNotAwaySubtitle;
        QTest::newRow("default text") << QString() << QStringLiteral("Vuelvo luego")
                                      << QStringLiteral("AWAY :Vuelvo luego") << true
                                      << QStringLiteral("Mensaje: Vuelvo luego");
        // Both texts are present here, so the row fixes their priority: "comiendo" goes out
        // although the default is "Vuelvo luego".
        QTest::newRow("text kept after coming back")
            << QStringLiteral("comiendo") << QStringLiteral("Vuelvo luego") << QStringLiteral("AWAY :comiendo") << true
            << QStringLiteral("Mensaje: comiendo");
        // An IRC message ends at a line break, so the default has to be folded to "fuera un rato"
        // before it is sent. The subtitle shows the folded text too.
        QTest::newRow("default over two lines") << QString() << QStringLiteral("fuera\nun rato")
                                                << QStringLiteral("AWAY :fuera un rato") << true
                                                << QStringLiteral("Mensaje: fuera un rato");
    }
    void awaySwitchOn()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, defaultText);
        QFETCH(QString, line);
        QFETCH(bool, away);
        QFETCH(QString, subtitle);
        SectionsFixture f;
        QVERIFY(f.start());
        if (!defaultText.isEmpty())
            f.engine().setDefaultAwayMessage(defaultText);
        ProfileAwaySectionState section(*f.scope);
        // The connected nick is "ana"; the capital checks that the own profile is recognised
        // whatever the letter case.
        section.setNick(QStringLiteral("Ana"));
        QVERIFY(section.own());
        if (!earlier.isEmpty()) {
            // Goes once through away and back: this sends "AWAY :comiendo", the switch-off a bare
            // AWAY, and the 305 reply makes the engine report being back. That makes the two lines
            // counted below, which are then cleared so that the final comparison sees the last
            // switch-on alone.
            QVERIFY(section.saveAwayMessage(earlier));
            section.setAway(false);
            f.line(QStringLiteral(":irc.test 305 ana :You are no longer marked as being away"));
            QVERIFY(!section.away());
            QCOMPARE(f.awayLines().size(), 2);
            f.server.clearLines();
        }
        section.setAway(true);
        QCOMPARE(f.awayLines(), QStringList { line });
        // No server reply is fed in after setAway(true), so switching on shows without waiting for
        // one, unlike switching off.
        QCOMPARE(section.away(), away);
        QCOMPARE(section.switchSubtitle(), subtitle);
    }

    // The dialog sends the text trimmed and on one line and confirms it; an
    // empty text keeps the dialog open and sends nothing; without a
    // connection nothing is confirmed.
    void awayDialog_data()
    {
        QTest::addColumn<QString>("typed");
        // False leaves the fixture unstarted, so there is no server whose lines could be compared.
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("trimmed") << QStringLiteral("  Estoy ocupado  ") << true << true
                                 << QStringLiteral("AWAY :Estoy ocupado") << QString();
        // Each kind of break becomes one blank, and \r\n counts as a single break: "dos\r\ntres"
        // gives "dos tres", not two blanks. The Unicode line and paragraph separators are folded
        // as well.
        QTest::newRow("line breaks") << QStringLiteral("uno\ndos\r\ntres\rcuatro\u2028cinco\u2029seis") << true << true
                                     << QStringLiteral("AWAY :uno dos tres cuatro cinco seis") << QString();
        // Trimming comes before the test for emptiness, so a text of blanks and breaks is refused
        // like an empty one.
        QTest::newRow("blanks only") << QStringLiteral(" \n  ") << true << false << QString()
                                     << ProfileAwaySectionState::kEmptyText;
        QTest::newRow("not connected") << QStringLiteral("hola") << false << false << QString()
                                       << ProfileAwaySectionState::kNotSentText;
    }
    void awayDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, connected);
        QFETCH(bool, closes);
        QFETCH(QString, line);
        QFETCH(QString, message);
        SectionsFixture f;
        if (connected)
            QVERIFY(f.start());
        else
            f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        ProfileAwaySectionState section(*f.scope);
        section.setNick(QStringLiteral("ana"));
        // The spies are attached before the first call, since they record signals from that moment
        // on.
        QSignalSpy snacks(&section, &ProfileAwaySectionState::snackBarRequested);
        QSignalSpy dialogs(&section, &ProfileAwaySectionState::dialogRequested);
        section.openDialog();
        QCOMPARE(dialogs.size(), 1);
        // The signal carries the text to prefill. Nothing has been set yet, so the field starts
        // empty instead of showing the placeholder that messageText() gives.
        QCOMPARE(dialogs.at(0).at(0).toString(), QString());
        // The return value tells the dialog whether to close. When it is false, dialogMessage()
        // holds the reason.
        QCOMPARE(section.saveAwayMessage(typed), closes);
        QCOMPARE(section.dialogMessage(), message);
        if (connected)
            QCOMPARE(f.awayLines(), line.isEmpty() ? QStringList() : QStringList { line });
        QCOMPARE(snackTexts(snacks), closes ? QStringList { ProfileAwaySectionState::kUpdatedText } : QStringList());
        if (closes) {
            QVERIFY(section.away());
            // "AWAY :" is six characters, so "AWAY :Estoy ocupado" leaves "Estoy ocupado". The
            // copy is needed because remove() changes the string in place.
            QCOMPARE(section.messageText(), QString(line).remove(0, 6));
            // The tile opens the dialog on the text now set; a new opening
            // forgets the last refusal.
            section.openDialog();
            QCOMPARE(dialogs.at(1).at(0).toString(), section.messageText());
        } else {
            // A refusal must leave no trace: not away, and no text kept that a later switch-on
            // would send.
            QVERIFY(!section.away());
            QCOMPARE(section.messageText(), ProfileAwaySectionState::kNoMessageText);
            section.openDialog();
            QCOMPARE(section.dialogMessage(), QString());
        }
    }

    // Switching off sends a bare AWAY; the switch follows the server's
    // confirmation, not the request.
    void awaySwitchOffWaitsForTheServer()
    {
        SectionsFixture f;
        QVERIFY(f.start());
        ProfileAwaySectionState section(*f.scope);
        section.setNick(QStringLiteral("ana"));
        QVERIFY(section.saveAwayMessage(QStringLiteral("comiendo")));
        section.setAway(false);
        QCOMPARE(f.awayLines(), (QStringList { QStringLiteral("AWAY :comiendo"), QStringLiteral("AWAY") }));
        // Still away although the bare AWAY is already out: if the reply never came, the switch
        // would go on showing the state the server last confirmed.
        QVERIFY(section.away());
        f.line(QStringLiteral(":irc.test 305 ana :You are no longer marked as being away"));
        QVERIFY(!section.away());
        // Coming back does not erase the text. That is what lets awaySwitchOn() expect "comiendo"
        // again at the next switch-on.
        QCOMPARE(section.messageText(), QStringLiteral("comiendo"));
    }

    // --- own-profile test -------------------------------------------------------------

    // Each section shows on the own profile only, and follows the own nick:
    // a nick change or losing the nick hides it.
    void ownProfileFollowsTheNick()
    {
        // No server is needed: ownership comes from comparing the section's nick with the current
        // nick provider, which the test sets directly.
        ScopeFixture f;
        OptionalTextNotifier& current = f.scope->read(currentNicknameProvider);
        current.set(QStringLiteral("Ana"));
        ProfileAwaySectionState away(*f.scope);
        ProfileChangeNickState nick(*f.scope);
        ProfilePersonalSectionState personal(*f.scope);
        ProfileRadioSectionState radio(*f.scope);
        // Captures by reference and asks all four sections anew at each call. The order is away,
        // nick, personal, radio, so the index in a failed comparison tells which section is wrong.
        const auto owns = [&] {
            return QList<bool> { away.own(), nick.own(), personal.own(), radio.own() };
        };
        // The four classes are handled through QObject, so the nick is set by property name, as
        // QML does it. "aNA" against "Ana" again checks that letter case is ignored.
        for (QObject* o : QList<QObject*> { &away, &nick, &personal, &radio })
            o->setProperty("nick", QStringLiteral("aNA"));
        QCOMPARE(owns(), QList<bool>(4, true));
        current.set(QStringLiteral("Ana2"));
        QCOMPARE(owns(), QList<bool>(4, false));
        current.set(QStringLiteral("ana"));
        QCOMPARE(owns(), QList<bool>(4, true));
        // Losing the nick is an absent value. It must match no profile, and the card then shows
        // its placeholder instead of the last known nick.
        current.set(std::nullopt);
        QCOMPARE(owns(), QList<bool>(4, false));
        QCOMPARE(nick.currentNick(), ProfileChangeNickState::kNoNick);
        // The other direction: the nick of someone else's profile stays foreign when an own nick
        // turns up afterwards.
        for (QObject* o : QList<QObject*> { &away, &nick, &personal, &radio })
            o->setProperty("nick", QStringLiteral("Beto"));
        current.set(QStringLiteral("Ana"));
        QCOMPARE(owns(), QList<bool>(4, false));
    }

    // --- change nick ------------------------------------------------------------------

    // "Cambiar": a new nick (letter case counts) is asked for and confirmed
    // as being asked; an empty, blank or unchanged one only leaves edit
    // mode; one that cannot be one nick says so and stays in edit mode.
    void changeNick_data()
    {
        // An empty line means that no NICK may go out, and an empty snack that nothing may be
        // said. Leaving edit mode quietly and refusing aloud are thus told apart by the last two
        // columns.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("snack");
        const QString invalid = ProfileChangeNickState::kInvalidText;
        QTest::newRow("empty") << QString() << QString() << false << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QString() << false << QString();
        // The text is trimmed before it is compared, so " ana " equals the current nick and sends
        // nothing.
        QTest::newRow("unchanged") << QStringLiteral(" ana ") << QString() << false << QString();
        // This comparison minds letter case, unlike the own-profile test: "Ana" is a request worth
        // sending when the nick is "ana", and the profile still counts as one's own afterwards.
        QTest::newRow("case only") << QStringLiteral("Ana") << QStringLiteral("NICK Ana") << false
                                   << QStringLiteral("Cambiando nick a Ana...");
        QTest::newRow("new, trimmed") << QStringLiteral("  nube_7 ") << QStringLiteral("NICK nube_7") << false
                                      << QStringLiteral("Cambiando nick a nube_7...");
        QTest::newRow("blank inside") << QStringLiteral("a b") << QString() << true << invalid;
        QTest::newRow("tab inside") << QStringLiteral("a\tb") << QString() << true << invalid;
        QTest::newRow("comma") << QStringLiteral("a,b") << QString() << true << invalid;
        QTest::newRow("bang") << QStringLiteral("a!b") << QString() << true << invalid;
        QTest::newRow("at") << QStringLiteral("a@b") << QString() << true << invalid;
    }
    void changeNick()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(bool, editing);
        QFETCH(QString, snack);
        SectionsFixture f;
        QVERIFY(f.start());
        ProfileChangeNickState card(*f.scope);
        card.setNick(QStringLiteral("ana"));
        // Setting the nick fills the field, so editing starts from the current nick and not from
        // an empty field.
        QCOMPARE(card.fieldText(), QStringLiteral("ana"));
        QSignalSpy snacks(&card, &ProfileChangeNickState::snackBarRequested);
        card.startEditing();
        card.setFieldText(typed);
        card.submit();
        QCOMPARE(card.editing(), editing);
        QCOMPARE(f.written(QStringLiteral("^NICK\\b")), line.isEmpty() ? QStringList() : QStringList { line });
        QCOMPARE(snackTexts(snacks), snack.isEmpty() ? QStringList() : QStringList { snack });
        // The field keeps what was typed; the nick shown changes only once
        // the server confirms.
        QCOMPARE(card.fieldText(), typed);
        // The request alone changes nothing on display; the server may still refuse it, for
        // instance when the nick is taken.
        QCOMPARE(card.currentNick(), QStringLiteral("ana"));
        if (!line.isEmpty()) {
            // "NICK " is five characters, so "NICK nube_7" leaves "nube_7".
            const QString wanted = line.mid(5);
            // The server confirms a nick change with a line from the old nick that names the new
            // one. It reaches the card through the fixture's listener and the nick provider.
            f.line(QStringLiteral(":ana!a@h.example NICK :") + wanted);
            QCOMPARE(card.currentNick(), wanted);
            // Edit mode is over by now, so the field follows the provider and the typed "  nube_7
            // " turns into "nube_7".
            QCOMPARE(card.fieldText(), wanted);
        }
    }

    // A nick change while editing leaves the typed text alone; "Cancelar"
    // puts the current nick back; outside edit mode the field follows.
    void nickChangeWhileEditing()
    {
        ScopeFixture f;
        OptionalTextNotifier& current = f.scope->read(currentNicknameProvider);
        current.set(QStringLiteral("ana"));
        ProfileChangeNickState card(*f.scope);
        card.setNick(QStringLiteral("ana"));
        card.startEditing();
        card.setFieldText(QStringLiteral("escrito"));
        current.set(QStringLiteral("otra"));
        QCOMPARE(card.fieldText(), QStringLiteral("escrito"));
        QCOMPARE(card.currentNick(), QStringLiteral("otra"));
        // Takes the nick as it is now, "otra", and not the "ana" that was current when editing
        // began.
        card.cancel();
        QVERIFY(!card.editing());
        QCOMPARE(card.fieldText(), QStringLiteral("otra"));
        current.set(QStringLiteral("tercera"));
        QCOMPARE(card.fieldText(), QStringLiteral("tercera"));
    }

    // Without a connection nothing is confirmed and edit mode stays.
    void changeNickNotConnected()
    {
        ScopeFixture f;
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        ProfileChangeNickState card(*f.scope);
        card.setNick(QStringLiteral("ana"));
        QSignalSpy snacks(&card, &ProfileChangeNickState::snackBarRequested);
        card.startEditing();
        card.setFieldText(QStringLiteral("nube"));
        card.submit();
        // The card stays open so the typed nick is not lost and can be submitted again once
        // connected.
        QVERIFY(card.editing());
        QCOMPARE(snackTexts(snacks), QStringList { ProfileChangeNickState::kNotSentText });
    }

    // --- personal profile -------------------------------------------------------------

    void parseAge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("age");
        // The text is trimmed and then has to be a whole number from end to end; anything left
        // over makes the age absent rather than partly read.
        QTest::newRow("spaces around") << QStringLiteral(" 25 ") << std::optional<int>(25);
        QTest::newRow("plus sign") << QStringLiteral("+7") << std::optional<int>(7);
        // The parser looks at the form of the number and not at its range, so a negative value
        // comes through unchanged.
        QTest::newRow("minus sign") << QStringLiteral("-3") << std::optional<int>(-3);
        QTest::newRow("decimal") << QStringLiteral("25.5") << std::optional<int>();
        QTest::newRow("letters") << QStringLiteral("abc") << std::optional<int>();
        QTest::newRow("empty") << QStringLiteral("  ") << std::optional<int>();
        QTest::newRow("sign alone") << QStringLiteral("-") << std::optional<int>();
        QTest::newRow("blank inside") << QStringLiteral("2 5") << std::optional<int>();
        // Larger than 2147483647, the most a 32-bit int holds. It has to come out as absent, not
        // wrapped round to some other number.
        QTest::newRow("too big") << QStringLiteral("99999999999") << std::optional<int>();
    }
    void parseAge()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, age);
        QCOMPARE(ProfilePersonalSectionState::_parseAge(text), age);
    }

    // The text is split at the commas, each piece is trimmed and empty pieces are dropped. "
    // Música ,, Deportes,  ,Tecnología," gives six pieces, of which three are blank or empty, so
    // three interests remain.
    void parseInterests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("interests");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("pieces trimmed, empties dropped, order kept")
            << QStringLiteral(" Música ,, Deportes,  ,Tecnología,") << QStringList { "Música", "Deportes", "Tecnología" };
        QTest::newRow("only commas") << QStringLiteral(" , ,") << QStringList();
    }
    void parseInterests()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, interests);
        QCOMPARE(ProfilePersonalSectionState::_parseInterests(text), interests);
    }

    // A save: the chips' choice (tapping the chosen chip clears it), the
    // fields over the earlier profile (an absent gender or age keeps the
    // earlier one), the symbol published, and both confirmations in turn.
    void saveProfile_data()
    {
        // The earlier profile is stored before the editor is made, the taps are gender codes
        // pressed in turn, and saved is the full profile expected in the store afterwards.
        QTest::addColumn<PersonalProfile>("earlier");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("interests");
        QTest::addColumn<PersonalProfile>("saved");
        QTest::addColumn<QString>("symbol");
        const PersonalProfile none;
        QTest::newRow("masculino") << none << QStringList { "M" } << QStringLiteral(" 25 ") << QStringLiteral("a, b")
                                   << PersonalProfile { QStringLiteral("M"), 25, { "a", "b" } } << QStringLiteral("♂");
        QTest::newRow("femenino") << none << QStringList { "F" } << QString() << QString()
                                  << PersonalProfile { QStringLiteral("F"), std::nullopt, {} } << QStringLiteral("♀");
        // The chips are a single choice: tapping O replaces M without M having to be tapped off
        // first.
        QTest::newRow("otro after masculino")
            << none << QStringList { "M", "O" } << QString() << QString()
            << PersonalProfile { QStringLiteral("O"), std::nullopt, {} } << QStringLiteral("⚧");
        // The first tap chooses F and the second clears it. With no earlier profile to fall back
        // on, gender and age stay absent, and the published symbol is empty too.
        QTest::newRow("femenino twice, new profile")
            << none << QStringList { "F", "F" } << QStringLiteral("25.5") << QStringLiteral(",,")
            << PersonalProfile {} << QString();
        // The stored F is already chosen when the editor opens, so the first tap clears it and the
        // second chooses it again. "abc" is no age, so the earlier 30 stays, while the typed
        // interests replace the old list as a whole.
        QTest::newRow("femenino twice keeps the earlier gender")
            << PersonalProfile { QStringLiteral("F"), 30, { "x" } } << QStringList { "F", "F" }
            << QStringLiteral("abc") << QStringLiteral("Música,, Deportes ")
            << PersonalProfile { QStringLiteral("F"), 30, { "Música", "Deportes" } } << QStringLiteral("♀");
    }
    void saveProfile()
    {
        QFETCH(PersonalProfile, earlier);
        QFETCH(QStringList, taps);
        QFETCH(QString, age);
        QFETCH(QString, interests);
        QFETCH(PersonalProfile, saved);
        QFETCH(QString, symbol);
        ScopeFixture f;
        QuietStyle quiet;
        f.scope->read(notificationSettingsProvider).setStylePublisher(&quiet);
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        // Saved before the editor is built, so the editor has to pick the profile up from the
        // provider; the check on selectedGender() confirms that it did.
        f.scope->read(personalProfileProvider).save(earlier);
        ProfilePersonalSectionState editor(*f.scope);
        editor.setNick(QStringLiteral("ana"));
        QCOMPARE(editor.selectedGender(), earlier.gender.value_or(QString()));
        // Each tap passes the opposite of the chip's state.
        for (const QString& code : taps)
            editor.selectGender(code, editor.selectedGender() != code);
        editor.setAgeText(age);
        editor.setInterestsText(interests);
        QSignalSpy snacks(&editor, &ProfilePersonalSectionState::snackBarRequested);
        editor.saveProfile();
        QCOMPARE(f.scope->read(personalProfileProvider).state(), saved);
        QCOMPARE(f.scope->read(notificationSettingsProvider).state().gender, symbol);
        QCOMPARE(snackTexts(snacks), QStringList { ProfilePersonalSectionState::kSavedText });
        // The second signal argument is the display time in milliseconds: 2000 for the first
        // confirmation, 4000 for the one that follows.
        QCOMPARE(snacks.at(0).at(1).toInt(), 2000);
        // The second confirmation waits on the manual clock until the first has had its time.
        // Before this step exactly one text may have been asked for.
        f.clock.advance(ProfilePersonalSectionState::kSavedSnackMs);
        QCOMPARE(snackTexts(snacks),
                 (QStringList { ProfilePersonalSectionState::kSavedText, ProfilePersonalSectionState::kUpdatedText }));
        QCOMPARE(snacks.at(1).at(1).toInt(), 4000);
        // The editor shows what is stored now.
        QCOMPARE(editor.selectedGender(), saved.gender.value_or(QString()));
        // Text that gave no age is not left standing: "25.5" with no earlier age empties the
        // field, and "abc" over an earlier 30 turns into "30". Interests are likewise written back
        // in their tidied form.
        QCOMPARE(editor.ageText(), saved.age ? QString::number(*saved.age) : QString());
        QCOMPARE(editor.interestsText(), saved.interests.join(QStringLiteral(", ")));
        // The settings still point to the publisher, which is destroyed before the fixture because
        // it was declared after it. Detaching it keeps them from holding a dangling pointer.
        f.scope->read(notificationSettingsProvider).setStylePublisher(nullptr);
    }

    // The profile and the published gender are there again after a restart;
    // a damaged stored profile reads as none.
    void profileSurvivesARestart()
    {
        // Stands for the disk: it lives outside the block, so it outlasts the first run and is
        // what the later ones read.
        MemoryPreferenceStore prefs;
        {
            // The block ends the first run, destroying its scope before the second starts, so
            // nothing can be carried over in memory.
            Run first(prefs);
            QuietStyle quiet;
            first.scope->read(notificationSettingsProvider).setStylePublisher(&quiet);
            first.clock.fireDue();
            first.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
            ProfilePersonalSectionState editor(*first.scope);
            editor.setNick(QStringLiteral("ana"));
            editor.selectGender(QStringLiteral("F"), true);
            editor.setAgeText(QStringLiteral("31"));
            editor.setInterestsText(QStringLiteral("cine, mar"));
            editor.saveProfile();
            first.scope->read(notificationSettingsProvider).setStylePublisher(nullptr);
        }
        Run second(prefs);
        second.scope->read(notificationSettingsProvider);
        second.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        ProfilePersonalSectionState editor(*second.scope);
        editor.setNick(QStringLiteral("ana"));
        // Runs the due work after the editor exists. The fields checked below must therefore show
        // the stored values even if these load later than the editor was made.
        second.clock.fireDue();
        const PersonalProfile expected { QStringLiteral("F"), 31, { "cine", "mar" } };
        QCOMPARE(second.scope->read(personalProfileProvider).state(), expected);
        QCOMPARE(editor.selectedGender(), QStringLiteral("F"));
        QCOMPARE(editor.ageText(), QStringLiteral("31"));
        QCOMPARE(editor.interestsText(), QStringLiteral("cine, mar"));
        QCOMPARE(second.scope->read(notificationSettingsProvider).state().gender, QStringLiteral("♀"));

        // The opening brace is never closed, so this is not valid JSON. It replaces the good
        // profile under the same key, and the next run has to start with an empty profile instead
        // of failing.
        prefs.setString(PersonalProfileNotifier::kKey, QStringLiteral("{roto"));
        Run third(prefs);
        third.clock.fireDue();
        QCOMPARE(third.scope->read(personalProfileProvider).state(), PersonalProfile {});
    }

    // "Generar Avatar SVG" opens the generator page of the nick, over https
    // on the avatar host, the nick encoded.
    void generateAvatarOpensThePage()
    {
        ScopeFixture f;
        DeploymentSettings settings;
        // set() reports whether it took the value, so a rejected host fails here and not later as
        // a puzzling address.
        QVERIFY(settings.set(QStringLiteral("hosts/avatar"), QStringLiteral("https://avatares.example")));
        DeploymentSettings::setInstance(settings);
        RecordingUrlLauncher launcher;
        ProfilePersonalSectionState editor(*f.scope);
        // No current nick is set in this test, so the page is built from the profile's nick.
        // Brackets and the caret are allowed in IRC nicks but need encoding in a query, which
        // makes this nick a good probe.
        editor.setNick(QStringLiteral("[Ana]^"));
        editor.generateAvatar();
        QCOMPARE(launcher.opened.size(), 1);
        const QUrl url = launcher.opened.first();
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("avatares.example"));
        QCOMPARE(url.path(), QStringLiteral("/webchat-avatar.html"));
        // Decoding must give back exactly the nick that went in, which fails if it was left
        // unencoded where it matters or encoded twice.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("nick"), QUrl::FullyDecoded), QStringLiteral("[Ana]^"));
    }

    // --- radio ------------------------------------------------------------------------

    void channelForStation_data()
    {
        // The whole name is compared, ignoring letter case and taking an underscore for a blank.
        // "Tessaly Radio 2" shows that a matching beginning is not enough.
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("channel");
        const std::optional<QString> station(radio::kStationChannel);
        QTest::newRow("with blank") << QStringLiteral("Tessaly Radio") << station;
        QTest::newRow("upper case") << QStringLiteral("TESSALY RADIO") << station;
        QTest::newRow("underscore") << QStringLiteral("tessaly_RADIO") << station;
        QTest::newRow("other") << QStringLiteral("Jazz FM") << std::optional<QString>();
        QTest::newRow("near") << QStringLiteral("Tessaly Radio 2") << std::optional<QString>();
    }
    void channelForStation()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, channel);
        QCOMPARE(ProfileRadioSectionState::_getChannelForStation(name), channel);
    }

    // A share goes out as ONE message to the target: the three lines, with
    // the refreshed song, else the card's, else "Sin información"; the
    // station's channel only for the network station. A private
    // conversation's nick is a target too. A message that did not go out is
    // reported and the page stays.
    void shareSong_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("cardSong");
        // Empty means that the web reply carries no song for the station at all.
        QTest::addColumn<QString>("refreshedSong");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("sent");
        const QString net = radio::kNetworkStationName;
        const QString join = QStringLiteral("📻 ¡Únete a escuchar en #DirudozEvuze! 🎧");
        // Builds the expected line as it goes over the wire. _songMessage() separates its lines
        // with \n, which would end an IRC message, so on the wire U+E000 stands in each of those
        // places and the three lines stay one PRIVMSG.
        const auto wire = [](const QString& target, const QString& station, const QString& song, const QString& third) {
            return QStringLiteral("PRIVMSG ") + target + QStringLiteral(" :") + kSongLine1.arg(station) + QChar(0xE000)
                + QStringLiteral("▶\uFE0F ") + song + QChar(0xE000) + third;
        };
        // Both songs are present, so this fixes the priority: the refreshed " Nueva " wins over
        // "Vieja" and is trimmed.
        QTest::newRow("refreshed song") << net << QStringLiteral("Vieja") << QStringLiteral(" Nueva ")
                                        << QStringLiteral("#orbelnet")
                                        << wire(QStringLiteral("#orbelnet"), net, QStringLiteral("Nueva"), join) << true;
        QTest::newRow("card song kept") << net << QStringLiteral(" Vieja ") << QString() << QStringLiteral("#orbelnet")
                                        << wire(QStringLiteral("#orbelnet"), net, QStringLiteral("Vieja"), join) << true;
        QTest::newRow("no information") << net << QStringLiteral("Sin información") << QStringLiteral("Sin información")
                                        << QStringLiteral("#orbelnet")
                                        << wire(QStringLiteral("#orbelnet"), net, QStringLiteral("Sin información"), join)
                                        << true;
        // For another station the third line has no invitation and no channel, just the two
        // symbols.
        QTest::newRow("other station") << QStringLiteral("Jazz FM") << QStringLiteral("Blue") << QString()
                                       << QStringLiteral("#orbelnet")
                                       << wire(QStringLiteral("#orbelnet"), QStringLiteral("Jazz FM"),
                                               QStringLiteral("Blue"), QStringLiteral("📻 🎧"))
                                       << true;
        QTest::newRow("private conversation")
            << net << QStringLiteral("Vieja") << QString() << QStringLiteral("Beto")
            << wire(QStringLiteral("Beto"), net, QStringLiteral("Vieja"), join) << true;
        // The fixture joins #orbelnet alone, so a message to #otro cannot go out. This is the row
        // that takes the failure branch at the end.
        QTest::newRow("channel not joined") << net << QStringLiteral("Vieja") << QString() << QStringLiteral("#otro")
                                            << QString() << false;
    }
    void shareSong()
    {
        QFETCH(QString, station);
        QFETCH(QString, cardSong);
        QFETCH(QString, refreshedSong);
        QFETCH(QString, target);
        QFETCH(QString, line);
        QFETCH(bool, sent);
        SectionsFixture f;
        QVERIFY(f.start());
        f.joined(QStringLiteral("#orbelnet"));
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        QJsonObject entry { { "name", station } };
        if (!refreshedSong.isEmpty())
            entry.insert(QStringLiteral("current_song"), refreshedSong);
        // Prepared before sendSong(), because the share starts by asking for the station list
        // again.
        api.answerJson(FakeNetworkWebApi::RadioStationsList, QJsonDocument(QJsonArray { entry }).toJson());

        RadioNotifier& radio = f.scope->read(radioProvider);
        // The stored radio settings are read first, so they change nothing later.
        f.clock.fireDue();
        RadioStation active = radio.state().stations().first();
        for (const RadioStation& s : radio.state().stations())
            if (s.name() == station)
                active = s;
        // "Jazz FM" is not among the stations the radio starts with, so it is made here and added
        // to the list. The playing station is then one the state knows, as it is for the network
        // station.
        if (active.name() != station) {
            active = *RadioStation::fromJson(QJsonObject { { "name", station }, { "source", "https://x/s" } });
            QList<RadioStation> stations = radio.state().stations();
            stations << active;
            radio.set(radio.state().copyWith({ .stations = stations }));
        }
        // The target is whatever conversation is current, so for a private one this holds a nick
        // instead of a channel name.
        f.scope->read(currentChannelProvider).set(target);
        radio.set(radio.state().copyWith({ .activeStation = active.withCurrentSong(cardSong), .isPlaying = true }));

        ProfileRadioSectionState section(*f.scope);
        section.setNick(QStringLiteral("ana"));
        QVERIFY(section.playing());
        QCOMPARE(section.buttonText(), QStringLiteral("Enviar canción a ") + target);
        // The card shows the song in its tidied form, so the expected text goes through the same
        // helper: " Vieja " is set, "Vieja" is shown.
        QCOMPARE(section.songText(), ProfileRadioSectionState::_songOrNoInfo(cardSong));
        QSignalSpy snacks(&section, &ProfileRadioSectionState::snackBarRequested);
        QSignalSpy closes(&section, &ProfileRadioSectionState::closeRequested);
        section.sendSong();
        // sendSong() returns while the refresh is still under way; the flag covers the whole time
        // until the message is out or has failed.
        QVERIFY(section.sending());
        QVERIFY(api.waitFor(FakeNetworkWebApi::RadioStationsList, 1));
        // The share waits a moment after the refresh.
        QTest::qWait(50);
        QVERIFY(snacks.isEmpty());
        // The web reply arrives in real time but the pause after it runs on the manual clock. The
        // real wait above lets the reply come in first; advancing before the pause has begun would
        // leave the share waiting for good.
        f.clock.advance(ProfileRadioSectionState::kSettleMs);
        QTRY_VERIFY(!section.sending());
        QCOMPARE(f.written(QStringLiteral("^PRIVMSG\\b")), line.isEmpty() ? QStringList() : QStringList { line });
        if (sent) {
            QCOMPARE(snackTexts(snacks), QStringList { QStringLiteral("Canción enviada a ") + target });
            QCOMPARE(closes.size(), 1);
        } else {
            QCOMPARE(snackTexts(snacks), QStringList { ProfileRadioSectionState::kNotSentText });
            // The third signal argument is the kind of snack bar, which marks a failed share as an
            // error.
            QCOMPARE(snacks.at(0).at(2).toString(), QStringLiteral("error"));
            QCOMPARE(closes.size(), 0);
        }
    }

    // Off, or playing with no station: the radio-off card; no conversation
    // on screen: the button cannot send.
    void radioCard()
    {
        ScopeFixture f;
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        RadioNotifier& radio = f.scope->read(radioProvider);
        f.clock.fireDue();
        ProfileRadioSectionState section(*f.scope);
        section.setNick(QStringLiteral("ana"));
        // Built from its parts to get the odd state of playing with no station chosen, since
        // copyWith() keeps whatever it is not given.
        radio.set(RadioState(radio.state().stations(), std::nullopt, true));
        QVERIFY(!section.playing());
        radio.set(radio.state().copyWith({ .activeStation = radio.state().stations().first(), .isPlaying = false }));
        QVERIFY(!section.playing());
        // The station from the step before is kept, so now both conditions hold and the card
        // counts as playing.
        radio.set(radio.state().copyWith({ .isPlaying = true }));
        QVERIFY(section.playing());
        // No conversation was ever made current here, so the target is empty and the button says
        // so instead of naming one.
        QCOMPARE(section.target(), QString());
        QCOMPARE(section.buttonText(), ProfileRadioSectionState::kNoTargetText);
        QSignalSpy snacks(&section, &ProfileRadioSectionState::snackBarRequested);
        // With no target the call ends at once: no refresh is begun, the sending flag stays down
        // and nothing is reported.
        section.sendSong();
        QVERIFY(!section.sending());
        QVERIFY(snacks.isEmpty());
    }

    // The message's three lines.
    void songMessage()
    {
        // Written out in full instead of being put together from constants, so the exact wording,
        // blanks and symbols are pinned down. Here the lines are still separated by \n; they are
        // joined for the wire when the message is sent.
        QCOMPARE(ProfileRadioSectionState::_songMessage(QStringLiteral("Tessaly Radio"), QStringLiteral("Tema"),
                                                        radio::kStationChannel),
                 QStringLiteral("🎵 🎶 ¡Escuchando ahora en Tessaly Radio! 🎶 🎵\n▶\uFE0F Tema\n"
                                "📻 ¡Únete a escuchar en #DirudozEvuze! 🎧"));
        // Without a channel the third line shrinks to the two symbols but does not disappear, so
        // the message keeps its three lines.
        QCOMPARE(ProfileRadioSectionState::_songMessage(QStringLiteral("Otra"), QStringLiteral("Sin información"),
                                                        std::nullopt),
                 QStringLiteral("🎵 🎶 ¡Escuchando ahora en Otra! 🎶 🎵\n▶\uFE0F Sin información\n📻 🎧"));
    }
};

WL_TEST_GUILESS_MAIN(TstProfileSectionsState)
#include "tst_profile_sections_state.moc"
