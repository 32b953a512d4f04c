// Screenshots of the moderator menu as a person sees it, rendered from the
// real QML into the build tree's artifacts folder: the menu of an operator
// and of a founder, the kick dialog and the channel-service dialog, in
// "Oscuro" and "Claro".

#include "../../chat/chat_area_fixture.h"
#include "models/irc_channel.h"
#include "screenshot_saver.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// Renders the moderator menu in a small stage window and walks through it with real mouse clicks,
// saving a picture at each state. For each theme row a new fixture joins the channel, MODE lines
// change the ranks of ana and Bruma, and the menu follows them from hidden to operator to founder.
// The same run then goes through the kick dialog, the ChanServ dialog and a ban, checking the
// lines written to the server and the snack bar shown. The steps build on each other: ranks add
// up, and a popup must be open before its rows can be clicked.
const QSize kSize(460, 760);
const QString kChannel = QStringLiteral("#sala");

QUrl stageUrl()
{
    // The environment variable, when set, gives the source root, for builds where __FILE__ is not
    // a usable path. Otherwise the QML stage is looked up beside this source file.
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                        : dir + QStringLiteral("/tests/screens/moderation/moderator_menu");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ModeratorMenuStage.qml")));
}

// An object of that name anywhere in the window: the menu's rows are laid
// out in its own list, away from where they were declared.
QObject* findAnywhere(QObject* from, const QString& objectName)
{
    if (!from)
        return nullptr;
    if (from->objectName() == objectName)
        return from;
    // QObject children and visual children are two different trees in Qt Quick: a row can be shown
    // inside a list that is not its QObject parent. Both are searched, and the contains() check
    // keeps an item that is in both from being walked twice.
    QList<QObject*> next = from->children();
    if (auto* item = qobject_cast<QQuickItem*>(from))
        for (QQuickItem* child : item->childItems())
            if (!next.contains(child))
                next << child;
    // The search goes depth first and returns the first match, so an object name used twice yields
    // whichever comes first in this order.
    for (QObject* child : next)
        if (QObject* found = findAnywhere(child, objectName))
            return found;
    return nullptr;
}

} // namespace

