// The channel-registration form without a window: each field's rules on
// the text as typed (the anti-spam answer trimmed), and what "Registrar
// Canal" does: the bare registration page through the launcher, the form
// kept, usable, when the page could not be opened, and nothing opened for a
// form that fails a rule.

#include "../../chat/chat_area_fixture.h"
#include "config/deployment_settings.h"
#include "recording_url_launcher.h"
#include "screens/network_services/forms/channel_registration_form_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Defaults that pass every rule of the form. A test replaces one member, or none, so a refusal in
// the rules test can only come from the member it replaced.
struct Filled {
    QString name = QStringLiteral("#sala");
    QString description = QStringLiteral("Charla tranquila");
    QString email = QStringLiteral("ana@orbelnet.net");
    // The form is told only whether there is a password, never its text, so a flag is enough here.
    bool password = true;
    QString antispam = QStringLiteral("7");
};

} // namespace

// Qt Test runs each test once per row of the matching _data slot. Every run builds its own
// fixture, launcher and form, so no message or submitting state carries over from one row to the
// next.
class TstChannelRegistrationFormState : public QObject {
    Q_OBJECT

private slots:
    // Each row fills every field well but one; that field's message is the
    // only one shown.
    void rules_data()
    {
        // "field" names the member of Filled to replace, "typed" is its new text, and "error" is
        // the exact message expected. An empty "error" means the form must be accepted.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString only = QStringLiteral("Solo se permiten letras, números, [], - y _");
        const QString three = QStringLiteral("El canal debe tener al menos 3 caracteres");
        QTest::newRow("name empty") << "name"
                                    << ""
                                    << "El nombre del canal es requerido";
        QTest::newRow("name without #") << "name"
                                        << "sala"
                                        << "El canal debe comenzar con #";
        // The name is not trimmed: its first character is a blank, so the # rule answers, ahead of
        // the rule on allowed characters that the blank also breaks.
        QTest::newRow("name blank first") << "name"
                                          << " #sala"
                                          << "El canal debe comenzar con #";
        QTest::newRow("name # alone") << "name"
                                      << "#" << three;
        // The # counts towards the three characters: "#a" has two and fails, while "#ab" in the
        // next row has three and passes.
        QTest::newRow("name # and one more") << "name"
                                             << "#a" << three;
        QTest::newRow("name # and two more") << "name"
                                             << "#ab"
                                             << "";
        QTest::newRow("name with every allowed sign") << "name"
                                                      << "#Sala_[1]-b"
                                                      << "";
        QTest::newRow("name with a dot") << "name"
                                         << "#sala.es" << only;
        QTest::newRow("name with an accent") << "name"
                                             << "#canción" << only;
        QTest::newRow("name with a blank after") << "name"
                                                 << "#sala " << only;
        // In a regular expression, $ also matches just before a final line break, so a pattern
        // that relied on it would let this name through.
        QTest::newRow("name with a line break") << "name"
                                                << "#sala\n"
                                                << only;
        // IRC separates the channels of a list with a comma, so a name holding one would be read
        // as two channels.
        QTest::newRow("name with two channels") << "name"
                                                << "#sala,#otra" << only;
        QTest::newRow("description empty") << "description"
                                           << ""
                                           << "La descripción es requerida";
        // Only an empty description is refused. Blanks count as text, because this field is not
        // trimmed.
        QTest::newRow("description blanks") << "description"
                                            << "  "
                                            << "";
        QTest::newRow("email empty") << "email"
                                     << ""
                                     << "El email es requerido";
        QTest::newRow("email plain") << "email"
                                     << "ana.b-c@correo.orbelnet.net"
                                     << "";
        // The part after the last dot takes two to four letters: "es" and "info" pass here, while
        // "e" and "abcde" fail in the rows below.
        QTest::newRow("email two letters last") << "email"
                                                << "ana@correo.es"
                                                << "";
        QTest::newRow("email four letters last") << "email"
                                                 << "ana@correo.info"
                                                 << "";
        QTest::newRow("email one letter last") << "email"
                                               << "ana@correo.e"
                                               << "Email inválido";
        QTest::newRow("email five letters last") << "email"
                                                 << "ana@correo.abcde"
                                                 << "Email inválido";
        QTest::newRow("email without @") << "email"
                                         << "ana.correo.es"
                                         << "Email inválido";
        QTest::newRow("email without dot") << "email"
                                           << "ana@correo"
                                           << "Email inválido";
        QTest::newRow("email blank inside") << "email"
                                            << "ana b@correo.es"
                                            << "Email inválido";
        // Unlike the anti-spam answer, the email is checked untrimmed, so a blank left at the end
        // by a paste makes it invalid.
        QTest::newRow("email blank after") << "email"
                                           << "ana@correo.es "
                                           << "Email inválido";
        QTest::newRow("email line break after") << "email"
                                                << "ana@correo.es\n"
                                                << "Email inválido";
        QTest::newRow("email accented") << "email"
                                        << "añá@correo.es"
                                        << "Email inválido";
        QTest::newRow("password missing") << "password"
                                          << ""
                                          << "La contraseña es requerida";
        QTest::newRow("antispam empty") << "antispam"
                                        << ""
                                        << "La respuesta es requerida";
        QTest::newRow("antispam blanks around") << "antispam"
                                                << " 7 "
                                                << "";
        // Blanks alone are a wrong answer, not a missing one: the "required" rule looks at the
        // text as typed, and only the comparison uses the trimmed text, here "".
        QTest::newRow("antispam blanks only") << "antispam"
                                              << "  "
                                              << "Respuesta incorrecta";
        QTest::newRow("antispam as a word") << "antispam"
                                            << "siete"
                                            << "Respuesta incorrecta";
        QTest::newRow("antispam wrong sum") << "antispam"
                                            << "8"
                                            << "Respuesta incorrecta";
        // The answer is compared as text, not as a number, so "07" fails although its value is 7.
        QTest::newRow("antispam 07") << "antispam"
                                     << "07"
                                     << "Respuesta incorrecta";
    }
    // Puts the row's text into one field of a valid form, submits it, and checks that the return
    // value, the messages, the launcher and the close request all tell the same outcome.
    void rules()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Filled in;
        // The last branch takes any name not matched before it, so a misspelt field in a new row
        // would silently test the anti-spam answer.
        if (field == QLatin1String("name"))
            in.name = typed;
        else if (field == QLatin1String("description"))
            in.description = typed;
        else if (field == QLatin1String("email"))
            in.email = typed;
        else if (field == QLatin1String("password"))
            in.password = !typed.isEmpty();
        else
            in.antispam = typed;

