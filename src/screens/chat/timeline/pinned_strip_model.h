#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;
class PinnedMessagesNotifier;

// The cards of the pinned-messages strip for the conversation on screen:
// first the messages pinned for everyone in it (by anyone, newest pin
// first), then the ones pinned on this device only (newest first) that are
// not already there. Empty without a conversation or without pins (the
// strip is then not shown).
class APP_EXPORT PinnedStripModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's message area")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        // The text as stored.
        TextRole,
        // Pinned for everyone (else on this device only).
        SharedRole,
        // Who pinned it for everyone; empty when unknown or local.
        PinnedByRole,
    };

    // Without an engine only the local pins are shown.
    explicit PinnedStripModel(PinnedMessagesNotifier& pins, IRCService* irc = nullptr, QObject* parent = nullptr);

    void setConversation(const QString& conversation);

    // "Quitar mensaje fijado" of a card: a local pin leaves this device's
    // list; a shared one is unpinned for everyone, as "Desfijar mensaje".
    Q_INVOKABLE void unpin(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void _reload();

    struct Card {
        IRCMessage message;
        bool shared = false;
    };

    PinnedMessagesNotifier& _pins;
    IRCService* _irc = nullptr;
    QString _conversation;
    QList<Card> _rows;
};
