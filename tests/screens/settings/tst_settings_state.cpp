// The settings screen's states without a window: every control writes its
// own stored key through its holder and a new scope over the same store
// reads it back; the statistics card follows the message store row by row;
// the menu's cards ask for their pages; the list pages, the cache page and
// the clearing of every private conversation over several servers.

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/settings/list_sections.h"
#include "screens/settings/preference_sections.h"
#include "screens/settings/settings_screen_state.h"
#include "screens/settings/stored_data_sections.h"
#include "services/avatar_service.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "services/local_services.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A scope over a store that outlives it, so that a second scope over the
// same store reads what the first one wrote (a restart).
struct Restartable {
    // The scope is declared last and so destroyed first, while the stores, the clock and the
    // history it was given still exist. Moving it above them would leave it with dangling
    // references during teardown.
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    // Owned here and lent to the scope as a raw pointer, so a restart keeps the same history
    // service.
    std::unique_ptr<ChatHistoryService> history;
    std::unique_ptr<ProviderScope> scope;

    // The history takes the clock, which is already built because it is declared earlier. Tests
    // that look at history files pass their own temporary folder.
    explicit Restartable(const QString& historyDir = QString())
        : history(std::make_unique<ChatHistoryService>(historyDir, clock))
    {
        start();
    }
    void start()
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        // A new scope knows nothing of the history, so it is lent again on each start.
        scope->setChatHistory(history.get());
    }
    void restart()
    {
        // The old scope goes before the new one is built. Assigning over it in start() alone would
        // have two scopes alive on the same store for a moment.
        scope.reset();
        start();
    }
    // Lets the holders read the store.
    void settle() { clock.fireDue(); }
};

// The switches and choices of one page, built over `scope`.
struct Pages {
    FormatSectionState format;
    SoundsSectionState sounds;
    AccessibilitySectionState access;
    HistorySectionState history;

    // Build this before settle(), so that the holders behind the pages exist when the clock fires,
    // and destroy it before restart() drops the scope. The tests close a block for that reason.
    explicit Pages(ProviderScope& scope)
        : format(scope)
        , sounds(scope)
        , access(scope)
        , history(scope)
    {
    }
    // The names are those of the test tables. An unknown one falls through to the history page,
    // where the check that the key exists then fails for a key of another page.
    SwitchRowsModel* switches(const QString& page)
    {
        if (page == "format")
            return format.switches();
        if (page == "sounds")
            return sounds.switches();
        if (page == "access")
            return access.switches();
        return history.switches();
    }
    // An unknown name falls through to the font sizes, so a new row of choices needs its own
    // branch here.
    ChoiceRowsModel* choices(const QString& name)
    {
        if (name == "channelFormats")
            return format.channelFormats();
        if (name == "privateFormats")
            return format.privateFormats();
        return access.fontSizes();
    }
};

// The conversation is the channel for a public line and the other person's nick for a private one:
// ("ana", "beto") is ana writing to beto, ("bea", "bea") is bea writing to the user. The time is
// the same for all lines, as no test here depends on it.
IRCMessage line(const QString& nick, const QString& conversation, const QString& text, bool system = false)
{
    return IRCMessage(nick, conversation, text, 1000, { .isSystem = system });
}

} // namespace

// Tests that need holders build their own Restartable, so no stored key passes from one test to
// another. They drive the state objects without QML, by calling their methods, and look at three
// places: the signals, the value shown and the store underneath. Where survival matters, the first
// page set lives in an inner block, the scope is restarted, and a second set reads the value back.
class TstSettingsState : public QObject {
    Q_OBJECT

private slots:
    // --- every control -------------------------------------------------------------------

