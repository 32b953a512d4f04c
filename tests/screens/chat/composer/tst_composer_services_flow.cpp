// The composer's services in the real window against a private InspIRCd, with
// a second person on a plain client in the channel and a local HTTPS server
// standing in for the translation and media web services: a message scheduled
// in "Programar mensaje" goes out once at its time, "/t" sends the English
// the translation service gave, and a dropped image posts the address the
// media host stored it under. The steps run in order on one session.
// Scheduled messages run on a clock the test moves: the others run with the
// scheduled message a millisecond short of its time, and the last step moves
// the clock onto it.

#include "../../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "manual_time_source.h"
#include "screens/chat/composer/scheduled_message_dialogs.h"
#include "services/translation_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");

const QString kScheduledText = QStringLiteral("recordatorio programado a tiempo");
const QString kMarkerText = QStringLiteral("esto va después");
const QString kSpanish = QStringLiteral("hola");
const QString kEnglish = QStringLiteral("hello there");

const QString kAccount = QStringLiteral("orbelnet");
const QString kPreset = QStringLiteral("sin_firma");
const QString kImagePath = QStringLiteral("/v1_1/orbelnet/image/upload");
const QString kStoredAddress = QStringLiteral("https://media.example/orbelnet/image/upload/v1/hola.png");
const QByteArray kPng("\x89PNG\r\n\x1a\nimagen de prueba", 24);

// How long the clock runs on after the message went out: several of the
// service's retry ticks, and the minute after its own.
constexpr qint64 kAfterwardsMs = 2 * 60'000;

} // namespace

class TstComposerServicesFlow : public QObject {
    Q_OBJECT

    // The scheduling clock: it starts at the real time and moves only when
    // told. Declared first, so it outlives the window.
    ManualTimeSource _clock { QDateTime::currentMSecsSinceEpoch() };
    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    std::unique_ptr<FakeHttpServer> _web;
    QTemporaryDir _files;
    // When the scheduled message is due (ms since the epoch) and the peer's
    // line count when it was scheduled.
    qint64 _scheduledAt = 0;
    int _scheduledFrom = 0;

    bool isOwnPrivmsg(const QString& line, const QString& text) const
    {
        return RawLineClient::isFrom(line, kNick, QStringLiteral("PRIVMSG"))
            && line.section(QLatin1Char(' '), 2, 2).compare(kChannel, Qt::CaseInsensitive) == 0
            && RawLineClient::trailing(line) == text;
    }

    int waitForOwnLine(const QString& text, int from, int timeoutMs = WindowFixture::kDefaultWaitMs)
    {
        return _peer->waitForLine([&](const QString& line) { return isOwnPrivmsg(line, text); }, timeoutMs, from);
    }

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    QString webRequests() const
    {
        QStringList out;
        for (const FakeHttpServer::Request& r : _web->requests())
            out << QString::fromLatin1(r.method) + u' ' + r.path + u'?' + r.rawQuery;
        return out.join(QLatin1Char('\n'));
    }

    QString snackText() const
    {
        const QObject* snack = _w->find(QStringLiteral("chatSnack"));
        return snack ? snack->property("text").toString() : QString();
    }

    // A row of the composer's attachment menu, opened from its button.
    void chooseAttachment(const QString& row)
    {
        QVERIFY(_w->click(QStringLiteral("composerAttachButton")));
        QVERIFY(_w->waitShown(QStringLiteral("composerAttachmentMenu")));
        QVERIFY(_w->waitShown(row));
        QVERIFY(_w->click(row));
    }

    // Sends `text` from the composer as a person does: typed, then Enter.
    bool sendFromComposer(const QString& text)
    {
        if (!_w->typeText(QStringLiteral("chatComposerInput"), text))
            return false;
        _w->pressKey(Qt::Key_Return);
        return true;
    }

