#pragma once

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class ProviderScope;

// What the application root does about the process's lifetime: every change
// of the application state goes to the engine (it acts on resume only), and
// private conversations are dropped from memory and from the history files
// when the application is about to quit and when the root goes away; the
// unread badge clears whenever the application becomes active again. It
// registers the desktop's notification handler, and it also
// creates, at start, the entries of the features that live as long as the
// root (release check, moderation server, reputation sync).
class APP_EXPORT AppLifecycle : public QObject {
    Q_OBJECT
public:
    // Follows the application object's state and quit when there is one.
    explicit AppLifecycle(ProviderScope& scope, QObject* parent = nullptr);
    // Runs the clean-up (a second run finds nothing more to delete).
    ~AppLifecycle() override;

    void handleApplicationState(Qt::ApplicationState state);

    // The message store keeps only channels; the stored private
    // conversations of every server are deleted: the fixed keys ("default",
    // Cedar, Alder, Larch) first, then every other server the history
    // files hold.
    void cleanupPrivateMessages();

    // The server keys the clean-up visits, in order.
    QStringList cleanupServerKeys() const;

private:
    QPointer<ProviderScope> _scope;
};
