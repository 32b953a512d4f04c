// The gifts of a chat screen without a window, against a scripted IRC
// server: the picker's answers at a balance, the confirmation's figures,
// the exact gift line in a channel and in a private conversation, the
// points given back when the line could not go out, recipients that are
// refused before anything is spent, and the cards other people's gifts
// put on screen.

#include "../chat/chat_area_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/gifts/gift_catalogue.h"
#include "screens/gifts/gift_confirmation_state.h"
#include "screens/gifts/gift_picker_state.h"
#include "screens/gifts/gifts_layer_state.h"
#include "services/global_points_service.h"
#include "services/privacy_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Runs the picker, the confirmation and the gifts layer as state objects, with signal spies in the
// place of the user interface. The picker turns a tap into a gift or a snackbar. The layer turns a
// gift into a confirmation, and confirming it spends points, writes the line to the server and
// puts up a card. Cards for other people's gifts come in through the shell router instead. Tests
// that need the server call GiftsFixture::start() first, since the layer, the points and the spies
// do not exist before it.
const QString kZw = QStringLiteral("\u200B");

// A logged-in chat with a gifts layer and a known balance. The layer is handed a raw pointer to
// the points service, so points is declared before it: members are destroyed in reverse order, and
// the service outlives the layer.
struct GiftsFixture : ChatAreaFixture {
    std::unique_ptr<GlobalPointsService> points;
    std::unique_ptr<GiftsLayerState> layer;
    std::unique_ptr<QSignalSpy> snacks;
    std::unique_ptr<QSignalSpy> sent;

    // Returns false when the login fails and leaves the pointers null, so each test checks the
    // result before it touches them.
    bool start(int balance)
    {
        if (!connect())
            return false;
        joined(QStringLiteral("#sala"));
        // The service starts after the login and the join, so any clock time those two use earns
        // nothing and the balance is exactly the one asked for.
        points = std::make_unique<GlobalPointsService>(clock);
        points->start();
        points->add(balance);
        layer = std::make_unique<GiftsLayerState>(*scope);
        layer->setPointsService(points.get());
        // The spies are attached before the test acts on the layer; a signal sent earlier would be
        // missed.
        snacks = std::make_unique<QSignalSpy>(layer.get(), &GiftsLayerState::snackBarRequested);
        sent = std::make_unique<QSignalSpy>(layer.get(), &GiftsLayerState::giftSent);
        return true;
    }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& s : *snacks)
            out << s.at(0).toString();
        return out;
    }
    // One string per card, as sender, emoji and gift name, in the order the model holds them, so a
    // comparison checks the order too.
    QStringList cards() const
    {
        QStringList out;
        for (const GiftCardsModel::Card& c : layer->cards()->cards())
            out << c.senderNick + " " + c.emoji + " " + c.giftName;
        return out;
    }
    // JOIN is matched along with PRIVMSG so that an unwanted join shows up in an exact comparison.
    // The join of #sala made by start() is not among these lines, which is why tests can expect an
    // empty list.
    QStringList gifts() { return written("^(PRIVMSG|JOIN)"); }
};

} // namespace

