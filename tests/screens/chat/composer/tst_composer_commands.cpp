// The composer's send path, its aliases and the built-in command words,
// against a scripted server: the lines written, the calls to the pieces not
// built yet, and what the user is told.

#include "../chat_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/not_sent_text.h"
#include "recording_shell.h"
#include "screens/chat/composer/command_aliases.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/composer/composer_operations.h"
#include "services/staff_gate.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Serves as expected text and as a switch: rows of commands_data() that put it in the toast column
// make commands() look at the shell's snack and the unavailable count instead of the composer's
// own toasts.
const QString kNotAvailable = QStringLiteral("No disponible todavía");
// Expected in the snack column, not the toast column. The staff refusal comes out through
// snackBarRequested, so a denied row has an empty toast and this text as its snack.
const QString kDeny = QStringLiteral("No tienes permiso para usar herramientas de IRCop");

// The screen's composer over a scope whose engine talks to a scripted
// server, with a test staff gate.
struct ComposerFixture : ChatFixture {
    // Held by pointer so that it can be built last in the constructor, once the shell's handlers
    // are in place, and destroyed first in the destructor.
    std::unique_ptr<ComposerCommands> composer;
    // Read by the staff gate each time the composer asks, so a test may set it after the fixture
    // is built.
    bool staff = false;
    // Grows in the same slot as toastDurations, so the same index in both lists belongs to one
    // toast.
    QStringList toasts;
    QList<int> toastDurations;
    QStringList snacks;
    // The texts the composer asked the input field to show, in order. An empty string clears the
    // field; a later entry with text puts a line back.
    QStringList composerTexts;
    // One entry per request to open the alias list, each holding all the rows of that request; its
    // size tells how often the list was opened.
    QList<QVariantList> aliasLists;
    // What the composer asked of the other features (none of them is up:
    // each declines), and what the shell then told the user, as "text ms".
    std::unique_ptr<RecordingShell> asked;
    QStringList shellSnacks;
    // Counts the router's answeredUnavailable signals, so a test can tell that a request found
    // nobody to take it exactly once, and not zero times or twice.
    int unavailable = 0;

    // The shell and its snack handler come before the composer, so they are ready for whatever the
    // composer asks. The handlers and slots capture this, so they are tied to this one fixture
    // object and write straight into its lists.
    ComposerFixture()
    {
        asked = std::make_unique<RecordingShell>(*scope, false);
        asked->recordModeration();
        // Keeps text and duration in one string, so a single comparison covers both: a two second
        // notice of kNotAvailable is recorded as "No disponible todavía 2000".
        asked->router().handleAlways<shell::ShowSnack>(asked.get(), [this](const shell::ShowSnack& snack) {
            shellSnacks << snack.text + QLatin1Char(' ') + QString::number(snack.durationMs);
        });
        QObject::connect(&asked->router(), &shell::Router::answeredUnavailable, [this] { ++unavailable; });
        composer = std::make_unique<ComposerCommands>(*scope);
        // The lambda returns the member's present value and not a copy taken here, which is what
        // lets commands() set f.staff after construction.
        composer->setStaffGate([this] { return staff; });
        QObject::connect(composer.get(), &ComposerCommands::toastRequested, [this](const QString& t, int ms) {
            toasts << t;
            toastDurations << ms;
        });
        QObject::connect(composer.get(), &ComposerCommands::snackBarRequested,
                         [this](const QString& t, int) { snacks << t; });
        QObject::connect(composer.get(), &ComposerCommands::composerTextChanged,
                         [this](const QString& t) { composerTexts << t; });
        QObject::connect(composer.get(), &ComposerCommands::aliasListRequested,
                         [this](const QVariantList& rows) { aliasLists << rows; });
    }
    // Members are destroyed in reverse order of declaration, so without this reset the shell and
    // the lists declared after the composer would be gone before it. Resetting here ends the
    // composer while those, and the scope of the base class, still exist.
    ~ComposerFixture() { composer.reset(); }

    // Connected and registered as ana, in #sala (confirmed) with #otra also
    // joined; nothing written so far is kept. A server naming its channel
    // prefixes (`chanTypes`) has ana in its channel !canal too.
    bool connectInChannels(const QString& chanTypes = QString())
    {
        // The steps below need a registered connection. A false return goes to the QVERIFY of the
        // calling test, which stops there instead of comparing lines from a half-built session.
        if (!connect())
            return false;
        if (!chanTypes.isEmpty()) {
            // Sent before the JOIN lines so that the prefixes are known when a channel with an
            // unusual one arrives. With "#&!" the server announces CHANTYPES=#&! and !canal is
            // joined next; with "#" no such join follows.
            line(QStringLiteral(":irc.test 005 ana CHANTYPES=%1 :are supported by this server").arg(chanTypes));
            if (chanTypes.contains(u'!'))
                line(QStringLiteral(":ana!u@h JOIN !canal"));
        }
        line(QStringLiteral(":ana!u@h JOIN #sala"));
        line(QStringLiteral(":ana!u@h JOIN #otra"));
        // Drops the lines of the connection and the joins, so that written() begins with what the
        // tested command produces.
        clearWire();
        // The result speaks for #sala only, the channel most tests talk in; it is the engine's
        // view of the join, not just the fact that the line was delivered.
        return engine().isChannelJoined(QStringLiteral("#sala"));
    }

    // Everything written since, without lag pings.
    QStringList written()
    {
        // A fixture that never connected has no server connection to read from; the rows for a
        // disconnected user get an empty list here and compare it with an empty expectation.
        if (!server.connectionCount())
            return {};
        // After a command such as /quit the engine has no active connection left, so the usual
        // wire() path is left aside: a short wait gives the last bytes time to arrive, then the
        // server's own record is read.
        if (!engine().hasActiveConnection()) {
            QTest::qWait(50);
            // The negative lookahead matches each line except PING followed by digits alone. "PING
            // 12345" is dropped, while "PRIVMSG bob :PING 1" stays because the test is anchored at
            // the start.
            return server.texts().filter(QRegularExpression(QStringLiteral("^(?!PING \\d+$)")));
        }
        return wire(QStringLiteral("^(?!PING \\d+$)"));
    }

    // "operation arg|arg" for each call to the pieces not built yet.
    QStringList calls()
    {
        // The composer's operations come first and the shell's requests after them, whatever their
        // order in time. A row that expects both must list them in that order.
        QStringList out;
        // A cast to a reference throws std::bad_cast if the provider holds another implementation,
        // so a changed binding fails loudly instead of giving an empty list.
        auto& ops = dynamic_cast<ComposerOperationsStandIn&>(scope->read(composerOperationsProvider).operations());
        // A call without arguments gives the bare operation, as in "showListResults"; with
        // arguments they follow a space, joined by a bar, as in "showListResults *rol*".
        for (const StandInCall& c : ops.calls())
            out << (c.arguments.isEmpty() ? c.operation : c.operation + QLatin1Char(' ') + c.arguments.join(u'|'));
        out << asked->texts();
        return out;
    }
};

// Where the user stands when the command is typed. commands() turns each value into two things:
// the channel prefixes the server announces and the conversation made current.
enum class Where {
    Disconnected,
    Channel,
    Private,
    Nowhere,
    // On a server whose CHANTYPES is "#&!", in its channel !canal.
    BangChannel,
    // On a server whose CHANTYPES is "#", talking to the nick &bea.
    AmpersandNick
};

} // namespace

// Lets a QVariant carry the enum, which the test table needs for its column of this type. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Where)

