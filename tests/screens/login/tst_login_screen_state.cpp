// The login screen's decisions without a window: nick rules, failure texts,
// the login keys, the automatic connect, the channel directory (fake HTTPS
// server) and the login's connect against a scripted IRC server on a
// manual clock (the sequence itself: tst_connect_sequence).

#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/server_profile_providers.h"
#include "providers/sound_service_provider.h"
#include "providers/stand_in_providers.h"
#include "recording_sound_service.h"
#include "screens/login/login_screen_state.h"
#include "screens/login/nick_registration.h"
#include "scripted_irc_server.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Drives a LoginScreenState through its methods and checks the texts, flags, signals, stored
// preferences and engine state that result. Fixture holds the stores, the clock, the provider
// scope and the screen, which is built on first use, so tests put preferences and provider values
// in place beforehand. Server addresses come from one process-wide DeploymentSettings instance;
// init() resets it and a test that needs a server replaces it before building its Fixture. Sockets
// and HTTP run on the real event loop while the screen's timers follow the manual clock, so a test
// advances the clock, waits for the loop, or does both with runUntil.
const QString kLongNickMessage = QStringLiteral(
    "El nick no puede contener ñ, acentos, emojis ni otros caracteres especiales. Solo se permiten letras (a-z, A-Z), "
    "números y los caracteres _ - [ ] \\ ` ^ { } |");
const QString kRefused = QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto.");
// Expected when a connection is up but no 001 welcome arrives, and also for an error whose text
// merely mentions 001.
const QString kTimedOut = QStringLiteral("Tiempo de espera agotado. El servidor no completó el registro.");
const QString kTls = QStringLiteral("Error SSL/TLS. Verifica que el servidor soporte conexiones seguras en el puerto 6697.");

// A root scope over memory stores (the keyring may be missing) and a manual clock.
struct Fixture {
    // Passing false makes the secure store unavailable, so that saving a password reports
    // SecureStore::unavailableMessage().
    explicit Fixture(bool keyring = true)
        : secrets(keyring)
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
        // Installed before any screen can exist, so the music request of a successful connect
        // lands in the recording service, where connectReachesRegistration counts it.
        scope->install(soundServiceProvider, std::make_unique<RecordingSoundService>());
    }
    // The screen goes first because it was built on *scope, then the scope, while the stores, the
    // clock and the history handed to it still exist.
    ~Fixture()
    {
        state.reset();
        scope.reset();
    }
    // The first call decides when the constructor runs, so whatever the screen should find at its
    // start must be set before it. Later calls return the same object; after state.reset() a call
    // would build a new one.
    LoginScreenState& screen()
    {
        if (!state)
            state = std::make_unique<LoginScreenState>(*scope);
        return *state;
    }
    // Runs the manual clock in small steps while the event loop turns, until
    // `done` holds (sockets and HTTP are real; timers are the manual clock's).
    bool runUntil(const std::function<bool()>& done, qint64 maxManualMs = 60'000, qint64 stepMs = 50)
    {
        // With the defaults this is at most 1,201 steps (0 to 60,000 by 50), each with about 5
        // real milliseconds, so a condition that never holds costs some 6 seconds. The longer runs
        // of 120,000 by 100 take the same number of steps.
        for (qint64 spent = 0; spent <= maxManualMs; spent += stepMs) {
            // The clock moves before the loop turns, so whatever a timer sets off in this step
            // gets a chance to be processed before done() is asked.
            clock.advance(stepMs);
            QTest::qWait(5);
            if (done())
                return true;
        }
        return done();
    }
    // Ticks the boxes of "Antes de entrar" and confirms.
    void confirm()
    {
        // The dialog is opened first because the ticks belong to that opening. Once
        // finishConfirmation(true) returns with both boxes ticked, the attempt is under way, has
        // been stopped by a field check, or waits for the bouncer's credential.
        screen().confirmBeforeConnect();
        screen().setConfirmAgeChecked(true);
        screen().setConfirmRulesChecked(true);
        screen().finishConfirmation(true);
    }
    IRCService& engine() { return scope->read(ircServiceProvider); }

    // The stores, the clock and the history stand before scope and state because members are
    // destroyed in reverse order. The clock also has to precede history, whose initializer uses
    // it.
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<LoginScreenState> state;
};

// Every host points at loopback addresses where nothing listens unless a
// test starts a server there; nothing leaves the machine.
DeploymentSettings localSettings(const QHostAddress& irc, const QString& directory = QString())
{
    // The settings carry the path of the test CA's certificate, so that CA must be valid before a
    // test runs; initTestCase checks it.
    DeploymentSettings d = loopbackDeploymentSettings(irc, TestCa::instance().caCertPath());
    const QString silent = QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9");
    // Callers that do not care about the directory leave the argument out and get an address where
    // a request fails without leaving the machine.
    d.set(QStringLiteral("hosts/channel_directory"), directory.isEmpty() ? silent : directory);
    return d;
}

// Points the registration web form at `url`, every other host at loopback.
void useRegistrationHost(const QString& url)
{
    DeploymentSettings d = localSettings(uniqueLoopbackAddress());
    // QVERIFY returns from the function it stands in without a value, which is why this helper
    // returns void.
    QVERIFY(d.set(QStringLiteral("hosts/nick_registration"), url));
    DeploymentSettings::setInstance(d);
}

// The probe of a changed host field may have opened a connection of its own.
bool allClosed(const ScriptedIrcServer& server)
{
    // Looks at every connection the server has had, since a probe and the login may each have
    // opened one. With no connections at all the answer is true.
    for (int i = 0; i < server.connectionCount(); ++i)
        if (server.isConnected(i))
            return false;
    return true;
}

QStringList names(const QList<ChannelInfo>& channels)
{
    QStringList out;
    for (const ChannelInfo& c : channels)
        out << c.name();
    return out;
}

} // namespace

// A slot ending in _data fills the table for the slot it is named after, which then runs once per
// row. init() runs before each of those runs, so settings replaced in one row do not carry over to
// the next.
class TstLoginScreenState : public QObject {
    Q_OBJECT

private slots:
    // A failure here keeps Qt Test from running the other tests, which spares a series of
    // handshake errors with one common cause.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    void init() { DeploymentSettings::setInstance(localSettings(uniqueLoopbackAddress())); }

    // --- nick rules --------------------------------------------------------------

    void nickRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("sanitized");

