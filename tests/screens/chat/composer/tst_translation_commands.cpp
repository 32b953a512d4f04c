// The composer's translation words against a scripted IRC server and a local
// HTTPS translation API: what is switched, shown, sent and told.

#include "../chat_fixture.h"
#include "fake_http_server.h"
#include "test_ca.h"
#include "test_main.h"

#include "providers/composer_preference_providers.h"
#include "screens/chat/composer/composer_commands.h"
#include "screens/chat/composer/translation_commands.h"
#include "services/translation_service.h"

#include <QTest>

namespace {

// Types slash commands into the composer and checks what comes back as toasts, status maps and IRC
// lines. The fixture owns the local HTTPS server and the composer, and its signal handlers append
// everything emitted to lists that the tests read. A test that needs the network calls ready()
// first, then sets the current chat and calls handleCommand(). Translations arrive later through
// the event loop, so those tests poll for a toast before they look at the wire.
struct TranslationFixture : ChatFixture {
    FakeHttpServer http;
    std::unique_ptr<ComposerCommands> composer;
    QStringList toasts;
    QList<int> toastMs;
    QList<QVariantMap> statuses;
    // Body and status of the next HTTP answer. The route handler reads both when a request comes
    // in, so a test may change them after ready() and still before the command.
    QByteArray answer = R"({"responseData":{"translatedText":"hello world"}})";
    int status = 200;

    // Connects the signals before any command is run, so toasts emitted inside handleCommand() are
    // caught too. The handlers capture this, which ties them to the fixture's address: it must
    // stay where it was built.
    TranslationFixture()
    {
        composer = std::make_unique<ComposerCommands>(*scope);
        // Text and duration are appended together, so the same index in toasts and toastMs belongs
        // to one toast.
        QObject::connect(composer.get(), &ComposerCommands::toastRequested, [this](const QString& t, int ms) {
            toasts << t;
            toastMs << ms;
        });
        // A titled toast is flattened into one string, title, line break, text, and joins the same
        // list as the plain ones. A test result is therefore compared as "[Test] Traducido:\nhello
        // world".
        QObject::connect(&composer->translation(), &TranslationCommands::titledToastRequested,
                         [this](const QString& title, const QString& t, int ms) {
                             toasts << title + u'\n' + t;
                             toastMs << ms;
                         });
        QObject::connect(&composer->translation(), &TranslationCommands::traductorStatusRequested,
                         [this](const QVariantMap& s) { statuses << s; });
    }
    // The lists are declared after the composer and would be destroyed before it, so the composer
    // goes first while its handlers still have somewhere to write. The settings are process-wide
    // and are put back to defaults, or the next test would inherit the address of a server that is
    // gone.
    ~TranslationFixture()
    {
        composer.reset();
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // Connected as ana in #sala, the translation host the local API.
    bool ready()
    {
        // The order counts: the server must be listening before baseUrl() is used below, and the
        // connection must exist before the JOIN line is fed in. The first failing step ends the
        // chain and the caller's QVERIFY reports it.
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https) || !connect())
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        http.route("GET", QStringLiteral("/get"),
                   [this](const FakeHttpServer::Request&) { return FakeHttpServer::Response::json(answer, status); });
        // Plays the server's confirmation of the join, without which the engine refuses channel
        // messages. The wire is cleared afterwards so that later checks see just what the commands
        // sent.
        line(QStringLiteral(":ana!u@h JOIN #sala"));
        clearWire();
        return engine().isChannelJoined(QStringLiteral("#sala"));
    }

    QStringList enabled() const
    {
        // Sorted, so comparisons do not depend on the order in which the container hands out its
        // values.
        QStringList names(scope->read(translationEnabledChannelsProvider).state().values());
        names.sort();
        return names;
    }
};

} // namespace

