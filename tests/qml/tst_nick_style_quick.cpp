// The own-nick style sheet in a window, driven like a person: a swatch, the
// R/G/B sliders, an aura tile and "Quitar aura", each read back from the
// stored settings and the publications.

#include "../providers/scope_fixture.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "screens/chat/composer/nick_style_sheet.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// The sheet over a scope with the own nick "ana", publishing into a list.
class NickStyleHarness : public QObject, public NickStylePublisher {
    Q_OBJECT
    Q_PROPERTY(QObject* sheet READ sheet CONSTANT)

public:
    NickStyleHarness()
    {
        ProviderScope::setRoot(_fx.scope.get());
        settings().setStylePublisher(this);
        _fx.clock.advance(1);
        _fx.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        _sheet = std::make_unique<NickStyleSheetState>(*_fx.scope);
    }
    ~NickStyleHarness() override
    {
        _sheet.reset();
        settings().setStylePublisher(nullptr);
        ProviderScope::setRoot(nullptr);
    }

    QObject* sheet() const { return _sheet.get(); }

    void publish(const PublishedNickStyle& style) override { _published.append(style); }

    // The stored colour as "0x" and upper-case hex digits, or "none".
    Q_INVOKABLE QString storedColor()
    {
        const std::optional<qint64> color = settings().state().nickColor;
        return color ? QStringLiteral("0x") + QString::number(*color, 16).toUpper() : QStringLiteral("none");
    }
    Q_INVOKABLE QString storedAura() { return settings().state().nickAura; }
    // The publications since the last call, each "aura/colour".
    Q_INVOKABLE QStringList published()
    {
        QStringList out;
        for (const PublishedNickStyle& style : std::as_const(_published))
            out << style.aura + u'/' + (style.color ? QString::number(*style.color, 16).toUpper() : QStringLiteral("none"));
        _published.clear();
        return out;
    }
    // Back to the automatic colour and no aura, nothing published.
    Q_INVOKABLE void reset()
    {
        settings().setNickColor(std::nullopt);
        settings().setNickAura(QStringLiteral("none"));
        _published.clear();
    }

private:
    NotificationSettingsNotifier& settings() { return _fx.scope->read(notificationSettingsProvider); }

    ScopeFixture _fx;
    std::unique_ptr<NickStyleSheetState> _sheet;
    QList<PublishedNickStyle> _published;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<NickStyleHarness>>(argc, argv, "tst_nick_style_quick");
}

#include "tst_nick_style_quick.moc"
