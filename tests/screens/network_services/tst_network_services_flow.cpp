// The nick service as a person meets it, in the real window against InspIRCd
// with Anope's services linked. A guest registers the nick from "Servicios":
// the service's answer shows as the "registered now" card and STATUS says 3.
// Thrown off the network and back under the same nick, the service asks for
// the password: that line shows as the "registered" card, whose "Identificar
// Nick" opens the identify dialog. A wrong password shows the service's own
// text; the right one reaches success, and the service's conversation is
// closed and stays closed.

#include "../../harness/raw_line_client.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

const QString kNick = QStringLiteral("Vereda");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kPassword = QStringLiteral("sendero42");

} // namespace

class TstNetworkServicesFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;

    // The STATUS the nick service gives for our nick now.
    std::optional<int> status()
    {
        std::optional<std::optional<int>> answer;
        WindowFixture::engine().checkNickStatus(kNick).wait([&](std::optional<int> v) { answer = v; });
        if (!WindowFixture::waitFor([&] { return answer.has_value(); }, 15'000))
            return std::nullopt;
        return *answer;
    }

    // The card drawn for the service's notice holding `text`, once shown.
    QQuickItem* cardFor(const QString& text) const
    {
        QQuickItem* row = nullptr;
        WindowFixture::waitFor([&] {
            row = _w->messageRow(text, true);
            return row && WindowFixture::descendant(row, QStringLiteral("nickRegistrationCard"));
        });
        return row ? WindowFixture::descendant(row, QStringLiteral("nickRegistrationCard")) : nullptr;
    }

    static QString cardTitle(QQuickItem* card)
    {
        const QQuickItem* title = WindowFixture::descendant(card, QStringLiteral("registrationCardTitle"));
        return title ? title->property("text").toString() : QString();
    }

    NickIdentifyFlow* identifyFlow() const
    {
        QObject* dialog = _w->find(QStringLiteral("nickIdentifyDialog"));
        return dialog ? qobject_cast<NickIdentifyFlow*>(dialog->property("flow").value<QObject*>()) : nullptr;
    }

    bool nickConversationOpen() const
    {
        return WindowFixture::engine().channel(QStringLiteral("nick")) != nullptr;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(InspircdFixture::isAvailable(InspircdFixture::Services::Anope),
                           "InspIRCd and Anope are needed");
        WL_REQUIRE_SERVICE(_w->startServer(InspircdFixture::Services::Anope), qPrintable(_w->errorString()));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
    }

    void cleanupTestCase() { _w.reset(); }

    void registerThenIdentifyAfterAReconnect()
    {
        IRCService& engine = WindowFixture::engine();
        QVERIFY2(engine.isRegistered(), "needs the login");
        QCOMPARE(status(), std::optional<int>(0));

        // "Servicios" → "Registrar Nick": the form, filled in as a person does.
        QVERIFY(_w->click(QStringLiteral("chatMenuButton")));
        QVERIFY(_w->waitShown(QStringLiteral("chatMenuItem_services")));
        QVERIFY(_w->click(QStringLiteral("chatMenuItem_services")));
        QVERIFY(_w->waitShown(QStringLiteral("servicesMenuRow_registerNick")));
        QVERIFY(_w->click(QStringLiteral("servicesMenuRow_registerNick")));
        QVERIFY(_w->waitShown(QStringLiteral("nickServiceRegistrationDialog")));
        QVERIFY(_w->typeText(QStringLiteral("registrationPassword"), kPassword));
        QVERIFY(_w->typeText(QStringLiteral("registrationEmail"), QStringLiteral("vereda@example.org")));
        QVERIFY(_w->click(QStringLiteral("registrationAccept")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("nickServiceRegistrationDialog")); }));

        // The service's answer is the "registered now" card; STATUS says 3.
        const QString registered = QStringLiteral("registrado");
        QVERIFY(_w->waitFor([&] { return engine.channel(QStringLiteral("nick")) != nullptr; }, 15'000));
        WindowFixture::scope().read(currentChannelProvider).set(QStringLiteral("nick"));
        QQuickItem* card = cardFor(registered);
        QVERIFY2(card, "the service's answer showed no registration card");
        QCOMPARE(cardTitle(card), QStringLiteral("Nick registrado con éxito"));
        QCOMPARE(status(), std::optional<int>(3));

        // Thrown off by an operator; the client comes back under the same
        // nick, and the service asks for the password.
        auto oper = WindowFixture::connectPeer(_w->ircd(), QStringLiteral("Guarda"));
        QVERIFY(oper->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        oper->send(QStringLiteral("OPER %1 %2").arg(_w->ircd().operName(), _w->ircd().operPassword()));
        QVERIFY(oper->waitFor(QStringLiteral(" 381 ")));
        oper->send(QStringLiteral("KILL %1 :vuelve").arg(kNick));
        QVERIFY(_w->waitFor([&] { return !engine.isRegistered(); }, 10'000));
        QVERIFY2(_w->waitFor([&] { return engine.isRegistered(); }, WindowFixture::kLoginWaitMs),
                 "the client did not come back");
        QVERIFY(_w->waitFor([&] { return engine.channel(QStringLiteral("nick")) != nullptr; }, 15'000));
        WindowFixture::scope().read(currentChannelProvider).set(QStringLiteral("nick"));
        card = cardFor(QStringLiteral("IDENTIFY"));
        QVERIFY2(card, "the service's request to identify showed no registration card");
        QCOMPARE(cardTitle(card), QStringLiteral("Este nick está registrado y protegido"));
        QCOMPARE(status(), std::optional<int>(1));

        // "Identificar Nick" on the card; a wrong password first.
        QQuickItem* action = WindowFixture::descendant(card, QStringLiteral("registrationCardAction"));
        QVERIFY(action && _w->click(action));
        QVERIFY(_w->waitShown(QStringLiteral("nickIdentifyDialog")));
        NickIdentifyFlow* flow = identifyFlow();
        QVERIFY(flow);
        QVERIFY(_w->typeText(QStringLiteral("nickIdentifyPasswordField"), QStringLiteral("equivocada")));
        _w->pressKey(Qt::Key_Return);
        QVERIFY(_w->waitFor([&] { return flow->nickIdentifyState() == int(NickIdentifyFlow::Failed); }, 15'000));
        QVERIFY(_w->showsText(QStringLiteral("nickIdentifyErrorText"), QStringLiteral("Contraseña incorrecta")));

        // Then the right one: success, and the service's conversation goes.
        QVERIFY(_w->click(QStringLiteral("nickIdentifySubmit")));
        QVERIFY(_w->waitShown(QStringLiteral("nickIdentifyPasswordField")));
        QVERIFY(_w->typeText(QStringLiteral("nickIdentifyPasswordField"), kPassword));
        _w->pressKey(Qt::Key_Return);
        QVERIFY(_w->waitFor([&] { return flow->nickIdentifyState() == int(NickIdentifyFlow::Succeeded); }, 15'000));
        QVERIFY(_w->waitFor([&] { return !nickConversationOpen(); }));
        QCOMPARE(status(), std::optional<int>(3));

        // A later line of the service stays out of sight.
        QVERIFY(engine.sendServiceMessage(QStringLiteral("nick"), QStringLiteral("INFO ") + kNick));
        QTest::qWait(1500);
        QVERIFY(!nickConversationOpen());
        QCOMPARE(WindowFixture::scope().read(unreadMessagesProvider).state().value(QStringLiteral("nick")), 0);
    }
};

WL_TEST_MAIN(TstNetworkServicesFlow)
#include "tst_network_services_flow.moc"
