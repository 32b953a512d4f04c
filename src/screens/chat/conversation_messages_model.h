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
    // The line as the placeholder shows it: "nick: text", "* nick text"
    // for an action, "nick text" for a notice about someone (a join, a
    // nick change), the bare text when there is no nick.
    static constexpr int DisplayTextRole = Qt::UserRole + 100;
    static QString displayText(const QString& nick, const QString& text, bool isSystem, bool isAction);

    explicit ConversationMessagesModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString conversation() const { return _conversation; }
    void setConversation(const QString& name);

signals:
    void conversationChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString _conversation;
};