        // The fixture is never connected: the rules and the launch need only its scope, not a
        // server. It is declared first so that it outlives the form, which is built on that scope.
        ChatAreaFixture f;
        RecordingUrlLauncher launcher;
        ChannelRegistrationFormState form(*f.scope);
        form.open(QStringLiteral("ana"));
        QSignalSpy closes(&form, &ChannelRegistrationFormState::closeRequested);
        QCOMPARE(form.submit(in.name, in.description, in.email, in.password, in.antispam), error.isEmpty());
        const QStringList errors { form.nameError(), form.descriptionError(), form.emailError(), form.passwordError(),
                                   form.antispamError() };
        // Gathers the messages of all five fields, so the comparison fails when the expected one
        // is missing and also when a second field complains without cause.
        QStringList shown;
        for (const QString& e : errors)
            if (!e.isEmpty())
                shown << e;
        QCOMPARE(shown, error.isEmpty() ? QStringList() : QStringList { error });
        // A form that fails a rule opens nothing.
        QCOMPARE(launcher.asked.size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(closes.size(), error.isEmpty() ? 1 : 0);
    }

    // The page opens bare, the form closes and the browser is named; a page
    // the launcher refuses, or could not hand over, keeps the form open and
    // usable and says so for 2 s.
    void launch_data()
    {
        // The two flags choose the launcher, and "handedOver" is also the result expected from
        // submit(). Both false stands for a launcher that accepts the page but then fails to open
        // it.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("opened") << false << true;
        QTest::newRow("refused") << true << false;
        QTest::newRow("not handed over") << false << false;
    }
    void launch()
    {
        QFETCH(bool, refused);
        QFETCH(bool, handedOver);
        ChatAreaFixture f;
        // A launcher that can say it opens a page and still fail to.
        struct FailingLauncher final : UrlLauncher {
            // Installs itself as the launcher in use, and the destructor takes the pointer back,
            // so nothing is left pointing at a destroyed object when the row ends.
            FailingLauncher() { setUrlLauncher(this); }
            ~FailingLauncher() override { setUrlLauncher(nullptr); }
            bool canOpen(const QUrl&) const override { return true; }
            bool open(const QUrl& url) override
            {
                opened << url;
                return false;
            }
            QList<QUrl> opened;
        };
        // Only one of the two is built per row, since constructing a FailingLauncher already
        // replaces the launcher in use. They stand outside the branches to live until the form is
        // gone.
        std::optional<RecordingUrlLauncher> recording;
        std::optional<FailingLauncher> failing;
        const QString page = deployment().channelRegistrationPageUrl();
        QCOMPARE(page, QStringLiteral("https://canales.orbelnet.net/formulario.html"));
        if (!refused && !handedOver) {
            failing.emplace();
        } else {
            recording.emplace();
            if (refused)
                recording->refused.insert(page);
        }

        ChannelRegistrationFormState form(*f.scope);
        form.open(QStringLiteral("ana"));
        QSignalSpy closes(&form, &ChannelRegistrationFormState::closeRequested);
        QSignalSpy snacks(&form, &ChannelRegistrationFormState::snackBarRequested);
        QSignalSpy submitting(&form, &ChannelRegistrationFormState::submittingChanged);
        const Filled in;
        QCOMPARE(form.submit(in.name, in.description, in.email, in.password, in.antispam), handedOver);
        QVERIFY(!form.submitting());
        // Two changes ending in false mean that the state went on and off again inside submit(),
        // which has finished its work by the time it returns.
        QCOMPARE(submitting.size(), 2);
        QCOMPARE(snacks.size(), 1);
        if (handedOver) {
            // The opened address equals the configured page exactly, so nothing typed in the form
            // travels with it.
            QCOMPARE(recording->opened, QList<QUrl> { QUrl(page) });
            QCOMPARE(closes.size(), 1);
            QCOMPARE(snacks.at(0).at(0).toString(),
                     QStringLiteral("Formulario abierto en el navegador. Por favor, completa el registro allí."));
            QVERIFY(!snacks.at(0).at(3).toString().isEmpty());
        } else {
            // The failing row has no recording launcher to look at. In the refused row, the page
            // must not appear among the opened ones.
            if (recording)
                QCOMPARE(recording->opened, QList<QUrl>());
            QCOMPARE(closes.size(), 0);
            QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("No se pudo abrir el formulario web"));
            QCOMPARE(snacks.at(0).at(1).toInt(), 2000);
            // Usable again: the next try goes through the checks and the
            // launcher once more.
            QVERIFY(!form.submit(in.name, in.description, in.email, in.password, in.antispam));
            // A form still marked as submitting, or one that dropped the second try, would leave
            // the count at 1.
            QCOMPARE(snacks.size(), 2);
        }
    }
};

WL_TEST_GUILESS_MAIN(TstChannelRegistrationFormState)
#include "tst_channel_registration_form_state.moc"
