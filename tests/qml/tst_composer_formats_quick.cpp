// The composer's format toolbar and "Color mIRC" in a window, driven like a
// person: the toolbar button, the format buttons, the colour dialog and
// Ctrl+K, which the field takes from the screen's own shortcut.

#include "../providers/scope_fixture.h"
#include "providers/runtime_providers.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "screens/chat/chat_screen_state.h"
#include "test_main.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// The chat screen's state in "#sala", on a clock the test drives.
class FormatsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    FormatsHarness()
    {
        _fx.scope->read(currentNicknameProvider).set("ana");
        _chat = std::make_unique<ChatScreenState>(*_fx.scope);
        _fx.scope->read(currentChannelProvider).set("#sala");
        _fx.clock.fireDue();
    }

    QObject* chat() const { return _chat.get(); }

    Q_INVOKABLE void advance(int ms) { _fx.clock.advance(ms); }

private:
    ScopeFixture _fx;
    std::unique_ptr<ChatScreenState> _chat;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<FormatsHarness>>(argc, argv, "tst_composer_formats_quick");
}

#include "tst_composer_formats_quick.moc"
