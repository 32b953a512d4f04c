// The emoji picker in a window, driven like a person: its first category,
// a search, a miss, clearing, taps on tiles and the aura tab.

#include "../providers/recording_store.h"
#include "manual_time_source.h"
#include "platform/secure_store.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// The scope the picker reads (the application's root) and what the aura
// tiles store and publish.
class PickerHarness : public QObject, public NickStylePublisher {
    Q_OBJECT

public:
    PickerHarness()
    {
        ProviderScope::setRoot(&_scope);
        _scope.read(notificationSettingsProvider).setStylePublisher(this);
        _clock.advance(1);
        _scope.read(currentNicknameProvider).set(QStringLiteral("ana"));
    }
    ~PickerHarness() override { ProviderScope::setRoot(nullptr); }

    void publish(const PublishedNickStyle& style) override { _published << style.aura; }

    // The auras published, in order.
    Q_INVOKABLE QStringList published() const { return _published; }
    // The stored aura; "" when none was stored.
    Q_INVOKABLE QString storedAura() const { return _prefs.text(NotificationSettingsNotifier::kNickAuraKey); }
    // The aura held in memory.
    Q_INVOKABLE QString aura() { return _scope.read(notificationSettingsProvider).state().nickAura; }
    Q_INVOKABLE void reset()
    {
        _scope.read(notificationSettingsProvider).update({ .nickAura = QStringLiteral("none") });
        _prefs.remove(NotificationSettingsNotifier::kNickAuraKey);
        _published.clear();
    }

private:
    RecordingStore _prefs;
    MemorySecureStore _secrets;
    ManualTimeSource _clock;
    ProviderScope _scope { _prefs, _secrets, _clock };
    QStringList _published;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<PickerHarness>>(argc, argv, "tst_emoji_picker_quick");
}

#include "tst_emoji_picker_quick.moc"
