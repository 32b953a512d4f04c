// The privacy holder: its stored keys, the two nick lists, the incognito
// rule, failures, and the switches that reach the history files, the stored
// message list and the typing notices.

#include "../providers/scope_fixture.h"
#include "irc/engine_harness.h"
#include "manual_time_source.h"
#include "test_main.h"

#include "platform/preference_store.h"
#include "providers/messages_provider.h"
#include "providers/service_providers.h"
#include "services/chat_history_service.h"
#include "services/privacy_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

// Records are filled with designated initializers; omitted fields stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A store that can be told to fail its reads or writes.
class FlakyStore final : public PreferenceStore {
public:
    // Both flags can be flipped in the middle of a test; what was stored before stays in _memory
    // and is readable again once the flag is cleared.
    bool failReads = false;
    bool failWrites = false;

    std::optional<QVariant> value(const QString& key) const override
    {
        // The check comes first, so a failing read throws instead of returning an empty optional,
        // which would mean that the key is absent.
        if (failReads)
            throw std::runtime_error("disco ilegible");
        return _memory.value(key);
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        // Throwing before _memory is touched leaves the old value in place. changeDuringLoadWins
        // depends on this: after a failed write it still reads the earlier value back.
        if (failWrites)
            throw std::runtime_error("disco lleno");
        _memory.setValue(key, value);
    }
    // Removing, looking up and listing keys ignore both flags, so a test can still inspect or
    // clear the store while reads or writes fail.
    void remove(const QString& key) override { _memory.remove(key); }
    bool contains(const QString& key) const override { return _memory.contains(key); }
    QStringList keys() const override { return _memory.keys(); }

private:
    MemoryPreferenceStore _memory;
};

// The five switches as letters (T/f, in table order), then both lists.
QString snapshot(const PrivacyService& p)
{
    // Example: incognito on, presence and typing shown, WHOIS allowed, history off and "pepe"
    // blocked gives "TffTf|pepe|". The lists keep their own order, so two services compare equal
    // only if their lists are in the same order too.
    auto b = [](bool v) { return v ? QChar('T') : QChar('f'); };
    // Starting from an empty QString makes each + append text; the characters are not added as
    // numbers.
    return QString() + b(p.incognitoMode()) + b(p.hidePresence()) + b(p.hideTyping()) + b(p.allowWhois())
        + b(p.saveHistory()) + "|" + p.blockedUsers().join(',') + "|" + p.allowedUsers().join(',');
}

// Records what a completion callback delivered. The called flag is separate from error because an
// empty error means success, which must not be confused with a callback that has not run.
struct Outcome {
    bool called = false;
    std::optional<AsyncError> error;
    // The returned callback holds a pointer to this object, so the Outcome must stay where it is
    // and outlive a pending operation. Tests keep it as a local that lives past the clock advance.
    Done callback()
    {
        return [this](std::optional<AsyncError> e) {
            called = true;
            error = e;
        };
    }
};

// The service is built from references to the store and the clock, so both must be declared before
// it: members are built in declaration order and destroyed in reverse.
struct Privacy {
    MemoryPreferenceStore prefs;
    ManualTimeSource clock;
    PrivacyService service { prefs, clock };

    // Runs a whole load in one step. initialize() only schedules the read, and advancing the
    // manual clock by zero runs it. A callback that did not run counts as failure, just like an
    // error.
    bool load()
    {
        Outcome o;
        service.initialize(o.callback());
        clock.advance(0);
        return o.called && !o.error;
    }
};

} // namespace

class TestPrivacyService : public QObject {
    Q_OBJECT
private slots:
    void initialize_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("expected");

