// The "Privacidad" page's state without a window: it shows a spinner until
// the service has read its keys, then mirrors the service (also after a
// failed write, or a change made elsewhere); every operation writes its key
// and a new scope over the same store reads it back.

#include "../../providers/recording_store.h"
#include "manual_time_source.h"
#include "models/irc_message.h"
#include "platform/secure_store.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "screens/privacy/privacy_settings_controller.h"
#include "services/chat_history_service.h"
#include "services/privacy_service.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A scope over a store that outlives it: a second scope reads what the
// first one wrote, as after a restart.
struct Restartable {
    // The order of these members matters. The history is built with the clock, so the clock comes
    // before it, and the scope comes last so that it is destroyed first, while the stores, clock
    // and history it was given still exist.
    RecordingStore prefs;
    MemorySecureStore secrets;
    ManualTimeSource clock;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;

    Restartable() { start(); }
    // Builds a scope over the stores as they are now. Each new scope must be handed the history
    // again, since the old one took that setting with it.
    void start()
    {
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
    }
    void restart()
    {
        // The old scope goes before the new one is built. Assigning straight away would build the
        // second while the first was still alive, and both would work on the same store for a
        // moment.
        scope.reset();
        start();
    }
    // The reference belongs to the current scope, so ask again after restart() and do not keep the
    // old one.
    PrivacyService& service() { return scope->read(privacyServiceProvider); }
    // A page over this scope, loaded.
    std::unique_ptr<PrivacySettingsController> page()
    {
        // The page is built on the current scope, so it must be destroyed before restart(). Firing
        // the clock finishes the load, and callers get a page that already accepts changes.
        auto page = std::make_unique<PrivacySettingsController>(*scope);
        clock.fireDue();
        return page;
    }
};

using Operation = std::function<void(PrivacySettingsController&)>;

} // namespace

// Lets QTest carry a std::function in a data column. The rows wrap each lambda in Operation(...)
// because the streamed value must have exactly the column's type.
Q_DECLARE_METATYPE(Operation)

