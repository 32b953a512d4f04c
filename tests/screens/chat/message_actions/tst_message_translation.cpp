// Translations on the chat screen against a local HTTPS translation API on a
// manual clock: the translate dialog opened on a row, and the rows'
// translation lines (which rows get one, one request per text, requests of
// rows that left the screen, a host that never answers).

#include "../chat_fixture.h"
#include "fake_http_server.h"
#include "test_ca.h"
#include "test_main.h"

#include "models/irc_message.h"
#include "providers/composer_preference_providers.h"
#include "screens/chat/message_actions/message_translation.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "services/translation_service.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

using R = FakeHttpServer::Response;

struct TranslationScreen : ChatFixture {
    FakeHttpServer http;
    // What "/get" answers: by the asked text, else `answer`.
    QHash<QString, R> answers;
    R answer = R::json(R"({"responseData":{"translatedText":"buenos días"}})");

    ~TranslationScreen() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // Connected as ana in #sala with #sala on screen, the translation host
    // the local API; `enabled`: automatic translation on in #sala.
    bool ready(bool enabled = true)
    {
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https) || !connect())
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        http.route("GET", QStringLiteral("/get"), [this](const FakeHttpServer::Request& r) {
            return answers.value(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), answer);
        });
        line(QStringLiteral(":ana!a@h JOIN #sala"));
        setCurrent(QStringLiteral("#sala"));
        if (enabled)
            scope->read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#Sala"), true);
        screen();
        return engine().isChannelJoined(QStringLiteral("#sala"));
    }

    MessageListRows& rows() { return *screen().messageArea()->rows(); }
    TranslateMessageDialogState& dialog() { return *screen().translateDialog(); }
    TranslationService& service() { return scope->read(translationServiceProvider); }

    // A line from `nick` in #sala (the newest row is row 0).
    void say(const QString& nick, const QString& text)
    {
        line(QStringLiteral(":%1!u@h PRIVMSG #sala :%2").arg(nick, text));
    }
    // The row showing `text`; -1 when none does.
    int rowOf(const QString& text)
    {
        for (int row = 0; row < rows().rowCount(); ++row)
            if (rows().messageAtRow(row)->message() == text)
                return row;
        return -1;
    }
    message_rows::RowTranslation lineAt(int row)
    {
        return rows().data(rows().index(row), MessageListRows::TranslationLineRole).value<message_rows::RowTranslation>();
    }
    QString lineTextOf(const QString& text) { return lineAt(rowOf(text)).text; }
    // The texts the API was asked for, in order.
    QStringList asked() const
    {
        QStringList texts;
        for (const FakeHttpServer::Request& r : http.requests())
            texts << r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        return texts;
    }
};

// A service whose Spanish answer is a failure, or a throw.
class FailingService final : public TranslationService {
public:
    bool throws = false;
    void translateToSpanish(const QString&, Result, Failure failed) override
    {
        if (throws)
            throw std::runtime_error("roto");
        if (failed)
            failed(AsyncError::state(QStringLiteral("roto")));
    }
};

} // namespace