    // Drops `file` on the middle of the chat as a file manager does.
    bool dropFile(const QUrl& file)
    {
        QQuickItem* area = _w->item(QStringLiteral("mediaDropArea"));
        if (!area)
            return false;
        const QPoint at = area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        QMimeData data;
        data.setUrls({ file });
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_w->view(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_w->view(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(_w->view(), &drop);
        return drop.isAccepted();
    }

    static FakeHttpServer::Response translate(const FakeHttpServer::Request& r)
    {
        if (r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) != kSpanish
            || r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded) != QLatin1String("es|en"))
            return FakeHttpServer::Response::json(R"({"responseData":{"translatedText":null}})", 400);
        return FakeHttpServer::Response::json(
            QJsonDocument(QJsonObject { { QStringLiteral("responseData"), QJsonObject { { QStringLiteral("translatedText"), kEnglish } } },
                                        { QStringLiteral("responseStatus"), 200 } })
                .toJson(QJsonDocument::Compact));
    }

    // The host stores the image only when the form carries it and the
    // preset, as an unsigned upload must.
    static FakeHttpServer::Response upload(const FakeHttpServer::Request& r)
    {
        QByteArray file;
        QByteArray preset;
        for (const FakeHttpServer::MultipartPart& part : r.multipart()) {
            if (part.name == QLatin1String("file"))
                file = part.data;
            else if (part.name == QLatin1String("upload_preset"))
                preset = part.data;
        }
        if (file != kPng || preset != kPreset.toUtf8())
            return FakeHttpServer::Response::json(R"({"error":{"message":"Upload preset must be specified"}})", 400);
        return FakeHttpServer::Response::json(
            QJsonDocument(QJsonObject { { QStringLiteral("secure_url"), kStoredAddress } }).toJson(QJsonDocument::Compact));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_files.isValid());
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);

        // The translation API and the media host are this server; every
        // other web host stays unreachable.
        _web = std::make_unique<FakeHttpServer>();
        QVERIFY2(_web->listen(FakeHttpServer::Mode::Https), qPrintable(_web->errorString()));
        _web->route("GET", TranslationService::kPath, &TstComposerServicesFlow::translate);
        _web->route("POST", kImagePath, &TstComposerServicesFlow::upload);
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("hosts/translation"), _web->baseUrl()));
        QVERIFY(settings.set(QStringLiteral("upload/api_host"), _web->baseUrl()));
        QVERIFY(settings.set(QStringLiteral("upload/account"), kAccount));
        QVERIFY(settings.set(QStringLiteral("upload/preset"), kPreset));
        DeploymentSettings::setInstance(settings);

        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        _w->setSchedulingClock(_clock);
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
        _web.reset();
    }

    // The composer's text scheduled in "Programar mensaje" for the start of
    // the next minute, picked on the calendar and the clock.
    void scheduleInTheDialog()
    {
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), kScheduledText));
        chooseAttachment(QStringLiteral("composerAttach_schedule"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_w->waitShown(QStringLiteral("scheduleMessageDialog")));
        QVERIFY(_w->showsText(QStringLiteral("scheduleMessageField"), kScheduledText));

        // The scheduling clock stands still while the dialog is filled in.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
        const QDateTime dueAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(60);

        // The dialog opens an hour ahead, which may be another day.
        if (!_w->showsText(QStringLiteral("scheduleDateButton"), dueAt.toString(QStringLiteral("dd/MM/yyyy")))) {
            QVERIFY(_w->click(QStringLiteral("scheduleDateButton")));
            QVERIFY(_w->waitShown(QStringLiteral("scheduleDatePicker")));
            QVERIFY(_w->click(QStringLiteral("datePickerDay_") + QString::number(scheduling::dayKey(dueAt.date()))));
            QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("scheduleDatePicker")); }));
        }

        QVERIFY(_w->click(QStringLiteral("scheduleTimeButton")));
        QVERIFY(_w->waitShown(QStringLiteral("scheduleTimePicker")));
        // The wheels turned to the hour and minute (a person spins them).
        QVERIFY(_w->find(QStringLiteral("timePickerHours"))->setProperty("currentIndex", dueAt.time().hour()));
        QVERIFY(_w->find(QStringLiteral("timePickerMinutes"))->setProperty("currentIndex", dueAt.time().minute()));
        QVERIFY(_w->click(QStringLiteral("timePickerAccept")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("scheduleTimePicker")); }));
        QVERIFY(_w->showsText(QStringLiteral("scheduleTimeButton"), dueAt.toString(QStringLiteral("HH:mm"))));
        QVERIFY(_w->showsText(QStringLiteral("scheduleDateButton"), dueAt.toString(QStringLiteral("dd/MM/yyyy"))));

        _scheduledFrom = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("scheduleSubmit")));
        QVERIFY2(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("scheduleMessageDialog")); }),
                 qPrintable(_w->find(QStringLiteral("scheduleError"))->property("text").toString()));
        _scheduledAt = dueAt.toMSecsSinceEpoch();
        QVERIFY2(WindowFixture::waitFor([&] { return snackText().startsWith(scheduling::kScheduledPrefix); }),
                 qPrintable(snackText()));
        QCOMPARE(_w->find(QStringLiteral("chatComposerInput"))->property("text").toString(), QString());

        // Up to a millisecond before its time: nothing may go out yet. The
        // next steps' lines follow any it sent on the same connection, so
        // their arrival shows it was not sent early.
        _clock.advance(_scheduledAt - 1 - _clock.nowMs());
    }

    // "/t hola": the translation service's English is what the second
    // person reads.
    void translateAndSend()
    {
        const int from = _peer->mark();
        QVERIFY(sendFromComposer(QStringLiteral("/t ") + kSpanish));
        QVERIFY2(waitForOwnLine(kEnglish, from) >= 0, qPrintable(peerLines() + u'\n' + webRequests()));
    }

    // An image dropped on the chat is uploaded; the second person reads the
    // address the host stored it under.
    void droppedImagePostsItsAddress()
    {
        QFile png(_files.filePath(QStringLiteral("hola.png")));
        QVERIFY(png.open(QIODevice::WriteOnly) && png.write(kPng) == kPng.size());
        png.close();

        const int from = _peer->mark();
        QVERIFY(dropFile(QUrl::fromLocalFile(png.fileName())));
        QVERIFY2(waitForOwnLine(kStoredAddress, from) >= 0, qPrintable(peerLines() + u'\n' + webRequests()));
    }

    // The scheduled message reaches the second person once, not before its
    // time; afterwards nothing is left scheduled, and a later line arrives
    // with no second copy before it.
    void scheduledMessageArrivesOnce()
    {
        QVERIFY(_scheduledAt > 0);
        QCOMPARE(_clock.nowMs(), _scheduledAt - 1);
        // Not before its time: the earlier steps' lines, sent a millisecond
        // short of it, came with no copy ahead of them.
        QVERIFY2(waitForOwnLine(kScheduledText, _scheduledFrom, 0) < 0, qPrintable(peerLines()));

        _clock.advance(1);
        const int first = waitForOwnLine(kScheduledText, _scheduledFrom);
        QVERIFY2(first >= 0, qPrintable(peerLines()));
        // The clock runs on: no timer of the service sends it again.
        _clock.advance(kAfterwardsMs);

        chooseAttachment(QStringLiteral("composerAttach_view_scheduled"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_w->waitShown(QStringLiteral("scheduledMessagesDialog")));
        QVERIFY(_w->isShown(QStringLiteral("scheduledEmpty")));
        QVERIFY(_w->click(QStringLiteral("scheduledClose")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("scheduledMessagesDialog")); }));

        const int from = _peer->mark();
        QVERIFY(sendFromComposer(kMarkerText));
        const int marker = waitForOwnLine(kMarkerText, from);
        QVERIFY2(marker >= 0, qPrintable(peerLines()));
        QCOMPARE(waitForOwnLine(kScheduledText, first + 1, 0), -1);
    }
};

WL_TEST_MAIN(TstComposerServicesFlow)
#include "tst_composer_services_flow.moc"