class TstComposerCommands : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without the
    // suffix runs once for each of its rows. Renaming one of a pair without the other breaks the
    // link.
    void commands_data();
    void commands();
    void motdAndTimeOpenTheOperatorResultsWindow_data();
    void motdAndTimeOpenTheOperatorResultsWindow();
    void aliases_data();
    void aliases();
    void aliasNames_data();
    void aliasNames();
    void placeholdersAreFilledOnce();
    void aliasNestingStopsAtElevenExpansions();
    void aliasListIsSortedAndDeletes();
    void commandTable();
    void parseCommandWithMessage_data();
    void parseCommandWithMessage();
    void plainLinesGoToTheConversation_data();
    void plainLinesGoToTheConversation();
    void refusedChatLineComesBackToTheComposer_data();
    void refusedChatLineComesBackToTheComposer();
    void sendWithoutConversationKeepsTheText();
    void sentHistoryKeeps24WithoutRepeats();
    void passwordsAreNotKeptForRecall_data();
    void passwordsAreNotKeptForRecall();
    void formattedSlashLineIsChatText();
    void queryAndMsgOpenThePrivateConversation();
    void partMovesToTheNextChannel();
    void topicShowsTheKnownTopic();
    void badInputNeverInjectsALine_data();
    void badInputNeverInjectsALine();
};

// --- the built-in words ----------------------------------------------------------------------------

