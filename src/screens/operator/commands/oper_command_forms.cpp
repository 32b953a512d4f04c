/*
 * Builds the table of operator command dialogs and turns what was typed into one of them into a
 * call description plus the feedback to show. forms() fills the table once through buildForms, and
 * formFor looks a dialog up by id. decide then takes that dialog and the typed values, trims and
 * checks them, and returns a refusal or the operation, its arguments and the outcome. Nothing is
 * sent from here: the operation is only a name for the caller to carry out. Field order ties this
 * together, since values, arguments and outcome texts are matched by position.
 */
#include "screens/operator/commands/oper_command_forms.h"

namespace oper_commands {

namespace {

// These constants are set up at run time during static initialisation, and buildForms copies them
// into the table, so forms() must not be called from another file's static initialiser.
const QColor kRed(QStringLiteral("#F44336"));
const QColor kOrange(QStringLiteral("#FF9800"));
const QColor kPurple(QStringLiteral("#9C27B0"));
const QColor kBlue(QStringLiteral("#2196F3"));
const QColor kTeal(QStringLiteral("#009688"));
const QColor kGreen(QStringLiteral("#4CAF50"));

const QString kReason = QStringLiteral("Razón (opcional)");
const QString kDuration = QStringLiteral("Duración (opcional)");
const QString kChannelHint = QStringLiteral("#canal");

OperCommandField required(const QString& label, const QString& hint = QString())
{
    OperCommandField f;
    f.label = label;
    f.hint = hint;
    f.required = true;
    return f;
}

OperCommandField optional(const QString& label, const QString& hint = QString())
{
    OperCommandField f;
    f.label = label;
    f.hint = hint;
    return f;
}

OperCommandField message()
{
    OperCommandField f = required(QStringLiteral("Mensaje"));
    f.multiLine = true;
    return f;
}

// Takes the field by value and returns the changed copy, so it can wrap required() or optional().
// The flag concerns display only: decide treats a hidden value like any other.
OperCommandField hidden(OperCommandField f)
{
    f.hidden = true;
    return f;
}

// Wraps a text builder into an outcome whose resultsTitle stays empty, which is how the receiver
// tells a snack bar from a results window. The builder is moved into the lambda because the table
// keeps it long after this call returns.
std::function<OperCommandOutcome(const QStringList&)> snack(std::function<QString(const QStringList&)> text)
{
    return [text = std::move(text)](const QStringList& v) { return OperCommandOutcome { text(v), QString() }; };
}

// The counterpart of snack(): only the title is filled and the typed values are ignored.
std::function<OperCommandOutcome(const QStringList&)> results(const QString& title)
{
    return [title](const QStringList&) { return OperCommandOutcome { QString(), title }; };
}

// "<before><first value>..." for the many snack texts of that shape.
std::function<OperCommandOutcome(const QStringList&)> snackOn(const QString& before)
{
    // v holds the trimmed values in field order, so value(0) is the form's first field. With
    // "Desconectando " and "ana" the text is "Desconectando ana...".
    return snack([before](const QStringList& v) { return before + v.value(0) + QStringLiteral("..."); });
}

// Assembles a form from the parts that vary. titleColor and note keep their defaults here, so a
// dialog that needs a warning sets them on the returned form.
OperCommandForm form(const QString& word, const QString& description, QList<OperCommandField> fields,
                     const QColor& confirmColor, const QString& operation,
                     std::function<OperCommandOutcome(const QStringList&)> outcome)
{
    OperCommandForm s;
    // "KILL" gives the id "kill". The menu table spells the same id by hand, so changing a word
    // here means changing the tile's id as well.
    s.id = word.toLower();
    s.title = word + QStringLiteral(" - ") + description;
    s.fields = std::move(fields);
    s.confirmText = word;
    s.confirmColor = confirmColor;
    s.operation = operation;
    s.outcome = std::move(outcome);
    return s;
}

QList<OperCommandForm> buildForms()
{
    // Shared shape of the commands that act on a target for some time. The order target, duration,
    // reason is also the argument order: a GLINE with no duration and the reason "spam" yields the
    // target, none, "spam".
    const auto ban = [](const QString& word, const QString& description, const OperCommandField& target,
                        const QColor& color, const QString& operation, const OperCommandField& duration) {
        return form(word, description, { target, duration, optional(kReason) }, color, operation,
                    snackOn(QStringLiteral("Aplicando ") + word + QStringLiteral(" a ")));
    };
    QList<OperCommandForm> list;
    list << form(QStringLiteral("KILL"), QStringLiteral("Desconectar Usuario"),
                 { required(QStringLiteral("Nick")), optional(kReason) }, kRed, QStringLiteral("killUser"),
                 snackOn(QStringLiteral("Desconectando ")));
    list << ban(QStringLiteral("GLINE"), QStringLiteral("Prohibir Globalmente"),
                required(QStringLiteral("Usuario@host o IP"), QStringLiteral("usuario@host.example.com o 192.0.2.10")),
                kRed, QStringLiteral("glineUser"), optional(kDuration, QStringLiteral("1d, 2h, 30m")));
    list << ban(QStringLiteral("KLINE"), QStringLiteral("Prohibir Localmente"),
                required(QStringLiteral("Usuario@host o IP")), kOrange, QStringLiteral("klineUser"), optional(kDuration));
    list << ban(QStringLiteral("ZLINE"), QStringLiteral("Banear IP"), required(QStringLiteral("IP"), QStringLiteral("192.168.1.100")),
                kRed, QStringLiteral("zlineIP"), optional(kDuration));
    list << ban(QStringLiteral("SHUN"), QStringLiteral("Silenciar Usuario"), required(QStringLiteral("Usuario@host")),
                kPurple, QStringLiteral("shunUser"), optional(kDuration));
    list << form(QStringLiteral("SAJOIN"), QStringLiteral("Forzar Unirse a Canal"),
                 { required(QStringLiteral("Nick")), required(QStringLiteral("Canal"), kChannelHint) }, kBlue,
                 QStringLiteral("sajoinUser"), snack([](const QStringList& v) {
                     return QStringLiteral("Forzando a ") + v.value(0) + QStringLiteral(" a unirse a ") + v.value(1)
                         + QStringLiteral("...");
                 }));
    list << form(QStringLiteral("SAPART"), QStringLiteral("Forzar Salir de Canal"),
                 { required(QStringLiteral("Nick")), required(QStringLiteral("Canal"), kChannelHint) }, kOrange,
                 QStringLiteral("sapartUser"), snack([](const QStringList& v) {
                     return QStringLiteral("Forzando a ") + v.value(0) + QStringLiteral(" a salir de ") + v.value(1)
                         + QStringLiteral("...");
                 }));
    // With "#canal", "+o" and a blank target the arguments are "#canal", "+o" and none: the blank
    // keeps its place in the list rather than shortening it.
    list << form(QStringLiteral("SAMODE"), QStringLiteral("Cambiar Modos de Canal"),
                 { required(QStringLiteral("Canal"), kChannelHint), required(QStringLiteral("Modos"), QStringLiteral("+o, -m, etc.")),
                   optional(QStringLiteral("Target (opcional)"), QStringLiteral("nick o parámetro")) },
                 kTeal, QStringLiteral("samodeChannel"), snackOn(QStringLiteral("Cambiando modos de ")));
    list << form(QStringLiteral("SVSNICK"), QStringLiteral("Cambiar Nick"),
                 { required(QStringLiteral("Nick actual")), required(QStringLiteral("Nuevo nick")) }, kPurple,
                 QStringLiteral("svsnickUser"), snack([](const QStringList& v) {
                     return QStringLiteral("Cambiando nick de ") + v.value(0) + QStringLiteral(" a ") + v.value(1)
                         + QStringLiteral("...");
                 }));
    list << form(QStringLiteral("SAPRIVMSG"), QStringLiteral("Mensaje Privado como Servicio"),
                 { required(QStringLiteral("Nick")), message() }, kBlue, QStringLiteral("saprivmsgUser"),
                 snackOn(QStringLiteral("Enviando mensaje a ")));
    list << form(QStringLiteral("SQUIT"), QStringLiteral("Desconectar Servidor"),
                 { required(QStringLiteral("Servidor")), optional(kReason) }, kRed, QStringLiteral("squitServer"),
                 results(QStringLiteral("Desconexión de Servidor")));
    // The only field is optional, so decide accepts a press with nothing typed and passes a single
    // absent argument.
    OperCommandForm restart = form(QStringLiteral("RESTART"), QStringLiteral("Reiniciar Servidor"), { optional(kReason) },
                                   kOrange, QStringLiteral("restartServer"), results(QStringLiteral("Reinicio de Servidor")));
    restart.titleColor = kOrange;
    restart.note = QStringLiteral("¿Estás seguro de que quieres reiniciar el servidor?");
    list << restart;
    OperCommandForm die = form(QStringLiteral("DIE"), QStringLiteral("Apagar Servidor"), { optional(kReason) }, kRed,
                               QStringLiteral("dieServer"), results(QStringLiteral("Apagado de Servidor")));
    die.titleColor = kRed;
    die.note = QStringLiteral("⚠️ ADVERTENCIA: Esto apagará el servidor completamente.");
    list << die;
    // Being numeric, this field leaves the argument list and fills call.port instead. The initial
    // text is only what the dialog starts with: a port that was cleared makes decide ignore the
    // press and does not fall back to 6667.
    OperCommandField port = required(QStringLiteral("Puerto"));
    port.numeric = true;
    port.initial = QStringLiteral("6667");
    // The arguments here are the server and the password, without the port between them. The
    // outcome still receives all three trimmed values by field position.
    list << form(QStringLiteral("CONNECT"), QStringLiteral("Conectar Servidor"),
                 { required(QStringLiteral("Servidor")), port, hidden(optional(QStringLiteral("Contraseña (opcional)"))) },
                 kGreen, QStringLiteral("connectServer"), results(QStringLiteral("Conexión de Servidor")));
    list << form(QStringLiteral("STATS"), QStringLiteral("Estadísticas"),
                 { required(QStringLiteral("Tipo de estadísticas"), QStringLiteral("c, d, h, i, k, l, m, o, u, y, etc.")) },
                 kBlue, QStringLiteral("statsCommand"), results(QStringLiteral("Estadísticas del Servidor")));
    list << form(QStringLiteral("TRACE"), QStringLiteral("Rastrear"), { required(QStringLiteral("Usuario o servidor")) },
                 kPurple, QStringLiteral("traceTarget"), results(QStringLiteral("Rastreo de Ruta")));
    // For commands whose single field is the message. The snack names the command word, captured
    // by value, and does not repeat the message.
    const auto relay = [](const QString& word, const QString& description, const QColor& color, const QString& operation) {
        return form(word, description, { message() }, color, operation,
                    snack([word](const QStringList&) { return QStringLiteral("Enviando ") + word + QStringLiteral("..."); }));
    };
    list << relay(QStringLiteral("WALLOPS"), QStringLiteral("Mensaje a Operadores"), kOrange, QStringLiteral("wallops"));
    list << relay(QStringLiteral("GLOBOPS"), QStringLiteral("Mensaje Global"), kBlue, QStringLiteral("globops"));
    list << relay(QStringLiteral("ADMIND"), QStringLiteral("Mensaje a Administradores"), kPurple, QStringLiteral("admind"));
    list << relay(QStringLiteral("LOCOPS"), QStringLiteral("Mensaje a Operadores Locales"), kGreen, QStringLiteral("locops"));
    list << form(QStringLiteral("DCCDENY"), QStringLiteral("Denegar DCC"), { required(QStringLiteral("Nick")) }, kRed,
                 QStringLiteral("dccdenyUser"), snackOn(QStringLiteral("Denegando DCC de ")));
    list << form(QStringLiteral("UNDCCDENY"), QStringLiteral("Permitir DCC"), { required(QStringLiteral("Nick")) }, kGreen,
                 QStringLiteral("undccdenyUser"), snackOn(QStringLiteral("Permitiendo DCC de ")));
    list << form(QStringLiteral("TSCTL"), QStringLiteral("Control de Timestamp"),
                 { required(QStringLiteral("Comando"), QStringLiteral("alltime, etc.")) }, kBlue, QStringLiteral("tsctlCommand"),
                 snackOn(QStringLiteral("Ejecutando TSCTL ")));
    // The text is fixed, so the typed password does not appear in the snack bar.
    list << form(QStringLiteral("MKPASSWD"), QStringLiteral("Generar Hash"), { hidden(required(QStringLiteral("Contraseña"))) },
                 kPurple, QStringLiteral("mkpasswd"),
                 snack([](const QStringList&) { return QStringLiteral("Generando hash de contraseña..."); }));
    return list;
}

// Besides line feed and carriage return this looks for the Unicode line separator, paragraph
// separator and next line characters, which a paste can bring into a single-line field.
bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0x2028)) || text.contains(QChar(0x2029))
        || text.contains(QChar(0x0085));
}

} // namespace

