// Gifts against a real InspIRCd, with other people who read and send the
// lines: the app's gift arrives exactly, in a channel and in a private
// conversation (where no channel named after the peer is joined); another
// person's gift puts a card on the app's screen and credits its price; a
// line naming someone else as its sender, a blocked sender and a negative
// price give nothing; twenty gifts within two seconds show at most three
// cards, and every price still counts.

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/notification_service_provider.h"
#include "providers/runtime_providers.h"
#include "providers/service_providers.h"
#include "recording_notification_service.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/gifts/gift_confirmation_state.h"
#include "screens/gifts/gifts_layer_state.h"
#include "services/global_points_service.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "services/remote_effect_gate.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#regalos");
const QString kZw = QStringLiteral("\u200B");

QString giftText(const QString& fields) { return kZw + QStringLiteral("GIFT ") + fields + kZw; }

// Whether a raw line (message tags first, when the server sends them)
// comes from `nick`.
bool isFrom(const QString& line, const QString& nick)
{
    const QString untagged = line.startsWith(QLatin1Char('@')) ? line.section(QLatin1Char(' '), 1) : line;
    return untagged.startsWith(QLatin1Char(':') + nick + QLatin1Char('!'));
}

struct Person {
    ScopeFixture fx;
    std::unique_ptr<Heard> heard;
    QString nick;

    explicit Person(const QString& nick)
        : nick(nick)
    {
        heard = std::make_unique<Heard>(fx.engine());
        fx.scope->read(currentNicknameProvider).set(nick);
    }
    bool join()
    {
        const int start = int(heard->raw.size());
        fx.engine().joinChannel(kChannel);
        if (!heard->sees(QStringLiteral(" 366 "), start))
            return false;
        fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
        return fx.engine().conversations().isJoined(kChannel);
    }
};

} // namespace

class TstGiftsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    // Ana runs the app's chat screen and gifts; the others are plain clients.
    std::unique_ptr<Person> _ana;
    QList<Person*> _others;
    std::unique_ptr<ChatScreenState> _chat;
    std::unique_ptr<GiftsLayerState> _gifts;

    Person& beto() { return *_others.at(0); }
    GlobalPointsService& points() { return *_chat->pointsService(); }
    QStringList cards() const
    {
        QStringList out;
        for (const GiftCardsModel::Card& c : _gifts->cards()->cards())
            out << c.senderNick + " " + c.emoji + " " + c.giftName;
        return out;
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<Person>(QStringLiteral("Ana"));
        for (const char* nick : { "Beto", "Cid", "Dora", "Eva" })
            _others << new Person(QLatin1String(nick));
        int done = 0;
        bool failed = false;
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(_ana->fx.engine(), "Ana", finished);
        for (Person* p : _others)
            _ircd->connectAndRegister(p->fx.engine(), p->nick, finished);
        QVERIFY(QTest::qWaitFor([&] { return done == 1 + _others.size(); }, 20'000));
        QVERIFY(!failed);
        QVERIFY(_ana->join());
        for (Person* p : _others)
            QVERIFY(p->join());
        _ana->fx.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>());
        _chat = std::make_unique<ChatScreenState>(*_ana->fx.scope);
        _gifts = std::make_unique<GiftsLayerState>(*_ana->fx.scope);
        _gifts->setPointsService(_chat->pointsService());
    }
    void cleanupTestCase()
    {
        _gifts.reset();
        _chat.reset();
        qDeleteAll(_others);
        _others.clear();
        _ana.reset();
        _ircd.reset();
    }
    // Every test starts with no card up and the per-sender spacing over.
    void init()
    {
        while (!_gifts->cards()->cards().isEmpty())
            _gifts->cardFinished(_gifts->cards()->cards().first().id);
        _ana->fx.clock.advance(RemoteEffectGate::kPerSenderMs);
    }

    // The app's gift in the channel reaches the others exactly.
    void channelGift()
    {
        points().add(100);
        const int before = points().balance();
        const int start = int(beto().heard->raw.size());
        _gifts->showGiftConfirmation(1, kChannel, QStringLiteral(" Beto "));
        QVERIFY(_gifts->confirmation());
        _gifts->confirmation()->confirm();
        const QString line = beto().heard->waitEnding(QStringLiteral(" PRIVMSG #regalos :") + giftText("🌹|Rosa|50|Ana|Beto"), start);
        QVERIFY2(isFrom(line, QStringLiteral("Ana")), qPrintable(beto().heard->since(start).join('\n')));
        QCOMPARE(points().balance(), before - 50);
        QCOMPARE(cards(), QStringList { "Ana 🌹 Rosa" });
    }

    // In a private conversation the line goes to the peer; no channel
    // named after the peer is joined.
    void privateGift()
    {
        points().add(100);
        const int anaStart = int(_ana->heard->raw.size());
        const int start = int(beto().heard->raw.size());
        _gifts->showGiftConfirmation(31, QStringLiteral("Beto"), QStringLiteral("Beto"));
        QVERIFY(_gifts->confirmation());
        _gifts->confirmation()->confirm();
        const QString line = beto().heard->waitEnding(QStringLiteral(" PRIVMSG Beto :") + giftText("🪲|Piojos|10|Ana|Beto"), start);
        QVERIFY2(isFrom(line, QStringLiteral("Ana")), qPrintable(beto().heard->since(start).join('\n')));
        QTest::qWait(300);
        const QRegularExpression joinedPeer(QStringLiteral("JOIN :?#beto"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& l : _ana->heard->since(anaStart))
            QVERIFY2(!joinedPeer.match(l).hasMatch(), qPrintable(l));
        QVERIFY(!_ana->fx.engine().conversations().isJoined(QStringLiteral("#beto")));
    }

    // What other people's lines do on the app's screen and balance.
    void received_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("credit");
        QTest::newRow("a gift for Ana") << "🔥|Fuego|350|Beto|Ana" << false << QStringList { "Beto 🔥 Fuego" } << 350;
        QTest::newRow("recipient in other case") << "🌹|Rosa|50|Beto|ana" << false << QStringList { "Beto 🌹 Rosa" } << 50;
        QTest::newRow("for someone else") << "🌹|Rosa|50|Beto|Cid" << false << QStringList {} << 0;
        QTest::newRow("naming another sender") << "💎|Diamante|500|Cid|Ana" << false << QStringList {} << 0;
        QTest::newRow("blocked sender") << "💎|Diamante|500|Beto|Ana" << true << QStringList {} << 0;
        QTest::newRow("negative price") << "💣|Bomba|-5000|Beto|Ana" << false << QStringList { "Beto 💣 Bomba" } << 0;
        QTest::newRow("enormous price") << "💣|Bomba|99999999999999|Beto|Ana" << false << QStringList { "Beto 💣 Bomba" } << 30;
    }
    void received()
    {
        QFETCH(QString, fields);
        QFETCH(bool, blocked);
        QFETCH(QStringList, cards);
        QFETCH(int, credit);
        PrivacyService& privacy = _ana->fx.scope->read(privacyServiceProvider);
        if (blocked)
            privacy.blockUser(QStringLiteral("Beto"));
        const int before = points().balance();
        const int start = int(_ana->heard->raw.size());
        QVERIFY(beto().fx.engine().sendMessage(kChannel, giftText(fields)));
        // A plain line after it: once it is in, the gift line was read.
        QVERIFY(beto().fx.engine().sendMessage(kChannel, QStringLiteral("hecho")));
        QVERIFY(!_ana->heard->waitEnding(QStringLiteral(" PRIVMSG #regalos :hecho"), start).isEmpty());
        if (blocked)
            privacy.unblockUser(QStringLiteral("Beto"));
        QCOMPARE(this->cards(), cards);
        QCOMPARE(points().balance() - before, credit);
    }

    // Twenty gifts from four people within two seconds: three cards at
    // most, every price counted once.
    void flood()
    {
        const int before = points().balance();
        const int start = int(_ana->heard->raw.size());
        for (int round = 0; round < 5; ++round) {
            for (Person* p : _others)
                QVERIFY(p->fx.engine().sendMessage(kChannel, giftText("🪲|Piojos|10|" + p->nick + "|Ana")));
            QTest::qWait(350);
        }
        QVERIFY(_ana->heard->sees(QStringLiteral("^(@\\S+ )?:Eva!.*\\|Eva\\|Ana"), start));
        QVERIFY(QTest::qWaitFor([&] { return points().balance() - before == 200; }, 8000));
        QCOMPARE(cards().size(), RemoteEffectGate::kMaxOnScreen);
        QTest::qWait(300);
        QCOMPARE(points().balance() - before, 200);
    }
};

WL_TEST_MAIN(TstGiftsInspircd)
#include "tst_gifts_inspircd.moc"