class TstMessageTranslation : public QObject {
    Q_OBJECT

private slots:
    void whichMessagesGetALine_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("action");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("another user in a channel") << "beto"
                                                   << "#sala"
                                                   << "good morning" << false << false << true;
        QTest::newRow("three characters after trimming") << "beto"
                                                         << "#sala"
                                                         << "  abc  " << false << false << true;
        QTest::newRow("two characters after trimming") << "beto"
                                                       << "#sala"
                                                       << "  ab  " << false << false << false;
        QTest::newRow("own message") << "ana"
                                     << "#sala"
                                     << "good morning" << false << false << false;
        QTest::newRow("own nick in other letter case is another user")
            << "Ana"
            << "#sala"
            << "good morning" << false << false << true;
        QTest::newRow("private conversation") << "beto"
                                              << "beto"
                                              << "good morning" << false << false << false;
        QTest::newRow("action") << "beto"
                                << "#sala"
                                << "waves hello" << true << false << false;
        QTest::newRow("system line") << "beto"
                                     << "#sala"
                                     << "beto joined" << false << true << false;
        QTest::newRow("robot command with a dot") << "beto"
                                                  << "#sala"
                                                  << " .weather" << false << false << false;
        QTest::newRow("robot command with a bang") << "beto"
                                                   << "#sala"
                                                   << "!play song" << false << false << false;
    }
    void whichMessagesGetALine()
    {
        QFETCH(QString, nick);
        QFETCH(QString, conversation);
        QFETCH(QString, text);
        QFETCH(bool, action);
        QFETCH(bool, system);
        QFETCH(bool, wanted);
        const IRCMessage message(nick, conversation, text, 1000, { .isSystem = system, .isAction = action });
        QCOMPARE(message_translation::wantsLine(message, QStringLiteral("ana")), wanted);
    }

    // The dialog on a row: the waiting dialog at once, then the original over
    // the translation or "(No se pudo traducir)"; a short text asks nothing.
    void dialogShowsTheTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<R>("response");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<int>("requests");
        QTest::newRow("translated") << "good morning" << R::json(R"({"responseData":{"translatedText":" buenos días "}})")
                                    << "buenos días" << true << 1;
        QTest::newRow("answer unchanged") << "good morning"
                                          << R::json(R"({"responseData":{"translatedText":"Good Morning"}})")
                                          << "(No se pudo traducir)" << false << 1;
        QTest::newRow("server error") << "good morning" << R::json("{}", 500) << "(No se pudo traducir)" << false << 1;
        QTest::newRow("no translation in the answer") << "good morning" << R::json(R"({"responseData":{}})")
                                                      << "(No se pudo traducir)" << false << 1;
        QTest::newRow("too short to ask") << "ok" << R::json(R"({"responseData":{"translatedText":"vale"}})")
                                          << "(No se pudo traducir)" << false << 0;
    }
    void dialogShowsTheTranslation()
    {
        QFETCH(QString, text);
        QFETCH(R, response);
        QFETCH(QString, shown);
        QFETCH(bool, translated);
        QFETCH(int, requests);
        TranslationScreen f;
        QVERIFY(f.ready());
        f.answer = response;
        f.say(QStringLiteral("beto"), text);
        f.say(QStringLiteral("carla"), QStringLiteral("otra cosa"));
        TranslateMessageDialogState& dialog = f.dialog();
        QSignalSpy waiting(&dialog, &TranslateMessageDialogState::waitingRequested);
        QSignalSpy result(&dialog, &TranslateMessageDialogState::resultRequested);
        QSignalSpy snacks(&f.screen(), &ChatScreenState::snackBarRequested);

        f.screen().showTranslateMessageDialog(f.rowOf(text));
        QCOMPARE(waiting.count(), 1);
        QCOMPARE(dialog.original(), text);
        QTRY_COMPARE(result.count(), 1);
        QCOMPARE(dialog.phase(), QStringLiteral("done"));
        QCOMPARE(dialog.translation(), shown);
        QCOMPARE(dialog.translated(), translated);
        QCOMPARE(f.http.requests().size(), requests);
        QCOMPARE(snacks.count(), 0);
        dialog.close();
        QCOMPARE(dialog.phase(), QString());
    }

    // A row out of range opens nothing.
    void dialogOnNoRowOpensNothing()
    {
        TranslationScreen f;
        QVERIFY(f.ready());
        QSignalSpy waiting(f.screen().translateDialog(), &TranslateMessageDialogState::waitingRequested);
        f.screen().showTranslateMessageDialog(0);
        f.screen().showTranslateMessageDialog(-1);
        QCOMPARE(waiting.count(), 0);
    }

    // A failure of the service closes the waiting dialog and says so for 4 s.
    void dialogFailureSaysSo_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("failure reported") << false;
        QTest::newRow("exception") << true;
    }
    void dialogFailureSaysSo()
    {
        QFETCH(bool, throws);
        FailingService service;
        service.throws = throws;
        TranslateMessageDialogState dialog;
        QSignalSpy closed(&dialog, &TranslateMessageDialogState::closeRequested);
        QSignalSpy result(&dialog, &TranslateMessageDialogState::resultRequested);
        QSignalSpy snacks(&dialog, &TranslateMessageDialogState::snackBarRequested);
        dialog.open(QStringLiteral("good morning"), service);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(result.count(), 0);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Error al traducir"));
        QCOMPARE(snacks.at(0).at(1).toInt(), 4000);
        QCOMPARE(dialog.phase(), QString());
    }

    // An answer after the dialog or the whole screen closed shows nothing.
    void lateAnswerShowsNothing_data()
    {
        QTest::addColumn<bool>("screenClosed");
        QTest::newRow("dialog closed") << false;
        QTest::newRow("screen closed") << true;
    }
    void lateAnswerShowsNothing()
    {
        QFETCH(bool, screenClosed);
        TranslationScreen f;
        QVERIFY(f.ready());
        f.answer.delayMs = 200;
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        QSignalSpy result(f.screen().translateDialog(), &TranslateMessageDialogState::resultRequested);
        QSignalSpy snacks(&f.screen(), &ChatScreenState::snackBarRequested);
        f.screen().showTranslateMessageDialog(0);
        QVERIFY(f.http.waitForRequests(1));
        if (screenClosed)
            f.chat.reset();
        else
            f.chat->translateDialog()->close();
        // The answer has come when the service remembers it.
        QTRY_COMPARE(f.service().cacheSize(), 1);
        QCOMPARE(result.count(), 0);
        QCOMPARE(snacks.count(), 0);
        if (!screenClosed)
            QCOMPARE(f.chat->translateDialog()->phase(), QString());
    }

    // A host that never answers: the dialog waits without holding the event
    // loop, and the service's time-out gives "(No se pudo traducir)".
    void hangingHostDoesNotFreeze()
    {
        TranslationScreen f;
        QVERIFY(f.ready());
        f.answer.delayMs = 600'000;
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        QSignalSpy result(f.screen().translateDialog(), &TranslateMessageDialogState::resultRequested);
        f.screen().showTranslateMessageDialog(0);
        QCOMPARE(f.dialog().phase(), QStringLiteral("waiting"));
        QVERIFY(f.http.waitForRequests(1));
        // The screen goes on meanwhile: a line arrives and is drawn.
        f.say(QStringLiteral("carla"), QStringLiteral("hola"));
        QCOMPARE(f.rows().messageAtRow(0)->message(), QStringLiteral("hola"));
        QCOMPARE(result.count(), 0);
        f.clock.advance(TranslationService::kRequestTimeoutMs);
        QTRY_COMPARE(result.count(), 1);
        QCOMPARE(f.dialog().translation(), QStringLiteral("(No se pudo traducir)"));
    }

    // The line only where automatic translation is on; it shows once the
    // answer came, the row told by dataChanged.
    void lineOnlyInAnEnabledChannel_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("not enabled") << false;
    }
    void lineOnlyInAnEnabledChannel()
    {
        QFETCH(bool, enabled);
        TranslationScreen f;
        QVERIFY(f.ready(enabled));
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        QCOMPARE(f.lineAt(0).ask, enabled);
        QSignalSpy changed(&f.rows(), &QAbstractItemModel::dataChanged);
        QObject requester;
        f.rows().requestTranslationLine(0, &requester);
        // Asked after the frame, not during it.
        QCOMPARE(f.scope->read(translationCacheProvider).isInFlight(QStringLiteral("good morning")), false);
        f.clock.fireDue();
        if (!enabled) {
            QVERIFY(f.lineAt(0) == message_rows::RowTranslation {});
            QVERIFY(!f.scope->read(translationCacheProvider).isInFlight(QStringLiteral("good morning")));
            QCOMPARE(f.http.requests().size(), 0);
            return;
        }
        QTRY_COMPARE(f.lineTextOf(QStringLiteral("good morning")), QStringLiteral("[Traducido de beto]: buenos días"));
        const bool told = std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& args) {
            return args.at(0).toModelIndex().row() == 0
                && args.at(2).value<QList<int>>().contains(MessageListRows::TranslationLineRole);
        });
        QVERIFY(told);
        QCOMPARE(f.asked(), QStringList({ "good morning" }));
    }

    // Switching automatic translation on redraws the rows' lines.
    void switchingOnRedrawsTheLines()
    {
        TranslationScreen f;
        QVERIFY(f.ready(false));
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        QSignalSpy changed(&f.rows(), &QAbstractItemModel::dataChanged);
        f.scope->read(translationEnabledChannelsProvider).toggle(QStringLiteral("#sala"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(MessageListRows::TranslationLineRole));
        QVERIFY(f.lineAt(0).ask);
    }

    // Two rows with one text (trimmed) make one request and both show it,
    // each with its own sender.
    void twoRowsOneTextOneRequest()
    {
        TranslationScreen f;
        QVERIFY(f.ready());
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        f.say(QStringLiteral("carla"), QStringLiteral("  good morning "));
        QObject first;
        QObject second;
        f.rows().requestTranslationLine(0, &first);
        f.rows().requestTranslationLine(1, &second);
        f.clock.fireDue();
        QTRY_COMPARE(f.lineAt(1).text, QStringLiteral("[Traducido de beto]: buenos días"));
        QCOMPARE(f.lineAt(0).text, QStringLiteral("[Traducido de carla]: buenos días"));
        // Asked again (a row drawn anew): the cache answers.
        QObject third;
        f.rows().requestTranslationLine(0, &third);
        f.clock.advance(TranslationService::kMinRequestSpacingMs);
        QCOMPARE(f.asked(), QStringList({ "good morning" }));
    }

    // Rows that left the screen while their request waited for its turn: the
    // request never leaves unless another row on screen still wants its text,
    // and the turn passes on without waiting.
    void droppedRowsRequestNeverLeaves_data()
    {
        QTest::addColumn<QList<int>>("gone");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("all on screen") << QList<int>() << QStringList({ "first text", "second text", "third text" });
        QTest::newRow("one of two rows of a text gone")
            << QList<int>({ 1 }) << QStringList({ "first text", "second text", "third text" });
        QTest::newRow("both rows of a text gone") << QList<int>({ 1, 2 }) << QStringList({ "first text", "third text" });
        QTest::newRow("every waiting row gone") << QList<int>({ 1, 2, 3 }) << QStringList({ "first text" });
    }
    void droppedRowsRequestNeverLeaves()
    {
        QFETCH(QList<int>, gone);
        QFETCH(QStringList, sent);
        TranslationScreen f;
        QVERIFY(f.ready());
        const QStringList texts = { "first text", "second text", "second text", "third text" };
        for (const QString& text : texts)
            f.say(QStringLiteral("beto"), text);
        // Requests in the order of `texts` (the newest row is row 0).
        std::vector<std::unique_ptr<QObject>> requesters;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            requesters.push_back(std::make_unique<QObject>());
            f.rows().requestTranslationLine(int(texts.size() - 1 - i), requesters.back().get());
        }
        f.clock.fireDue();
        QVERIFY(f.http.waitForRequests(1));
        for (int i : gone)
            requesters[std::size_t(i)].reset();
        // One request a turn: the dropped ones take none.
        for (int turn = 0; turn < 4; ++turn) {
            f.clock.advance(TranslationService::kMinRequestSpacingMs);
            QVERIFY(f.http.waitForRequests(std::min(turn + 2, int(sent.size()))));
        }
        QTRY_VERIFY(!f.scope->read(translationCacheProvider).isInFlight(QStringLiteral("third text")));
        QCOMPARE(f.asked(), sent);
        // A dropped text is asked anew when a row shows it again.
        if (!sent.contains(QStringLiteral("second text"))) {
            QVERIFY(!f.scope->read(translationCacheProvider).isInFlight(QStringLiteral("second text")));
            QObject again;
            f.rows().requestTranslationLine(f.rowOf(QStringLiteral("second text")), &again);
            f.clock.fireDue();
            f.clock.advance(TranslationService::kMinRequestSpacingMs);
            QVERIFY(f.http.waitForRequests(int(sent.size()) + 1));
            QCOMPARE(f.asked().constLast(), QStringLiteral("second text"));
        }
    }

    // A row gone before its frame ends asks nothing at all.
    void rowGoneBeforeItsFrameAsksNothing()
    {
        TranslationScreen f;
        QVERIFY(f.ready());
        f.say(QStringLiteral("beto"), QStringLiteral("good morning"));
        auto requester = std::make_unique<QObject>();
        f.rows().requestTranslationLine(0, requester.get());
        requester.reset();
        f.clock.fireDue();
        QVERIFY(!f.scope->read(translationCacheProvider).isInFlight(QStringLiteral("good morning")));
        QCOMPARE(f.http.requests().size(), 0);
    }
};

WL_TEST_MAIN(TstMessageTranslation)
#include "tst_message_translation.moc"