        // Fixes the defaults for an empty store: incognito, hidden presence and hidden typing are
        // off, while WHOIS and history saving are on.
        QTest::newRow("nothing stored") << QVariantMap {} << "fffTT||";
        QTest::newRow("everything stored")
            << QVariantMap { { "privacy_incognito", true }, { "privacy_hide_presence", true }, { "privacy_hide_typing", true }, { "privacy_allow_whois", false }, { "privacy_save_history", false }, { "privacy_blocked_users", QStringList { "pepe", "juan" } }, { "privacy_allowed_users", QStringList { "ana" } } }
            << "TTTff|pepe,juan|ana";
        // Values may come back as plain text: "true" and "false" must read as switches, and a
        // single string as a list with one nick.
        QTest::newRow("text forms of a settings file")
            << QVariantMap { { "privacy_hide_typing", "true" }, { "privacy_save_history", "false" }, { "privacy_blocked_users", "pepe" } }
            << "ffTTf|pepe|";
        // Each key is judged alone. The 5, "quizá" and 7 cannot be used for their fields, which
        // take the defaults f, T and an empty list, while the valid presence switch and "ana" are
        // still loaded.
        QTest::newRow("foreign values give defaults, others kept")
            << QVariantMap { { "privacy_incognito", 5 }, { "privacy_allow_whois", "quizá" }, { "privacy_hide_presence", true }, { "privacy_blocked_users", 7 }, { "privacy_allowed_users", QStringList { "ana" } } }
            << "fTfTT||ana";
        // Stored lists are cleaned up on loading: "PEPE" merges into "pepe", " juan " loses its
        // blanks and the empty entry is dropped, leaving two nicks in their first order.
        QTest::newRow("lists brought to lower case without repeats")
            << QVariantMap { { "privacy_blocked_users", QStringList { "Pepe", "PEPE", " juan ", "" } } }
            << "fffTT|pepe,juan|";
    }
    void initialize()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, expected);
        Privacy p;
        p.prefs.setString("otra_clave", "intacta");
        // Values left over from earlier use are replaced by what is stored.
        p.service.setHideTyping(true);
        // These changes come before initialize(), so the load must override them. Changes made
        // after initialize() but before the read runs win instead, as changeDuringLoadWins checks.
        p.service.blockUser("viejo");
        // The two setters above also wrote their keys, and the load would read those back as if
        // they were part of the row. The loop runs over a returned copy of the key list, so
        // removing keys inside it does not disturb it.
        for (const QString& k : p.prefs.keys())
            if (k.startsWith("privacy_"))
                p.prefs.remove(k);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            p.prefs.setValue(it.key(), it.value());

        QVERIFY(p.load());
        QCOMPARE(snapshot(p.service), expected);
        // A key without the privacy_ prefix belongs to someone else and must survive the load
        // unchanged.
        QCOMPARE(p.prefs.getString("otra_clave"), std::optional<QString>("intacta"));
    }

    void lists_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("lists");    // blocked|allowed in memory
        QTest::addColumn<QStringList>("keys"); // keys written by the last operation

        // The second block finds "pepe" already listed and writes nothing, so no key is expected
        // after it.
        QTest::newRow("block once in any case") << QStringList { "block Pepe", "block PEPE" } << "pepe|" << QStringList {};
        QTest::newRow("block keeps order") << QStringList { "block b", "block A" } << "b,a|"
                                           << QStringList { "privacy_blocked_users" };
        QTest::newRow("unblock other case") << QStringList { "block Pepe", "block juan", "unblock PEPE" } << "juan|"
                                            << QStringList { "privacy_blocked_users" };
        // Removal differs from adding: it writes the list even when the nick was not in it. The
        // reread at the end of lists() makes use of this.
        QTest::newRow("unblock unknown still writes") << QStringList { "unblock nadie" } << "|"
                                                      << QStringList { "privacy_blocked_users" };
        QTest::newRow("allow once in any case") << QStringList { "allow Ana", "allow aNA" } << "|ana" << QStringList {};
        QTest::newRow("disallow unknown still writes") << QStringList { "allow ana", "disallow nadie" } << "|ana"
                                                       << QStringList { "privacy_allowed_users" };
        // The same nick may be in both lists. Disallowing it rewrites the allowed list and leaves
        // the block in place.
        QTest::newRow("lists are separate") << QStringList { "block Pepe", "allow Pepe", "disallow pepe" } << "pepe|"
                                            << QStringList { "privacy_allowed_users" };
    }
    void lists()
    {
        QFETCH(QStringList, operations);
        QFETCH(QString, lists);
        QFETCH(QStringList, keys);
        Privacy p;
        QVERIFY(p.load());
        for (qsizetype i = 0; i < operations.size(); ++i) {
            // Clearing the store just before the last operation means that the keys found
            // afterwards were written by that operation. Without this, writes of earlier steps
            // would hide a last step that wrote nothing.
            if (i == operations.size() - 1) // what the last step writes
                for (const QString& k : p.prefs.keys())
                    p.prefs.remove(k);
            // A step is a verb and a nick separated by one blank, so nicks in these rows cannot
            // contain blanks themselves.
            const QStringList parts = operations.at(i).split(' ');
            Outcome o;
            if (parts[0] == "block")
                p.service.blockUser(parts[1], o.callback());
            else if (parts[0] == "unblock")
                p.service.unblockUser(parts[1], o.callback());
            else if (parts[0] == "allow")
                p.service.allowUser(parts[1], o.callback());
            else
                p.service.disallowUser(parts[1], o.callback());
            // The clock is not advanced here, so a list change has to report its result before the
            // call returns.
            QVERIFY(o.called && !o.error);
        }
        QCOMPARE(p.service.blockedUsers().join(',') + "|" + p.service.allowedUsers().join(','), lists);
        QStringList written = p.prefs.keys();
        written.sort();
        QCOMPARE(written, keys);
        // The stored list must equal the one in memory in content, case and order.
        if (keys.contains("privacy_blocked_users"))
            QCOMPARE(p.prefs.getStringList("privacy_blocked_users"), std::optional(p.service.blockedUsers()));
        if (keys.contains("privacy_allowed_users"))
            QCOMPARE(p.prefs.getStringList("privacy_allowed_users"), std::optional(p.service.allowedUsers()));

        // Stored lists read back the same.
        PrivacyService again(p.prefs, p.clock);
        // The store was cleared before the last operation, so one or both lists may be missing
        // from it. Adding a nick and taking it out again leaves the lists as they were but writes
        // each in full, which gives the second service something to load.
        p.service.blockUser("x");
        p.service.unblockUser("x");
        p.service.allowUser("y");
        p.service.disallowUser("y");
        Outcome o;
        again.initialize(o.callback());
        p.clock.advance(0);
        QCOMPARE(snapshot(again), snapshot(p.service));
    }

    void blockedNickIsFoundInAnyCase()
    {
        Privacy p;
        // No load has taken place here: blocking and lookups work on a service that was never
        // initialized.
        p.service.blockUser("MiNick");
        QVERIFY(p.service.isUserBlocked("minick"));
        QVERIFY(p.service.isUserBlocked("MINICK"));
        QVERIFY(!p.service.isUserBlocked("otro"));

        // Input from a text field: blanks around the nick are not part of it.
        p.service.blockUser(" Pepe ");
        // A nick made of blanks alone is empty once trimmed and must not be added, hence two
        // entries in the next check and not three.
        p.service.blockUser("   ");
        QCOMPARE(p.service.blockedUsers(), (QStringList { "minick", "pepe" }));
        QVERIFY(p.service.isUserBlocked("pepe"));
        // Removal trims and lowers its argument just as adding does, so "PEPE " finds the stored
        // "pepe".
        p.service.unblockUser("PEPE ");
        QCOMPARE(p.service.blockedUsers(), QStringList { "minick" });
    }

    void incognitoKeepsHistoryOff()
    {
        Privacy p;
        QVERIFY(p.load());
        // Entering incognito changes two switches and writes both keys, because saving history is
        // forced off with it.
        p.service.setIncognitoMode(true);
        QCOMPARE(p.prefs.getBool("privacy_incognito"), std::optional(true));
        QCOMPARE(p.prefs.getBool("privacy_save_history"), std::optional(false));
        QVERIFY(!p.service.saveHistory());

        // While incognito, turning history on changes and writes nothing.
        p.prefs.remove("privacy_save_history");
        Outcome o;
        p.service.setSaveHistory(true, o.callback());
        // The refused change still completes without an error, so a caller cannot tell the refusal
        // from the callback and has to read saveHistory().
        QVERIFY(o.called && !o.error);
        QVERIFY(!p.service.saveHistory());
        QVERIFY(!p.prefs.contains("privacy_save_history"));

        // Leaving incognito does not bring history back by itself.
        p.service.setIncognitoMode(false);
        QCOMPARE(p.prefs.getBool("privacy_incognito"), std::optional(false));
        // The key was removed above and the refused change did not write it, so finding false here
        // shows that leaving incognito writes the history switch as well.
        QCOMPARE(p.prefs.getBool("privacy_save_history"), std::optional(false));
        QVERIFY(!p.service.saveHistory());
        // Once incognito is off the same call takes effect, both in memory and in the store.
        p.service.setSaveHistory(true);
        QVERIFY(p.service.saveHistory());
        QCOMPARE(p.prefs.getBool("privacy_save_history"), std::optional(true));
    }

    void switchesAreWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("whois") << "privacy_allow_whois";
        QTest::newRow("typing") << "privacy_hide_typing";
        QTest::newRow("presence") << "privacy_hide_presence";
    }
    void switchesAreWritten()
    {
        QFETCH(QString, key);
        Privacy p;
        QVERIFY(p.load());
        // Maps the row's key to its setter. The last branch takes whatever is left, so a new row
        // needs a branch of its own here or it would drive the presence switch.
        auto set = [&](bool v) {
            if (key == "privacy_allow_whois")
                p.service.setAllowWhois(v);
            else if (key == "privacy_hide_typing")
                p.service.setHideTyping(v);
            else
                p.service.setHidePresence(v);
        };
        set(false);
        // Hidden typing and hidden presence are already false after an empty load, so for them
        // this expects the key to be stored although the value does not change.
        QCOMPARE(p.prefs.getBool(key), std::optional(false));
        set(true);
        QCOMPARE(p.prefs.getBool(key), std::optional(true));
        // A second service on the same store sees only what was written, so equal snapshots show
        // that the stored form can be loaded again.
        PrivacyService again(p.prefs, p.clock);
        again.initialize();
        p.clock.advance(0);
        QCOMPARE(snapshot(again), snapshot(p.service));
    }

    void whoisLabelSaysTheServerDecides()
    {
        // The label is held as UTF-8 bytes and has to be decoded before comparing. The checks pin
        // down a promise made to the user: the switch only expresses a wish, as the answer to a
        // WHOIS lies with the server.
        const QString label = QString::fromUtf8(PrivacyService::kAllowWhoisLabel);
        QVERIFY(label.startsWith("Permitir WHOIS"));
        QVERIFY(label.contains("el servidor decide"));
    }

    void failedWriteReachesTheCallerAndKeepsTheChange()
    {
        FlakyStore store;
        ManualTimeSource clock;
        PrivacyService p(store, clock);
        store.failWrites = true;
        Outcome o;
        p.blockUser("Pepe", o.callback());
        // The failure arrives through the callback within the call itself, as an error value and
        // not as an exception.
        QVERIFY(o.called);
        QVERIFY(o.error.has_value());
        QVERIFY(p.isUserBlocked("pepe"));
        Outcome o2;
        p.setIncognitoMode(true, o2.callback());
        QVERIFY(o2.error.has_value());
        QVERIFY(p.incognitoMode());
        // The link between incognito and history holds in memory even though neither value could
        // be stored.
        QVERIFY(!p.saveHistory());
        p.setHideTyping(true); // no callback: nothing escapes
        QVERIFY(p.hideTyping());
    }

    void changeDuringLoadWins()
    {
        FlakyStore store;
        ManualTimeSource clock;
        // Seeded while writes still work. The typing switch and the list differ from the changes
        // made later, so the checks can tell which side won.
        store.setValue("privacy_hide_typing", false);
        store.setValue("privacy_hide_presence", true);
        store.setValue("privacy_blocked_users", QStringList { "guardado" });
        PrivacyService p(store, clock);
        Outcome loaded;
        // This only schedules the read; the store is not consulted until the clock advances below.
        p.initialize(loaded.callback());
        // Changes whose writes fail, made while the read is pending, are
        // newer than what the read will find.
        store.failWrites = true;
        // The failed write leaves false in the store, so the pending read will find the older
        // value and must not put it back over this change.
        p.setHideTyping(true);
        p.blockUser("nuevo");
        clock.advance(0);
        QVERIFY(loaded.called && !loaded.error);
        QVERIFY(p.hideTyping());
        // The list counts as one field: the newer list replaces the stored one as a whole, and
        // "guardado" is not merged into it.
        QCOMPARE(p.blockedUsers(), QStringList { "nuevo" });
        QVERIFY(p.hidePresence()); // untouched fields come from the store

        // A later load, with nothing changed meanwhile, reads everything.
        store.failWrites = false;
        // Confirms that the failed write left the store as it was, which is what the second load
        // is about to read.
        QVERIFY(store.getBool("privacy_hide_typing") == std::optional(false));
        // Protection of changed fields lasts for one load. This one finds nothing changed since it
        // was started, so the values that were never saved give way: typing returns to false and
        // the list to "guardado".
        p.initialize();
        clock.advance(0);
        QVERIFY(!p.hideTyping());
        QCOMPARE(p.blockedUsers(), QStringList { "guardado" });
    }

    void failedLoadKeepsTheFields()
    {
        FlakyStore store;
        ManualTimeSource clock;
        PrivacyService p(store, clock);
        p.setIncognitoMode(true);
        p.blockUser("pepe");
        // At this point the text is "TffTf|pepe|"; history is off because incognito was turned on.
        // These values differ from the defaults, so a failed load that reset the fields would show
        // up.
        const QString before = snapshot(p);
        store.failReads = true;
        Outcome o;
        p.initialize(o.callback());
        QVERIFY(!o.called); // reads on the next turn
        clock.advance(0);
        QVERIFY(o.called);
        // The exception thrown by the store on the later turn must end up in the callback; nothing
        // may escape from advancing the clock.
        QVERIFY(o.error.has_value());
        QCOMPARE(snapshot(p), before);
    }

    void historyFilesFollowTheSwitches_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QStringList>("saved");
        // Each expected entry is conversation and text joined by a bar, in sorted order, as the
        // test sorts what it finds.
        QTest::newRow("defaults") << "" << QStringList { "#canal|en canal", "beto|en privado", "beto|mío" };
        QTest::newRow("history off") << "history off" << QStringList { "#canal|en canal" };
        QTest::newRow("incognito") << "incognito" << QStringList { "#canal|en canal" };
        QTest::newRow("incognito left") << "incognito,left" << QStringList { "#canal|en canal" };
        QTest::newRow("history back on")
            << "history off,history on" << QStringList { "#canal|en canal", "beto|en privado", "beto|mío" };
    }
    void historyFilesFollowTheSwitches()
    {
        QFETCH(QString, switches);
        QFETCH(QStringList, saved);
        Privacy p;
        ChatHistoryService history(QString(), p.clock);
        // From here on the history service follows the privacy switches, so the changes made below
        // apply to messages saved afterwards.
        p.service.attach(history);
        for (const QString& s : switches.split(',', Qt::SkipEmptyParts)) {
            if (s == "history off")
                p.service.setSaveHistory(false);
            else if (s == "history on")
                p.service.setSaveHistory(true);
            else if (s == "incognito")
                p.service.setIncognitoMode(true);
            else if (s == "left")
                p.service.setIncognitoMode(false);
        }
        const qint64 t = p.clock.nowMs();
        history.saveMessage(IRCMessage("beto", "#canal", "en canal", t, { .messageId = QString("c1") }), "irc.test");
        history.saveMessage(IRCMessage("beto", "beto", "en privado", t, { .messageId = QString("p1") }), "irc.test");
        // No message "p0" was saved before, yet in the default row the new line ends up in the
        // history. Replacing is thus a second way in for private lines and has to obey the
        // switches as saving does.
        history.replaceMessage("p0", IRCMessage("ana", "beto", "mío", t, { .messageId = QString("p2") }), "irc.test");
        QStringList got;
        for (const IRCMessage& m : history.searchMessages("irc.test", 10))
            got << m.channel() + "|" + m.message();
        // The order in which the search returns lines is not under test.
        got.sort();
        QCOMPARE(got, saved);
    }

    void storedMessageListLeavesPrivatesOut()
    {
        ScopeFixture fx;
        PrivacyService privacy(fx.prefs, fx.clock);
        privacy.attach(fx.history);
        MessagesNotifier& store = fx.scope->read(messagesProvider);
        fx.clock.advance(1);
        const qint64 t = fx.clock.nowMs();
        const QList<IRCMessage> list { IRCMessage("beto", "#canal", "en canal", t, { .messageId = QString("c1") }),
                                       IRCMessage("beto", "beto", "en privado", t, { .messageId = QString("p1") }) };
        // Reads the saved JSON array back from the preferences and lists the conversation of each
        // entry. A missing key gives an empty list.
        auto storedConversations = [&] {
            QStringList out;
            const auto text = fx.prefs.getString(MessagesNotifier::kPreferenceKey);
            if (text)
                for (const QJsonValue& v : QJsonDocument::fromJson(text->toUtf8()).array())
                    out << v.toObject().value("channel").toString();
            return out;
        };
        store._updateStateAndSave(list);
        // Saving is delayed, so the clock has to pass the debounce time before the preferences can
        // be inspected.
        fx.clock.advance(MessagesNotifier::kSaveDebounceMs);
        QCOMPARE(storedConversations(), (QStringList { "#canal", "beto" }));

        // The switch affects what is written from now on, so the same list is handed over again
        // below to have it stored anew.
        privacy.setIncognitoMode(true);
        store._updateStateAndSave(list);
        fx.clock.advance(MessagesNotifier::kSaveDebounceMs);
        QCOMPARE(storedConversations(), QStringList { "#canal" });
        QCOMPARE(store.state().size(), 2); // what is on screen stays

        // Only private lines: none is stored.
        store._updateStateAndSave({ list.at(1) });
        fx.clock.advance(MessagesNotifier::kSaveDebounceMs);
        // The "#canal" entry of the previous save must be gone as well: a list whose lines are all
        // private replaces the older one and does not leave it standing.
        QCOMPARE(storedConversations(), QStringList {});
    }

    void engineKeepsPrivateLinesOutOfHistory_data()
    {
        QTest::addColumn<QString>("switchOff");
        QTest::addColumn<QString>("chanTypes"); // the server's CHANTYPES, "" when it names none
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("history on") << ""
                                    << ""
                                    << "beto" << QStringList { "#abcd|al canal", "beto|al privado" };
        QTest::newRow("history off") << "history"
                                     << ""
                                     << "beto" << QStringList { "#abcd|al canal" };
        QTest::newRow("incognito") << "incognito"
                                   << ""
                                   << "beto" << QStringList { "#abcd|al canal" };
        // With CHANTYPES=# the & sign no longer marks a channel, so "&bea" is a nick and its lines
        // are private. A fixed list of channel prefixes would take it for a channel and save the
        // line.
        QTest::newRow("incognito, a nick by a prefix the server leaves out")
            << "incognito"
            << "#"
            << "&bea" << QStringList { "#abcd|al canal" };
    }
    void engineKeepsPrivateLinesOutOfHistory()
    {
        QFETCH(QString, switchOff);
        QFETCH(QString, chanTypes);
        QFETCH(QString, peer);
        QFETCH(QStringList, saved);
        EngineHarness h;
        MemoryPreferenceStore prefs;
        PrivacyService privacy(prefs, h.clock);
        privacy.attach(h.history);
        // The service is tied to both the history and the engine, because the message passes
        // through the engine before it reaches the history.
        privacy.attach(*h.engine);
        if (switchOff == "history")
            privacy.setSaveHistory(false);
        else if (switchOff == "incognito")
            privacy.setIncognitoMode(true);
        QVERIFY(h.registerAndJoin("#abcd"));
        // Sent before the messages, since the engine has to know the channel prefixes when it
        // decides whether a conversation is private.
        if (!chanTypes.isEmpty())
            QVERIFY(h.sendAndWait(":irc.test 005 ana CHANTYPES=" + chanTypes + " :are supported by this server"));
        QVERIFY(h.sendAndWait("@msgid=c1 :beto!u@h PRIVMSG #abcd :al canal"));
        // The message is addressed to our own nick, so the conversation is filed under the sender
        // and not under "ana".
        QVERIFY(h.sendAndWait("@msgid=p1 :" + peer + "!u@h PRIVMSG ana :al privado"));
        QStringList got;
        for (const IRCMessage& m : h.history.searchMessages(h.server.host(), 10))
            got << m.channel() + "|" + m.message();
        got.sort();
        QCOMPARE(got, saved);
        // The conversation itself is still shown.
        QVERIFY(h.engine->channel(peer));
        // The switches limit what is stored and not what is shown: the private line is in the open
        // conversation even when the history lacks it.
        QCOMPARE(h.engine->channel(peer)->messages().size(), 1);
    }

    void hiddenTypingSendsNothing_data()
    {
        QTest::addColumn<bool>("clientTags");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("lines");
        // The control character that encloses CTCP messages, which carry the in-band form of the
        // notice.
        const QChar c(0x01);
        // With message tags both the channel and the nick get a start notice. The stop goes to
        // "beto", the one target for which sendTypingStop() is called.
        QTest::newRow("tags shown") << true << false
                                    << QStringList { "@+typing=active TAGMSG #abcd", "@+typing=active TAGMSG beto",
                                                     "@+typing=done TAGMSG beto" };
        QTest::newRow("tags hidden") << true << true << QStringList {};
        // Without message tags the notice travels inside a PRIVMSG, and the channel gets none:
        // only the nick's start and its stop, marked by the 0, are expected.
        QTest::newRow("in-band shown") << false << false
                                       << QStringList { "PRIVMSG beto :" + QString(c) + "TYPING" + c,
                                                        "PRIVMSG beto :" + QString(c) + "TYPING 0" + c };
        QTest::newRow("in-band hidden") << false << true << QStringList {};
    }
    void hiddenTypingSendsNothing()
    {
        QFETCH(bool, clientTags);
        QFETCH(bool, hide);
        QFETCH(QStringList, lines);
        EngineHarness h;
        MemoryPreferenceStore prefs;
        PrivacyService privacy(prefs, h.clock);
        privacy.attach(*h.engine);
        QVERIFY(h.registerAndJoin("#abcd", clientTags ? QStringList { "message-tags" } : QStringList {}));
        privacy.setHideTyping(hide);
        h.settle();
        // Drops the lines of registration and joining, so that what is collected later was written
        // by the calls below.
        h.server.clearLines();
        h.engine->sendTyping("#abcd");
        h.engine->sendTyping("beto");
        h.engine->sendTypingStop("beto");
        // A line sent afterwards marks the end of what the engine wrote.
        h.engine->sendMessage("#abcd", "fin");
        // Lines arrive in the order they were sent, so once this one is here the earlier notices
        // would be here too. That makes an empty list in the hidden rows meaningful without a
        // fixed wait.
        QVERIFY(h.server.waitForLine(QRegularExpression("PRIVMSG #abcd :fin$")));
        QStringList written;
        for (const QString& l : h.server.texts())
            if ((l.contains(" TAGMSG ") || l.contains("PRIVMSG ")) && !l.endsWith(":fin"))
                written << l;
        QCOMPARE(written, lines);
    }

    // Hiding typing while a peer is shown "typing" still clears it there.
    void hidingTypingStillEndsAShownNotice()
    {
        EngineHarness h;
        MemoryPreferenceStore prefs;
        PrivacyService privacy(prefs, h.clock);
        privacy.attach(*h.engine);
        QVERIFY(h.registerAndJoin("#abcd", QStringList { "message-tags" }));
        h.settle();
        h.server.clearLines();
        // Opens a notice under another spelling; the stop for "beto" must still find it.
        h.engine->sendTyping("Beto");
        privacy.setHideTyping(true);
        // Typing is hidden by now, so this must not renew the notice.
        h.engine->sendTyping("beto");
        // The stop goes out despite the switch because the peer was told that typing had begun;
        // held back, it would leave "typing" on the peer's screen.
        h.engine->sendTypingStop("beto");
        // The notice has already been ended, so a second stop sends nothing. The next call sends
        // nothing either, as no notice was opened for the channel.
        h.engine->sendTypingStop("beto");
        h.engine->sendTypingStop("#abcd");
        h.engine->sendMessage("#abcd", "fin");
        QVERIFY(h.server.waitForLine(QRegularExpression("PRIVMSG #abcd :fin$")));
        QStringList written;
        for (const QString& l : h.server.texts())
            if (l.contains(" TAGMSG "))
                written << l;
        // One start and one stop remain, and the stop carries the spelling given to
        // sendTypingStop(), not the one that opened the notice.
        QCOMPARE(written, (QStringList { "@+typing=active TAGMSG Beto", "@+typing=done TAGMSG beto" }));
    }

    // The scope's entry governs that scope's history files and engine, and
    // once installed it is the process's instance.
    void scopeEntryGovernsItsScope()
    {
        ScopeFixture fx;
        PrivacyService& p = fx.scope->read(privacyServiceProvider);
        // Reading the scope's entry does not install it; until setInstance() is called the process
        // keeps a different instance.
        QVERIFY(&PrivacyService::instance() != &p);
        PrivacyService::setInstance(&p);
        QCOMPARE(&PrivacyService::instance(), &p);
        p.initialize();
        fx.clock.advance(0);
        p.setIncognitoMode(true);
        p.setHideTyping(true);
        QCOMPARE(fx.prefs.getBool("privacy_incognito"), std::optional(true));
        // No attach() is called in this test, so the history can follow the switch only if the
        // scope's entry made that link itself.
        QVERIFY(!fx.history.keepsConversation("beto"));
        QVERIFY(fx.history.keepsConversation("#canal"));
        // The engine asks the scope's entry before each typing notice: on a
        // live connection, none leaves while typing is hidden.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        // These settings are shared by the whole process, so they are replaced for the local
        // server here and set back to a default object near the end.
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        // The outer optional tells whether the callback has run, the inner one whether it reported
        // an error. A single optional could not tell success from still waiting.
        std::optional<std::optional<AsyncError>> connected;
        fx.engine().connect(server.host(), QStringLiteral("ana"), server.port(), false, std::nullopt,
                            [&](std::optional<AsyncError> e) { connected = e; });
        QVERIFY(QTest::qWaitFor([&] { return connected.has_value(); }, 5000));
        QVERIFY(!connected->has_value());
        // The welcome reply completes the registration that the next line waits for, so the
        // refusal below cannot be put down to an unregistered connection.
        server.send(QStringLiteral(":irc.test 001 ana :Bienvenido"));
        QVERIFY(QTest::qWaitFor([&] { return fx.engine().isRegistered(); }, 5000));
        // The return value tells whether a notice was sent. The same call succeeds two lines
        // further on, where the switch is the one thing that has changed.
        QVERIFY(!fx.engine().sendTyping(QStringLiteral("beto")));
        p.setHideTyping(false);
        QVERIFY(fx.engine().sendTyping(QStringLiteral("beto")));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^PRIVMSG beto :\\x01TYPING\\x01$"))));
        // One line for two attempts: the hidden one left nothing on the connection.
        QCOMPARE(server.texts().filter(QStringLiteral("TYPING")).size(), 1);
        DeploymentSettings::setInstance(DeploymentSettings());
        // Destroys the service that p refers to, so p must not be used from here on, and
        // instance() must no longer hand it out.
        fx.scope.reset();
        // The scope (and its service) ended: back to the memory-only one.
        QVERIFY(PrivacyService::instance().saveHistory());
        PrivacyService::setInstance(nullptr);
    }
};

WL_TEST_GUILESS_MAIN(TestPrivacyService)
#include "tst_privacy_service.moc"
