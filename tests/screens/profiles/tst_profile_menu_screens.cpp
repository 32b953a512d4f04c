// Screenshots of the own-profile menu and its dialogs as a person sees them,
// rendered from the real QML into the build tree's artifacts folder: the
// menu of a plain user, of a staff member and with the werewolf entry, the
// nick dialog (and its refusal), the favourites confirmation and the photo
// upload's failure. In "Oscuro" and "Gloamtide".

#include "../chat/chat_area_fixture.h"
#include "providers/avatar_removal.h"
#include "screens/profiles/menu/profile_config_menu_state.h"
#include "screens/profiles/menu/profile_photo_upload.h"
#include "screens/profiles/profiles_layer_state.h"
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

// Loads a QML stage into a real QQuickView once per theme and walks the profile layer through its
// popups, saving a picture of each state worth seeing. The sheet is opened through the layer's C++
// state, buttons are found by object name and get their clicked signal invoked, and the resulting
// popups, fields and the stage's lastSnack are checked. init() builds the connected scope and
// makes it the root before anything is loaded. All steps of a row share one stage, so each closes
// its popup and snack bar before the next begins.
const QSize kSize(460, 860);

// With WYRMLIGHT_SOURCE_DIR set to /src this gives
// /src/tests/screens/profiles/ProfileMenuStage.qml as a file URL. When the variable is unset or
// empty, the folder of this source file is used, which works only while the sources are still
// where they were at build time.
QUrl stageUrl()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                        : dir + QStringLiteral("/tests/screens/profiles");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ProfileMenuStage.qml")));
}

} // namespace

