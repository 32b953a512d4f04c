// The operator command dialogs: what each of the 24 shows, the call a
// valid press makes and what follows it, the required fields, CONNECT's
// port, a line break pasted where one line is wanted, and a command the
// engine did not write (the dialog stays open and says so).

#include "../../../providers/scope_fixture.h"
#include "screens/operator/commands/oper_command_dialog_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "operation(a|b|-)" with "-" for an absent argument and the port last.
QString describe(const OperCommandCall& call)
{
    // The separator goes between parts, so an absent argument still keeps its place: shun with a
    // mask and a reason but no duration gives "shunUser(*@b.example|-|calla)". Dropping the "-"
    // would make a missing duration and a missing reason look the same in the expected strings.
    QStringList parts;
    for (const std::optional<QString>& a : call.arguments)
        parts << a.value_or(QStringLiteral("-"));
    // The port is a member of its own, outside the argument list, so CONNECT prints in another
    // order than its fields are typed: server, port, password become
    // "connectServer(leaf.example|clave|7000)". Without a port nothing is added, not even a "-".
    if (call.port)
        parts << QString::number(*call.port);
    return call.operation + QLatin1Char('(') + parts.join(u'|') + QLatin1Char(')');
}

// "Label*" for a required field, then its marks: multi-line, numeric,
// hidden.
QString describe(const OperCommandField& f)
{
    // The marks come in a fixed order and the expected lists compare whole strings, so
    // "Contraseña* [oculto]" checks label, required flag and hidden flag at once, and also that
    // the field is neither multi-line nor numeric.
    return f.label + (f.required ? QStringLiteral("*") : QString()) + (f.multiLine ? QStringLiteral(" [varias]") : QString())
        + (f.numeric ? QStringLiteral(" [número]") : QString()) + (f.hidden ? QStringLiteral(" [oculto]") : QString());
}

// A dialog over a recording engine that writes (or not) as told.
struct Dialog {
    // The order of these members matters: they are built top to bottom, the state needs the
    // fixture's scope and the spies need the state. They are destroyed in reverse, so the scope
    // outlives the state that refers to it.
    ScopeFixture fx;
    OperCommandDialogState state { *fx.scope };
    QStringList calls;
    // Read at each press, not when the sender is set, so a test can refuse one press and let the
    // next one through on the same dialog.
    bool writes = true;
    // The spies count from construction on and are not cleared between presses, so a test that
    // presses twice compares totals.
    QSignalSpy snacks { &state, &OperCommandDialogState::snackBarRequested };
    QSignalSpy results { &state, &OperCommandDialogState::resultsRequested };
    QSignalSpy closes { &state, &OperCommandDialogState::closeRequested };

    Dialog()
    {
        // The recording sender stands in for the real engine. It notes the call before it answers,
        // so a refused press still shows in `calls`; that is how a test tells "tried and not
        // written" from "never tried". The lambda holds `this`, so the object has to stay where it
        // was built.
        state.setSender([this](const OperCommandCall& call) {
            calls << describe(call);
            return writes;
        });
    }
    // Values go in by position. A shorter list leaves the later fields as they were on opening,
    // which connectPort uses to leave the password blank.
    void type(const QStringList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            state.setValue(i, values.at(i));
    }
};

// The expected colours are spelled out here instead of being read from the forms, so a changed
// colour in a form makes a row fail.
const QColor kRed(QStringLiteral("#F44336"));
const QColor kOrange(QStringLiteral("#FF9800"));
const QColor kPurple(QStringLiteral("#9C27B0"));
const QColor kBlue(QStringLiteral("#2196F3"));
const QColor kTeal(QStringLiteral("#009688"));
const QColor kGreen(QStringLiteral("#4CAF50"));

} // namespace

