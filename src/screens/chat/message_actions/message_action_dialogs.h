#pragma once

// The dialogs that act on one message of the list (its labels, an edit of an
// own message, a temporary expiry) and the chat style sheet. Each state
// object holds what its dialog shows from opening to closing and makes every
// decision; the QML dialogs only show it and forward input. The message is
// copied when a dialog opens, so a row that is reused or scrolled away
// meanwhile changes nothing.

#include "app_export.h"
#include "models/irc_message.h"
#include "models/message_tag.h"
#include "screens/chat/message_actions/message_dialog_state.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class IRCService;
class ProviderScope;

namespace message_actions {

// How long the confirmations of these dialogs stay.
inline constexpr int kConfirmationSnackMs = 4000;

inline const QString kEditedText = QStringLiteral("Mensaje editado");
inline const QString kEditOfflineText = QStringLiteral("Sin conexión con el servidor: el mensaje no se ha editado.");
inline const QString kEditTooLongText
    = QStringLiteral("El texto es demasiado largo para enviarlo como edición. Acórtalo e inténtalo de nuevo.");
inline const QString kConversationGoneText = QStringLiteral("La conversación de este mensaje ya no está abierta.");
inline const QString kEditRefusedText
    = QStringLiteral("No se pudo editar el mensaje: ya no está en la conversación o no es tuyo.");
inline const QString kExpiryRefusedText
    = QStringLiteral("No se pudo hacer temporal el mensaje: ya no está en la conversación.");

// The minutes offered for a temporary message, in order, and the one chosen
// when the dialog opens.
inline constexpr std::array<int, 5> kExpiryMinutes = { 1, 5, 10, 30, 60 };
inline constexpr int kDefaultExpiryMinutes = 5;

// An edit travels in one message tag; the tags of a line may take this many
// bytes, the leading "@" and the space after them included.
inline constexpr int kClientTagBytes = 4094;
// The tag's name and "=" with room to spare, and the message id's escaping.
inline constexpr int kEditTagReserveBytes = 64;

// The avatar size slider: from 0.6 to 1.6 in 20 steps of 0.05.
inline constexpr double kMinAvatarScale = 0.6;
inline constexpr double kMaxAvatarScale = 1.6;
inline constexpr int kAvatarScaleSteps = 20;

// "5 min".
APP_EXPORT QString expiryLabel(int minutes);
// "Mensaje se eliminará en 5 minutos" (the plural word also for 1).
APP_EXPORT QString expiryConfirmation(int minutes);
// A new label's colour: "#" and the lower-case hexadecimal ARGB value
// without leading zeros ("#ff6c5ce7").
APP_EXPORT QString tagColorFor(QRgb accent);
// A new label for a typed name at `nowMs`: id "<ms>_<trimmed name>", the
// trimmed name, the accent's colour, no description, created now, never
// used. None for a name of blanks.
APP_EXPORT std::optional<MessageTag> newTag(const QString& typedName, qint64 nowMs, QRgb accent);
// Whether an edited text fits in the tag that carries it to the others.
APP_EXPORT bool editFits(const QString& messageId, const QString& text);
// The slider's value snapped to its nearest step inside its bounds (1.05,
// never 1.0500000000000003).
APP_EXPORT double snappedAvatarScale(double scale);
// The slider's label: the scale times 100, rounded, and "%" ("105%").
APP_EXPORT QString avatarScaleLabel(double scale);

} // namespace message_actions

// One label of the labels dialog, as its pill shows it.
class MessageTagPill {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    // The message carries this label.
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
public:
    QString id;
    QString name;
    QColor color;
    bool selected = false;
};

// "Etiquetas del mensaje": the user's labels as pills, selected when this
// message carries them, and a field to create a label and assign it at once.
class APP_EXPORT MessageTagsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    // One pill per label read at opening, in creation order; `selected`
    // follows the assignments while open.
    Q_PROPERTY(QList<MessageTagPill> pills READ pills NOTIFY pillsChanged)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY pillsChanged)
    // The colour a new label takes (the theme's accent at opening).
    Q_PROPERTY(QColor accent READ accent NOTIFY opened)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)

public:
    MessageTagsDialogState(ProviderScope& scope, QObject* parent = nullptr);

    // Opens for a channel message; any other message opens nothing.
    void open(const IRCMessage& message);

    QList<MessageTagPill> pills() const;
    bool hasTags() const { return !_tags.isEmpty(); }
    QColor accent() const { return QColor::fromRgba(_accent); }
    QString newName() const { return _newName; }
    void setNewName(const QString& name);
    bool isOpen() const { return _message.has_value(); }

    // A pill was tapped: the label is assigned, or taken off when it was.
    Q_INVOKABLE void toggleTag(const QString& tagId);
    // "Crear y asignar": false, and the dialog stays open, for a name of
    // blanks; else the label is made, assigned, and the dialog closes.
    Q_INVOKABLE bool createAndAssign();
    // "Cerrar" or the dialog closed otherwise.
    Q_INVOKABLE void close();