// The local static is built on the first call, once even with several threads, and then stays
// unchanged. Pointers into it, such as those formFor returns, therefore remain valid while the
// program runs.
const QList<OperCommandForm>& forms()
{
    static const QList<OperCommandForm> list = buildForms();
    return list;
}

// The comparison is case sensitive, so "KILL" finds nothing while "kill" does. The caller does not
// own the result and must check it for null.
const OperCommandForm* formFor(const QString& id)
{
    for (const OperCommandForm& s : forms()) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

std::optional<int> parseConnectPort(const QString& text)
{
    // The view points into text without copying it. One plus sign is dropped after trimming, so
    // "+80" passes, while "+ 80" and "++80" fail at the digit check below.
    QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    int base = 10;
    // "0x1A0B" is read as hexadecimal and gives 6667. Without the prefix the base stays 10, so
    // leading zeros do not change the meaning: "0080" is 80.
    if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    }
    // Catches blank input as well as a lone "+" or "0x".
    if (t.isEmpty())
        return std::nullopt;
    // Checking each character first keeps out what the number conversion might accept by itself,
    // such as a further sign, inner blanks or a second prefix.
    for (QChar c : t) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hex))
            return std::nullopt;
    }
    bool ok = false;
    // ok turns false when the digits overflow 64 bits, so a very long number is refused rather
    // than wrapped. The range check then rejects 0 and 65536.
    const qulonglong value = t.toULongLong(&ok, base);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return int(value);
}

