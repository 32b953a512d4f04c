// The user's conversation lists: favourite channels, favourite messages,
// local pins, archived private conversations and recents.

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "platform/preference_store.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "scope_fixture.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The time at which the manual clock starts. advance(0) does not move it, so a pin loaded without
// a "ts" must carry exactly this value.
constexpr qint64 kNow = ManualTimeSource::kDefaultStartMs;

// An invalid QVariant stands for "key absent".
void put(PreferenceStore& prefs, const QString& key, const QVariant& value)
{
    // Skipping the write leaves the key truly missing, which is a different case from a key
    // holding an unusable value.
    if (value.isValid())
        prefs.setValue(key, value);
}

// The counterpart of put(): a missing key comes back as an invalid QVariant, so one comparison
// covers both "absent" and "has this value".
QVariant stored(const PreferenceStore& prefs, const QString& key)
{
    return prefs.value(key).value_or(QVariant());
}

// A second run of the application over the same store.
struct Restart {
    // Only the scope is new. Preferences, secrets, clock and history are borrowed from the
    // fixture, which must therefore outlive this object. The new scope's entries load for
    // themselves, so advance the clock before checking what they read.
    std::unique_ptr<ProviderScope> scope;
    explicit Restart(ScopeFixture& f)
    {
        scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
        scope->setChatHistory(&f.history);
    }
};

// One line per channel ("#key (n)") followed by one line per pin.
QStringList summary(const PinnedMessages& pins)
{
    // Flattens the map into text lines so that one comparison checks channels, order, sizes and
    // fields. A single pin gives "#sala (1)" followed by "ana|#Sala|hola|1600000000123|1".
    QStringList out;
    for (auto it = pins.cbegin(); it != pins.cend(); ++it) {
        out << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value().size());
        for (const IRCMessage& m : it.value()) {
            // The channel printed here is the pin's own and may differ in letter case from the map
            // key above it. All values go into one arg() call, so a "%1" inside a message text
            // would not be replaced in turn.
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(m.nick(), m.channel(), m.message(), QString::number(m.time()), m.isSystem() ? "1" : "0");
        }
    }
    return out;
}

// Builds a message without an id, so keyFor() has to fall back on channel, nick, text and time.
IRCMessage msg(const QString& nick, const QString& channel, const QString& text, qint64 time)
{
    return IRCMessage(nick, channel, text, time);
}

} // namespace

// Each test starts with a fresh store and mostly follows one order: fill the preferences, read the
// entry from the scope, advance the clock so that its load finishes, then compare state and store.
// Tests that act before the clock moves check what happens while the load is still pending.
class TstConversationListProviders : public QObject {
    Q_OBJECT

private slots:
    // --- favourite channels -------------------------------------------------------

    void favoritesLoad_data()
    {
        // The columns are QVariants so that a row can store a list, a plain text, a wrong type or
        // nothing at all.
        QTest::addColumn<QVariant>("favorites");
        QTest::addColumn<QVariant>("excluded");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QVariant>("favoritesAfter"); // "favorite_channels" after the load

        const QVariant none;
        QTest::newRow("both absent") << none << none << QStringList {} << none;
        // "#sala" folds into "#Sala" and keeps its first place. Lower-casing alone is no reason to
        // write, so the store keeps its capitals.
        QTest::newRow("lower-cased, repeats merged, no write-back")
            << QVariant(QStringList { "#Sala", "#sala", "#Otra" }) << none << QStringList { "#sala", "#otra" }
            << QVariant(QStringList { "#Sala", "#sala", "#Otra" });
        // "#B" matches the exclusion "#b" once both are lower-cased. Dropping an entry is what
        // makes the load write the shortened list.
        QTest::newRow("excluded dropped and written back")
            << QVariant(QStringList { "#a", "#B", "#c" }) << QVariant(QStringList { "#b" }) << QStringList { "#a", "#c" }
            << QVariant(QStringList { "#a", "#c" });
        // When the last favourite is dropped, an empty list is written; the key is not removed.
        QTest::newRow("exclusion in capitals drops the last one")
            << QVariant(QStringList { "#a" }) << QVariant(QStringList { "#A" }) << QStringList {}
            << QVariant(QStringList {});
        // A single text counts as a list of one name, and the load does not convert the stored
        // form.
        QTest::newRow("one name stored as text") << QVariant(QStringLiteral("#Sala")) << none << QStringList { "#sala" }
                                                 << QVariant(QStringLiteral("#Sala"));
        // 42 reads as no favourites. Nothing was dropped, so there is no write that could replace
        // the foreign value, even with an exclusion present.
        QTest::newRow("favourites of a wrong type are left alone")
            << QVariant(42) << QVariant(QStringList { "#a" }) << QStringList {} << QVariant(42);
        QTest::newRow("exclusions of a wrong type are ignored")
            << QVariant(QStringList { "#a" }) << QVariant(true) << QStringList { "#a" }
            << QVariant(QStringList { "#a" });
    }