signals:
    void opened();
    void pillsChanged();
    void newNameChanged();
    void openRequested();
    void closeRequested();

private:
    ProviderScope& _scope;
    std::optional<IRCMessage> _message;
    QList<MessageTag> _tags;
    QRgb _accent = 0;
    QString _newName;
};

// "Editar mensaje": the text of an own message, edited in place.
class APP_EXPORT EditMessageDialogState : public RefusableMessageDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    EditMessageDialogState(IRCService& irc, QObject* parent = nullptr);

    // Opens with the message's current text.
    void open(const IRCMessage& message);

    QString text() const { return _text; }
    void setText(const QString& text);

    // "Guardar": true when the engine edited the message (the dialog closes
    // and "Mensaje editado" shows). A blank text or a message without an id
    // does nothing; a refusal sets `error`. Either way the dialog stays
    // open with its text.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void close();

signals:
    void textChanged();

private:
    QString _text;
};

// "Mensaje temporal": the message disappears from this client after the
// chosen minutes.
class APP_EXPORT TemporaryMessageDialogState : public RefusableMessageDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    // The pills' labels ("1 min", ...) and minutes, in order.
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QList<int> minutesOffered READ minutesOffered CONSTANT)
    Q_PROPERTY(int minutes READ minutes NOTIFY minutesChanged)

public:
    TemporaryMessageDialogState(IRCService& irc, QObject* parent = nullptr);

    // Opens with 5 minutes chosen.
    void open(const IRCMessage& message);

    QStringList labels() const;
    QList<int> minutesOffered() const;
    int minutes() const { return _minutes; }

    // A pill: minutes that are not offered change nothing.
    Q_INVOKABLE void choose(int minutes);
    // "Aplicar": true when the engine set the expiry (the dialog closes and
    // the confirmation shows). A message without an id does nothing; a
    // refusal sets `error`; either way the dialog stays open.
    Q_INVOKABLE bool apply();
    Q_INVOKABLE void close();

signals:
    void minutesChanged();

private:
    int _minutes = message_actions::kDefaultExpiryMinutes;
};

// "Estilo de chat": three layout preferences of the message rows, each
// saved the moment it changes, so the rows behind the sheet follow.
class APP_EXPORT ChatStyleSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    Q_PROPERTY(double avatarScale READ avatarScale NOTIFY preferencesChanged)
    Q_PROPERTY(QString avatarScaleLabel READ avatarScaleLabel NOTIFY preferencesChanged)
    Q_PROPERTY(bool animatedAvatars READ animatedAvatars NOTIFY preferencesChanged)
    Q_PROPERTY(bool inlineChannelAvatar READ inlineChannelAvatar NOTIFY preferencesChanged)
    Q_PROPERTY(double minimumScale READ minimumScale CONSTANT)
    Q_PROPERTY(double maximumScale READ maximumScale CONSTANT)
    Q_PROPERTY(double scaleStep READ scaleStep CONSTANT)

public:
    ChatStyleSheetState(ProviderScope& scope, QObject* parent = nullptr);

    void open();

    double avatarScale() const;
    QString avatarScaleLabel() const { return message_actions::avatarScaleLabel(avatarScale()); }
    bool animatedAvatars() const;
    bool inlineChannelAvatar() const;
    double minimumScale() const { return message_actions::kMinAvatarScale; }
    double maximumScale() const { return message_actions::kMaxAvatarScale; }
    double scaleStep() const
    {
        return (message_actions::kMaxAvatarScale - message_actions::kMinAvatarScale)
            / message_actions::kAvatarScaleSteps;
    }

    // Each saves at once; the scale is snapped to the slider's steps.
    Q_INVOKABLE void setAvatarScale(double scale);
    Q_INVOKABLE void setAnimatedAvatars(bool on);
    Q_INVOKABLE void setInlineChannelAvatar(bool on);

signals:
    void preferencesChanged();
    void openRequested();

private:
    ProviderScope& _scope;
};

// The four above, as the chat screen offers them to its QML.
class APP_EXPORT MessageActionDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    Q_PROPERTY(MessageTagsDialogState* tags READ tags CONSTANT)
    Q_PROPERTY(EditMessageDialogState* edit READ edit CONSTANT)
    Q_PROPERTY(TemporaryMessageDialogState* temporary READ temporary CONSTANT)
    Q_PROPERTY(ChatStyleSheetState* chatStyle READ chatStyle CONSTANT)

public:
    MessageActionDialogs(ProviderScope& scope, IRCService& irc, QObject* parent = nullptr);

    MessageTagsDialogState* tags() { return &_tags; }
    EditMessageDialogState* edit() { return &_edit; }
    TemporaryMessageDialogState* temporary() { return &_temporary; }
    ChatStyleSheetState* chatStyle() { return &_chatStyle; }

signals:
    void snackBarRequested(const QString& text, int durationMs);

private:
    MessageTagsDialogState _tags;
    EditMessageDialogState _edit;
    TemporaryMessageDialogState _temporary;
    ChatStyleSheetState _chatStyle;
};
