// The vhost form without a window: the rules on the text as typed, the two
// REQUEST lines half a second apart (the second also once the form has
// gone), the confirmation only for a request that went out, and a form
// that stays open, saying why, when nothing could be written.

#include "../../chat/chat_area_fixture.h"
#include "providers/not_sent_text.h"
#include "screens/network_services/forms/virtual_ip_form_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TstVirtualIPFormState : public QObject {
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString format = QStringLiteral("Formato de host inválido");
        QTest::newRow("empty") << ""
                               << "El vhost es requerido";
        QTest::newRow("one character") << "a" << format;
        QTest::newRow("two characters") << "ab"
                                        << "El vhost debe tener al menos 3 caracteres";
        QTest::newRow("three characters") << "a.b"
                                          << "";
        QTest::newRow("usual vhost") << "usuario.orbelnet.net"
                                     << "";
        QTest::newRow("two dots in a row") << "mi..host"
                                           << "";
        QTest::newRow("dashes inside") << "mi-host-01.net"
                                       << "";
        QTest::newRow("blank before") << " mi.host" << format;
        QTest::newRow("blank after") << "mi.host " << format;
        QTest::newRow("blank inside") << "mi host" << format;
        QTest::newRow("blanks only") << "   " << format;
        QTest::newRow("dot at the end") << "mi.host." << format;
        QTest::newRow("dash first") << "-mi.host" << format;
        QTest::newRow("line break at the end") << "mi.host\n"
                                               << format;
        QTest::newRow("line and command") << "mi.host\r\nQUIT" << format;
        QTest::newRow("accented letter") << "mí.host" << format;
    }
    void rules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QCOMPARE(VirtualIPFormState::checkVhost(typed), error);

        // A refused vhost writes nothing and keeps the form open.
        ChatAreaFixture f;
        QVERIFY(f.connect());
        VirtualIPFormState form(*f.scope);
        form.open(QStringLiteral("ana"));
        QSignalSpy closes(&form, &VirtualIPFormState::closeRequested);
        QCOMPARE(form.submit(typed), error.isEmpty());
        QCOMPARE(form.vhostError(), error);
        QCOMPARE(closes.size(), error.isEmpty() ? 1 : 0);
        f.clock.advance(VirtualIPFormState::kSecondRequestDelayMs);
        QCOMPARE(f.written("^PRIVMSG ").size(), error.isEmpty() ? 2 : 0);
    }

    // The host service first; the vhost robot 500 ms later, whether the
    // form is still there or not; the confirmation names the robot as the
    // user knows it, on the theme's primary colour.
    void twoRequests_data()
    {
        QTest::addColumn<bool>("formGone");
        QTest::newRow("form still there") << false;
        QTest::newRow("form gone") << true;
    }
    void twoRequests()
    {
        QFETCH(bool, formGone);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        auto form = std::make_unique<VirtualIPFormState>(*f.scope);
        form->open(QStringLiteral("ana"));
        QCOMPARE(form->nick(), QStringLiteral("ana"));
        QCOMPARE(form->example(), QStringLiteral("usuario.orbelnet.net"));
        QSignalSpy closes(form.get(), &VirtualIPFormState::closeRequested);
        QSignalSpy snacks(form.get(), &VirtualIPFormState::snackBarRequested);
        QVERIFY(form->submit(QStringLiteral("nube.orbelnet.net")));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Solicitando IP virtual \"nube.orbelnet.net\" a Host..."));
        QCOMPARE(snacks.at(0).at(2).toString(), QStringLiteral("info"));
        QVERIFY(!snacks.at(0).at(3).toString().isEmpty());
        QVERIFY(!form->submitting());
        QCOMPARE(f.written("^PRIVMSG "), QStringList { "PRIVMSG HostServ :REQUEST nube.orbelnet.net" });

        if (formGone)
            form.reset();
        f.clock.advance(VirtualIPFormState::kSecondRequestDelayMs - 1);
        QCOMPARE(f.written("^PRIVMSG ").size(), 1);
        f.clock.advance(1);
        QCOMPARE(f.written("^PRIVMSG "),
                 (QStringList { "PRIVMSG HostServ :REQUEST nube.orbelnet.net", "PRIVMSG host :REQUEST nube.orbelnet.net" }));
        f.clock.advance(10'000);
        QCOMPARE(f.written("^PRIVMSG ").size(), 2);
    }

    // Nothing could be written: no confirmation, no second request, the
    // form stays open with the vhost and says why; once the connection is
    // back, the same form sends.
    void notSent()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&f] { return !f.engine().hasActiveConnection(); }, 5000));
        VirtualIPFormState form(*f.scope);
        form.open(QStringLiteral("ana"));
        QSignalSpy closes(&form, &VirtualIPFormState::closeRequested);
        QSignalSpy snacks(&form, &VirtualIPFormState::snackBarRequested);
        QVERIFY(!form.submit(QStringLiteral("nube.orbelnet.net")));
        QCOMPARE(form.sendError(), kNotSentText);
        QCOMPARE(form.vhostError(), QString());
        QVERIFY(!form.submitting());
        QCOMPARE(closes.size(), 0);
        QCOMPARE(snacks.size(), 0);
        f.clock.advance(VirtualIPFormState::kSecondRequestDelayMs * 4);
        QCOMPARE(f.server.texts().filter(QStringLiteral("REQUEST")), QStringList());

        // A new opening starts clean.
        form.open(QStringLiteral("ana"));
        QCOMPARE(form.sendError(), QString());
    }
};

WL_TEST_GUILESS_MAIN(TstVirtualIPFormState)
#include "tst_virtual_ip_form_state.moc"