void TstComposerCommands::commands_data()
{
    // The columns are filled by position in the row helper below and fetched by name in
    // commands(), so a new column needs a change in all three places.
    QTest::addColumn<QString>("input");
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("staff");
    // The complete list of lines the server receives, in order; an empty list asserts that nothing
    // was sent.
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("toastMs");
    QTest::addColumn<QString>("snack");

    // The defaults suit the common row: a two second toast, no staff rights and no snack. As they
    // are positional, a row that needs staff or a snack has to spell out the 2000 before it, as
    // the refusal rows do.
    const auto row = [](const char* name, const QString& input, Where where, const QStringList& wire,
                        const QStringList& calls, const QString& toast, int toastMs = 2000, bool staff = false,
                        const QString& snack = QString()) {
        QTest::newRow(name) << input << where << staff << wire << calls << toast << toastMs << snack;
    };
    // One-letter names keep each row readable on a line or two. They stand for the five places the
    // rows use besides the prefix cases: C in #sala, P with bob, D offline, N with no conversation
    // open; B and A below are the prefix cases.
    const Where C = Where::Channel, P = Where::Private, D = Where::Disconnected, N = Where::Nowhere;
    const Where B = Where::BangChannel, A = Where::AmpersandNick;
    const QStringList none;
    const QString noToast;
    const QString notConnected = QStringLiteral("No estás conectado al servidor");
    const QString noChannel = QStringLiteral("Debes estar en un canal para usar este comando");
    const QString invalidNick = QStringLiteral("Por favor ingresa un nick válido");
    // Taken from the composer's own constant, as notSent is from its header, so these two follow a
    // change of wording; the other texts are written out and pin the exact words.
    const QString refused = ComposerCommands::kCommandRefusedText;
    const QString notSent = kNotSentText;
    // The literals hold accented letters and arrows, so they are read as UTF-8 explicitly.
    const auto s = [](const char* t) { return QString::fromUtf8(t); };

    // Conversation and messaging.
    row("query alone", s("/query"), C, none, none, s("Uso: /query <nick> [mensaje]"));
    // The two spaces leave an empty word in the nick's place. That is answered as an invalid nick,
    // not with the usage text, and bob is not picked up as the nick; /nick and /join behave alike
    // below.
    row("query two spaces", s("/query  bob"), C, none, none, invalidNick);
    // Opening a conversation is local: without a text nothing goes to the server. The toast keeps
    // the nick as typed, capital included.
    row("query nick", s("/query Bob"), C, none, none, s("Abriendo mensaje privado con Bob..."));
    // Everything after the nick is one message, so "hola que tal" travels whole behind the colon.
    row("query nick text", s("/query bob hola que tal"), C, { s("PRIVMSG bob :hola que tal") }, none,
        s("Abriendo mensaje privado con bob..."));
    row("msg without text", s("/msg bob"), C, none, none, s("Uso: /msg <nick> <mensaje>"));
    row("msg", s("/msg bob hola"), C, { s("PRIVMSG bob :hola") }, none, s("Enviando mensaje privado a bob..."));
    row("msg disconnected", s("/msg bob hola"), D, none, none, notConnected);
    // Two effects are checked: the request on the wire and the call that readies a place for the
    // answer. Rows where nothing is sent expect no such call either.
    row("whois", s("/whois bob"), C, { s("WHOIS bob") }, { s("showWhoisResults bob") },
        s("Solicitando información de bob..."));
    // A nick taken for a robot is answered locally: no WHOIS line, no results call, and a longer
    // toast of 3000 ms for the longer sentence.
    row("whois robot by nick", s("/whois JukeBot"), C, none, none,
        s("Los bots no responden a WHOIS. No se realizará la consulta para JukeBot."), 3000);
    row("whois the network's account", s("/whois Orbelnet"), C, none, none,
        s("Los bots no responden a WHOIS. No se realizará la consulta para Orbelnet."), 3000);
    // Services are asked like anyone: the robot test goes by the user's
    // robot list, the channel's hosts and the robot-like nicks.
    row("whois a service", s("/whois ChanServ"), C, { s("WHOIS ChanServ") }, { s("showWhoisResults ChanServ") },
        s("Solicitando información de ChanServ..."));
    row("whois disconnected", s("/whois bob"), D, none, none, notConnected);
    row("nick", s("/nick luna"), C, { s("NICK luna") }, none, s("Cambiando nick a luna..."));
    row("nick two spaces", s("/nick  luna"), C, none, none, invalidNick);
    row("nick disconnected", s("/nick luna"), D, none, none, notConnected);
    // The ignore list is the engine's: what it sent, or the refusal, tells.
    row("ignore", s("/ignore bob"), C, { s("MODE bob +b"), s("IGNORE bob") }, none,
        s("Ignorando mensajes de bob..."));
    // The mirror of /ignore: the mode is taken off and the entry removed, in the same order. Both
    // lines are required, since the whole list is compared.
    row("unignore", s("/unignore bob"), C, { s("MODE bob -b"), s("UNIGNORE bob") }, none,
        s("Dejando de ignorar mensajes de bob..."));
    row("ignore disconnected", s("/ignore bob"), D, none, none, notConnected);
    // A comma would make one word into several targets. The whole command is refused, so bob is
    // not ignored on his own either.
    row("ignore a list of nicks", s("/ignore bob,eva"), C, none, none, notSent);
    row("ignore alone", s("/ignore"), C, none, none, s("Uso: /ignore <nick>"));
    row("join", s("/join #x"), C, { s("JOIN #x") }, none, s("Uniéndose a #x..."));
    // The command word is matched without regard to case; the argument is passed on unchanged.
    row("JOIN in capitals", s("/JOIN #x"), C, { s("JOIN #x") }, none, s("Uniéndose a #x..."));
    row("join with key", s("/join #x clave"), C, { s("JOIN #x clave") }, none, s("Uniéndose a #x..."));
    row("join alone", s("/join"), C, none, none, s("Uso: /join <canal> [contraseña]"));
    row("join disconnected", s("/join #x"), D, none, none, notConnected);
    row("join blank", s("/join  #x"), C, none, none, s("Por favor ingresa un canal válido"));
    row("part current", s("/part"), C, { s("PART #sala") }, none, s("Saliendo de #sala..."));
    // A name without a prefix gets a # and is lower-cased, so Otra becomes #otra in the line and
    // in the toast alike.
    row("part named without #", s("/part Otra"), C, { s("PART #otra") }, none, s("Saliendo de #otra..."));
    row("part in private", s("/part"), P, none, none, s("Uso: /part [canal]\nO estar en un canal para salir"));
    // With CHANTYPES "#&!" the current conversation !canal counts as a channel, so /part needs no
    // argument. A fixed test for # would answer with the usage text here.
    row("part a channel of the server's prefix", s("/part"), B, { s("PART !canal") }, none, s("Saliendo de !canal..."));
    row("part named by the server's prefix", s("/part !canal"), B, { s("PART !canal") }, none,
        s("Saliendo de !canal..."));
    // The opposite case: the server lists only #, so &bea is a nick although & often begins a
    // channel name, and there is no channel to leave.
    row("part to a nick the server's prefixes leave out", s("/part"), A, none, none,
        s("Uso: /part [canal]\nO estar en un canal para salir"));
    row("invite", s("/invite bob"), C, { s("INVITE bob #sala") }, none, s("Invitando a bob a #sala..."));
    // Typed in the private conversation with bob: a channel named in the command is enough, and
    // only leaving it out requires being in one, as the next row shows.
    row("invite named channel", s("/invite bob #otra"), P, { s("INVITE bob #otra") }, none,
        s("Invitando a bob a #otra..."));
    row("invite in private", s("/invite bob"), P, none, none,
        s("Uso: /invite <nick> [canal]\n(indica un canal # o estando en uno)"), 3000);
    row("invite to a channel of the server's prefix", s("/invite bob"), B, { s("INVITE bob !canal") }, none,
        s("Invitando a bob a !canal..."));
    row("invite to a nick the server's prefixes leave out", s("/invite bob"), A, none, none,
        s("Uso: /invite <nick> [canal]\n(indica un canal # o estando en uno)"), 3000);
    // Leaving is silent: there is no toast, and the reason goes out as the trailing part. Without
    // one, the next row expects the default Goodbye.
    row("quit", s("/quit adiós"), C, { s("QUIT :adiós") }, none, noToast);
    row("quit alone", s("/quit"), C, { s("QUIT :Goodbye") }, none, noToast);
    row("raw", s("/raw WHO #orbelnet"), C, { s("WHO #orbelnet") }, none, s("→ WHO #orbelnet"));
    // The line on the wire carries the password, while the echo shown to the user replaces it by
    // asterisks.
    row("raw with a password", s("/raw PASS secreto"), C, { s("PASS secreto") }, none, s("→ PASS ********"));
    row("raw alone", s("/raw"), C, none, none, s("Uso: /raw <comando IRC>\nEjemplo: /raw WHO #orbelnet"), 3000);
    // The line is refused as a whole. Neither the part before the break nor the QUIT after it
    // reaches the server.
    row("raw with a line break", s("/raw PRIVMSG bob :a\nQUIT"), C, none, none, refused);
    row("notice", s("/notice bob hola"), C, { s("NOTICE bob :hola") }, none, s("Enviando NOTICE a bob..."));
    row("notice alone", s("/notice bob"), C, none, none, s("Uso: /notice <nick/canal> <mensaje>"));
    row("notice disconnected", s("/notice bob hola"), D, none, none, notConnected);
    // An action is a PRIVMSG wrapped in \x01 characters. The literal is split after the escape
    // because A and C are hexadecimal digits: written together, the compiler would read \x01AC as
    // one escape.
    row("me", s("/me saluda"), C, { s("PRIVMSG #sala :\x01"
                                      "ACTION saluda\x01") },
        none, noToast);
    row("me alone", s("/me"), C, none, none, s("Uso: /me <acción>\nEjemplo: /me saluda a todos"), 3000);
    row("me nowhere", s("/me saluda"), N, none, none, s("Debes estar en un canal o query para usar este comando"));
    // One line per joined channel. The comparison respects order, and #otra is expected ahead of
    // #sala although it was joined second.
    row("ame", s("/ame baila"), C,
        { s("PRIVMSG #otra :\x01"
            "ACTION baila\x01"),
          s("PRIVMSG #sala :\x01"
            "ACTION baila\x01") },
        none,
        s("Enviando acción a todos los canales: baila"));
    // AWAY with a text sets the absence and a bare AWAY ends it, so /away alone and /back send the
    // same line and differ only in their toast.
    row("away", s("/away comiendo"), C, { s("AWAY :comiendo") }, none, s("Mensaje de ausencia establecido: comiendo"));
    row("away alone", s("/away"), C, { s("AWAY") }, none, s("Modo away desactivado"));
    row("back", s("/back"), C, { s("AWAY") }, none, s("Volviendo de ausencia..."));
    row("back disconnected", s("/back"), D, none, none, notConnected);

    // Moderation.
    row("kick", s("/kick bob"), C, { s("KICK #sala bob") }, none, s("Expulsando bob..."));
    // The reason follows a colon and may hold spaces. Without a reason, as in the row above, the
    // colon is left out too instead of sending an empty reason.
    row("kick with reason", s("/kick bob fuera ya"), C, { s("KICK #sala bob :fuera ya") }, none,
        s("Expulsando bob (razón: fuera ya)..."));
    // Unlike /msg or /join, which name the missing connection, this answers with the general text
    // for a line that was not sent.
    row("kick disconnected", s("/kick bob"), D, none, none, notSent);
    // In an IRC line a leading colon starts the trailing part, so :bob would not be read as a
    // plain nick. It is refused before anything is written.
    row("kick a nick with a leading colon", s("/kick :bob"), C, none, none, notSent);
    row("kick alone", s("/kick"), C, none, none, s("Uso: /kick <nick> [razón]"));
    row("kick in private", s("/kick bob"), P, none, none, noChannel);
    // The nick itself is used as the mask; no host part is added.
    row("ban", s("/ban bob"), C, { s("MODE #sala +b bob") }, none, s("Baneando bob..."));
    row("unban", s("/unban bob"), C, { s("MODE #sala -b bob") }, none, s("Desbaneando bob..."));
    row("mode", s("/mode +o bob"), C, { s("MODE #sala +o bob") }, none, s("Cambiando modo: +o bob..."));
    row("mode with a trailing part", s("/mode +o :bob"), C, none, none, notSent);
    row("mode alone", s("/mode"), C, none, none, s("Uso: /mode <modos> [target]\nEjemplo: /mode +o nick (dar op)"), 3000);
    row("voice", s("/voice bob"), C, { s("MODE #sala +v bob") }, none, s("Dando voz a bob..."));
    row("v", s("/v bob"), C, { s("MODE #sala +v bob") }, none, s("Dando voz a bob..."));
    row("voice in private", s("/voice bob"), P, none, none, noChannel);
    row("devoice", s("/devoice bob"), C, { s("MODE #sala -v bob") }, none, s("Quitando voz a bob..."));
    // The short forms begin with a hyphen, so the command word may hold characters other than
    // letters. -v and -h take a mode away just as the long words do.
    row("-v", s("/-v bob"), C, { s("MODE #sala -v bob") }, none, s("Quitando voz a bob..."));
    row("halfop", s("/halfop bob"), C, { s("MODE #sala +h bob") }, none, s("Dando halfop a bob..."));
    row("h alone", s("/h"), C, none, none, s("Uso: /halfop <nick> o /h <nick>"));
    row("dehalfop", s("/dehalfop bob"), C, { s("MODE #sala -h bob") }, none, s("Quitando halfop a bob..."));
    row("-h", s("/-h bob"), C, { s("MODE #sala -h bob") }, none, s("Quitando halfop a bob..."));
    row("op", s("/op bob"), C, { s("MODE #sala +o bob") }, none, s("Dando op a bob..."));
    // The second word names the channel, which lets /op work from a private conversation. Without
    // it the next row gets a text of its own, not the shared noChannel one.
    row("op from private with channel", s("/op bob #otra"), P, { s("MODE #otra +o bob") }, none,
        s("Dando op a bob..."));
    row("op from private", s("/op bob"), P, none, none, s("Debes estar en un canal para usar /op"));
    row("topic set", s("/topic hola a todos"), C, { s("TOPIC #sala :hola a todos") }, none,
        s("Cambiando topic a: hola a todos..."));
    // A bare /topic answers from what is already known and sends no TOPIC query, so a channel
    // whose topic was not received reports having none. topicShowsTheKnownTopic() covers the other
    // outcome.
    row("topic unknown", s("/topic"), C, none, none, s("Este canal no tiene topic"));
    row("topic in private", s("/topic"), P, none, none, noChannel);
    row("topic on a channel of the server's prefix", s("/topic hola"), B, { s("TOPIC !canal :hola") }, none,
        s("Cambiando topic a: hola..."));
    row("topic to a nick the server's prefixes leave out", s("/topic"), A, none, none, noChannel);

    // Lists.
    row("who", s("/who"), C, { s("WHO #sala") }, { s("showWhoResults #sala") },
        s("Solicitando información de usuarios..."));
    row("who in private", s("/who"), P, none, none, s("Uso: /who <canal> o estar en un canal"));
    row("list", s("/list"), C, { s("LIST") }, { s("showListResults") },
        s("Solicitando lista de canales..."));
    // The pattern reaches both sides: the LIST request and the results call, which needs it to
    // know which list it shows.
    row("list pattern", s("/list *rol*"), C, { s("LIST *rol*") }, { s("showListResults *rol*") },
        s("Solicitando lista de canales (patrón: *rol*)..."));
    row("names", s("/names #otra"), C, { s("NAMES #otra") }, { s("showNamesResults #otra") },
        s("Solicitando lista de usuarios..."));
    row("names in private", s("/names"), P, none, none, s("Uso: /names <canal> o estar en un canal"));
    // A target the engine refuses sends nothing, so no window waits for it.
    row("who a list of channels", s("/who #a,#b"), C, none, none, notSent);
    // The refusal must come before the results call; otherwise the user would be left with a
    // results view for a request that was not made.
    row("names a list of channels", s("/names #a,#b"), C, none, none, notSent);
    row("who with a leading colon", s("/who :x"), C, none, none, notSent);

    // Server and operator words. The engine refuses the operator commands
    // that it does not write, and no screen holds the results window here:
    // the user learns that nothing came of it.
    row("links without staff", s("/links"), C, none, none, noToast, 2000, false, kDeny);
    // With staff rights the line does go out; what fails is showing the answer, since nobody takes
    // the request to open the results window.
    row("links", s("/links"), C, { s("LINKS") }, none, kNotAvailable, 2000, true);
    // Usage texts of the operator words are given only past the gate, so this row needs staff
    // although nothing is sent.
    row("stats alone", s("/stats"), C, none, none,
        s("Uso: /stats <tipo>\nEjemplo: /stats c (comandos), /stats u (usuarios), etc."), 3000, true);
    row("stats", s("/stats u"), C, { s("STATS u") }, none, kNotAvailable, 2000, true);
    // Only the first word after /stats is used and x is dropped. /trace differs two rows below:
    // there the whole rest is the target, and with a space in it the command is refused.
    row("stats of two words", s("/stats u x"), C, { s("STATS u") }, none, kNotAvailable, 2000, true);
    row("trace", s("/trace bob"), C, { s("TRACE bob") }, none, kNotAvailable, 2000, true);
    row("trace of two words", s("/trace bob eva"), C, none, none, notSent, 2000, true);
    row("trace alone", s("/trace"), C, none, none, s("Uso: /trace <usuario/servidor>"), 2000, true);
    row("map without staff", s("/map"), C, none, none, noToast, 2000, false, kDeny);
    row("map", s("/map"), C, { s("MAP") }, none, kNotAvailable, 2000, true);
    // Here and for /time, /version and /lusers staff stays false: these words are open to
    // everyone, in contrast to /admin or /map.
    row("motd", s("/motd"), C, { s("MOTD") }, none, kNotAvailable);
    row("time", s("/time"), C, { s("TIME") }, none, kNotAvailable);
    row("motd disconnected", s("/motd"), D, none, none, notConnected);
    row("version", s("/version"), C, { s("VERSION") }, none, kNotAvailable);
    row("admin without staff", s("/admin"), C, none, none, noToast, 2000, false, kDeny);
    row("admin", s("/admin"), C, { s("ADMIN") }, none, kNotAvailable, 2000, true);
    row("lusers", s("/lusers"), C, { s("LUSERS") }, none, kNotAvailable);
    row("rehash without staff", s("/rehash"), C, none, none, noToast, 2000, false, kDeny);
    row("rehash", s("/rehash"), C, { s("REHASH") }, none, kNotAvailable, 2000, true);
    row("oper without staff", s("/oper ana secreto"), C, none, none, noToast, 2000, false, kDeny);
    // The toast speaks only of the attempt and repeats neither the name nor the password.
    row("oper", s("/oper ana secreto"), C, { s("OPER ana secreto") }, none, s("Intentando autenticarse como operador IRC..."), 2000, true);
    // The words after the name are taken together as the password. With a space in it the command
    // is refused, not cut down to "dos".
    row("oper with a password of two words", s("/oper ana dos partes"), C, none, none, notSent, 2000, true);
    row("oper one argument", s("/oper ana"), C, none, none, s("Uso: /oper <nick> <contraseña>"), 2000, true);
    // The trailing blanks are enough to count as a second argument, so this is not the usage case;
    // the password is then found blank and gets its own text.
    row("oper blank password", s("/oper ana  "), C, none, none,
        s("Por favor ingresa un nick y contraseña válidos"), 2000, true);

    // Translation words (their translations are tested with the service).
    row("traducir", s("/traducir"), C, none, none, s("[Traductor] Traducción automática ACTIVADA en #sala"));
    row("traducir unknown word", s("/traducir en hola"), C, none, none, s("[Traductor] Uso: /traducir [on|off]"));
    row("tradtest alone", s("/tradtest"), C, none, none, s("Uso: /tradtest <texto>"));
    row("tradeclear", s("/tradeclear"), C, none, none, s("Caché del traductor limpiado"));
    row("t alone", s("/t"), C, none, none, s("Uso: /t <texto> - Traduce al inglés y envía"));

    // Everything else.
    row("slash alone", s("/"), C, none, none, s("Comando desconocido: /"));
    // The command word ends at the first space, so here it is empty. The join that follows is not
    // read as the command.
    row("slash then space", s("/ join #x"), C, none, none, s("Comando desconocido: /"));
    row("unknown", s("/bailar"), C, none, none, s("Comando desconocido: /bailar"));
    // The gate comes before the lookup of the word: a user without staff rights is refused even
    // though, as the next row shows, there is no handler for /kill and staff get the
    // unknown-command text.
    row("kill without staff", s("/kill bob"), C, none, none, noToast, 2000, false, kDeny);
    row("kill with staff", s("/kill bob"), C, none, none, s("Comando desconocido: /kill"), 2000, true);
}

