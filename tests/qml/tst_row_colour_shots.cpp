// Screenshots of coloured rows as a person sees them: a channel where ten
// people talk, one of them an operator, using every IRC colour, in "Claro"
// and "Oscuro"; and a row of emoji sequences (a skin tone, a family, a
// flag, a keycap), each drawn as one picture. Saved into the build tree's
// artifacts folder to be looked at.

#include "../providers/scope_fixture.h"
#include "../services/irc/unreachable_state.h"
#include "chat_shots.h"
#include "config/deployment_settings.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screenshot_saver.h"
#include "test_env.h"
#include "test_main.h"
#include "views/emoji_glyphs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// Feeds IRC lines through the scope's engine into a chat screen and saves pictures of the rows,
// because row colours and emoji drawing need a person's eye. Before each data row init builds a
// silent server, deployment settings, a new scope and a saver. The test then picks the row format,
// joins the channel, opens the chat, sends its lines and saves. The checks prove that rows arrived
// and files were written, not that the colours look right.
const QSize kWide(1100, 720);
// Tall enough for most of the ten rows (the X server's screen is 1024 high).
const QSize kTall(1100, 1000);

} // namespace

class TstRowColourShots : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A server that accepts and never answers.
        _silent = std::make_unique<QTcpServer>();
        // The helper chooses the address and the lambda tries it with the fixed port 6697, so only
        // the address varies between runs. A null address means no listen succeeded, which the
        // next line turns into a failed test.
        const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return _silent->listen(a, 6697); });
        QVERIFY(!address.isNull());
        connect(_silent.get(), &QTcpServer::newConnection, _silent.get(), [this] {
            while (QTcpSocket* s = _silent->nextPendingConnection())
                s->setParent(_silent.get());
        });
        // Installed before the scope is built, so anything the scope reads from the settings, even
        // during its construction, already points at the loopback server.
        DeploymentSettings::setInstance(loopbackDeploymentSettings(address));
        _fx = std::make_unique<ScopeFixture>();
        ProviderScope::setRoot(_fx->scope.get());
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
        _saver = std::make_unique<ScreenshotSaver>();
    }

    void cleanup()
    {
        // The saver goes first, while the scope its screens use still exists. The root pointer is
        // cleared before the fixture that owns the scope, and the server goes last so open
        // connections keep their peer until then.
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
        _silent.reset();
    }

    void everyColourAndTenNicks_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("format");
        for (const QString& theme : { QStringLiteral("Claro"), QStringLiteral("Oscuro") }) {
            // Two themes times two formats make four runs. The format travels through the table as
            // an int and is cast back to MessageFormat in the test.
            QTest::addRow("%s compact", qPrintable(theme)) << theme << int(MessageFormat::compact);
            QTest::addRow("%s bubble", qPrintable(theme)) << theme << int(MessageFormat::bubble);
        }
    }
    void everyColourAndTenNicks()
    {
        QFETCH(QString, theme);
        QFETCH(int, format);
        ProviderScope& scope = *_fx->scope;
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat(format));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme, kTall);
        QVERIFY(chat);
        const auto raw = [this](const QString& line) { _fx->engine().handleIncomingLine(line); };
        const QStringList nicks { QStringLiteral("Ana"), QStringLiteral("Bruma"), QStringLiteral("Cira"),
                                  QStringLiteral("Dario"), QStringLiteral("Elena"), QStringLiteral("Fermin"),
                                  QStringLiteral("Gala"), QStringLiteral("Hugo"), QStringLiteral("Iris"),
                                  QStringLiteral("Jacobo") };
        for (const QString& nick : nicks)
            raw(QStringLiteral(":%1!u@h JOIN #orbelnet").arg(nick));
        // Sent after the joins, so both nicks are already members of the channel when a mode names
        // them.
        raw(QStringLiteral(":irc.test MODE #orbelnet +o Ana"));
        raw(QStringLiteral(":irc.test MODE #orbelnet +v Bruma"));
        // Sixteen colours over the ten lines, named in Spanish.
        const QStringList names { QStringLiteral("blanco"), QStringLiteral("negro"), QStringLiteral("azul marino"),
                                  QStringLiteral("verde"), QStringLiteral("rojo"), QStringLiteral("granate"),
                                  QStringLiteral("morado"), QStringLiteral("naranja"), QStringLiteral("amarillo"),
                                  QStringLiteral("lima"), QStringLiteral("verde azulado"), QStringLiteral("cian"),
                                  QStringLiteral("azul"), QStringLiteral("rosa"), QStringLiteral("gris"),
                                  QStringLiteral("gris claro") };
        for (int n = 0; n < nicks.size(); ++n) {
            QString text;
            for (int c = n * 16 / nicks.size(); c < (n + 1) * 16 / nicks.size(); ++c)
                text += QStringLiteral("\x03%1%2 (%3)\x0f ").arg(c, 2, 10, QLatin1Char('0')).arg(names[c]).arg(c);
            raw(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2hola").arg(nicks[n], text));
        }
        // A lower bound rather than an exact count, which leaves room for rows that the joins and
        // modes may add.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= nicks.size());
        const QString look = format == int(MessageFormat::compact) ? QStringLiteral("compact") : QStringLiteral("bubble");
        QTest::qWait(300);
        QVERIFY(_saver->settle());
        QString path = _saver->save(QStringLiteral("chat-row-colours"), look, theme);
        QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        // The first lines, with the operator's and the voiced nicks.
        QObject* list = _saver->find(QStringLiteral("chatMessageList"));
        QVERIFY(list);
        // Row 0 is the newest, so the end of the list holds the oldest rows.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(300);
        QVERIFY(_saver->settle());
        path = _saver->save(QStringLiteral("chat-row-colours"), look + QStringLiteral("-first"), theme);
        QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        scope.read(connectionStatusProvider).set(false);
    }

    void emojiSequences_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void emojiSequences()
    {
        QFETCH(QString, theme);
        ProviderScope& scope = *_fx->scope;
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!u@h PRIVMSG #orbelnet :Uno a uno: "
                                                        "\U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 "
                                                        "\U0001F1EA\U0001F1F8 1\uFE0F\u20E3 fin"));
        // The same four sequences without spaces: twelve code points that must still be split into
        // four pictures, 2 for the hand, 5 for the family, 2 for the flag and 3 for the keycap.
        _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!u@h PRIVMSG #orbelnet :"
                                                        "\U0001F44D\U0001F3FD\U0001F468\u200D\U0001F469\u200D\U0001F467"
                                                        "\U0001F1EA\U0001F1F81\uFE0F\u20E3"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        // The pictures are drawn from the colour font as the rows ask for
        // them: once the first is there, the rest follow within frames.
        QTRY_VERIFY(EmojiGlyphs::cachedBytes() > 0);
        qsizetype drawn = -1;
        // Waits until the cache stops growing between two passes. Starting from -1 forces a first
        // pass; cache sizes of 10, 30 and 30 would end the loop after two passes. Fifty passes of
        // 100 ms cap the wait.
        for (int frame = 0; frame < 50 && drawn != EmojiGlyphs::cachedBytes(); ++frame) {
            drawn = EmojiGlyphs::cachedBytes();
            QVERIFY(_saver->settle());
            QTest::qWait(100);
        }
        QVERIFY(_saver->settle());
        const QString path = _saver->save(QStringLiteral("chat-emoji-sequences"), QStringLiteral("row"), theme);
        QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        scope.read(connectionStatusProvider).set(false);
    }

private:
    void joinOrbelnetAsNube() { chat_shots::joinOrbelnetAsNube(*_fx); }

    ChatScreenState* openChat(const QString& theme, QSize size = kWide)
    {
        return chat_shots::openChat(*_saver, *_fx, theme, size);
    }

    std::unique_ptr<QTcpServer> _silent;
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    // This and the style choice come before the application object and before any QML is loaded;
    // Qt Quick Controls does not change style once its types are in use.
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstRowColourShots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_row_colour_shots.moc"
