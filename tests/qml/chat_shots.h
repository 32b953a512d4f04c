// The chat screen as the screenshot programs open it: "Nube" registered
// and in #orbelnet, the screen shown in a theme at a window size.
#pragma once

#include "../providers/scope_fixture.h"
#include "providers/connection_state_providers.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screenshot_saver.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace chat_shots {

inline void joinOrbelnetAsNube(ScopeFixture& fx)
{
    ProviderScope& scope = *fx.scope;
    scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
    scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
    fx.engine().handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
    fx.engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN #orbelnet"));
}

// The chat screen, connected, in `theme`, its frame shown; null when it
// did not show.
inline ChatScreenState* openChat(ScreenshotSaver& s, ScopeFixture& fx, const QString& theme, QSize size)
{
    fx.scope->read(connectionStatusProvider).set(true);
    if (!s.load(size) || !ScreenshotSaver::setTheme(*fx.scope, theme))
        return nullptr;
    QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
    const bool shown = QTest::qWaitFor([&s] {
        const QObject* frame = s.find(QStringLiteral("chatFrame"));
        return frame && frame->property("visible").toBool();
    });
    QObject* screen = shown ? s.find(QStringLiteral("chatScreen")) : nullptr;
    return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
}

} // namespace chat_shots