// Runs one row: build a fresh fixture, put the user in the given place, give the command straight
// to handleCommand(), then compare lines, calls and notices. sendMessage() is not involved, so
// history and clearing of the input play no part here.
void TstComposerCommands::commands()
{
    QFETCH(QString, input);
    QFETCH(Where, where);
    QFETCH(bool, staff);
    QFETCH(QStringList, wire);
    QFETCH(QStringList, calls);
    QFETCH(QString, toast);
    QFETCH(int, toastMs);
    QFETCH(QString, snack);

    ComposerFixture f;
    f.staff = staff;
    // Only the two prefix cases announce CHANTYPES. In the others the string is empty, no 005 line
    // is sent and the engine keeps what it assumes by itself.
    const QString chanTypes = where == Where::BangChannel ? QStringLiteral("#&!")
        : where == Where::AmpersandNick                   ? QStringLiteral("#")
                                                          : QString();
    if (where != Where::Disconnected)
        QVERIFY(f.connectInChannels(chanTypes));
    // Nowhere gives no current conversation at all. Disconnected falls through to #sala, so those
    // rows fail for lack of a connection and not for lack of a channel.
    f.setCurrent(where == Where::Private             ? std::optional(QStringLiteral("bob"))
                     : where == Where::Nowhere       ? std::nullopt
                     : where == Where::BangChannel   ? std::optional(QStringLiteral("!canal"))
                     : where == Where::AmpersandNick ? std::optional(QStringLiteral("&bea"))
                                                     : std::optional(QStringLiteral("#sala")));

    f.composer->handleCommand(input);

    QCOMPARE(f.written(), wire);
    QCOMPARE(f.calls(), calls);
    // The two branches are exclusive: a row expects either the shell's notice or the composer's
    // toast, and the unavailable count is checked in both, so an unexpected fallback fails an
    // ordinary row as well.
    if (toast == kNotAvailable) {
        // No window can show the answer: the shell tells the user, once.
        QCOMPARE(f.unavailable, 1);
        QCOMPARE(f.shellSnacks, QStringList { toast + QLatin1Char(' ') + QString::number(toastMs) });
    } else {
        QCOMPARE(f.unavailable, 0);
        // value() gives an empty string for an index out of range. With no toasts the index is -1,
        // which equals the empty expectation of the silent rows.
        QCOMPARE(f.toasts.value(f.toasts.size() - 1), toast);
        // last() may not be called on an empty list, so the duration is compared only when a toast
        // is expected, and the line above has by then proved there is one.
        if (!toast.isEmpty())
            QCOMPARE(f.toastDurations.last(), toastMs);
    }
    // Checked for each row: where no snack is expected, value(0) of an empty list gives the empty
    // string, so a stray snack with text fails the row.
    QCOMPARE(f.snacks.value(0), snack);
}

