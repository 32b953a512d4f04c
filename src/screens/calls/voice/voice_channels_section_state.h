#pragma once

// The voice rooms section of the channel panel ("CANALES DE VOZ"): the
// rooms the voice-room client holds, joining one (asking for its password
// when it needs one), leaving the current one, creating a voice room or a
// stream, and a room owner's menu. Every decision is made here; the view
// draws the state and forwards taps. A joined or created room goes to the
// chat screen's call views (the shell's JoinVoiceRoomCall), which open the call.
//
// The section keeps no room data of its own. Its answers (snack bars, the
// call) come only while it lives: a request that ends after the section
// went is applied by the client and shown nowhere.

#include "app_export.h"
#include "models/voice_channel.h"
#include "providers/provider_scope.h"
#include "screens/calls/voice/voice_room_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class VoiceChannelService;

// One row of a room's menu.
class APP_EXPORT VoiceRoomMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(voiceRoomMenuEntry)
    // "join", "promote", "demote" or "delete".
    Q_PROPERTY(QString action MEMBER action CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    // Drawn in red.
    Q_PROPERTY(bool danger MEMBER danger CONSTANT)
public:
    QString action;
    QString label;
    QString icon;
    bool danger = false;
    bool operator==(const VoiceRoomMenuEntry&) const = default;
};

class APP_EXPORT VoiceChannelsSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The room list is shown.
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(VoiceRoomListModel* rooms READ rooms CONSTANT)

    // The room menu (a long press on a room the user is in).
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuChanged)
    Q_PROPERTY(QString menuRoomName READ menuRoomName NOTIFY menuChanged)
    // VoiceRoomMenuEntry values, top to bottom.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY menuChanged)

    // The password dialog.
    Q_PROPERTY(bool passwordDialogOpen READ passwordDialogOpen NOTIFY passwordDialogChanged)
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY passwordDialogChanged)

    // The create dialog.
    Q_PROPERTY(bool createDialogOpen READ createDialogOpen NOTIFY createDialogChanged)
    // "voz" or "stream".
    Q_PROPERTY(QString createMode READ createMode WRITE setCreateMode NOTIFY createDialogChanged)
    Q_PROPERTY(QString createTitle READ createTitle NOTIFY createDialogChanged)
    Q_PROPERTY(QString createTitleIcon READ createTitleIcon NOTIFY createDialogChanged)
    // A create request of this dialog is running.
    Q_PROPERTY(bool creating READ creating NOTIFY createDialogChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY createDialogChanged)
    // The longest room name the name field takes.
    Q_PROPERTY(int roomNameMax READ roomNameMax CONSTANT)

public:
    static inline const QString kVoiceMode = QStringLiteral("voz");
    static inline const QString kStreamMode = QStringLiteral("stream");
    static constexpr int kRoomNameMax = 48;
    // The snack bars' stay (the toolkit's usual one).
    static constexpr int kSnackMs = 4000;
    static inline const QString kWrongPasswordText = QStringLiteral("Contraseña incorrecta");
    static inline const QString kJoinFailedText = QStringLiteral("No se pudo entrar en la sala");
    static inline const QString kCreateFailedText = QStringLiteral("No se pudo crear la sala");
    static inline const QString kRoleFailedText = QStringLiteral("No se pudo cambiar el rol");
    static inline const QString kDeletedText = QStringLiteral("Sala eliminada");
    static inline const QString kDeleteFailedText = QStringLiteral("No se pudo eliminar");

    // Over `scope`: the root scope (the view's) when QML makes it.
    explicit VoiceChannelsSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    bool expanded() const { return _expanded; }
    VoiceRoomListModel* rooms() { return &_model; }
    bool menuOpen() const { return _menu.has_value(); }
    QString menuRoomName() const { return _menu ? _menu->room.name : QString(); }
    QVariantList menuEntries() const;
    bool passwordDialogOpen() const { return _password.has_value(); }
    QString passwordHint() const;
    bool createDialogOpen() const { return _createOpen; }
    QString createMode() const { return _createMode; }
    void setCreateMode(const QString& mode);
    QString createTitle() const;
    QString createTitleIcon() const;
    bool creating() const { return _creating; }
    bool passwordHidden() const { return _passwordHidden; }
    int roomNameMax() const { return kRoomNameMax; }
    void setPasswordHidden(bool hidden);

    // --- rules, for the view and the tests --------------------------------
    // The menu of `room` for the user's own entry in it, as `nick`.
    static QList<VoiceRoomMenuEntry> _menuFor(const VoiceRoom& room, const VoiceParticipant& own, const QString& nick);
    // Whether joining `room` as `nick` asks for a password first.
    static bool _needsPassword(const VoiceRoom& room, const QString& nick);
    // "Sala "<name>" creada".
    static QString _createdText(const QString& name);
    // What failed and, when known, why: "No se pudo crear la sala: <reason>."
    static QString _failureText(const QString& what, const std::optional<QString>& reason);

    // --- input ---------------------------------------------------------------
    // The heading or the chevron.
    Q_INVOKABLE void toggleExpanded();
    // A tile: leaves the current room, joins any other.
    Q_INVOKABLE void tapRoom(int row);
    // A long press: the room menu, when the user is listed in the room.
    Q_INVOKABLE void longPressRoom(int row);
    // A menu row (closing the menu first); closing it otherwise.
    Q_INVOKABLE void chooseMenuEntry(const QString& action);
    Q_INVOKABLE void closeMenu();
    // "Entrar" with the field's text as typed; "Cancelar" (or Escape).
    Q_INVOKABLE void submitPassword(const QString& text);
    Q_INVOKABLE void cancelPassword();
    // "Crear sala de voz" ("voz") and "Crear stream" ("stream").
    Q_INVOKABLE void openCreateDialog(const QString& mode);
    // "Crear": the typed name and password. A press while a request of this
    // dialog runs sends nothing more.
    Q_INVOKABLE void submitCreate(const QString& name, const QString& password);
    // "Cancelar", Escape or a tap outside: the answer of a request under
    // way is then shown nowhere and joins nothing.
    Q_INVOKABLE void closeCreateDialog();

signals:
    void expandedChanged();
    void menuChanged();
    void passwordDialogChanged();
    void createDialogChanged();
    void snackBarRequested(const QString& text, int durationMs);

private:
    struct PendingPassword {
        VoiceRoom room;
        QString nick;
        QString role;
        // The server asked for it after a first try.
        bool retry = false;
    };
    struct Menu {
        VoiceRoom room;
        VoiceParticipant own;
    };

    QString _nick() const;
    void _sync();
    void _joinRoom(const VoiceRoom& room);
    void _askPassword(PendingPassword pending);
    void _sendJoin(const VoiceRoom& room, const QString& nick, const QString& password, const QString& role, bool retry);
    void _onJoin(const VoiceRoom& room, const QString& role, bool created);
    void _snack(const QString& text);

    ProviderScope& _scope;
    VoiceChannelService& _service;
    VoiceRoomListModel _model;
    bool _expanded = true;
    std::optional<Menu> _menu;
    std::optional<PendingPassword> _password;
    bool _createOpen = false;
    // Raised by every opening of the create dialog: a request's answer
    // belongs to the dialog that sent it.
    quint64 _createSerial = 0;
    QString _createMode = kVoiceMode;
    bool _creating = false;
    bool _passwordHidden = true;
};
