// The dialogs and sheets of the chat screen in the smallest window they are
// made for, 360×480, as a person meets them: each fits inside the window,
// and every button and field in it is on screen or scrolled there (nothing
// is out of reach below an edge). One picture of each.

#include "../../qml/shot_case.h"
#include "screens/calls/calls_layer_state.h"
#include "test_main.h"
#include "views/scrolling.h"

#include <QQuickItem>
#include <QQuickView>

namespace {

constexpr QSize kSmall { 360, 480 };

// What a person uses: buttons of every kind and fields to type in.
bool isControl(const QQuickItem* item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
}

// Shown on screen as far as its own flags go: visible, enabled, not
// transparent, with a size.
bool inUse(const QQuickItem* item)
{
    for (const QQuickItem* at = item; at; at = at->parentItem())
        if (at->opacity() <= 0.01)
            return false;
    return item->isVisible() && item->isEnabled() && item->width() > 0 && item->height() > 0;
}

void controlsUnder(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    if (isControl(item) && inUse(item))
        out << item;
    // A control's own parts (a text field inside a spin box) are its own.
    if (isControl(item))
        return;
    for (QQuickItem* child : item->childItems())
        controlsUnder(child, out);
}

} // namespace

class TstDialogsSmallWindow : public ShotCase {
    Q_OBJECT

    ChatScreenState* _chat = nullptr;

    // Opens the dialog the way `opener` names, as the screen opens it.
    void open(const QString& opener)
    {
        if (opener == QLatin1String("call")) {
            auto* calls = layerState<CallsLayerState>(QStringLiteral("callsLayer"));
            QVERIFY(calls);
            calls->iniciarVideollamadaPrivada(QStringLiteral("Lirio"));
        } else if (opener == QLatin1String("report")) {
            _chat->chooseMenuItem(QStringLiteral("cau"));
            QTRY_VERIFY(opened(*_saver, QStringLiteral("supportSheet")));
            QVERIFY(_saver->settle());
            QVERIFY(click(QStringLiteral("supportReportError")));
        } else if (opener == QLatin1String("user")) {
            QVERIFY(shellRouter().request(shell::OpenUserMenu { QStringLiteral("Lirio") }));
        } else if (opener == QLatin1String("bans")) {
            QVERIFY(shellRouter().request(shell::OpenBanList { QStringLiteral("#orbelnet") }));
        } else {
            _chat->chooseMenuItem(opener.mid(5));
        }
    }

    // The dialog lies inside the window, and each of its controls is on
    // screen or scrolled there.
    void check(const QString& dialog)
    {
        QObject* shownDialog = _saver->find(dialog);
        QVERIFY(shownDialog);
        auto* popup = shownDialog->property("contentItem").value<QQuickItem*>();
        while (popup && !popup->inherits("QQuickPopupItem"))
            popup = popup->parentItem();
        QVERIFY(popup);
        const QRectF box = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(kSmall)).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                 qPrintable(dialog
                            + QStringLiteral(" lies at %1,%2 %3×%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));

        QList<QQuickItem*> controls;
        controlsUnder(popup, controls);
        QVERIFY(!controls.isEmpty());
        for (QQuickItem* control : std::as_const(controls)) {
            if (!onScreen(control))
                ScrollIntoView::revealNow(control);
            QVERIFY2(onScreen(control), qPrintable(QStringLiteral("%1: %2 \"%3\" out of reach").arg(dialog, control->objectName(), control->property("text").toString().left(40))));
        }
    }

private slots:
    void fitsAndReaches()
    {
        const QString theme = QStringLiteral("Oscuro");
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        _chat = chat_shots::openChat(*_saver, *_fx, theme, kSmall);
        QVERIFY(_chat);

        // How each opens, and its name.
        const QList<std::pair<QString, QString>> dialogs {
            { "call", "videoTermsDialog" },
            { "report", "errorReportDialog" },
            { "menu:cau", "supportSheet" },
            { "user", "userMenuSheet" },
            { "bans", "banListDialog" },
            { "menu:exit", "exitDialog" },
            { "menu:server", "serverSwitchDialog" },
            { "menu:credits", "creditsDialog" },
            { "menu:services", "servicesMenu" },
            { "menu:voice", "voiceAssistantDialog" },
            { "menu:advanced", "advancedSettingsDialog" },
            { "menu:profile", "profileConfigMenu" },
        };
        for (const auto& [opener, dialog] : dialogs) {
            open(opener);
            QTRY_VERIFY2(opened(*_saver, dialog), qPrintable(dialog));
            QVERIFY(_saver->settle());
            saverFor(theme)(QStringLiteral("small-window-") + dialog, QStringLiteral("open"));
            check(dialog);
            if (QTest::currentTestFailed())
                return;
            QObject* shownDialog = _saver->find(dialog);
            QMetaObject::invokeMethod(shownDialog, "close");
            QTRY_VERIFY2(!shownDialog->property("visible").toBool(), qPrintable(dialog));
        }
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstDialogsSmallWindow)
#include "tst_dialogs_small_window.moc"