// --- aliases -----------------------------------------------------------------------------------------

void TstComposerCommands::motdAndTimeOpenTheOperatorResultsWindow_data()
{
    // Three columns: what is typed, the one line it must write, and the title under which the
    // results window opens.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("title");
    QTest::newRow("motd") << QStringLiteral("/motd") << QStringLiteral("MOTD") << QStringLiteral("Mensaje del Día");
    QTest::newRow("time") << QStringLiteral("/time") << QStringLiteral("TIME") << QStringLiteral("Hora del Servidor");
}

// With a chat screen's operator views in place, the request goes out and
// its results window opens there, with nothing else said.
void TstComposerCommands::motdAndTimeOpenTheOperatorResultsWindow()
{
    QFETCH(QString, input);
    QFETCH(QString, line);
    QFETCH(QString, title);
    ComposerFixture f;
    // A second shell on the same scope, this one accepting the operator requests that the
    // fixture's own declines. Declared after f, it is destroyed before the scope it refers to.
    RecordingShell views(*f.scope);
    views.recordOperator();
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    f.composer->handleCommand(input);
    QCOMPARE(f.written(), QStringList { line });
    // Exactly one window with exactly this title: the list comparison also fails if the results
    // were opened twice.
    QCOMPARE(views.argumentsOf(QStringLiteral("results")), QStringList { title });
    QVERIFY(f.toasts.isEmpty());
    QCOMPARE(f.unavailable, 0);
}

void TstComposerCommands::aliases_data()
{
    // Stored aliases are given as strings to keep the rows short; aliases() cuts each at its first
    // equals sign.
    QTest::addColumn<QStringList>("stored"); // "name=template"
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QString>("toast");
    // Compared after each row, also where the command only uses an alias, so that expanding one is
    // shown to leave the store as it was.
    QTest::addColumn<QStringList>("storedAfter");

    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    QTest::newRow("nick placeholder") << QStringList { s("yo=soy ${nick}") } << s("/yo") << QStringList { s("PRIVMSG #sala :soy ana") }
                                      << QString() << QStringList { s("yo=soy ${nick}") };
    QTest::newRow("channel and first") << QStringList { s("hola=hola ${1} en ${channel}") } << s("/hola bob")
                                       << QStringList { s("PRIVMSG #sala :hola bob en #sala") } << QString()
                                       << QStringList { s("hola=hola ${1} en ${channel}") };
    // An absent argument becomes nothing, and the spaces around it stay: "hola ${1} en" turns into
    // "hola", two spaces, "en".
    QTest::newRow("missing positional is empty") << QStringList { s("hola=hola ${1} en ${channel}") } << s("/hola")
                                                 << QStringList { s("PRIVMSG #sala :hola  en #sala") } << QString()
                                                 << QStringList { s("hola=hola ${1} en ${channel}") };
    // ${args} is the whole rest, ${9} has no ninth word and vanishes, ${2} is b. The template
    // therefore gives "[a b c] " followed by "b".
    QTest::newRow("args and ninth") << QStringList { s("todo=[${args}] ${9}${2}") } << s("/todo a b c")
                                    << QStringList { s("PRIVMSG #sala :[a b c] b") } << QString()
                                    << QStringList { s("todo=[${args}] ${9}${2}") };
    QTest::newRow("expands to a command") << QStringList { s("j=/join ${1}") } << s("/j #rol")
                                          << QStringList { s("JOIN #rol") } << s("Uniéndose a #rol...")
                                          << QStringList { s("j=/join ${1}") };
    // An alias wins over the built-in of the same name, also inside its own expansion. /join #x
    // expands to /join #x again and again until the nesting limit stops it, so no JOIN is sent.
    QTest::newRow("alias hides a built-in") << QStringList { s("join=/join ${1}") } << s("/join #x") << QStringList {}
                                            << s("Alias demasiado anidado (máx. 10)")
                                            << QStringList { s("join=/join ${1}") };
    // With no argument the template expands to nothing: neither a line nor a toast.
    QTest::newRow("blank expansion") << QStringList { s("nada=${1}") } << s("/nada") << QStringList {} << QString()
                                     << QStringList { s("nada=${1}") };
    // The break sits in the argument and survives the filling in; the refusal comes when the
    // resulting /raw line is handled, so expansions pass the same check as typed commands.
    QTest::newRow("expansion with a line break") << QStringList { s("r=/raw ${1}") } << s("/r PRIVMSG\nQUIT") << QStringList {}
                                                 << ComposerCommands::kCommandRefusedText << QStringList { s("r=/raw ${1}") };
    // The name is folded to lower case and the blanks after the template are cut, while the
    // placeholder is stored unfilled.
    QTest::newRow("save, lower-cased") << QStringList {} << s("/alias Saludo hola ${1}  ") << QStringList {}
                                       << s("Alias /saludo guardado: hola ${1}") << QStringList { s("saludo=hola ${1}") };
    QTest::newRow("replace") << QStringList { s("s=viejo") } << s("/alias s nuevo") << QStringList {}
                             << s("Alias /s guardado: nuevo") << QStringList { s("s=nuevo") };
    // A name without a template asks for the alias and changes nothing. Trailing blanks alone, as
    // in "/alias s   ", are an attempt to store an empty template instead and get an error.
    QTest::newRow("show") << QStringList { s("s=hola") } << s("/alias s") << QStringList {} << s("Alias /s = hola")
                          << QStringList { s("s=hola") };
    QTest::newRow("show missing") << QStringList {} << s("/alias s") << QStringList {} << s("No existe el alias /s")
                                  << QStringList {};
    QTest::newRow("blank template") << QStringList {} << s("/alias s   ") << QStringList {}
                                    << s("La plantilla del alias no puede estar vacía") << QStringList {};
    QTest::newRow("hyphen") << QStringList {} << s("/alias a-b hola") << QStringList {}
                            << s("Nombre de alias no válido (letras, números y _)") << QStringList {};
    QTest::newRow("21 characters") << QStringList {} << s("/alias abcdefghijklmnopqrstu hola") << QStringList {}
                                   << s("Nombre de alias no válido (letras, números y _)") << QStringList {};
    QTest::newRow("empty list") << QStringList {} << s("/alias") << QStringList {}
                                << s("No hay aliases. Crea uno: /alias <nombre> <plantilla>") << QStringList {};
    QTest::newRow("unalias alone") << QStringList { s("s=x") } << s("/unalias") << QStringList {}
                                   << s("Uso: /unalias <nombre>") << QStringList { s("s=x") };
    // The name is folded here too, so S removes the alias stored as s.
    QTest::newRow("unalias") << QStringList { s("s=x") } << s("/unalias S") << QStringList {} << s("Alias /s eliminado")
                             << QStringList {};
    QTest::newRow("unalias missing") << QStringList {} << s("/unalias s") << QStringList {} << s("No existe el alias /s")
                                     << QStringList {};
}

