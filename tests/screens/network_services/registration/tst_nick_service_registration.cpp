// The nick registration card and dialog without a window: which card each
// notice of the nick service gets and what it says and offers; which
// notices the message list draws as cards (only the service's, and not the
// lines that follow a "not registered" notice within 10 s); the dialog's
// rules; the one line it sends, its confirmation, and a dialog that stays
// open when nothing went out.

#include "../../chat/chat_area_fixture.h"
#include "models/irc_message.h"
#include "providers/messages_provider.h"
#include "providers/not_sent_text.h"
#include "providers/runtime_providers.h"
#include "providers/theme_provider.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/network_services/network_services_layer_state.h"
#include "screens/network_services/registration/nick_registration_card.h"
#include "screens/network_services/registration/nick_registration_state.h"
#include "services/nick_service_lines.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QAbstractListModel>
#include <QColor>
#include <QSignalSpy>
#include <QTest>

namespace {

// Message times below count from the manual clock's start value, so an age such as 9'999 ms is
// exact and does not depend on when the test runs.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

// A conversation's lines, oldest first, as the message list reads them.
class Lines : public QAbstractListModel {
public:
    // Takes the finished list by value. The model has no way to announce later changes, so the
    // rows must be complete before it is handed to the message area.
    explicit Lines(QList<IRCMessage> lines)
        : rows(std::move(lines))
    {
    }
    // A flat list: a valid parent is a row, and rows have no children, so it answers 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    // Left empty on purpose: lookBack() gives the message area a function that returns the
    // IRCMessage itself, so the lines do not travel through roles.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // Public because that function returns addresses of elements in here; changing the list while
    // the area reads it would leave those pointers dangling.
    QList<IRCMessage> rows;
};

// Every line comes from the services' host, except a nick written
// "name@elsewhere": that name from another host.
struct Line {
    // The part after "@" never reaches the message; lookBack() cuts it off and turns its presence
    // into isFromService = false.
    QString nick;
    QString text;
    qint64 at; // ms after kT0
};

} // namespace

// The lookBack table keeps a QList<Line> in its cells, and Qt Test stores and fetches cells by
// meta type. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(QList<Line>)

