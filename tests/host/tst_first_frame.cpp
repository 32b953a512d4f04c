// The first frame of the real program, saved before the App library loads:
// the start theme's background with the program's name in the middle, at
// once, instead of a black window while the library and the screens load.

#include "startup_background.h"
#include "test_main.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstFirstFrame : public QObject {
    Q_OBJECT

private slots:
    void nameOnTheStartBackground()
    {
        const QString host = qEnvironmentVariable("WYRMLIGHT_HOST");
        QVERIFY2(!host.isEmpty(), "WYRMLIGHT_HOST names the program");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString shot = dir.filePath(QStringLiteral("first-frame.png"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("WYRMLIGHT_FIRST_FRAME_SCREENSHOT"), shot);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(host, {});
        QVERIFY2(program.waitForFinished(30000), "the program did not end");
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(output));
        // It ended before the App library was loaded: nothing of it ran.
        QVERIFY2(output.contains(QLatin1String("first-frame-ms:")), qPrintable(output));

        QImage frame(shot);
        QVERIFY(!frame.isNull());
        frame = frame.convertToFormat(QImage::Format_ARGB32);
        const QColor background = QColor::fromRgba(kStartupBackgroundRgba);
        const QColor text = QColor::fromRgba(kStartupTextRgba);
        // The background everywhere but the middle band.
        for (const QPoint at : { QPoint(2, 2), QPoint(frame.width() - 3, 2), QPoint(2, frame.height() - 3),
                                 QPoint(frame.width() - 3, frame.height() - 3), QPoint(frame.width() / 2, 10),
                                 QPoint(frame.width() / 2, frame.height() - 10) })
            QCOMPARE(frame.pixelColor(at), background);
        // The name: text-coloured pixels across the middle of the window.
        int written = 0;
        int left = frame.width();
        int right = 0;
        const int band = frame.height() / 10;
        for (int y = frame.height() / 2 - band; y < frame.height() / 2 + band; ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.pixelColor(x, y) == text) {
                    ++written;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(written > 200, qPrintable(QString::number(written)));
        // Centred, and as wide as a word.
        QVERIFY(right - left > 100);
        QVERIFY(qAbs((left + right) / 2 - frame.width() / 2) < frame.width() / 20);
    }
};

WL_TEST_GUILESS_MAIN(TstFirstFrame)
#include "tst_first_frame.moc"
