// The composer and display preference entries: what each reads back from
// the store (missing, stored, odd and malformed values), the one-time send
// delay reset, the built-in channel backgrounds, the operations and what
// they write, and the translation cache.

#include "config/deployment_settings.h"
#include "models/radio_names.h"
#include "providers/composer_preference_providers.h"
#include "scope_fixture.h"
#include "services/irc/irc_service.h"
#include "services/translation_service.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// Runs each preference notifier against an in-memory fixture and checks both the state it shows
// and the exact contents it leaves in the store. The usual path is: fill the store, read a
// provider so that its notifier is created, advance the fixture clock so that the pending load
// runs, then compare. The table-driven tests name an entry as text, and stateOf turns that name
// into the right provider. restart builds a second scope over the same stores to prove that what
// was written reads back. The translation cache is driven through a scripted service whose
// callbacks the test calls itself.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Copies the map into a QVariantMap so that it can travel in a QVariant test column. QVariantMap
// is ordered by key, so two results compare equal whatever order the source iterates in.
QVariantMap toVariantMap(const TextMap& map)
{
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Builds the exact text expected in the store, so comparisons with it are byte for byte: compact
// form, no spaces, keys in QJsonObject's sorted order. For example, aliases "saludo" and "j" give
// "j" first, whatever order the test lists them in.
QString jsonText(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Adds the two fixed channel images to a copy of the map. insert replaces an existing value, so a
// user image already under one of those two names is lost, which is the same result the tests
// expect from a load.
QVariantMap withBuiltInBackgrounds(QVariantMap map)
{
    map.insert(radio::kChannel, ChannelBackgroundNotifier::radioChannelImage());
    map.insert(ChannelBackgroundNotifier::kMainChannel, ChannelBackgroundNotifier::mainChannelImage());
    return map;
}

// Gives the set a fixed order so it can be compared with a literal list. The sort is by character
// code, so capitals come first: "#Sala" stands before "#b".
QStringList sorted(const TextSet& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// The state of a stored entry as a plain value, read by its token name.
QVariant stateOf(ProviderScope& scope, const QString& entry)
{
    // Reading a provider also creates its notifier on the first call and so queues its load.
    // Several tests call this function for that effect alone and drop the result. Maps and sets
    // are turned into plain variant types here so that one QCOMPARE serves all entries.
    if (entry == QLatin1String("commandAliases"))
        return toVariantMap(scope.read(commandAliasesProvider).state());
    if (entry == QLatin1String("quickReplies"))
        return scope.read(quickRepliesProvider).state();
    if (entry == QLatin1String("useNoticeForPrivate"))
        return scope.read(useNoticeForPrivateProvider).state();
    if (entry == QLatin1String("ignoreAllPrivates"))
        return scope.read(ignoreAllPrivatesProvider).state();
    if (entry == QLatin1String("chatFontSize"))
        return scope.read(chatFontSizeProvider).state();
    if (entry == QLatin1String("reduceMotion"))
        return scope.read(reduceMotionProvider).state();
    if (entry == QLatin1String("simpleMode"))
        return scope.read(simpleModeProvider).state();
    if (entry == QLatin1String("messageSendDelay"))
        return scope.read(messageSendDelayProvider).state();
    if (entry == QLatin1String("channelBackground"))
        return toVariantMap(scope.read(channelBackgroundProvider).state());
    if (entry == QLatin1String("userIcons"))
        return toVariantMap(scope.read(userIconsProvider).state());
    if (entry == QLatin1String("translationEnabledChannels"))
        return sorted(scope.read(translationEnabledChannelsProvider).state());
    // Aborts the whole run, so a mistyped entry name in a data row cannot pass as an empty state.
    qFatal("unknown entry %s", qPrintable(entry));
}

// Each name here needs a matching branch in stateOf, or the test that walks this list ends in
// qFatal.
const QStringList kStoredEntries {
    "commandAliases",
    "quickReplies",
    "useNoticeForPrivate",
    "ignoreAllPrivates",
    "chatFontSize",
    "reduceMotion",
    "simpleMode",
    "messageSendDelay",
    "channelBackground",
    "userIcons",
    "translationEnabledChannels",
};

// Takes a full snapshot rather than single keys, so that comparing two snapshots also catches a
// key that was written or removed unexpectedly. The dereference relies on each key coming from
// keys() of the same store, so a value must exist.
QVariantMap storeContents(const PreferenceStore& prefs)
{
    QVariantMap out;
    for (const QString& key : prefs.keys())
        out.insert(key, *prefs.value(key));
    return out;
}

// Ends the scope and starts a new one over the same stores, as a restart does.
void restart(ScopeFixture& f)
{
    // The old scope is destroyed before the new one is built. With the assignment alone, the new
    // scope would be constructed while the old one still lived, and both would work on the same
    // stores for a moment. References to notifiers taken before this call are dangling afterwards
    // and must be read again.
    f.scope.reset();
    f.scope = std::make_unique<ProviderScope>(f.prefs, f.secrets, f.clock);
    // The chat history is attached to a scope, not to the stores, so a new scope needs it set
    // again.
    f.scope->setChatHistory(&f.history);
}

// A translation backend whose answers the test gives by hand.
class ScriptedTranslationService final : public TranslationService {
public:
    // One call as it arrived, with both callbacks kept so that the test can answer it later, in
    // any order, or leave it open.
    struct Request {
        QString text;
        Result done;
        Failure failed;
    };

    void translateToSpanish(const QString& text, Result done, Failure failed) override
    {
        // Nothing is answered here, so the text stays in flight until the test calls done or
        // failed on the stored request. That is what lets a test place a second call between the
        // question and the answer.
        requests.push_back({ text, std::move(done), std::move(failed) });
    }
    void clearCache() override { ++clearCount; }

    std::vector<Request> requests;
    int clearCount = 0;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" fills the
// table for it. The test slot is called once per row, and each call builds its own ScopeFixture,
// so no stored value passes from one row or test to the next.
class TstComposerPreferenceProviders : public QObject {
    Q_OBJECT

private slots:
    void entriesShowDefaultsUntilLoaded()
    {
        // The values are stored before the first read, and still the first read must show
        // defaults: reading only queues the load, and the clock has to move before it runs.
        ScopeFixture f;
        f.prefs.setBool(UseNoticeForPrivateNotifier::kKey, true);
        f.prefs.setInt(ChatFontSizeNotifier::kKey, 3);
        // Before the load runs, each entry shows its default.
        QCOMPARE(f.scope->read(useNoticeForPrivateProvider).state(), false);
        // The store holds 3, so seeing the default step 1 here proves the read did not load on the
        // spot.
        QCOMPARE(f.scope->read(chatFontSizeProvider).state(), 1);
        // This default comes from the platform the test runs on, so it is compared with the
        // function's own answer and not with a fixed value.
        QCOMPARE(f.scope->read(reduceMotionProvider).state(), ReduceMotionNotifier::platformReduceMotion());
        QCOMPARE(f.scope->read(messageSendDelayProvider).state(), 0);
        QVERIFY(f.scope->read(channelBackgroundProvider).state().isEmpty());
        QVERIFY(!f.scope->read(useNoticeForPrivateProvider).isLoaded());

        // The load is due without delay, so advancing by zero is enough to run it.
        f.clock.advance(0);
        QCOMPARE(f.scope->read(useNoticeForPrivateProvider).state(), true);
        QCOMPARE(f.scope->read(chatFontSizeProvider).state(), 3);

        // Nothing is stored for the emoji entry, so it shows the default configuration.
        QCOMPARE(f.scope->read(emojiConfigProvider).state(), EmojiConfig::defaultConfig());

        // Memory-only entries.
        QVERIFY(f.scope->read(translationCacheProvider).state().isEmpty());
        const FeatureConfig features = f.scope->read(featureConfigProvider).state();
        QVERIFY(features.radioEnabled() && features.videoCallsEnabled() && features.channelPanelEnabled()
                && features.sidebarEnabled());
        for (bool on : features.unreadSwitches())
            QVERIFY(on);
        // Compares addresses, not values: both reads must give the one shared service instance.
        QCOMPARE(&f.scope->read(translationServiceProvider), &f.scope->read(translationServiceProvider));
    }

    // Each row: what the store holds before the start, the state the entry
    // loads, and the keys the load must have written (an invalid value: the
    // key must be gone). Nothing else in the store may change.
    void storedFormsLoad_data()
    {
        // The entry name picks the provider in stateOf. The expected column is a QVariant because
        // the entries' states differ in type: maps, lists, bools and ints.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QVariantMap>("written");

        const QString aliases = CommandAliasesNotifier::kKey;
        QTest::newRow("aliases missing") << "commandAliases" << QVariantMap {} << QVariant(QVariantMap {}) << QVariantMap {};
        // The names are folded in the loaded state only. The written column is empty, so the
        // stored text must keep "Saludo" with its capital.
        QTest::newRow("aliases stored, names lower-cased")
            << "commandAliases" << QVariantMap { { aliases, "{\"Saludo\":\"/me saluda a $1\",\"bye\":\"/quit adiós\"}" } }
            << QVariant(QVariantMap { { "saludo", "/me saluda a $1" }, { "bye", "/quit adiós" } }) << QVariantMap {};
        QTest::newRow("aliases empty text") << "commandAliases" << QVariantMap { { aliases, "" } }
                                            << QVariant(QVariantMap {}) << QVariantMap {};
        QTest::newRow("aliases bad json") << "commandAliases" << QVariantMap { { aliases, "{\"a\": " } }
                                          << QVariant(QVariantMap {}) << QVariantMap {};
        QTest::newRow("aliases array") << "commandAliases" << QVariantMap { { aliases, "[\"a\"]" } }
                                       << QVariant(QVariantMap {}) << QVariantMap {};
        // One value that is not text rejects the whole map: "a" has a valid alias, but it is
        // dropped along with "b", and the state is empty.
        QTest::newRow("aliases value not text") << "commandAliases" << QVariantMap { { aliases, "{\"a\":\"x\",\"b\":2}" } }
                                                << QVariant(QVariantMap {}) << QVariantMap {};
        QTest::newRow("aliases wrong type") << "commandAliases" << QVariantMap { { aliases, 42 } }
                                            << QVariant(QVariantMap {}) << QVariantMap {};

        const QString replies = QuickRepliesNotifier::kKey;
        QTest::newRow("replies missing") << "quickReplies" << QVariantMap {} << QVariant(QStringList {}) << QVariantMap {};
        // Order and repeats are part of the value: "vuelvo" appears twice and must stay twice.
        QTest::newRow("replies stored in order")
            << "quickReplies" << QVariantMap { { replies, QStringList { "vuelvo", "hola", "vuelvo" } } }
            << QVariant(QStringList { "vuelvo", "hola", "vuelvo" }) << QVariantMap {};
        // The INI format of QSettings gives a list of one item back as plain text, so a lone text
        // has to count as a one-item list.
        QTest::newRow("replies one text (ini form)") << "quickReplies" << QVariantMap { { replies, "hola" } }
                                                     << QVariant(QStringList { "hola" }) << QVariantMap {};
        QTest::newRow("replies wrong type") << "quickReplies" << QVariantMap { { replies, 3 } }
                                            << QVariant(QStringList {}) << QVariantMap {};

        const QString notice = UseNoticeForPrivateNotifier::kKey;
        QTest::newRow("notice missing") << "useNoticeForPrivate" << QVariantMap {} << QVariant(false) << QVariantMap {};
        QTest::newRow("notice true") << "useNoticeForPrivate" << QVariantMap { { notice, true } } << QVariant(true)
                                     << QVariantMap {};
        // INI files hold text only, so the word "true" must read as the bool true.
        QTest::newRow("notice ini text") << "useNoticeForPrivate" << QVariantMap { { notice, "true" } } << QVariant(true)
                                         << QVariantMap {};
        // A word that is not a bool gives the default false, and the odd value stays in the store.
        QTest::newRow("notice odd word") << "useNoticeForPrivate" << QVariantMap { { notice, "sí" } } << QVariant(false)
                                         << QVariantMap {};
        // A number is not converted: 1 does not switch the entry on.
        QTest::newRow("notice number") << "useNoticeForPrivate" << QVariantMap { { notice, 1 } } << QVariant(false)
                                       << QVariantMap {};

        const QString ignore = IgnoreAllPrivatesNotifier::kKey;
        QTest::newRow("ignore missing") << "ignoreAllPrivates" << QVariantMap {} << QVariant(false) << QVariantMap {};
        QTest::newRow("ignore true") << "ignoreAllPrivates" << QVariantMap { { ignore, true } } << QVariant(true)
                                     << QVariantMap {};
        // Letter case matters: "TRUE" is not taken as true, unlike the lower-case text in the
        // notice rows.
        QTest::newRow("ignore odd word") << "ignoreAllPrivates" << QVariantMap { { ignore, "TRUE" } } << QVariant(false)
                                         << QVariantMap {};

        const QString font = ChatFontSizeNotifier::kKey;
        QTest::newRow("font missing") << "chatFontSize" << QVariantMap {} << QVariant(1) << QVariantMap {};
        QTest::newRow("font 3") << "chatFontSize" << QVariantMap { { font, 3 } } << QVariant(3) << QVariantMap {};
        // The load does not clamp. The state keeps 7 although setFontSize would refuse it, and
        // textScaleFor brings it into range when the scale is asked for.
        QTest::newRow("font 7 kept") << "chatFontSize" << QVariantMap { { font, 7 } } << QVariant(7) << QVariantMap {};
        QTest::newRow("font -1 kept") << "chatFontSize" << QVariantMap { { font, -1 } } << QVariant(-1) << QVariantMap {};
        QTest::newRow("font ini text") << "chatFontSize" << QVariantMap { { font, "2" } } << QVariant(2) << QVariantMap {};
        QTest::newRow("font odd word") << "chatFontSize" << QVariantMap { { font, "grande" } } << QVariant(1)
                                       << QVariantMap {};
        QTest::newRow("font bool") << "chatFontSize" << QVariantMap { { font, true } } << QVariant(1) << QVariantMap {};
        // 2^40 does not fit an int. Cutting it to its low 32 bits would give 0, so the expected 1
        // shows that the default is used in place of a truncated number.
        QTest::newRow("font beyond int") << "chatFontSize" << QVariantMap { { font, qint64(1) << 40 } } << QVariant(1)
                                         << QVariantMap {};

        const QString motion = ReduceMotionNotifier::kKey;
        QTest::newRow("motion missing") << "reduceMotion" << QVariantMap {}
                                        << QVariant(ReduceMotionNotifier::platformReduceMotion()) << QVariantMap {};
        QTest::newRow("motion true") << "reduceMotion" << QVariantMap { { motion, true } } << QVariant(true)
                                     << QVariantMap {};
        // A list holding "true" is not unwrapped into a bool, so the entry falls back to the
        // platform's answer, as with a missing value.
        QTest::newRow("motion list") << "reduceMotion" << QVariantMap { { motion, QStringList { "true" } } }
                                     << QVariant(ReduceMotionNotifier::platformReduceMotion()) << QVariantMap {};

        const QString simple = SimpleModeNotifier::kKey;
        QTest::newRow("simple missing") << "simpleMode" << QVariantMap {} << QVariant(false) << QVariantMap {};
        QTest::newRow("simple true") << "simpleMode" << QVariantMap { { simple, true } } << QVariant(true)
                                     << QVariantMap {};
        QTest::newRow("simple odd word") << "simpleMode" << QVariantMap { { simple, "on" } } << QVariant(false)
                                         << QVariantMap {};

        const QString delay = MessageSendDelayNotifier::kKey;
        const QString migrated = MessageSendDelayNotifier::kMigratedKey;
        // With no stored delay there is nothing to reset, so neither the delay nor the flag is
        // written.
        QTest::newRow("delay missing") << "messageSendDelay" << QVariantMap {} << QVariant(0) << QVariantMap {};
        // Only a stored 10 triggers the reset. 5 loads as it is and the flag stays unset.
        QTest::newRow("delay 5") << "messageSendDelay" << QVariantMap { { delay, 5 } } << QVariant(5) << QVariantMap {};
        // The reset writes two keys together: the delay becomes 0 and the flag becomes true.
        // Without the flag, the next start would reset a 10 chosen later.
        QTest::newRow("delay 10 reset once") << "messageSendDelay" << QVariantMap { { delay, 10 } } << QVariant(0)
                                             << QVariantMap { { delay, 0 }, { migrated, true } };
        // A flag that is present but false counts as not yet reset, so 10 still becomes 0 and the
        // flag is overwritten with true.
        QTest::newRow("delay 10 flag false") << "messageSendDelay" << QVariantMap { { delay, 10 }, { migrated, false } }
                                             << QVariant(0) << QVariantMap { { delay, 0 }, { migrated, true } };
        // A flag that does not read as a bool is treated like a missing one: "yes" does not stop
        // the reset, and it is replaced by true.
        QTest::newRow("delay 10 flag odd") << "messageSendDelay" << QVariantMap { { delay, 10 }, { migrated, "yes" } }
                                           << QVariant(0) << QVariantMap { { delay, 0 }, { migrated, true } };
        // Once the flag is true, 10 is an ordinary value: it loads as 10 and nothing is written.
        QTest::newRow("delay 10 already reset")
            << "messageSendDelay" << QVariantMap { { delay, 10 }, { migrated, true } } << QVariant(10) << QVariantMap {};
        // Both values arrive as text here. The number and the flag must each be parsed, or the
        // reset would run a second time for a store kept in INI form.
        QTest::newRow("delay 10 already reset (ini)")
            << "messageSendDelay" << QVariantMap { { delay, "10" }, { migrated, "true" } } << QVariant(10)
            << QVariantMap {};
        QTest::newRow("delay odd word") << "messageSendDelay" << QVariantMap { { delay, "diez" } } << QVariant(0)
                                        << QVariantMap {};

        const QString backgrounds = ChannelBackgroundNotifier::kKey;
        const QVariantMap builtIns = withBuiltInBackgrounds({});
        // Loading has a side effect for this entry: with nothing stored, the built-in images are
        // not just shown but written to the store.
        QTest::newRow("backgrounds missing: built-ins written")
            << "channelBackground" << QVariantMap {} << QVariant(builtIns)
            << QVariantMap { { backgrounds, jsonText(builtIns) } };
        const QVariantMap userChoice = withBuiltInBackgrounds({ { "#sala", "https://img.example/sala.png" } });
        // The stored map has one user image under "#Sala". The load lower-cases the name, adds the
        // two built-ins and, as the map now differs, writes the merged text back.
        QTest::newRow("backgrounds stored, names lower-cased")
            << "channelBackground"
            << QVariantMap { { backgrounds, jsonText({ { "#Sala", "https://img.example/sala.png" } }) } }
            << QVariant(userChoice) << QVariantMap { { backgrounds, jsonText(userChoice) } };
        // The stored name matches the radio channel after lower-casing, so the built-in image
        // takes its place. The expected map holds the two built-ins and nothing of the user's
        // image.
        QTest::newRow("backgrounds user image on a built-in channel replaced")
            << "channelBackground"
            << QVariantMap { { backgrounds, jsonText({ { "#TessalyRadio", "https://img.example/mine.png" } }) } }
            << QVariant(builtIns) << QVariantMap { { backgrounds, jsonText(builtIns) } };
        // The leading space keeps the JSON equal in meaning but different as text. If the load
        // wrote the map again, the space would vanish and the store comparison would fail.
        const QString builtInsOnly = QStringLiteral(" ") + jsonText(builtIns); // not rewritten when nothing differs
        QTest::newRow("backgrounds already built-in") << "channelBackground"
                                                      << QVariantMap { { backgrounds, builtInsOnly } }
                                                      << QVariant(builtIns) << QVariantMap {};
        // A damaged text is handled differently from a missing one: the state is empty, without
        // the built-ins, and nothing is written, so the user's damaged text is not overwritten.
        QTest::newRow("backgrounds bad json") << "channelBackground" << QVariantMap { { backgrounds, "{{" } }
                                              << QVariant(QVariantMap {}) << QVariantMap {};
        QTest::newRow("backgrounds value not text")
            << "channelBackground" << QVariantMap { { backgrounds, "{\"#sala\":null}" } } << QVariant(QVariantMap {})
            << QVariantMap {};

        const QString icons = UserIconsNotifier::kKey;
        QTest::newRow("icons missing") << "userIcons" << QVariantMap {} << QVariant(QVariantMap {}) << QVariantMap {};
        // Unlike aliases and channel backgrounds, icon names keep their letter case on load: "Ana"
        // stays "Ana".
        QTest::newRow("icons names as stored")
            << "userIcons" << QVariantMap { { icons, "{\"Ana\":\"🐱\",\"bob\":\"asset:icons/star.png\"}" } }
            << QVariant(QVariantMap { { "Ana", "🐱" }, { "bob", "asset:icons/star.png" } }) << QVariantMap {};
        QTest::newRow("icons object value") << "userIcons" << QVariantMap { { icons, "{\"ana\":{\"x\":1}}" } }
                                            << QVariant(QVariantMap {}) << QVariantMap {};
        QTest::newRow("icons text not json") << "userIcons" << QVariantMap { { icons, "🐱" } }
                                             << QVariant(QVariantMap {}) << QVariantMap {};

        const QString translated = TranslationEnabledChannelsNotifier::kKey;
        QTest::newRow("translation missing") << "translationEnabledChannels" << QVariantMap {}
                                             << QVariant(QStringList {}) << QVariantMap {};
        // The state is a set, so the repeated "#b" counts once, while the store keeps both copies
        // because loading writes nothing. The names keep their case, which puts "#Sala" first in
        // the sorted result.
        QTest::newRow("translation names as stored")
            << "translationEnabledChannels" << QVariantMap { { translated, QStringList { "#Sala", "#b", "#b" } } }
            << QVariant(QStringList { "#Sala", "#b" }) << QVariantMap {};
        QTest::newRow("translation wrong type") << "translationEnabledChannels"
                                                << QVariantMap { { translated, 2.5 } } << QVariant(QStringList {})
                                                << QVariantMap {};
    }

    void storedFormsLoad()
    {
        QFETCH(QString, entry);
        QFETCH(QVariantMap, stored);
        QFETCH(QVariant, expected);
        QFETCH(QVariantMap, written);

        // The store must be filled before the first stateOf call, since that call creates the
        // notifier and queues the load.
        ScopeFixture f;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            f.prefs.setValue(it.key(), it.value());
        // Called to create the notifier, and the result is dropped. Without this call the clock
        // would advance with no load queued, and the comparison below would see the default.
        stateOf(*f.scope, entry);
        f.clock.advance(1);
        QCOMPARE(stateOf(*f.scope, entry), expected);

        // The expected store is the starting contents with the written keys laid over them.
        // Comparing the complete maps means that a load which writes any other key, or removes
        // one, fails the row.
        QVariantMap expectedStore = stored;
        for (auto it = written.begin(); it != written.end(); ++it)
            expectedStore.insert(it.key(), it.value());
        QCOMPARE(storeContents(f.prefs), expectedStore);
    }

    void resetAndBuiltInsHoldAcrossRestarts()
    {
        ScopeFixture f;
        // Both entries start with a value that the load has to change: a delay of 10 without the
        // flag, and a user image on the main channel.
        f.prefs.setInt(MessageSendDelayNotifier::kKey, 10);
        f.prefs.setString(ChannelBackgroundNotifier::kKey, jsonText({ { "#orbelnet", "https://img.example/mine.png" } }));
        f.scope->read(messageSendDelayProvider);
        f.scope->read(channelBackgroundProvider);
        f.clock.advance(1);
        // The first start resets the delay and also stores the flag, which the second start below
        // depends on.
        QCOMPARE(f.scope->read(messageSendDelayProvider).state(), 0);

        // The user picks an image for the main channel again; the next start
        // puts the built-in one back. The reset of the delay does not run twice.
        f.scope->read(channelBackgroundProvider).setBackgroundForChannel("#OrbelNet", "https://img.example/again.png");
        // Puts 10 straight into the store, past the notifier, so that the next load meets the same
        // number as the first one did. The flag is now the only thing that tells the two starts
        // apart.
        f.prefs.setInt(MessageSendDelayNotifier::kKey, 10);
        restart(f);
        f.scope->read(messageSendDelayProvider);
        f.scope->read(channelBackgroundProvider);
        f.clock.advance(1);
        // 10 survives this time because the first start left the flag set.
        QCOMPARE(f.scope->read(messageSendDelayProvider).state(), 10);
        QCOMPARE(f.scope->read(channelBackgroundProvider).getBackgroundForChannel("#orbelnet", false),
                 std::optional<QString>(ChannelBackgroundNotifier::mainChannelImage()));
        // The user's image is gone from the store as well as from the state, so later starts find
        // the built-ins alone.
        QCOMPARE(f.prefs.getString(ChannelBackgroundNotifier::kKey), std::optional<QString>(jsonText(withBuiltInBackgrounds({}))));
    }

    void malformedValueLeavesOtherEntriesAlone()
    {
        ScopeFixture f;
        f.prefs.setString(CommandAliasesNotifier::kKey, "no es json");
        f.prefs.setString(UserIconsNotifier::kKey, "[1,2]");
        f.prefs.setValue(ChatFontSizeNotifier::kKey, QStringList { "x" });
        // Valid JSON with a value that is not text. The entry has to hold something damaged here:
        // with the key missing, the load would write the built-in images and the final store
        // comparison would fail.
        f.prefs.setValue(ChannelBackgroundNotifier::kKey, "{\"#a\":1}");
        // The two sound values, this one and the simple mode switch, show that a damaged neighbour
        // does not stop other entries from loading.
        f.prefs.setStringList(QuickRepliesNotifier::kKey, { "enseguida vuelvo" });
        f.prefs.setBool(SimpleModeNotifier::kKey, true);
        // Taken before anything is read, so it holds the raw values that no load may touch.
        const QVariantMap before = storeContents(f.prefs);
        // Creates all the notifiers first, so that a single clock step runs their loads one after
        // another over the same store.
        for (const QString& entry : kStoredEntries)
            stateOf(*f.scope, entry);
        f.clock.advance(1);

        QVERIFY(f.scope->read(commandAliasesProvider).state().isEmpty());
        QVERIFY(f.scope->read(userIconsProvider).state().isEmpty());
        QCOMPARE(f.scope->read(chatFontSizeProvider).state(), 1);
        QVERIFY(f.scope->read(channelBackgroundProvider).state().isEmpty());
        QCOMPARE(f.scope->read(quickRepliesProvider).state(), QStringList { "enseguida vuelvo" });
        QCOMPARE(f.scope->read(simpleModeProvider).state(), true);
        // The damaged values stay in the store as they were.
        QCOMPARE(storeContents(f.prefs), before);
    }

    // A change made before the stored value was read wins over it; a change
    // to a collection applies to the stored collection, so nothing stored is lost.
    void changeBeforeLoadWins_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariant>("expected");

        // The toggle starts from the shown default false and gives true. Had it worked on the
        // stored true, the result would be false.
        QTest::newRow("notice") << "useNoticeForPrivate" << QVariantMap { { UseNoticeForPrivateNotifier::kKey, true } }
                                << QVariant(true);
        // The store says the opposite of the new value, so a late load that overwrote the change
        // would turn the switch off again.
        QTest::newRow("ignore") << "ignoreAllPrivates" << QVariantMap { { IgnoreAllPrivatesNotifier::kKey, false } }
                                << QVariant(true);
        // 0 is neither the stored 3 nor the default 1, so the result can come only from the change
        // itself.
        QTest::newRow("font") << "chatFontSize" << QVariantMap { { ChatFontSizeNotifier::kKey, 3 } } << QVariant(0);
        QTest::newRow("motion") << "reduceMotion" << QVariantMap { { ReduceMotionNotifier::kKey, false } }
                                << QVariant(true);
        QTest::newRow("simple") << "simpleMode" << QVariantMap { { SimpleModeNotifier::kKey, false } } << QVariant(true);
        // The new alias is added to the stored one, and its name "NEW" is folded to "new".
        QTest::newRow("aliases") << "commandAliases"
                                 << QVariantMap { { CommandAliasesNotifier::kKey, "{\"old\":\"/me viejo\"}" } }
                                 << QVariant(QVariantMap { { "old", "/me viejo" }, { "new", "/me nuevo" } });
        // The stored reply comes first and the new one is appended, even though the store had not
        // been loaded when the reply was added.
        QTest::newRow("replies") << "quickReplies" << QVariantMap { { QuickRepliesNotifier::kKey, QStringList { "a" } } }
                                 << QVariant(QStringList { "a", "b" });
        QTest::newRow("icons") << "userIcons" << QVariantMap { { UserIconsNotifier::kKey, "{\"ana\":\"🐱\"}" } }
                               << QVariant(QVariantMap { { "ana", "🐱" }, { "bob", "🐶" } });
        // Nothing is stored, yet the built-in images must already be in the state right after the
        // change.
        QTest::newRow("backgrounds") << "channelBackground" << QVariantMap {}
                                     << QVariant(withBuiltInBackgrounds({ { "#sala", "https://img.example/s.png" } }));
        // The new channel is given as "#B" and kept as "#b", next to the stored "#a".
        QTest::newRow("translation") << "translationEnabledChannels"
                                     << QVariantMap { { TranslationEnabledChannelsNotifier::kKey, QStringList { "#a" } } }
                                     << QVariant(QStringList { "#a", "#b" });
    }

    void changeBeforeLoadWins()
    {
        QFETCH(QString, entry);
        QFETCH(QVariantMap, stored);
        QFETCH(QVariant, expected);

        ScopeFixture f;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            f.prefs.setValue(it.key(), it.value());
        // This reference belongs to the first scope, and the lambdas below capture it. After
        // restart it no longer refers to a living object, which is why the last checks go through
        // f.scope.
        ProviderScope& s = *f.scope;
        // Maps each entry name in the data table to one change. A row without a match here makes
        // at() throw std::out_of_range, so a new row needs a new line in both places.
        const std::map<QString, std::function<void()>> changes {
            { "useNoticeForPrivate", [&] { s.read(useNoticeForPrivateProvider).toggle(); } },
            { "ignoreAllPrivates", [&] { s.read(ignoreAllPrivatesProvider).toggle(); } },
            { "chatFontSize", [&] { s.read(chatFontSizeProvider).setFontSize(0); } },
            { "reduceMotion", [&] { s.read(reduceMotionProvider).setReduceMotion(true); } },
            { "simpleMode", [&] { s.read(simpleModeProvider).toggle(); } },
            { "commandAliases", [&] { s.read(commandAliasesProvider).setAlias("NEW", "/me nuevo"); } },
            { "quickReplies", [&] { s.read(quickRepliesProvider).addQuickReply("b"); } },
            { "userIcons", [&] { s.read(userIconsProvider).setIcon("Bob", "🐶"); } },
            { "channelBackground",
              [&] { s.read(channelBackgroundProvider).setBackgroundForChannel("#sala", "https://img.example/s.png"); } },
            { "translationEnabledChannels", [&] { s.read(translationEnabledChannelsProvider).setEnabled("#B", true); } },
        };
        // This is the first access to the entry, so the change arrives while the load is still
        // pending.
        changes.at(entry)();
        // Checked before the clock moves. For a collection, the change itself must therefore have
        // brought in the stored items: waiting for the load would give "b" alone here and not "a",
        // "b".
        QCOMPARE(stateOf(s, entry), expected);
        // Lets the queued load run. It must neither replace the changed value nor apply the change
        // twice.
        f.clock.advance(1);
        QCOMPARE(stateOf(s, entry), expected);

        // What was written reads back the same at the next start.
        restart(f);
        stateOf(*f.scope, entry);
        f.clock.advance(1);
        QCOMPARE(stateOf(*f.scope, entry), expected);
    }

    void commandAliases()
    {
        ScopeFixture f;
        CommandAliasesNotifier& aliases = f.scope->read(commandAliasesProvider);
        // Finishes the load first, so the signal spy created next counts the changes made by this
        // test alone.
        f.clock.advance(0);
        QSignalSpy changed(&aliases, &NotifierBase::changed);

        aliases.setAlias("Saludo", "/me saluda");
        // Differs from the first alias in letter case only, so it replaces that text and the map
        // ends with two names, not three.
        aliases.setAlias("SALUDO", "/me saluda a todos");
        aliases.setAlias("j", "/join $1");
        QCOMPARE(toVariantMap(aliases.state()), (QVariantMap { { "saludo", "/me saluda a todos" }, { "j", "/join $1" } }));
        QCOMPARE(f.prefs.getString(CommandAliasesNotifier::kKey),
                 std::optional<QString>(jsonText({ { "saludo", "/me saluda a todos" }, { "j", "/join $1" } })));

        aliases.removeAlias("SaLuDo");
        QCOMPARE(toVariantMap(aliases.state()), (QVariantMap { { "j", "/join $1" } }));
        // Counted just before removing an unknown name, which must neither emit the signal nor
        // alter the stored text.
        const int emitted = changed.count();
        aliases.removeAlias("nada");
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(f.prefs.getString(CommandAliasesNotifier::kKey), std::optional<QString>(jsonText({ { "j", "/join $1" } })));
    }

    void quickReplies()
    {
        ScopeFixture f;
        QuickRepliesNotifier& replies = f.scope->read(quickRepliesProvider);
        f.clock.advance(0);
        QSignalSpy changed(&replies, &NotifierBase::changed);

        // The text is empty once trimmed, so it is refused before any state change: no signal and
        // no key in the store.
        replies.addQuickReply("   \t ");
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.prefs.contains(QuickRepliesNotifier::kKey));

        replies.addQuickReply("  ahora vuelvo ");
        replies.addQuickReply("gracias");
        // Repeats are allowed, so the same reply is added a second time as its own item.
        replies.addQuickReply("gracias");
        const QStringList three { "ahora vuelvo", "gracias", "gracias" };
        QCOMPARE(replies.state(), three);
        QCOMPARE(f.prefs.getStringList(QuickRepliesNotifier::kKey), std::optional<QStringList>(three));

        // With three replies the valid positions are 0 to 2. The tried values are one below, one
        // past the end, and the largest index, where adding 1 would overflow.
        for (qsizetype bad : { qsizetype(-1), qsizetype(3), std::numeric_limits<qsizetype>::max() })
            replies.removeQuickReplyAt(bad);
        QCOMPARE(replies.state(), three);
        // Three signals for the three accepted replies. The blank text and the refused positions
        // added none.
        QCOMPARE(changed.count(), 3);

        // Removal goes by position, not by text: one of the two equal replies goes and the other
        // stays.
        replies.removeQuickReplyAt(1);
        QCOMPARE(replies.state(), (QStringList { "ahora vuelvo", "gracias" }));
        QCOMPARE(f.prefs.getStringList(QuickRepliesNotifier::kKey), std::optional<QStringList>(replies.state()));
    }

    void boolSwitchesWriteTheirKeys()
    {
        ScopeFixture f;
        f.clock.advance(0);
        UseNoticeForPrivateNotifier& notice = f.scope->read(useNoticeForPrivateProvider);
        ReduceMotionNotifier& motion = f.scope->read(reduceMotionProvider);
        SimpleModeNotifier& simple = f.scope->read(simpleModeProvider);
        // The earlier advance ran before the three notifiers existed, so their loads need this
        // one.
        f.clock.advance(0);

        notice.toggle();
        QCOMPARE(notice.state(), true);
        QCOMPARE(f.prefs.getBool(UseNoticeForPrivateNotifier::kKey), std::optional<bool>(true));
        // Setting false stores false; the key is not removed. A later start therefore finds an
        // explicit choice.
        notice.setValue(false);
        QCOMPARE(f.prefs.getBool(UseNoticeForPrivateNotifier::kKey), std::optional<bool>(false));

        // On a platform that already asks for reduced motion the state does not change here, but
        // the key must be written all the same.
        motion.setReduceMotion(true);
        QCOMPARE(motion.state(), true);
        QCOMPARE(f.prefs.getBool(ReduceMotionNotifier::kKey), std::optional<bool>(true));

        simple.toggle();
        QCOMPARE(simple.state(), true);
        QCOMPARE(f.prefs.getBool(SimpleModeNotifier::kKey), std::optional<bool>(true));
        simple.toggle();
        QCOMPARE(f.prefs.getBool(SimpleModeNotifier::kKey), std::optional<bool>(false));
    }

    void ignoreAllPrivatesFollowsIntoTheEngine()
    {
        ScopeFixture f;
        f.prefs.setBool(IgnoreAllPrivatesNotifier::kKey, true);
        IgnoreAllPrivatesNotifier& ignore = f.scope->read(ignoreAllPrivatesProvider);
        // Creating the notifier does not yet touch the engine. The stored true arrives with the
        // load.
        QCOMPARE(f.engine().ignoresAllPrivates(), false);
        f.clock.advance(0);
        // The stored switch reaches the engine without any toggle.
        QCOMPARE(ignore.state(), true);
        QCOMPARE(f.engine().ignoresAllPrivates(), true);

        // Each toggle has to reach three places: the state, the engine and the store.
        ignore.toggle();
        QCOMPARE(ignore.state(), false);
        QCOMPARE(f.engine().ignoresAllPrivates(), false);
        QCOMPARE(f.prefs.getBool(IgnoreAllPrivatesNotifier::kKey), std::optional<bool>(false));
        ignore.toggle();
        QCOMPARE(f.engine().ignoresAllPrivates(), true);
        QCOMPARE(f.prefs.getBool(IgnoreAllPrivatesNotifier::kKey), std::optional<bool>(true));
    }

    void fontSizeSetter_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 3;
        // A refused step leaves the default, so the expected value is 1 and differs from the step.
        // The test uses that difference to tell refused rows from accepted ones.
        QTest::newRow("4 ignored") << 4 << 1;
        QTest::newRow("-1 ignored") << -1 << 1;
        QTest::newRow("int max ignored") << std::numeric_limits<int>::max() << 1;
    }

    void fontSizeSetter()
    {
        QFETCH(int, step);
        QFETCH(int, expected);
        ScopeFixture f;
        ChatFontSizeNotifier& font = f.scope->read(chatFontSizeProvider);
        f.clock.advance(0);
        font.setFontSize(step);
        QCOMPARE(font.state(), expected);
        // Step and expected are equal just in the accepted rows. For 4 the state stays 1, so the
        // key must be absent: a refused value is not stored either. A row for step 1 would count
        // as accepted.
        QCOMPARE(f.prefs.contains(ChatFontSizeNotifier::kKey), step == expected);
        if (step == expected)
            QCOMPARE(f.prefs.getInt(ChatFontSizeNotifier::kKey), std::optional<qint64>(step));
    }

    void fontScaleIsBoundsSafe_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<double>("scale");
        // The four valid steps 0 to 3 map to their own scales. Any step above 3 takes the scale of
        // step 3, and any negative one that of step 0.
        QTest::newRow("0") << qint64(0) << 0.85;
        QTest::newRow("1") << qint64(1) << 1.0;
        QTest::newRow("2") << qint64(2) << 1.15;
        QTest::newRow("3") << qint64(3) << 1.3;
        QTest::newRow("4") << qint64(4) << 1.3;
        QTest::newRow("7") << qint64(7) << 1.3;
        QTest::newRow("-1") << qint64(-1) << 0.85;
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << 0.85;
        // Shows that the step is limited as a 64-bit number. Cut to 32 bits, this value would
        // become -1 and give 0.85 in place of 1.3.
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << 1.3;
    }

    void fontScaleIsBoundsSafe()
    {
        QFETCH(qint64, step);
        QFETCH(double, scale);
        // QCOMPARE on doubles allows a tiny relative difference, so the scales need not match to
        // the last bit.
        QCOMPARE(ChatFontSizeNotifier::textScaleFor(step), scale);
    }

    void storedOutOfRangeFontSizeScalesSafely()
    {
        ScopeFixture f;
        f.prefs.setInt(ChatFontSizeNotifier::kKey, 7);
        ChatFontSizeNotifier& font = f.scope->read(chatFontSizeProvider);
        f.clock.advance(0);
        QCOMPARE(font.state(), 7);
        // The state still says 7, so the limit is applied when the scale is worked out, and the
        // stored number is left as it was.
        QCOMPARE(font.textScale(), 1.3);
        // The buttons step from the current value; 7 + 1 is refused, a valid step is taken.
        font.setFontSize(font.state() + 1);
        QCOMPARE(font.state(), 7);
        font.setFontSize(2);
        QCOMPARE(font.textScale(), 1.15);
    }

    void channelBackgrounds()
    {
        ScopeFixture f;
        ChannelBackgroundNotifier& backgrounds = f.scope->read(channelBackgroundProvider);
        f.clock.advance(0);

        // The channel name is lower-cased and the spaces around the image address are trimmed,
        // both in the state and in the stored text.
        backgrounds.setBackgroundForChannel("#Sala", "  https://img.example/sala.png  ");
        QCOMPARE(backgrounds.getBackgroundForChannel("#SALA", false),
                 std::optional<QString>("https://img.example/sala.png"));
        // The second argument asks for the light-background form. An ordinary channel has none, so
        // the same image comes back.
        QCOMPARE(backgrounds.getBackgroundForChannel("#sala", true), std::optional<QString>("https://img.example/sala.png"));
        QCOMPARE(f.prefs.getString(ChannelBackgroundNotifier::kKey),
                 std::optional<QString>(jsonText(withBuiltInBackgrounds({ { "#sala", "https://img.example/sala.png" } }))));

        // A blank image works as a removal: the channel has no entry afterwards, not an empty one.
        backgrounds.setBackgroundForChannel("#sala", "   ");
        QCOMPARE(backgrounds.getBackgroundForChannel("#sala", false), std::nullopt);
        backgrounds.setBackgroundForChannel("#otra", "https://img.example/o.png");
        // The name is folded on removal too, so "#OTRA" finds the entry made as "#otra".
        backgrounds.removeBackgroundForChannel("#OTRA");
        QCOMPARE(backgrounds.getBackgroundForChannel("#otra", false), std::nullopt);
        QCOMPARE(f.prefs.getString(ChannelBackgroundNotifier::kKey), std::optional<QString>(jsonText(withBuiltInBackgrounds({}))));

        // The main channel's built-in image has a light variant; the radio's has not.
        QCOMPARE(backgrounds.getBackgroundForChannel("#OrbelNet", false),
                 std::optional<QString>(ChannelBackgroundNotifier::mainChannelImage()));
        // The state holds the one built-in image, and the light form is chosen at lookup. It
        // therefore never has to be stored.
        QCOMPARE(backgrounds.getBackgroundForChannel("#orbelnet", true),
                 std::optional<QString>(ChannelBackgroundNotifier::mainChannelLightImage()));
        QCOMPARE(backgrounds.getBackgroundForChannel("#tessalyradio", true),
                 std::optional<QString>(ChannelBackgroundNotifier::radioChannelImage()));
        // The hosts come from the deployment settings, so only the start and the fixed path at the
        // end are checked.
        QVERIFY(ChannelBackgroundNotifier::mainChannelLightImage().startsWith(deployment().avatarHost()));
        QVERIFY(ChannelBackgroundNotifier::mainChannelLightImage().endsWith("/avatar/avatars/branding/mascotaonwhite.png"));
        QVERIFY(ChannelBackgroundNotifier::radioChannelImage().startsWith(deployment().webHost()));

        // A user's own image for the main channel is given unchanged on light backgrounds.
        backgrounds.setBackgroundForChannel("#orbelnet", "https://img.example/mine.png");
        QCOMPARE(backgrounds.getBackgroundForChannel("#orbelnet", true), std::optional<QString>("https://img.example/mine.png"));
    }

    void userIcons()
    {
        ScopeFixture f;
        f.prefs.setString(UserIconsNotifier::kKey, "{\"Ana\":\"🐱\"}");
        UserIconsNotifier& icons = f.scope->read(userIconsProvider);
        f.clock.advance(0);

        // A name set here is lower-cased, while the loaded "Ana" keeps its capital, so both forms
        // can stand in one map.
        icons.setIcon("BoB", "asset:icons/star.png");
        QCOMPARE(toVariantMap(icons.state()), (QVariantMap { { "Ana", "🐱" }, { "bob", "asset:icons/star.png" } }));
        icons.removeIcon("BOB");
        // Removing an unknown name leaves the map as it is.
        icons.removeIcon("nadie");
        QCOMPARE(toVariantMap(icons.state()), (QVariantMap { { "Ana", "🐱" } }));
        QCOMPARE(f.prefs.getString(UserIconsNotifier::kKey), std::optional<QString>(jsonText({ { "Ana", "🐱" } })));
    }

    void emojiPerRole_data()
    {
        QTest::addColumn<int>("role");
        // The number is an index into the arrays in emojiPerRole, which list owner, operator,
        // halfop, voice, user and robot in that order. A new role needs a larger bound here and an
        // item in each array.
        for (int role = 0; role < 6; ++role)
            QTest::addRow("role %d", role) << role;
    }

    void emojiPerRole()
    {
        QFETCH(int, role);
        ScopeFixture f;
        EmojiConfigNotifier& emoji = f.scope->read(emojiConfigProvider);
        // Has to differ from the default of every role; otherwise an update that reached the wrong
        // role could go unnoticed.
        const QString mark = QStringLiteral("🦾");
        using Update = void (EmojiConfigNotifier::*)(const QString&);
        // Pointers to the six setters, so that the row's number can pick one. The order must match
        // the two arrays of getters below.
        const Update updates[] = { &EmojiConfigNotifier::updateOwnerEmoji, &EmojiConfigNotifier::updateOperatorEmoji,
                                   &EmojiConfigNotifier::updateHalfopEmoji, &EmojiConfigNotifier::updateVoiceEmoji,
                                   &EmojiConfigNotifier::updateUserEmoji, &EmojiConfigNotifier::updateRobotEmoji };
        (emoji.*updates[role])(mark);

        const EmojiConfig& c = emoji.state();
        const EmojiConfig d = EmojiConfig::defaultConfig();
        const QString got[] = { c.ownerEmoji(), c.operatorEmoji(), c.halfopEmoji(), c.voiceEmoji(), c.userEmoji(), c.robotEmoji() };
        const QString def[] = { d.ownerEmoji(), d.operatorEmoji(), d.halfopEmoji(), d.voiceEmoji(), d.userEmoji(), d.robotEmoji() };
        // Checks all the roles and not just the changed one: for role 2, item 2 must be the mark
        // and the other five must still be their defaults.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(got[i], i == role ? mark : def[i]);
        // One key holds the whole configuration, and the update wrote nothing else.
        QCOMPARE(f.prefs.keys(), QStringList { EmojiConfigNotifier::kKey });

        // The choice is read back by the next start.
        restart(f);
        EmojiConfigNotifier& again = f.scope->read(emojiConfigProvider);
        f.clock.advance(0);
        QCOMPARE(again.state(), c);
        QVERIFY(again.state() != d);
    }

    // A missing or damaged stored value shows the default of every role and
    // stays in the store untouched.
    void emojiPerRoleDamaged_data()
    {
        QTest::addColumn<QVariant>("stored");
        // An invalid QVariant stands for a key that is not in the store, since the test skips the
        // write for it.
        QTest::addRow("absent") << QVariant();
        QTest::addRow("not JSON") << QVariant(QStringLiteral("{owner"));
        QTest::addRow("a list") << QVariant(QStringLiteral("[\"👑\"]"));
        // Five of the six roles are valid and "robot" is absent. The map is refused as a whole, so
        // the other five fall back to their defaults as well.
        QTest::addRow("a role missing")
            << QVariant(QStringLiteral("{\"owner\":\"👑\",\"operator\":\"⭐\",\"halfop\":\"h\",\"voice\":\"v\",\"user\":\"u\"}"));
        QTest::addRow("a role not text")
            << QVariant(QStringLiteral("{\"owner\":1,\"operator\":\"⭐\",\"halfop\":\"h\",\"voice\":\"v\",\"user\":\"u\",\"robot\":\"r\"}"));
        QTest::addRow("a number") << QVariant(42);
    }

    void emojiPerRoleDamaged()
    {
        QFETCH(QVariant, stored);
        ScopeFixture f;
        if (stored.isValid())
            f.prefs.setValue(EmojiConfigNotifier::kKey, stored);
        EmojiConfigNotifier& emoji = f.scope->read(emojiConfigProvider);
        f.clock.advance(0);
        // The load counts as finished even when the value was unusable, so the entry does not stay
        // in its waiting state.
        QVERIFY(emoji.isLoaded());
        QCOMPARE(emoji.state(), EmojiConfig::defaultConfig());
        if (stored.isValid())
            QCOMPARE(f.prefs.value(EmojiConfigNotifier::kKey), std::optional<QVariant>(stored));
    }

    void translationEnabledChannels()
    {
        ScopeFixture f;
        TranslationEnabledChannelsNotifier& channels = f.scope->read(translationEnabledChannelsProvider);
        f.clock.advance(0);
        QSignalSpy changed(&channels, &NotifierBase::changed);

        channels.toggle("#Sala");
        channels.toggle("#Otra");
        QCOMPARE(sorted(channels.state()), (QStringList { "#otra", "#sala" }));
        // Toggling folds the name first, so "#SALA" finds "#sala" and switches it off; no second
        // entry is added.
        channels.toggle("#SALA");
        QCOMPARE(sorted(channels.state()), QStringList { "#otra" });
        QCOMPARE(f.prefs.getStringList(TranslationEnabledChannelsNotifier::kKey), std::optional<QStringList>(QStringList { "#otra" }));

        // Enabling an enabled channel still sets and writes the set.
        f.prefs.remove(TranslationEnabledChannelsNotifier::kKey);
        // The key was removed above so that its return proves a new write. The signal must also
        // come once, although the set has the same contents as before.
        const int before = changed.count();
        channels.setEnabled("#OTRA", true);
        QCOMPARE(changed.count(), before + 1);
        QCOMPARE(f.prefs.getStringList(TranslationEnabledChannelsNotifier::kKey), std::optional<QStringList>(QStringList { "#otra" }));
        channels.setEnabled("#otra", false);
        QVERIFY(channels.state().isEmpty());
        // Switching off the last channel stores an empty list and keeps the key.
        QCOMPARE(f.prefs.getStringList(TranslationEnabledChannelsNotifier::kKey), std::optional<QStringList>(QStringList {}));
    }

    void translationCache()
    {
        ScopeFixture f;
        TranslationCacheNotifier& cache = f.scope->read(translationCacheProvider);
        // Passed to the cache with each call, so the test decides when a translation arrives and
        // no real backend is asked.
        ScriptedTranslationService service;
        std::vector<std::optional<QString>> answers;
        // Appends every answer, so the size tells how many calls have been answered and back()
        // gives the latest one.
        const auto collect = [&answers](std::optional<QString> t) { answers.push_back(std::move(t)); };

        // Too short: none, nothing sent.
        cache.getOrTranslate("  hi ", service, collect);
        // The text has two characters once trimmed. The answer comes within the call itself,
        // without any event loop.
        QCOMPARE(answers.size(), size_t(1));
        QCOMPARE(answers.back(), std::nullopt);
        QVERIFY(service.requests.empty());

        // The same text twice before the answer: one request, the second gets none at once.
        cache.getOrTranslate(" good morning ", service, collect);
        cache.getOrTranslate("good morning", service, collect);
        // Both calls trim to "good morning", so they share one key and the second sends nothing.
        QCOMPARE(service.requests.size(), size_t(1));
        QCOMPARE(service.requests[0].text, QStringLiteral("good morning"));
        // One answer for the short text and one for the second caller. The first caller is still
        // waiting for the service.
        QCOMPARE(answers.size(), size_t(2));
        QCOMPARE(answers.back(), std::nullopt);
        service.requests[0].done(QStringLiteral("buenos días"));
        QCOMPARE(answers.back(), std::optional<QString>("buenos días"));
        QCOMPARE(cache.state().value("good morning"), QStringLiteral("buenos días"));
        // The in-flight mark must go when the answer arrives, or a later request for this text
        // would be held back.
        QVERIFY(!cache.isInFlight("good morning"));

        // Cached: answered without a request.
        cache.getOrTranslate("good morning", service, collect);
        QCOMPARE(answers.back(), std::optional<QString>("buenos días"));
        QCOMPARE(service.requests.size(), size_t(1));

        // No translation: nothing cached, the next call asks again.
        cache.getOrTranslate("thank you", service, collect);
        // The service answered, but with no translation. Storing that would fix the empty result
        // for good, so the text is left out of the cache.
        service.requests.back().done(std::nullopt);
        QVERIFY(!cache.state().contains("thank you"));
        cache.getOrTranslate("thank you", service, collect);
        // One request for "good morning" and two for "thank you", since the first of those left
        // nothing to reuse.
        QCOMPARE(service.requests.size(), size_t(3));

        // A failure reaches the caller and frees the text for another try.
        std::optional<AsyncError> failure;
        cache.getOrTranslate("see you", service, collect, [&failure](const AsyncError& e) { failure = e; });
        service.requests.back().failed(AsyncError::timeout("sin respuesta", 15000));
        QVERIFY(failure.has_value());
        QVERIFY(!cache.isInFlight("see you"));
        cache.getOrTranslate("see you", service, collect);
        // The failed request and its retry bring the count from 3 to 5. The last one is left
        // unanswered.
        QCOMPARE(service.requests.size(), size_t(5));

        // Clearing empties this cache and the shared service's.
        cache.clearCache();
        QVERIFY(cache.state().isEmpty());
        // The translations live in memory alone: after all the calls above the store is still
        // empty.
        QCOMPARE(f.prefs.keys(), QStringList {});
    }
};

// The moc include that follows must stay at the end: the class has Q_OBJECT and is defined in a
// .cpp file, so its generated code has to be compiled in this same unit, after the class.
WL_TEST_GUILESS_MAIN(TstComposerPreferenceProviders)
#include "tst_composer_preference_providers.moc"