// Every slot builds its own objects, so no balance, card or blocked nick carries over from one
// test to the next.
class TstGiftsLayer : public QObject {
    Q_OBJECT
private slots:
    // What a tap on a cell hands over at a balance.
    void pickerAnswers_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // "id name recipient", or empty
        QTest::addColumn<QString>("snack");
        QTest::newRow("nothing reaches Piojos") << 0 << "Piojos"
                                                << "bea"
                                                << ""
                                                << "Necesitas 10 GP para Piojos (tienes 0 GP)";
        QTest::newRow("Piojos unlocks first") << 10 << "Piojos"
                                              << "bea"
                                              << "31 Piojos bea"
                                              << "";
        QTest::newRow("350 reaches Fuego") << 350 << "Fuego"
                                           << "bea"
                                           << "14 Fuego bea"
                                           << "";
        // Sonic costs exactly 350, so this row and the one above cover the case where price and
        // balance are equal.
        QTest::newRow("350 reaches Sonic") << 350 << "Sonic"
                                           << "bea"
                                           << "32 Sonic bea"
                                           << "";
        QTest::newRow("350 does not reach Bomba") << 350 << "Bomba"
                                                  << "bea"
                                                  << ""
                                                  << "Necesitas 400 GP para Bomba (tienes 350 GP)";
        QTest::newRow("recipient trimmed") << 50 << "Rosa"
                                           << "  bea \t"
                                           << "1 Rosa bea"
                                           << "";
        // The expected text ends in a blank because the test's format puts one before the
        // recipient, which is empty here. The picker lets an empty recipient through; it is the
        // layer that refuses it, as recipientRefused() shows.
        QTest::newRow("blank recipient is empty") << 50 << "Rosa"
                                                  << "   "
                                                  << "1 Rosa "
                                                  << "";
    }
    void pickerAnswers()
    {
        QFETCH(int, balance);
        QFETCH(QString, gift);
        QFETCH(QString, typed);
        ScopeFixture f;
        GlobalPointsService points(f.clock);
        points.start();
        // The clock is not advanced in this test, so time adds nothing to the balance.
        points.add(balance);
        GiftPickerState picker;
        picker.setPointsService(&points);
        QCOMPARE(picker.balance(), balance);
        QSignalSpy chosen(&picker, &GiftPickerState::gift);
        QSignalSpy snack(&picker, &GiftPickerState::snackBarRequested);
        GiftCatalogueModel* model = picker.catalogue();
        // The row is looked up by name in the model. It stays -1 for a name that is not there, and
        // the check below then stops the test before choose() gets a bad row.
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r).data(GiftCatalogueModel::NameRole).toString() == gift)
                row = r;
        QVERIFY(row >= 0);
        picker.choose(row, typed);
        // Stays empty when no gift was handed over, which is what the rows with a snackbar expect.
        // Each row thus checks both signals: the one that must come and the one that must not.
        QString got;
        if (!chosen.isEmpty())
            got = QStringLiteral("%1 %2 %3").arg(chosen.at(0).at(0).toInt()).arg(chosen.at(0).at(1).toString(), chosen.at(0).at(2).toString());
        QTEST(got, "chosen");
        QTEST(snack.isEmpty() ? QString() : snack.at(0).at(0).toString(), "snack");
        if (!snack.isEmpty())
            QCOMPARE(snack.at(0).at(1).toInt(), 2000);
    }

    // The catalogue model's greyed cells follow the balance as it moves.
    void cellsFollowTheBalance()
    {
        ScopeFixture f;
        GlobalPointsService points(f.clock);
        points.start();
        GiftPickerState picker;
        picker.setPointsService(&points);
        GiftCatalogueModel* model = picker.catalogue();
        // Reads the cells through the model's roles, as a view does, so it shows what the model
        // reports and not what the price rule alone would give.
        const auto affordable = [model] {
            QStringList out;
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r).data(GiftCatalogueModel::AffordableRole).toBool())
                    out << model->index(r).data(GiftCatalogueModel::NameRole).toString();
            return out;
        };
        QCOMPARE(model->rowCount(), 32);
        QCOMPARE(affordable(), QStringList {});
        // Attached after the points service is set, so updates from the setup are not counted.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        points.add(30);
        QCOMPARE(affordable(), QStringList({ "Mano", "Piojos" }));
        // Two cells change at 30 points, yet the model reports the move in a single signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(picker.balance(), 30);
    }

    // The close button hands over the sentinel, never a gift.
    void closeHandsOverTheSentinel()
    {
        GiftPickerState picker;
        QSignalSpy chosen(&picker, &GiftPickerState::gift);
        // Works without a points service: closing does not depend on a balance.
        picker.close();
        QCOMPARE(chosen.count(), 1);
        // Closing uses the same signal as a choice, so a receiver has to look at the id: -1 means
        // that no gift was picked.
        QCOMPARE(chosen.at(0).at(0).toInt(), -1);
        QCOMPARE(chosen.at(0).at(1).toString(), QString());
        QCOMPARE(chosen.at(0).at(2).toString(), QString());
    }

    // The confirmation's figures at a balance.
    void confirmationFigures_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<int>("giftId");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("canSend");
        QTest::newRow("equal to the price: 0, sendable") << 50 << 1 << "0 GP" << true;
        // 49 - 50 is shown as it is, below zero, and the same shortage blocks sending.
        QTest::newRow("one below: -1, not sendable") << 49 << 1 << "-1 GP" << false;
        QTest::newRow("plenty") << 500 << 18 << "100 GP" << true;
    }
    void confirmationFigures()
    {
        QFETCH(int, balance);
        QFETCH(int, giftId);
        const GiftItem gift = *gifts::findGift(giftId);
        GiftConfirmationState confirmation(gift, "#sala", "bea", balance);
        QCOMPARE(confirmation.title(), "Enviar " + gift.name);
        QCOMPARE(confirmation.recipientText(), QStringLiteral("a bea"));
        QCOMPARE(confirmation.price(), gift.price);
        QTEST(confirmation.remainingText(), "remaining");
        QTEST(confirmation.canSend(), "canSend");
        QSignalSpy confirmed(&confirmation, &GiftConfirmationState::confirmed);
        // Called on the row that cannot be sent as well. No signal may come then, so the guard has
        // to sit in confirm() itself and not just in a disabled button.
        confirmation.confirm();
        QCOMPARE(confirmed.count(), confirmation.canSend() ? 1 : 0);
    }

    // The line goes to the conversation the gift is given in: a channel as
    // a channel line, a private conversation to the peer (no channel named
    // after it is joined).
    void sendsTheGiftLine_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("wire");
        // The blanks round the nick are trimmed by the layer too, so a recipient that did not pass
        // through the picker still gives a clean field in the line.
        QTest::newRow("channel") << "#sala"
                                 << "  bea "
                                 << QStringList { "PRIVMSG #sala :" + kZw + "GIFT 🌹|Rosa|50|ana|bea" + kZw };
        // The conversation decides the target of the PRIVMSG. The list is compared whole, so a
        // JOIN for a channel named after the peer would fail this row.
        QTest::newRow("private") << "bea"
                                 << "bea"
                                 << QStringList { "PRIVMSG bea :" + kZw + "GIFT 🌹|Rosa|50|ana|bea" + kZw };
    }
    void sendsTheGiftLine()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, recipient);
        GiftsFixture f;
        QVERIFY(f.start(120));
        f.layer->showGiftConfirmation(1, conversation, recipient);
        GiftConfirmationState* confirmation = f.layer->confirmation();
        QVERIFY(confirmation);
        QCOMPARE(confirmation->recipient(), QStringLiteral("bea"));
        // 120 - 50, worked out when the confirmation opens; nothing has been spent at this point.
        QCOMPARE(confirmation->remaining(), 70);
        confirmation->confirm();
        // Confirming takes the confirmation down, so the layer is asked again and the earlier
        // pointer is not used after this.
        QVERIFY(!f.layer->confirmation());
        QTEST(f.gifts(), "wire");
        QCOMPARE(f.points->balance(), 70);
        QCOMPARE(f.sent->count(), 1);
        // The sender's own card appears as soon as the line is sent, under the own nick, without
        // waiting for the server to send anything back.
        QCOMPARE(f.cards(), QStringList { "ana 🌹 Rosa" });
        // The own card says whom the gift went to, not that it came from us.
        QCOMPARE(f.layer->cards()->index(0).data(GiftCardsModel::LineRole).toString(),
                 QStringLiteral("¡Has enviado un regalo a bea!"));
        QCOMPARE(f.snackTexts(), QStringList {});
    }

    // A line the engine refuses costs nothing and shows nothing.
    void refusedLineGivesThePointsBack()
    {
        GiftsFixture f;
        QVERIFY(f.start(120));
        // Not in #otra: the engine refuses the line.
        f.layer->showGiftConfirmation(1, "#otra", "bea");
        // Opening does not check whether the conversation is joined. The refusal comes at
        // confirm(), when the line is handed to the engine.
        QVERIFY(f.layer->confirmation());
        f.layer->confirmation()->confirm();
        // The full 120 again, not 70: a failed send must leave the balance as it was before
        // confirming.
        QCOMPARE(f.points->balance(), 120);
        QCOMPARE(f.sent->count(), 0);
        QCOMPARE(f.cards(), QStringList {});
        QCOMPARE(f.snackTexts(), QStringList { GiftsLayerState::kNotSent });
        QVERIFY(!f.gifts().contains("PRIVMSG #otra :" + kZw + "GIFT 🌹|Rosa|50|ana|bea" + kZw));
    }

    // A recipient that is no nick is refused before anything is spent.
    void recipientRefused_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::newRow("blank inside") << "be a";
        QTest::newRow("pipe") << "bea|9999";
        QTest::newRow("comma") << "bea,cid";
        // The line break would end the PRIVMSG and let the rest go out as a QUIT command.
        QTest::newRow("line feed") << "bea\r\nQUIT :x";
        // Trimming leaves an empty nick, which is refused like the malformed ones.
        QTest::newRow("only blanks") << "   ";
    }
    void recipientRefused()
    {
        QFETCH(QString, recipient);
        GiftsFixture f;
        QVERIFY(f.start(120));
        f.layer->showGiftConfirmation(1, "#sala", recipient);
        // The check comes before the confirmation is created, so there is no price to give back
        // and nothing to cancel.
        QVERIFY(!f.layer->confirmation());
        QCOMPARE(f.snackTexts(), QStringList { GiftsLayerState::kInvalidRecipient });
        QCOMPARE(f.points->balance(), 120);
        QCOMPARE(f.gifts(), QStringList {});
    }

    // The balance fell between opening and confirming: nothing happens.
    void balanceFellMeanwhile()
    {
        GiftsFixture f;
        QVERIFY(f.start(60));
        f.layer->showGiftConfirmation(1, "#sala", "bea");
        // Leaves 40, below the price of 50, while the open confirmation was created at 60.
        QVERIFY(f.points->spend(20));
        // The balance has to be looked at again here; trusting the figure from the opening would
        // spend 50 out of 40.
        f.layer->confirmation()->confirm();
        QCOMPARE(f.points->balance(), 40);
        QCOMPARE(f.gifts(), QStringList {});
        // Unlike a line the engine refuses, this case ends without a message.
        QCOMPARE(f.snackTexts(), QStringList {});
        QCOMPARE(f.cards(), QStringList {});
    }

    // "Cancelar" sends nothing and spends nothing.
    void cancelSendsNothing()
    {
        GiftsFixture f;
        QVERIFY(f.start(60));
        f.layer->showGiftConfirmation(1, "#sala", "bea");
        f.layer->confirmation()->cancel();
        QVERIFY(!f.layer->confirmation());
        QCOMPARE(f.points->balance(), 60);
        QCOMPARE(f.gifts(), QStringList {});
    }

    // The message area's gift answer reaches the confirmation while the
    // layer is up, and says "No disponible todavía" no more.
    void pickerChoiceOpensTheConfirmation()
    {
        GiftsFixture f;
        QVERIFY(f.start(60));
        // Built on the same scope as the layer, so both use the same shell router and the area's
        // request can reach the layer.
        MessageAreaState area(*f.scope);
        area.setConversation("#sala");
        QSignalSpy areaSnacks(&area, &MessageAreaState::snackBarRequested);
        // The answer is false although the confirmation opens, so it must not be read as a sign of
        // failure.
        QVERIFY(!area.giftChosen(1, "Rosa", "bea"));
        QVERIFY(f.layer->confirmation());
        QCOMPARE(f.layer->confirmation()->conversation(), QStringLiteral("#sala"));
        QCOMPARE(areaSnacks.count(), 0);
        // Gone with the layer: the shell reaches nothing again.
        f.layer.reset();
        // Once the layer is destroyed it no longer answers requests, so the router finds no taker
        // and returns false.
        QVERIFY(!f.scope->read(shellRouterProvider).offer(shell::ShowGiftCard { "🌹", "Rosa", "bea" }));
    }

    // Other people's cards pass the gate: blocked senders show nothing, one
    // per sender per 10 s, three at most; a card that leaves makes room.
    void remoteCards()
    {
        GiftsFixture f;
        // A balance of 0 is enough, since cards for received gifts cost nothing.
        QVERIFY(f.start(0));
        f.scope->read(privacyServiceProvider).blockUser("mal");
        shell::Router& router = f.scope->read(shellRouterProvider);
        // True means that the layer took the request, not that a card came up: the blocked sender
        // gets the same answer as the others, and the list further down shows who got a card.
        QVERIFY(router.offer(shell::ShowGiftCard { "💣", "Bomba", "mal" }));
        QVERIFY(router.offer(shell::ShowGiftCard { "🌹", "Rosa", "bea" }));
        // The clock has not moved since bea's first card, so the spacing per sender drops this
        // one.
        QVERIFY(router.offer(shell::ShowGiftCard { "🌹", "Rosa", "bea" }));
        QVERIFY(router.offer(shell::ShowGiftCard { "🔥", "Fuego", "cid" }));
        QVERIFY(router.offer(shell::ShowGiftCard { "🦔", "Sonic", "dan" }));
        // A new sender, but bea, cid and dan already fill the three places.
        QVERIFY(router.offer(shell::ShowGiftCard { "🐱", "Gato", "eva" }));
        QCOMPARE(f.cards(), QStringList({ "bea 🌹 Rosa", "cid 🔥 Fuego", "dan 🦔 Sonic" }));
        QCOMPARE(f.layer->cards()->index(0).data(GiftCardsModel::LineRole).toString(),
                 QStringLiteral("bea te ha enviado un regalo!"));
        f.layer->cardFinished(f.layer->cards()->cards().first().id);
        // Moves past the 10 s spacing, so what lets eva in is the place freed by bea's card.
        f.clock.advance(10'000);
        router.offer(shell::ShowGiftCard { "🐱", "Gato", "eva" });
        QCOMPARE(f.cards(), QStringList({ "cid 🔥 Fuego", "dan 🦔 Sonic", "eva 🐱 Gato" }));
        // A card finished twice frees one place only.
        const int last = f.layer->cards()->cards().last().id;
        // Takes the count from three to two. If the repeated call lowered it to one, the gate
        // would let in two more cards beside the two still up, making four.
        f.layer->cardFinished(last);
        f.layer->cardFinished(last);
        QCOMPARE(f.layer->gate().onScreen(), 2);
    }

    // With reduced motion the cards say they do not move.
    void reducedMotionCards()
    {
        GiftsFixture f;
        QVERIFY(f.start(100));
        // Set before any card is made, so both cards below are created under reduced motion.
        f.scope->read(reduceMotionProvider).setReduceMotion(true);
        // The two ways a card comes up are both covered: a popup shown directly, and the sender's
        // own card after confirming.
        f.layer->showGiftPopup("🌹", "Rosa", "bea");
        f.layer->showGiftConfirmation(1, "#sala", "bea");
        f.layer->confirmation()->confirm();
        // Checked before the loop so that both rows are known to exist; data read from a missing
        // row would convert to false and pass unnoticed.
        QCOMPARE(f.layer->cards()->rowCount(), 2);
        for (int r = 0; r < 2; ++r)
            QVERIFY(!f.layer->cards()->index(r).data(GiftCardsModel::AnimatedRole).toBool());
    }
};

WL_TEST_MAIN(TstGiftsLayer)
#include "tst_gifts_layer.moc"
