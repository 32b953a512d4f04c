#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/irc/conversation_store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;

// The kick, ban and topic dialogs of a channel: one dialog at a time, with
// the channel (and nick) it was opened for and one text field. Confirming
// hands the trimmed field to the engine; when a line was written the dialog
// closes and a snack bar says what went out, and when nothing was written
// (no connection, or a nick or channel that is not one word) the dialog
// stays open and says so. A blank topic does nothing at all.
class APP_EXPORT ChannelDialogsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString channel READ channel NOTIFY changed)
    Q_PROPERTY(QString nick READ nick NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY changed)
    Q_PROPERTY(QString fieldHint READ fieldHint NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    // Kick and ban confirm in red; the topic in the theme's primary colour.
    Q_PROPERTY(bool destructive READ destructive NOTIFY changed)
    // The topic's field takes several lines; the reasons' one.
    Q_PROPERTY(bool multiLine READ multiLine NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Why the last confirmation sent nothing ("" when it did, or before).
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    enum class Kind {
        None,
        Kick,
        Ban,
        Topic
    };
    Q_ENUM(Kind)

    // How long the confirmation stays.
    static constexpr int kSnackMs = 2000;

    explicit ChannelDialogsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Each opens its dialog in place of any open one; false (nothing opens)
    // for a blank channel or nick.
    Q_INVOKABLE bool openKick(const QString& channel, const QString& nick);
    Q_INVOKABLE bool openBan(const QString& channel, const QString& nick);
    Q_INVOKABLE bool openTopic(const QString& channel);
    // The confirm button: true when the dialog closed.
    Q_INVOKABLE bool confirm();
    // Closed without confirming (Cancelar, Escape, a tap outside).
    Q_INVOKABLE void close();

    Kind kind() const { return _kind; }
    bool isOpen() const { return _kind != Kind::None; }
    QString channel() const { return _channel; }
    QString nick() const { return _nick; }
    QString title() const;
    QString line() const;
    QString fieldLabel() const;
    QString fieldHint() const;
    QString confirmText() const;
    bool destructive() const { return _kind == Kind::Kick || _kind == Kind::Ban; }
    bool multiLine() const { return _kind == Kind::Topic; }
    QString text() const { return _text; }
    void setText(const QString& text);
    QString error() const { return _error; }

    // The stored topic the topic dialog starts with: that of the first entry
    // whose key equals `channel` ignoring case; "" without an entry or a
    // topic.
    static QString topicPrefill(const ConversationStore::Map& channels, const QString& channel);
    // A topic as it travels: trimmed, each line break (CR LF, CR or LF) a
    // space.
    static QString oneLineTopic(const QString& topic);

signals:
    void changed();
    void textChanged();
    // The dialog's QML opens and closes on these.
    void openRequested();
    void closeRequested();
    // Same arguments as the moderation layer's snack bar.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    bool _open(Kind kind, const QString& channel, const QString& nick, const QString& text);
    void _finish(const QString& snack);

    ProviderScope& _scope;
    IRCService& _irc;
    Kind _kind = Kind::None;
    QString _channel;
    QString _nick;
    QString _text;
    QString _error;
};
