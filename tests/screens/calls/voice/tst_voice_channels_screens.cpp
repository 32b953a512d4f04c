// The voice rooms section as a person sees it in the chat screen's channel
// panel, in a real X window: rooms with the current one, chips, a live
// stream and a locked room; the create dialog with a name typed; the
// password dialog of a locked room; the owner's room menu; and the snack
// bar of a stream made from the dialog.

#include "../../../qml/shot_case.h"
#include "fake_network_web_api.h"
#include "providers/voice_channel_provider.h"
#include "services/voice_channel_service.h"
#include "test_main.h"

namespace {

// JSON text with "^" for each escaped quote (\"), which the meta-object
// compiler misreads inside raw strings.
QByteArray q(const char* text)
{
    return QByteArray(text).replace('^', "\\\"");
}

const QByteArray kRooms = q(R"({"rooms":[
  {"id":"charla","name":"Charla general","mode":"voz","owner":"Bea","participants":[
     {"nick":"Nube","role":"voice"},{"nick":"Bea","role":"voice","hand":true},{"nick":"Ciro","role":"voice"}]},
  {"id":"directo","name":"Directo de música ^A&B^ con un nombre muy largo","mode":"stream","owner":"Nube","participants":[
     {"nick":"Nube","role":"streamer"},{"nick":"Eloy","role":"viewer","hand":true},{"nick":"Fer","role":"viewer"}]},
  {"id":"privada","name":"<b>Sala</b> privada ñ","mode":"voz","owner":"Gala","hasPassword":true,"participants":[]},
  {"id":"tele","name":"Tele sin emisión","mode":"stream","owner":"Hugo","participants":[{"nick":"Hugo","role":"viewer"}]}
]})");

// An object by its name anywhere under the window's items, popups
// declared by them included.
QObject* findAny(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    if (QObject* found = item->findChild<QObject*>(name))
        return found;
    for (QQuickItem* child : item->childItems())
        if (QObject* found = findAny(child, name))
            return found;
    return nullptr;
}

} // namespace

class TstVoiceChannelsScreens : public ShotCase {
    Q_OBJECT

private slots:
    void section_data() { themeRows({ "Oscuro", "Claro" }); }
    void section()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto find = [&s](const QString& name) { return findAny(s.view()->contentItem(), name); };
        const auto isOpen = [&find](const QString& name) {
            QObject* popup = find(name);
            return popup && popup->property("opened").toBool();
        };
        const auto saved = saverFor(QStringLiteral("voice-rooms"), theme);

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        api.http().route("GET", VoiceChannelService::kPath, FakeHttpServer::Response::json(kRooms));
        api.http().route("POST", VoiceChannelService::kPath, FakeHttpServer::Response::json(R"({"ok":true})"));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        VoiceChannelService& voice = _fx->scope->read(voiceChannelsProvider);
        QTRY_COMPARE(voice.rooms().size(), 4);
        bool joined = false;
        voice.joinRoom(voice.rooms().first(), QStringLiteral("Nube"), QString(), QString(), nullptr,
                       [&](const std::optional<QString>&) { joined = true; });
        QTRY_VERIFY(joined);
        QVERIFY(s.settle());
        saved(QStringLiteral("section"));
        QVERIFY(find(QStringLiteral("voiceRoom_3")));

        QMetaObject::invokeMethod(find(QStringLiteral("createStreamButton")), "clicked");
        QTRY_VERIFY(isOpen(QStringLiteral("voiceCreateDialog")));
        QObject* name = find(QStringLiteral("voiceCreateName"));
        QVERIFY(name);
        QTRY_VERIFY(name->property("activeFocus").toBool());
        name->setProperty("text", QStringLiteral("Noche de \"jazz\" & más"));
        find(QStringLiteral("voiceCreatePassword"))->setProperty("text", QStringLiteral("secreta"));
        QVERIFY(s.settle());
        saved(QStringLiteral("create"));
        QMetaObject::invokeMethod(find(QStringLiteral("voiceCreateCancel")), "clicked");
        QTRY_VERIFY(!isOpen(QStringLiteral("voiceCreateDialog")));

        QObject* locked = find(QStringLiteral("voiceRoom_2"));
        QVERIFY(locked);
        QMetaObject::invokeMethod(locked, "clicked");
        QTRY_VERIFY(isOpen(QStringLiteral("voicePasswordDialog")));
        // A name with markup shows as typed.
        QCOMPARE(find(QStringLiteral("voicePasswordHint"))->property("text").toString(),
                 QStringLiteral("Contraseña de \"<b>Sala</b> privada ñ\""));
        QVERIFY(s.settle());
        saved(QStringLiteral("password"));
        QMetaObject::invokeMethod(find(QStringLiteral("voicePasswordCancel")), "clicked");
        QTRY_VERIFY(!isOpen(QStringLiteral("voicePasswordDialog")));

        // The owner's menu of the stream Nube is streaming in.
        QMetaObject::invokeMethod(find(QStringLiteral("voiceRoom_1")), "pressAndHold");
        QTRY_VERIFY(isOpen(QStringLiteral("voiceRoomMenu")));
        QTRY_VERIFY(find(QStringLiteral("voiceRoomMenu_demote")));
        QVERIFY(s.settle());
        saved(QStringLiteral("menu"));
        QMetaObject::invokeMethod(find(QStringLiteral("voiceRoomMenu")), "close");
        QTRY_VERIFY(!isOpen(QStringLiteral("voiceRoomMenu")));

        // A stream made here: the dialog closes and the chat screen's snack
        // bar names it.
        QMetaObject::invokeMethod(find(QStringLiteral("createStreamButton")), "clicked");
        QTRY_VERIFY(isOpen(QStringLiteral("voiceCreateDialog")));
        find(QStringLiteral("voiceCreateName"))->setProperty("text", QStringLiteral("Directo de música \"A&B\" con un nombre muy largo"));
        QMetaObject::invokeMethod(find(QStringLiteral("voiceCreateSubmit")), "clicked");
        QTRY_VERIFY(!isOpen(QStringLiteral("voiceCreateDialog")));
        QTRY_VERIFY(isOpen(QStringLiteral("chatSnack")));
        QCOMPARE(find(QStringLiteral("chatSnack"))->property("text").toString(),
                 QStringLiteral("Sala \"Directo de música \"A&B\" con un nombre muy largo\" creada"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstVoiceChannelsScreens)
#include "tst_voice_channels_screens.moc"
