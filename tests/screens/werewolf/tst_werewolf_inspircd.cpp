// The werewolf sheet against a real InspIRCd, with a second person in
// #werewolf who reads what arrives: each button's exact line, the vote for
// a nick typed with blanks around it, nothing for a blank vote, and
// nothing (and the refusal on the sender's screen) while the sender is not
// in the channel.

#include "../../providers/scope_fixture.h"
#include "inspircd_fixture.h"
#include "providers/runtime_providers.h"
#include "screens/werewolf/werewolf_layer_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#werewolf");

// Whether a raw line (message tags first, when the server sends them)
// comes from `nick`.
bool isFrom(const QString& line, const QString& nick)
{
    const QString untagged = line.startsWith(QLatin1Char('@')) ? line.section(QLatin1Char(' '), 1) : line;
    return untagged.startsWith(QLatin1Char(':') + nick + QLatin1Char('!'));
}

// One person: a scope and its engine's lines from the server.
struct Person {
    ScopeFixture fx;
    QStringList raw;
    QString nick;

    explicit Person(const QString& n)
        : nick(n)
    {
        fx.engine().addDebugLogListener([this](const QString& l) { raw << l; });
    }
    bool join()
    {
        const int start = int(raw.size());
        fx.engine().joinChannel(kChannel);
        if (!QTest::qWaitFor([&] { return !raw.mid(start).filter(QStringLiteral(" 366 ")).isEmpty(); }, 5000))
            return false;
        fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
        fx.scope->read(currentChannelProvider).set(kChannel);
        return fx.engine().conversations().isJoined(kChannel);
    }
    // The channel messages from `from` that arrived after `start`, up to
    // and including the marker line `until` (waited for).
    QStringList messagesUntil(const QString& from, const QString& until, int start)
    {
        const QString tail = QStringLiteral(" PRIVMSG ") + kChannel + QStringLiteral(" :") + until;
        if (!QTest::qWaitFor([&] {
                for (int i = start; i < raw.size(); ++i)
                    if (raw.at(i).endsWith(tail))
                        return true;
                return false;
            },
                             5000))
            return { QStringLiteral("(the marker never arrived)") };
        QStringList out;
        const QRegularExpression privmsg(QStringLiteral(" PRIVMSG ") + QRegularExpression::escape(kChannel) + QStringLiteral(" :(.*)$"));
        for (int i = start; i < raw.size(); ++i) {
            const QRegularExpressionMatch m = privmsg.match(raw.at(i));
            if (m.hasMatch() && isFrom(raw.at(i), from))
                out << m.captured(1);
            if (raw.at(i).endsWith(tail))
                break;
        }
        return out;
    }
};

} // namespace

class TstWerewolfInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<Person> _ana;
    std::unique_ptr<Person> _beto;
    std::unique_ptr<WerewolfLayerState> _layer;
    int _markers = 0;

    // Ana writes a marker after what the test did: what Beto reads up to it
    // is all the layer sent.
    QStringList betoReadsFromAna(int start)
    {
        const QString marker = QStringLiteral("fin %1").arg(++_markers);
        _ana->fx.engine().sendMessage(kChannel, marker);
        QStringList lines = _beto->messagesUntil(_ana->nick, marker, start);
        if (!lines.isEmpty() && lines.last() == marker)
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<Person>(QStringLiteral("Ana"));
        _beto = std::make_unique<Person>(QStringLiteral("Beto"));
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(_ana->fx.engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(_beto->fx.engine(), "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        _ana->fx.scope->read(currentNicknameProvider).set(_ana->nick);
        _beto->fx.scope->read(currentNicknameProvider).set(_beto->nick);
        QVERIFY(_beto->join());
        _layer = std::make_unique<WerewolfLayerState>(*_ana->fx.scope);
    }
    void cleanupTestCase()
    {
        _layer.reset();
        _beto.reset();
        _ana.reset();
        _ircd.reset();
    }

    // Ana is not in #werewolf yet: her button sends Beto nothing and her
    // screen says it was not sent. (The engine starts her JOIN meanwhile.)
    void refusedBeforeJoining()
    {
        QSignalSpy snacks(_layer.get(), &WerewolfLayerState::snackBarRequested);
        const int start = int(_beto->raw.size());
        _layer->chooseCommand(QStringLiteral("joingame"));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("No se envió: no estás en #werewolf."));
        QVERIFY(_ana->join());
        QCOMPARE(betoReadsFromAna(start), QStringList());
    }

    // Each button, as Beto reads it in #werewolf.
    void buttons_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("received");
        QTest::newRow("Crear partida") << "begingame"
                                       << ".begingame";
        QTest::newRow("Empezar") << "startgame"
                                 << ".startgame";
        QTest::newRow("Salir") << "leavegame"
                               << ".leavegame";
        QTest::newRow("Reglas") << "tellrules"
                                << ".tellrules";
        QTest::newRow("Unirse") << "joingame"
                                << ".joingame";
        QTest::newRow("Proteger") << "protect"
                                  << ".protect";
        QTest::newRow("Ver votos") << "votes"
                                   << ".votes";
        QTest::newRow("Mi rol") << "whatami"
                                << ".whatami";
        QTest::newRow("Jugadores") << "listplayers"
                                   << ".listplayers";
        QTest::newRow("Puntuaciones") << "listscores"
                                      << ".listscores";
        QTest::newRow("Mi puntuación") << "myscore"
                                       << ".myscore";
        QTest::newRow("Setkey") << "setkey"
                                << ".setkey";
        QTest::newRow("Setoption") << "setoption"
                                   << ".setoption";
        QTest::newRow("Ver opciones") << "showoptions"
                                      << ".showoptions";
        // "Votar matar" sends nothing until a nick is given.
        QTest::newRow("Votar matar") << "votekill"
                                     << "";
    }
    void buttons()
    {
        QFETCH(QString, command);
        QFETCH(QString, received);

        QVERIFY(_ana->fx.engine().conversations().isJoined(kChannel));
        QSignalSpy snacks(_layer.get(), &WerewolfLayerState::snackBarRequested);
        const int start = int(_beto->raw.size());
        _layer->showWerewolfMenu();
        _layer->chooseCommand(command);
        QCOMPARE(betoReadsFromAna(start), received.isEmpty() ? QStringList() : QStringList { received });
        if (!received.isEmpty())
            QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Comando \"%1\" enviado a #werewolf").arg(received));
        _layer->closeMenu();
    }

    // The vote: the nick trimmed; a blank one sends nothing.
    void votes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("received");
        QTest::newRow("two blanks before, one after") << "  Pepe "
                                                      << ".votekill Pepe";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void votes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, received);

        const int start = int(_beto->raw.size());
        _layer->showWerewolfMenu();
        _layer->chooseCommand(QStringLiteral("votekill"));
        QVERIFY(_layer->voteOpen());
        _layer->vote(typed);
        QCOMPARE(_layer->voteOpen(), received.isEmpty());
        QCOMPARE(betoReadsFromAna(start), received.isEmpty() ? QStringList() : QStringList { received });
        _layer->closeMenu();
    }
};

WL_TEST_MAIN(TstWerewolfInspircd)
#include "tst_werewolf_inspircd.moc"