void TstComposerCommands::aliases()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, input);
    QFETCH(QStringList, wire);
    QFETCH(QString, toast);
    QFETCH(QStringList, storedAfter);

    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    CommandAliasesNotifier& aliases = f.scope->read(commandAliasesProvider);
    // The first section is the name and the rest from the second on is the template, so a template
    // may hold equals signs itself: "a=b=c" would store b=c under a.
    for (const QString& entry : stored)
        aliases.setAlias(entry.section(u'=', 0, 0), entry.section(u'=', 1));

    f.composer->handleCommand(input);

    QCOMPARE(f.written(), wire);
    // As in commands(), the empty string stands for no toast.
    QCOMPARE(f.toasts.value(f.toasts.size() - 1), toast);
    QStringList after;
    for (auto it = aliases.state().cbegin(); it != aliases.state().cend(); ++it)
        after << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(after, storedAfter);
}

// The rule the rows mark out: after trimming and folding case, one to 20 characters, each a plain
// Latin letter, a digit or an underscore. An accented letter fails although it is a letter.
void TstComposerCommands::aliasNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower") << QStringLiteral("saludo") << true;
    QTest::newRow("capitals and spaces") << QStringLiteral("  Saludo_2 ") << true;
    // The longest name allowed, with the row after it one character beyond, so a limit off by one
    // fails on one side or the other.
    QTest::newRow("20 characters") << QStringLiteral("abcdefghijklmnopqrst") << true;
    QTest::newRow("21 characters") << QStringLiteral("abcdefghijklmnopqrstu") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("hyphen") << QStringLiteral("a-b") << false;
    QTest::newRow("accent") << QStringLiteral("canción") << false;
    QTest::newRow("inner space") << QStringLiteral("a b") << false;
}

void TstComposerCommands::aliasNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(command_aliases::isValidAliasName(name), valid);
}

// Filling must be a single pass over the template. If results were scanned again, ${1}, replaced
// by the typed "${2}", would next turn into "${args}", and a channel called #${nick} would change
// its name to #ana.
void TstComposerCommands::placeholdersAreFilledOnce()
{
    // An argument or a channel name that holds a placeholder stays as given.
    QCOMPARE(command_aliases::fillTemplate(QStringLiteral("${1} y ${2} en ${channel}"), QStringLiteral("ana"),
                                           QStringLiteral("#${nick}"), { QStringLiteral("${2}"), QStringLiteral("${args}") }),
             QStringLiteral("${2} y ${args} en #${nick}"));
    // What is not a placeholder is kept as written.
    QCOMPARE(command_aliases::fillTemplate(QStringLiteral("${0} ${10} ${x} ${1"), QString(), QString(), { QStringLiteral("a") }),
             QStringLiteral("${0} ${10} ${x} ${1"));
}

void TstComposerCommands::aliasNestingStopsAtElevenExpansions()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // a0 -> a1 -> ... -> a10 says hola: eleven expansions go through.
    CommandAliasesNotifier& aliases = f.scope->read(commandAliasesProvider);
    // Makes ten links, a0 to a9, each leading to the next; with a10 below that is eleven aliases,
    // the longest chain that still goes through.
    for (int i = 0; i < 10; ++i)
        aliases.setAlias(QStringLiteral("a%1").arg(i), QStringLiteral("/a%1").arg(i + 1));
    aliases.setAlias(QStringLiteral("a10"), QStringLiteral("hola"));
    f.composer->handleCommand(QStringLiteral("/a0"));
    QCOMPARE(f.written(), QStringList { QStringLiteral("PRIVMSG #sala :hola") });
    QVERIFY(f.toasts.isEmpty());

    // One more link: the twelfth alias word gets the nesting toast, nothing is sent.
    aliases.setAlias(QStringLiteral("b"), QStringLiteral("/a0"));
    // Removes the hola of the first half, which would otherwise show up in written() and hide
    // whether the longer chain sent anything.
    f.server.clearLines();
    f.composer->handleCommand(QStringLiteral("/b"));
    QCOMPARE(f.written(), QStringList {});
    QCOMPARE(f.toasts, QStringList { QStringLiteral("Alias demasiado anidado (máx. 10)") });
}

void TstComposerCommands::aliasListIsSortedAndDeletes()
{
    ComposerFixture f;
    CommandAliasesNotifier& aliases = f.scope->read(commandAliasesProvider);
    // Stored out of order on purpose. The expected order goes by character code, in which the
    // underscore comes before the lower-case letters. No connection is made, as alias commands
    // work offline.
    aliases.setAlias(QStringLiteral("zeta"), QStringLiteral("z"));
    aliases.setAlias(QStringLiteral("alfa"), QStringLiteral("a"));
    aliases.setAlias(QStringLiteral("_x"), QStringLiteral("x"));
    f.setCurrent(QStringLiteral("#sala"));
    f.composer->handleCommand(QStringLiteral("/alias"));
    QCOMPARE(f.aliasLists.size(), 1);
    QStringList names;
    // Each row is a map; only the name is read here, since the test is about order.
    for (const QVariant& row : f.aliasLists.first())
        names << row.toMap().value(QStringLiteral("name")).toString();
    QCOMPARE(names, (QStringList { QStringLiteral("_x"), QStringLiteral("alfa"), QStringLiteral("zeta") }));

    f.composer->removeAliasFromList(QStringLiteral("alfa"));
    QVERIFY(!aliases.state().contains(QStringLiteral("alfa")));
    QCOMPARE(f.toasts.last(), QStringLiteral("Alias /alfa eliminado"));
    // Still one request: removing an alias from the open list confirms with a toast but does not
    // ask for the list to be opened again.
    QCOMPARE(f.aliasLists.size(), 1);
}

// --- the table and the parser ------------------------------------------------------------------------

void TstComposerCommands::commandTable()
{
    const QList<CommandInfo>& table = ComposerCommands::availableCommands();
    QCOMPARE(table.size(), 44);
    QCOMPARE(table.first().command, QStringLiteral("join"));
    // Counted from zero, so this is the thirtieth row; inserting a command before it shifts the
    // index.
    QCOMPARE(table.at(29).usage, QStringLiteral("/away [mensaje] - Sin mensaje quita el away"));
    QCOMPARE(table.last().description, QStringLiteral("Recargar configuración (IRCop)"));
    // Every row has its handler: none of them ends as an unknown word.
    for (const CommandInfo& row : table) {
        // A new fixture per word keeps toasts apart. Staff must be on: the gate's refusal comes as
        // a snack and would let a word without a handler pass unnoticed.
        ComposerFixture f;
        f.staff = true;
        // Just the word with no argument and no connection. A usage or not-connected text is a
        // fine answer here; only the unknown-command text is not.
        f.composer->handleCommand(QLatin1Char('/') + row.command);
        QVERIFY2(!f.toasts.join(u'|').contains(QStringLiteral("desconocido")), qPrintable(row.command));
    }
}

void TstComposerCommands::parseCommandWithMessage_data()
{
    QTest::addColumn<QString>("line");
    // How many words stand between the command and the message: 1 for /msg, whose first word is
    // the target, and 0 for /me, where the target comes back empty.
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // Only the separators before the message are consumed. The two spaces inside "hola  mundo"
    // belong to the text and are kept.
    QTest::newRow("msg") << QStringLiteral("/msg bob hola  mundo") << 1 << true << QStringLiteral("bob")
                         << QStringLiteral("hola  mundo");
    QTest::newRow("msg without text") << QStringLiteral("/msg bob") << 1 << false << QString() << QString();
    // A trailing space with nothing behind it counts as no message, the same as leaving the space
    // out.
    QTest::newRow("msg with empty text") << QStringLiteral("/msg bob ") << 1 << false << QString() << QString();
    QTest::newRow("me") << QStringLiteral("/me saluda") << 0 << true << QString() << QStringLiteral("saluda");
    QTest::newRow("me alone") << QStringLiteral("/me") << 0 << false << QString() << QString();
}

