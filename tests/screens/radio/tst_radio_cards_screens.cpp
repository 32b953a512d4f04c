// Screenshots of the radio robots' announcements as cards in the radio
// channel, among ordinary lines, in "Oscuro" and "Claro": the song playing,
// a DJ on air, the DJ leaving and a greeting. Saved into the build tree's
// artifacts folder to be looked at.

#include "../../providers/scope_fixture.h"
#include "../../qml/chat_shots.h"
#include "config/deployment_settings.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/radio/radio_cards.h"
#include "screenshot_saver.h"
#include "test_env.h"
#include "test_main.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// Each theme row gets its own server, scope and saver from init(). The test feeds raw IRC lines
// into the engine, waits for them to reach the message rows, checks which rows became cards and in
// what order, and then saves two pictures of the same conversation. The check of the kinds comes
// first, so a picture is only taken of a conversation whose cards are right.
class TstRadioCardsScreens : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the server has to listen before its address can go into the deployment
    // settings, and the settings are in place before the scope that may read them is built.
    void init()
    {
        // A server that accepts and never answers.
        _silent = std::make_unique<QTcpServer>();
        // The port is fixed at 6697, so the loopback address is the part that varies. A null
        // address ends the test here.
        const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return _silent->listen(a, 6697); });
        QVERIFY(!address.isNull());
        // Accepted sockets stay open as children of the server, so a client is connected but hears
        // nothing. They are closed with the server in cleanup().
        connect(_silent.get(), &QTcpServer::newConnection, _silent.get(), [this] {
            while (QTcpSocket* s = _silent->nextPendingConnection())
                s->setParent(_silent.get());
        });
        DeploymentSettings::setInstance(loopbackDeploymentSettings(address));
        _fx = std::make_unique<ScopeFixture>();
        ProviderScope::setRoot(_fx->scope.get());
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
        _saver = std::make_unique<ScreenshotSaver>();
    }

    void cleanup()
    {
        // The saver goes while the scope still exists, and the root pointer is cleared before the
        // fixture that owns the scope is freed, so it never dangles.
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
        _silent.reset();
    }

    void fourCards_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void fourCards()
    {
        QFETCH(QString, theme);
        ProviderScope& scope = *_fx->scope;
        // The nickname matches the one in the 001 and JOIN lines below, which makes that JOIN our
        // own and not another person's.
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#tessalyradio"));
        // Lines enter the engine directly, as if the server had sent them; the silent server plays
        // no part in the conversation.
        const auto raw = [this](const QString& line) { _fx->engine().handleIncomingLine(line); };
        raw(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        raw(QStringLiteral(":Nube!n@h JOIN #tessalyradio"));
        ChatScreenState* chat = chat_shots::openChat(*_saver, *_fx, theme, QSize(1000, 1000));
        QVERIFY(chat);

        // 20 characters of words and then 120 without a break: 140 in all, with nowhere to wrap in
        // the long part.
        const QString longTitle = QStringLiteral("Un título muy largo ") + QString(120, QLatin1Char('x'));
        // Six robot lines and two from ordinary people. They also cover colour codes (U+0003 with
        // 06 and 4), literal <b> tags, a trailing U+FFFD, a song line without the note sign, and a
        // title too long for its card.
        const QStringList lines {
            QStringLiteral(":quillon!b@h PRIVMSG #tessalyradio :\u0003"
                           "06¡Bienvenidos al universo musical de "
                           "Tessaly Radio! Haz tus pedidos con .pedir <b>artista - tema</b>"),
            QStringLiteral(":Ana!u@h PRIVMSG #tessalyradio :hola a todos"),
            QStringLiteral(":quillon!b@h PRIVMSG #tessalyradio :🔴 EN VIVO: DJ \u0003"
                           "4Marta\u0003 DJ está al aire"),
            QStringLiteral(":tessalysong!b@h PRIVMSG #tessalyradio :♪ Ahora sonando: Nacha Pop - Chica de ayer"),
            QStringLiteral(":quillon!b@h PRIVMSG #tessalyradio :♪ Ahora sonando: Solo un título\uFFFD"),
            QStringLiteral(":quillon!b@h PRIVMSG #tessalyradio :Ahora sonando: Los Artistas Con Un Nombre Larguísimo "
                           "Que No Cabe - ")
                + longTitle,
            QStringLiteral(":Bruma!u@h PRIVMSG #tessalyradio :¡qué temazo!"),
            QStringLiteral(":quillon!b@h PRIVMSG #tessalyradio :Marta DJ se desconectó. Ahora suena música "
                           "automatizada."),
        };
        for (const QString& line : lines)
            raw(line);
        MessageListRows* rows = chat->messageArea()->rows();
        // At least, not exactly, eight: the login and the join may add rows of their own.
        QTRY_VERIFY(rows->rowCount() >= lines.size());
        // Every card the lines call for, and nothing else, is a card.
        QStringList kinds;
        // Row 0 is the newest, so walking from the last row down gives the kinds in the order the
        // lines were sent.
        for (int row = rows->rowCount() - 1; row >= 0; --row) {
            if (rows->index(row).data(MessageListRows::LookRole).toString() == QLatin1String("radio"))
                kinds << rows->index(row).data(MessageListRows::CardRole).value<radio_cards::RadioCard>().kind;
        }
        QCOMPARE(kinds, (QStringList { "greeting", "djLive", "nowPlaying", "nowPlaying", "nowPlaying", "djOff" }));
        QTest::qWait(1000);
        QVERIFY(_saver->settle());
        QString path = _saver->save(QStringLiteral("radio-cards"), QStringLiteral("conversation"), theme);
        QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        // The oldest lines, with the greeting.
        QObject* list = _saver->find(QStringLiteral("chatMessageList"));
        QVERIFY(list);
        // With the newest row at index 0, the end of the list is its oldest part, where the
        // greeting is.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(500);
        QVERIFY(_saver->settle());
        path = _saver->save(QStringLiteral("radio-cards"), QStringLiteral("conversation-first"), theme);
        QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        scope.read(connectionStatusProvider).set(false);
    }

private:
    // Members are destroyed in reverse order, which is the order cleanup() uses: saver, scope,
    // server.
    std::unique_ptr<QTcpServer> _silent;
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    // This and the style choice come before the application object and before any QML is loaded; a
    // style set later would not take effect.
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstRadioCardsScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_radio_cards_screens.moc"
