// The share dialog's QR code decodes, with a real reader, to exactly the
// address the dialog shows; the remote support dialog only asks the URL
// launcher to open the service's support page, and says so when it cannot.

#include "config/deployment_settings.h"
#include "recording_url_launcher.h"
#include "screens/settings/share/qr_code_view.h"
#include "screens/settings/share/share_app_state.h"
#include "screens/support/remote_support_state.h"
#include "test_main.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

class TstShareAndSupport : public QObject {
    Q_OBJECT

private slots:
    // Level L and the smallest version that holds the address's bytes;
    // what is drawn reads back as the same text.
    void qrCode_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("modules");
        QTest::newRow("the deployment's web chat") << deployment().webChatOrigin() << 25;
        QTest::newRow("short") << "https://a.es" << 21;
        QTest::newRow("query and letters beyond ASCII") << "https://chat.example.net/sala?x=1&y=ñandú" << 29;
        QTest::newRow("long") << "https://chat.example.net/" + QString(275, u'a') << 61;
    }
    void qrCode()
    {
        QFETCH(QString, address);
        QFETCH(int, modules);
        QCOMPARE(encodeQr(address).size, modules);

        QrCodeView view;
        view.setText(address);
        QVERIFY(view.valid());
        view.setSize(QSizeF(220, 220));
        QImage image(244, 244, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(12, 12);
            view.paint(&painter);
        }
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (package zbar-tools) is missing: the QR code cannot be read back");
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(image.save(png));
        QCOMPARE(decodeQr(png), address);
    }

    void emptyTextDrawsNothing()
    {
        QrCodeView view;
        view.setText(QString());
        QVERIFY(!view.valid());
        view.setSize(QSizeF(220, 220));
        QImage image(220, 220, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(&painter);
        painter.end();
        QCOMPARE(image.pixelColor(110, 110).alpha(), 0);
    }

    void shareShowsTheWebChatAddress()
    {
        QCOMPARE(ShareAppState().address(), deployment().webChatOrigin());
    }

    // "Abrir Chrome Remote Desktop - Soporte": the launcher is asked for
    // the support page; a refusal becomes "No se pudo abrir: " and the
    // page's address, for 3 s.
    void supportPage_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("opened") << false;
        QTest::newRow("refused") << true;
    }
    void supportPage()
    {
        QFETCH(bool, refused);
        RecordingUrlLauncher launcher;
        RemoteSupportState support;
        const QString page = deployment().remoteSupportPageUrl();
        QCOMPARE(page, QStringLiteral("https://remotedesktop.google.com/support"));
        if (refused)
            launcher.refused.insert(page);
        QSignalSpy snacks(&support, &RemoteSupportState::snackBarRequested);
        support.openSupportPage();
        QCOMPARE(launcher.asked, QList<QUrl> { QUrl(page) });
        QCOMPARE(launcher.opened, refused ? QList<QUrl> {} : QList<QUrl> { QUrl(page) });
        QCOMPARE(snacks.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("No se pudo abrir: ") + page);
            QCOMPARE(snacks.first().at(1).toInt(), 3000);
        }
    }
};

WL_TEST_MAIN(TstShareAndSupport)
#include "tst_share_and_support.moc"
