// The composer in the real window against a private InspIRCd, at the sizes a
// person uses, from 360 × 480 to 1920 × 1080 and with both sidebars open: its
// text field and send button lie whole inside the window. With no
// conversation on screen there is no composer, only the empty state.

#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstComposerLayoutFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;

    ChatScreenState* chat() const
    {
        const QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    // The item's rectangle in the window; empty when it is not shown.
    QRectF shownRect(const QString& objectName) const
    {
        QQuickItem* item = _w->item(objectName);
        if (!item || !WindowFixture::shows(item))
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    QRectF windowRect() const { return QRectF(0, 0, _w->view()->width(), _w->view()->height()); }

    bool insideTheWindow(const QString& objectName) const
    {
        const QRectF rect = shownRect(objectName);
        return !rect.isEmpty() && windowRect().contains(rect);
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(QStringLiteral("Nube"), kChannel), qPrintable(_w->errorString()));
        QVERIFY(chat());
        // A busy channel: two pins, the older page on its way, someone
        // typing; every strip takes height from the messages.
        ProviderScope& scope = WindowFixture::scope();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        scope.read(pinnedMessagesProvider)
            .togglePinned(IRCMessage(QStringLiteral("Bea"), kChannel, QStringLiteral("El sábado hay quedada a las 21:00"), now - 5000));
        scope.read(pinnedMessagesProvider)
            .togglePinned(IRCMessage(QStringLiteral("Carlos"), kChannel, QStringLiteral("Normas: respeto ante todo"), now - 4000));
        scope.read(historyLoadingProvider).mark(kChannel);
        scope.read(typingIndicatorProvider).setTyping(kChannel, QStringLiteral("Bea"));
    }

    void cleanupTestCase() { _w.reset(); }

    void fieldAndButtonInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1100x720") << QSize(1100, 720);
        QTest::newRow("500x720") << QSize(500, 720);
        QTest::newRow("360x480") << QSize(360, 480);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void fieldAndButtonInsideTheWindow()
    {
        QFETCH(QSize, size);
        ChatScreenState* state = chat();
        state->setShowChannelSidebar(true);
        state->setShowUserSidebar(true);
        _w->view()->resize(size);
        QTRY_COMPARE(_w->view()->size(), size);
        QTRY_VERIFY(_w->isShown(QStringLiteral("chatComposerInput")));
        const QString path = _w->screenshot(QStringLiteral("composer"), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!path.isEmpty());
        // The layout follows the new size within a few frames.
        QTRY_VERIFY_WITH_TIMEOUT(insideTheWindow(QStringLiteral("chatComposerInput"))
                                     && insideTheWindow(QStringLiteral("chatSendButton")),
                                 WindowFixture::kDefaultWaitMs);

        const QRectF window = windowRect();
        const QRectF field = shownRect(QStringLiteral("chatComposerInput"));
        const QRectF send = shownRect(QStringLiteral("chatSendButton"));
        QVERIFY2(window.contains(field), qPrintable(QStringLiteral("field %1,%2 %3×%4").arg(field.x()).arg(field.y()).arg(field.width()).arg(field.height())));
        QVERIFY2(window.contains(send), qPrintable(QStringLiteral("button %1,%2 %3×%4").arg(send.x()).arg(send.y()).arg(send.width()).arg(send.height())));
        // The field leaves room to type and stays beside its button.
        QVERIFY(field.width() >= 100);
        QVERIFY(field.right() <= send.left());
    }

    void noComposerWithoutAConversation()
    {
        _w->view()->resize(QSize(1100, 720));
        WindowFixture::scope().read(currentChannelProvider).set(std::nullopt);
        QTRY_VERIFY(_w->isShown(QStringLiteral("chatEmptyState")));
        QTRY_VERIFY(!_w->isShown(QStringLiteral("chatComposerInput")));
        QVERIFY(!_w->isShown(QStringLiteral("chatSendButton")));
        QVERIFY(!_w->screenshot(QStringLiteral("composer"), QStringLiteral("no-conversation")).isEmpty());

        WindowFixture::scope().read(currentChannelProvider).set(kChannel);
        QTRY_VERIFY(insideTheWindow(QStringLiteral("chatComposerInput")) && insideTheWindow(QStringLiteral("chatSendButton")));
    }
};

WL_TEST_MAIN(TstComposerLayoutFlow)
#include "tst_composer_layout_flow.moc"