class TstPrivacySettingsState : public QObject {
    Q_OBJECT

private slots:
    void spinnerUntilLoaded()
    {
        Restartable app;
        app.prefs.setBool(PrivacyService::kHideTypingKey, true);
        app.prefs.setStringList(PrivacyService::kBlockedUsersKey, { "ana" });
        // Built by hand and not through app.page(), which would fire the clock and skip the
        // loading state this test looks at.
        PrivacySettingsController page(*app.scope);
        QSignalSpy loaded(&page, &PrivacySettingsController::loadingChanged);
        QVERIFY(page.loading());
        // Asked for before the load, a switch changes nothing.
        page.setSwitch(PrivacySettingsController::IncognitoSwitch, true);
        QVERIFY(!page.incognitoMode());
        // The key is absent, not false: the early switch was dropped before it reached the store,
        // and it is not replayed once the load ends.
        QVERIFY(!app.prefs.contains(PrivacyService::kIncognitoKey));

        app.clock.fireDue();
        // One signal for the whole load, although several keys were read.
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!page.loading());
        QVERIFY(page.hideTyping());
        QCOMPARE(page.blocked()->nicks(), QStringList { "ana" });
        // The two summaries treat their lists differently. One blocked nick gives a count in the
        // singular, while an empty allowed list gives a sentence, because with nobody listed
        // everyone may see the status.
        QCOMPARE(page.blockedSummary(), QStringLiteral("1 usuario"));
        QCOMPARE(page.allowedSummary(), QStringLiteral("Todos pueden ver tu estado"));
    }

    // Each operation of the page: the key it writes, the value stored, and
    // what a new scope over the same store reads back.
    void restartTable_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        using C = PrivacySettingsController;

        QTest::addRow("incognito on")
            << Operation([](C& p) { p.setSwitch(C::IncognitoSwitch, true); }) << PrivacyService::kIncognitoKey
            << QVariant(true);
        QTest::addRow("hide presence")
            << Operation([](C& p) { p.setSwitch(C::HidePresenceSwitch, true); }) << PrivacyService::kHidePresenceKey
            << QVariant(true);
        QTest::addRow("hide typing")
            << Operation([](C& p) { p.setSwitch(C::HideTypingSwitch, true); }) << PrivacyService::kHideTypingKey
            << QVariant(true);
        QTest::addRow("whois off")
            << Operation([](C& p) { p.setSwitch(C::AllowWhoisSwitch, false); }) << PrivacyService::kAllowWhoisKey
            << QVariant(false);
        QTest::addRow("history off")
            << Operation([](C& p) { p.setSwitch(C::SaveHistorySwitch, false); }) << PrivacyService::kSaveHistoryKey
            << QVariant(false);
        // The input goes in with blanks and a capital: "  Bob " is trimmed and lowered, and "bob"
        // is what reaches the store.
        QTest::addRow("block")
            << Operation([](C& p) { QCOMPARE(p.blockUser("  Bob "), QString()); })
            << PrivacyService::kBlockedUsersKey << QVariant(QStringList { "bob" });
        // Two nicks go in and one comes out, so the row shows that only the matching entry is
        // removed. It was added as "Bob" and is removed as "bob".
        QTest::addRow("unblock")
            << Operation([](C& p) { p.blockUser("Bob"); p.blockUser("Eva"); p.unblockUser("bob"); })
            << PrivacyService::kBlockedUsersKey << QVariant(QStringList { "eva" });
        QTest::addRow("allow")
            << Operation([](C& p) { QCOMPARE(p.allowUser("ANA"), QString()); })
            << PrivacyService::kAllowedUsersKey << QVariant(QStringList { "ana" });
        // Removing the last nick leaves an empty list.
        QTest::addRow("disallow")
            << Operation([](C& p) { p.allowUser("Ana"); p.disallowUser("ana"); })
            << PrivacyService::kAllowedUsersKey << QVariant(QStringList {});
    }

    // Checks each operation in three places: the value in the store, the open page, and a new page
    // after a restart. The last one can only know the value from the store.
    void restartTable()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);

        Restartable app;
        auto page = app.page();
        operation(*page);
        // Each row is compared both as a list and as a bool, so switches and lists share one body.
        // The conversion that does not fit a row's type gives the same result on both sides and
        // decides nothing.
        QCOMPARE(app.prefs.at(key).toStringList(), stored.toStringList());
        QCOMPARE(app.prefs.at(key).toBool(), stored.toBool());
        // Picks the page's getter that belongs to the row's key. Any key not named here falls
        // through to the allowed list, so a row for a new key needs its own branch.
        const auto pageValue = [&](PrivacySettingsController& p) -> QVariant {
            if (key == PrivacyService::kIncognitoKey)
                return p.incognitoMode();
            if (key == PrivacyService::kHidePresenceKey)
                return p.hidePresence();
            if (key == PrivacyService::kHideTypingKey)
                return p.hideTyping();
            if (key == PrivacyService::kAllowWhoisKey)
                return p.allowWhois();
            if (key == PrivacyService::kSaveHistoryKey)
                return p.saveHistory();
            if (key == PrivacyService::kBlockedUsersKey)
                return p.blocked()->nicks();
            return p.allowed()->nicks();
        };
        QCOMPARE(pageValue(*page), stored);

        // The page was built on the scope that restart() destroys, so it has to go first.
        page.reset();
        app.restart();
        auto again = app.page();
        QCOMPARE(pageValue(*again), stored);
    }

    void incognitoTurnsHistoryOffAndDisablesCards()
    {
        Restartable app;
        auto page = app.page();
        QVERIFY(page->incognitoDependentEnabled());
        // One switch changes two settings: incognito goes on and saving the history goes off, in
        // the page, the service and the store.
        page->setSwitch(PrivacySettingsController::IncognitoSwitch, true);
        QVERIFY(page->incognitoMode());
        QVERIFY(!page->saveHistory());
        QVERIFY(!app.service().saveHistory());
        // getBool gives an optional, so this tells a stored false from a key that was never
        // written.
        QCOMPARE(app.prefs.getBool(PrivacyService::kSaveHistoryKey), std::optional<bool>(false));
        QVERIFY(!page->incognitoDependentEnabled());

        // The disabled cards change nothing.
        page->setSwitch(PrivacySettingsController::SaveHistorySwitch, true);
        // The controller itself turns these down. A caller that does not go through the disabled
        // cards changes nothing either.
        page->setSwitch(PrivacySettingsController::HidePresenceSwitch, true);
        QVERIFY(!page->saveHistory());
        QVERIFY(!page->hidePresence());
        QVERIFY(!app.service().hidePresence());

        page->setSwitch(PrivacySettingsController::IncognitoSwitch, false);
        QVERIFY(page->incognitoDependentEnabled());
        // Leaving incognito enables the cards again but does not bring the history back. It stays
        // off, in the store too, until someone switches it on.
        QVERIFY(!page->saveHistory());
        QCOMPARE(app.prefs.getBool(PrivacyService::kSaveHistoryKey), std::optional<bool>(false));
    }

    // The same nick in other cases or with blanks is one entry; blank
    // input adds nothing and is refused with a message.
    void nicksAreOneEntry_data()
    {
        // The expected lists are in lower case and in the order typed, without the repeats. "Bob"
        // then "BOB" gives one entry, "bob".
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addRow("Bob then BOB") << QStringList { "Bob", "BOB" } << QStringList { "bob" };
        QTest::addRow("blanks around") << QStringList { " bob ", "Bob" } << QStringList { "bob" };
        QTest::addRow("two nicks") << QStringList { "Bob", "eva" } << QStringList { "bob", "eva" };
        QTest::addRow("blank") << QStringList { "", "   " } << QStringList {};
    }

    void nicksAreOneEntry()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, listed);
        // Index 0 blocks and index 1 allows. The model and the key further down are chosen by the
        // same index, so the order here must match them.
        const std::function<QString(PrivacySettingsController&, const QString&)> adds[] = {
            [](PrivacySettingsController& p, const QString& n) { return p.blockUser(n); },
            [](PrivacySettingsController& p, const QString& n) { return p.allowUser(n); },
        };
        for (int list = 0; list < 2; ++list) {
            // A fresh store for each list, so nicks from the first round cannot turn up in the
            // second.
            Restartable app;
            auto page = app.page();
            for (const QString& nick : typed) {
                const QString refusal = adds[list](*page, nick);
                // Only blank input is refused. A repeated nick such as "BOB" after "Bob" also
                // returns the empty string, as if added, though the list does not grow.
                QCOMPARE(refusal, nick.trimmed().isEmpty() ? PrivacySettingsController::kBlankNickText : QString());
            }
            const PrivacyNickListModel* model = list == 0 ? page->blocked() : page->allowed();
            QCOMPARE(model->nicks(), listed);
            QCOMPARE(model->rowCount(), int(listed.size()));
            // Reads the rows again through the model's role, the way a view gets them.
            for (int row = 0; row < listed.size(); ++row)
                QCOMPARE(model->data(model->index(row), PrivacyNickListModel::NickRole).toString(), listed.at(row));
            const QString key = list == 0 ? PrivacyService::kBlockedUsersKey : PrivacyService::kAllowedUsersKey;
            // A key never written reads as no value at all. That counts as an empty list here, so
            // refused blanks need not have touched the store.
            QCOMPARE(app.prefs.getStringList(key).value_or(QStringList {}), listed);
        }
    }

    // The lists keep nicks in lower case; the page shows each as the server
    // spells it where a line of it is held, and removing it by that
    // spelling removes the stored entry.
    void listsShowNicksAsTheServerSpellsThem()
    {
        Restartable app;
        app.prefs.setStringList(PrivacyService::kBlockedUsersKey, { "carlos", "nadie" });
        app.prefs.setStringList(PrivacyService::kAllowedUsersKey, { "bea" });
        // Held lines give the spelling: Carlos from a line in a channel, BeA from one addressed to
        // a nick. No line from "nadie" is held, so that one keeps its stored form.
        app.scope->read(messagesProvider)
            ._updateStateAndSave({ IRCMessage(QStringLiteral("Carlos"), QStringLiteral("#sala"), QStringLiteral("hola"), 1000),
                                   IRCMessage(QStringLiteral("BeA"), QStringLiteral("bea"), QStringLiteral("¿hola?"), 2000) });
        auto page = app.page();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(page->blocked()->nicks(), (QStringList { "Carlos", "nadie" }));
        QCOMPARE(page->allowed()->nicks(), QStringList { "BeA" });

        // Uses the spelling on show, while the store holds "carlos". An exact comparison would
        // find nothing to remove.
        page->unblockUser(QStringLiteral("Carlos"));
        app.clock.fireDue();
        QCOMPARE(app.prefs.getStringList(PrivacyService::kBlockedUsersKey).value_or(QStringList {}), QStringList { "nadie" });
        QCOMPARE(page->blocked()->nicks(), QStringList { "nadie" });
    }

    // Zero is where the two texts part: the blocked list says "0 usuarios" and the allowed list a
    // full sentence. One nick takes the singular, and two the plural.
    void summariesFollowCounts_data()
    {
        QTest::addColumn<QStringList>("nicks");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("allowed");
        QTest::addRow("none") << QStringList {} << "0 usuarios"
                              << "Todos pueden ver tu estado";
        QTest::addRow("one") << QStringList { "a" } << "1 usuario"
                             << "1 usuario";
        QTest::addRow("two") << QStringList { "a", "b" } << "2 usuarios"
                             << "2 usuarios";
    }

    void summariesFollowCounts()
    {
        QFETCH(QStringList, nicks);
        QFETCH(QString, blocked);
        QFETCH(QString, allowed);
        Restartable app;
        auto page = app.page();
        // The same nicks go into both lists. Allowing a nick does not unblock it, so with "a" and
        // "b" both summaries say two.
        for (const QString& n : nicks) {
            page->blockUser(n);
            page->allowUser(n);
        }
        QCOMPARE(page->blockedSummary(), blocked);
        QCOMPARE(page->allowedSummary(), allowed);
    }

    // A failed write is reported, and the page shows what the service holds
    // (the service keeps the new value in memory).
    void failedWriteShowsServiceAndSnack_data()
    {
        // The last column is one field of the text the test builds from the page, such as
        // "blocked=bob".
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("shown");
        using C = PrivacySettingsController;
        QTest::addRow("switch") << Operation([](C& p) { p.setSwitch(C::HideTypingSwitch, true); })
                                << PrivacyService::kHideTypingKey << "hideTyping=1";
        QTest::addRow("block") << Operation([](C& p) { p.blockUser("Bob"); }) << PrivacyService::kBlockedUsersKey
                               << "blocked=bob";
        QTest::addRow("allow") << Operation([](C& p) { p.allowUser("Eva"); }) << PrivacyService::kAllowedUsersKey
                               << "allowed=eva";
    }

    void failedWriteShowsServiceAndSnack()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, failOn);
        QFETCH(QString, shown);
        Restartable app;
        auto page = app.page();
        QSignalSpy snack(page.get(), &PrivacySettingsController::snackBarRequested);
        // Set only after the page has loaded, so the write made by the operation is the one that
        // fails.
        app.prefs.failOn = failOn;
        operation(*page);
        // One failed write gives one message, not one per list or switch refreshed.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), PrivacySettingsController::kWriteFailedText);
        // The switch row gives "hideTyping=1;blocked=;allowed=". It is split at the semicolons and
        // a whole field must match, so "blocked=bobby" would not pass for "blocked=bob".
        const QString got = QStringLiteral("hideTyping=%1;blocked=%2;allowed=%3")
                                .arg(int(page->hideTyping()))
                                .arg(page->blocked()->nicks().join(','))
                                .arg(page->allowed()->nicks().join(','));
        QVERIFY2(got.split(';').contains(shown), qPrintable(got));
        // The page must agree with the service on all three values, not just on the one whose
        // write failed.
        QCOMPARE(page->hideTyping(), app.service().hideTyping());
        QCOMPARE(page->blocked()->nicks(), app.service().blockedUsers());
        QCOMPARE(page->allowed()->nicks(), app.service().allowedUsers());
    }

    // A change made elsewhere (the chat's block action) shows on an open page.
    void followsChangesMadeElsewhere()
    {
        Restartable app;
        auto page = app.page();
        QSignalSpy counted(page->blocked(), &PrivacyNickListModel::countChanged);
        // Goes straight to the service, so the open page can learn of it only by following the
        // service.
        app.service().blockUser("Troll");
        QCOMPARE(page->blocked()->nicks(), QStringList { "troll" });
        // One new nick, one signal: the count goes from 0 to 1 in a single step.
        QCOMPARE(counted.count(), 1);
        app.service().setIncognitoMode(true);
        QVERIFY(page->incognitoMode());
        QVERIFY(!page->incognitoDependentEnabled());
    }

    // A long list keeps its rows without a copy per row in the view.
    void thousandsOfNicks()
    {
        Restartable app;
        QStringList many;
        // The names run from nick0 to nick4999, so the nick removed below is the last of the 5000
        // and 4999 rows remain.
        for (int i = 0; i < 5000; ++i)
            many.append(QStringLiteral("nick%1").arg(i));
        app.prefs.setStringList(PrivacyService::kBlockedUsersKey, many);
        auto page = app.page();
        QCOMPARE(page->blocked()->rowCount(), 5000);
        QCOMPARE(page->blockedSummary(), QStringLiteral("5000 usuarios"));
        page->unblockUser("nick4999");
        QCOMPARE(page->blocked()->rowCount(), 4999);
    }

    // The page can go before a load it started finishes.
    void closedBeforeLoad()
    {
        Restartable app;
        auto page = std::make_unique<PrivacySettingsController>(*app.scope);
        // Destroyed while its load still waits on the clock. When the clock fires, whatever the
        // page started must not reach back into it, and the service has to go on working, which
        // the block afterwards shows.
        page.reset();
        app.clock.fireDue();
        app.service().blockUser("bob");
        QCOMPARE(app.service().blockedUsers(), QStringList { "bob" });
    }
};

WL_TEST_GUILESS_MAIN(TstPrivacySettingsState)
#include "tst_privacy_settings_state.moc"
