/*
 * Drives the state behind the error report dialog through its form checks, the request it sends
 * and the way it ends on each kind of answer. The sending tests build an Env, fill a dialog,
 * submit it, and then wait until the fake web API has the request or the dialog is no longer
 * submitting. NetworkHttp is shared by the whole process, so Env lends it the fixture's clock and
 * takes it back at the end. What the fake API should answer has to be set before submit, since the
 * request starts there.
 */
#include "../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "test_ca.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "providers/runtime_providers.h"
#include "screens/support/error_report_dialog_state.h"
#include "services/network_http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Api = FakeNetworkWebApi;

namespace {

// The fake web API, a root scope and the requests' time-outs on its clock.
struct Env {
    // Declared before api, so it is built first and destroyed last; the constructor below hands
    // out the address of its clock.
    ScopeFixture fx;
    Api api;
    Env() { NetworkHttp::instance().setTimeSource(&fx.clock); }
    // A destructor's body runs before the members are destroyed, so NetworkHttp lets go of the
    // clock while it still exists. Without this the next request in the process could use a
    // dangling pointer.
    ~Env() { NetworkHttp::instance().setTimeSource(nullptr); }

    // The caller owns the dialog. The tests declare it after env, so it is destroyed before the
    // scope it was built on.
    std::unique_ptr<ErrorReportDialogState> dialog(const QString& nick = QString())
    {
        auto d = std::make_unique<ErrorReportDialogState>(*fx.scope);
        d->setNick(nick);
        // The fractions show that the size is rounded, not cut: 1280.4 by 799.6 must be reported
        // as "1280x800", where cutting would give 799.
        d->setWindowWidth(1280.4);
        d->setWindowHeight(799.6);
        return d;
    }
};

// Reads the latest report as JSON. At least one request must have arrived, because last() may not
// be called on an empty list, so wait with waitFor first.
QJsonObject sentBody(Api& api)
{
    return QJsonDocument::fromJson(api.requests(Api::ErrorReport).last().body).object();
}

} // namespace

