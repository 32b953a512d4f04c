#pragma once

#include "app_export.h"
#include "screens/chat/sidebars/channel_tree_model.h"
#include "screens/chat/sidebars/user_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ProviderScope;

// The two side panels of the chat screen: the channel tree on the left with
// the buttons under it, and the user list on the right with its header's
// channel tools. Both panels' feedback comes out of one signal.
class APP_EXPORT ChatSidebars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's state owns its sidebars")
    Q_PROPERTY(ChannelTreeModel* channelTree READ channelTree CONSTANT)
    Q_PROPERTY(UserListModel* userList READ userList CONSTANT)
    // The radio's controls and "Peticiones" show.
    Q_PROPERTY(bool radioEnabled READ radioEnabled CONSTANT)

public:
    explicit ChatSidebars(ProviderScope& scope, QObject* parent = nullptr);
    ~ChatSidebars() override;

    ChannelTreeModel* channelTree() const { return _tree; }
    UserListModel* userList() const { return _users; }
    bool radioEnabled() const;

    // "Peticiones": the radio's song-request dialog.
    Q_INVOKABLE void openSongRequests();
    // "Unirse multisala", for the conversation on screen.
    Q_INVOKABLE void openMultisala();
    // The user panel's gear: the settings of the channel on screen.
    Q_INVOKABLE void openChannelSettings();

signals:
    void snackBarRequested(const QString& text, int durationMs);
    void buzzSnackRequested(const QString& text, bool sent);

private:
    void _unavailableUnless(bool opened);
    QString _current() const;

    ProviderScope& _scope;
    ChannelTreeModel* _tree = nullptr;
    UserListModel* _users = nullptr;
};
