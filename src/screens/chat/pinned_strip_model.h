#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PinnedMessagesNotifier;

// The cards of the pinned-messages strip: the locally pinned messages of
// the conversation on screen, newest pin first. Empty without a
// conversation or without pins (the strip is then not shown).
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
    };

    explicit PinnedStripModel(PinnedMessagesNotifier& pins, QObject* parent = nullptr);

    void setConversation(const QString& conversation);

    // "Quitar mensaje fijado" of a card.
    Q_INVOKABLE void unpin(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void _reload();

    PinnedMessagesNotifier& _pins;
    QString _conversation;
    QList<IRCMessage> _rows;
};
