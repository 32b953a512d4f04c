#include "qml/app_root.h"

#include "config/deployment_settings.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "platform/system_color_scheme.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "providers/theme_provider.h"
#include "qml/app_lifecycle.h"
#include "services/chat_history_service.h"
#include "services/local_services.h"
#include "services/remote_content_access.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"
#include "views/data_image_provider.h"
#include "views/emoji_glyphs.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlNetworkAccessManagerFactory>

#include <exception>

#include <memory>

namespace detail {

// Network images go through the engine's network access manager; its disk
// cache is the one image cache Qt lets us bound. Its web loads follow the
// rules for content named in messages (HTTPS, public addresses, limits).
// Called on QML's image thread as well as the UI thread.
class ImageCacheFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override
    {
        auto* manager = new RemoteContentAccessManager(nullptr, parent);
        auto* cache = new QNetworkDiskCache(manager);
        // The settings screen measures and clears this folder.
        cache->setCacheDirectory(CacheService::instance().directory());
        cache->setMaximumCacheSize(AppRoot::kImageCacheBytes);
        manager->setCache(cache);
        return manager;
    }
};

// What the process keeps from its start to the end of the application
// object: the stores the root scope reads through, and the scope itself
// (ended first, so no entry outlives a store it uses).
class ProcessRoot final : public QObject {
public:
    explicit ProcessRoot(QObject* parent)
        : QObject(parent)
    {
        // Built here, synchronously, so the first entry that loads its keys
        // finds the store ready.
        _preferences = std::make_unique<SettingsPreferenceStore>();
        _secureStore = std::make_unique<KeychainSecureStore>();
        _scope = std::make_unique<ProviderScope>(*_preferences, *_secureStore, TimeSource::system());
        // The process's history files; the service flushes them itself when
        // the application is about to quit.
        _scope->setChatHistory(&ChatHistoryService::instance());
        ProviderScope::setRoot(_scope.get());
        // The root scope's services are the process's instances. The stored
        // privacy switches govern the history files and the typing notices
        // from the first line on.
        PrivacyService& privacy = _scope->read(privacyServiceProvider);
        PrivacyService::setInstance(&privacy);
        EncryptionService::setInstance(&_scope->read(encryptionServiceProvider));
        privacy.initialize();
        // The own key pair loads (or is made) once per process, not waited
        // for: every screen works without it, and a failure only leaves
        // encrypted messages unreadable.
        try {
            _scope->read(encryptionServiceProvider).initialize([](std::optional<AsyncError>) {});
        } catch (const std::exception& e) {
            WL_DEBUG(lcUi) << "⚠️ [AppRoot] cifrado: " << e.what();
        } catch (...) {
            WL_DEBUG(lcUi) << "⚠️ [AppRoot] cifrado";
        }
        // "Sistema" follows the desktop's light or dark setting.
        auto* colorScheme = new SystemColorScheme(this);
        Notifier<bool>& platformDark = _scope->read(platformDarkModeProvider);
        platformDark.set(colorScheme->isDark());
        connect(colorScheme, &SystemColorScheme::darkChanged, this, [&platformDark](bool dark) { platformDark.set(dark); });
    }

    ~ProcessRoot() override
    {
        _scope.reset();
        _secureStore.reset();
        _preferences.reset();
    }

    ProviderScope& scope() { return *_scope; }
    ImageCacheFactory& imageCache() { return _imageCache; }

private:
    std::unique_ptr<SettingsPreferenceStore> _preferences;
    std::unique_ptr<KeychainSecureStore> _secureStore;
    std::unique_ptr<ProviderScope> _scope;
    ImageCacheFactory _imageCache;
};

namespace {
QPointer<ProcessRoot> g_process;
ProcessRoot* g_orphanProcess = nullptr; // started with no application object
const char kPreparedProperty[] = "_wyrmlightPrepared";
// Installed as the library loads: a screen or view the QML engine makes
// before the root item (or without one, in a test) starts the process
// through the root scope's entry point.
[[maybe_unused]] const bool g_processStartInstalled = (ProviderScope::setProcessStart(&AppRoot::startProcess), true);
} // namespace

} // namespace detail

AppRoot::AppRoot(QObject* parent)
    : QObject(parent)
{
    ProviderScope& scope = startProcess();
    // Creates the one IRC engine of the process, follows the application's
    // state and drops the private conversations when the root goes away.
    new AppLifecycle(scope, this);
}

AppRoot::~AppRoot() = default;

ProviderScope& AppRoot::startProcess()
{
    using namespace detail;
    if (g_process)
        return g_process->scope();
    if (g_orphanProcess)
        return g_orphanProcess->scope();
    // A scope the embedder installed before anything started (tests over
    // memory-only stores) is the process's scope.
    if (ProviderScope* given = ProviderScope::root())
        return *given;
    auto* process = new ProcessRoot(QCoreApplication::instance());
    if (QCoreApplication::instance()) {
        g_process = process;
        // Ended by the application object's destructor while the object
        // still answers QCoreApplication::instance(), not later as one of
        // its children: the network managers of the services stop their
        // worker threads as they go, and closing a kept-alive TLS
        // connection there needs the application object.
        qAddPostRoutine([] { delete g_process.data(); });
    } else {
        g_orphanProcess = process;
    }
    return process->scope();
}

void AppRoot::prepareEngine(QQmlEngine& engine)
{
    using namespace detail;
    if (engine.property(kPreparedProperty).toBool())
        return;
    engine.setProperty(kPreparedProperty, true);

    // QML errors never reach the user: they go to the debug log when it is
    // on, and nowhere otherwise; the UI carries on.
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings)
            WL_DEBUG(lcUi) << "❌ [QML] " << w.toString();
    });

    // Emoji pictures drawn from the colour font.
    EmojiImageProvider::install(engine);
    // Inline pictures of messages, decoded at their display size.
    DataImageProvider::install(engine);

    if (!engine.networkAccessManagerFactory()) {
        // Read here, on the UI thread, before an image thread reads them.
        // The trust store is not: it guards itself and is read on first use,
        // as reading it would hold back the first frame.
        deployment();
        ProcessRoot* process = g_process ? g_process.data() : g_orphanProcess;
        if (process)
            engine.setNetworkAccessManagerFactory(&process->imageCache());
    }
}

void AppRoot::componentComplete()
{
    if (QQmlEngine* engine = qmlEngine(this))
        prepareEngine(*engine);
}
