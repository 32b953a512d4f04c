#pragma once

// The registration card: how a notice of the nick service about the own
// nick is drawn in the chat instead of an ordinary row. Which card a notice
// gets, its texts, its colours and its button are worked out here without
// a window (the decision itself is the nick service's, nick_service_lines.h);
// the feature registers the card for the message list (timelineCard), whose
// row loads NickRegistrationCardRow.qml and only lays it out.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/nick_service_lines.h"
#include "views/timeline_cards.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCMessage;

namespace nick_registration {

// The card as the row draws it. A default card (kind "") draws nothing.
struct APP_EXPORT RegistrationCard {
    Q_GADGET
    QML_VALUE_TYPE(registrationCard)
    // "registered", "registeredNow", "notRegistered", "expiring",
    // "emailPending".
    Q_PROPERTY(QString kind MEMBER kind)
    // The sender and the time ("HH:mm") in the card's head.
    Q_PROPERTY(QString sender MEMBER sender)
    Q_PROPERTY(QString time MEMBER time)
    // The inner box: its Material icon, its colour and its title.
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QString title MEMBER title)
    // Under the title: the notice as received, or the card's own sentence;
    // "" for none.
    Q_PROPERTY(QString body MEMBER body)
    // The button: "identify", "register" or "" for none, its text and icon.
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString actionText MEMBER actionText)
    Q_PROPERTY(QString actionIcon MEMBER actionIcon)
    // The whole card in one sentence for screen readers.
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    QString kind;
    QString sender;
    QString time;
    QString icon;
    QColor color;
    QString title;
    QString body;
    QString action;
    QString actionText;
    QString actionIcon;
    QString accessibleName;

    bool operator==(const RegistrationCard&) const = default;
};

inline const QString kCardCaption = QStringLiteral("Registro de Nick");
inline constexpr QRgb kBlue = 0xFF2196F3;
inline constexpr QRgb kGreen = 0xFF4CAF50;
inline constexpr QRgb kOrange = 0xFFFF9800;
inline constexpr QRgb kAmber = 0xFFFFC107;

APP_EXPORT QString kindName(RegistrationCardKind kind);

// The card for one notice, its time already written "HH:mm".
APP_EXPORT RegistrationCard cardFor(const IRCMessage& message, const QString& timeText);

// A notice of the nick service saying the nick is not registered, newer
// than this many ms before a registration notice, sends that notice to an
// ordinary row: the card is already on screen for it.
inline constexpr qint64 kRegistrationLookBackMs = 10'000;

// Whether a message is drawn as a registration card: a registration notice
// of the nick service, unless a notice in `store` that says the nick is not
// registered came less than kRegistrationLookBackMs before it (one that
// says so itself is always a card).
APP_EXPORT bool drawnAsCard(const IRCMessage& message, const QList<IRCMessage>& store);

// The card as the feature registers it for the message list (the rows'
// "registration" look): drawnAsCard, its values a RegistrationCard.
APP_EXPORT timeline_cards::Card timelineCard();

} // namespace nick_registration

// What a registration card's button does: "identify" opens the nick
// service's identify dialog, "register" its registration dialog.
class APP_EXPORT NickRegistrationCardActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Over `scope`: the root scope when QML makes it.
    explicit NickRegistrationCardActions(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    Q_INVOKABLE void run(const QString& action);

private:
    ProviderScope& _scope;
};