class TstModeratorMenuScreens : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The order matters: the fixture creates the scope, the scope becomes the root that the
        // QML reads its providers from, and only then can the saver load a view.
        _fx = std::make_unique<ChatAreaFixture>();
        QVERIFY(_fx->connect());
        // Prefix letters and symbols pair up by position, so "a" gives "&" and "o" gives "@". The
        // MODE lines in the test rely on this table being known first.
        _fx->line(QStringLiteral(":irc.test 005 ana PREFIX=(qaohv)~&@%+ CHANTYPES=# :are supported by this server"));
        _fx->joined(kChannel);
        _fx->line(QStringLiteral(":Bruma!u@h.example JOIN ") + kChannel);
        ProviderScope::setRoot(_fx->scope.get());
        _saver = std::make_unique<ScreenshotSaver>();
    }
    void cleanup()
    {
        // Undone in the reverse order of init(): the view goes before the scope it reads from, and
        // the root pointer is cleared before the fixture that owns the scope is destroyed.
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
    }

    void menuAndDialogs_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void menuAndDialogs()
    {
        QFETCH(QString, theme);
        // The theme is set before the view loads, so the first frame is already drawn in it.
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QQuickView* view = _saver->load(kSize, stageUrl());
        QVERIFY(view);
        auto* menu = qobject_cast<QQuickItem*>(_saver->find(QStringLiteral("moderatorMenu")));
        QVERIFY(menu);
        // Without a moderating prefix: nothing, not even room.
        QVERIFY(!menu->isVisible());
        // A hidden item could still reserve space in a layout, so the width is checked as well as
        // the visibility.
        QCOMPARE(menu->implicitWidth(), 0.0);

        // Feeds a MODE line as the server would send it, for example ":irc.test MODE #sala +o
        // ana".
        const auto mode = [&](const QString& modes, const QString& nick) {
            _fx->line(QStringLiteral(":irc.test MODE %1 %2 %3").arg(kChannel, modes, nick));
        };
        const auto find = [&](const QString& objectName) { return findAnywhere(view->contentItem(), objectName); };
        // Clicks the centre of the item in scene coordinates, through the window, so an item
        // covered by something else would not react. It returns false for a missing or invisible
        // item.
        const auto click = [&](const QString& objectName) {
            auto* item = qobject_cast<QQuickItem*>(find(objectName));
            if (!item || !item->isVisible())
                return false;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
            return true;
        };
        // Waits for "opened", which a popup sets once its enter transition has finished; "visible"
        // is already true while it is still moving.
        const auto opened = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && popup->property("opened").toBool();
            });
        };
        // Waits for the popup to be invisible. A popup that is not found counts as not closed, so
        // a mistyped name fails rather than passing.
        const auto closed = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && !popup->property("visible").toBool();
            });
        };
        // QVERIFY inside a lambda returns from the lambda alone: a failed picture marks the test
        // as failed, but the steps after the call still run.
        const auto saved = [&](const QString& state) {
            QVERIFY(_saver->settle());
            const QString path = _saver->save(QStringLiteral("moderator-menu"), state, theme);
            QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        };

        // An operator, for a voiced target.
        mode(QStringLiteral("+o"), QStringLiteral("ana"));
        mode(QStringLiteral("+v"), QStringLiteral("Bruma"));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(click(QStringLiteral("moderatorMenuButton")));
        QVERIFY(opened(QStringLiteral("moderatorMenuPopup")));
        // The ChanServ rows are for founders; for an operator the row must be absent from the
        // whole window, not merely disabled.
        QVERIFY(!find(QStringLiteral("moderatorItem_chanserv_set")));
        saved(QStringLiteral("moderator"));
        // The popup has to be gone before the next click on the menu button, which would otherwise
        // land while it is still open.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("moderatorMenuPopup")), "close");
        QVERIFY(closed(QStringLiteral("moderatorMenuPopup")));

        // A founder, for an operator target.
        mode(QStringLiteral("+a"), QStringLiteral("ana"));
        mode(QStringLiteral("+o"), QStringLiteral("Bruma"));
        QVERIFY(click(QStringLiteral("moderatorMenuButton")));
        QVERIFY(opened(QStringLiteral("moderatorMenuPopup")));
        QVERIFY(find(QStringLiteral("moderatorItem_chanserv_set")));
        // Taking operator rank away needs a founder, so the row must be enabled now that ana has
        // "&".
        QVERIFY(find(QStringLiteral("moderatorItem_deop"))->property("enabled").toBool());
        saved(QStringLiteral("founder"));

        // "Expulsar" opens the kick dialog, empty.
        QVERIFY(click(QStringLiteral("moderatorItem_kick")));
        QVERIFY(opened(QStringLiteral("kickDialog")));
        QObject* reason = _saver->find(QStringLiteral("kickReasonField"));
        QVERIFY(reason);
        // The field is checked before anything is set, so the first picture shows an empty reason
        // and the second the typed one.
        QCOMPARE(reason->property("text").toString(), QString());
        saved(QStringLiteral("kick-dialog"));
        reason->setProperty("text", QStringLiteral("Demasiado ruido en la sala"));
        saved(QStringLiteral("kick-dialog-reason"));
        // The dialog is cancelled, so Bruma is still the target for the ChanServ and ban steps
        // below.
        QVERIFY(click(QStringLiteral("kickDialogCancel")));
        QVERIFY(closed(QStringLiteral("kickDialog")));

        // "ChanServ FLAGS": the hint, the example (not in the field) and
        // the focused, empty field.
        QVERIFY(click(QStringLiteral("moderatorMenuButton")));
        QVERIFY(opened(QStringLiteral("moderatorMenuPopup")));
        QVERIFY(click(QStringLiteral("moderatorItem_chanserv_flags")));
        QVERIFY(opened(QStringLiteral("chanServDialog")));
        QObject* field = _saver->find(QStringLiteral("chanServParametersField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QString());
        // Focus reaches the field some time after the popup reports itself open, so this check
        // retries.
        QTRY_VERIFY(field->property("activeFocus").toBool());
        QCOMPARE(_saver->find(QStringLiteral("chanServExample"))->property("text").toString(),
                 QStringLiteral("Ejemplo: SET Bruma +AOV"));
        saved(QStringLiteral("chanserv-dialog"));
        // "Enviar" sends what was typed, closes and confirms.
        field->setProperty("text", QStringLiteral(" SET Bruma +AOV "));
        QVERIFY(click(QStringLiteral("chanServDialogSend")));
        QVERIFY(closed(QStringLiteral("chanServDialog")));
        QObject* stage = view->rootObject();
        QCOMPARE(stage->property("lastSnack").toString(), QStringLiteral("Comando ChanServ FLAGS enviado"));
        // The channel is inserted between the command and the typed parameters: FLAGS, then #sala,
        // then "SET Bruma +AOV". Comparing the whole list also shows that a single message went to
        // ChanServ.
        QCOMPARE(_fx->written(QStringLiteral("^PRIVMSG ChanServ ")),
                 QStringList { QStringLiteral("PRIVMSG ChanServ :FLAGS #sala SET Bruma +AOV") });

        // "Banear" from the menu, confirmed with the ban list's snack bar.
        QVERIFY(click(QStringLiteral("moderatorMenuButton")));
        QVERIFY(opened(QStringLiteral("moderatorMenuPopup")));
        QVERIFY(click(QStringLiteral("moderatorItem_ban")));
        // The stage still holds the ChanServ confirmation from the previous step, so the check
        // retries until the new text replaces it.
        QTRY_COMPARE(stage->property("lastSnack").toString(), QStringLiteral("Baneando Bruma..."));
        // The plus is escaped because it is a quantifier in a regular expression.
        QCOMPARE(_fx->written(QStringLiteral("^MODE #sala \\+b")), QStringList { QStringLiteral("MODE #sala +b Bruma") });
    }

private:
    std::unique_ptr<ChatAreaFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    // The application is prepared before QGuiApplication exists, and the style is chosen before
    // any QML that uses Controls is loaded, as Qt Quick Controls can't change style afterwards.
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstModeratorMenuScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moderator_menu_screens.moc"