    void favoritesLoad()
    {
        QFETCH(QVariant, favorites);
        QFETCH(QVariant, excluded);
        QFETCH(QStringList, expected);
        QFETCH(QVariant, favoritesAfter);

        ScopeFixture f;
        put(f.prefs, FavoritesNotifier::kKey, favorites);
        put(f.prefs, FavoritesNotifier::kExcludedKey, excluded);
        FavoritesNotifier& fav = f.scope->read(favoritesProvider);
        QVERIFY(fav.state().isEmpty()); // the default at once
        // Runs the work that is already due without moving the time; the pending load finishes
        // here.
        f.clock.advance(0);
        QVERIFY(fav.isLoaded());
        QCOMPARE(fav.state(), expected);
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kKey), favoritesAfter);
        // A load may rewrite the favourites but must leave the exclusions as they were, wrong
        // types included.
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), excluded);
    }

    void favoritesToggleMovesBetweenFavouritesAndExclusions()
    {
        ScopeFixture f;
        FavoritesNotifier& fav = f.scope->read(favoritesProvider);
        f.clock.advance(0);
        // Attached after the load, so only the toggles below are counted.
        QSignalSpy spy(&fav, &NotifierBase::changed);

        fav.toggleFavorite("#Sala");
        QCOMPARE(fav.state(), QStringList { "#sala" });
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kKey), QVariant(QStringList { "#sala" }));
        // A toggle saves both keys, so the exclusions appear as an empty list even though nothing
        // has been removed yet.
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), QVariant(QStringList {}));

        fav.toggleFavorite("#Otra");
        fav.toggleFavorite("#SALA"); // same favourite in capitals: removed, remembered as removed
        QCOMPARE(fav.state(), QStringList { "#otra" });
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kKey), QVariant(QStringList { "#otra" }));
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), QVariant(QStringList { "#sala" }));

        fav.toggleFavorite("#sala"); // back again, out of the exclusions
        // A favourite that returns goes to the end and does not regain its old place.
        QCOMPARE(fav.state(), (QStringList { "#otra", "#sala" }));
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), QVariant(QStringList {}));
        // Four toggles so far, each announced exactly once although each saves two keys.
        QCOMPARE(spy.count(), 4);

        // A toggle leaves nothing in a channel name but its letter case.
        fav.toggleFavorite(" Sala ");
        // The spaces stay and no '#' is put in front: " Sala " becomes " sala ".
        QVERIFY(fav.state().contains(" sala "));

        Restart next(f);
        FavoritesNotifier& again = next.scope->read(favoritesProvider);
        f.clock.advance(0);
        // The second run has only the store to go by, so this shows that order and spaces survive
        // saving and loading.
        QCOMPARE(again.state(), (QStringList { "#otra", "#sala", " sala " }));
    }

    void clearAllFavoritesRemovesBothKeysOnly()
    {
        ScopeFixture f;
        // Written straight to the store, so the entry meets them as data from an earlier run.
        f.prefs.setStringList(FavoritesNotifier::kKey, { "#a", "#b" });
        f.prefs.setStringList(FavoritesNotifier::kExcludedKey, { "#x" });
        f.prefs.setString("login_last_nick", "ana");
        FavoritesNotifier& fav = f.scope->read(favoritesProvider);
        f.clock.advance(0);
        QCOMPARE(fav.state(), (QStringList { "#a", "#b" }));

        fav.clearAllFavorites();
        QVERIFY(fav.state().isEmpty());
        // Clearing removes the keys altogether, unlike a toggle, which would leave empty lists
        // behind. The login key next to them must survive.
        QVERIFY(!f.prefs.contains(FavoritesNotifier::kKey));
        QVERIFY(!f.prefs.contains(FavoritesNotifier::kExcludedKey));
        QCOMPARE(stored(f.prefs, "login_last_nick"), QVariant("ana"));

        // The exclusions in memory were emptied too: the next save writes none.
        fav.toggleFavorite("#c");
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), QVariant(QStringList {}));
    }

    // A change made before the first read has finished is kept: the read does
    // not undo it afterwards, and the change does not wipe what was stored.
    void favoritesChangeBeforeLoadWins()
    {
        ScopeFixture f;
        f.prefs.setStringList(FavoritesNotifier::kKey, { "#a", "#x", "#c" });
        f.prefs.setStringList(FavoritesNotifier::kExcludedKey, { "#x" });
        FavoritesNotifier& fav = f.scope->read(favoritesProvider);
        QVERIFY(!fav.isLoaded());

        // The stored values have to be taken into account here already: "#a", "#x", "#c" without
        // the excluded "#x" leaves "#a", "#c", and "#b" is added to that.
        fav.toggleFavorite("#b");
        // Matches the stored "#c" in another letter case, so it is removed and remembered as an
        // exclusion. "#a" and "#b" remain.
        fav.toggleFavorite("#C");
        QCOMPARE(fav.state(), (QStringList { "#a", "#b" }));
        // Lets the pending load run. The state must be the same before and after it.
        f.clock.advance(1);
        QCOMPARE(fav.state(), (QStringList { "#a", "#b" }));
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kKey), QVariant(QStringList { "#a", "#b" }));
        // The exclusion from the store stays first and the new one is appended, so neither
        // replaces the other.
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kExcludedKey), QVariant(QStringList { "#x", "#c" }));
    }

    // --- favourite messages ------------------------------------------------------

    void keyFor_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<QString>("expected");
        // With an id present, channel, nick, text and time play no part in the key.
        QTest::newRow("message id wins") << IRCMessage("ana", "#sala", "hola", 1000, { .messageId = QStringLiteral("abc") })
                                         << "abc";
        QTest::newRow("no id: channel, nick, text, time") << msg("ana", "#sala", "hola", 1700000000123)
                                                          << "#sala_ana_hola_1700000000123";
        // The text goes in as it is, with no escaping of underscores or spaces.
        QTest::newRow("text with underscores and spaces") << msg("ana", "#sala", "a_b c", 5) << "#sala_ana_a_b c_5";
    }

    void keyFor()
    {
        QFETCH(IRCMessage, message);
        QFETCH(QString, expected);
        // keyFor() is called on the class itself, so the key depends on the message alone and not
        // on any scope or loaded state.
        QCOMPARE(FavoriteMessagesNotifier::keyFor(message), expected);
    }

    void keyForIgnoresEverythingButTheIdWhenThereIsOne()
    {
        const IRCMessage a("ana", "#sala", "hola", 1000, { .messageId = QStringLiteral("m1") });
        const IRCMessage b("bob", "#otra", "adiós", 2000, { .messageId = QStringLiteral("m1") });
        QCOMPARE(FavoriteMessagesNotifier::keyFor(a), FavoriteMessagesNotifier::keyFor(b));
        // Without ids the underscores between the parts are not told apart.
        QCOMPARE(FavoriteMessagesNotifier::keyFor(msg("a_b", "#c", "d", 5)),
                 FavoriteMessagesNotifier::keyFor(msg("a", "#c", "b_d", 5)));
    }

    void favoriteMessagesLoad_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("absent") << QVariant() << QStringList {};
        // Message keys are compared exactly, unlike channel names: "K1" and "k1" both stay, and
        // only the second "K1" is merged away.
        QTest::newRow("keys as stored, repeats merged")
            << QVariant(QStringList { "K1", "k1", "K1", "#sala_ana_x_5" }) << QStringList { "K1", "k1", "#sala_ana_x_5" };
        QTest::newRow("one key stored as text") << QVariant(QStringLiteral("k")) << QStringList { "k" };
        // A number is not turned into the text "7"; it counts as no favourites.
        QTest::newRow("wrong type: number") << QVariant(7) << QStringList {};
        QTest::newRow("wrong type: bool") << QVariant(true) << QStringList {};
    }

    void favoriteMessagesLoad()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ScopeFixture f;
        put(f.prefs, FavoriteMessagesNotifier::kKey, value);
        FavoriteMessagesNotifier& fav = f.scope->read(favoriteMessagesProvider);
        f.clock.advance(0);
        QCOMPARE(fav.state(), expected);
        QCOMPARE(stored(f.prefs, FavoriteMessagesNotifier::kKey), value); // a load never writes
    }

    void favoriteMessagesToggleAndRoundTrip()
    {
        ScopeFixture f;
        // An entry from an earlier run, there to show that toggles add to the loaded list and do
        // not replace it.
        f.prefs.setStringList(FavoriteMessagesNotifier::kKey, { "viejo" });
        FavoriteMessagesNotifier& fav = f.scope->read(favoriteMessagesProvider);
        f.clock.advance(0);

        const IRCMessage withId("ana", "#sala", "hola", 1000, { .messageId = QStringLiteral("m1") });
        // Has no id, so it is kept under the composed key "#sala_bob_a_b_1234".
        const IRCMessage plain = msg("bob", "#sala", "a_b", 1234);
        fav.toggleFavorite(withId);
        fav.toggleFavorite(plain);
        QCOMPARE(fav.state(), (QStringList { "viejo", "m1", "#sala_bob_a_b_1234" }));
        // The store must follow the state after each change, in the same order.
        QCOMPARE(stored(f.prefs, FavoriteMessagesNotifier::kKey), QVariant(fav.state()));

        // The same id with another text is the same favourite.
        fav.toggleFavorite(withId.copyWith({ .message = QStringLiteral("editado") }));
        // The edited copy keeps the id "m1", so the toggle finds the existing favourite and
        // removes it; nothing is added for the new text.
        QCOMPARE(fav.state(), (QStringList { "viejo", "#sala_bob_a_b_1234" }));

        Restart next(f);
        FavoriteMessagesNotifier& again = next.scope->read(favoriteMessagesProvider);
        f.clock.advance(0);
        QCOMPARE(again.state(), fav.state());
    }

    // --- local pins --------------------------------------------------------------

    void pinnedLoad_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        // The time expected for pins whose "ts" is missing or null, written as summary() prints
        // it.
        const QString now = QString::number(kNow);

        QTest::newRow("absent") << QVariant() << QStringList {};
        QTest::newRow("empty text") << QVariant(QString()) << QStringList {};
        QTest::newRow("all five members")
            << QVariant("{\"#sala\":[{\"nick\":\"ana\",\"channel\":\"#Sala\",\"message\":\"hola\",\"ts\":1600000000123,\"isSystem\":true}]}")
            << QStringList { "#sala (1)", "ana|#Sala|hola|1600000000123|1" };
        // An empty object is a valid pin: nick and text are empty, the channel is taken from the
        // map key, the time is the clock's and isSystem is false. The load does not lower-case the
        // key, unlike togglePinned().
        QTest::newRow("missing members take defaults, key as stored")
            << QVariant("{\"#Sala\":[{}]}") << QStringList { "#Sala (1)", "|#Sala||" + now + "|0" };
        QTest::newRow("null members like missing ones")
            << QVariant("{\"#a\":[{\"nick\":null,\"channel\":null,\"message\":null,\"ts\":null,\"isSystem\":null}]}")
            << QStringList { "#a (1)", "|#a||" + now + "|0" };
        // Pins stay in the order of the array and are not sorted by time: "n2" at 2 comes before
        // "n1" at 1. The empty array still gives its channel a place, "#b (0)".
        QTest::newRow("array order kept, unknown members ignored, empty channel kept")
            << QVariant("{\"#a\":[{\"nick\":\"n2\",\"ts\":2,\"x\":[1]},{\"nick\":\"n1\",\"ts\":1}],\"#b\":[]}")
            << QStringList { "#a (2)", "n2|#a||2|0", "n1|#a||1|0", "#b (0)" };
        // One field of a wrong type discards everything, including the valid pin under "#a". The
        // following rows apply the same all-or-nothing rule to other damage.
        QTest::newRow("number where a text is expected: no pins at all")
            << QVariant("{\"#a\":[{\"nick\":\"x\"}],\"#b\":[{\"nick\":5}]}") << QStringList {};
        QTest::newRow("bad JSON") << QVariant("{\"#a\":[") << QStringList {};
        QTest::newRow("top level not an object") << QVariant("[]") << QStringList {};
        QTest::newRow("channel value not an array") << QVariant("{\"#a\":{}}") << QStringList {};
        QTest::newRow("pin not an object") << QVariant("{\"#a\":[1]}") << QStringList {};
        // A time must be a whole number; 1.5 is refused and not rounded.
        QTest::newRow("ts with a fraction") << QVariant("{\"#a\":[{\"ts\":1.5}]}") << QStringList {};
        QTest::newRow("ts as text") << QVariant("{\"#a\":[{\"ts\":\"123\"}]}") << QStringList {};
        // 1e19 is a whole number but lies beyond the largest qint64, about 9.22e18.
        QTest::newRow("ts out of range") << QVariant("{\"#a\":[{\"ts\":1e19}]}") << QStringList {};
        QTest::newRow("isSystem as text") << QVariant("{\"#a\":[{\"isSystem\":\"true\"}]}") << QStringList {};
        // Only a single text is parsed. A list is refused, and its parts are not joined into "{}".
        QTest::newRow("stored as a list") << QVariant(QStringList { "{", "}" }) << QStringList {};
    }

    void pinnedLoad()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ScopeFixture f;
        put(f.prefs, PinnedMessagesNotifier::kKey, value);
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);
        QCOMPARE(summary(pins.state()), expected);
        // Even an unreadable value is left in the store by a load, so nothing is lost just by
        // starting the application.
        QCOMPARE(stored(f.prefs, PinnedMessagesNotifier::kKey), value);
    }

    void pinnedStoredFormAndRoundTrip()
    {
        ScopeFixture f;
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);

        // Every other field of the message is left out of the stored form.
        const IRCMessage m("ana", "#Sala", "hola \"amigos\"\nadiós", 1600000000123,
                           { .isSystem = true, .messageId = QStringLiteral("m1"), .isPinned = true });
        pins.togglePinned(m);
        // The map key is lower-cased, while the pin inside keeps "#Sala" as it was written.
        QCOMPARE(pins.state().keys(), QStringList { "#sala" });
        // The text is compared exactly, so the compact layout and the order nick, channel,
        // message, ts, isSystem are part of the format. Quotes and the line break are escaped,
        // while "ó" stays a plain UTF-8 character.
        const QString expected = QString::fromUtf8("{\"#sala\":[{\"nick\":\"ana\",\"channel\":\"#Sala\","
                                                   "\"message\":\"hola \\\"amigos\\\"\\nadiós\","
                                                   "\"ts\":1600000000123,\"isSystem\":true}]}");
        QCOMPARE(f.prefs.getString(PinnedMessagesNotifier::kKey).value_or(QString()), expected);

        Restart next(f);
        PinnedMessagesNotifier& again = next.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);
        QCOMPARE(summary(again.state()), summary(pins.state()));
        // The id was not stored, so it comes back empty. summary() does not print ids and would
        // not show this.
        QCOMPARE(again.state().value("#sala").first().messageId(), std::nullopt);
    }

    void pinnedNewestFirstAtMostFive()
    {
        ScopeFixture f;
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);
        // Each new pin goes to the front. The sixth exceeds the limit of five and pushes out the
        // oldest, "m1".
        for (int i = 1; i <= 6; ++i)
            pins.togglePinned(msg("ana", "#sala", QStringLiteral("m%1").arg(i), i));
        // The limit applies to each channel by itself, so a pin elsewhere neither counts towards
        // "#sala" nor removes anything from it.
        pins.togglePinned(msg("bob", "#otra", "x", 9));

        QStringList texts;
        for (const IRCMessage& m : pins.state().value("#sala"))
            texts << m.message();
        QCOMPARE(texts, (QStringList { "m6", "m5", "m4", "m3", "m2" }));
        QCOMPARE(pins.state().value("#otra").size(), 1);
    }

    // Which second toggle removes the first pin: nick exact, channel in any
    // case, text and time equal; other fields do not matter.
    void pinnedSameMessageRule_data()
    {
        QTest::addColumn<IRCMessage>("second");
        QTest::addColumn<int>("pinsAfter");
        QTest::newRow("same") << msg("ana", "#Sala", "hola", 10) << 0;
        QTest::newRow("channel in other case") << msg("ana", "#SALA", "hola", 10) << 0;
        // An id does not decide here, unlike in keyFor(): the messages match on nick, channel,
        // text and time although only one has an id.
        QTest::newRow("other fields differ")
            << IRCMessage("ana", "#sala", "hola", 10, { .isSystem = true, .messageId = QStringLiteral("z") }) << 0;
        // Two pins remain because a second message that does not match is added next to the first.
        QTest::newRow("nick in other case") << msg("ANA", "#sala", "hola", 10) << 2;
        QTest::newRow("other text") << msg("ana", "#sala", "Hola", 10) << 2;
        QTest::newRow("other time") << msg("ana", "#sala", "hola", 11) << 2;
    }

    void pinnedSameMessageRule()
    {
        QFETCH(IRCMessage, second);
        QFETCH(int, pinsAfter);
        ScopeFixture f;
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);
        // The first toggle pins this message; the second either removes it, leaving 0, or adds
        // another, leaving 2.
        pins.togglePinned(msg("ana", "#sala", "hola", 10));
        pins.togglePinned(second);
        QCOMPARE(pins.state().value("#sala").size(), pinsAfter);
        // Holds in every row: the channel stays in the map when its list is empty, and "#SALA"
        // does not get a key of its own.
        QCOMPARE(pins.state().size(), 1);
    }

    void pinnedLastRemovedLeavesEmptyChannel()
    {
        ScopeFixture f;
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        f.clock.advance(0);
        // A copy of the empty map, taken to compare against once the entry has changed.
        const PinnedMessages before = pins.state();
        pins.togglePinned(msg("ana", "#Sala", "hola", 10));
        pins.togglePinned(msg("ana", "#sala", "hola", 10));
        QVERIFY(before.isEmpty()); // the old map is never changed in place
        // Removing the last pin empties the list but keeps the channel, and it is also saved that
        // way, as "[]".
        QVERIFY(pins.state().contains("#sala"));
        QVERIFY(pins.state().value("#sala").isEmpty());
        const QString expected = QString::fromUtf8("{\"#sala\":[]}");
        QCOMPARE(f.prefs.getString(PinnedMessagesNotifier::kKey).value_or(QString()), expected);
    }

    // --- archived private conversations ------------------------------------------

    void archivedLoad_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("absent") << QVariant() << QStringList {};
        // Merging happens after lower-casing, so "Ana" and "ANA" become one entry.
        QTest::newRow("lower-cased, repeats merged") << QVariant(QStringList { "Ana", "ANA", "bob" })
                                                     << QStringList { "ana", "bob" };
        QTest::newRow("one nick stored as text") << QVariant(QStringLiteral("Ana")) << QStringList { "ana" };
        QTest::newRow("wrong type") << QVariant(42) << QStringList {};
    }

    void archivedLoad()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ScopeFixture f;
        put(f.prefs, ArchivedPrivatesNotifier::kKey, value);
        ArchivedPrivatesNotifier& archived = f.scope->read(archivedPrivatesProvider);
        f.clock.advance(0);
        QCOMPARE(archived.state(), expected);
        // The lower-cased and merged list exists only in memory; the load does not write it back.
        QCOMPARE(stored(f.prefs, ArchivedPrivatesNotifier::kKey), value);
    }

    void archivedOperations()
    {
        ScopeFixture f;
        ArchivedPrivatesNotifier& archived = f.scope->read(archivedPrivatesProvider);
        f.clock.advance(0);
        QSignalSpy spy(&archived, &NotifierBase::changed);

        // toggle() archives a nick that is not in the list and takes out one that is; archive()
        // and unarchive() each work in one direction only.
        archived.toggle("Ana");
        archived.archive("Bob");
        QCOMPARE(archived.state(), (QStringList { "ana", "bob" }));
        QCOMPARE(stored(f.prefs, ArchivedPrivatesNotifier::kKey), QVariant(QStringList { "ana", "bob" }));
        // Finds "ana" whatever the letter case and removes it, the third change the spy sees.
        archived.toggle("ANA");
        QCOMPARE(archived.state(), QStringList { "bob" });
        QCOMPARE(stored(f.prefs, ArchivedPrivatesNotifier::kKey), QVariant(QStringList { "bob" }));
        QCOMPARE(spy.count(), 3);

        // One direction only: nothing changes and nothing is written.
        f.prefs.setString(ArchivedPrivatesNotifier::kKey, "marca");
        // "marca" is a marker in the store that any save would overwrite. "BOB" is archived
        // already and "carla" never was, so both calls must leave the marker alone.
        archived.archive("BOB");
        archived.unarchive("carla");
        QCOMPARE(spy.count(), 3);
        QCOMPARE(stored(f.prefs, ArchivedPrivatesNotifier::kKey), QVariant("marca"));

        // A real change saves again and so replaces the marker, with an empty list and not a
        // missing key.
        archived.unarchive("Bob");
        QVERIFY(archived.state().isEmpty());
        QCOMPARE(stored(f.prefs, ArchivedPrivatesNotifier::kKey), QVariant(QStringList {}));
    }

    // --- recents -----------------------------------------------------------------

    void recentsExclusionsLoad_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected"); // after addRecent("#Sala"), addRecent("bob")
        // The newest comes first, and unlike favourites the names keep the letter case in which
        // they were given.
        QTest::newRow("absent") << QVariant() << QStringList { "bob", "#Sala" };
        QTest::newRow("excluded in capitals") << QVariant(QStringList { "#SALA" }) << QStringList { "bob" };
        // The exclusion "BOB" also blocks "bob"; a single text counts as a list of one name here
        // too.
        QTest::newRow("one name stored as text") << QVariant(QStringLiteral("BOB")) << QStringList { "#Sala" };
        QTest::newRow("wrong type") << QVariant(5) << QStringList { "bob", "#Sala" };
    }

    void recentsExclusionsLoad()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        ScopeFixture f;
        put(f.prefs, RecentChannelsNotifier::kExcludedKey, value);
        RecentChannelsNotifier& recents = f.scope->read(recentChannelsProvider);
        f.clock.advance(0);
        recents.addRecent("#Sala");
        recents.addRecent("bob");
        QCOMPARE(recents.state(), expected);
        // The exclusions are the only key this entry may leave in the store, so there is one key
        // if the test put it there and none otherwise.
        QCOMPARE(f.prefs.keys().size(), value.isValid() ? 1 : 0); // the list itself is never stored
        QCOMPARE(stored(f.prefs, RecentChannelsNotifier::kExcludedKey), value);
    }

    void recentsOrderAndLimit()
    {
        ScopeFixture f;
        RecentChannelsNotifier& recents = f.scope->read(recentChannelsProvider);
        f.clock.advance(0);
        QSignalSpy spy(&recents, &NotifierBase::changed);

        recents.addRecent("#a");
        recents.addRecent("#b");
        recents.addRecent("#B"); // already first: nothing, not even its new letter case
        QCOMPARE(recents.state(), (QStringList { "#b", "#a" }));
        QCOMPARE(spy.count(), 2);
        recents.addRecent("#A"); // further down: moved to the front as given now
        QCOMPARE(recents.state(), (QStringList { "#A", "#b" }));

        // Twenty new names on top of "#A" and "#b" exceed the limit, so the two oldest drop off
        // the end.
        for (int i = 0; i < 20; ++i)
            recents.addRecent(QStringLiteral("#c%1").arg(i));
        QCOMPARE(recents.state().size(), RecentChannelsNotifier::kMaxRecents);
        QCOMPARE(recents.state().first(), "#c19");
        // "#c0" to "#c19" are exactly twenty names and all of them remain, so the limit checked
        // above has to be 20.
        QCOMPARE(recents.state().last(), "#c0");
        QVERIFY(!recents.state().contains("#b"));
    }

    void recentsRemovedNeverComeBack()
    {
        ScopeFixture f;
        RecentChannelsNotifier& recents = f.scope->read(recentChannelsProvider);
        f.clock.advance(0);
        recents.addRecent("#a");
        recents.addRecent("Bob");
        recents.addRecent("#c");

        // The name is matched in any letter case and remembered lower-cased, so "BOB" removes
        // "Bob" and stores "bob".
        recents.removeRecent("BOB");
        QCOMPARE(recents.state(), (QStringList { "#c", "#a" }));
        QCOMPARE(stored(f.prefs, RecentChannelsNotifier::kExcludedKey), QVariant(QStringList { "bob" }));
        // An excluded name is turned away without a change to the list; adding it again does not
        // lift the exclusion.
        recents.addRecent("bob");
        QCOMPARE(recents.state(), (QStringList { "#c", "#a" }));

        Restart next(f);
        RecentChannelsNotifier& again = next.scope->read(recentChannelsProvider);
        f.clock.advance(0);
        QVERIFY(again.state().isEmpty()); // the list starts empty on every run
        // The exclusion does survive the restart, in any letter case. "#a" was never removed, so
        // it is accepted.
        again.addRecent("BoB");
        again.addRecent("#a");
        QCOMPARE(again.state(), QStringList { "#a" });
    }

    void recentsRemoveBeforeLoadKeepsStoredExclusions()
    {
        ScopeFixture f;
        f.prefs.setStringList(RecentChannelsNotifier::kExcludedKey, { "#x" });
        RecentChannelsNotifier& recents = f.scope->read(recentChannelsProvider);
        // The load is still pending, yet the stored "#x" must already count, or an excluded name
        // would slip in at this point.
        recents.addRecent("#X");
        QVERIFY(recents.state().isEmpty());
        // "#y" is not in the list, but removing it still records the exclusion. It has to be
        // appended to the stored "#x"; saving the new name alone would lose the old one.
        recents.removeRecent("#y");
        QCOMPARE(stored(f.prefs, RecentChannelsNotifier::kExcludedKey), QVariant(QStringList { "#x", "#y" }));
        // The pending load finishes after the removal, and the entry must go on accepting names
        // that are not excluded.
        f.clock.advance(1);
        recents.addRecent("#z");
        QCOMPARE(recents.state(), QStringList { "#z" });
    }

    // --- all together -------------------------------------------------------------

    // Damaged or foreign values leave every entry at its default, are not
    // overwritten by a load and do not disturb any other key.
    void damagedStoreHurtsNothing()
    {
        ScopeFixture f;
        // Gives every list key a value of a type or content its entry cannot use, plus one login
        // key that belongs to none of them and acts as a witness.
        const QList<QPair<QString, QVariant>> values {
            { FavoritesNotifier::kKey, QVariant(3.5) },
            { FavoritesNotifier::kExcludedKey, QVariant(QVariantMap { { "a", 1 } }) },
            { FavoriteMessagesNotifier::kKey, QVariant(true) },
            { PinnedMessagesNotifier::kKey, QVariant(QStringLiteral("\xff{{{")) },
            { ArchivedPrivatesNotifier::kKey, QVariant(42) },
            { RecentChannelsNotifier::kExcludedKey, QVariant(QByteArray("\xff\x00", 2)) },
            { QStringLiteral("login_last_nick"), QVariant(QStringLiteral("ana")) },
        };
        for (const auto& [key, value] : values)
            f.prefs.setValue(key, value);

        // All five entries are read before the clock moves, so their loads are pending together
        // and the single advance below finishes them all.
        FavoritesNotifier& fav = f.scope->read(favoritesProvider);
        FavoriteMessagesNotifier& favMsgs = f.scope->read(favoriteMessagesProvider);
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        ArchivedPrivatesNotifier& archived = f.scope->read(archivedPrivatesProvider);
        RecentChannelsNotifier& recents = f.scope->read(recentChannelsProvider);
        f.clock.advance(0);

        // An unusable value still counts as a finished load; an entry must not wait for good data.
        QVERIFY(fav.isLoaded() && favMsgs.isLoaded() && pins.isLoaded() && archived.isLoaded() && recents.isLoaded());
        QVERIFY(fav.state().isEmpty());
        QVERIFY(favMsgs.state().isEmpty());
        QVERIFY(pins.state().isEmpty());
        QVERIFY(archived.state().isEmpty());
        QVERIFY(recents.state().isEmpty());
        // Compares every key with what was put in, which shows that no load repaired, removed or
        // overwrote anything, its own key included.
        for (const auto& [key, value] : values)
            QCOMPARE(stored(f.prefs, key), value);

        // Each entry still works and replaces its own damaged key.
        fav.toggleFavorite("#a");
        // The damaged text is simply replaced by a new map holding only this pin.
        pins.togglePinned(msg("ana", "#a", "x", 1));
        recents.addRecent("#a");
        QCOMPARE(stored(f.prefs, FavoritesNotifier::kKey), QVariant(QStringList { "#a" }));
        // isSystem is written even when it is false, so a stored pin always has all five members.
        const QString pinsJson = QString::fromUtf8("{\"#a\":[{\"nick\":\"ana\",\"channel\":\"#a\",\"message\":\"x\",\"ts\":1,\"isSystem\":false}]}");
        QCOMPARE(f.prefs.getString(PinnedMessagesNotifier::kKey).value_or(QString()), pinsJson);
        // The unusable exclusions block nothing, so "#a" is accepted.
        QCOMPARE(recents.state(), QStringList { "#a" });
        QCOMPARE(stored(f.prefs, "login_last_nick"), QVariant("ana"));
    }
};

// As in any test whose Q_OBJECT class is declared in a .cpp file, the .moc file has to be included
// at the end.
WL_TEST_GUILESS_MAIN(TstConversationListProviders)
#include "tst_conversation_list_providers.moc"