class TstNickServiceRegistration : public QObject {
    Q_OBJECT

private slots:
    // What each notice says, and what its card shows and offers.
    void cards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body"); // "=" for the notice itself
        // Empty for a card without a button; actionText is then empty as well.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("actionText");
        // The fixed body of the "notRegistered" card, which replaces the notice's own words. The
        // cards marked "=" repeat the notice instead.
        const QString ownBody
            = "Registra tu nick para proteger tu identidad y acceder a funciones avanzadas del servidor.";
        QTest::newRow("not registered") << "Tu nick no está registrado."
                                        << "notRegistered"
                                        << "Tu Nick no está registrado" << ownBody << "register"
                                        << "Registrar Nick Ahora";
        // The same card without the accent on "esta", and with a nick named in the middle of the
        // sentence.
        QTest::newRow("not registered, unaccented") << "El nick Nube no esta registrado"
                                                    << "notRegistered"
                                                    << "Tu Nick no está registrado" << ownBody << "register"
                                                    << "Registrar Nick Ahora";
        // "registrado" alone would give "registeredNow", as in the row "registered just now";
        // together with "protegido" the notice is about a nick that already has an owner, so the
        // card offers to identify.
        QTest::newRow("registered and protected")
            << "Este nick está registrado y protegido. Si es tu nick, escribe /msg nick IDENTIFY contraseña."
            << "registered"
            << "Este nick está registrado y protegido"
            << "="
            << "identify"
            << "Identificar Nick";
        // "protegido" is enough without "registrado". This row and the next differ in whether the
        // letters "no" occur in the text.
        QTest::newRow("protected, no 'no' anywhere") << "El nick Nube está protegido"
                                                     << "registered"
                                                     << "Este nick está registrado y protegido"
                                                     << "="
                                                     << "identify"
                                                     << "Identificar Nick";
        // The "no" at the start of "nombre" counts, so the match is on letters and not on whole
        // words. Changing it to whole words would change this row's card.
        QTest::newRow("protected, but 'no' in 'nombre'") << "Este nombre está protegido"
                                                         << "notRegistered"
                                                         << "Tu Nick no está registrado" << ownBody << "register"
                                                         << "Registrar Nick Ahora";
        // The one kind here with neither body nor button: the title says it all, and there is
        // nothing left for the user to do.
        QTest::newRow("registered just now") << "Nick Nube registrado."
                                             << "registeredNow"
                                             << "Nick registrado con éxito"
                                             << ""
                                             << ""
                                             << "";
        // "registrado" is present, yet the "no" further on decides the card. The negative is
        // looked for anywhere in the text, not just beside the word it belongs to.
        QTest::newRow("registered, but 'no' in the text")
            << "Tu nick ha sido registrado, recuerda tu contraseña: no la compartas"
            << "notRegistered"
            << "Tu Nick no está registrado" << ownBody << "register"
            << "Registrar Nick Ahora";
        // Three readings compete here: the account expires, the e-mail is unconfirmed and the text
        // has a "no". Expiry wins, so it has to be tested before the other two.
        QTest::newRow("expiring and unconfirmed e-mail")
            << "Tu cuenta expirará en 3 días: tu dirección de email no está confirmada"
            << "expiring"
            << "Cuenta por confirmar"
            << "="
            << ""
            << "";
        QTest::newRow("e-mail pending") << "Sigue las instrucciones que se enviaron a tu dirección de email"
                                        << "emailPending"
                                        << "Email no confirmado"
                                        << "="
                                        << ""
                                        << "";
        // The word "email" is missing; the request to confirm is enough for the same card.
        QTest::newRow("e-mail pending, confirm it") << "Debes confirmarla antes de 24 horas"
                                                    << "emailPending"
                                                    << "Email no confirmado"
                                                    << "="
                                                    << ""
                                                    << "";
        // \x02 and \x1f are IRC's bold and underline codes, and the body keeps them. The literal
        // is split after \x1f because a hex escape takes in every hex digit that follows: joined
        // up, the "c" of "contraseña" would become part of the number.
        QTest::newRow("asked to identify, as the services say it on connect")
            << "(Si es tu nick, escribe \x02/msg nick IDENTIFY \x1f"
               "contraseña\x1f\x02.)"
            << "registered"
            << "Este nick está registrado y protegido"
            << "="
            << "identify"
            << "Identificar Nick";
        // "registrar" is not "registrado", and no other deciding term occurs, so this row shows
        // the fallback: a notice that matches nothing gets the "notRegistered" card.
        QTest::newRow("no term at all") << "Usa REGISTER para registrar tu nick"
                                        << "notRegistered"
                                        << "Tu Nick no está registrado" << ownBody << "register"
                                        << "Registrar Nick Ahora";
    }
    void cards()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, action);
        QFETCH(QString, actionText);
        // No isFromService option is passed, although lookBack() needs it. cardFor() picks the
        // card from the text; whether the line deserves a card at all is the message list's
        // decision.
        const IRCMessage notice("nick", "nube", text, kT0);
        // The time arrives as finished text and must come back unchanged, so the card does no
        // formatting of its own.
        const nick_registration::RegistrationCard card = nick_registration::cardFor(notice, "12:34");
        QCOMPARE(card.kind, kind);
        QCOMPARE(card.title, title);
        // "=" stands for the notice's text, compared whole, formatting codes included.
        QCOMPARE(card.body, body == "=" ? text : body);
        QCOMPARE(card.action, action);
        QCOMPARE(card.actionText, actionText);
        QCOMPARE(card.sender, "nick");
        QCOMPARE(card.time, "12:34");
        // Checks for the title inside the name rather than for equality, which leaves the rest of
        // the spoken wording free to change.
        QVERIFY(card.accessibleName.contains(title));
    }

    // Which lines the message list draws as cards, as the chat screen wires
    // it: registration notices of the service, except those sent up to
    // 10 s after one saying the nick is not registered.
    void lookBack_data()
    {
        // Lines are given oldest first and become the message list's source in that order.
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("looks"); // one letter a line, oldest first: C card, R row
        const QString notRegistered = "Tu nick no está registrado.";
        // A registration notice that does not itself say "not registered". Standing alone it is a
        // card, so wherever it turns into a row, an earlier line has covered it.
        const QString howTo = "Para registrarlo escribe /msg nick REGISTER contraseña email";
        // The window opens at 0 ms: 1'000 and 9'999 fall inside and are rows, while 10'000 is
        // already outside and is a card. Covered lines do not extend it, or the line at 9'999
        // would hide the one a millisecond later. "nick" and "NickServ" share one window.
        QTest::newRow("lines within 10 s of a not-registered notice are rows")
            << QList<Line> { { "nick", notRegistered, 0 }, { "nick", howTo, 1'000 }, { "NickServ", howTo, 9'999 }, { "nick", howTo, 10'000 } }
            << "CRRC";
        // Cover works forwards only: the notice at 2'000 hides the line at 3'000 but not the one
        // at 0. A "registered" notice opens no window, or the second line would be a row.
        QTest::newRow("a later notice leaves an earlier card alone")
            << QList<Line> { { "nick", "Este nick está registrado y protegido", 0 }, { "nick", notRegistered, 2'000 }, { "nick", howTo, 3'000 } }
            << "CCR";
        // These lines come from the services' host, so the sender's name decides: "nickname" and
        // "Nickolas" merely begin with "nick". The last line is a card because the "not
        // registered" text of "nickname" covers nothing.
        QTest::newRow("only the service's notices are cards or cover others")
            << QList<Line> { { "nickname", notRegistered, 0 }, { "Nickolas", howTo, 500 }, { "nick", howTo, 1'000 } }
            << "RRC";
        // Right sender, wrong text: the greeting stays a row. "NICK" in capitals shows that the
        // name is compared without regard to case.
        QTest::newRow("a service line that is not a registration notice is a row")
            << QList<Line> { { "nick", "Hola, bienvenido a Orbelnet", 0 }, { "NICK", notRegistered, 1'000 } } << "RC";
        // The opposite of the row with "nickname": the names are right, but isFromService is
        // false, so both conditions are needed.
        QTest::newRow("the service's names from another host are rows and cover nothing")
            << QList<Line> { { "NickServ@elsewhere", notRegistered, 0 }, { "nick@elsewhere", howTo, 500 }, { "nick", howTo, 1'000 } }
            << "RRC";
    }
    void lookBack()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, looks);
        ScopeFixture f;
        QList<IRCMessage> messages;
        // section() returns what stands before the first "@", or the whole string if there is
        // none: "NickServ@elsewhere" becomes a message from "NickServ" with isFromService false.
        for (const Line& l : lines)
            messages << IRCMessage(l.nick.section(u'@', 0, 0), "#sala", l.text, kT0 + l.at,
                                   { .isFromService = !l.nick.contains(u'@') });
        // The provider and the model below get the same messages, so the look-back sees the same
        // conversation whichever of the two it reads. It is filled before the area is built.
        f.scope->read(messagesProvider).set(messages);
        MessageAreaState area(*f.scope);
        Lines source(messages);
        // The function maps a source row, oldest first, to its message. It captures the model by
        // reference and returns a pointer into its list, not a copy.
        area.rows()->setSource(&source, [&source](int row) { return &source.rows.at(row); });
        QString shown;
        const int n = area.rows()->rowCount();
        // One row for each line, with nothing dropped or added; otherwise the letters below would
        // not line up with the table.
        QCOMPARE(n, messages.size());
        // Counting down turns the list's order back into the table's. With four lines, row 3 is
        // the one at 0 ms and gives the first letter, row 0 the last.
        for (int row = n - 1; row >= 0; --row) // newest first
            shown += area.rows()->index(row).data(MessageListRows::LookRole).toString() == "registration" ? 'C' : 'R';
        QCOMPARE(shown, looks);
    }

    // A card's button opens the service's dialog in the chat screen's
    // network-service views; without them the shell says so instead.
    void cardButtons_data()
    {
        QTest::addColumn<QString>("action");
        // Whether a NetworkServicesLayerState exists in the scope while the button is pressed.
        QTest::addColumn<bool>("withViews");
        QTest::addColumn<QString>("opened"); // "" for none
        QTest::addColumn<QString>("snack");
        QTest::newRow("identify") << "identify" << true << "identify"
                                  << "";
        QTest::newRow("register") << "register" << true << "register"
                                  << "";
        QTest::newRow("register without views") << "register" << false << "" << QString(shell::kNotAvailableYetText);
        // An action the card does not know opens nothing and also stays silent: "not available
        // yet" is kept for known actions that have nowhere to go.
        QTest::newRow("unknown action") << "borrar" << true << ""
                                        << "";
    }
    void cardButtons()
    {
        QFETCH(QString, action);
        QFETCH(bool, withViews);
        QFETCH(QString, opened);
        QFETCH(QString, snack);
        ScopeFixture f;
        MessageAreaState area(*f.scope);
        // Building the object is the whole registration. NickRegistrationCardActions is given just
        // the scope, so that is where it has to find the views; the pointer keeps them alive until
        // the end of the test.
        std::unique_ptr<NetworkServicesLayerState> layer;
        if (withViews)
            layer = std::make_unique<NetworkServicesLayerState>(*f.scope);
        // One list for both signals, so opening the wrong dialog, both dialogs or the same one
        // twice fails a single comparison.
        QStringList seen;
        if (layer) {
            connect(layer.get(), &NetworkServicesLayerState::nickIdentifyDialogRequested, this,
                    [&seen] { seen << "identify"; });
            connect(layer.get(), &NetworkServicesLayerState::nickRegistrationDialogRequested, this,
                    [&seen] { seen << "register"; });
        }
        // Expected to stay at 0 in every case: the "not available" answer goes through the shell's
        // router and not through the message area's own snack bar.
        QSignalSpy snacks(&area, &MessageAreaState::snackBarRequested);
        QSignalSpy unavailable(&f.scope->read(shellRouterProvider), &shell::Router::answeredUnavailable);
        // The signals are counted straight after this call without running an event loop, so run()
        // has to act before it returns.
        NickRegistrationCardActions(*f.scope).run(action);
        QCOMPARE(seen, opened.isEmpty() ? QStringList() : QStringList { opened });
        QCOMPARE(snacks.count(), 0);
        QCOMPARE(unavailable.count(), snack.isEmpty() ? 0 : 1);
        // first() needs a recorded signal; the count above has made sure of one, since a failed
        // QCOMPARE leaves the function.
        if (!snack.isEmpty())
            QCOMPARE(unavailable.first().at(0).toString(), snack);
    }

    // Each field's rules, first failing rule first.
    void rules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Empty when the text passes.
        QTest::addColumn<QString>("message");
        QTest::newRow("nick empty") << "nick"
                                    << ""
                                    << "Por favor ingresa un nick";
        // Blanks alone count as empty, so that rule comes before the one about spaces.
        QTest::newRow("nick blanks") << "nick"
                                     << "   "
                                     << "Por favor ingresa un nick";
        // The nick is not trimmed for the user: a blank at either end is refused just like one in
        // the middle.
        QTest::newRow("nick leading blank") << "nick"
                                            << " Nube"
                                            << "El nick no puede contener espacios";
        QTest::newRow("nick trailing blank") << "nick"
                                             << "Nube "
                                             << "El nick no puede contener espacios";
        QTest::newRow("nick two words") << "nick"
                                        << "Nu be"
                                        << "El nick no puede contener espacios";
        // Together with the next row this pins the limit: 2 characters fail, 3 pass.
        QTest::newRow("nick two letters") << "nick"
                                          << "Nu"
                                          << "El nick debe tener al menos 3 caracteres";
        QTest::newRow("nick three letters") << "nick"
                                            << "Nub"
                                            << "";
        QTest::newRow("password empty") << "password"
                                        << ""
                                        << "Por favor ingresa una contraseña";
        QTest::newRow("password five") << "password"
                                       << "abcde"
                                       << "La contraseña debe tener al menos 6 caracteres";
        QTest::newRow("password six") << "password"
                                      << "abcdef"
                                      << "";
        // Unlike the nick, a password of blanks is not called empty. It has the six characters
        // required, so it falls through to the rule about spaces.
        QTest::newRow("password six blanks") << "password"
                                             << "      "
                                             << "La contraseña no puede contener espacios";
        QTest::newRow("password blank inside") << "password"
                                               << "abc def"
                                               << "La contraseña no puede contener espacios";
        // CR LF ends a line in IRC. The password is written into the REGISTER line, so with a
        // break inside, "QUIT" would start a line of its own; breaks must therefore count as
        // spaces.
        QTest::newRow("password line break") << "password"
                                             << "secreto\r\nQUIT"
                                             << "La contraseña no puede contener espacios";
        QTest::newRow("email empty") << "email"
                                     << ""
                                     << "Por favor ingresa un email";
        QTest::newRow("email blanks") << "email"
                                      << "  "
                                      << "Por favor ingresa un email";
        // This and the next four rows step the last part of the domain from one letter to five: 2,
        // 3 and 4 pass, 1 and 5 fail.
        QTest::newRow("email top level 1") << "email"
                                           << "ana@orbelnet.e"
                                           << "Por favor ingresa un email válido";
        QTest::newRow("email top level 2") << "email"
                                           << "ana@orbelnet.es"
                                           << "";
        // Also covers a dot and a hyphen before the "@" and a domain of three parts.
        QTest::newRow("email top level 3") << "email"
                                           << "ana.perez-g@correo.orbelnet.com"
                                           << "";
        QTest::newRow("email top level 4") << "email"
                                           << "ana@orbelnet.info"
                                           << "";
        QTest::newRow("email top level 5") << "email"
                                           << "ana@orbelnet.radio"
                                           << "Por favor ingresa un email válido";
        QTest::newRow("email blank inside") << "email"
                                            << "ana @orbelnet.es"
                                            << "Por favor ingresa un email válido";
        QTest::newRow("email trailing blank") << "email"
                                              << "ana@orbelnet.es "
                                              << "Por favor ingresa un email válido";
        // In a QRegularExpression a plain "$" also matches just before a final line break, so a
        // pattern that ends that way would let this address through.
        QTest::newRow("email final line break") << "email"
                                                << "ana@orbelnet.es\n"
                                                << "Por favor ingresa un email válido";
        QTest::newRow("email no at") << "email"
                                     << "orbelnet.es"
                                     << "Por favor ingresa un email válido";
    }
    void rules()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Static checks, so no dialog state is needed. Any field name other than "nick" and
        // "password" ends up at checkEmail(), so a misspelt one in the table would test the wrong
        // rule.
        const QString got = field == "nick" ? NickRegistrationState::checkNick(text)
            : field == "password"           ? NickRegistrationState::checkPassword(text)
                                            : NickRegistrationState::checkEmail(text);
        QCOMPARE(got, message);
    }

    // A valid form sends the one REGISTER line to the service, closes and
    // names the nick typed (not the one in use) in the confirmation.
    void sendsAndConfirms()
    {
        ChatAreaFixture f;
        // submit() reports success only if the line really went out, so this test needs a live
        // connection.
        QVERIFY(f.connect());
        NickRegistrationState state(*f.scope);
        QSignalSpy closes(&state, &NickRegistrationState::closeRequested);
        QSignalSpy snacks(&state, &NickRegistrationState::snackBarRequested);
        state.open();
        // The form starts with the nick in use; "Otro" below differs from it, so the test can tell
        // which of the two is named.
        QCOMPARE(state.initialNick(), "ana");

        QVERIFY(state.submit("Otro", "secreto1", "ana@orbelnet.es"));
        // Compares the complete list, so a second message would fail too. The line carries the
        // password and the e-mail in that order, and no nick.
        QCOMPARE(f.written("^PRIVMSG"), QStringList { "PRIVMSG nick :REGISTER secreto1 ana@orbelnet.es" });
        QCOMPARE(closes.count(), 1);
        QCOMPARE(snacks.count(), 1);
        const QList<QVariant> snack = snacks.takeFirst();
        QCOMPARE(snack.at(0).toString(), "Registrando nick \"Otro\" en NickServ...");
        QCOMPARE(snack.at(1).toInt(), 3000);
        // The signal carries the colour as text. Both sides are turned into QColor, so the value
        // is compared and not its spelling.
        QCOMPARE(QColor(snack.at(3).toString()), QColor::fromRgba(f.scope->read(themeProvider).state().primary()));
        QCOMPARE(state.sendError(), "");
    }

    // Any failing field: every message shown at once, nothing sent, the
    // dialog stays; the next opening starts clean.
    void invalidSendsNothing()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        NickRegistrationState state(*f.scope);
        QSignalSpy closes(&state, &NickRegistrationState::closeRequested);
        QSignalSpy snacks(&state, &NickRegistrationState::snackBarRequested);
        state.open();
        // Every field breaks a different rule: "Nu" is too short, "ab cdef" is long enough but has
        // a blank, and "ana@orbelnet" has no top level. Stopping at the first failure would leave
        // the later messages empty.
        QVERIFY(!state.submit("Nu", "ab cdef", "ana@orbelnet"));
        QCOMPARE(state.nickError(), "El nick debe tener al menos 3 caracteres");
        QCOMPARE(state.passwordError(), "La contraseña no puede contener espacios");
        QCOMPARE(state.emailError(), "Por favor ingresa un email válido");
        // The client is connected, so an empty list means the checks held the line back, not the
        // network.
        QCOMPARE(f.written("^PRIVMSG"), QStringList());
        QCOMPARE(closes.count(), 0);
        QCOMPARE(snacks.count(), 0);
        state.open();
        // The joined text is empty only if all three messages are.
        QCOMPARE(state.nickError() + state.passwordError() + state.emailError(), "");
    }

    // Without a connection nothing goes out: no confirmation, the dialog
    // stays open and says so.
    void notSentKeepsOpen()
    {
        ScopeFixture f;
        // No server has given this scope a nick, so the test sets one before the dialog opens.
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        NickRegistrationState state(*f.scope);
        QSignalSpy closes(&state, &NickRegistrationState::closeRequested);
        QSignalSpy snacks(&state, &NickRegistrationState::snackBarRequested);
        state.open();
        // The same password and e-mail are accepted in sendsAndConfirms(), so the refusal here
        // comes from sending and not from a rule.
        QVERIFY(!state.submit("ana", "secreto1", "ana@orbelnet.es"));
        // Reported apart from the three field messages, because nothing the user typed is at
        // fault.
        QCOMPARE(state.sendError(), kNotSentText);
        QCOMPARE(closes.count(), 0);
        QCOMPARE(snacks.count(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so moc's output has to be included after it, as the
// last line does.
WL_TEST_GUILESS_MAIN(TstNickServiceRegistration)
#include "tst_nick_service_registration.moc"