class TstErrorReportState : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests. If the test certificate authority could not be set up, Qt
    // Test skips the rest instead of letting each one fail on its connection.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // --- the form's checks -----------------------------------------------------

    void descriptionCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The minimum of ten characters applies to the trimmed text: this one is 15 characters
        // long, but only nine remain. The next row has exactly ten left and passes.
        QTest::newRow("nine padded with spaces") << "   123456789   " << false;
        QTest::newRow("ten after trimming") << "  1234567890  " << true;
        QTest::newRow("empty") << "" << false;
        // Long enough as typed, yet nothing is left after trimming, and tabs and line breaks are
        // trimmed like spaces.
        QTest::newRow("blanks only") << "\n\t          " << false;
        QTest::newRow("a real description") << "La app se cierra al entrar en #ayuda" << true;
    }
    void descriptionCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // A check returns the message to show, and an empty string means the field is valid.
        QCOMPARE(ErrorReportDialogState::checkDescription(text),
                 valid ? QString() : ErrorReportDialogState::kDescriptionTooShort);
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The address is optional, so an empty field is valid, and so is one with nothing but
        // spaces.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces only") << "    " << true;
        QTest::newRow("plain address") << "ana@orbel.net" << true;
        QTest::newRow("padded address") << "  ana@orbel.net " << true;
        QTest::newRow("no dot after the at") << "ana@orbelnet" << false;
        QTest::newRow("space inside") << "ana maria@orbel.net" << false;
        QTest::newRow("two ats") << "ana@x@orbel.net" << false;
        QTest::newRow("nothing before the at") << "@orbel.net" << false;
        QTest::newRow("no at") << "ana.orbel.net" << false;
    }
    void emailCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(ErrorReportDialogState::checkEmail(text), valid ? QString() : ErrorReportDialogState::kEmailInvalid);
    }

    // An invalid form sends nothing and shows the fields' messages.
    void invalidFormSendsNothing()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        auto d = env.dialog();
        // Both fields are wrong at once: "corto" has five characters and the address has no dot
        // after the at. Submit must report both, not stop at the first.
        d->setDescription("corto");
        d->setEmail("ana@orbelnet");
        d->submit();
        QCOMPARE(d->descriptionError(), ErrorReportDialogState::kDescriptionTooShort);
        QCOMPARE(d->emailError(), ErrorReportDialogState::kEmailInvalid);
        QVERIFY(!d->isSubmitting());
        // Lets the event loop run, so that a request sent by mistake would have time to reach the
        // fake API before the count is taken.
        QTest::qWait(100);
        QCOMPARE(env.api.count(Api::ErrorReport), 0);
    }

    // --- the request --------------------------------------------------------------

    // All twelve members, strings, in their order; the nick of the session
    // first, the dialog's one when there is none, else "".
    void bodyHoldsTwelveMembersInOrder_data()
    {
        QTest::addColumn<QString>("ownNick");
        QTest::addColumn<QString>("dialogNick");
        QTest::addColumn<QString>("sentNick");
        QTest::newRow("own nick") << "Ana"
                                  << "Viejo"
                                  << "Ana";
        QTest::newRow("dialog's nick") << QString() << "Viejo"
                                       << "Viejo";
        QTest::newRow("no nick") << QString() << QString() << "";
    }
    void bodyHoldsTwelveMembersInOrder()
    {
        QFETCH(QString, ownNick);
        QFETCH(QString, dialogNick);
        QFETCH(QString, sentNick);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The provider is left untouched when the row has no nick of its own, so the dialog's nick
        // or the empty string is used.
        if (!ownNick.isNull())
            env.fx.scope->read(currentNicknameProvider).set(ownNick);
        auto d = env.dialog(dialogNick);
        // The platform may not be there right after construction, and it goes into the body, so
        // the test waits for it before submitting.
        QTRY_VERIFY(!d->platform().isEmpty());
        // Description and steps are sent trimmed. The email of spaces below passes the check and
        // goes out as "".
        d->setDescription("  La app se cierra al entrar  ");
        d->setSteps(" 1. Abro la app ");
        d->setEmail("   ");
        d->setSeverity("alto");
        d->setReproducible("siempre");
        d->submit();
        QVERIFY(d->isSubmitting());
        QVERIFY(env.api.waitFor(Api::ErrorReport, 1));
        const Api::Request r = env.api.requests(Api::ErrorReport).last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.header("Content-Type"), QByteArray("text/plain;charset=UTF-8"));
        // Version and os depend on the machine, so they are taken from the same detection.
        // Platform and device are written out in the expected body, which ties this test to a
        // system reported as Linux and PC.
        const DeviceFacts facts = DeviceFacts::detect();
        // Gives a string as a quoted and escaped JSON value by wrapping it in an object and
        // cutting the wrapper off. For abc the object {"v":"abc"} has 11 bytes; skipping the first
        // 5 and taking 11 - 6 = 5 leaves "abc" with its quotes.
        auto s = [](const QString& v) {
            QByteArray out;
            QJsonDocument doc(QJsonObject { { "v", v } });
            const QByteArray all = doc.toJson(QJsonDocument::Compact);
            return all.mid(5, all.size() - 6);
        };
        // Compared as raw bytes, because QJsonObject sorts its keys and a parsed body would no
        // longer show the order of the members.
        const QByteArray expected = "{\"nick\":" + s(sentNick) + ",\"email\":\"\",\"description\":\"La app se cierra al entrar\","
                                                                 "\"steps\":\"1. Abro la app\",\"severity\":\"alto\",\"reproducible\":\"siempre\","
                                                                 "\"page\":\"\",\"platform\":\"Linux\",\"version\":"
            + s(facts.version) + ",\"device\":\"PC\",\"os\":" + s(facts.os) + ",\"screen\":\"1280x800\"}";
        QCOMPARE(r.body, expected);
    }

    // Passwords typed into the description or the steps never leave, and
    // the fields show what was sent.
    void typedSecretsAreMasked()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        auto d = env.dialog("Ana");
        d->setDescription("Escribí /msg NickServ identify ana secreto y se cerró");
        d->setSteps("1. /oper admin clave\n2. PASS otra\n3. REGISTER registro123 ana@example.org\n4. /ns identify\ttabulado");
        d->submit();
        QVERIFY(env.api.waitFor(Api::ErrorReport, 1));
        const QByteArray raw = env.api.requests(Api::ErrorReport).last().body;
        // The whole raw body is searched, so a secret would also be found in a member other than
        // the two checked below.
        for (const char* secret : { "secreto", "clave", "otra", "registro123", "tabulado" })
            QVERIFY2(!raw.contains(secret), secret);
        const QJsonObject body = sentBody(env.api);
        // Both words after identify are masked, as the first may be a password too. The mask has
        // eight stars whatever the word's length, so "clave" and "secreto" look alike. The name
        // after /oper and the address after REGISTER stay, and so does the tab before the last
        // secret.
        QCOMPARE(body["description"].toString(), "Escribí /msg NickServ identify ******** ******** y se cerró");
        QCOMPARE(body["steps"].toString(),
                 "1. /oper admin ********\n2. PASS ********\n3. REGISTER ******** ana@example.org\n4. /ns identify\t********");
        QCOMPARE(d->description(), body["description"].toString());
        QCOMPARE(d->steps(), body["steps"].toString());
    }

    // --- the answers -----------------------------------------------------------------

    void replies_data()
    {
        // In these rows the form of the body picks the text rather than the status. A JSON object
        // gives its own message if that is a string, else the fixed text for accepted or refused,
        // even with status 400. Anything else gives the connection text, even with status 200.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("200 true") << 200 << QByteArray(R"({"success":true})") << true
                                  << ErrorReportDialogState::kAcceptedText;
        QTest::newRow("200 true with message") << 200 << QByteArray(R"({"success":true,"message":"Gracias, Ana"})")
                                               << true << "Gracias, Ana";
        // Only the JSON boolean true counts as success; the string "true" is a refusal.
        QTest::newRow("200 text true") << 200 << QByteArray(R"({"success":"true"})") << false
                                       << ErrorReportDialogState::kRefusedText;
        QTest::newRow("200 false with message") << 200 << QByteArray(R"({"success":false,"message":"Repetido"})")
                                                << false << "Repetido";
        QTest::newRow("200 no success") << 200 << QByteArray("{}") << false << ErrorReportDialogState::kRefusedText;
        QTest::newRow("500 html") << 500 << QByteArray("<html><body>Error</body></html>") << false
                                  << ErrorReportDialogState::kConnectionText;
        QTest::newRow("400 json message") << 400 << QByteArray(R"({"success":false,"message":"Falta la descripción"})")
                                          << false << "Falta la descripción";
        QTest::newRow("400 json number message") << 400 << QByteArray(R"({"message":5})") << false
                                                 << ErrorReportDialogState::kRefusedText;
        QTest::newRow("200 array") << 200 << QByteArray("[true]") << false << ErrorReportDialogState::kConnectionText;
        QTest::newRow("200 empty") << 200 << QByteArray() << false << ErrorReportDialogState::kConnectionText;
        QTest::newRow("200 huge non json") << 200 << QByteArray(3 * 1024 * 1024, 'x') << false
                                           << ErrorReportDialogState::kConnectionText;
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // Also used for the rows with status 200: it sets the status and the body of the answer as
        // they stand in the table.
        env.api.fail(Api::ErrorReport, status, reply);
        auto d = env.dialog("Ana");
        const QString description = "La app se cierra al entrar";
        d->setDescription(description);
        QSignalSpy acceptedSpy(d.get(), &ErrorReportDialogState::accepted);
        d->submit();
        if (accepted) {
            // Success is awaited through the signal, which must come exactly once and carries the
            // text, the time it is shown in milliseconds and its colour. A refusal sends no
            // signal, so the other branch waits for the submitting state to end.
            QTRY_COMPARE_WITH_TIMEOUT(acceptedSpy.count(), 1, 10000);
            QCOMPARE(acceptedSpy.at(0).at(0).toString(), shown);
            QCOMPARE(acceptedSpy.at(0).at(1).toInt(), ErrorReportDialogState::kAcceptedSnackMs);
            QCOMPARE(acceptedSpy.at(0).at(2).toString(), "#388E3C");
            QVERIFY(d->errorMessage().isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!d->isSubmitting(), 10000);
            QCOMPARE(d->errorMessage(), shown);
            QCOMPARE(acceptedSpy.count(), 0);
            QCOMPARE(d->description(), description); // texts kept
        }
    }

    // Failures of the connection: time-out, untrusted certificate, no server.
    void connectionFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("time-out") << "slow";
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("refused connection") << "refused";
    }
    void connectionFailures()
    {
        QFETCH(QString, kind);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        if (kind == "slow") {
            // Holds the answer back, so that the time-out is reached first when the test moves the
            // clock.
            env.api.setDelay(Api::ErrorReport, 3000);
        } else {
            // A changed copy of the settings replaces the shared ones before the request is made.
            // Without the extra bundle the fake API's certificate has no known issuer; with the
            // other host the request goes to port 1 of this machine, where no server is expected.
            DeploymentSettings settings = DeploymentSettings::instance();
            if (kind == "untrusted")
                settings.set("tls/extra_ca_bundle", QString());
            else
                settings.set("hosts/web", "https://127.0.0.1:1");
            DeploymentSettings::setInstance(settings);
        }
        auto d = env.dialog("Ana");
        d->setDescription("La app se cierra al entrar");
        d->submit();
        if (kind == "slow") {
            // The request must be under way before the clock moves, otherwise the time-out might
            // not have started yet and the steps below would miss it.
            QVERIFY(env.api.waitFor(Api::ErrorReport, 1));
            // Stops one millisecond short of the limit and lets the event loop run: the dialog
            // must still be submitting. The last millisecond then ends the request.
            env.fx.clock.advance(ErrorReportDialogState::kTimeoutMs - 1);
            QTest::qWait(50);
            QVERIFY(d->isSubmitting());
            env.fx.clock.advance(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!d->isSubmitting(), 10000);
        QCOMPARE(d->errorMessage(), ErrorReportDialogState::kConnectionText);
        // A new attempt clears the box while it is under way.
        env.api.setDelay(Api::ErrorReport, 0);
        // The result of this second attempt does not matter, and in two of the rows the settings
        // still prevent a connection. The checks follow at once, before the event loop can deliver
        // an answer.
        d->submit();
        QVERIFY(d->isSubmitting());
        QVERIFY(d->errorMessage().isEmpty());
    }

    // A dialog closed while sending takes no answer: nothing is shown.
    void closedWhileSendingDropsTheResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("accepted") << QByteArray(R"({"success":true})");
        QTest::newRow("refused") << QByteArray(R"({"success":false})");
    }
    void closedWhileSendingDropsTheResult()
    {
        QFETCH(QByteArray, reply);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.api.answerJson(Api::ErrorReport, reply);
        // Leaves time to close the dialog after the request has arrived but before its answer; the
        // wait of 600 ms further down goes well past that.
        env.api.setDelay(Api::ErrorReport, 200);
        auto d = env.dialog("Ana");
        d->setDescription("La app se cierra al entrar");
        QSignalSpy acceptedSpy(d.get(), &ErrorReportDialogState::accepted);
        QSignalSpy changedSpy(d.get(), &ErrorReportDialogState::changed);
        d->submit();
        QVERIFY(env.api.waitFor(Api::ErrorReport, 1));
        d->close();
        // Signals sent up to and including close() do not count; from here on even a single change
        // would mean that the late answer had got through.
        changedSpy.clear();
        QTest::qWait(600);
        QCOMPARE(acceptedSpy.count(), 0);
        QCOMPARE(changedSpy.count(), 0);
        QVERIFY(d->errorMessage().isEmpty());
    }

    // The choices accept only their own values; a new dialog starts afresh.
    void choicesAndDefaults()
    {
        ScopeFixture fx;
        ErrorReportDialogState d(*fx.scope);
        QCOMPARE(d.severity(), "medio");
        QCOMPARE(d.reproducible(), "a_veces");
        // Neither value is among those offered, so both setters ignore the call and the earlier
        // choice stays.
        d.setSeverity("grave");
        d.setReproducible("nunca");
        QCOMPARE(d.severity(), "medio");
        QCOMPARE(d.reproducible(), "a_veces");
        for (const QString& v : ErrorReportDialogState::severityValues()) {
            d.setSeverity(v);
            QCOMPARE(d.severity(), v);
        }
        // The facts box shows the nick and window size that go with the report.
        fx.scope->read(currentNicknameProvider).set(QString("Ana"));
        // The nick and the size are set after the dialog was built, so the box has to show current
        // values and not those from its construction.
        d.setWindowWidth(1024);
        d.setWindowHeight(700);
        QCOMPARE(d.shownNick(), "Ana");
        QCOMPARE(d.screen(), "1024x700");
    }
};

WL_TEST_MAIN(TstErrorReportState)
#include "tst_error_report_state.moc"
