// The gifts as a person sees them over the chat screen, in a real X
// window: the picker with nothing to spend and with 350 GP, the
// confirmation with just enough and with too little, and a gift card.

#include "../../qml/shot_case.h"
#include "screens/gifts/gift_confirmation_state.h"
#include "screens/gifts/gifts_layer_state.h"
#include "services/global_points_service.h"
#include "test_main.h"

namespace {

// The gift cards are made by a repeater in the overlay: found through the
// item tree, not the object tree.
QQuickItem* findItem(QQuickItem* item, const QString& objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

QQuickItem* findCard(const ScreenshotSaver& s, const QString& objectName)
{
    QObject* cards = s.find(QStringLiteral("giftCards"));
    return cards ? findItem(cards->property("contentItem").value<QQuickItem*>(), objectName) : nullptr;
}

// A click in the middle of a visible item.
bool clickAt(const ScreenshotSaver& s, QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(s.view(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace

class TstGiftsScreens : public ShotCase {
    Q_OBJECT

    ChatScreenState* _chat = nullptr;

    GiftsLayerState* openGifts(const QString& theme, ScriptedIrcServer& server)
    {
        if (!server.listen() || !connectNube(server))
            return nullptr;
        joinOrbelnetAsNube();
        _chat = openChat(theme);
        if (!_chat)
            return nullptr;
        return layerState<GiftsLayerState>(QStringLiteral("giftsLayer"), "giftsState");
    }

private slots:
    void picker_data() { themeRows({ "Oscuro", "Claro" }); }
    void picker()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("gift-picker"), theme);
        ScriptedIrcServer server;
        GiftsLayerState* layer = openGifts(theme, server);
        QVERIFY(layer);

        _chat->setGiftTargetNick(QStringLiteral("Lirio"));
        _chat->setShowGiftPicker(true);
        QTRY_VERIFY(s.find(QStringLiteral("giftPicker")) && s.find(QStringLiteral("giftPicker"))->property("visible").toBool());
        QCOMPARE(s.find(QStringLiteral("giftBalance"))->property("text").toString(), QStringLiteral("♦ 0 GP"));
        QCOMPARE(s.find(QStringLiteral("giftRecipientField"))->property("text").toString(), QStringLiteral("Lirio"));
        QVERIFY(s.settle());
        saved(QStringLiteral("0gp"));

        _chat->pointsService()->add(350);
        QTRY_COMPARE(s.find(QStringLiteral("giftBalance"))->property("text").toString(), QStringLiteral("♦ 350 GP"));
        QVERIFY(s.settle());
        saved(QStringLiteral("350gp"));

        // The close button closes the picker.
        QMetaObject::invokeMethod(s.find(QStringLiteral("giftPickerClose")), "clicked");
        QTRY_VERIFY(!_chat->showGiftPicker());
    }

    void confirmation_data() { themeRows({ "Oscuro", "Claro" }); }
    void confirmation()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("gift-confirmation"), theme);
        ScriptedIrcServer server;
        GiftsLayerState* layer = openGifts(theme, server);
        QVERIFY(layer);
        _chat->pointsService()->add(350);

        // Just enough: 0 left, in green, and the button works.
        layer->showGiftConfirmation(14, QStringLiteral("#orbelnet"), QStringLiteral("Lirio"));
        QTRY_VERIFY(opened(s, QStringLiteral("giftConfirmationDialog")));
        QCOMPARE(s.find(QStringLiteral("giftConfirmationRemaining"))->property("text").toString(), QStringLiteral("0 GP"));
        QVERIFY(s.find(QStringLiteral("giftConfirmationSend"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("enough"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("giftConfirmationCancel")), "clicked");
        QTRY_VERIFY(!layer->confirmation());

        // Too little: -50 in the error colour, the button off.
        layer->showGiftConfirmation(18, QStringLiteral("#orbelnet"), QStringLiteral("Lirio"));
        QTRY_VERIFY(opened(s, QStringLiteral("giftConfirmationDialog")));
        QTRY_COMPARE(s.find(QStringLiteral("giftConfirmationRemaining"))->property("text").toString(), QStringLiteral("-50 GP"));
        QVERIFY(!s.find(QStringLiteral("giftConfirmationSend"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("short"));
    }

    // A person sends a rose from the picker: a tap on the cell, "Enviar
    // regalo" in the dialog; the line reaches the server, the picker closes
    // and the card shows. A gift out of reach says what is missing.
    void sendFromThePicker()
    {
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        GiftsLayerState* layer = openGifts(QStringLiteral("Oscuro"), server);
        QVERIFY(layer);
        _fx->clock.advance(IRCService::kJoinConfirmFallbackMs);
        _chat->pointsService()->add(100);
        _chat->setGiftTargetNick(QStringLiteral("Lirio"));
        _chat->setShowGiftPicker(true);
        QTRY_VERIFY(s.find(QStringLiteral("giftPicker")) && s.find(QStringLiteral("giftPicker"))->property("visible").toBool());
        QQuickItem* grid = qobject_cast<QQuickItem*>(s.find(QStringLiteral("giftGrid")));
        QVERIFY(grid);
        QVERIFY(s.settle());

        QVERIFY(clickAt(s, findItem(grid, QStringLiteral("giftCell-3")))); // Cupcake, 100
        QTRY_VERIFY(opened(s, QStringLiteral("giftConfirmationDialog")));
        QCOMPARE(s.find(QStringLiteral("giftConfirmationTitle"))->property("text").toString(), QStringLiteral("Enviar Cupcake"));
        QCOMPARE(s.find(QStringLiteral("giftConfirmationRecipient"))->property("text").toString(), QStringLiteral("a Lirio"));
        QVERIFY(s.settle());
        QVERIFY(clickAt(s, qobject_cast<QQuickItem*>(s.find(QStringLiteral("giftConfirmationSend")))));
        const QString line = QStringLiteral("PRIVMSG #orbelnet :\u200BGIFT 🧁|Cupcake|100|Nube|Lirio\u200B");
        QTRY_VERIFY(server.texts().contains(line));
        QTRY_VERIFY(!_chat->showGiftPicker());
        QCOMPARE(_chat->pointsService()->balance(), 0);
        QTRY_VERIFY(findCard(s, QStringLiteral("giftPopup")));
        // The sender's own card says whom the gift went to.
        QCOMPARE(findCard(s, QStringLiteral("giftPopupLine"))->property("text").toString(),
                 QStringLiteral("¡Has enviado un regalo a Lirio!"));
    }

    void popup_data() { themeRows({ "Oscuro", "Claro" }); }
    void popup()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("gift-popup"), theme);
        ScriptedIrcServer server;
        GiftsLayerState* layer = openGifts(theme, server);
        QVERIFY(layer);
        layer->showGiftPopup(QStringLiteral("🌹"), QStringLiteral("Rosa"), QStringLiteral("Lirio"));
        QTRY_VERIFY(findCard(s, QStringLiteral("giftPopup")));
        QObject* popup = findCard(s, QStringLiteral("giftPopup"));
        QTRY_COMPARE(popup->property("progress").toReal(), 1.0);
        QCOMPARE(findCard(s, QStringLiteral("giftPopupLine"))->property("text").toString(),
                 QStringLiteral("Lirio te ha enviado un regalo!"));
        QVERIFY(s.settle());
        saved(QStringLiteral("shown"));
    }
};

WL_SHOTS_MAIN(TstGiftsScreens)
#include "tst_gifts_screens.moc"
