// The avatars section, the share dialog and the remote support dialog as a
// person sees them, in a real X window, driven by clicks: a GIF picked,
// confirmed and kept without a nick, the section with the own nick and a
// GIF, a damaged stored GIF, the removal asked and done; the share dialog,
// whose QR code read from the screenshot is the address it shows; the
// remote support dialog, which stays open when the browser cannot open the
// page and closes before it sends the user to #ayuda.

#include "../../../qml/shot_case.h"
#include "providers/avatar_providers.h"
#include "providers/avatar_removal.h"
#include "recording_url_launcher.h"
#include "screens/settings/avatars/avatars_section_state.h"
#include "test_main.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// What zbarimg reads in the picture; empty when it reads nothing.
QString decodeQr(const QString& png)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), png });
    if (!zbar.waitForFinished(20000))
        return {};
    QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace

class TstAvatarsSectionScreens : public ShotCase {
    Q_OBJECT

private:
    QUrl stage() const
    {
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                            : dir + QStringLiteral("/tests/screens/settings/avatars");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("AvatarsShotsStage.qml")));
    }

    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(_saver->find(QString::fromLatin1(name))); }

    // A left click in the middle of the item, as a person makes it.
    bool click(const char* name)
    {
        QQuickItem* target = item(name);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_saver->view(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    // The stage loaded in `theme`; the section's state.
    AvatarsSectionState* load(const QString& theme)
    {
        if (!_saver->load(QSize(480, 800), stage()) || !ScreenshotSaver::setTheme(*_fx->scope, theme))
            return nullptr;
        QObject* section = _saver->find(QStringLiteral("avatarsSection"));
        return section ? section->property("sectionState").value<AvatarsSectionState*>() : nullptr;
    }

    // A GIF view that drew its first frame (its decoding runs on the
    // scope's clock, which the test drives).
    bool framed(const char* name)
    {
        return QTest::qWaitFor(
            [&] {
                _fx->clock.fireDue();
                QQuickItem* preview = item(name);
                QQuickItem* frames = preview ? preview->findChild<QQuickItem*>(QStringLiteral("avatarPreviewFrames")) : nullptr;
                return frames && frames->property("hasFrame").toBool();
            },
            5000);
    }

private slots:
    void avatarsSection_data() { themeRows({ "Oscuro", "Claro" }); }
    void avatarsSection()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("avatars-section"), theme);
        RecordingUrlLauncher launcher;
        AvatarsSectionState* state = load(theme);
        QVERIFY(state);
        ScreenshotSaver& s = *_saver;

        // No nick yet: the avatar buttons are off, "Subir GIF" works.
        QVERIFY(!item("generateAvatarButton")->isEnabled());
        QVERIFY(!item("regenerateAvatarButton")->isEnabled());
        QVERIFY(!item("removeAvatarButton")->isEnabled());
        QVERIFY(item("uploadGifButton")->isEnabled());
        QVERIFY(!item("removeGifButton")->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("empty"));

        // A GIF read from the picker asks for its confirmation.
        const QByteArray gif = test_gif::make({ { QColor("#E91E63"), 200 }, { QColor("#3F51B5"), 200 } }, 8, 8);
        state->gifRead(gif, QStringLiteral("mi-avatar-animado-para-el-canal-de-amigos-de-siempre.gif"));
        QTRY_VERIFY(opened(s, QStringLiteral("avatarGifConfirmDialog")));
        QVERIFY(framed("avatarGifConfirmPreview"));
        QVERIFY(s.settle());
        saved(QStringLiteral("gif-confirm"));

        // "Usar este GIF" without a nick: kept here for the next connection.
        QVERIFY(click("avatarGifUse"));
        QTRY_VERIFY(!opened(s, QStringLiteral("avatarGifConfirmDialog")));
        QCOMPARE(_fx->scope->read(globalAvatarGifProvider).state(),
                 std::optional<QString>(AvatarsSectionState::gifDataUri(gif)));
        QTRY_VERIFY(opened(s, QStringLiteral("avatarsSnack")));
        QCOMPARE(s.find(QStringLiteral("avatarsSnack"))->property("text").toString(),
                 AvatarsSectionState::kSavedOfflineText);
        QVERIFY(framed("avatarGifPreview"));
        QVERIFY(item("removeGifButton")->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("saved-offline"));

        // With the own nick, the avatar buttons work; the away text typed.
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        QTRY_VERIFY(item("generateAvatarButton")->isEnabled());
        QVERIFY(click("defaultAwayField"));
        QTRY_VERIFY(item("defaultAwayField")->hasActiveFocus());
        for (const char c : QByteArray("En una reunion, vuelvo pronto"))
            if (c)
                QTest::keyClick(s.view(), c);
        QCOMPARE(_fx->scope->read(defaultAwayMessageProvider).state(),
                 std::optional<QString>(QStringLiteral("En una reunion, vuelvo pronto")));
        // The keyboard leaves the field both ways without typing a tab.
        QTest::keyClick(s.view(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(item("removeAvatarButton")->hasActiveFocus());
        QTest::keyClick(s.view(), Qt::Key_Tab);
        QTRY_VERIFY(item("defaultAwayField")->hasActiveFocus());
        QTest::keyClick(s.view(), Qt::Key_Tab);
        QTRY_VERIFY(!item("defaultAwayField")->hasActiveFocus());
        QCOMPARE(item("defaultAwayField")->property("text").toString(), QStringLiteral("En una reunion, vuelvo pronto"));
        QVERIFY(click("generateAvatarButton"));
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(launcher.opened.first().path(), QStringLiteral("/webchat-avatar.html"));
        QCOMPARE(launcher.opened.first().query(), QStringLiteral("nick=Nube"));
        QVERIFY(s.settle());
        saved(QStringLiteral("with-nick"));

        // "Quitar Avatar" asks first; "Quitar" removes and says so in green.
        QVERIFY(click("removeAvatarButton"));
        QTRY_VERIFY(opened(s, QStringLiteral("removeAvatarDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("remove-confirm"));
        QVERIFY(click("removeAvatarConfirm"));
        QTRY_VERIFY(!opened(s, QStringLiteral("removeAvatarDialog")));
        QTRY_COMPARE(s.find(QStringLiteral("avatarsSnack"))->property("text").toString(),
                     kAvatarRemovedText);
        QVERIFY(!_fx->scope->read(globalAvatarGifProvider).state());
        QTRY_VERIFY(!item("removeGifButton")->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("removed"));

        // A stored GIF whose base64 is damaged shows the broken picture.
        _fx->scope->read(globalAvatarGifProvider).setGlobalAvatarGif(QStringLiteral("data:image/gif;base64,R0lGOD!!roto"));
        QTRY_VERIFY(item("avatarGifPreview")->isVisible());
        QTRY_VERIFY(item("avatarGifPreview")->findChild<QQuickItem*>(QStringLiteral("avatarPreviewBroken"))->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("broken-gif"));
    }

    // The QR code of the screenshot reads as the address shown under it.
    void shareApp_data() { themeRows({ "Oscuro", "Claro" }); }
    void shareApp()
    {
        QFETCH(QString, theme);
        QVERIFY(load(theme));
        ScreenshotSaver& s = *_saver;
        QObject* dialog = s.find(QStringLiteral("shareAppDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(opened(s, QStringLiteral("shareAppDialog")));
        QVERIFY(s.settle());
        const QString shown = s.find(QStringLiteral("shareAddress"))->property("text").toString();
        QCOMPARE(shown, deployment().webChatOrigin());
        QCOMPARE(s.find(QStringLiteral("shareQrCode"))->property("text").toString(), shown);
        const QString path = s.save(QStringLiteral("share-app"), QStringLiteral("open"), theme);
        QVERIFY(!path.isEmpty());
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (package zbar-tools) is missing: the QR code cannot be read back");
        QCOMPARE(decodeQr(path), shown);

        QVERIFY(click("shareClose"));
        QTRY_VERIFY(!opened(s, QStringLiteral("shareAppDialog")));
    }

    // The support page asked of the launcher; refused, the dialog stays
    // open and says which address could not be opened. "Ir a #ayuda"
    // closes it first; "Cerrar" never sends the user to #ayuda.
    void remoteSupport_data() { themeRows({ "Oscuro", "Claro" }); }
    void remoteSupport()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("remote-support"), theme);
        RecordingUrlLauncher launcher;
        const QString page = deployment().remoteSupportPageUrl();
        launcher.refused.insert(page);
        QVERIFY(load(theme));
        ScreenshotSaver& s = *_saver;
        QObject* dialog = s.find(QStringLiteral("remoteSupportDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(opened(s, QStringLiteral("remoteSupportDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("open"));

        QVERIFY(click("remoteSupportOpen"));
        QCOMPARE(launcher.asked, QList<QUrl> { QUrl(page) });
        QVERIFY(launcher.opened.isEmpty());
        QTRY_VERIFY(opened(s, QStringLiteral("remoteSupportSnack")));
        QCOMPARE(s.find(QStringLiteral("remoteSupportSnack"))->property("text").toString(),
                 QStringLiteral("No se pudo abrir: ") + page);
        QVERIFY(opened(s, QStringLiteral("remoteSupportDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("refused"));

        // Accepted: opened, still open.
        launcher.refused.clear();
        QVERIFY(click("remoteSupportOpen"));
        QCOMPARE(launcher.opened, QList<QUrl> { QUrl(page) });
        QVERIFY(opened(s, QStringLiteral("remoteSupportDialog")));

        QObject* root = s.view()->rootObject();
        QVERIFY(click("remoteSupportClose"));
        QTRY_VERIFY(!opened(s, QStringLiteral("remoteSupportDialog")));
        QCOMPARE(root->property("helpRequests").toInt(), 0);

        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(opened(s, QStringLiteral("remoteSupportDialog")));
        QVERIFY(click("remoteSupportHelp"));
        QTRY_COMPARE(root->property("helpRequests").toInt(), 1);
        QVERIFY(root->property("closedBeforeHelp").toBool());

        // On a window lower than the card the body scrolls between the bands.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(opened(s, QStringLiteral("remoteSupportDialog")));
        QVERIFY(s.resize(QSize(480, 330)));
        QVERIFY(item("remoteSupportHelp")->isVisible());
        auto* body = item("remoteSupportBody");
        QVERIFY(body->property("contentHeight").toReal() > body->height());
        saved(QStringLiteral("low-window"));
    }
};

WL_SHOTS_MAIN(TstAvatarsSectionScreens)
#include "tst_avatars_section_screens.moc"