    // A switch row: the value asked for (or the flip, for holders that flip)
    // is stored under the row's key, shown at once, and read back after a
    // restart.
    void switchesStoreTheirKeyAndSurviveARestart_data()
    {
        // `page` is a name Pages::switches() knows, and `key` is both the key of the row and the
        // key in the store.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("requested");
        // What the row shows afterwards, and so what is stored.
        QTest::addColumn<bool>("expected");

        // Rows that take the value asked for.
        QTest::newRow("NOTICE en privados") << "format"
                                            << "use_notice_for_private" << true << true;
        // This switch starts on, so the row asks for false. Asking for the value it already has
        // would fail the check in the body that something is left to change.
        QTest::newRow("hora en mensajes") << "format"
                                          << "message_show_timestamp" << false << false;
        QTest::newRow("hilos") << "format"
                               << "enable_threads_in_channels" << false << false;
        QTest::newRow("reacciones") << "format"
                                    << "enable_reactions_v2" << false << false;
        QTest::newRow("doble tap") << "format"
                                   << "double_tap_opens_private_message" << false << false;
        QTest::newRow("modo compacto") << "format"
                                       << "message_compact_density" << true << true;
        QTest::newRow("tiempo idle") << "format"
                                     << "message_show_idle" << true << true;
        QTest::newRow("no molestar") << "sounds"
                                     << "notification_do_not_disturb_v1" << true << true;
        QTest::newRow("reducir animaciones") << "access"
                                             << "reduce_motion" << true << true;
        QTest::newRow("mantener historial") << "history"
                                            << "chat_history_enabled" << false << false;
        // Rows whose holder flips its value, whatever was asked for.
        QTest::newRow("ignorar privados (flip)") << "format"
                                                 << "ignore_all_privates" << false << true;
        // Asks for false on a switch that is already off and expects it on. A holder that took the
        // value asked for would stay off, so the row tells the two kinds apart.
        QTest::newRow("sonido privados (flip)") << "sounds"
                                                << "notification_sound_privates" << false << true;
        QTest::newRow("sonido menciones (flip)") << "sounds"
                                                 << "notification_sound_mentions" << false << true;
        QTest::newRow("entradas/salidas (flip)") << "sounds"
                                                 << "notification_sound_join_part_v1" << false << true;
        // The same test from the other side: the switch starts on, true is asked for, and the flip
        // leaves it off.
        QTest::newRow("música de conexión (flip)") << "sounds"
                                                   << "notification_connection_music_v1" << true << false;
        QTest::newRow("notificaciones del sistema (flip)")
            << "sounds"
            << "notification_system_notifications_v1" << true << false;
    }
    void switchesStoreTheirKeyAndSurviveARestart()
    {
        QFETCH(QString, page);
        QFETCH(QString, key);
        QFETCH(bool, requested);
        QFETCH(bool, expected);

        Restartable app;
        {
            Pages pages(*app.scope);
            // Settles before the toggle, so that the holders' first read of the store cannot come
            // after it and undo it.
            app.settle();
            SwitchRowsModel* rows = pages.switches(page);
            // On a wrong key the failure lists the keys the page does have.
            QVERIFY2(rows->keys().contains(key), qPrintable(rows->keys().join(", ")));
            // The starting value must differ from the expected one, or the toggle would prove
            // nothing.
            QVERIFY(rows->valueOf(key) != expected);
            // Created after settling, so changes made by the first read of the store do not count
            // as the toggle's.
            QSignalSpy shown(rows, &QAbstractItemModel::dataChanged);
            QVERIFY(rows->toggleKey(key, requested));
            QVERIFY(!shown.isEmpty());
            QCOMPARE(rows->valueOf(key), expected);
            // A missing key reads as false here. For rows that expect false, the proof of the
            // write is therefore the check after the restart, where a key never stored would bring
            // back the starting value, true.
            QCOMPARE(app.prefs.value(key).value_or(QVariant()).toBool(), expected);
        }
        // The first pages ended with the block above, so nothing still uses the scope that goes
        // away here.
        app.restart();
        Pages again(*app.scope);
        app.settle();
        QCOMPARE(again.switches(page)->valueOf(key), expected);
    }