void TstComposerCommands::parseCommandWithMessage()
{
    QFETCH(QString, line);
    QFETCH(int, n);
    QFETCH(bool, found);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const auto parsed = ComposerCommands::parseCommandWithMessage(line, n);
    QCOMPARE(parsed.has_value(), found);
    // parsed may be dereferenced only when it holds a value; for rows without a result the check
    // above is the whole test.
    if (found) {
        QCOMPARE(parsed->first, target);
        QCOMPARE(parsed->second, message);
    }
}

// --- the send path -----------------------------------------------------------------------------------

void TstComposerCommands::plainLinesGoToTheConversation_data()
{
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<bool>("useNotice");
    QTest::addColumn<QString>("line");
    QTest::newRow("channel") << QStringLiteral("#sala") << false << QStringLiteral("PRIVMSG #sala :hola");
    // The preference for notices concerns private conversations only: the channel line stays a
    // PRIVMSG with it on, and just the last row turns into a NOTICE.
    QTest::newRow("channel with notices chosen") << QStringLiteral("#sala") << true << QStringLiteral("PRIVMSG #sala :hola");
    QTest::newRow("private") << QStringLiteral("Bob") << false << QStringLiteral("PRIVMSG bob :hola");
    QTest::newRow("private with notices chosen") << QStringLiteral("bob") << true << QStringLiteral("NOTICE bob :hola");
}

void TstComposerCommands::plainLinesGoToTheConversation()
{
    QFETCH(QString, conversation);
    QFETCH(bool, useNotice);
    QFETCH(QString, line);
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.scope->read(useNoticeForPrivateProvider).setValue(useNotice);
    f.setCurrent(conversation);
    // The spies must be connected before the send, since sentFrom is emitted during it.
    QSignalSpy sent(f.composer.get(), &ComposerCommands::sentFrom);
    QSignalSpy focus(f.composer.get(), &ComposerCommands::focusRequested);

    // The blanks at both ends are typed to show that a plain line is trimmed on its way out.
    QVERIFY(f.composer->sendMessage(QStringLiteral("  hola  ")));
    QCOMPARE(f.written(), QStringList { line });
    // A single empty string: the field is cleared once and nothing is put back, which sets a sent
    // line apart from a refused one.
    QCOMPARE(f.composerTexts, QStringList { QString() });
    QCOMPARE(sent.size(), 1);
    // The signal carries the lower-cased name, so the row with Bob reports bob, the same key under
    // which the conversation is found among the recent ones.
    QCOMPARE(sent.first().first().toString(), conversation.toLower());
    QVERIFY(f.scope->read(recentChannelsProvider).state().contains(conversation.toLower()));
    QVERIFY(f.toasts.isEmpty());
    // Focus does not return during the send but after kFocusAfterSendMs on the test clock.
    // Checking for zero first shows the delay is real; advancing the clock then lets it run out
    // without waiting.
    QCOMPARE(focus.size(), 0);
    f.clock.advance(ComposerCommands::kFocusAfterSendMs);
    QTRY_COMPARE(focus.size(), 1);
}

void TstComposerCommands::refusedChatLineComesBackToTheComposer_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<QString>("toast");
    QTest::newRow("not connected") << false << QStringLiteral("#sala") << ComposerCommands::kChatNotConnectedText;
    QTest::newRow("private, not connected") << false << QStringLiteral("bob") << ComposerCommands::kChatNotConnectedText;
    // Connected, but never in #lejos: the toast names the channel, filled into the composer's own
    // text.
    QTest::newRow("not joined") << true << QStringLiteral("#lejos")
                                << ComposerCommands::kChatNotJoinedText.arg(QStringLiteral("#lejos"));
}

void TstComposerCommands::refusedChatLineComesBackToTheComposer()
{
    QFETCH(bool, connected);
    QFETCH(QString, conversation);
    QFETCH(QString, toast);
    ComposerFixture f;
    if (connected)
        QVERIFY(f.connectInChannels());
    f.setCurrent(conversation);
    // True although the line is refused: the result says the composer took the input, not that it
    // was delivered. The refusal is told by the text coming back and the toast.
    QVERIFY(f.composer->sendMessage(QStringLiteral("hola ")));
    QCOMPARE(f.written().filter(QStringLiteral("PRIVMSG")), QStringList {});
    // First the clearing, then the line exactly as typed, with its trailing space, so that nothing
    // the user wrote is lost.
    QCOMPARE(f.composerTexts, (QStringList { QString(), QStringLiteral("hola ") }));
    QCOMPARE(f.toasts, QStringList { toast });
}

// Two cases are turned away at the door, no open conversation and an empty text. Both return
// false, and the field is left alone: no clearing, no sentFrom, no line.
void TstComposerCommands::sendWithoutConversationKeepsTheText()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    QSignalSpy sent(f.composer.get(), &ComposerCommands::sentFrom);
    QVERIFY(!f.composer->sendMessage(QStringLiteral("hola")));
    f.setCurrent(QStringLiteral("#sala"));
    QVERIFY(!f.composer->sendMessage(QString()));
    QVERIFY(f.composerTexts.isEmpty());
    QCOMPARE(sent.size(), 0);
    QCOMPARE(f.written(), QStringList {});
}

void TstComposerCommands::sentHistoryKeeps24WithoutRepeats()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#Sala"));
    // Sent twice in a row to show that a repeat adds no second entry, and the blank line after it
    // none either.
    f.composer->sendMessage(QStringLiteral("uno"));
    f.composer->sendMessage(QStringLiteral("uno"));
    f.composer->sendMessage(QStringLiteral("  "));
    QCOMPARE(f.composer->sentHistory(QStringLiteral("#sala")), QStringList { QStringLiteral("uno") });
    // Adds 24 lines, numbered 2 to 25. With "uno" that makes 25, one over the limit, so the oldest
    // is dropped and the list runs from "línea 2" to "línea 25".
    for (int i = 2; i <= 25; ++i)
        f.composer->sendMessage(QStringLiteral("línea %1").arg(i));
    // Set as #Sala and asked for as #sala and #SALA: the history is kept per conversation with the
    // case folded.
    const QStringList history = f.composer->sentHistory(QStringLiteral("#SALA"));
    QCOMPARE(history.size(), ComposerCommands::kMaxSentHistory);
    QCOMPARE(history.first(), QStringLiteral("línea 2"));
    QCOMPARE(history.last(), QStringLiteral("línea 25"));
    // Refused commands are kept too: the line can be corrected.
    f.composer->sendMessage(QStringLiteral("/join"));
    QCOMPARE(f.composer->sentHistory(QStringLiteral("#sala")).last(), QStringLiteral("/join"));
    // The lines belong to the conversation they were typed in; another joined channel has none of
    // them.
    QVERIFY(f.composer->sentHistory(QStringLiteral("#otra")).isEmpty());
}

void TstComposerCommands::passwordsAreNotKeptForRecall_data()
{
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("oper") << QStringLiteral("#sala") << QStringLiteral("/oper ana secreto") << false;
    QTest::newRow("msg identify") << QStringLiteral("#sala") << QStringLiteral("/msg NickServ IDENTIFY secreto") << false;
    // Neither the service's name nor its command word depends on case.
    QTest::newRow("msg register") << QStringLiteral("#sala") << QStringLiteral("/msg nickserv register secreto a@b.c") << false;
    QTest::newRow("notice ghost") << QStringLiteral("#sala") << QStringLiteral("/notice NickServ GHOST ana secreto") << false;
    QTest::newRow("raw pass") << QStringLiteral("#sala") << QStringLiteral("/raw PASS secreto") << false;
    QTest::newRow("raw oper") << QStringLiteral("#sala") << QStringLiteral("/raw OPER ana secreto") << false;
    // The typed words give no hint of a password. The decision has to look at what the alias
    // expands to, /msg NickServ IDENTIFY secreto.
    QTest::newRow("alias to identify") << QStringLiteral("#sala") << QStringLiteral("/id secreto") << false;
    // No slash command at all: in a conversation with the nick service, a plain line starting with
    // identify is left out as well.
    QTest::newRow("typed to the nick service") << QStringLiteral("nickserv") << QStringLiteral("identify secreto") << false;
    // The same words to an ordinary nick are just a message, so both the receiver and the command
    // word count; likewise a /raw line is kept unless its command carries a password.
    QTest::newRow("msg to a person") << QStringLiteral("#sala") << QStringLiteral("/msg bob identify secreto") << true;
    QTest::newRow("raw who") << QStringLiteral("#sala") << QStringLiteral("/raw WHO #sala") << true;
}