// Each test function builds its own dialog or scope, so nothing typed, recorded or left open
// passes from one to the next. Most cases follow the same path: open by id, type, press confirm,
// then look at the recorded call, the three signals and what the state still holds.
class TstOperCommandDialogs : public QObject {
    Q_OBJECT

private slots:
    void menuIdsInOrder()
    {
        QStringList ids;
        for (const OperCommandForm& s : oper_commands::forms())
            ids << s.id;
        // The whole list is compared, so adding, removing or moving a form has to be matched here,
        // and a new form also needs its own row in dialogs_data.
        QCOMPARE(ids,
                 QStringList({ "kill", "gline", "kline", "zline", "shun", "sajoin", "sapart", "samode", "svsnick",
                               "saprivmsg", "squit", "restart", "die", "connect", "stats", "trace", "wallops",
                               "globops", "admind", "locops", "dccdeny", "undccdeny", "tsctl", "mkpasswd" }));
        ScopeFixture fx;
        OperCommandDialogState state { *fx.scope };
        // An unknown id is refused and leaves the state closed. Ids are matched with their case:
        // "GLINE" fails although "gline" is a form.
        QVERIFY(!state.open(QStringLiteral("rehash")));
        QVERIFY(!state.open(QStringLiteral("GLINE")));
        QVERIFY(!state.isOpen());
    }