    // A choice: its stored word or number under its key, shown selected,
    // the other row untouched, read back after a restart.
    void choicesStoreTheirKeyAndSurviveARestart_data()
    {
        // `row` is a name Pages::choices() knows, `choice` the key of the option in that row, and
        // `stored` what must lie in the store under `key`.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");

        // "Texto plano" is the compact layout and "Tablas" the plain one.
        QTest::newRow("canales: Texto plano") << "channelFormats"
                                              << "compact"
                                              << "message_format_channel" << QVariant("compact");
        QTest::newRow("canales: Tablas") << "channelFormats"
                                         << "plain"
                                         << "message_format_channel" << QVariant("plain");
        QTest::newRow("canales: Burbuja") << "channelFormats"
                                          << "bubble"
                                          << "message_format_channel" << QVariant("bubble");
        QTest::newRow("privados: Tablas") << "privateFormats"
                                          << "plain"
                                          << "message_format_private" << QVariant("plain");
        QTest::newRow("privados: Burbuja") << "privateFormats"
                                           << "bubble"
                                           << "message_format_private" << QVariant("bubble");
        // Font size options have a number written as text for their key, while the expected stored
        // value is the number itself: "0" goes with 0.
        QTest::newRow("texto: Pequeño") << "fontSizes"
                                        << "0"
                                        << "chat_font_size" << QVariant(0);
        QTest::newRow("texto: Normal otra vez") << "fontSizes"
                                                << "1"
                                                << "chat_font_size" << QVariant(1);
        QTest::newRow("texto: Muy grande") << "fontSizes"
                                           << "3"
                                           << "chat_font_size" << QVariant(3);
    }
    void choicesStoreTheirKeyAndSurviveARestart()
    {
        QFETCH(QString, row);
        QFETCH(QString, choice);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);

