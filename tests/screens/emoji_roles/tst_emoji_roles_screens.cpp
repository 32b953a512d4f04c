// The emoji-per-role page as a person sees it, in a real X window, with the
// emoji CDN pointed at a local HTTPS server that has the presets' pictures:
// the page with a served picture, a missing one ("?") and plain emoji, the
// sheet of the owner with its preset drawn selected, a malformed code
// refused, and the confirmation after "Guardar Cambios".

#include "../../qml/shot_case.h"
#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "models/app_theme.h"
#include "models/emoji_config.h"
#include "providers/composer_preference_providers.h"
#include "screens/emoji_roles/emoji_config_state.h"
#include "test_ca.h"
#include "test_main.h"
#include "utils/readable_color.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>

class TstEmojiRolesScreens : public ShotCase {
    Q_OBJECT

private:
    static QUrl stage()
    {
        const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        const QString dir = source.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                             : source + QStringLiteral("/tests/screens/emoji_roles");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("EmojiRolesShotsStage.qml")));
    }
    // A 64-pixel picture: a disc in its own hue with a ring.
    static FakeHttpServer::Response picture(int hue)
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromHsv(hue, 200, 120), 6));
        p.setBrush(QColor::fromHsv(hue, 170, 245));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return FakeHttpServer::Response::bytes(png, "image/png");
    }

    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(_saver->find(name)); }
    bool shown(const QString& name) const
    {
        QQuickItem* target = item(name);
        return target && target->isVisible();
    }
    bool imageReady(const QString& name) const
    {
        const QObject* image = _saver->find(name);
        return image && image->property("status").toInt() == 1; // Image.Ready
    }
    bool click(const QString& name)
    {
        QQuickItem* target = item(name);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_saver->view(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

private slots:
    void emojiRoles_data() { themeRows({ "Oscuro", "Claro" }); }
    void emojiRoles()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("emoji-roles"), theme);
        ScreenshotSaver& s = *_saver;

        FakeHttpServer http;
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        const QString path = QStringLiteral("/joypixels/assets/9.0/png/unicode/64/");
        const auto& presets = EmojiPresetsModel::presets();
        for (int i = 0; i < int(presets.size()); ++i)
            http.route("GET", path + presets.at(i).unicode + QStringLiteral(".png"), picture(i * 30));
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()));
        QVERIFY(settings.set(QStringLiteral("emoji/cdn_host"), http.baseUrl()));
        DeploymentSettings::setInstance(settings);

        // The owner has a served picture, the half-operator one the server
        // does not have; the rest keep their emoji.
        const QString crown = EmojiConfig::getEmojiFromUrl(QStringLiteral("1f451"));
        auto& config = _fx->scope->read(emojiConfigProvider);
        config.updateOwnerEmoji(crown);
        config.updateHalfopEmoji(EmojiConfig::getEmojiFromUrl(QStringLiteral("1f9ff")));

        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(480, 800), stage()));
        _fx->clock.fireDue();
        QTRY_VERIFY(shown(QStringLiteral("emojiConfigScreen")));
        QTRY_VERIFY(!s.find(QStringLiteral("emojiRolesStack"))->property("busy").toBool());

        // The page: the crown's picture, "?" for the missing one, emoji.
        QTRY_VERIFY_WITH_TIMEOUT(imageReady(QStringLiteral("emojiRoleImage_Dueño")), 10000);
        QVERIFY(shown(QStringLiteral("emojiRoleImage_Dueño")));
        QVERIFY(!shown(QStringLiteral("emojiRoleText_Dueño")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("emojiRoleText_Halfop")), 10000);
        QCOMPARE(item(QStringLiteral("emojiRoleText_Halfop"))->property("text").toString(), QStringLiteral("?"));
        QCOMPARE(item(QStringLiteral("emojiRoleText_Voz"))->property("text").toString(), QStringLiteral("⭐"));
        QVERIFY(s.settle());
        saved(QStringLiteral("page"));

        // The owner's sheet: every preset's picture, "Corona" selected.
        QVERIFY(click(QStringLiteral("emojiRoleBox_Dueño")));
        QTRY_VERIFY(opened(s, QStringLiteral("emojiPickerSheet")));
        for (const auto& preset : presets)
            QTRY_VERIFY2_WITH_TIMEOUT(imageReady(QStringLiteral("emojiPresetImage_") + preset.name),
                                      qPrintable(preset.name), 10000);
        QCOMPARE(s.find(QStringLiteral("emojiSheetTitle"))->property("text").toString(),
                 QStringLiteral("Seleccionar Emoji para Dueño"));
        QVERIFY(s.find(QStringLiteral("emojiPreset_Corona"))->property("selected").toBool());
        QVERIFY(!s.find(QStringLiteral("emojiPreset_Estrella"))->property("selected").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet"));

        // The code field is drawn in the theme: its text and its hint read
        // on its box (it used to be a white box with pale hint text on a
        // dark theme).
        QQuickItem* field = item(QStringLiteral("emojiCodeField"));
        QVERIFY(field);
        const auto* box = qvariant_cast<QObject*>(field->property("background"));
        QVERIFY(box);
        const QRgb fill = box->property("color").value<QColor>().rgba();
        QCOMPARE(QColor::fromRgba(fill), QColor::fromRgba(AppTheme::themes().at(*AppTheme::indexOf(theme)).surface()));
        QVERIFY2(readable_color::contrastRatio(field->property("color").value<QColor>().rgba(), fill) >= 4.5,
                 qPrintable(theme));
        QVERIFY2(readable_color::contrastRatio(field->property("placeholderTextColor").value<QColor>().rgba(), fill) >= 4.5,
                 qPrintable(theme));

        // A code that is no code: refused, the sheet stays with its message.
        field->forceActiveFocus();
        field->setProperty("text", QStringLiteral("hola"));
        QTest::keyClick(_saver->view(), Qt::Key_Return);
        QTRY_VERIFY(shown(QStringLiteral("emojiCodeError")));
        QVERIFY(opened(s, QStringLiteral("emojiPickerSheet")));
        QCOMPARE(config.state().ownerEmoji(), crown);
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet-bad-code"));

        // "Estrella": kept at once, the sheet closes and the row shows it.
        QVERIFY(click(QStringLiteral("emojiPreset_Estrella")));
        QTRY_VERIFY(!s.find(QStringLiteral("emojiPickerSheet"))->property("visible").toBool());
        const QString star = EmojiConfig::getEmojiFromUrl(QStringLiteral("2b50"));
        QCOMPARE(config.state().ownerEmoji(), star);
        QTRY_COMPARE(item(QStringLiteral("emojiRoleImage_Dueño"))->property("source").toUrl(), QUrl(star));
        QTRY_VERIFY_WITH_TIMEOUT(imageReady(QStringLiteral("emojiRoleImage_Dueño")), 10000);

        // "Guardar Cambios": the page leaves and the page below says so.
        QVERIFY(click(QStringLiteral("saveEmojiConfig")));
        QTRY_VERIFY(opened(s, QStringLiteral("emojiRolesHomeSnack")));
        QCOMPARE(s.find(QStringLiteral("emojiRolesHomeSnack"))->property("text").toString(),
                 QStringLiteral("Emoticonos guardados correctamente"));
        QTRY_VERIFY(!s.find(QStringLiteral("emojiRolesStack"))->property("busy").toBool());
        QTRY_VERIFY(!shown(QStringLiteral("emojiConfigScreen")));
        QVERIFY(s.settle());
        saved(QStringLiteral("saved"));
    }
};

WL_SHOTS_MAIN(TstEmojiRolesScreens)
#include "tst_emoji_roles_screens.moc"
