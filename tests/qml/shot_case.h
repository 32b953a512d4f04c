// The fixture every screenshot program shares: a memory-only root scope, a
// server that accepts and never answers, the offscreen window that renders
// the real QML, and the themes each screen is shown in. A program is one
// screen group: a ShotCase subclass whose slots take the pictures, run with
// WL_SHOTS_MAIN.
#pragma once

#include "test_main.h"

#include "../providers/scope_fixture.h"
#include "../services/irc/unreachable_state.h"
#include "chat_shots.h"
#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "fake_http_server.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "providers/server_profile_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/composer/chat_media_upload.h"
#include "screens/chat/search_export/message_search_state.h"
#include "screens/login/channel_directory_model.h"
#include "screens/login/login_screen_state.h"
#include "screens/login/nick_registration.h"
#include "screenshot_saver.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "services/media_upload_client.h"
#include "services/remote_content_access.h"
#include "services/scheduled_messages_service.h"
#include "services/shared_ticker.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_gif.h"
#include "test_media.h"
#include "views/paced_gif_image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

class ShotCase : public QObject {
    Q_OBJECT

private slots:
    // Every picture starts from a fresh scope and window.
    void init();
    void cleanup();

protected:
    static constexpr QSize kWide { 1100, 720 };
    static constexpr QSize kNarrow { 420, 820 };
    // The narrowest window the chat screen is made for.
    static constexpr QSize kChatNarrow { 400, 720 };

    // A stage of tests/qml: a QML file that shows one view on its own.
    static QUrl stageUrl(const QString& file);
    static QUrl chatViewsStageUrl() { return stageUrl(QStringLiteral("ChatViewsStage.qml")); }
    // A dialog made when it first opens: there and open.
    static bool opened(const ScreenshotSaver& s, const QString& objectName);

    // The item of that objectName among what the window draws (a
    // repeater's rows are not QObject children of the view); null when none.
    QQuickItem* item(const QString& objectName) const;
    // There and visible.
    bool shown(const QString& objectName) const;
    // A left click at the item's centre, as a person makes it; false when it
    // is missing, hidden or disabled.
    bool click(const QString& objectName);
    // Turns the mouse wheel over the item's centre, as a person does:
    // `notches` steps of one notch each (negative: towards the end, as a
    // finger pulls the wheel down), and waits until the area it flicked
    // stands still. False when the item is missing or hidden.
    bool wheel(QQuickItem* over, int notches);
    // Where a person sees it whole: visible, inside the window and inside
    // every area around it that clips (a dialog's scrolled body).
    bool onScreen(const QQuickItem* item) const;

    // The `theme` column of a picture function's table: one row per theme
    // the screen is shown in.
    static void themeRows(std::initializer_list<const char*> themes);

    // Saves the window as <screen>-<state>-<theme>.png; a failure fails the
    // test and the test goes on to its next state.
    std::function<void(const QString&, const QString&)> saverFor(const QString& theme);
    // The same for one screen: saved(state).
    std::function<void(const QString&)> saverFor(const QString& screen, const QString& theme);

    // While it lives, the own nick's style changes publish nothing: there
    // is no server behind the pictures to send them to.
    class QuietNickStyle final : public NickStylePublisher {
    public:
        explicit QuietNickStyle(NotificationSettingsNotifier& settings)
            : _settings(settings)
        {
            _settings.setStylePublisher(this);
        }
        ~QuietNickStyle() override { _settings.setStylePublisher(nullptr); }
        QuietNickStyle(const QuietNickStyle&) = delete;
        QuietNickStyle& operator=(const QuietNickStyle&) = delete;
        void publish(const PublishedNickStyle&) override { }

    private:
        NotificationSettingsNotifier& _settings;
    };

    // Nube in #orbelnet, as the engine has it after the server's welcome
    // and the JOIN; #orbelnet is the conversation on screen.
    void joinOrbelnetAsNube() { chat_shots::joinOrbelnetAsNube(*_fx); }

    // Nube connected to `server` (listening already, over TLS with `tls`),
    // with the deployment's hosts pointed at it. False when the connection
    // failed.
    bool connectNube(ScriptedIrcServer& server, bool tls = false)
    {
        DeploymentSettings::setInstance(tls ? loopbackDeploymentSettings(server.address(),
                                                                         TestCa::instance().caCertPath())
                                            : loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> connected;
        _fx->engine().connect(server.host(), QStringLiteral("Nube"), server.port(), tls, std::nullopt,
                              [&](std::optional<AsyncError> e) { connected = e; });
        return QTest::qWaitFor([&] { return connected.has_value(); }, 5000) && !connected->has_value()
            && server.waitForConnection();
    }

    ChatScreenState* openChat(const QString& theme) { return chat_shots::openChat(*_saver, *_fx, theme, kWide); }

    // The shell the screen's features ask each other through.
    shell::Router& shellRouter() const { return _fx->scope->read(shellRouterProvider); }

    // The state of a layer the chat screen loaded: the C++ object behind
    // the layer item `layerName`, held in its QML property `property`.
    template <typename State>
    State* layerState(const QString& layerName, const char* property = "state") const
    {
        QObject* layer = _saver ? _saver->find(layerName) : nullptr;
        return layer ? qobject_cast<State*>(layer->property(property).value<QObject*>()) : nullptr;
    }

    std::unique_ptr<QTcpServer> _silent;
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

// Software drawing and the Basic style, as every picture is taken; the
// test object made once the application is.
void prepareShots();

#define WL_SHOTS_MAIN(TestClass)                \
    WL_TEST_ENTRY(argc, argv)                   \
    {                                           \
        prepareShots();                         \
        QGuiApplication app(argc, argv);        \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