// Each slot with a _data partner runs once per row, with a new fixture every time, so no switch or
// cached translation passes from one row to the next.
class TstTranslationCommands : public QObject {
    Q_OBJECT

private slots:
    // A row types its inputs in order and gives the channels enabled at the end and the last
    // toast. The toast keeps the channel as it is written in the current chat, #Sala, while the
    // enabled set holds it in lower case, #sala.
    void traducir_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("toast");
        const QString on = QStringLiteral("[Traductor] Traducción automática ACTIVADA en #Sala");
        const QString off = QStringLiteral("[Traductor] Traducción automática DESACTIVADA en #Sala");
        const QStringList sala { QStringLiteral("#sala") };
        QTest::newRow("toggle on") << "#Sala" << QStringList { "/traducir" } << sala << on;
        QTest::newRow("toggle twice") << "#Sala" << QStringList { "/traducir", "/traducir" } << QStringList {} << off;
        QTest::newRow("si") << "#Sala" << QStringList { "/traducir si" } << sala << on;
        QTest::newRow("1") << "#Sala" << QStringList { "/traducir 1" } << sala << on;
        // An explicit word sets the state instead of flipping it, so repeating it changes nothing,
        // unlike the bare command two rows of which cancel out. Case does not matter.
        QTest::newRow("ON twice stays on") << "#Sala" << QStringList { "/traducir ON", "/traducir on" } << sala << on;
        QTest::newRow("NO") << "#Sala" << QStringList { "/traducir on", "/traducir NO" } << QStringList {} << off;
        QTest::newRow("0") << "#Sala" << QStringList { "/traducir on", "/traducir 0" } << QStringList {} << off;
        // An unknown word must not fall back to toggling: the set stays empty and the usage text
        // is shown.
        QTest::newRow("maybe") << "#Sala" << QStringList { "/traducir maybe" } << QStringList {}
                               << TranslationCommands::kTraducirUsageText;
        QTest::newRow("private") << "bob" << QStringList { "/traducir on" } << QStringList {}
                                 << TranslationCommands::kChannelOnlyText;
        QTest::newRow("nowhere") << "" << QStringList { "/traducir" } << QStringList {}
                                 << TranslationCommands::kChannelOnlyText;
    }
    // Runs without ready(), because switching a channel is local state and needs neither server.
    void traducir()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, enabled);
        QFETCH(QString, toast);
        TranslationFixture f;
        // An empty string in the table stands for no open chat at all, which is a different case
        // from a chat with a name.
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional(current));
        for (const QString& input : inputs)
            f.composer->handleCommand(input);
        QCOMPARE(f.enabled(), enabled);
        // Rows that prepare the state with a first command raise two toasts, so the last one is
        // compared.
        QCOMPARE(f.toasts.last(), toast);
        QCOMPARE(f.toastMs.last(), 2000);
    }

    // One long sequence on purpose: the status is read before anything happens, after one
    // translation and after clearing, and each reading depends on the steps before it.
    void tradstatusAndTradeclear()
    {
        TranslationFixture f;
        QVERIFY(f.ready());
        f.setCurrent(QStringLiteral("#Sala"));
        f.composer->handleCommand(QStringLiteral("/tradstatus"));
        QCOMPARE(f.statuses.last().value("channels").toList(), QVariantList {});

        f.composer->handleCommand(QStringLiteral("/traducir on"));
        // The command acts on the current chat, so the second channel is enabled through the
        // provider. It is added last and with a capital, yet must be listed first and in lower
        // case.
        f.scope->read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#Otra"), true);
        f.composer->handleCommand(QStringLiteral("/tradtest good morning"));
        // The last toast is still the one from /traducir here, so the poll goes on until the HTTP
        // answer has been handled.
        QTRY_COMPARE(f.toasts.last(), QStringLiteral("[Test] Traducido:\nhello world"));
        QCOMPARE(f.toastMs.last(), TranslationCommands::kTestResultToastMs);
        QCOMPARE(f.wire(QStringLiteral("^PRIVMSG")), QStringList {}); // nothing sent

        f.composer->handleCommand(QStringLiteral("/tradstatus"));
        const QVariantMap status = f.statuses.last();
        // The single phrase from /tradtest is what the cache holds; the third status row must give
        // the same count in words.
        QCOMPARE(status.value("cacheSize").toInt(), 1);
        QCOMPARE(status.value("rows").toList().at(2).toMap().value("text").toString(),
                 QStringLiteral("Mensajes en caché: 1"));
        const QVariantList channels = status.value("channels").toList();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels.at(0).toMap().value("name").toString(), QStringLiteral("#otra"));
        QCOMPARE(channels.at(0).toMap().value("current").toBool(), false);
        QCOMPARE(channels.at(1).toMap().value("name").toString(), QStringLiteral("#sala"));
        // The open chat is #Sala and the entry #sala, so the current mark has to ignore case.
        QCOMPARE(channels.at(1).toMap().value("current").toBool(), true);

        f.composer->handleCommand(QStringLiteral("/tradeclear"));
        QCOMPARE(f.toasts.last(), TranslationCommands::kCacheClearedText);
        f.composer->handleCommand(QStringLiteral("/tradstatus"));
        QCOMPARE(f.statuses.last().value("cacheSize").toInt(), 0);
        QCOMPARE(f.statuses.last().value("rows").toList().at(2).toMap().value("text").toString(),
                 QStringLiteral("Mensajes en caché: 0"));
        // Clearing empties the cache but leaves the channel switches as they were.
        QCOMPARE(f.enabled(), (QStringList { "#otra", "#sala" }));
    }

    void tradtestWithoutTranslation_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("asked");
        // Too short to be worth a request: the failure is told without asking the server, so the
        // answer given here is not read.
        QTest::newRow("two characters") << "/tradtest ok" << QByteArray("{}") << false;
        // An answer that differs from the text in case alone counts as no translation.
        QTest::newRow("returned unchanged") << "/tradtest Good Morning"
                                            << QByteArray(R"({"responseData":{"translatedText":"good morning"}})")
                                            << true;
        QTest::newRow("HTML") << "/tradtest good morning" << QByteArray("<html></html>") << true;
    }
    void tradtestWithoutTranslation()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, answer);
        QFETCH(bool, asked);
        TranslationFixture f;
        QVERIFY(f.ready());
        f.setCurrent(QStringLiteral("#sala"));
        f.answer = answer;
        f.composer->handleCommand(input);
        // value(0) gives an empty string while the list is empty, so polling can start before any
        // toast exists. The requests are counted after it, when the command has run its course.
        QTRY_COMPARE(f.toasts.value(0), TranslationCommands::kTradtestFailedText);
        QCOMPARE(f.http.requests().size(), asked ? 1 : 0);
    }

    // The wire column lists the PRIVMSG lines expected, and every failing row expects none: a text
    // that could not be translated is not sent in its original form.
    void translateAndSend_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QString>("toast");
        const QByteArray hello = R"({"responseData":{"translatedText":"hello world"}})";
        QTest::newRow("channel") << "#sala"
                                 << "/t hola mundo" << 200 << hello
                                 << QStringList { "PRIVMSG #sala :hello world" } << "Enviado: hello world";
        // Extra blanks around the text are tolerated, and a private chat needs no join.
        QTest::newRow("private") << "bob"
                                 << "/t  hola mundo " << 200 << hello
                                 << QStringList { "PRIVMSG bob :hello world" } << "Enviado: hello world";
        QTest::newRow("alone") << "#sala"
                               << "/t" << 200 << hello << QStringList {} << TranslationCommands::kTUsageText;
        QTest::newRow("spaces only") << "#sala"
                                     << "/t    " << 200 << hello << QStringList {}
                                     << TranslationCommands::kTUsageText;
        QTest::newRow("nowhere") << ""
                                 << "/t hola" << 200 << hello << QStringList {}
                                 << TranslationCommands::kTNoTargetText;
        // The body is a good translation, so the status alone must make it fail.
        QTest::newRow("not 200") << "#sala"
                                 << "/t hola" << 503 << hello << QStringList {}
                                 << TranslationCommands::kTFailedText;
        QTest::newRow("empty translation") << "#sala"
                                           << "/t hola" << 200
                                           << QByteArray(R"({"responseData":{"translatedText":""}})")
                                           << QStringList {} << TranslationCommands::kTFailedText;
        // The engine refuses the line: no "Enviado", but why.
        QTest::newRow("NUL in the answer")
            << "#sala"
            << "/t hola" << 200 << QByteArray(R"({"responseData":{"translatedText":"hi\u0000there"}})")
            << QStringList {} << ComposerCommands::kChatRefusedText;
        // ready() joins just #sala. The translation succeeds here and the send is what gets
        // refused, with the channel named in the toast.
        QTest::newRow("channel not joined") << "#fuera"
                                            << "/t hola" << 200 << hello << QStringList {}
                                            << ComposerCommands::kChatNotJoinedText.arg("#fuera");
    }
    void translateAndSend()
    {
        QFETCH(QString, current);
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, wire);
        QFETCH(QString, toast);
        TranslationFixture f;
        QVERIFY(f.ready());
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional(current));
        f.status = status;
        f.answer = answer;
        f.composer->handleCommand(input);
        QTRY_VERIFY(!f.toasts.isEmpty());
        // Comparing the whole list also proves that a refusal is not accompanied by a success
        // toast.
        QCOMPARE(f.toasts, QStringList { toast });
        QCOMPARE(f.wire(QStringLiteral("^PRIVMSG")), wire);
    }

    void translateAndSendGoesWhereItWasTyped()
    {
        TranslationFixture f;
        QVERIFY(f.ready());
        f.setCurrent(QStringLiteral("#sala"));
        f.answer.replace("hello world", "see you");
        f.composer->handleCommand(QStringLiteral("/t hasta luego"));
        // The answer cannot be handled until the event loop runs, so the chat changes while the
        // translation is pending. The message must still go to the chat that was open when the
        // command was typed.
        f.setCurrent(QStringLiteral("bob"));
        QTRY_COMPARE(f.toasts, QStringList { QStringLiteral("Enviado: see you") });
        QCOMPARE(f.wire(QStringLiteral("^PRIVMSG")), QStringList { QStringLiteral("PRIVMSG #sala :see you") });
    }

    void resultIsDroppedOnceTheScreenIsGone()
    {
        TranslationFixture f;
        QVERIFY(f.ready());
        f.setCurrent(QStringLiteral("#sala"));
        f.composer->handleCommand(QStringLiteral("/t hola"));
        // Destroys the composer with its request still pending; the fixture's destructor later
        // resets an empty pointer, which does nothing.
        f.composer.reset();
        QVERIFY(f.http.waitForRequests(1));
        // The request has reached the server, so an answer follows. As the expected outcome is
        // that nothing happens, there is no condition to poll, and a fixed wait gives a late toast
        // its chance to show.
        QTest::qWait(100);
        QVERIFY(f.toasts.isEmpty());
        QCOMPARE(f.wire(QStringLiteral("^PRIVMSG")), QStringList {});
    }
};

WL_TEST_GUILESS_MAIN(TstTranslationCommands)
#include "tst_translation_commands.moc"
