// Nick registration without a window: the checks of the typed values, the
// form body, and the web form's answers from a fake HTTPS server on a manual
// clock.

#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "manual_time_source.h"
#include "screens/login/nick_registration.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <optional>

namespace {

// Runs NickRegistration in two ways: its static functions directly against tables of values, and
// submit() against a local HTTPS server. Each _data slot feeds the slot of the same name, which
// runs once per row. The tests that submit first store a host in the process-wide
// DeploymentSettings, then build the registration on a manual clock, and read the outcome from a
// callback that runs while the event loop turns. Those settings outlast a test, so each one that
// submits sets its own host before it starts.
const QString kOk;
const QString kEmpty = QStringLiteral("Completa nickname y contraseña.");
const QString kLength = QStringLiteral("El nick debe tener entre 3 y 31 caracteres.");
const QString kChars = QStringLiteral("El nick solo puede contener letras, números y guiones bajos.");
const QString kShortPassword = QStringLiteral("La contraseña debe tener al menos 5 caracteres.");
const QString kSameAsNick = QStringLiteral("La contraseña no puede ser igual al nick.");
const QString kEmail = QStringLiteral("Introduce un email válido.");

} // namespace

// Apart from the stored settings, the slots share no state: server, clock and registration are
// locals of each test. The registration is declared after its clock, so it is destroyed first and
// never holds a dead reference.
class TstNickRegistration : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining slots. The CA has to exist first because
    // useRegistrationHost() puts its certificate path into the settings.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // The rows sit on both sides of each limit, and each breaks a single rule where it can, so a
    // wrong message points to the rule that moved.
    void checks_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");

        QTest::newRow("all fine, no e-mail") << "Ana_1"
                                             << "secreto"
                                             << "" << kOk;
        // Three blanks would satisfy the minimum length if counted as typed, so this row shows
        // that emptiness is judged on the trimmed nick.
        QTest::newRow("blank nick") << "   "
                                    << "secreto"
                                    << "" << kEmpty;
        // Blanks alone count as a missing password and not as a short one, so the emptiness check
        // comes before the length check.
        QTest::newRow("blank password") << "Ana"
                                        << "  "
                                        << "" << kEmpty;
        QTest::newRow("nick of 2") << "ab"
                                   << "secreto"
                                   << "" << kLength;
        QTest::newRow("nick of 3") << "abc"
                                   << "secreto"
                                   << "" << kOk;
        // Untrimmed, these 6 characters would pass the length check but fail on the blanks, as
        // "Ana Bel" does below. Only trimming first gives a pass.
        QTest::newRow("nick of 3 after trimming") << "  abc "
                                                  << "secreto"
                                                  << "" << kOk;
        QTest::newRow("nick of 31") << QString(31, 'a') << "secreto"
                                    << "" << kOk;
        QTest::newRow("nick of 32") << QString(32, 'a') << "secreto"
                                    << "" << kLength;
        // The length is fine, so the refusal comes from the ñ. The accepted letters are narrower
        // than Unicode's, and a test such as QChar::isLetter() would let this nick through.
        QTest::newRow("ñ") << "Año1"
                           << "secreto"
                           << "" << kChars;
        QTest::newRow("inner space") << "Ana Bel"
                                     << "secreto"
                                     << "" << kChars;
        QTest::newRow("hyphen") << "Ana-Bel"
                                << "secreto"
                                << "" << kChars;
        QTest::newRow("password of 4") << "Ana"
                                       << "1234"
                                       << "" << kShortPassword;
        QTest::newRow("password of 5") << "Ana"
                                       << "12345"
                                       << "" << kOk;
        // Typed, this is 6 characters and would pass the minimum of 5; trimmed, it is 4.
        QTest::newRow("password of 4 after trimming") << "Ana"
                                                      << " 1234 "
                                                      << "" << kShortPassword;
        // Both values have 6 letters and pass the length checks, which leaves the comparison that
        // ignores case as the one that refuses them.
        QTest::newRow("password is the nick in other case") << "AnaBel"
                                                            << "aNAbEL"
                                                            << "" << kSameAsNick;
        QTest::newRow("plain e-mail") << "Ana"
                                      << "secreto"
                                      << "ana@correo.es" << kOk;
        QTest::newRow("e-mail with two dots") << "Ana"
                                              << "secreto"
                                              << "a.b@c.d.es" << kOk;
        QTest::newRow("e-mail without at") << "Ana"
                                           << "secreto"
                                           << "ana.correo.es" << kEmail;
        QTest::newRow("e-mail without dot after at") << "Ana"
                                                     << "secreto"
                                                     << "ana@correo" << kEmail;
        QTest::newRow("e-mail with two ats") << "Ana"
                                             << "secreto"
                                             << "ana@@correo.es" << kEmail;
        QTest::newRow("e-mail with a blank") << "Ana"
                                             << "secreto"
                                             << "an a@correo.es" << kEmail;
        // There is a dot after the at here, so finding one is not enough: something has to follow
        // it.
        QTest::newRow("e-mail ending in a dot") << "Ana"
                                                << "secreto"
                                                << "ana@correo." << kEmail;
        // The nick is too short and has a hyphen, the password has 2 characters and the e-mail has
        // no at. Only the length message is expected, which fixes the order of the checks.
        QTest::newRow("first failing check wins") << "a-"
                                                  << "ab"
                                                  << "x" << kLength;
    }

    void checks()
    {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(NickRegistration::check(nick, password, email), expected);
    }

    // The bodies are compared byte for byte, so the order of the pairs and the choice of escapes
    // are part of what is tested.
    void requestBody_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("expected");

        // Two blanks trim to nothing, and then the whole pair is left out instead of being sent as
        // "email=".
        QTest::newRow("no e-mail pair when empty") << "Ana"
                                                   << "secreto"
                                                   << "  " << QByteArray("username=Ana&password=secreto");
        QTest::newRow("e-mail last") << "Ana"
                                     << "secreto"
                                     << "a@b.es"
                                     << QByteArray("username=Ana&password=secreto&email=a%40b.es");
        // A raw & would start a new pair in the form, so it must become %26. The ñ goes out as its
        // two UTF-8 bytes, C3 B1.
        QTest::newRow("space, ampersand, equals and ñ encoded")
            << "Ana"
            << "mi clave&x=ñ"
            << "" << QByteArray("username=Ana&password=mi%20clave%26x%3D%C3%B1");
        // Form decoders commonly read a bare + as a space, so a typed plus has to travel as %2B or
        // the stored password would differ from the typed one.
        QTest::newRow("plus is not a space") << "Ana"
                                             << "a+b c"
                                             << "" << QByteArray("username=Ana&password=a%2Bb%20c");
    }

    void requestBody()
    {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(QByteArray, expected);
        QCOMPARE(NickRegistration::requestBody(nick, password, email), expected);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");

        // The nick appears here without blanks although answers() submits " Ana_1 ", so the
        // success text must be built from the trimmed value.
        const QString ok = NickRegistration::successText(QStringLiteral("Ana_1"));
        // The 7 characters of "error: " plus 243 make 250, which is 50 over the 200 that a message
        // shows.
        const QByteArray longError = "error: " + QByteArray(243, 'x');
        QCOMPARE(longError.size(), 250);

        QTest::newRow("success word") << 200 << QByteArray("Registration success") << true << ok;
        // The body holds both an error word and a success word, and the success word wins.
        QTest::newRow("error and registered") << 200 << QByteArray("error? no: registered") << true << ok;
        QTest::newRow("Spanish success, any case") << 201 << QByteArray("Nick REGISTRADO") << true << ok;
        // With a 2xx status, a body without any known word counts as success, and so does the
        // empty one below.
        QTest::newRow("no known word") << 200 << QByteArray("hecho") << true << ok;
        QTest::newRow("empty body") << 204 << QByteArray() << true << ok;
        QTest::newRow("already exists") << 200 << QByteArray("Nick already exists") << false << "Nick already exists";
        QTest::newRow("error of 200 shown whole") << 200 << longError.left(200) << false << QString::fromLatin1(longError.left(200));
        // The first 200 characters are kept and "..." is added after them, so the shown text is
        // 203 long.
        QTest::newRow("error of 250 cut") << 200 << longError << false << QString::fromLatin1(longError.left(200)) + "...";
        QTest::newRow("markup shown as it came") << 200 << QByteArray("<b>Error</b>") << false << "<b>Error</b>";
        // The body contains "registered", yet the attempt fails: an error status is decided before
        // the words are looked at.
        QTest::newRow("500 page saying registered")
            << 500 << QByteArray("<html>not registered: internal error</html>") << false
            << "Error HTTP 500: <html>not registered: internal error</html>";
        // The limit of 200 applies to the page's text alone; the "Error HTTP 404: " prefix comes
        // on top of it.
        QTest::newRow("404 with a long page") << 404 << QByteArray(250, 'y') << false
                                              << "Error HTTP 404: " + QString(200, 'y') + "...";
        // A 10 MB page is not read whole, whatever it says.
        QTest::newRow("10 MB answer") << 200 << QByteArray(10 * 1024 * 1024, 'r') << false
                                      << "Error de conexión: respuesta demasiado grande";
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);

        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text(body, status));
        // The server must already be listening, since its base URL is what the registration will
        // call.
        useRegistrationHost(http.baseUrl());

        // This clock is never advanced, so the request's time-out cannot end a run, however slow
        // the machine is.
        ManualTimeSource clock;
        NickRegistration registration(clock);
        QObject dialog;
        // Empty until the callback runs, which keeps "no answer yet" apart from an answer that
        // reports failure.
        std::optional<NickRegistration::Result> result;
        QVERIFY(registration.submit(QStringLiteral(" Ana_1 "), QStringLiteral("mi clave"), QString(), &dialog,
                                    [&](const NickRegistration::Result& r) { result = r; }));
        // The answer can only arrive through the event loop, which has not turned since submit(),
        // so the request must still be running.
        QVERIFY(registration.busy());
        QTRY_VERIFY(result.has_value());
        QVERIFY(!registration.busy());
        QCOMPARE(result->success, success);
        QCOMPARE(result->message, message);

        // One request for every row, the error statuses included: a failed answer is not tried
        // again.
        QCOMPARE(http.requests().size(), 1);
        const FakeHttpServer::Request request = http.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The nick went out trimmed, the password kept its inner blank as %20, and the empty
        // e-mail left no pair.
        QCOMPARE(request.body, QByteArray("username=Ana_1&password=mi%20clave"));
    }

    void successTextQuotesTheNick()
    {
        // The wording is written out here because answers_data() takes its expected text from
        // successText() itself and would not notice a change in it.
        QCOMPARE(NickRegistration::successText(QStringLiteral("Ana")),
                 QStringLiteral("¡Nick \"Ana\" registrado! Ahora puedes usarlo al conectar."));
    }

    void valuesThatFailACheckAreNotSent()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        useRegistrationHost(http.baseUrl());
        ManualTimeSource clock;
        NickRegistration registration(clock);
        bool called = false;
        // "ana" is both under 5 characters and the nick in other case. A false return means that
        // nothing was started and that the callback will not come.
        QVERIFY(!registration.submit(QStringLiteral("Ana"), QStringLiteral("ana"), QString(), nullptr,
                                     [&](const NickRegistration::Result&) { called = true; }));
        QVERIFY(!registration.busy());
        // An absence cannot be waited for, so the loop runs a little to give a wrongly sent
        // request time to reach the server.
        QTest::qWait(100);
        QCOMPARE(http.requests().size(), 0);
        QVERIFY(!called);
    }

    void stalledFormTimesOutAfter15s()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        FakeHttpServer::Response late = FakeHttpServer::Response::text("registered");
        // This delay is in real time, far longer than the test lasts, so the only thing that can
        // end the request is the manual clock.
        late.delayMs = 60'000;
        http.route("POST", NickRegistration::kPath, late);
        useRegistrationHost(http.baseUrl());

        ManualTimeSource clock;
        NickRegistration registration(clock);
        std::optional<NickRegistration::Result> result;
        QVERIFY(registration.submit(QStringLiteral("Ana"), QStringLiteral("secreto"), QStringLiteral("a@b.es"), nullptr,
                                    [&](const NickRegistration::Result& r) { result = r; }));
        // The request has to be at the server before time moves, so that what expires is the wait
        // for an answer.
        QVERIFY(http.waitForRequests(1));
        // A second request while one runs is refused.
        QVERIFY(!registration.submit(QStringLiteral("Ana"), QStringLiteral("secreto"), QString(), nullptr, {}));
        // One millisecond short of the limit, nothing may happen even after the loop has run; the
        // single millisecond added below must then end the request. Together they pin the exact
        // limit.
        clock.advance(NickRegistration::kRequestTimeoutMs - 1);
        QTest::qWait(50);
        QVERIFY(!result);
        QVERIFY(registration.busy());
        clock.advance(1);
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->success);
        QCOMPARE(result->message, QStringLiteral("Error de conexión: tiempo de espera agotado"));
        QVERIFY(!registration.busy());
        // Still one, so the refused second submit() did not reach the server either.
        QCOMPARE(http.requests().size(), 1);
    }

    void unreachableHostIsAConnectionError()
    {
        // Nothing listens on port 9 of a fresh loopback address.
        useRegistrationHost(QStringLiteral("https://") + uniqueLoopbackAddress().toString() + QStringLiteral(":9"));
        ManualTimeSource clock;
        NickRegistration registration(clock);
        std::optional<NickRegistration::Result> result;
        // submit() returns true although the host refuses: the return value only says that the
        // attempt began, and connection errors come through the callback.
        QVERIFY(registration.submit(QStringLiteral("Ana"), QStringLiteral("secreto"), QString(), nullptr,
                                    [&](const NickRegistration::Result& r) { result = r; }));
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->success);
        QCOMPARE(result->message, QStringLiteral("Error de conexión: conexión rechazada"));
    }

    void answerAfterTheDialogIsGoneIsDropped()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        http.route("POST", NickRegistration::kPath, FakeHttpServer::Response::text("registered"));
        useRegistrationHost(http.baseUrl());
        ManualTimeSource clock;
        NickRegistration registration(clock);
        // On the heap, so that it can be destroyed while the request is still running.
        auto dialog = std::make_unique<QObject>();
        bool called = false;
        QVERIFY(registration.submit(QStringLiteral("Ana"), QStringLiteral("secreto"), QString(), dialog.get(),
                                    [&](const NickRegistration::Result&) { called = true; }));
        // No event loop has run since submit(), so the answer cannot have been delivered before
        // the dialog goes.
        dialog.reset();
        // The request must still finish and free the registration for another attempt, even with
        // nobody left to tell.
        QTRY_VERIFY(!registration.busy());
        QVERIFY(!called);
    }

private:
    // Replaces the process-wide settings with a loopback set that trusts the test CA and points
    // nick registration at the given URL. Call it before submitting.
    static void useRegistrationHost(const QString& url)
    {
        DeploymentSettings d = loopbackDeploymentSettings(uniqueLoopbackAddress(), TestCa::instance().caCertPath());
        // A failure here marks the test as failed but returns only from this helper, before the
        // new settings are installed.
        QVERIFY(d.set(QStringLiteral("hosts/nick_registration"), url));
        DeploymentSettings::setInstance(d);
    }
};

WL_TEST_GUILESS_MAIN(TstNickRegistration)
#include "tst_nick_registration.moc"