        Restartable app;
        {
            Pages pages(*app.scope);
            app.settle();
            // Channel and private formats offer the same words, so a mix-up of their keys would
            // show in the other row. For a font size the channel formats serve as the row that
            // must not move.
            const QString otherRow = row == "channelFormats" ? "privateFormats" : "channelFormats";
            const QString otherBefore = pages.choices(otherRow)->selectedKey();
            QVERIFY(pages.choices(row)->chooseKey(choice));
            QCOMPARE(pages.choices(row)->selectedKey(), choice);
            // Both sides are compared as text, so one check serves the words and the numbers: 3
            // becomes "3". A missing key gives an empty text, which matches none of the rows.
            QCOMPARE(app.prefs.value(key).value_or(QVariant()).toString(), stored.toString());
            QCOMPARE(pages.choices(otherRow)->selectedKey(), otherBefore);
        }
        app.restart();
        Pages again(*app.scope);
        app.settle();
        QCOMPARE(again.choices(row)->selectedKey(), choice);
    }

    // The ignore switch hands the holder's new value to the engine; twice
    // leaves store and engine as they were.
    void ignoreAllPrivatesFollowsTheEngine()
    {
        Restartable app;
        FormatSectionState format(*app.scope);
        app.settle();
        // The engine comes from the same scope as the page, so a change made by the switch can be
        // seen on it.
        IRCService& engine = app.scope->read(ircServiceProvider);
        QVERIFY(!engine.ignoresAllPrivates());
        format.switches()->toggleKey("ignore_all_privates", true);
        QVERIFY(engine.ignoresAllPrivates());
        // The holder flips, so the two calls go off, on, off; the values passed agree with the
        // flips.
        format.switches()->toggleKey("ignore_all_privates", false);
        QVERIFY(!engine.ignoresAllPrivates());
        // The fallback is true here, so a key that was never stored fails the check instead of
        // passing for "off".
        QCOMPARE(app.prefs.value("ignore_all_privates").value_or(QVariant(true)).toBool(), false);
        // Changed elsewhere (the chat screen's badge), the switch follows.
        app.scope->read(ignoreAllPrivatesProvider).toggle();
        // The flip just made on the holder is the third, so the value is on again, and the row
        // shows it without having been toggled itself.
        QVERIFY(format.switches()->valueOf("ignore_all_privates"));
    }

    // Each sound toggle writes every notification flag again, only its own
    // changed.
    void aSoundToggleRewritesEveryFlag()
    {
        Restartable app;
        SoundsSectionState sounds(*app.scope);
        app.settle();
        // Turns one flag on before the snapshot, so the flags are not all at their starting
        // values. A rewrite from defaults would then be noticed.
        sounds.switches()->toggleKey("notification_sound_privates", true);
        QHash<QString, std::optional<QVariant>> before;
        // Kept as an optional, so "not stored" and "stored as false" stay different in the
        // comparison below.
        for (const QString& k : NotificationSettingsNotifier::flagKeys())
            before[k] = app.prefs.value(k);
        // Empties the store behind the holder's back. Whatever is found afterwards was written by
        // the next toggle and does not remain from the first.
        for (const QString& k : NotificationSettingsNotifier::flagKeys())
            app.prefs.remove(k);
        sounds.switches()->toggleKey("notification_sound_mentions", true);
        QCOMPARE(app.prefs.value("notification_sound_mentions").value_or(QVariant()).toBool(), true);
        for (const QString& k : NotificationSettingsNotifier::flagKeys()) {
            // The sound for private messages must come back as true, the value it got from the
            // first toggle, since the holder writes its present state.
            if (k != "notification_sound_mentions")
                QVERIFY2(app.prefs.value(k) == before[k], qPrintable(k));
        }
    }

    // --- the statistics card -------------------------------------------------------------

    void sentCountFollowsTheStoreRowByRow()
    {
        Restartable app;
        MessagesNotifier& messages = app.scope->read(messagesProvider);
        app.settle();
        // This line is in the store before the screen exists and before there is a nick, so it can
        // only be counted by looking through the rows already there.
        messages._onMessage(line("ana", "#sala", "antes de tener nick"));
        SettingsScreenState screen(*app.scope);
        QSignalSpy changed(&screen, &SettingsScreenState::sentCountChanged);
        // Without a nick nothing counts.
        QCOMPARE(screen.sentText(), QStringLiteral("Mensajes enviados: 0"));

        app.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        // The earlier line counts now that its sender is the own nick.
        QCOMPARE(screen.sentCount(), 1);
        messages._onMessage(line("ana", "#sala", "hola"));
        messages._onMessage(line("Ana", "#sala", "otra letra"));
        messages._onMessage(line("ana", "#sala", "línea del sistema", true));
        messages._onMessage(line("beto", "#sala", "de otro"));
        messages._onMessage(line("ana", "beto", "privado"));
        // Two of the five lines count, "hola" and the private one, which makes 1 + 2 = 3. "Ana"
        // differs in case, one line is a system line and one is from beto.
        QCOMPARE(screen.sentCount(), 3);
        QCOMPARE(screen.sentText(), QStringLiteral("Mensajes enviados: 3"));

        // Private lines leave the store: the card follows.
        messages.clearPrivateMessages();
        // The private line to beto is gone, which leaves the two in the channel.
        QCOMPARE(screen.sentCount(), 2);
        // Another nick counts its own lines.
        app.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        // Nicks are compared with their case: "Ana" has just the one line, "otra letra".
        QCOMPARE(screen.sentCount(), 1);
        app.scope->read(currentNicknameProvider).set(std::nullopt);
        QCOMPARE(screen.sentCount(), 0);
        // The value moves six times: 0, 1, 2, 3, 2, 1, 0. The check asks for a minimum, so it does
        // not fix how many signals are sent.
        QVERIFY(changed.count() >= 4);
    }

    // The store drops its oldest rows beyond its cap: the count keeps in
    // step with the rows that are left, as a full recount finds them.
    void sentCountFollowsTheCap()
    {
        Restartable app;
        MessagesNotifier& messages = app.scope->read(messagesProvider);
        app.settle();
        app.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        SettingsScreenState screen(*app.scope);
        // Counts from scratch by the same rule, exact nick and no system lines, to compare with
        // the number the screen keeps.
        auto recount = [&] {
            int own = 0;
            for (const IRCMessage& m : messages.state())
                own += m.nick() == QLatin1String("ana") && !m.isSystem() ? 1 : 0;
            return own;
        };
        // Own lines at the start (dropped by the trim) and at the end (kept).
        for (qsizetype i = 0; i < MessagesNotifier::kMaxMessages; ++i) {
            // Rows 0 to 9 and the last five are own lines, 10 + 5 = 15; everything between is
            // beto's and does not count.
            const bool own = i < 10 || i >= MessagesNotifier::kMaxMessages - 5;
            messages._onMessage(line(own ? "ana" : "beto", "#sala", QString::number(i)));
        }
        // The store is exactly full here and nothing has been dropped yet.
        QCOMPARE(screen.sentCount(), 15);
        messages._onMessage(line("beto", "#sala", "una más"));
        // Strictly less than the cap: the trim takes out more than the one row too many, so the
        // count may have to fall by several at once.
        QVERIFY(messages.state().size() < MessagesNotifier::kMaxMessages);
        QCOMPARE(screen.sentCount(), recount());
        // The ten own lines at the start went with the trim and the five at the end stayed.
        QCOMPARE(screen.sentCount(), 5);
        messages._onMessage(line("ana", "#sala", "mía"));
        // Counting goes on from the corrected number, 5 + 1, and not from the 15 before the trim.
        QCOMPARE(screen.sentCount(), 6);
    }

    // --- the menu ------------------------------------------------------------------------

    void cardsAskForTheirPages_data()
    {
        // `asks` names the signal expected: "section", "share", or empty when neither may be sent.
        // A title is given just for the section rows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("asks");
        QTest::addColumn<QString>("title");
        QTest::newRow("formato") << "format"
                                 << "section"
                                 << "Formato de Mensajes";
        QTest::newRow("avatares") << "avatars"
                                  << "section"
                                  << "Avatares y Estado";
        QTest::newRow("sonidos") << "sounds"
                                 << "section"
                                 << "Sonidos y Notificaciones";
        QTest::newRow("accesibilidad") << "accessibility"
                                       << "section"
                                       << "Accesibilidad";
        QTest::newRow("modo simple") << "simpleMode"
                                     << ""
                                     << "";
        QTest::newRow("respuestas") << "quickReplies"
                                    << "section"
                                    << "Respuestas rápidas";
        QTest::newRow("fondos") << "backgrounds"
                                << "section"
                                << "Imágenes de Fondo por Canal";
        QTest::newRow("historial") << "history"
                                   << "section"
                                   << "Historial de Mensajes";
        QTest::newRow("privacidad") << "privacy"
                                    << "section"
                                    << "Privacidad";
        QTest::newRow("robots") << "robots"
                                << "section"
                                << "Gestión de Robots";
        QTest::newRow("backup") << "backup"
                                << "section"
                                << "Backup y Restauración";
        QTest::newRow("cache") << "cache"
                               << "section"
                               << "Cache";
        QTest::newRow("compartir") << "share"
                                   << "share"
                                   << "";
        // A key with no card behind it is ignored: no signal and no change.
        QTest::newRow("desconocida") << "nada"
                                     << ""
                                     << "";
    }
    void cardsAskForTheirPages()
    {
        QFETCH(QString, key);
        QFETCH(QString, asks);
        QFETCH(QString, title);
        Restartable app;
        SettingsScreenState screen(*app.scope);
        QSignalSpy section(&screen, &SettingsScreenState::sectionRequested);
        QSignalSpy share(&screen, &SettingsScreenState::shareRequested);
        const bool simpleBefore = screen.simpleMode();
        screen.activate(key);
        // The two counts together also rule out a wrong second signal: a section card must not ask
        // for sharing, nor the share card for a section.
        QCOMPARE(section.count(), asks == "section" ? 1 : 0);
        QCOMPARE(share.count(), asks == "share" ? 1 : 0);
        // The arguments are read for section rows alone, since for the others the list of signals
        // is empty and has no first entry.
        if (asks == "section") {
            QCOMPARE(section.first().at(0).toString(), key);
            QCOMPARE(section.first().at(1).toString(), title);
        }
        // The simple-mode card changes nothing; only its switch does.
        QCOMPARE(screen.simpleMode(), simpleBefore);
    }

    void simpleModeSwitchFlipsAndIsStored()
    {
        Restartable app;
        {
            // The screen lives in this block so that it is gone before the restart drops its
            // scope.
            SettingsScreenState screen(*app.scope);
            app.settle();
            QSignalSpy changed(&screen, &SettingsScreenState::simpleModeChanged);
            QVERIFY(!screen.simpleMode());
            // The holder flips; the value asked for is not used.
            screen.toggleSimpleMode(false);
            QVERIFY(screen.simpleMode());
            // One flip gives one signal, however the value asked for compares with the old one.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(app.prefs.value("simple_mode_enabled").value_or(QVariant()).toBool(), true);
        }
        app.restart();
        SettingsScreenState again(*app.scope);
        app.settle();
        QVERIFY(again.simpleMode());
    }

    // Back in the foreground, avatars are looked up afresh; other states
    // keep the cache.
    void resumeForgetsTheAvatarLookups()
    {
        Restartable app;
        SettingsScreenState screen(*app.scope);
        // The lookup cache is static and shared by the whole process, so it is emptied before and
        // after the test.
        AvatarService::resetForTests();
        // An entry with no picture is still an entry, so the checks below ask whether it exists
        // and not what it holds.
        AvatarService::_setCache(QStringLiteral("ana#static"), std::nullopt);
        // The inactive state comes first, while the entry is there, to show that it survives a
        // change of state that is not a return to the foreground.
        screen.handleApplicationState(Qt::ApplicationInactive);
        QVERIFY(AvatarService::hasCacheEntryForTests(QStringLiteral("ana#static")));
        screen.handleApplicationState(Qt::ApplicationActive);
        QVERIFY(!AvatarService::hasCacheEntryForTests(QStringLiteral("ana#static")));
        AvatarService::resetForTests();
    }

    // --- quick replies -------------------------------------------------------------------

    void quickReplies()
    {
        Restartable app;
        {
            QuickRepliesSectionState page(*app.scope);
            app.settle();
            QuickRepliesModel* rows = page.replies();
            QCOMPARE(rows->count(), 0);
            // Blank text is refused: nothing is left once the spaces are trimmed.
            QVERIFY(!page.add(QStringLiteral("   ")));
            QCOMPARE(rows->count(), 0);
            QVERIFY(page.add(QStringLiteral("  ¡Hola!  ")));
            // The same phrase as the one before after trimming; duplicates are kept, so there are
            // two rows.
            QVERIFY(page.add(QStringLiteral("¡Hola!")));
            QCOMPARE(rows->count(), 2);
            QCOMPARE(rows->data(rows->index(0), QuickRepliesModel::TextRole).toString(), QStringLiteral("¡Hola!"));
            page.add(QStringLiteral("Adiós"));
            // From "¡Hola!", "¡Hola!", "Adiós" this takes out the second, so rows are removed by
            // position and not by text.
            page.removeAt(1);
            // Only two rows are left, so position 7 is out of range and nothing happens.
            page.removeAt(7);
            QCOMPARE(app.scope->read(quickRepliesProvider).state(), QStringList({ "¡Hola!", "Adiós" }));
        }
        app.restart();
        QuickRepliesSectionState again(*app.scope);
        app.settle();
        QCOMPARE(again.replies()->count(), 2);
        again.removeAt(0);
        // Position 0 again: after the first removal the other phrase has moved up into it.
        again.removeAt(0);
        QCOMPARE(again.replies()->count(), 0);
    }

    // --- channel backgrounds -------------------------------------------------------------

    void backgroundsAddEditAndRemove()
    {
        Restartable app;
        BackgroundsSectionState page(*app.scope);
        app.settle();
        QSignalSpy snack(&page, &BackgroundsSectionState::snackBarRequested);
        const QString picture = QStringLiteral("https://img.example/fondo.jpg");

        // Blank fields add nothing and say nothing.
        QVERIFY(!page.add(QStringLiteral("  "), picture));
        QVERIFY(!page.add(QStringLiteral("#Canal"), QStringLiteral("  ")));
        QCOMPARE(snack.count(), 0);

        QVERIFY(page.add(QStringLiteral(" #Canal "), QStringLiteral(" ") + picture));
        // The spaces around both fields are trimmed and the channel is stored in lower case, so "
        // #Canal " is found under "#canal". The message below keeps the case that was typed.
        QCOMPARE(app.scope->read(channelBackgroundProvider).state().value(QStringLiteral("#canal")), picture);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Imagen de fondo agregada para #Canal"));
        QCOMPARE(snack.last().at(1).toInt(), 4000);

        // Editing to a blank picture takes the entry out of the map, yet the message told is the
        // one for an update.
        page.edit(QStringLiteral("#canal"), QStringLiteral("   "));
        QVERIFY(!app.scope->read(channelBackgroundProvider).state().contains(QStringLiteral("#canal")));
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Imagen de fondo actualizada para #canal"));

        // Compared with the number of rows at this point, so the check does not depend on the list
        // being empty.
        const int before = page.backgrounds()->count();
        page.add(QStringLiteral("#otro"), picture);
        QCOMPARE(page.backgrounds()->count(), before + 1);
        page.remove(QStringLiteral("#otro"));
        QCOMPARE(page.backgrounds()->count(), before);
    }

    void backgroundRowText_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("shown");
        // The address start has 18 characters, and with 32 letters that makes exactly 50, the
        // longest text shown whole.
        const QString fifty = QStringLiteral("https://x.example/") + QString(32, u'a');
        QTest::newRow("50 characters: whole") << fifty << fifty;
        // One character more, and the first 50 are shown followed by three dots.
        QTest::newRow("51 characters: cut") << fifty + "b" << fifty + "...";
    }
    void backgroundRowText()
    {
        QFETCH(QString, picture);
        QFETCH(QString, shown);
        QCOMPARE(BackgroundsModel::shownPicture(picture), shown);
    }

    void backgroundPreview_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("loads");
        // A 1x1 PNG.
        const QString png = QStringLiteral(
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        // `loads` means that there is a source to hand to the preview; nothing is fetched from the
        // address.
        QTest::newRow("web address") << "https://img.example/a.jpg" << true;
        QTest::newRow("data picture") << png << true;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("damaged base64") << "data:image/png;base64,@@@no es base64@@@" << false;
        // Without a comma there is no payload to decode, which is a different case from the empty
        // payload in the next row.
        QTest::newRow("no comma") << "data:image/png" << false;
        QTest::newRow("empty payload") << "data:image/png;base64," << false;
    }
    void backgroundPreview()
    {
        QFETCH(QString, picture);
        QFETCH(bool, loads);
        // An empty source is how previewSource() says that there is nothing to preview.
        QCOMPARE(!BackgroundsModel::previewSource(picture).isEmpty(), loads);
    }

    // --- stored data ---------------------------------------------------------------------

    void cacheSizeAndClearing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CacheService cache(dir.path());
        // An answer of exactly 1.5 MiB on disk: its payload is what is left
        // once the disk cache's own header of an answer is known.
        const QUrl url(QStringLiteral("https://img.example/grande.png"));
        // Writes an answer through a second disk cache on the same folder. The address is the same
        // on both calls, so the second answer replaces the first and the sizes do not add up.
        auto put = [&](qsizetype bytes) {
            QNetworkDiskCache disk;
            disk.setCacheDirectory(dir.path());
            QNetworkCacheMetaData meta;
            meta.setUrl(url);
            // The disk cache gives out no device for an answer that is not marked to be saved.
            meta.setSaveToDisk(true);
            QIODevice* device = disk.prepare(meta);
            QVERIFY(device);
            device->write(QByteArray(bytes, 'x'));
            // Completes the answer and hands the device over to the cache, so it is not deleted
            // here.
            disk.insert(device);
        };
        put(1000);
        qint64 measured = 0;
        cache.getCacheSize([&](qint64 s) { measured = s; });
        // The size is delivered before getCacheSize() returns, so it can be used at once. What
        // exceeds the 1000 bytes written is the header.
        const qint64 header = measured - 1000;
        // 1.5 × 1024 × 1024 = 1572864. Taking off the header makes the file, and not its payload,
        // exactly that size.
        put(1572864 - header);

        CacheSectionState page(cache);
        QSignalSpy snack(&page, &CacheSectionState::snackBarRequested);
        // The page has measured the folder by the time its constructor returns.
        QCOMPARE(page.sizeBytes(), 1572864);
        QCOMPARE(page.sizeText(), QStringLiteral("Tamaño actual: 1.50 MB"));
        QCOMPARE(page.reloadCount(), 0);
        page.clear();
        // The counter goes up by one with a clearing, while merely opening the page left it at 0.
        QCOMPARE(page.reloadCount(), 1);
        QCOMPARE(page.sizeText(), QStringLiteral("Tamaño actual: 0.00 MB"));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), QStringLiteral("Cache limpiado exitosamente"));
    }

    void megabytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0.00";
        QTest::newRow("1.5 MiB") << qint64(1572864) << "1.50";
        QTest::newRow("one byte") << qint64(1) << "0.00";
        // The limit is 0.005 × 1048576 = 5242.88 bytes: 5242 bytes are 0.004999 and round down,
        // 5243 are 0.0050001 and round up.
        QTest::newRow("just under half a hundredth") << qint64(5242) << "0.00";
        QTest::newRow("just over half a hundredth") << qint64(5243) << "0.01";
        QTest::newRow("large") << qint64(52428800) << "50.00";
    }
    void megabytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(CacheSectionState::megabytes(bytes), text);
    }

    void backupOnTheDesktop()
    {
        BackupSectionState page;
        QSignalSpy snack(&page, &BackupSectionState::snackBarRequested);
        QSignalSpy picker(&page, &BackupSectionState::pickerRequested);
        page.createBackup();
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Error al crear backup"));
        QCOMPARE(snack.last().at(1).toInt(), 4000);
        page.restoreBackup();
        // Restoring starts by asking for a file and does nothing else; the choice comes back
        // through restoreFrom().
        QCOMPARE(picker.count(), 1);
        // Closing the picker without a choice says nothing.
        page.restoreFrom(QUrl());
        // The one message is still that of the failed backup above.
        QCOMPARE(snack.count(), 1);
        page.restoreFrom(QUrl::fromLocalFile(QStringLiteral("/tmp/copia.json")));
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Error al restaurar backup"));
    }

    // "Borrar Todo" over two servers' history folders: every private file
    // goes, channel files stay, and only then is success told.
    void clearingEveryPrivateConversation()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            // Plays an earlier run of the program. Its service and clock end with the block,
            // before the application opens the same folder.
            ManualTimeSource clock;
            ChatHistoryService earlier(dir.path(), clock);
            // One channel and two private conversations on each server, so six conversations lie
            // in the folder. The last has an own line and a nick with a capital letter.
            for (const QString server : { "uno.example", "dos.example" }) {
                earlier.saveMessage(line("ana", "#sala", "canal"), server);
                earlier.saveMessage(line("bea", "bea", "privado"), server);
                earlier.saveMessage(line("ana", "Carla", "otro privado"), server);
            }
        }
        Restartable app(dir.path());
        MessagesNotifier& messages = app.scope->read(messagesProvider);
        app.settle();
        messages._onMessage(line("ana", "#sala", "en memoria"));
        // One channel line and one private line in memory too, since the clearing has to empty
        // both the folder and the message store.
        messages._onMessage(line("bea", "bea", "en memoria"));
        PrivateHistoryClearing clearing(*app.scope);
        QSignalSpy snack(&clearing, &PrivateHistoryClearing::snackBarRequested);
        // The work is finished on return, so the checks below need no waiting.
        clearing.clearAll();

        // One message for the whole clearing, not one for each server or file.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(),
                 QStringLiteral("Todo el historial de privados ha sido eliminado correctamente"));
        QCOMPARE(snack.first().at(1).toInt(), 3000);
        const QStringList files = QDir(dir.path() + "/chat_history").entryList(QDir::Files, QDir::Name);
        // File names come from "server|conversation". The listing is sorted by name, which is why
        // dos.example is expected first.
        QCOMPARE(files, QStringList({ ChatHistoryService::fileNameForKey("dos.example|#sala"), ChatHistoryService::fileNameForKey("uno.example|#sala") }));
        QCOMPARE(messages.state().size(), 1);
        QCOMPARE(messages.state().first().channel(), QStringLiteral("#sala"));
    }

    // A private file that cannot be removed is a failure with its reason,
    // not a success.
    void clearingThatFailsSaysWhy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Restartable app(dir.path());
        app.settle();
        // Gives the clearing a private conversation to find on this server.
        app.history->saveMessage(line("bea", "bea", "privado"), QStringLiteral("uno.example"));
        // A folder where the conversation's file would be: it cannot be
        // removed as a file.
        const QString blocked = dir.path() + "/chat_history/" + ChatHistoryService::fileNameForKey("uno.example|bea");
        // A folder cannot be made where a file already has the name, so this needs the line saved
        // above not to be on disk yet.
        QVERIFY(QDir().mkpath(blocked));
        // With a file inside, a plain removal of the folder would fail as well.
        QFile inside(blocked + "/dentro");
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();

        PrivateHistoryClearing clearing(*app.scope);
        QSignalSpy snack(&clearing, &PrivateHistoryClearing::snackBarRequested);
        clearing.clearAll();
        // A single message, so no success is told beside the failure.
        QCOMPARE(snack.count(), 1);
        const QString text = snack.first().at(0).toString();
        QVERIFY2(text.startsWith(QStringLiteral("Error al borrar historial: ")), qPrintable(text));
        // The reason after the prefix must name the conversation that could not be removed.
        QVERIFY2(text.contains(QStringLiteral("bea")), qPrintable(text));
        QCOMPARE(snack.first().at(2).toString(), QStringLiteral("error"));
    }
};

WL_TEST_MAIN(TstSettingsState)
#include "tst_settings_state.moc"
