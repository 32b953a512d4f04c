// The werewolf game of a chat screen without a window, against a scripted
// IRC server: the sheet's table and the exact line of each button, the
// vote for a nick (trimmed; a blank one sends nothing and keeps the
// dialog), the refusal when the own user is not in the game's channel, the
// rules page opened over https, the views reached through the werewolf
// tools, and the introduction 800 ms after the own JOIN.

#include "../chat/chat_fixture.h"
#include "recording_url_launcher.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/werewolf/werewolf_commands.h"
#include "screens/werewolf/werewolf_layer_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct LayerFixture : ChatFixture {
    std::unique_ptr<WerewolfLayerState> layer;
    std::unique_ptr<QSignalSpy> snacks;

    // Connected as "ana"; in #werewolf when `inChannel`.
    bool start(bool inChannel = true)
    {
        if (!connect())
            return false;
        if (inChannel)
            line(QStringLiteral(":ana!a@h JOIN #werewolf"));
        layer = std::make_unique<WerewolfLayerState>(*scope);
        snacks = std::make_unique<QSignalSpy>(layer.get(), &WerewolfLayerState::snackBarRequested);
        clearWire();
        return true;
    }
    QStringList channelLines() { return wire(QStringLiteral("^PRIVMSG #werewolf ")); }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *snacks)
            out << args.at(0).toString();
        return out;
    }
};

struct Row {
    const char* heading;
    const char* command;
    const char* label;
};

// The sheet as a person reads it, top to bottom.
const Row kSheet[] = {
    { "Gestión de partida", "begingame", "Crear partida" },
    { "Gestión de partida", "startgame", "Empezar" },
    { "Gestión de partida", "leavegame", "Salir" },
    { "Gestión de partida", "tellrules", "Reglas" },
    { "Jugador", "joingame", "Unirse" },
    { "Jugador", "protect", "Proteger" },
    { "Jugador", "votekill", "Votar matar" },
    { "Jugador", "votes", "Ver votos" },
    { "Jugador", "whatami", "Mi rol" },
    { "Información y puntuación", "listplayers", "Jugadores" },
    { "Información y puntuación", "listscores", "Puntuaciones" },
    { "Información y puntuación", "myscore", "Mi puntuación" },
    { "Opciones avanzadas", "setkey", "Setkey" },
    { "Opciones avanzadas", "setoption", "Setoption" },
    { "Opciones avanzadas", "showoptions", "Ver opciones" },
};

} // namespace

class TstWerewolfLayer : public QObject {
    Q_OBJECT

private slots:
    // The groups, headings, words and labels in the sheet's order, as the
    // QML reads them.
    void sheetTable()
    {
        LayerFixture f;
        QVERIFY(f.start());
        QStringList expected;
        for (const Row& r : kSheet)
            expected << QString::fromUtf8(r.heading) + '|' + r.command + '|' + QString::fromUtf8(r.label);
        QStringList read;
        for (const QVariant& g : f.layer->groups()) {
            const auto group = g.value<WerewolfCommandGroup>();
            for (const QVariant& c : group.commandValues()) {
                const auto command = c.value<WerewolfCommand>();
                read << group.heading + '|' + command.command + '|' + command.label;
            }
        }
        QCOMPARE(read, expected);
    }

    // Every button but "Votar matar" sends the dot and its word to the
    // game's channel at once and says so; the sheet stays open.
    void buttonLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("line"); // "" when nothing is sent
        for (const Row& r : kSheet)
            if (QLatin1String(r.command) != QLatin1String("votekill"))
                QTest::newRow(r.command) << r.command << QStringLiteral(".") + r.command;
        QTest::newRow("votekill asks for the nick") << "votekill"
                                                    << "";
        QTest::newRow("a word of no button") << "quit"
                                             << "";
        QTest::newRow("a word with an argument") << "joingame now"
                                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void buttonLines()
    {
        QFETCH(QString, command);
        QFETCH(QString, line);

        LayerFixture f;
        QVERIFY(f.start());
        f.layer->showWerewolfMenu();
        f.layer->chooseCommand(command);
        if (line.isEmpty()) {
            QCOMPARE(f.channelLines(), QStringList());
            QVERIFY(f.snacks->isEmpty());
        } else {
            QCOMPARE(f.channelLines(), QStringList { QStringLiteral("PRIVMSG #werewolf :") + line });
            QCOMPARE(f.snackTexts(), QStringList { QStringLiteral("Comando \"%1\" enviado a #werewolf").arg(line) });
            QCOMPARE(f.snacks->first().at(1).toInt(), 2000);
        }
        QCOMPARE(f.layer->voteOpen(), command == QLatin1String("votekill"));
        QVERIFY(f.layer->menuOpen());
    }