        // Outer blanks and trailing underscores are no reason to refuse: "Nube__ " passes the
        // check and is cleaned to "Nube".
        QTest::newRow("trailing underscores and blanks") << "Nube__ " << false << "Nube";
        // The blank between the underscores is not an outer one, so the nick is refused. Cleaning
        // must still get down to "Ana" and not stop at that blank.
        QTest::newRow("underscores between blanks") << "  Ana_ _ " << true << "Ana";
        QTest::newRow("inner underscore kept") << "a_b" << false << "a_b";
        QTest::newRow("every allowed sign") << "[x]{y}|\\`^-9" << false << "[x]{y}|\\`^-9";
        QTest::newRow("ñ") << "ñu" << true << "u";
        // An accented letter is dropped, not replaced by its plain form: the result is "Jos", not
        // "Jose".
        QTest::newRow("accent") << "José" << true << "Jos";
        QTest::newRow("inner blank") << "Nu be" << true << "Nube";
        // The emoji takes two UTF-16 units in a QString and both must go; half of the pair left
        // over would differ from "ana".
        QTest::newRow("emoji") << "ana😀" << true << "ana";
    }

    // Checking and cleaning are separate steps, and a refused nick can still clean to something
    // usable. A connect therefore has to check first, or "ñu" would quietly go out as "u".
    void nickRules()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, sanitized);
        QCOMPARE(LoginScreenState::_nickHasInvalidCharacters(typed), refused);
        QCOMPARE(LoginScreenState::_sanitizeNick(typed), sanitized);
    }

    // Age and rules are confirmed, so the nick check is what stops the attempt. By the rules above
    // the text would clean to "oo", yet it must be refused rather than sent in that form.
    void refusedNickStopsBeforeAnythingIsSent()
    {
        Fixture f;
        f.screen().setNick(QStringLiteral("Ñoño"));
        f.confirm();
        QCOMPARE(f.screen().errorMessage(), kLongNickMessage);
        QVERIFY(!f.screen().isConnecting());
        QVERIFY(!f.screen().connectInFlight());
        QVERIFY(!f.engine().isConnected());
    }

    void portAndChannelForms_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain number") << "6667" << 6667;
        QTest::newRow("blanks around") << " 2002 " << 2002;
        // One letter spoils the whole text; the digits before it are not taken as a port.
        QTest::newRow("letters") << "66x7" << 6697;
        QTest::newRow("empty") << "" << 6697;
        // Ports end at 65535. The number must be rejected before it is narrowed, because 99999 cut
        // to 16 bits would give 34463 and look valid.
        QTest::newRow("out of range") << "99999" << 6697;
    }

    void portAndChannelForms()
    {
        QFETCH(QString, port);
        QFETCH(int, expected);
        QCOMPARE(int(LoginScreenState::parsePort(port)), expected);
        // Blanks, the colon and the extra '#' go, one '#' is put in front and capitals are
        // lowered: " :##Sala " becomes "#sala". These two checks do not depend on the row.
        QCOMPARE(LoginScreenState::normalizeEntryChannel(QStringLiteral(" :##Sala ")), QStringLiteral("#sala"));
        QCOMPARE(LoginScreenState::normalizeEntryChannel(QStringLiteral("Canal")), QStringLiteral("#canal"));
    }

    // What a connect joins and shows first: the hand-over list while the
    // field still names one of it (or the current conversation), else the
    // channel typed alone.
    void entryChannels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("handOver");
        QTest::addColumn<QString>("current"); // "" for none
        QTest::addColumn<QStringList>("join");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fresh profile, the default left") << "#orbelnet" << QStringList { "#orbelnet" } << "#orbelnet"
                                                         << QStringList { "#orbelnet" } << "#orbelnet";
        QTest::newRow("fresh profile, another typed") << "#a" << QStringList { "#orbelnet" } << "#orbelnet"
                                                      << QStringList { "#a" } << "#a";
        // The field is normalized before it is compared, so " A " becomes "#a"; that is not in the
        // list and is joined alone.
        QTest::newRow("typed without #, in capitals") << " A " << QStringList { "#orbelnet" } << "#orbelnet"
                                                      << QStringList { "#a" } << "#a";
        QTest::newRow("no hand-over") << "#sala" << QStringList {} << "" << QStringList { "#sala" } << "#sala";
        // "#b" is in the hand-over list, so the whole list is joined again and not just the
        // channel in the field.
        QTest::newRow("server switch, the field as filled") << "#b" << QStringList { "#a", "#b" } << "#b"
                                                            << QStringList { "#a", "#b" } << "#b";
        // "lirio" has no '#' but equals the current conversation, so it is shown and not joined.
        // Normalizing it first would turn it into a channel "#lirio".
        QTest::newRow("server switch, a private conversation current")
            << "lirio" << QStringList { "#a" } << "lirio" << QStringList { "#a" } << "lirio";
        QTest::newRow("server switch, another channel typed") << "#c" << QStringList { "#a", "#b" } << "#b"
                                                              << QStringList { "#c" } << "#c";
        // "#B" matches "#b" despite the capital, so the list is kept. With no current conversation
        // the first of the list is shown, "#a", and not the one in the field.
        QTest::newRow("hand-over without a current one") << "#B" << QStringList { "#a", "#b" } << ""
                                                         << QStringList { "#a", "#b" } << "#a";
    }
    void entryChannels()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, handOver);
        QFETCH(QString, current);
        QFETCH(QStringList, join);
        QFETCH(QString, shown);
        const LoginScreenState::EntryChannels entry = LoginScreenState::entryChannels(
            field, handOver, current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        QCOMPARE(entry.join, join);
        QCOMPARE(entry.current, shown);
    }

    // --- failure texts ------------------------------------------------------------------------

    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        const int socket = int(AsyncError::Kind::Socket), timeout = int(AsyncError::Kind::Timeout),
                  tls = int(AsyncError::Kind::Tls), state = int(AsyncError::Kind::State);
        QTest::newRow("refused") << socket << "Connection refused" << kRefused;
        QTest::newRow("unreachable") << socket << "Network unreachable" << kRefused;
        QTest::newRow("registration time-out") << timeout << "El servidor no confirmó el registro IRC (001) a tiempo" << kTimedOut;
        // This text names neither SSL nor 001, so the error's kind alone must lead to the TLS
        // message.
        QTest::newRow("handshake") << tls << "The certificate is self-signed" << kTls;
        // A State error whose text gives no known cue keeps its own wording behind a general
        // prefix, so the detail is not lost.
        QTest::newRow("closed before 001") << state << "Conexión cerrada antes del registro IRC (stream_done)"
                                           << "Error de conexión: Conexión cerrada antes del registro IRC (stream_done)";
        // The kind is State in this row and the next, so only the words "SSL" and "001" in the
        // text can lead to the specific messages.
        QTest::newRow("text naming SSL") << state << "SSL handshake failed" << kTls;
        QTest::newRow("text naming 001") << state << "sin 001" << kTimedOut;
    }

    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(LoginScreenState::failureMessage({ AsyncError::Kind(kind), message, 0 }), expected);
    }

    // --- start ----------------------------------------------------------------------------------

    void newScreenProposesAGuestNickAndAnOfferedServer()
    {
        // The proposed nick ends in five digits without a leading zero, 10000 to 99999.
        const QRegularExpression guest(QStringLiteral("^Orbelnet-[1-9]\\d{4}$"));
        QSet<QString> hosts;
        // The server is picked anew for each screen, so one screen cannot show that both are
        // offered. If the choice is an even one, 64 screens miss one of the two with a chance of 2
        // in 2 to the 64th.
        for (int i = 0; i < 64; ++i) {
            Fixture f;
            LoginScreenState& s = f.screen();
            QVERIFY2(guest.match(s.nick()).hasMatch(), qPrintable(s.nick()));
            QCOMPARE(s.port(), QStringLiteral("6697"));
            QVERIFY(s.selectedProfile());
            QCOMPARE(s.selectedProfile()->host(), s.host());
            hosts << s.selectedProfileId();
        }
        // Comparing the whole set also shows that no third profile is ever proposed in these
        // rounds.
        QCOMPARE(hosts, (QSet<QString> { "on-alder-6697", "on-birch-6697" }));
    }

    void loginKeysFillTheForm_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<bool>("confirmed");

        QTest::newRow("nothing stored") << QVariantMap {} << ""
                                        << ""
                                        << "" << false << false << false;
        QTest::newRow("nick trimmed") << QVariantMap { { "login_last_nick", " Ana " } } << ""
                                      << "Ana"
                                      << "" << false << false << false;
        // The identify nick is stored here with a leading blank and must be trimmed before it is
        // compared with the last nick, or the password would not be filled in.
        QTest::newRow("remembered password for that nick")
            << QVariantMap { { "login_last_nick", "Ana" }, { "login_remember_identify", true }, { "login_identify_nick", " Ana" } }
            << "clave"
            << "Ana"
            << "clave" << true << false << false;
        // The password belongs to "Bea" while the form will show "Ana". The box stays ticked, but
        // the field stays empty so that one nick's password is not sent for another.
        QTest::newRow("remembered with another nick: no password")
            << QVariantMap { { "login_last_nick", "Ana" }, { "login_remember_identify", true }, { "login_identify_nick", "Bea" } }
            << "clave"
            << "Ana"
            << "" << true << false << false;
        QTest::newRow("not remembering: no password")
            << QVariantMap { { "login_last_nick", "Ana" }, { "login_remember_identify", false }, { "login_identify_nick", "Ana" } }
            << "clave"
            << "Ana"
            << "" << false << false << false;
        // A stored false suppresses the automatic connect, while an absent key, as in the first
        // row, does not. Code that reads this key must keep the two apart.
        QTest::newRow("auto reconnect stored false: suppressed") << QVariantMap { { "login_auto_reconnect", false } } << ""
                                                                 << ""
                                                                 << "" << false << true << false;
        QTest::newRow("auto reconnect stored true") << QVariantMap { { "login_auto_reconnect", true } } << ""
                                                    << ""
                                                    << "" << false << false << false;
        QTest::newRow("age and rules confirmed")
            << QVariantMap { { "login_age_over14", true }, { "login_rules_accepted", true } } << ""
            << ""
            << "" << false << false << true;
    }

    void loginKeysFillTheForm()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, keyring);
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(bool, remember);
        QFETCH(bool, suppressed);
        QFETCH(bool, confirmed);
        Fixture f;
        // Preferences and keyring are filled before f.screen() is first called, so both the
        // constructor and start() find them.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            f.prefs.setValue(it.key(), it.value());
        if (!keyring.isEmpty())
            f.secrets.write(LoginScreenState::kIdentifyPasswordKey, keyring, [](const SecureStore::Result&) {});
        LoginScreenState& s = f.screen();
        // The guest nick is random, so it is noted before start() to recognize it afterwards in
        // the rows that store no nick.
        const QString guest = s.nick();
        s.start();
        QCOMPARE(s.nick(), nick.isEmpty() ? guest : nick);
        // Compared straight after start() without waiting, so the memory store has to deliver the
        // password within that call.
        QCOMPARE(s.password(), password);
        QCOMPARE(s.rememberIdentify(), remember);
        QCOMPARE(s.autoReconnectSuppressed(), suppressed);
        QCOMPARE(s.ageConfirmed() && s.rulesAccepted(), confirmed);
    }

    void storedChannelGetsItsHashUnlessNoneIsCurrent()
    {
        {
            Fixture f;
            f.prefs.setValue(LoginScreenState::kLastChannelKey, QStringLiteral(" sala "));
            // With a conversation already current, the stored channel is used for the field: "
            // sala " is trimmed and gets its '#'.
            f.scope->read(currentChannelProvider).set(QStringLiteral("#ayuda"));
            f.screen().start();
            QCOMPARE(f.screen().channel(), QStringLiteral("#sala"));
        }
        {
            Fixture f;
            f.prefs.setValue(LoginScreenState::kLastChannelKey, QStringLiteral("sala"));
            f.screen().start();
            // With no current conversation the stored "sala" is passed over. The default channel
            // goes into the field and also becomes the current channel and the auto-join list, so
            // all three agree.
            QCOMPARE(f.screen().channel(), QStringLiteral("#orbelnet"));
            QCOMPARE(f.scope->read(currentChannelProvider).state(), std::optional<QString>("#orbelnet"));
            QCOMPARE(f.scope->read(autoJoinChannelsProvider).state(), QStringList { "#orbelnet" });
        }
    }

    void savingLoginKeys_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("keptPassword"); // in the keyring afterwards
        QTest::addColumn<QString>("identifyNick");

        QTest::newRow("remember") << true << true << ""
                                  << "clave"
                                  << "Ana";
        // Unticking the box has to remove what an earlier login kept, not just leave the new
        // password unsaved.
        QTest::newRow("not remembering removes both") << true << false << ""
                                                      << ""
                                                      << "";
        QTest::newRow("no keyring: kept nowhere") << false << true << SecureStore::unavailableMessage() << ""
                                                  << "";
    }

    void savingLoginKeys()
    {
        QFETCH(bool, keyring);
        QFETCH(bool, remember);
        QFETCH(QString, notice);
        QFETCH(QString, keptPassword);
        QFETCH(QString, identifyNick);
        Fixture f(keyring);
        // An older nick and password are put in place first, so one row proves that they are
        // overwritten and the other that they are removed.
        f.prefs.setValue(LoginScreenState::kIdentifyNickKey, QStringLiteral("Vieja"));
        f.secrets.write(LoginScreenState::kIdentifyPasswordKey, QStringLiteral("vieja"), [](const SecureStore::Result&) {});
        // An empty notice is a valid result, so the optional is needed to tell "called with
        // nothing to report" from "not called yet".
        std::optional<QString> got;
        f.screen()._saveLoginPrefs(QStringLiteral(" Ana "), QStringLiteral("#sala"), remember, QStringLiteral("clave"),
                                   [&](const QString& n) { got = n; });
        QTRY_VERIFY(got);
        QCOMPARE(*got, notice);
        QCOMPARE(f.prefs.getString(LoginScreenState::kLastNickKey), std::optional<QString>("Ana"));
        QCOMPARE(f.prefs.getString(LoginScreenState::kLastChannelKey), std::optional<QString>("#sala"));
        QCOMPARE(f.prefs.getBool(LoginScreenState::kRememberIdentifyKey), std::optional<bool>(remember));
        if (keyring) {
            std::optional<QString> kept;
            // An absent secret and an empty one are folded together, since the table writes
            // "nothing kept" as an empty text.
            f.secrets.read(LoginScreenState::kIdentifyPasswordKey, [&](const SecureStore::Result& r) { kept = r.value.value_or(QString()); });
            QCOMPARE(kept.value_or(QString()), keptPassword);
            QCOMPARE(f.prefs.getString(LoginScreenState::kIdentifyNickKey).value_or(QString()), identifyNick);
        }
        // The secret is never among the preferences.
        for (const QString& key : f.prefs.keys())
            QVERIFY2(!f.prefs.value(key)->toString().contains(QStringLiteral("clave")), qPrintable(key));
    }

    // --- automatic connect ----------------------------------------------------------------------------

    void automaticConnect_data()
    {
        QTest::addColumn<bool>("profileHandedOver");
        QTest::addColumn<bool>("profileStoredOnly");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("autoJoin");
        // A QVariant because the key has three states: true, false, and not stored, for which the
        // rows use an invalid variant.
        QTest::addColumn<QVariant>("autoReconnect");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("connects");

        // This row meets every condition: profile, nick and channel handed over, box on, nothing
        // suppressed. The rows that expect no connect each take one of these away, so a failure
        // points at one condition.
        QTest::newRow("after a server switch") << true << false << "Ana"
                                               << "#sala" << QStringList {} << QVariant() << true << true;
        QTest::newRow("autojoin list instead of a channel") << true << false << "Ana"
                                                            << "" << QStringList { "#a" } << QVariant(true) << true << true;
        QTest::newRow("box off") << true << false << "Ana"
                                 << "#sala" << QStringList {} << QVariant() << false << false;
        QTest::newRow("suppressed by the last disconnect") << true << false << "Ana"
                                                           << "#sala" << QStringList {} << QVariant(false) << true << false;
        QTest::newRow("no nickname") << true << false << ""
                                     << "#sala" << QStringList {} << QVariant() << true << false;
        QTest::newRow("no profile") << false << false << "Ana"
                                    << "#sala" << QStringList {} << QVariant() << true << false;
        // A profile that only lies in the preferences does not count as handed over, so a fresh
        // start shows the form instead of connecting.
        QTest::newRow("fresh start: profile only stored") << false << true << "Ana"
                                                          << "#sala" << QStringList {} << QVariant() << true << false;
    }

    void automaticConnect()
    {
        QFETCH(bool, profileHandedOver);
        QFETCH(bool, profileStoredOnly);
        QFETCH(QString, nickname);
        QFETCH(QString, channel);
        QFETCH(QStringList, autoJoin);
        QFETCH(QVariant, autoReconnect);
        QFETCH(bool, enabled);
        QFETCH(bool, connects);
        Fixture f;
        // Age and rules are stored as confirmed, since otherwise the missing confirmation would
        // stop the connect in every row and hide the condition under test.
        f.prefs.setBool(LoginScreenState::kAgeOver14Key, true);
        f.prefs.setBool(LoginScreenState::kRulesAcceptedKey, true);
        f.prefs.setBool(LoginScreenState::kAutoReconnectEnabledKey, enabled);
        if (autoReconnect.isValid())
            f.prefs.setBool(LoginScreenState::kAutoReconnectKey, autoReconnect.toBool());
        // Only the preference is written here and setServerProfile is not called, which is the
        // whole difference between a stored and a handed-over profile.
        if (profileStoredOnly)
            f.prefs.setString(CurrentServerProfileNotifier::kKey, QStringLiteral("on-birch-6697"));
        if (profileHandedOver) {
            // Whatever the clock already has due runs now, so it cannot come in after the profile
            // has been set.
            f.clock.fireDue();
            f.scope->read(currentServerProfileProvider).setServerProfile(ServerProfile::activeProfiles().at(1));
        }
        if (!nickname.isEmpty())
            f.scope->read(currentNicknameProvider).set(nickname);
        if (!channel.isEmpty())
            f.scope->read(currentChannelProvider).set(channel);
        f.scope->read(autoJoinChannelsProvider).set(autoJoin);

        LoginScreenState& s = f.screen();
        s.start();
        // One millisecond short of the delay nothing may have begun, and the next one fires the
        // timer. The two steps together pin the exact delay.
        f.clock.advance(LoginScreenState::kAutoConnectDelayMs - 1);
        QVERIFY(!s.isConnecting());
        f.clock.advance(1);
        QCOMPARE(s.showConnectingView(), connects);
        if (connects) {
            // The screen proposes a server of its own when it is built, so the host shows that the
            // handed-over profile has replaced it.
            QCOMPARE(s.host(), ServerProfile::activeProfiles().at(1).host());
            QCOMPARE(s.nick(), nickname);
            // In the row without a channel the first entry of the auto-join list takes its place,
            // here "#a".
            QCOMPARE(s.channel(), channel.isEmpty() ? autoJoin.first() : channel);
        }
    }

    void automaticConnectThatCannotGoOnGivesTheFormBack()
    {
        Fixture f;
        f.prefs.setBool(LoginScreenState::kAgeOver14Key, true);
        f.prefs.setBool(LoginScreenState::kRulesAcceptedKey, true);
        f.prefs.setBool(LoginScreenState::kAutoReconnectEnabledKey, true);
        f.scope->read(currentServerProfileProvider).setServerProfile(ServerProfile::activeProfiles().at(0));
        // The nick is not empty, so the automatic connect does set off. Cleaning then strips the
        // underscores and leaves nothing, and the check for blank fields ends the attempt.
        f.scope->read(currentNicknameProvider).set(QStringLiteral("___"));
        f.scope->read(currentChannelProvider).set(QStringLiteral("#sala"));
        LoginScreenState& s = f.screen();
        s.start();
        f.clock.advance(LoginScreenState::kAutoConnectDelayMs);
        QCOMPARE(s.errorMessage(), QStringLiteral("Por favor completa todos los campos"));
        // An automatic connect replaces the form with the connecting view. When it stops at a
        // check the view has to go again, or the person could not reach the fields the error
        // speaks of.
        QVERIFY(!s.showConnectingView());
        QVERIFY(!s.isConnecting());
        QVERIFY(!s.connectInFlight());
    }

    // --- channel directory --------------------------------------------------------------------------

    void directoryAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QStringList>("expected"); // empty: the built-in list

        // "#OPERS" and "#Services" are dropped although their 9 and 8 users would put them second
        // and third. The rest is ordered by users, 40 before 3, and the two channels with 3 come
        // out as "#chat", "#mid", the order of the answer.
        QTest::newRow("answer sorted by users, staff channels dropped")
            << 200
            << QByteArray("{\"channels\":[{\"name\":\"#chat\",\"users\":3,\"topic\":\"a\"},{\"name\":\"#OPERS\",\"users\":9},"
                          "{\"name\":\"#Services\",\"users\":8},{\"name\":\"#big\",\"users\":40,\"topic\":\"<b>b</b>\"},{\"name\":\"#mid\",\"users\":3}]}")
            << 0 << QStringList { "#big", "#chat", "#mid" };
        // The body is a valid list, so only the status can be the reason to ignore it.
        QTest::newRow("not 200") << 500 << QByteArray("{\"channels\":[{\"name\":\"#x\",\"users\":1}]}") << 0 << QStringList {};
        QTest::newRow("empty channels") << 200 << QByteArray("{\"channels\":[]}") << 0 << QStringList {};
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 0 << QStringList {};
        QTest::newRow("wrong type") << 200 << QByteArray("{\"channels\":[{\"name\":\"#x\",\"users\":\"many\"}]}") << 0 << QStringList {};
        // These 5000 ms are real time in the fake server, while the screen's own time-out runs on
        // the manual clock; the test does not sit the delay out.
        QTest::newRow("5 s stall") << 200 << QByteArray("{\"channels\":[{\"name\":\"#late\",\"users\":1}]}") << 5000 << QStringList {};
    }

    void directoryAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QStringList, expected);
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        FakeHttpServer::Response answer = FakeHttpServer::Response::json(body, status);
        answer.delayMs = delayMs;
        http.route("GET", LoginScreenState::kDirectoryPath, answer);
        DeploymentSettings::setInstance(localSettings(uniqueLoopbackAddress(), http.baseUrl()));

        Fixture f;
        LoginScreenState& s = f.screen();
        s.loadChannels();
        // The built-in list is in place as soon as loading begins, so there is something to show
        // while the request runs and nothing to restore if it fails.
        QCOMPARE(names(s.channels()->channels()), names(LoginScreenState::fallbackChannels()));
        QVERIFY(s.channelsLoading());
        QVERIFY(http.waitForRequests(1));
        // The request carries the screen clock's time in "t". The manual clock has not moved since
        // loadChannels(), so the value can be compared exactly.
        QCOMPARE(http.requests().first().query.queryItemValue("t"), QString::number(f.clock.nowMs()));
        if (delayMs > 0) {
            // Real time alone must not end the loading, because the time-out belongs to the manual
            // clock, which moves only in the next step.
            QTest::qWait(100);
            QVERIFY(s.channelsLoading());
            f.clock.advance(LoginScreenState::kDirectoryTimeoutMs);
        }
        // The limit of 3 real seconds is below the server's stall of 5, so the stalled row can
        // pass only through the time-out and not through the late answer.
        QTRY_VERIFY_WITH_TIMEOUT(!s.channelsLoading(), 3000);
        QCOMPARE(names(s.channels()->channels()), expected.isEmpty() ? names(LoginScreenState::fallbackChannels()) : expected);
    }

    void channelFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blank query keeps all, in order") << "   " << QStringList { "#Charla", "#musica", "#ayuda" };
        QTest::newRow("name, any case, trimmed") << " CHAR " << QStringList { "#Charla" };
        QTest::newRow("topic only") << "rock" << QStringList { "#musica" };
        // All three names contain an 'a', so every channel stays, "#ayuda" with its empty topic
        // included.
        QTest::newRow("name or topic") << "a" << QStringList { "#Charla", "#musica", "#ayuda" };
        QTest::newRow("no match") << "zzz" << QStringList {};
    }

    void channelFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Capitals differ on both sides: "rock" must find "ROCK" and " CHAR " must find "#Charla",
        // so folding only the query or only the channel would not be enough.
        const QList<ChannelInfo> channels { ChannelInfo(QStringLiteral("#Charla"), 5, QStringLiteral("Hablamos")),
                                            ChannelInfo(QStringLiteral("#musica"), 3, QStringLiteral("Todo ROCK")),
                                            ChannelInfo(QStringLiteral("#ayuda"), 1, QString()) };
        QCOMPARE(names(filterChannels(channels, query)), expected);
    }

    void rowTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("60 shown whole") << QString(60, 'a') << QString(60, 'a');
        QTest::newRow("61 cut to 60 and dots") << QString(61, 'a') << QString(60, 'a') + "...";
        QTest::newRow("300 cut to 60 and dots") << QString(300, 'b') << QString(60, 'b') + "...";
        // The 59 letters put the emoji's two UTF-16 units at positions 60 and 61, so a plain cut
        // at 60 would leave half a character. The cut moves back to 59.
        QTest::newRow("emoji across the cut kept whole")
            << QString(59, 'c') + QStringLiteral("😀x") << QString(59, 'c') + "...";
    }

    void rowTopic()
    {
        QFETCH(QString, topic);
        QFETCH(QString, expected);
        QCOMPARE(shortTopic(topic), expected);
    }

    // --- quick connect ---------------------------------------------------------------------------------

    void quickConnectFillsTheBlanks_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        // A filled-in nick is random, so the table holds a pattern. The anchors in the typed rows
        // make it an exact match.
        QTest::addColumn<QString>("expectedNick"); // a pattern
        QTest::addColumn<QString>("expectedChannel");
        QTest::newRow("both blank") << "  "
                                    << " "
                                    << "^Invitado[1-9][0-9]{4}$"
                                    << "#orbelnet";
        QTest::newRow("both typed") << "Ana"
                                    << "#sala"
                                    << "^Ana$"
                                    << "#sala";
        QTest::newRow("nick typed") << "Ana"
                                    << ""
                                    << "^Ana$"
                                    << "#orbelnet";
        QTest::newRow("channel typed") << ""
                                       << "#sala"
                                       << "^Invitado[1-9][0-9]{4}$"
                                       << "#sala";
    }

    void quickConnectFillsTheBlanks()
    {
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(QString, expectedNick);
        QFETCH(QString, expectedChannel);
        Fixture f;
        LoginScreenState& s = f.screen();
        // The registered-user tab and a password are set up so that the test can see them reset: a
        // quick connect goes in as a guest and must not carry a password along.
        s.selectTab(1);
        s.setPassword(QStringLiteral("secreto"));
        s.setNick(nick);
        s.setChannel(channel);
        // The spy starts before quickConnect() because the request is expected during that call;
        // its count is read without waiting.
        QSignalSpy asked(&s, &LoginScreenState::confirmationRequested);
        s.quickConnect();
        QVERIFY2(QRegularExpression(expectedNick).match(s.nick()).hasMatch(), qPrintable(s.nick()));
        QCOMPARE(s.channel(), expectedChannel);
        QCOMPARE(s.selectedTab(), 0);
        QVERIFY(!s.rememberIdentify());
        QCOMPARE(s.password(), QString());
        // Age and rules were not confirmed yet: "Antes de entrar" comes first.
        QCOMPARE(asked.count(), 1);
        QVERIFY(s.confirmDialogOpen());
        QVERIFY(!s.isConnecting());
    }

    void quickConnectWhileConnectingDoesNothing()
    {
        // The server completes the connection but has no scripted answer, so the attempt stays
        // waiting for its welcome.
        ScriptedIrcServer silent;
        QVERIFY(silent.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(localSettings(silent.address()));
        Fixture f;
        LoginScreenState& s = f.screen();
        s.setHost(silent.host());
        s.setNick(QStringLiteral("Ana"));
        s.setChannel(QStringLiteral("#sala"));
        f.confirm();
        // The manual clock stands still from here on, so no time-out can end the attempt while the
        // test examines it.
        QTRY_COMPARE(s.connectStep(), 2);
        QVERIFY(s.isConnecting());
        s.selectTab(1);
        s.setPassword(QStringLiteral("secreto"));
        QSignalSpy asked(&s, &LoginScreenState::confirmationRequested);
        s.quickConnect();
        // The same call resets the tab and the password when nothing is running. Here it has to
        // return before it touches a field, or the form would no longer match the attempt under
        // way.
        QCOMPARE(s.selectedTab(), 1);
        QCOMPARE(s.password(), QStringLiteral("secreto"));
        QCOMPARE(asked.count(), 0);
        QVERIFY(s.isConnecting());
    }

    // --- "Registrar Nick" ------------------------------------------------------------------------------

    void registrationTabOpensTheDialogEmpty()
    {
        Fixture f;
        LoginScreenState& s = f.screen();
        QSignalSpy asked(&s, &LoginScreenState::registrationRequested);
        // Tab 2 works as a button: selecting it opens the dialog, and the selection ends on tab 0.
        s.selectTab(2);
        QCOMPARE(asked.count(), 1);
        QVERIFY(s.registrationOpen());
        QCOMPARE(s.selectedTab(), 0);
        // Two characters are one below the lower limit of 3, so the error box fills without any
        // request.
        s.registerNick(QStringLiteral("ab"), QStringLiteral("secreto"), QString());
        QCOMPARE(s.registrationError(), QStringLiteral("El nick debe tener entre 3 y 31 caracteres."));
        s.closeRegistration();
        QVERIFY(!s.registrationOpen());
        // A new opening starts without the old box.
        s.selectTab(2);
        QCOMPARE(s.registrationError(), QString());
        QCOMPARE(s.registrationSuccess(), QString());
    }

    void registrationCheckFailsWithoutARequest()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // A server is listening at the form's address, so zero requests later means that none was
        // sent and not that none could get through.
        useRegistrationHost(http.baseUrl());
        Fixture f;
        LoginScreenState& s = f.screen();
        s.setNick(QStringLiteral("Previo"));
        s.selectTab(2);
        // The password is compared with the nick without regard to case, so "ANA_1" counts as
        // equal to "Ana_1".
        s.registerNick(QStringLiteral("Ana_1"), QStringLiteral("ANA_1"), QString());
        QCOMPARE(s.registrationError(), QStringLiteral("La contraseña no puede ser igual al nick."));
        QVERIFY(!s.registrationBusy());
        // A request sent by mistake gets 100 real milliseconds to reach the server before the
        // requests are counted.
        QTest::qWait(100);
        QCOMPARE(http.requests().size(), 0);
        QCOMPARE(s.nick(), QStringLiteral("Previo"));
    }

    void registrationAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("success");
        const QString ok = QStringLiteral("¡Nick \"Ana_1\" registrado! Ahora puedes usarlo al conectar.");
        // Success needs both status 200 and a fitting text. "registered" under status 500 is an
        // error in the last row, and 200 with another text is shown as the error.
        QTest::newRow("registered") << 200 << QByteArray("Nick registered") << QString() << ok;
        QTest::newRow("already exists") << 200 << QByteArray("Nick already exists") << QStringLiteral("Nick already exists")
                                        << QString();
        // The server's text is passed on unchanged, neither stripped nor escaped, so whatever
        // displays it has to treat it as plain text.
        QTest::newRow("markup stays text") << 200 << QByteArray("<b>error</b>") << QStringLiteral("<b>error</b>") << QString();
        QTest::newRow("server error page") << 500 << QByteArray("registered") << QStringLiteral("Error HTTP 500: registered")
                                           << QString();
    }

    void registrationAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, success);
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text(body, status));
        useRegistrationHost(http.baseUrl());
        Fixture f;
        LoginScreenState& s = f.screen();
        // A known nick in the login form makes it visible whether the answer replaced it; only a
        // success may.
        s.setNick(QStringLiteral("Previo"));
        s.selectTab(2);
        s.registerNick(QStringLiteral(" Ana_1 "), QStringLiteral("secreto"), QString());
        // Busy must be set before registerNick() returns, since the answer can only arrive once
        // the event loop turns.
        QVERIFY(s.registrationBusy());
        QCOMPARE(s.registrationError(), QString());
        QTRY_VERIFY(!s.registrationBusy());
        QCOMPARE(s.registrationError(), error);
        QCOMPARE(s.registrationSuccess(), success);
        QCOMPARE(s.nick(), success.isEmpty() ? QStringLiteral("Previo") : QStringLiteral("Ana_1"));
        QVERIFY(s.registrationOpen());
        // The clock stood still while the answer came in, so the closing delay counts from this
        // very moment and can be checked to the millisecond. After the last step only a successful
        // dialog has closed; one with an error stays for another try.
        f.clock.advance(NickRegistration::kCloseAfterSuccessMs - 1);
        QVERIFY(s.registrationOpen());
        f.clock.advance(1);
        QCOMPARE(s.registrationOpen(), success.isEmpty());
    }

    void registrationAnswerAfterClosingIsShownNowhere()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        FakeHttpServer::Response late = FakeHttpServer::Response::text("registered");
        late.delayMs = 300;
        http.route("POST", NickRegistration::kPath, late);
        useRegistrationHost(http.baseUrl());
        Fixture f;
        LoginScreenState& s = f.screen();
        s.setNick(QStringLiteral("Previo"));
        s.selectTab(2);
        s.registerNick(QStringLiteral("Ana_1"), QStringLiteral("secreto"), QString());
        // Closing waits until the request is at the server, so that an answer really is on its way
        // when the dialog goes.
        QVERIFY(http.waitForRequests(1));
        s.closeRegistration();
        // The dialog is opened again so that a late success would have a place to appear and a
        // dialog to close.
        s.selectTab(2);
        QTRY_VERIFY(!s.registrationBusy());
        QTest::qWait(50);
        QCOMPARE(s.registrationSuccess(), QString());
        QCOMPARE(s.nick(), QStringLiteral("Previo"));
        QVERIFY(s.registrationOpen());
    }

    void closingTimerOfASuccessSparesALaterOpening()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text("registered"));
        useRegistrationHost(http.baseUrl());
        Fixture f;
        LoginScreenState& s = f.screen();
        s.selectTab(2);
        s.registerNick(QStringLiteral("Ana_1"), QStringLiteral("secreto"), QString());
        QTRY_VERIFY(!s.registrationSuccess().isEmpty());
        // Closing by hand comes before the closing timer is due, so that timer belongs to an
        // opening that no longer exists.
        s.closeRegistration();
        s.selectTab(2);
        // Twice the delay goes well past the moment when the old timer would have fired. The new
        // opening must not be closed by it.
        f.clock.advance(NickRegistration::kCloseAfterSuccessMs * 2);
        QVERIFY(s.registrationOpen());
    }

    void themesLinkAsksForTheSelector()
    {
        Fixture f;
        QSignalSpy asked(&f.screen(), &LoginScreenState::themeSelectorRequested);
        f.screen().showThemeSelector();
        QCOMPARE(asked.count(), 1);
    }

    // --- connect sequence ------------------------------------------------------------------------------

    void connectReachesRegistration()
    {
        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        // 001 is the IRC welcome that completes registration; the script sends it once a line
        // starting with USER arrives.
        server.onLine(QRegularExpression(QStringLiteral("^USER ")), { QStringLiteral(":irc.test 001 Nube :Bienvenida") });
        DeploymentSettings::setInstance(localSettings(server.address()));

        Fixture f;
        LoginScreenState& s = f.screen();
        s.setHost(server.host());
        s.setPort(QStringLiteral("6697"));
        // Nick and channel go in untidy on purpose. Everything sent and stored later must show the
        // cleaned forms, "Nube" and "#sala".
        s.setNick(QStringLiteral("Nube__ "));
        s.setChannel(QStringLiteral(" :##Sala "));
        s.setGender(QStringLiteral("O"));
        QSignalSpy success(&s, &LoginScreenState::loginSucceeded);
        QSignalSpy asked(&s, &LoginScreenState::confirmationRequested);

        // "Antes de entrar" needs both boxes.
        s.confirmBeforeConnect();
        QCOMPARE(asked.count(), 1);
        s.setConfirmAgeChecked(true);
        QVERIFY(!s.confirmButtonEnabled());
        // Accepting with one box ticked has no effect: nothing connects and the age is not kept as
        // confirmed. The second round therefore opens the dialog anew and ticks both boxes.
        s.finishConfirmation(true);
        QVERIFY(!s.connectInFlight());
        QVERIFY(!s.ageConfirmed());
        s.confirmBeforeConnect();
        s.setConfirmAgeChecked(true);
        s.setConfirmRulesChecked(true);
        QVERIFY(s.confirmButtonEnabled());
        s.finishConfirmation(true);
        QVERIFY(s.isConnecting());
        // A connect started by hand leaves the form in view; the connecting view is for the
        // automatic one.
        QVERIFY(!s.showConnectingView());

        // The anchors make this exact, so a nick sent with its underscores would not match.
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^NICK Nube$"))));
        QVERIFY(f.runUntil([&] { return success.count() == 1; }));
        // The signal's argument is the notice about saving the login. Empty means there is nothing
        // to report; keyringFailureKeepsTheConnectGoing covers the other case.
        QCOMPARE(success.first().first().toString(), QString());
        QVERIFY(f.engine().isRegistered());
        // Step 4 is the end of the sequence and not a sign of success: a failed one also reports
        // it.
        QCOMPARE(s.connectStep(), 4);
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), std::optional<QString>("Nube"));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::optional<QString>("#sala"));
        QCOMPARE(f.prefs.getString(LoginScreenState::kLastNickKey), std::optional<QString>("Nube"));
        QCOMPARE(f.prefs.getString(LoginScreenState::kLastChannelKey), std::optional<QString>("#sala"));
        QCOMPARE(f.prefs.getBool(LoginScreenState::kAgeOver14Key), std::optional<bool>(true));
        QCOMPARE(f.prefs.getBool(LoginScreenState::kRulesAcceptedKey), std::optional<bool>(true));
        // Stored true after a successful login, so that a false left by an earlier disconnect no
        // longer suppresses the automatic connect.
        QCOMPARE(f.prefs.getBool(LoginScreenState::kAutoReconnectKey), std::optional<bool>(true));
        auto* sound = dynamic_cast<RecordingSoundService*>(&f.scope->read(soundServiceProvider));
        QVERIFY(sound);
        QCOMPARE(sound->connectionMusicRequests(), 1);
    }

    void failedSequenceShowsItsTextAndClosesTheSocket_data()
    {
        QTest::addColumn<bool>("serverListens");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing listens") << false << kRefused;
        QTest::newRow("registration never comes") << true << kTimedOut;
    }

    void failedSequenceShowsItsTextAndClosesTheSocket()
    {
        QFETCH(bool, serverListens);
        QFETCH(QString, expected);
        ScriptedIrcServer server;
        // The address is chosen whether or not a server will use it, so both rows take the same
        // path up to the connection itself.
        const QHostAddress address = uniqueLoopbackAddress();
        if (serverListens)
            QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls, address));
        // Every server is this one address: a single candidate.
        DeploymentSettings::setInstance(localSettings(address));

        Fixture f;
        LoginScreenState& s = f.screen();
        s.setHost(QStringLiteral(" ") + address.toString() + QStringLiteral(" "));
        s.setPort(QStringLiteral("66x97")); // letters: the default port
        s.setNick(QStringLiteral("Ana"));
        s.setChannel(QStringLiteral("#sala"));
        f.confirm();
        // The row with a silent server ends only when its time-outs have run on the manual clock,
        // hence the larger limit of 120,000 ms.
        QVERIFY(f.runUntil([&] { return !s.errorMessage().isEmpty(); }, 120'000, 100));
        QCOMPARE(s.errorMessage(), expected);
        QCOMPARE(s.connectStep(), 4);
        QVERIFY(!s.connectInFlight());
        // connectInFlight is checked before this delay and isConnecting after it: the attempt
        // itself ends first, and the form may show as busy until the delay has passed.
        f.clock.advance(LoginScreenState::kFailureSettleMs);
        QVERIFY(!s.isConnecting());
        if (serverListens) {
            // The server notices a closed socket only as the real event loop turns, so this waits
            // instead of checking once.
            QTRY_VERIFY(allClosed(server));
            // No reconnect behind the form.
            const int connections = server.connectionCount();
            // A minute on the manual clock lets a reconnect timer fire, and the real wait after it
            // lets a connection reach the server. The count is compared with itself because a
            // probe may already have added to it.
            f.clock.advance(60'000);
            QTest::qWait(100);
            QCOMPARE(server.connectionCount(), connections);
        }
        QVERIFY(!f.engine().isConnected());
        QVERIFY(!f.engine().isReconnecting());
    }

    void checksThatStopBeforeConnecting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("expected");

        QTest::newRow("blank host") << "   "
                                    << "Ana" << 0 << "Por favor completa todos los campos";
        // Underscores are allowed signs, so the character check passes. Cleaning leaves nothing,
        // and the nick counts as a blank field.
        QTest::newRow("nick only underscores") << "a.test"
                                               << "__" << 0 << "Por favor completa todos los campos";
        QTest::newRow("ñ in the nick") << "a.test"
                                       << "ñu" << 0 << kLongNickMessage;
        // Tab 1 is the login of a registered user, which must not go on without a password; the
        // same fields on tab 0 would.
        QTest::newRow("registered without password") << "a.test"
                                                     << "Ana" << 1 << "Introduce tu contraseña para conectar como usuario registrado.";
    }

    void checksThatStopBeforeConnecting()
    {
        QFETCH(QString, host);
        QFETCH(QString, nick);
        QFETCH(int, tab);
        QFETCH(QString, expected);
        Fixture f;
        LoginScreenState& s = f.screen();
        s.setHost(host);
        s.setNick(nick);
        s.setChannel(QStringLiteral("#sala"));
        s.selectTab(tab);
        f.confirm();
        QCOMPARE(s.errorMessage(), expected);
        QVERIFY(!s.isConnecting());
        QVERIFY(!s.connectInFlight());
        // The form is usable again: the next try runs its checks afresh.
        s.setHost(QStringLiteral("   "));
        s.setNick(QStringLiteral("Ana"));
        s.selectTab(0);
        // Age and rules were accepted in the first try, so no dialog opens this time and the call
        // goes straight to the checks. The blank host must replace the earlier error with its own.
        s.confirmBeforeConnect();
        QCOMPARE(s.errorMessage(), QStringLiteral("Por favor completa todos los campos"));
    }

    void ageAndRulesAreCheckedBeforeAnything()
    {
        Fixture f;
        LoginScreenState& s = f.screen();
        // Calls the connect directly, past the dialog, to show that the age is checked there as
        // well and does not depend on the way in.
        s._connect();
        QCOMPARE(s.errorMessage(), QStringLiteral("Debes confirmar que eres mayor de 14 años para continuar."));
        QVERIFY(!s.connectInFlight());
        QVERIFY(!f.prefs.contains(LoginScreenState::kAgeOver14Key));
    }

    // The switch shows the entry, also when another screen changes it, and
    // its flips are stored.
    void simpleModeSwitchFollowsAndFlipsTheEntry()
    {
        Fixture f;
        LoginScreenState& s = f.screen();
        QSignalSpy changed(&s, &LoginScreenState::simpleModeChanged);
        QVERIFY(!s.simpleMode());
        s.toggleSimpleMode();
        QVERIFY(s.simpleMode());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.getBool(SimpleModeNotifier::kKey), std::optional<bool>(true));
        // The provider is changed directly, as another screen would do it. The screen has to pass
        // the change on once, which brings the count to 2.
        f.scope->read(simpleModeProvider).toggle();
        QVERIFY(!s.simpleMode());
        QCOMPARE(changed.count(), 2);
    }

    void bouncerAsksForItsCredential()
    {
        Fixture f;
        LoginScreenState& s = f.screen();
        // The host name is what leads to the credential dialog here. The next test gets there with
        // a plain address and port 2002.
        s.setHost(QStringLiteral("znc.local"));
        s.setNick(QStringLiteral("Ana"));
        s.setChannel(QStringLiteral("#sala"));
        QSignalSpy asked(&s, &LoginScreenState::zncCredentialsRequested);
        f.confirm();
        QCOMPARE(asked.count(), 1);
        QVERIFY(s.zncDialogOpen());
        // A blank password is turned down through the return value and the dialog stays open, so
        // the person can correct it.
        QVERIFY(!s.submitZncCredentials(QStringLiteral("ana"), QStringLiteral("  ")));
        QVERIFY(s.zncDialogOpen());
        s.cancelZncCredentials();
        QVERIFY(!s.zncDialogOpen());
        // Cancelling is a choice and not a failure, so the form comes back without an error text
        // and with no attempt running.
        QVERIFY(s.errorMessage().isEmpty());
        QVERIFY(!s.isConnecting());
        QVERIFY(!s.connectInFlight());
    }

    void bouncerCredentialGoesToTheFormServerOnly_data()
    {
        QTest::addColumn<bool>("bouncerUp");
        QTest::newRow("bouncer reachable") << true;
        QTest::newRow("bouncer unreachable") << false;
    }

    // The network's servers answer on every port the engine or the login
    // could fall back to; with a credential none of them is ever tried.
    void bouncerCredentialGoesToTheFormServerOnly()
    {
        QFETCH(bool, bouncerUp);
        const QString notice = QStringLiteral("🔐 Conectado via ZNC - Tus buffers serán sincronizados");
        const QRegularExpression user(QStringLiteral("^USER "));
        ScriptedIrcServer networkTls;
        QVERIFY(networkTls.listen(ScriptedIrcServer::Mode::Tls, {}, 6697));
        networkTls.onLine(user, { QStringLiteral(":irc.test 001 ana :Hola") });
        ScriptedIrcServer networkPlain;
        // The plain server shares the address of the TLS one, which therefore has to be listening
        // before its address can be used here.
        QVERIFY(networkPlain.listen(ScriptedIrcServer::Mode::Plain, networkTls.address(), 6667));
        networkPlain.onLine(user, { QStringLiteral(":irc.test 001 ana :Hola") });
        ScriptedIrcServer bouncer;
        const QHostAddress bouncerAddress = uniqueLoopbackAddress();
        if (bouncerUp) {
            QVERIFY(bouncer.listen(ScriptedIrcServer::Mode::Tls, bouncerAddress, 2002));
            bouncer.onLine(user, { QStringLiteral(":irc.test 001 ana :Hola") });
        }
        // All of the network's hosts point at the two listening servers, so a wrong fallback would
        // really connect and be counted instead of failing unseen.
        DeploymentSettings::setInstance(localSettings(networkTls.address()));

        Fixture f;
        QStringList systemLines;
        // The listener is added before the connect so that it also hears lines sent during it; the
        // bouncer notice must come exactly once on success and not at all on failure.
        f.engine().addMessageListener([&](const IRCMessage& m) {
            if (m.isSystem())
                systemLines << m.message();
        });
        LoginScreenState& s = f.screen();
        s.setHost(bouncerAddress.toString());
        s.setPort(QStringLiteral("2002"));
        s.setNick(QStringLiteral("Ana"));
        s.setChannel(QStringLiteral("#sala"));
        QSignalSpy success(&s, &LoginScreenState::loginSucceeded);
        f.confirm();
        // Both parts are trimmed, so " ana " and " pw " go out as "PASS ana:pw".
        QVERIFY(s.submitZncCredentials(QStringLiteral(" ana "), QStringLiteral(" pw ")));
        if (bouncerUp) {
            QVERIFY(bouncer.waitForLine(QRegularExpression(QStringLiteral("^PASS ana:pw$"))));
            QVERIFY(f.runUntil([&] { return success.count() == 1; }));
            QCOMPARE(systemLines.count(notice), 1);
        } else {
            QVERIFY(f.runUntil([&] { return !s.errorMessage().isEmpty(); }, 120'000, 100));
            QCOMPARE(s.errorMessage(), kRefused);
            QCOMPARE(s.connectStep(), 4);
            f.clock.advance(LoginScreenState::kFailureSettleMs);
            QVERIFY(!s.isConnecting());
            QVERIFY(!s.connectInFlight());
            QCOMPARE(success.count(), 0);
            QVERIFY(!systemLines.contains(notice));
            QVERIFY(!f.engine().isConnected());
            // Nothing behind the form tries anywhere else either.
            f.clock.advance(120'000);
            // The clock has just run two more minutes for any delayed retry; this real wait gives
            // such a retry time to open its socket.
            QTest::qWait(100);
            QVERIFY(!f.engine().isConnected());
        }
        // connectionCount() also includes connections that have closed, as allClosed relies on, so
        // 0 means that neither server was ever reached.
        QCOMPARE(networkTls.connectionCount(), 0);
        QCOMPARE(networkPlain.connectionCount(), 0);
    }

    void keyringFailureKeepsTheConnectGoing()
    {
        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        server.onLine(QRegularExpression(QStringLiteral("^USER ")), { QStringLiteral(":irc.test 001 Ana :Hola") });
        DeploymentSettings::setInstance(localSettings(server.address()));

        // Without a keyring the password cannot be kept, but it is still needed for this one
        // session, so the login has to go through.
        Fixture f(false);
        LoginScreenState& s = f.screen();
        s.setHost(server.host());
        s.setNick(QStringLiteral("Ana"));
        s.setChannel(QStringLiteral("#sala"));
        s.selectTab(1);
        s.setPassword(QStringLiteral("secreta"));
        QSignalSpy success(&s, &LoginScreenState::loginSucceeded);
        f.confirm();
        QVERIFY(f.runUntil([&] { return success.count() == 1; }));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("identify secreta$"))));
        // The notice travels with the success signal and also stands in errorMessage, so the
        // person learns that the password was not kept although the login worked.
        QCOMPARE(success.first().first().toString(), SecureStore::unavailableMessage());
        QCOMPARE(s.errorMessage(), SecureStore::unavailableMessage());
        for (const QString& key : f.prefs.keys())
            QVERIFY2(!f.prefs.value(key)->toString().contains(QStringLiteral("secreta")), qPrintable(key));
        // The identify nick is stored only together with its password, so it must be absent as
        // well.
        QVERIFY(!f.prefs.contains(LoginScreenState::kIdentifyNickKey));
    }

    void goneScreenLeavesItsContinuationsUndone()
    {
        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(localSettings(server.address()));
        Fixture f;
        f.screen().setHost(server.host());
        f.screen().setNick(QStringLiteral("Ana"));
        f.screen().setChannel(QStringLiteral("#sala"));
        f.confirm();
        // The screen is removed only once USER has arrived, when the sequence is certainly waiting
        // for the welcome.
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^USER "))));
        // Only the screen goes. The engine belongs to the scope, so its connection stays open and
        // can still receive the 001 sent next.
        f.state.reset();
        server.send(QStringLiteral(":irc.test 001 Ana :Hola"));
        QTRY_VERIFY(f.engine().isRegistered());
        // Twice the registration time-out gives anything still waiting on the manual clock its
        // chance to run; a continuation that used the destroyed screen would show itself here.
        f.clock.advance(ConnectSequence::kRegistrationTimeoutMs * 2);
        QTest::qWait(50);
        // Nick and last-nick preference are written when a login succeeds. The engine did
        // register, so their absence shows that the screen's part was dropped.
        QVERIFY(!f.scope->read(currentNicknameProvider).state());
        QVERIFY(!f.prefs.contains(LoginScreenState::kLastNickKey));
    }

    void probeUsesTlsOnTheDefaultPort()
    {
        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(localSettings(server.address()));
        Fixture f;
        LoginScreenState& s = f.screen();
        // Earlier probes are taken as the starting point, so the checks below count only what each
        // setter adds.
        const int before = s.probesStarted();
        s.setHost(QString());
        QCOMPARE(s.probesStarted(), before); // an empty host probes nothing
        // Letters in the port mean the default one, 6697, so the probe below has to speak TLS.
        // Without a host, changing the port starts nothing.
        s.setPort(QStringLiteral("abc"));
        QCOMPARE(s.probesStarted(), before);
        s.setHost(server.host());
        QCOMPARE(s.probesStarted(), before + 1);
        QVERIFY(server.waitForConnection()); // the TLS handshake passed
        // The probe has to close its connection by itself, since no login follows that would take
        // it over.
        QVERIFY(server.waitForDisconnected());
    }
};

WL_TEST_GUILESS_MAIN(TstLoginScreenState)
#include "tst_login_screen_state.moc"
