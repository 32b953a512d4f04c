// The registration cards and the registration dialog as a person sees them
// over the chat screen, in a real X window: every card in the timeline (the
// line after a "not registered" notice as an ordinary row), the card's
// button opening the dialog, the dialog empty and with every field's
// message, and a valid form that goes out and closes it.

#include "../../../qml/shot_case.h"
#include "screens/network_services/registration/nick_registration_card.h"
#include "test_main.h"

#include <QQuickItem>

namespace {

// The items named `objectName` under `root` in the drawn tree (a list's
// rows are its content item's children only there).
void collect(QQuickItem* root, const QString& objectName, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == objectName)
            out << child;
        collect(child, objectName, out);
    }
}

QList<QQuickItem*> shownItems(const ScreenshotSaver& s, const QString& objectName)
{
    QList<QQuickItem*> all;
    collect(s.view()->contentItem(), objectName, all);
    QList<QQuickItem*> shown;
    for (QQuickItem* item : all)
        if (item->isVisible() && item->height() > 0)
            shown << item;
    return shown;
}

} // namespace

class TstNickRegistrationScreens : public ShotCase {
    Q_OBJECT

private slots:
    void registration_data() { themeRows({ "Oscuro", "Claro" }); }
    void registration()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("nick-registration"), theme);

        // Nube is connected to a server that writes down what it gets.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        ChatScreenState* chat = chat_shots::openChat(s, *_fx, theme, QSize(900, 1330));
        QVERIFY(chat);

        // The service's notices, a minute apart, the last one right after a
        // "not registered" notice.
        const qint64 now = _fx->clock.nowMs();
        const QList<std::pair<qint64, QString>> notices {
            { -300'000, "Este nick está registrado y protegido. Si es tu nick, escribe /msg nick IDENTIFY contraseña." },
            { -240'000, "Nick Nube registrado." },
            { -180'000, "Tu cuenta expirará en 3 días: tu dirección de email no está confirmada." },
            { -120'000, "Tu dirección de email no está confirmada. Sigue las instrucciones que se enviaron a tu correo." },
            { -60'000, "Tu nick no está registrado." },
            { -59'000, "Para registrarlo escribe /msg nick REGISTER contraseña email" },
        };
        for (const auto& [at, text] : notices)
            _fx->scope->read(messagesProvider)._onMessage(IRCMessage("nick", "#orbelnet", text, now + at, { .isFromService = true }));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= notices.size());
        const auto shownCards = [&s] {
            QStringList kinds;
            for (QQuickItem* card : shownItems(s, QStringLiteral("nickRegistrationCard")))
                kinds << card->property("card").value<nick_registration::RegistrationCard>().kind;
            kinds.sort();
            return kinds;
        };
        QVERIFY(s.settle());
        saved(QStringLiteral("cards"));
        QTRY_COMPARE(shownCards(), QStringList({ "emailPending", "expiring", "notRegistered", "registered", "registeredNow" }));

        // "Registrar Nick Ahora" opens the dialog with the own nick in it.
        QQuickItem* registerButton = nullptr;
        for (QQuickItem* button : shownItems(s, QStringLiteral("registrationCardAction")))
            if (button->property("text").toString() == "Registrar Nick Ahora")
                registerButton = button;
        QVERIFY(registerButton);
        QMetaObject::invokeMethod(registerButton, "clicked");
        QTRY_VERIFY(opened(s, QStringLiteral("nickServiceRegistrationDialog")));
        QObject* nick = s.find(QStringLiteral("registrationNick"));
        QObject* password = s.find(QStringLiteral("registrationPassword"));
        QObject* email = s.find(QStringLiteral("registrationEmail"));
        QVERIFY(nick && password && email);
        QCOMPARE(nick->property("text").toString(), "Nube");
        QVERIFY(s.settle());
        saved(QStringLiteral("dialog-empty"));

        // "Aceptar" with every field wrong: each says why, nothing goes out.
        QObject* accept = s.find(QStringLiteral("registrationAccept"));
        QVERIFY(accept);
        nick->setProperty("text", QStringLiteral("Nu"));
        password->setProperty("text", QStringLiteral("con espacio"));
        email->setProperty("text", QStringLiteral("nube@orbelnet.radio"));
        QMetaObject::invokeMethod(accept, "clicked");
        QTRY_COMPARE(s.find(QStringLiteral("registrationNickError"))->property("text").toString(),
                     "El nick debe tener al menos 3 caracteres");
        QCOMPARE(s.find(QStringLiteral("registrationPasswordError"))->property("text").toString(),
                 "La contraseña no puede contener espacios");
        QCOMPARE(s.find(QStringLiteral("registrationEmailError"))->property("text").toString(),
                 "Por favor ingresa un email válido");
        QVERIFY(opened(s, QStringLiteral("nickServiceRegistrationDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("dialog-errors"));

        // Put right, the request goes out and the dialog closes.
        nick->setProperty("text", QStringLiteral("Nube"));
        password->setProperty("text", QStringLiteral("secreto1"));
        email->setProperty("text", QStringLiteral("nube@orbelnet.es"));
        QMetaObject::invokeMethod(accept, "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("nickServiceRegistrationDialog"))->property("visible").toBool());
        QTRY_VERIFY(server.texts().contains(QStringLiteral("PRIVMSG nick :REGISTER secreto1 nube@orbelnet.es")));
        QCOMPARE(password->property("text").toString(), QString());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstNickRegistrationScreens)
#include "tst_nick_registration_screens.moc"