    // "Unirse" twice: two lines, two snack bars in turn.
    void sameButtonTwice()
    {
        LayerFixture f;
        QVERIFY(f.start());
        f.layer->chooseCommand(QStringLiteral("joingame"));
        f.layer->chooseCommand(QStringLiteral("joingame"));
        QCOMPARE(f.channelLines(), QStringList({ "PRIVMSG #werewolf :.joingame", "PRIVMSG #werewolf :.joingame" }));
        QCOMPARE(f.snacks->size(), 2);
    }

    // The vote: the nick without the blanks around it; nothing at all for
    // a blank one, and the dialog stays for another try.
    void vote_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line"); // "" when nothing is sent

        QTest::newRow("plain") << "Pepe"
                               << ".votekill Pepe";
        QTest::newRow("blanks around") << " Pepe "
                                       << ".votekill Pepe";
        QTest::newRow("two blanks before") << "  Pepe "
                                           << ".votekill Pepe";
        QTest::newRow("tabs around") << "\tPepe\t"
                                     << ".votekill Pepe";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "    "
                                     << "";
        QTest::newRow("a tab and blanks") << " \t "
                                          << "";
        QTest::newRow("accents kept") << "Begoña"
                                      << ".votekill Begoña";
    }
    void vote()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);

        LayerFixture f;
        QVERIFY(f.start());
        f.layer->showWerewolfMenu();
        f.layer->chooseCommand(QStringLiteral("votekill"));
        QVERIFY(f.layer->voteOpen());
        QCOMPARE(f.layer->vote(typed), !line.isEmpty());
        if (line.isEmpty()) {
            QCOMPARE(f.channelLines(), QStringList());
            QVERIFY(f.snacks->isEmpty());
            QVERIFY(f.layer->voteOpen());
        } else {
            QCOMPARE(f.channelLines(), QStringList { QStringLiteral("PRIVMSG #werewolf :") + line });
            QCOMPARE(f.snackTexts(), QStringList { QStringLiteral("Comando \"%1\" enviado a #werewolf").arg(line) });
            QVERIFY(!f.layer->voteOpen());
        }
        QVERIFY(f.layer->menuOpen());
    }

    // A pasted nick with line breaks stays one chat line: nothing after a
    // break reaches the server as a command of its own.
    void lineBreaksStayInTheVote()
    {
        LayerFixture f;
        QVERIFY(f.start());
        f.layer->sendVotekillCommand();
        QVERIFY(f.layer->vote(QStringLiteral("Pepe\r\nQUIT :adios\nPART #werewolf")));
        const QStringList all = f.wire(QStringLiteral("."));
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^(QUIT|PART)"))), QStringList());
        const QStringList votes = f.channelLines();
        QCOMPARE(votes.size(), 1);
        QVERIFY2(votes.first().startsWith(QStringLiteral("PRIVMSG #werewolf :.votekill Pepe")), qPrintable(votes.first()));
    }

    // Not in #werewolf: the engine takes no line, and the snack bar says so
    // instead of confirming; a refused vote keeps its dialog.
    void refusedOutsideTheChannel_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::newRow("button") << "joingame"
                                << "";
        QTest::newRow("vote") << "votekill"
                              << "Pepe";
    }
    void refusedOutsideTheChannel()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);

        LayerFixture f;
        QVERIFY(f.start(false));
        f.layer->showWerewolfMenu();
        f.layer->chooseCommand(command);
        if (!typed.isEmpty())
            QVERIFY(!f.layer->vote(typed));
        QCOMPARE(f.channelLines(), QStringList());
        QCOMPARE(f.snackTexts(), QStringList { QStringLiteral("No se envió: no estás en #werewolf.") });
        QCOMPARE(f.layer->voteOpen(), !typed.isEmpty());
    }

    // The views open and close as a person moves through them.
    void openingAndClosing()
    {
        LayerFixture f;
        QVERIFY(f.start());
        shell::Router& router = f.scope->read(shellRouterProvider);
        QVERIFY(router.request(shell::OpenWerewolfIntro {}));
        QVERIFY(f.layer->introOpen());
        QVERIFY(!f.layer->menuOpen());
        // "Ver comandos del juego": the sheet takes the introduction's place.
        f.layer->showCommandsFromIntro();
        QVERIFY(!f.layer->introOpen());
        QVERIFY(f.layer->menuOpen());
        // The vote dialog goes with the sheet.
        f.layer->sendVotekillCommand();
        QVERIFY(f.layer->voteOpen());
        f.layer->closeMenu();
        QVERIFY(!f.layer->voteOpen());
        QVERIFY(!f.layer->menuOpen());
        // The own-profile menu's road.
        QVERIFY(router.request(shell::OpenWerewolfMenu {}));
        QVERIFY(f.layer->menuOpen());
        f.layer->closeMenu();
        f.layer->showWerewolfIntroDialog();
        f.layer->closeIntro();
        QVERIFY(!f.layer->introOpen());
        QCOMPARE(f.channelLines(), QStringList());

        // Without the layer the shell opens nothing.
        f.layer.reset();
        QVERIFY(!router.request(shell::OpenWerewolfMenu {}));
        QVERIFY(!router.offer(shell::OpenWerewolfIntro {}));
    }

    // The rules page: written without a scheme, opened over https; a page
    // the system cannot open does nothing.
    void rulesPage_data()
    {
        QTest::addColumn<QString>("setting"); // "" for the delivered one
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("opened");
        QTest::newRow("delivered") << ""
                                   << false << "https://www.orbelnet.net/werewolf";
        QTest::newRow("own page") << "lobos.example.test/reglas"
                                  << false << "https://lobos.example.test/reglas";
        QTest::newRow("cannot be opened") << ""
                                          << true << "";
    }
    void rulesPage()
    {
        QFETCH(QString, setting);
        QFETCH(bool, refused);
        QFETCH(QString, opened);

        LayerFixture f;
        QVERIFY(f.start());
        DeploymentSettings settings = deployment();
        if (!setting.isEmpty())
            QVERIFY(settings.set(QStringLiteral("werewolf/rules_page"), setting));
        DeploymentSettings::setInstance(settings);
        WerewolfLayerState layer(*f.scope);
        QCOMPARE(layer.rulesPage(), setting.isEmpty() ? QStringLiteral("www.orbelnet.net/werewolf") : setting);
        RecordingUrlLauncher launcher;
        if (refused)
            launcher.refused << werewolf::rulesPageAddress();
        QCOMPARE(layer.openRulesPage(), !refused);
        QCOMPARE(launcher.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl> { QUrl(opened) });
        QCOMPARE(f.channelLines(), QStringList());
    }

    // The chat screen asks for the introduction 800 ms after the engine
    // reports the own JOIN of #werewolf; another channel opens nothing.
    void introductionAfterTheJoin_data()
    {
        QTest::addColumn<QString>("join");
        QTest::addColumn<bool>("opens");
        QTest::newRow("own join") << ":ana!a@h JOIN #werewolf" << true;
        QTest::newRow("own join, other case") << ":ana!a@h JOIN #WereWolf" << true;
        QTest::newRow("someone else's join") << ":bea!b@h JOIN #werewolf" << false;
        QTest::newRow("another channel") << ":ana!a@h JOIN #lobos" << false;
    }
    void introductionAfterTheJoin()
    {
        QFETCH(QString, join);
        QFETCH(bool, opens);

        ChatFixture f;
        QVERIFY(f.connect());
        f.screen();
        WerewolfLayerState layer(*f.scope);
        f.line(join);
        f.clock.advance(IRCService::kChannelJoinEventDelayMs);
        f.clock.advance(chat_events::kWerewolfIntroDelayMs - 1);
        QVERIFY(!layer.introOpen());
        f.clock.advance(1);
        QCOMPARE(layer.introOpen(), opens);
        QVERIFY(!layer.menuOpen());
    }
};

WL_TEST_MAIN(TstWerewolfLayer)
#include "tst_werewolf_layer.moc"