    // Each dialog as it opens, and a press with every field filled (values
    // padded with blanks, which trimming removes).
    void dialogs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QColor>("confirmColor");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("results");
        // The values are streamed in the order of the columns above; the two orders have to change
        // together. A command that ends in a snack bar leaves `results` out, one that opens the
        // results window passes an empty `snack`, and dialogs() chooses its checks by which is
        // empty.
        const auto row = [](const char* id, const char* title, const QStringList& fields, const QColor& color,
                            const QStringList& values, const char* call, const char* snack, const char* results = "") {
            QTest::newRow(id) << QString::fromUtf8(id) << QString::fromUtf8(title) << fields << color << values
                              << QString::fromUtf8(call) << QString::fromUtf8(snack) << QString::fromUtf8(results);
        };
        const QString reason = QStringLiteral("Razón (opcional)");
        const QString duration = QStringLiteral("Duración (opcional)");
        row("kill", "KILL - Desconectar Usuario", { "Nick*", reason }, kRed, { " Bob ", " flood " },
            "killUser(Bob|flood)", "Desconectando Bob...");
        row("gline", "GLINE - Prohibir Globalmente", { "Usuario@host o IP*", duration, reason }, kRed,
            { " *@spam.example ", " 1d ", " spam " }, "glineUser(*@spam.example|1d|spam)",
            "Aplicando GLINE a *@spam.example...");
        // Optional fields left empty reach the call as absent arguments, printed "-", not as empty
        // strings.
        row("kline", "KLINE - Prohibir Localmente", { "Usuario@host o IP*", duration, reason }, kOrange,
            { "*@a.example", "", "" }, "klineUser(*@a.example|-|-)", "Aplicando KLINE a *@a.example...");
        row("zline", "ZLINE - Banear IP", { "IP*", duration, reason }, kRed, { "192.0.2.7", "2h", "" },
            "zlineIP(192.0.2.7|2h|-)", "Aplicando ZLINE a 192.0.2.7...");
        row("shun", "SHUN - Silenciar Usuario", { "Usuario@host*", duration, reason }, kPurple,
            { "*@b.example", "", "calla" }, "shunUser(*@b.example|-|calla)", "Aplicando SHUN a *@b.example...");
        // The channel is trimmed but otherwise passed as typed: " Sala " goes out as "Sala", with
        // no "#" put in front.
        row("sajoin", "SAJOIN - Forzar Unirse a Canal", { "Nick*", "Canal*" }, kBlue, { "Bob", " Sala " },
            "sajoinUser(Bob|Sala)", "Forzando a Bob a unirse a Sala...");
        row("sapart", "SAPART - Forzar Salir de Canal", { "Nick*", "Canal*" }, kOrange, { "Bob", "#sala" },
            "sapartUser(Bob|#sala)", "Forzando a Bob a salir de #sala...");
        row("samode", "SAMODE - Cambiar Modos de Canal", { "Canal*", "Modos*", "Target (opcional)" }, kTeal,
            { "#Sala", "+o", "Bob" }, "samodeChannel(#Sala|+o|Bob)", "Cambiando modos de #Sala...");
        row("svsnick", "SVSNICK - Cambiar Nick", { "Nick actual*", "Nuevo nick*" }, kPurple, { "Bob", "Beto" },
            "svsnickUser(Bob|Beto)", "Cambiando nick de Bob a Beto...");
        // Trimming touches the two ends only, so the line break inside a multi-line message
        // survives: " hola\nadiós " becomes "hola\nadiós".
        row("saprivmsg", "SAPRIVMSG - Mensaje Privado como Servicio", { "Nick*", "Mensaje* [varias]" }, kBlue,
            { "Bob", " hola\nadiós " }, "saprivmsgUser(Bob|hola\nadiós)", "Enviando mensaje a Bob...");
        row("squit", "SQUIT - Desconectar Servidor", { "Servidor*", reason }, kRed, { "hub.example", "" },
            "squitServer(hub.example|-)", "", "Desconexión de Servidor");
        // With no required field, a press with everything empty is valid and still makes the call.
        row("restart", "RESTART - Reiniciar Servidor", { reason }, kOrange, { "" }, "restartServer(-)", "",
            "Reinicio de Servidor");
        row("die", "DIE - Apagar Servidor", { reason }, kRed, { " fin " }, "dieServer(fin)", "", "Apagado de Servidor");
        // The port field is trimmed and turned into a number before the call, so " 7000 " is
        // recorded as 7000.
        row("connect", "CONNECT - Conectar Servidor",
            { "Servidor*", "Puerto* [número]", "Contraseña (opcional) [oculto]" }, kGreen,
            { "leaf.example", " 7000 ", " clave " }, "connectServer(leaf.example|clave|7000)", "",
            "Conexión de Servidor");
        row("stats", "STATS - Estadísticas", { "Tipo de estadísticas*" }, kBlue, { " u " }, "statsCommand(u)", "",
            "Estadísticas del Servidor");
        row("trace", "TRACE - Rastrear", { "Usuario o servidor*" }, kPurple, { "Bob" }, "traceTarget(Bob)", "",
            "Rastreo de Ruta");
        row("wallops", "WALLOPS - Mensaje a Operadores", { "Mensaje* [varias]" }, kOrange, { "hola" }, "wallops(hola)",
            "Enviando WALLOPS...");
        row("globops", "GLOBOPS - Mensaje Global", { "Mensaje* [varias]" }, kBlue, { "hola" }, "globops(hola)",
            "Enviando GLOBOPS...");
        row("admind", "ADMIND - Mensaje a Administradores", { "Mensaje* [varias]" }, kPurple, { "hola" },
            "admind(hola)", "Enviando ADMIND...");
        // Two lines are handed over as a single call with the break still in it; splitting them is
        // not the dialog's job.
        row("locops", "LOCOPS - Mensaje a Operadores Locales", { "Mensaje* [varias]" }, kGreen,
            { "línea uno\nlínea dos" }, "locops(línea uno\nlínea dos)", "Enviando LOCOPS...");
        row("dccdeny", "DCCDENY - Denegar DCC", { "Nick*" }, kRed, { "Bob" }, "dccdenyUser(Bob)",
            "Denegando DCC de Bob...");
        row("undccdeny", "UNDCCDENY - Permitir DCC", { "Nick*" }, kGreen, { "Bob" }, "undccdenyUser(Bob)",
            "Permitiendo DCC de Bob...");
        row("tsctl", "TSCTL - Control de Timestamp", { "Comando*" }, kBlue, { "alltime" }, "tsctlCommand(alltime)",
            "Ejecutando TSCTL alltime...");
        // The hidden value goes into the call, but the expected snack text does not show it,
        // unlike the commands that name their target.
        row("mkpasswd", "MKPASSWD - Generar Hash", { "Contraseña* [oculto]" }, kPurple, { " s3creto " },
            "mkpasswd(s3creto)", "Generando hash de contraseña...");
    }
    void dialogs()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QStringList, fields);
        QFETCH(QColor, confirmColor);
        QFETCH(QStringList, values);
        QFETCH(QString, call);
        QFETCH(QString, snack);
        QFETCH(QString, results);

        Dialog d;
        QVERIFY(d.state.open(id));
        QCOMPARE(d.state.title(), title);
        QStringList shown;
        for (const OperCommandField& f : d.state.fields())
            shown << describe(f);
        QCOMPARE(shown, fields);
        // The button text is the id in capitals, so "gline" gives "GLINE".
        QCOMPARE(d.state.confirmText(), id.toUpper());
        QCOMPARE(d.state.confirmColor(), confirmColor);

        d.type(values);
        QVERIFY(d.state.confirm());
        // Comparing with a one-element list also proves that a single press makes a single call.
        QCOMPARE(d.calls, QStringList { call });
        QCOMPARE(d.closes.size(), 1);
        QVERIFY(!d.state.isOpen());
        // A successful press leads to exactly one of two outcomes, a snack bar or the results
        // window, and the other spy has to stay at zero.
        if (results.isEmpty()) {
            QCOMPARE(d.results.size(), 0);
            QCOMPARE(d.snacks.size(), 1);
            QCOMPARE(d.snacks.at(0).at(0).toString(), snack);
            QCOMPARE(d.snacks.at(0).at(1).toInt(), 4000);
        } else {
            QCOMPARE(d.snacks.size(), 0);
            QCOMPARE(d.results.size(), 1);
            QCOMPARE(d.results.at(0).at(0).toString(), results);
        }
    }

    void looks()
    {
        Dialog d;
        QVERIFY(d.state.open(QStringLiteral("die")));
        QCOMPARE(d.state.titleColor(), kRed);
        QCOMPARE(d.state.note(), QStringLiteral("⚠️ ADVERTENCIA: Esto apagará el servidor completamente."));
        // Opened while "die" is still open: the new form replaces the old one, and the title
        // colour and note must follow it.
        QVERIFY(d.state.open(QStringLiteral("restart")));
        QCOMPARE(d.state.titleColor(), kOrange);
        QCOMPARE(d.state.note(), QStringLiteral("¿Estás seguro de que quieres reiniciar el servidor?"));
        // Other titles take the theme's text colour.
        QVERIFY(d.state.open(QStringLiteral("gline")));
        // Full transparency marks a form with no title colour of its own, so the check is on the
        // alpha and not on a particular colour.
        QCOMPARE(d.state.titleColor().alpha(), 0);
        QCOMPARE(d.state.note(), QString());
        QCOMPARE(d.state.fields().at(1).hint, QStringLiteral("1d, 2h, 30m"));
        QVERIFY(d.state.fields().at(0).hint.contains(QStringLiteral(" o ")));
        QVERIFY(d.state.open(QStringLiteral("connect")));
        // On opening there is one value for each field, empty except for the port's default.
        QCOMPARE(d.state.values(), QStringList({ "", "6667", "" }));
    }

    // A blank required field (blanks alone are blank) makes the press do
    // nothing at all: no call, no message, the dialog open as it was.
    void blankRequiredFieldDoesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("kill without nick") << "kill" << QStringList { "  ", "razón" };
        QTest::newRow("gline without mask") << "gline" << QStringList { "", "1d", "spam" };
        QTest::newRow("svsnick with only the current nick") << "svsnick" << QStringList { "Bob", " " };
        QTest::newRow("sajoin without channel") << "sajoin" << QStringList { "Bob", "" };
        QTest::newRow("samode without modes") << "samode" << QStringList { "#sala", "", "Bob" };
        // Line breaks count as blanks too, so a multi-line field holding only " \n \n" is still
        // empty.
        QTest::newRow("locops blank lines") << "locops" << QStringList { " \n \n" };
        // The blanks overwrite the default port; without typing them the field would hold "6667"
        // and the press would be valid.
        QTest::newRow("connect without port") << "connect" << QStringList { "leaf.example", "  ", "" };
        QTest::newRow("connect without server") << "connect" << QStringList { "", "6667", "" };
        QTest::newRow("mkpasswd blank") << "mkpasswd" << QStringList { "   " };
    }
    void blankRequiredFieldDoesNothing()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, values);
        Dialog d;
        QVERIFY(d.state.open(id));
        d.type(values);
        QVERIFY(!d.state.confirm());
        QVERIFY(d.calls.isEmpty());
        QVERIFY(d.state.isOpen());
        // The empty error sets this case apart from a line break or an unwritten command, where
        // the press also returns false but leaves a message.
        QCOMPARE(d.state.error(), QString());
        // The values are kept exactly as typed, blanks included: trimming applies to what is sent,
        // not to what the fields hold.
        QCOMPARE(d.state.values().mid(0, values.size()), values);
        QCOMPARE(d.snacks.size() + d.results.size() + d.closes.size(), 0);
    }

    void connectPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: no port
        QTest::newRow("default") << "6667" << 6667;
        QTest::newRow("blanks around") << "  7000 " << 7000;
        QTest::newRow("plus sign") << "+6697" << 6697;
        // Leading zeros do not switch to octal; the text is still read as decimal.
        QTest::newRow("leading zeros") << "006667" << 6667;
        // 0x1A0B is 1*4096 + 10*256 + 0*16 + 11 = 6667, the same port as the default row.
        QTest::newRow("hex") << "0x1A0B" << 6667;
        QTest::newRow("hex capital X") << "0X1a0b" << 6667;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("hex highest") << "0xffff" << 65535;
        QTest::newRow("0x alone") << "0x" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("hex zero") << "0x0" << 0;
        // One above the highest port, 65535; 0x10000 in the next row is the same number in hex.
        // Neither may wrap round to a small port.
        QTest::newRow("above range") << "65536" << 0;
        QTest::newRow("hex above range") << "0x10000" << 0;
        QTest::newRow("negative") << "-6667" << 0;
        // A number too long for a 64-bit integer has to fail like any other bad port rather than
        // overflow into a valid one.
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 0;
        QTest::newRow("letter among digits") << "66a7" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("blank inside") << "66 67" << 0;
        QTest::newRow("decimal point") << "6667.0" << 0;
        QTest::newRow("sign alone") << "+" << 0;
        QTest::newRow("double sign") << "++6667" << 0;
        // These are digits to Unicode, so a check that accepts any digit character would let them
        // in; only 0 to 9 count here.
        QTest::newRow("non-ASCII digits") << "٦٦٦٧" << 0;
        // In this field a line break is simply a bad port, so the press stays silent instead of
        // giving the one-line message that text fields give.
        QTest::newRow("line break") << "66\n67" << 0;
    }
    void connectPort()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        // An empty result is read as 0, which is free to mean "no port" because the valid range
        // starts at 1.
        QCOMPARE(oper_commands::parseConnectPort(text).value_or(0), port);

        // In the dialog: a port that is no port makes the press do nothing.
        Dialog d;
        QVERIFY(d.state.open(QStringLiteral("connect")));
        // Only two values are typed, so the password stays empty and shows as "-" in the expected
        // call.
        d.type({ QStringLiteral("leaf.example"), text });
        QCOMPARE(d.state.confirm(), port != 0);
        QCOMPARE(d.calls,
                 port ? QStringList { QStringLiteral("connectServer(leaf.example|-|%1)").arg(port) } : QStringList());
        QCOMPARE(d.state.error(), QString());
    }

    // Text pasted into a one-line field with its line breaks is refused
    // with a message; nothing goes out and the dialog keeps what was typed.
    void lineBreakInOneLineField_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("label");
        // The line break check covers optional fields as well: the nick is valid, and the reason
        // alone stops the press.
        QTest::newRow("kill reason") << "kill" << QStringList { "Bob", "flood\nQUIT :adiós" } << "Razón (opcional)";
        // A lone carriage return counts as a line break, and so does the "\r\n" pair in the next
        // row.
        QTest::newRow("gline reason CR") << "gline" << QStringList { "*@x", "", "a\rb" } << "Razón (opcional)";
        QTest::newRow("die reason") << "die" << QStringList { "uno\r\ndos" } << "Razón (opcional)";
        QTest::newRow("nick") << "dccdeny" << QStringList { "Bob\nKILL x" } << "Nick";
        QTest::newRow("hidden password") << "mkpasswd" << QStringList { "a\nb" } << "Contraseña";
        // U+2028 is neither "\n" nor "\r", so a check for those two characters alone would miss
        // it.
        QTest::newRow("unicode line separator") << "trace" << QStringList { QStringLiteral("Bob\u2028x") }
                                                << "Usuario o servidor";
    }
    void lineBreakInOneLineField()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, values);
        QFETCH(QString, label);
        Dialog d;
        QVERIFY(d.state.open(id));
        // Set up after opening, so a change signalled by open() is not counted and the single
        // signal expected below belongs to the typing and the press.
        QSignalSpy errors(&d.state, &OperCommandDialogState::errorChanged);
        d.type(values);
        QVERIFY(!d.state.confirm());
        QVERIFY(d.calls.isEmpty());
        QVERIFY(d.state.isOpen());
        QCOMPARE(errors.size(), 1);
        // The message has to name the offending field, since a form can have several; on failure
        // the actual text is printed.
        QVERIFY2(d.state.error().contains(label) && d.state.error().contains(QStringLiteral("una sola línea")),
                 qPrintable(d.state.error()));
        QCOMPARE(d.snacks.size() + d.results.size() + d.closes.size(), 0);
        QCOMPARE(d.state.values().mid(0, values.size()), values);
    }

    // The engine did not write (no connection, or a value it refuses): the
    // dialog stays open with what was typed and says so; no snack bar and
    // no results window. The next press that goes out clears the message.
    void notWrittenKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("gline, a snack command") << "gline" << QStringList { "*@x", "", "" };
        QTest::newRow("stats, a results command") << "stats" << QStringList { "u" };
        QTest::newRow("locops, a relayed command") << "locops" << QStringList { "hola" };
    }
    void notWrittenKeepsTheDialogOpen()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, values);
        Dialog d;
        d.writes = false;
        QVERIFY(d.state.open(id));
        d.type(values);
        QVERIFY(!d.state.confirm());
        // The values were valid and the sender was reached; it was its false answer that kept the
        // dialog open.
        QCOMPARE(d.calls.size(), 1);
        QVERIFY(d.state.isOpen());
        QVERIFY(d.state.error().startsWith(QStringLiteral("No se pudo enviar")));
        QCOMPARE(d.state.values(), values);
        QCOMPARE(d.snacks.size() + d.results.size() + d.closes.size(), 0);

        d.writes = true;
        // The second press works without typing again, because the refused one left the values in
        // place.
        QVERIFY(d.state.confirm());
        QCOMPARE(d.state.error(), QString());
        // The sum is used because the rows differ: "stats" asks for the results window, while
        // "gline" and "locops" show a snack bar.
        QCOMPARE(d.snacks.size() + d.results.size(), 1);
    }

    // Through the real engine, which is not connected: nothing is written,
    // so nothing claims it was.
    void disconnectedEngineKeepsTheDialogOpen()
    {
        ScopeFixture fx;
        // No sender is set here, so the press takes the state's own route to the engine.
        OperCommandDialogState state(*fx.scope);
        QSignalSpy snacks(&state, &OperCommandDialogState::snackBarRequested);
        QSignalSpy results(&state, &OperCommandDialogState::resultsRequested);
        for (const OperCommandForm& form : oper_commands::forms()) {
            // Each form opens over the previous one, which is still open after its failed press.
            QVERIFY(state.open(form.id));
            for (int i = 0; i < form.fields.size(); ++i) {
                // The numeric field keeps its default "6667". Writing "valor" there would be a bad
                // port, the press would do nothing, and the check for a message below would fail
                // for CONNECT.
                if (!form.fields.at(i).numeric)
                    state.setValue(i, QStringLiteral("valor"));
            }
            QVERIFY2(!state.confirm(), qPrintable(form.id));
            QVERIFY(state.isOpen());
            QVERIFY(!state.error().isEmpty());
        }
        QCOMPARE(snacks.size() + results.size(), 0);
    }

    // What was typed, a password among it, goes when the dialog closes; a
    // reopened dialog starts as new.
    void closingForgetsWhatWasTyped()
    {
        Dialog d;
        QVERIFY(d.state.open(QStringLiteral("connect")));
        d.type({ QStringLiteral("leaf.example"), QStringLiteral("7000"), QStringLiteral("clave") });
        d.state.close();
        // The list itself is emptied, not filled with empty strings, so a closed dialog has no
        // values at all.
        QVERIFY(d.state.values().isEmpty());
        QVERIFY(d.state.open(QStringLiteral("connect")));
        QCOMPARE(d.state.values(), QStringList({ "", "6667", "" }));
        d.type({ QStringLiteral("leaf.example"), QStringLiteral("7000"), QStringLiteral("clave") });
        QVERIFY(d.state.confirm());
        // A successful press forgets the values just as close() does, so the password does not
        // stay in the state after it is sent.
        QVERIFY(d.state.values().isEmpty());
        // CONNECT opens the results window, so there is one signal to look at, and its title must
        // not carry the password.
        QVERIFY(!d.results.at(0).at(0).toString().contains(QStringLiteral("clave")));
    }
};

WL_TEST_GUILESS_MAIN(TstOperCommandDialogs)
#include "tst_oper_command_dialogs.moc"
