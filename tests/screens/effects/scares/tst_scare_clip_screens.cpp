// The scare clips in a real X window over a chat-like ground: the soft
// lantern in its framed window and the full-screen hooded clip, each caught
// once its video shows; a tap takes the clip away.

#include "../../../qml/shot_case.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>

class TstScareClipScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        const QString dir = source.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                             : source + QStringLiteral("/tests/screens/effects/scares");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ClipsStage.qml")));
    }

private slots:
    void clips_data() { themeRows({ "Oscuro", "Claro" }); }
    void clips()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(720, 480), stage()));
        QObject* slot = s.find(QStringLiteral("clipsStage"))->property("slot").value<QObject*>();
        QVERIFY(slot);

        for (const auto& [clip, soft] : { std::pair { QStringLiteral("lantern"), true },
                                          std::pair { QStringLiteral("hooded"), false } }) {
            QVERIFY(QMetaObject::invokeMethod(slot, "show", Q_ARG(QString, clip), Q_ARG(bool, soft)));
            QTRY_VERIFY_WITH_TIMEOUT(s.find(QStringLiteral("clipEventPicture"))
                                         && s.find(QStringLiteral("clipEventPicture"))->property("hasFrame").toBool(),
                                     8000);
            auto* picture = qobject_cast<QQuickItem*>(s.find(QStringLiteral("clipEventPicture")));
            // The soft clip in its window, the full one as wide as the screen.
            QCOMPARE(picture->width(), soft ? 0.86 * 720 : 720.0);
            // Past the fade-in, well before the end.
            QTest::qWait(900);
            saved(QStringLiteral("scare-clip"), clip);
        }

        // A tap ends the clip.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, QPoint(360, 240));
        QTRY_COMPARE(slot->property("entry").toInt(), 0);
    }
};

WL_SHOTS_MAIN(TstScareClipScreens)
#include "tst_scare_clip_screens.moc"
