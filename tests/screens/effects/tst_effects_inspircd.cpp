// The overlays against a real InspIRCd, set off by other people's lines as
// their clients send them: a CTCP PING is a poke with the sender's nick, an
// action aimed at us is its overlay, our own kick shows channel and reason
// (once per channel in ten seconds), a pumpkin plays the scream and the
// clip, a blocked sender starts nothing, the kiss of the user list reaches the peer as one private line, and a flood of
// pokes, actions and pumpkins from four people starts no more overlays than
// the gate lets through.

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/chat_effects.h"
#include "providers/notification_service_provider.h"
#include "providers/runtime_providers.h"
#include "providers/service_providers.h"
#include "providers/sound_service_provider.h"
#include "recording_notification_service.h"
#include "recording_sound_service.h"
#include "scares/recording_scare_stage.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/effects/effects_layer_state.h"
#include "screens/effects/private_kiss.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "screens/effects/scares/scare_stage.h"
#include "services/irc/irc_service.h"
#include "services/privacy_service.h"
#include "services/remote_effect_gate.h"
#include "test_env.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString kChannel = QStringLiteral("#efectos");
// Beto joins it first, so he holds the operator status that kicks.
const QString kKickChannel = QStringLiteral("#patadas");
const QChar kCtcp(0x01);

QString ctcp(const QString& body) { return kCtcp + body + kCtcp; }

// A raw line without its message tags.
QString untagged(const QString& line)
{
    return line.startsWith(QLatin1Char('@')) ? line.section(QLatin1Char(' '), 1) : line;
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
    IRCService& engine() { return fx.engine(); }
    bool join(const QString& channel)
    {
        const int start = int(heard->raw.size());
        engine().joinChannel(channel);
        if (!heard->sees(QStringLiteral(" 366 \\S+ ") + QRegularExpression::escape(channel) + QStringLiteral(" "),
                         start))
            return false;
        fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
        return engine().conversations().isJoined(channel);
    }
};

// An overlay that started on the layer: its kind ("poke", "action:🤗",
// "kick"), the nick or channel it names, and when on the layer's clock.
struct Start {
    QString kind;
    QString who;
    qint64 atMs;
};

} // namespace

class TstEffectsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    // Ana runs the app's chat screen and its overlays; the others are plain
    // clients.
    std::unique_ptr<Person> _ana;
    QList<Person*> _others;
    std::unique_ptr<ChatScreenState> _chat;
    std::unique_ptr<EffectsLayerState> _layer;
    QList<Start> _starts;
    // Where Ana's scares show.
    RecordingScareStage _stage;

    Person& beto() { return *_others.at(0); }
    ManualTimeSource& clock() { return _ana->fx.clock; }

    // What is on screen, as the layer's slots give it.
    QStringList shown() const
    {
        QStringList out;
        if (_layer->pokeEntry())
            out << "poke: " + _layer->pokeText();
        if (_layer->actionEntry())
            out << "action: " + _layer->actionText();
        if (_layer->kickEntry())
            out << "kick: " + _layer->kickChannel() + " (" + _layer->kickReason() + ")";
        return out;
    }

    // Once a plain private line `person` sends after the others has reached
    // Ana, the lines before it were read too (one connection keeps the
    // order), and the screen's reactions queued after the frame have run.
    bool settle(Person& person)
    {
        static int serial = 0;
        const QString mark = QStringLiteral("hecho%1").arg(++serial);
        const int start = int(_ana->heard->raw.size());
        if (!person.engine().sendPrivateMessage(QStringLiteral("Ana"), mark))
            return false;
        if (!_ana->heard->sees(QStringLiteral(" PRIVMSG Ana :") + mark + QStringLiteral("$"), start))
            return false;
        QTest::qWait(50);
        return true;
    }

    bool kickAna(const QString& reason)
    {
        const int start = int(_ana->heard->raw.size());
        if (!beto().engine().sendRaw(QStringLiteral("KICK ") + kKickChannel + QStringLiteral(" Ana :") + reason))
            return false;
        if (!_ana->heard->sees(QStringLiteral(" KICK ") + kKickChannel + QStringLiteral(" Ana "), start))
            return false;
        QTest::qWait(50);
        return true;
    }

    int startsOf(const QString& kind) const
    {
        return int(std::count_if(_starts.cbegin(), _starts.cend(), [&](const Start& s) { return s.kind == kind; }));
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
            _ircd->connectAndRegister(p->engine(), p->nick, finished);
        QVERIFY(QTest::qWaitFor([&] { return done == 1 + _others.size(); }, 20'000));
        QVERIFY(!failed);
        QVERIFY(beto().join(kKickChannel));
        QVERIFY(_ana->join(kKickChannel));
        QVERIFY(_ana->join(kChannel));
        for (Person* p : _others)
            QVERIFY(p->join(kChannel));
        _ana->fx.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>());
        _chat = std::make_unique<ChatScreenState>(*_ana->fx.scope);
        _layer = std::make_unique<EffectsLayerState>(*_ana->fx.scope);
        _ana->fx.scope->read(scareStageSlotProvider).setScareStage(&_stage);
        // The scares answer the shell, as the stage's layer has them do.
        _ana->fx.scope->read(gloamtideScaresProvider);

        // Every overlay that starts, with the layer's time.
        const auto started = [this](const QString& kind, int entry, const QString& who) {
            if (entry)
                _starts << Start { kind, who, clock().monotonicMs() };
        };
        connect(_layer.get(), &EffectsLayerState::pokeChanged, this,
                [=, this] { started("poke", _layer->pokeEntry(), _layer->pokeNick()); });
        connect(_layer.get(), &EffectsLayerState::actionChanged, this, [=, this] {
            started("action:" + _layer->actionEmoji(), _layer->actionEntry(), _layer->actionNick());
        });
        connect(_layer.get(), &EffectsLayerState::kickChanged, this,
                [=, this] { started("kick", _layer->kickEntry(), _layer->kickChannel()); });
    }
    void cleanupTestCase()
    {
        if (_ana)
            _ana->fx.scope->read(scareStageSlotProvider).clearScareStage(&_stage);
        _layer.reset();
        _chat.reset();
        qDeleteAll(_others);
        _others.clear();
        _ana.reset();
        _ircd.reset();
    }
    // Every test starts with nothing on screen and the gate's spacing and
    // quota over.
    void init()
    {
        clock().advance(RemoteEffectGate::kOverlayWindowMs + EffectsLayerState::kKickPerChannelMs);
        QCOMPARE(shown(), QStringList {});
        _starts.clear();
    }

    // Lines from Beto, as his client sends them, and what they put on
    // Ana's screen.
    void received_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("shown");
        const QString ping = "PRIVMSG Ana :" + ctcp("PING 1765939200");
        const QString hug = "PRIVMSG #efectos :" + ctcp("ACTION 🤗 Ana");
        QTest::newRow("a CTCP PING is a poke with the sender's nick")
            << ping << false << QStringList { "poke: Beto te ha dado un zumbido" };
        QTest::newRow("a hug for Ana in the channel") << hug << false << QStringList { "action: Beto te ha dado un abrazo" };
        QTest::newRow("a hug for Ana in the other case")
            << "PRIVMSG #efectos :" + ctcp("ACTION 🤗 ana") << false << QStringList { "action: Beto te ha dado un abrazo" };
        QTest::newRow("a hug in private")
            << "PRIVMSG Ana :" + ctcp("ACTION 🤗") << false << QStringList { "action: Beto te ha dado un abrazo" };
        QTest::newRow("a hug for someone else") << "PRIVMSG #efectos :" + ctcp("ACTION 🤗 Cid") << false << QStringList {};
        QTest::newRow("an unknown kind") << "PRIVMSG #efectos :" + ctcp("ACTION 🦄 Ana") << false << QStringList {};
        QTest::newRow("a blocked sender's poke") << ping << true << QStringList {};
        QTest::newRow("a blocked sender's hug") << hug << true << QStringList {};
    }
    void received()
    {
        QFETCH(QString, line);
        QFETCH(bool, blocked);
        PrivacyService& privacy = _ana->fx.scope->read(privacyServiceProvider);
        if (blocked)
            privacy.blockUser(QStringLiteral("Beto"));
        QVERIFY(beto().engine().sendRaw(line));
        QVERIFY(settle(beto()));
        if (blocked)
            privacy.unblockUser(QStringLiteral("Beto"));
        QTEST(shown(), "shown");
    }

    // A pumpkin from Beto, bare in the channel, aimed at Ana or in private,
    // plays the scream; the full-screen clip comes with the first only, as
    // it shows once a minute at most. One aimed at someone else, or from a
    // blocked sender, does neither.
    void pumpkin_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("screams");
        QTest::addColumn<int>("clips");
        QTest::newRow("bare in the channel") << "PRIVMSG #efectos :" + ctcp("ACTION 🎃") << false << 1 << 1;
        QTest::newRow("for Ana, within the minute") << "PRIVMSG #efectos :" + ctcp("ACTION 🎃 Ana") << false << 1 << 0;
        QTest::newRow("in private, within the minute") << "PRIVMSG Ana :" + ctcp("ACTION 🎃") << false << 1 << 0;
        QTest::newRow("for someone else") << "PRIVMSG #efectos :" + ctcp("ACTION 🎃 Cid") << false << 0 << 0;
        QTest::newRow("from a blocked sender") << "PRIVMSG #efectos :" + ctcp("ACTION 🎃") << true << 0 << 0;
    }
    void pumpkin()
    {
        QFETCH(QString, line);
        QFETCH(bool, blocked);
        QFETCH(int, screams);
        QFETCH(int, clips);
        // The scare's own spacing is over (init() moved the clock on).
        GloamtideScare::_reset();
        _stage.shown.clear();
        auto& sounds = static_cast<RecordingSoundService&>(_ana->fx.scope->read(soundServiceProvider));
        const qsizetype heardBefore = sounds.oneShotRequests().size();
        PrivacyService& privacy = _ana->fx.scope->read(privacyServiceProvider);
        if (blocked)
            privacy.blockUser(QStringLiteral("Beto"));
        QVERIFY(beto().engine().sendRaw(line));
        QVERIFY(settle(beto()));
        if (blocked)
            privacy.unblockUser(QStringLiteral("Beto"));
        const QStringList heard = sounds.oneShotRequests().mid(heardBefore);
        QCOMPARE(heard.filter(QStringLiteral("gt_scream")).size(), screams);
        QCOMPARE(_stage.clips().size(), clips);
        if (clips)
            QVERIFY2(_stage.clips().first().endsWith(QStringLiteral(" full")), qPrintable(_stage.clips().first()));
    }

    // Beto kicks Ana: the overlay names the channel and the reason; a kick
    // from the same channel within ten seconds starts no second overlay.
    void kick()
    {
        QVERIFY(kickAna(QStringLiteral("fuera de aquí")));
        QCOMPARE(shown(), QStringList { "kick: #patadas (fuera de aquí)" });

        QVERIFY(_ana->join(kKickChannel));
        clock().advance(3000);
        QVERIFY(kickAna(QStringLiteral("otra vez")));
        QCOMPARE(shown(), QStringList { "kick: #patadas (fuera de aquí)" });
        QCOMPARE(startsOf("kick"), 1);

        QVERIFY(_ana->join(kKickChannel));
        clock().advance(EffectsLayerState::kKickPerChannelMs);
        QVERIFY(kickAna(QStringLiteral("la tercera")));
        QCOMPARE(shown(), QStringList { "kick: #patadas (la tercera)" });
        QCOMPARE(startsOf("kick"), 2);
        QVERIFY(_ana->join(kKickChannel));
    }

    // The kiss of the user list reaches Beto as exactly one private line
    // from Ana; no channel named after him is joined.
    void privateKiss()
    {
        const int anaStart = int(_ana->heard->raw.size());
        const int start = int(beto().heard->raw.size());
        QVERIFY(_ana->fx.scope->read(chatEffectsProvider).sendPrivateKiss(QStringLiteral("Beto")));
        // A plain line after it: once it is in, the kiss was read.
        QVERIFY(_ana->fx.engine().sendPrivateMessage(QStringLiteral("Beto"), QStringLiteral("hecho")));
        QVERIFY(beto().heard->sees(QStringLiteral(" PRIVMSG Beto :hecho$"), start));
        QStringList kisses;
        for (const QString& l : beto().heard->since(start)) {
            const QString line = untagged(l);
            if (line.startsWith(QStringLiteral(":Ana!")) && !line.endsWith(QStringLiteral(" :hecho")))
                kisses << line.section(QLatin1Char(' '), 1);
        }
        QCOMPARE(kisses, QStringList { "PRIVMSG Beto :" + PrivateKiss::kKissLine });
        const QRegularExpression joinedPeer(QStringLiteral("JOIN :?#beto"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& l : _ana->heard->since(anaStart))
            QVERIFY2(!joinedPeer.match(l).hasMatch(), qPrintable(l));
        QVERIFY(!_ana->fx.engine().conversations().isJoined(QStringLiteral("#beto")));
    }

    // Four people flood pokes, hugs, coffees and pumpkins at 50 lines a
    // second, Ana's clock keeping pace; then, ten seconds later, again.
    // Each time exactly the window's quota of overlays starts (there are
    // more senders and kinds than that), none from one sender and kind
    // twice within ten seconds, and every line still reaches Ana.
    void flood()
    {
        constexpr int kLineMs = 20;
        const QStringList kinds {
            "PRIVMSG Ana :" + ctcp("PING 1765939200"),
            "PRIVMSG #efectos :" + ctcp("ACTION 🤗 Ana"),
            "PRIVMSG #efectos :" + ctcp("ACTION ☕ Ana"),
            "PRIVMSG #efectos :" + ctcp("ACTION 🎃"),
        };
        int sent = 0;
        const auto burst = [&](int lines) {
            QElapsedTimer paced;
            paced.start();
            for (int i = 0; i < lines; ++i, ++sent) {
                Person& p = *_others.at(sent % _others.size());
                // Every sender goes through every kind.
                const QString& line = kinds.at((sent / _others.size()) % kinds.size());
                if (!p.engine().sendRaw(line))
                    return false;
                clock().advance(kLineMs);
                const qint64 due = qint64(i + 1) * kLineMs;
                QTest::qWait(int(qMax<qint64>(0, due - paced.elapsed())));
            }
            for (Person* p : _others)
                if (!settle(*p))
                    return false;
            return true;
        };

        const int floodStart = int(_ana->heard->raw.size());
        QVERIFY(burst(150));
        QCOMPARE(_starts.size(), RemoteEffectGate::kMaxOverlaysPerWindow);
        clock().advance(RemoteEffectGate::kOverlayWindowMs);
        QVERIFY(burst(100));
        QCOMPARE(_starts.size(), 2 * RemoteEffectGate::kMaxOverlaysPerWindow);

        for (int i = 0; i < _starts.size(); ++i) {
            const Start& a = _starts.at(i);
            int inWindow = 0;
            for (int j = i; j < _starts.size(); ++j) {
                const Start& b = _starts.at(j);
                if (b.atMs - a.atMs >= RemoteEffectGate::kOverlayWindowMs)
                    continue;
                ++inWindow;
                if (j != i)
                    QVERIFY2(a.kind != b.kind || a.who.compare(b.who, Qt::CaseInsensitive) != 0,
                             qPrintable(a.kind + " " + a.who));
            }
            QVERIFY(inWindow <= RemoteEffectGate::kMaxOverlaysPerWindow);
        }
        QCOMPARE(startsOf("kick"), 0);

        // The lines themselves are not dropped: every one reached Ana.
        int arrived = 0;
        for (const QString& l : _ana->heard->since(floodStart)) {
            const QString line = untagged(l);
            if (line.startsWith(QStringLiteral(":Ana!")))
                continue;
            for (const QString& k : kinds)
                if (line.endsWith(QLatin1Char(' ') + k))
                    ++arrived;
        }
        QCOMPARE(arrived, sent);
    }
};

WL_TEST_MAIN(TstEffectsInspircd)
#include "tst_effects_inspircd.moc"