class TstProfileMenuScreens : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each data row, so both themes start with a fresh connection, scope
    // and screenshot saver.
    void init()
    {
        _fx = std::make_unique<ChatAreaFixture>();
        QVERIFY(_fx->connect());
        // A copy is edited, so the new staff list counts only once setInstance() has put the copy
        // in place. The list holds "marta" in lower case while the menu is later opened about
        // "Marta", so the match has to ignore case.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("staff/nicks"), QStringLiteral("marta")));
        DeploymentSettings::setInstance(settings);
        ProviderScope::setRoot(_fx->scope.get());
        _saver = std::make_unique<ScreenshotSaver>();
    }
    void cleanup()
    {
        // The order matters: the saver with its loaded view goes first, then the root pointer is
        // cleared, and only then is the scope behind that raw pointer destroyed. Resetting the
        // fixture earlier would leave the view and the root pointing at a dead scope.
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
    }

    void views_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Gloamtide") << QStringLiteral("Gloamtide");
    }
    void views()
    {
        QFETCH(QString, theme);
        // The theme is set before the stage is loaded, so the first frame is already drawn in it.
        // The same name is passed to save() and tells the pictures of the two rows apart.
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QQuickView* view = _saver->load(kSize, stageUrl());
        QVERIFY(view);
        QObject* stage = view->rootObject();
        // The stage item exposes its state as a plain QObject pointer. The cast gives null for any
        // other type, which the check below catches before the layer is used.
        auto* layer = qobject_cast<ProfilesLayerState*>(
            _saver->find(QStringLiteral("stageProfilesLayer"))->property("state").value<QObject*>());
        QVERIFY(layer);

        // A Qt Quick popup reports opened only after its enter transition has ended, so a picture
        // taken afterwards shows no half-faded sheet. The lookup is repeated on each poll because
        // the popup may not exist at the first one.
        const auto opened = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && popup->property("opened").toBool();
            });
        };
        // visible turns false only when the exit transition is over. A popup that cannot be found
        // does not count as closed, so a mistyped name fails after the timeout instead of passing.
        const auto closed = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && !popup->property("visible").toBool();
            });
        };
        const auto close = [&](const QString& objectName) {
            QMetaObject::invokeMethod(_saver->find(objectName), "close");
            return closed(objectName);
        };
        // A failing QVERIFY returns from this lambda only: the test is marked as failed, but
        // views() goes on with its next step.
        const auto saved = [&](const QString& screen, const QString& state) {
            QVERIFY(_saver->settle());
            const QString path = _saver->save(screen, state, theme);
            QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        };
        // Invokes the button's clicked signal directly, without mouse events, so it does not
        // matter whether the button is covered or partly scrolled away. The object must exist,
        // though; the result is false if it does not or if it has no clicked.
        const auto click = [&](const QString& objectName) {
            QObject* button = _saver->find(objectName);
            return button && QMetaObject::invokeMethod(button, "clicked");
        };
        const auto found = [&](const QString& objectName) { return _saver->find(objectName) != nullptr; };

        // A plain user's menu: no staff section, no werewolf entry.
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("ana")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QCOMPARE(_saver->find(QStringLiteral("profileConfigMenuNick"))->property("text").toString(), "ana");
        QVERIFY(found(QStringLiteral("profileMenuEntry_clear_favorites")));
        // The staff list names only marta, so a menu about ana must not have the staff entries at
        // all; found() asks for existence, not for visibility.
        QVERIFY(!found(QStringLiteral("profileMenuEntry_staff_panel")));
        saved(QStringLiteral("profile-menu"), QStringLiteral("user"));
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("profileConfigMenuEntries")), "positionViewAtEnd");
        saved(QStringLiteral("profile-menu"), QStringLiteral("user-end"));

        // The werewolf channel becomes current while the sheet is open.
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#Werewolf"));
        // Waits because the entry reaches the view through a change of its model. The mixed case
        // of the channel name is deliberate input: the comparison has to ignore it.
        QVERIFY(QTest::qWaitFor([&] { return found(QStringLiteral("profileMenuEntry_werewolf")); }));
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("profileConfigMenuEntries")), "positionViewAtEnd");
        saved(QStringLiteral("profile-menu"), QStringLiteral("werewolf"));
        QVERIFY(close(QStringLiteral("profileConfigMenu")));

        // A staff member's menu, an operator already.
        _fx->line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        // The operator line has to come before this opening, because the subtitle is read when the
        // menu opens. It is addressed to ana while the menu is about Marta: operator status
        // belongs to the session, not to the menu's nick.
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("Marta")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QVERIFY(QTest::qWaitFor([&] { return found(QStringLiteral("profileMenuEntry_staff_panel")); }));
        // Scrolling to the end makes the list create the last rows, so the subtitle looked up next
        // exists.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("profileConfigMenuEntries")), "positionViewAtEnd");
        QCOMPARE(_saver->find(QStringLiteral("profileMenuSubtitle_oper"))->property("text").toString(),
                 ProfileConfigMenuState::kOperatorSubtitle);
        saved(QStringLiteral("profile-menu"), QStringLiteral("staff"));

        // "Cambiar Nick": the sheet closes, the dialog opens prefilled.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("profileConfigMenuEntries")), "positionViewAtBeginning");
        // The list was moved back to its start just before, since a row far outside the visible
        // part may have no item to click.
        QVERIFY(click(QStringLiteral("profileMenuEntry_nick")));
        QVERIFY(closed(QStringLiteral("profileConfigMenu")));
        QVERIFY(opened(QStringLiteral("profileNickDialog")));
        // The field is prefilled with the nick the menu was opened about, in its spelling, and not
        // with the session's own nick.
        QCOMPARE(_saver->find(QStringLiteral("profileNickField"))->property("text").toString(), "Marta");
        saved(QStringLiteral("profile-nick-dialog"), QStringLiteral("open"));
        // A nick with a blank inside: refused, the dialog stays.
        _saver->find(QStringLiteral("profileNickField"))->setProperty("text", QStringLiteral("mar ta"));
        // Trimming cannot rescue "mar ta", as the blank is in the middle. The refusal must keep
        // the dialog open so that the nick can be corrected.
        QVERIFY(click(QStringLiteral("profileNickConfirm")));
        QCOMPARE(stage->property("lastSnack").toString(), QStringLiteral("Por favor ingresa un nick válido"));
        QVERIFY(_saver->find(QStringLiteral("profileNickDialog"))->property("visible").toBool());
        saved(QStringLiteral("profile-nick-dialog"), QStringLiteral("refused"));
        QVERIFY(close(QStringLiteral("profileNickDialog")));
        // Closed here so that this message does not appear in the pictures of the next dialog.
        QVERIFY(close(QStringLiteral("stageSnack")));

        // "Limpiar favoritos": the confirmation.
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("ana")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QVERIFY(click(QStringLiteral("profileMenuEntry_clear_favorites")));
        QVERIFY(closed(QStringLiteral("profileConfigMenu")));
        QVERIFY(opened(QStringLiteral("clearFavoritesDialog")));
        saved(QStringLiteral("profile-clear-favorites"), QStringLiteral("open"));
        QVERIFY(click(QStringLiteral("clearFavoritesConfirm")));
        QVERIFY(closed(QStringLiteral("clearFavoritesDialog")));
        QVERIFY(stage->property("lastSnack").toString().startsWith(QStringLiteral("Todos los favoritos han sido eliminados")));
        QVERIFY(close(QStringLiteral("stageSnack")));

        // "Borrar historial privados" and "Quitar Avatar": the settings
        // screen's own confirmations.
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("ana")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QVERIFY(click(QStringLiteral("profileMenuEntry_clear_private")));
        QVERIFY(closed(QStringLiteral("profileConfigMenu")));
        QVERIFY(opened(QStringLiteral("clearAllPrivateHistoryDialog")));
        // Its answer shows on the screen's snack bar, as the layer's own.
        QVERIFY(click(QStringLiteral("confirmClearAllPrivateHistory")));
        QVERIFY(closed(QStringLiteral("clearAllPrivateHistoryDialog")));
        QCOMPARE(stage->property("lastSnack").toString(),
                 QStringLiteral("Todo el historial de privados ha sido eliminado correctamente"));
        QVERIFY(close(QStringLiteral("stageSnack")));
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("ana")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QVERIFY(click(QStringLiteral("profileMenuEntry_remove_avatar")));
        QVERIFY(closed(QStringLiteral("profileConfigMenu")));
        QVERIFY(opened(QStringLiteral("removeAvatarDialog")));
        QVERIFY(click(QStringLiteral("removeAvatarConfirm")));
        QVERIFY(closed(QStringLiteral("removeAvatarDialog")));
        QCOMPARE(stage->property("lastSnack").toString(), kAvatarRemovedText);

        // The photo upload of a file that cannot be read.
        auto* upload = qobject_cast<ProfilePhotoUpload*>(_saver->find(QStringLiteral("profilePhotoUpload")));
        QVERIFY(upload);
        // The message is compared right after this call without waiting, so the unreadable file
        // has to be reported before uploadFile() returns.
        upload->uploadFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/foto.png")), QStringLiteral("ana"));
        QCOMPARE(stage->property("lastSnack").toString(),
                 QStringLiteral("Error al subir foto: no se pudo leer el archivo"));
        saved(QStringLiteral("profile-photo"), QStringLiteral("error"));
        QVERIFY(close(QStringLiteral("stageSnack")));

        // "Configurar Emoticonos" asks for the emoji page.
        QVERIFY(layer->openProfileConfigMenu(QStringLiteral("ana")));
        QVERIFY(opened(QStringLiteral("profileConfigMenu")));
        QVERIFY(click(QStringLiteral("profileMenuEntry_emoji")));
        QVERIFY(closed(QStringLiteral("profileConfigMenu")));
        // The stage counts the requests, so 1 also shows that none of the earlier taps asked for
        // the emoji page.
        QCOMPARE(stage->property("emojiPages").toInt(), 1);
    }

private:
    // Declared before the saver, so implicit destruction also removes the saver first, the same
    // order as in cleanup().
    std::unique_ptr<ChatAreaFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    // Preparation and style choice come before the application object and before any QML is
    // loaded, because Qt Quick Controls cannot change its style once its types are in use.
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstProfileMenuScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile_menu_screens.moc"
