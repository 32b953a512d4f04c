// The channel modes dialog as a person sees it over the chat screen, in a
// real X window: some modes on, a switch that waits for the server before it
// moves, the key prompt (masked, trimmed on Enter as on "Aceptar", a key with
// a blank refused in the prompt) and the limit prompt (a limit below 1
// refused in the prompt, 25 set).

#include "../../../qml/shot_case.h"
#include "test_main.h"

#include <QQuickItem>

namespace {

// The item named `name` in the window's visual tree (a Repeater's rows are
// not QObject children of the dialog that shows them).
QQuickItem* itemNamed(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

QObject* findNamed(ScreenshotSaver& s, const QString& name)
{
    if (QObject* found = s.find(name))
        return found;
    return itemNamed(s.view()->contentItem(), name);
}

// A left click at the centre of the item named `name`.
bool clickOn(ScreenshotSaver& s, const QString& name)
{
    auto* item = qobject_cast<QQuickItem*>(findNamed(s, name));
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(s.view(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

// The pointer out of the way, so that no tooltip covers the picture.
void pointerAway(ScreenshotSaver& s) { QTest::mouseMove(s.view(), QPoint(2, s.view()->height() - 2)); }

void type(ScreenshotSaver& s, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(s.view(), c.toLatin1());
}

} // namespace

class TstChannelModesScreens : public ShotCase {
    Q_OBJECT

private slots:
    void channelModes_data() { themeRows({ "Oscuro", "Claro" }); }
    void channelModes()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("channel-modes"), theme);

        // Nube is connected to a server that writes down what it gets.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        const auto sent = [&server](const QString& line) {
            return QTest::qWaitFor([&] { return server.texts().contains(line); }, 5000);
        };
        const auto checked = [&s](const QString& letter) {
            QObject* row = findNamed(s, QStringLiteral("channelMode_") + letter);
            return row && row->property("checked").toBool();
        };

        // Opened as the topic bar opens it: the server is asked at once.
        QVERIFY(shellRouter().request(shell::OpenChannelModes { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("channelModesDialog")));
        QVERIFY(sent(QStringLiteral("MODE #orbelnet")));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 324 Nube #orbelnet +nt"));
        QTRY_VERIFY(checked(QStringLiteral("n")) && checked(QStringLiteral("t")));
        QCOMPARE(s.find(QStringLiteral("channelModesText"))->property("text").toString(), QStringLiteral("+nt"));

        // "Moderado" asks; the switch moves when the server's change arrives.
        QVERIFY(clickOn(s, QStringLiteral("channelMode_m")));
        QVERIFY(sent(QStringLiteral("MODE #orbelnet +m")));
        QVERIFY(s.settle());
        QVERIFY(!checked(QStringLiteral("m")));
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h MODE #orbelnet +m"));
        QTRY_VERIFY(checked(QStringLiteral("m")));
        QTest::qWait(300); // the switch slides over
        pointerAway(s);
        QVERIFY(s.settle());
        saved(QStringLiteral("dialog"));

        // The key: typed masked, Enter sends it trimmed.
        QVERIFY(clickOn(s, QStringLiteral("channelMode_k")));
        QTRY_VERIFY(opened(s, QStringLiteral("channelKeyPrompt")));
        QObject* keyField = s.find(QStringLiteral("channelKeyPromptField"));
        QTRY_VERIFY(keyField->property("activeFocus").toBool());
        QVERIFY(!checked(QStringLiteral("k")));
        type(s, QStringLiteral("  dragon "));
        pointerAway(s);
        QVERIFY(s.settle());
        saved(QStringLiteral("key-prompt"));
        QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(!s.find(QStringLiteral("channelKeyPrompt"))->property("visible").toBool());
        QVERIFY(sent(QStringLiteral("MODE #orbelnet +k dragon")));

        // A key with a blank inside stays in the prompt with the reason.
        QVERIFY(clickOn(s, QStringLiteral("channelMode_k")));
        QTRY_VERIFY(opened(s, QStringLiteral("channelKeyPrompt")));
        QTRY_VERIFY(keyField->property("activeFocus").toBool());
        type(s, QStringLiteral("mi clave"));
        QVERIFY(clickOn(s, QStringLiteral("channelKeyPromptAccept")));
        QTRY_VERIFY(s.find(QStringLiteral("channelKeyPromptError"))->property("visible").toBool());
        QVERIFY(opened(s, QStringLiteral("channelKeyPrompt")));
        pointerAway(s);
        QVERIFY(s.settle());
        saved(QStringLiteral("key-refused"));
        QVERIFY(clickOn(s, QStringLiteral("channelKeyPromptCancel")));
        QTRY_VERIFY(!s.find(QStringLiteral("channelKeyPrompt"))->property("visible").toBool());

        // The limit: 0 is refused in the prompt, 25 goes out.
        QVERIFY(clickOn(s, QStringLiteral("channelMode_l")));
        QTRY_VERIFY(opened(s, QStringLiteral("channelLimitPrompt")));
        QObject* limitField = s.find(QStringLiteral("channelLimitPromptField"));
        QTRY_VERIFY(limitField->property("activeFocus").toBool());
        type(s, QStringLiteral("0"));
        QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(s.find(QStringLiteral("channelLimitPromptError"))->property("visible").toBool());
        pointerAway(s);
        QVERIFY(s.settle());
        saved(QStringLiteral("limit-refused"));
        // Typing again takes the reason away.
        limitField->setProperty("text", QStringLiteral("25"));
        QTRY_VERIFY(!s.find(QStringLiteral("channelLimitPromptError"))->property("visible").toBool());
        pointerAway(s);
        QVERIFY(s.settle());
        saved(QStringLiteral("limit-prompt"));
        QVERIFY(clickOn(s, QStringLiteral("channelLimitPromptAccept")));
        QTRY_VERIFY(!s.find(QStringLiteral("channelLimitPrompt"))->property("visible").toBool());
        QVERIFY(sent(QStringLiteral("MODE #orbelnet +l 25")));
        QVERIFY(!checked(QStringLiteral("l")));

        QStringList modeLines = server.texts().filter(QRegularExpression(QStringLiteral("^MODE")));
        QCOMPARE(modeLines, QStringList({ "MODE #orbelnet", "MODE #orbelnet +m", "MODE #orbelnet +k dragon", "MODE #orbelnet +l 25" }));
        QVERIFY(clickOn(s, QStringLiteral("channelModesClose")));
        QTRY_VERIFY(!s.find(QStringLiteral("channelModesDialog"))->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstChannelModesScreens)
#include "tst_channel_modes_screens.moc"
