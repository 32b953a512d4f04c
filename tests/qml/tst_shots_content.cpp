// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. The message rows: lines of every kind, and Markdown with code.

#include "shot_case.h"
#include "test_main.h"

class TstShotsContent : public ShotCase {
    Q_OBJECT

private slots:
    void chatMessageRows_data() { themeRows({ "Oscuro", "Claro" }); }

    // The message rows as lines of every kind arrive: plain text, IRC
    // colours, a link, emoji codes (drawn from the colour font: the image
    // hosts are unreachable here), the own line in the own nick's letter
    // colours, an action, a mention, the jumped-to row; then a conference
    // link, an inline picture and a video link.
    void chatMessageRows()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        scope.read(notificationSettingsProvider).setNickLetterColors(true);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        from(QStringLiteral("Lirio"), QStringLiteral("Buenas tardes a todos"));
        from(QStringLiteral("Lirio"), QStringLiteral("¿Qué tal el fin de semana?"));
        from(QStringLiteral("Bruma"), QStringLiteral("\x03"
                                                     "04rojo\x03 \x03"
                                                     "12azul\x03 \x02negrita\x02 \x1D"
                                                     "cursiva\x1D \x03"
                                                     "09,01verde sobre negro\x03"));
        from(QStringLiteral("Bruma"), QStringLiteral("Mirad esto: https://www.orbelnet.net/noticias y opinad"));
        from(QStringLiteral("Lirio"), QStringLiteral("Me encanta :thumbsup: :heart: :rocket:"));
        // The own line as the engine holds it once the network took it.
        const IRCMessage own(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Aquí estoy, con mis colores"),
                             _fx->clock.nowMs());
        unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), own);
        scope.read(messagesProvider)._onMessage(own);
        from(QStringLiteral("Bruma"), QStringLiteral("\x01"
                                                     "ACTION se pone a bailar\x01"));
        from(QStringLiteral("Lirio"), QStringLiteral("Nube, ¿vienes luego?"));
        from(QStringLiteral("Bruma"), QStringLiteral("Yo también me apunto"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 9);

        // The jumped-to row: "Yo también me apunto" (row 0 is the newest).
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(0);
        chat->jumpToMessage(target);
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QVERIFY(chat->deepLinkHighlight());
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("text"));
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);

        // A conference link with text on both sides.
        const DeploymentSettings& settings = DeploymentSettings::instance();
        from(QStringLiteral("Lirio"), QStringLiteral("Nos vemos en %1/tertulia-del-martes a las nueve").arg(settings.conferenceHost()));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 10);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("conference"));

        // A small picture sent inline.
        QImage picture(180, 120, QImage::Format_ARGB32);
        picture.fill(QColor(0x4A, 0x90, 0xE2));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((x - 90) * (x - 90) + (y - 60) * (y - 60) < 40 * 40)
                    picture.setPixelColor(x, y, QColor(0xFF, 0xC1, 0x07));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        from(QStringLiteral("Bruma"), QStringLiteral("[Imagen] data:image/png;base64,%1 el sol de hoy").arg(QString::fromLatin1(png.toBase64())));
        // A video on the media host, named by its address (a host that is no
        // web link of its own, so no link preview comes first).
        DeploymentSettings local = settings;
        QVERIFY(local.set(QStringLiteral("upload/delivery_host"), QStringLiteral("https://192.168.1.20")));
        DeploymentSettings::setInstance(local);
        from(QStringLiteral("Lirio"), QStringLiteral("Mirad el vídeo https://192.168.1.20/video/abc123"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 12);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-rows"), QStringLiteral("boxes"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatMarkdownMessages_data() { themeRows({ "Oscuro", "Claro" }); }

    // Markdown with code: a heading, bold and italic, a link (drawn, inert),
    // inline code, a quote, a list with a task, a table and a python fence,
    // then a fence in an unknown language (root colours), each code box
    // once its highlight has arrived.
    void chatMarkdownMessages()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        // Tall enough for the long message whole.
        QVERIFY(s.resize(QSize(kWide.width(), 900)));
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // IRC lines hold no line breaks: the multi-line messages go in as
        // the network's history would deliver them.
        const auto multiLine = [this](const QString& nick, const QString& text) {
            const IRCMessage message(nick, QStringLiteral("#orbelnet"), text, _fx->clock.nowMs());
            unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), message);
            _fx->scope->read(messagesProvider)._onMessage(message);
        };
        multiLine(QStringLiteral("Lirio"),
                  QStringLiteral("## Notas de la versión\n\n"
                                 "Hay **cambios** y *detalles*: mira [la web](https://www.orbelnet.net/notas) "
                                 "o ejecuta `make check`.\n\n"
                                 "> Lo importante va primero\n\n"
                                 "- [x] parser nuevo\n- [ ] documentación\n\n"
                                 "| Módulo | Estado |\n|:--|--:|\n| red | listo |\n| vista | en curso |\n\n"
                                 "```python\n"
                                 "def saluda(nombre):\n"
                                 "\t# un comentario\n"
                                 "\treturn f\"hola, {nombre}\" * 2\n"
                                 "```"));
        multiLine(QStringLiteral("Bruma"), QStringLiteral("Y en mi lenguaje:\n\n```cobolito\nMUEVE 1 A X.\n```"));
        from(QStringLiteral("Lirio"), QStringLiteral("¿Se ve bien?"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);
        // Every code box shown, with its spans (delegates are found through
        // the item tree: their QObject parent is not the view's).
        const auto codeViews = [&s] {
            QList<QQuickItem*> found;
            QList<QQuickItem*> pending { s.view()->contentItem() };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                if (item->objectName() == u"codeHighlightView")
                    found.append(item);
                pending.append(item->childItems());
            }
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(codeViews().size() >= 2, 5000);
        for (QQuickItem* view : codeViews())
            QTRY_VERIFY_WITH_TIMEOUT(view->property("highlighted").toBool(), 5000);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-markdown"), QStringLiteral("code"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstShotsContent)
#include "tst_shots_content.moc"