// Works in three passes: blank required fields, line breaks, then the call. A blank required field
// therefore wins over a line break elsewhere, and the press is ignored without an error text.
// Callers must look at ignored and error before using call or outcome.
Decision decide(const OperCommandForm& form, const QStringList& values)
{
    Decision d;
    QStringList trimmed;
    for (qsizetype i = 0; i < form.fields.size(); ++i) {
        const OperCommandField& field = form.fields.at(i);
        // value(i) gives an empty string when fewer values than fields arrive, so a missing entry
        // counts as blank. Once this loop completes, trimmed has one entry for each field and
        // at(i) below stays in range.
        const QString value = values.value(i).trimmed();
        if (field.required && value.isEmpty()) {
            d.ignored = true;
            return d;
        }
        trimmed << value;
    }
    for (qsizetype i = 0; i < form.fields.size(); ++i) {
        const OperCommandField& field = form.fields.at(i);
        // Trimming has already removed breaks at either end, so "motivo\n" passes and only a break
        // inside the text is refused. Numeric fields are left to parseConnectPort, which rejects
        // such characters itself.
        if (!field.multiLine && !field.numeric && hasLineBreak(trimmed.at(i))) {
            d.error = QStringLiteral("«%1» debe ocupar una sola línea: quita los saltos de línea.")
                          .arg(field.label);
            return d;
        }
    }
    d.call.operation = form.operation;
    for (qsizetype i = 0; i < form.fields.size(); ++i) {
        const OperCommandField& field = form.fields.at(i);
        if (field.numeric) {
            d.call.port = parseConnectPort(trimmed.at(i));
            // By now call already holds the operation and any earlier arguments, so a filled call
            // does not mean an accepted press.
            if (!d.call.port) {
                d.ignored = true;
                return d;
            }
            continue;
        }
        // Required values cannot be empty at this point, so only a blank optional field becomes
        // none. That keeps "not given" distinct from an empty string.
        if (field.required || !trimmed.at(i).isEmpty())
            d.call.arguments << trimmed.at(i);
        else
            d.call.arguments << std::nullopt;
    }
    // The form must have an outcome set, because calling an empty std::function throws. The
    // feedback is prepared before anything is sent, so it should be shown only after the call has
    // succeeded.
    d.outcome = form.outcome(trimmed);
    return d;
}

} // namespace oper_commands
