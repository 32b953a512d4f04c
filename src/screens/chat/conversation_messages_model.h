#pragma once

#include "app_export.h"

#include <QSortFilterProxyModel>
#include <QString>

// The rows of a message list that belong to one conversation (its name
// compared without letter case), in the list's order. Follows the source's
// row changes; an empty conversation shows nothing.
class APP_EXPORT ConversationMessagesModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(QString conversation READ conversation WRITE setConversation NOTIFY conversationChanged)

public:
    explicit ConversationMessagesModel(QObject* parent = nullptr);

    QString conversation() const { return _conversation; }
    void setConversation(const QString& name);

signals:
    void conversationChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString _conversation;
};
