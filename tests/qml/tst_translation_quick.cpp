// Translations in a window: the translate dialog driven like a person, and
// the translation lines of a translated channel, where a flood of lines
// scrolls rows off the list, whose requests still waiting for their turn are
// dropped, so the translation API is asked for about as many rows as the
// list holds, not for every row seen.

#include "../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "message_list_model.h"
#include "providers/composer_preference_providers.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "screens/chat/message_actions/message_translation.h"
#include "screens/chat/timeline/message_area_state.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "services/translation_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// "#sala" with automatic translation on, on an engine connected as "ana";
// the translation API answers "es: " and the text.
class LinesHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* area READ area CONSTANT)
    Q_PROPERTY(QObject* dialog READ dialog CONSTANT)

public:
    ~LinesHarness() override { DeploymentSettings::setInstance(DeploymentSettings()); }

    bool start()
    {
        if (!TestCa::instance().isValid() || !_http.listen(FakeHttpServer::Mode::Https) || !_server.listen())
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(_server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), _http.baseUrl());
        DeploymentSettings::setInstance(settings);
        _http.route("GET", QStringLiteral("/get"), [this](const FakeHttpServer::Request& r) {
            const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            const QJsonObject data { { QStringLiteral("translatedText"), QStringLiteral("es: ") + q } };
            FakeHttpServer::Response answer = FakeHttpServer::Response::json(
                QJsonDocument(QJsonObject { { QStringLiteral("responseData"), data } }).toJson(QJsonDocument::Compact));
            answer.delayMs = _answerDelayMs;
            return answer;
        });
        IRCService& engine = _fx.engine();
        _store = &_fx.scope->read(messagesProvider);
        std::optional<std::optional<AsyncError>> result;
        engine.connect(_server.host(), "ana", _server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !_server.waitForConnection())
            return false;
        line(":irc.test 001 ana :Bienvenido");
        _fx.scope->read(currentNicknameProvider).set("ana");
        line(":ana!a@h.example JOIN #sala");
        _fx.scope->read(translationEnabledChannelsProvider).setEnabled("#sala", true);

        _rowsSource = std::make_unique<MessageListModel>(*_store);
        _area = std::make_unique<MessageAreaState>(*_fx.scope);
        _area->rows()->setSource(_rowsSource.get(), [this](int row) {
            return row >= 0 && row < _store->state().size() ? &_store->state().at(row) : nullptr;
        });
        _area->setCounter({ [] { return false; }, [] { return 0; }, [] {}, [] {} });
        _area->setConversation("#sala");
        _lines = std::make_unique<MessageTranslationLines>(*_fx.scope, *_area->rows());
        return true;
    }

    QObject* area() const { return _area.get(); }
    QObject* dialog() { return &_dialog; }

    // The translate dialog on `text`; the API answers `delayMs` later.
    Q_INVOKABLE void translate(const QString& text, int delayMs)
    {
        _answerDelayMs = delayMs;
        _dialog.open(text, _fx.scope->read(translationServiceProvider));
    }

    Q_INVOKABLE void say(const QString& text) { line(QStringLiteral(":beto!b@h.example PRIVMSG #sala :") + text); }
    // The frame's end: the rows drawn in it ask for their translations.
    Q_INVOKABLE void endFrame() { _fx.clock.fireDue(); }
    // One turn of the translation queue goes by.
    Q_INVOKABLE void nextTurn() { _fx.clock.advance(TranslationService::kMinRequestSpacingMs); }
    Q_INVOKABLE int requestsSent() const { return int(_http.requests().size()); }
    // Texts among `texts` still waiting or on their way.
    Q_INVOKABLE int inFlight(const QStringList& texts)
    {
        const TranslationCacheNotifier& cache = _fx.scope->read(translationCacheProvider);
        return int(std::count_if(texts.cbegin(), texts.cend(), [&](const QString& t) { return cache.isInFlight(t); }));
    }

private:
    void line(const QString& l) { _fx.engine().handleIncomingLine(l); }

    ScopeFixture _fx;
    ScriptedIrcServer _server;
    FakeHttpServer _http;
    MessagesNotifier* _store = nullptr;
    std::unique_ptr<MessageListModel> _rowsSource;
    std::unique_ptr<MessageAreaState> _area;
    std::unique_ptr<MessageTranslationLines> _lines;
    TranslateMessageDialogState _dialog;
    int _answerDelayMs = 0;
};

class TranslationLinesQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        if (!_harness) {
            _harness = std::make_unique<LinesHarness>();
            _started = _harness->start();
        }
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), _started ? _harness.get() : nullptr);
    }

private:
    std::unique_ptr<LinesHarness> _harness;
    bool _started = false;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<TranslationLinesQuickSetup>(argc, argv, "tst_translation_quick");
}

#include "tst_translation_quick.moc"