void TstComposerCommands::passwordsAreNotKeptForRecall()
{
    QFETCH(QString, conversation);
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    ComposerFixture f;
    // With staff on, the /oper row passes the gate and is handled in full, so its absence from the
    // history is not owed to a refusal.
    f.staff = true;
    QVERIFY(f.connectInChannels());
    // Stored for each row though only one uses it; the other rows are not affected, as none of
    // them types /id.
    f.scope->read(commandAliasesProvider).setAlias(QStringLiteral("id"), QStringLiteral("/msg NickServ IDENTIFY ${1}"));
    f.setCurrent(conversation);
    QVERIFY(f.composer->sendMessage(typed));
    QCOMPARE(f.composer->sentHistory(conversation), kept ? QStringList { typed } : QStringList {});
}

void TstComposerCommands::formattedSlashLineIsChatText()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // Wraps the text in the bold and reset control codes. The line then begins with the bold code
    // and not with a slash, so it is sent to the channel as chat and no JOIN is written.
    f.composer->setFormatter([](const QString& text) { return QChar(0x02) + text + QChar(0x0F); });
    f.composer->sendMessage(QStringLiteral("/join #x"));
    const QString bold = QChar(0x02) + QStringLiteral("/join #x") + QChar(0x0F);
    QCOMPARE(f.written(), QStringList { QStringLiteral("PRIVMSG #sala :") + bold });
    // The history keeps the formatted line, the form that was sent, not the bare text that was
    // typed.
    QCOMPARE(f.composer->sentHistory(QStringLiteral("#sala")), QStringList { bold });
}

void TstComposerCommands::queryAndMsgOpenThePrivateConversation()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // Lines that came while elsewhere are read once the conversation is open.
    UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
    unread.incrementUnread(QStringLiteral("bob"));
    unread.incrementUnread(QStringLiteral("eva"));
    // The nick is folded for everything kept locally: current conversation, last channel, recent
    // list and unread counts all use bob. Only bob's unread lines are cleared; eva's wait until
    // her conversation opens.
    f.composer->handleCommand(QStringLiteral("/query Bob"));
    QCOMPARE(f.current(), std::optional(QStringLiteral("bob")));
    QVERIFY(!unread.state().contains(QStringLiteral("bob")));
    QVERIFY(unread.state().contains(QStringLiteral("eva")));
    QCOMPARE(f.scope->read(lastChannelProvider).state(), std::optional(QStringLiteral("bob")));
    QVERIFY(f.engine().channel(QStringLiteral("bob")));
    QVERIFY(f.scope->read(recentChannelsProvider).state().contains(QStringLiteral("bob")));

    f.composer->handleCommand(QStringLiteral("/msg Eva hola"));
    QCOMPARE(f.current(), std::optional(QStringLiteral("eva")));
    QVERIFY(!unread.state().contains(QStringLiteral("eva")));
    QVERIFY(f.engine().channel(QStringLiteral("eva")));
    // The wire keeps the nick as typed, Eva, while the local key is eva. As this is the only line,
    // it also shows that /query wrote nothing.
    QCOMPARE(f.written(), QStringList { QStringLiteral("PRIVMSG Eva :hola") });
}

void TstComposerCommands::partMovesToTheNextChannel()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // Puts #sala on the recent list first; without it, the later check that it is gone would hold
    // for nothing.
    f.scope->read(recentChannelsProvider).addRecent(QStringLiteral("#sala"));
    f.composer->handleCommand(QStringLiteral("/part"));
    // No PART echo from the server has been given here, so the move to #otra rests on the command
    // alone.
    QCOMPARE(f.current(), std::optional(QStringLiteral("#otra")));
    // Gone from the channel list at once, as with its close button.
    QVERIFY(!f.scope->read(recentChannelsProvider).state().contains(QStringLiteral("#sala")));
    QVERIFY(!f.scope->read(channelsProvider).state().contains(QStringLiteral("#sala")));
    // Leaves the last channel. With none to move to there is no current conversation, and the next
    // check expects nullopt and not an empty name.
    f.composer->handleCommand(QStringLiteral("/part"));
    QCOMPARE(f.current(), std::nullopt);
    QCOMPARE(f.written(), (QStringList { QStringLiteral("PART #sala"), QStringLiteral("PART #otra") }));
}

void TstComposerCommands::topicShowsTheKnownTopic()
{
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // Numeric 332 is how a server tells a channel's topic. The engine keeps it, and /topic then
    // answers from there.
    f.line(QStringLiteral(":irc.test 332 ana #sala :Bienvenidos"));
    f.composer->handleCommand(QStringLiteral("/topic"));
    QCOMPARE(f.toasts.last(), QStringLiteral("Topic: Bienvenidos"));
    // A topic is there to be read, so it is shown for a time of its own, not the usual two
    // seconds.
    QCOMPARE(f.toastDurations.last(), ComposerCommands::kTopicToastMs);
}

void TstComposerCommands::badInputNeverInjectsALine_data()
{
    QTest::addColumn<QString>("typed");
    // True: nothing may be sent and the user is told. False: the input is chat, so something must
    // be sent and no toast appears.
    QTest::addColumn<bool>("refused");
    const QString big = QString(100 * 1024, u'a');
    QTest::newRow("100 KB paste") << big << false;
    QTest::newRow("lone surrogate") << QStringLiteral("hola ") + QChar(0xD800) << false;
    // In chat a line break is no reason to refuse: whatever goes out must be addressed to #sala,
    // so QUIT can only arrive there as text. In commands, as the rows below show, the same break
    // refuses the whole line.
    QTest::newRow("line break in chat") << QStringLiteral("hola\nQUIT :x") << false;
    QTest::newRow("NUL in chat") << QStringLiteral("hola") + QChar(u'\0') + QStringLiteral("QUIT") << true;
    QTest::newRow("CR in a command target") << QStringLiteral("/msg bob\rQUIT hola") << true;
    QTest::newRow("LF in a join") << QStringLiteral("/join #a\nQUIT") << true;
    QTest::newRow("LF in a notice") << QStringLiteral("/notice bob a\nQUIT") << true;
    QTest::newRow("NUL in an away text") << QStringLiteral("/away a") + QChar(u'\0') + QStringLiteral("QUIT") << true;
    QTest::newRow("LF in a quit reason") << QStringLiteral("/quit a\nJOIN #b") << true;
    QTest::newRow("lone surrogate command") << QStringLiteral("/") + QChar(0xDC00) << true;
}

void TstComposerCommands::badInputNeverInjectsALine()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    ComposerFixture f;
    QVERIFY(f.connectInChannels());
    f.setCurrent(QStringLiteral("#sala"));
    // True for the refused rows as well: the composer has dealt with the input, and only the lines
    // and toasts tell the two outcomes apart.
    QVERIFY(f.composer->sendMessage(typed));
    const QStringList lines = f.written();
    // Holds for however many lines a long paste is cut into: each must be a message to #sala. On
    // failure only the first 80 characters are printed, to keep a long paste out of the report.
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("PRIVMSG #sala :")), qPrintable(line.left(80)));
    // With no lines the loop above passes without checking anything, so this comparison is what
    // proves that accepted chat was really sent and refused input was not.
    QCOMPARE(lines.isEmpty(), refused);
    QCOMPARE(f.toasts.isEmpty(), !refused);
}

// The class is declared in this source file and not in a header, so the generated moc code is
// included after it; without that include its Q_OBJECT members would be undefined.
WL_TEST_GUILESS_MAIN(TstComposerCommands)
#include "tst_composer_commands.moc"
