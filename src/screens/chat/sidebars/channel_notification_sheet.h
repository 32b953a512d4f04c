#pragma once

#include "app_export.h"
#include "models/notification_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

// The notification sheet of one conversation entry (a long press): the
// conversation's level, the global do-not-disturb and sound switches, the
// mention sound, the channel tools for a channel, the archive row for a
// private conversation and the nick recovery for the nick service's. Every
// row shows the stored value, also after a change made while the sheet is
// open, and every change is stored at once.
class APP_EXPORT ChannelNotificationSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel tree owns the notification sheet")
    Q_PROPERTY(QString name READ name NOTIFY conversationChanged)
    Q_PROPERTY(bool isPrivate READ isPrivate NOTIFY conversationChanged)
    Q_PROPERTY(QString title READ title NOTIFY conversationChanged)
    Q_PROPERTY(bool doNotDisturb READ doNotDisturb NOTIFY settingsChanged)
    // 0 "Todas las mensajes", 1 "Solo menciones", 2 "Silenciado".
    Q_PROPERTY(int levelIndex READ levelIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList levelTexts READ levelTexts CONSTANT)
    Q_PROPERTY(bool soundForPrivates READ soundForPrivates NOTIFY settingsChanged)
    Q_PROPERTY(bool soundForMentions READ soundForMentions NOTIFY settingsChanged)
    Q_PROPERTY(int mentionSoundIndex READ mentionSoundIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString mentionSoundText READ mentionSoundText NOTIFY settingsChanged)
    Q_PROPERTY(QStringList mentionSoundTexts READ mentionSoundTexts CONSTANT)
    // Rows that show only for some conversations.
    Q_PROPERTY(bool showChannelTools READ showChannelTools NOTIFY conversationChanged)
    Q_PROPERTY(bool showArchiveRow READ showArchiveRow NOTIFY conversationChanged)
    Q_PROPERTY(bool archived READ archived NOTIFY settingsChanged)
    Q_PROPERTY(QString archiveText READ archiveText NOTIFY settingsChanged)
    Q_PROPERTY(QString archiveIcon READ archiveIcon NOTIFY settingsChanged)
    Q_PROPERTY(bool showRecoverNick READ showRecoverNick NOTIFY conversationChanged)

public:
    static inline const QString kArchiveSubtitle
        = QStringLiteral("Mueve este privado a la sección de “Privados archivados”");
    static inline const QString kNickServiceConversation = QStringLiteral("nick");

    explicit ChannelNotificationSheet(ProviderScope& scope, QObject* parent = nullptr);

    static QString levelText(NotificationLevel level);
    static QString mentionSoundName(MentionSound sound);
    static NotificationLevel levelAt(int index);
    static MentionSound mentionSoundAt(int index);

    // The sheet is for this conversation (a channel when the server classes it so).
    void open(const QString& name);

    QString name() const { return _name; }
    bool isPrivate() const;
    QString title() const { return QStringLiteral("Notificaciones para ") + _name; }
    bool doNotDisturb() const;
    NotificationLevel level() const;
    int levelIndex() const { return int(level()); }
    QStringList levelTexts() const;
    bool soundForPrivates() const;
    bool soundForMentions() const;
    int mentionSoundIndex() const;
    QString mentionSoundText() const;
    QStringList mentionSoundTexts() const;
    bool showChannelTools() const { return !isPrivate(); }
    bool showArchiveRow() const { return isPrivate(); }
    bool archived() const;
    QString archiveText() const;
    QString archiveIcon() const { return archived() ? QStringLiteral("unarchive") : QStringLiteral("archive"); }
    bool showRecoverNick() const { return isPrivate() && _name.toLower() == kNickServiceConversation; }

    // The switch shows one value; a change asks for the other one.
    Q_INVOKABLE void toggleDoNotDisturb();
    // A level closes the sheet.
    Q_INVOKABLE void chooseLevel(int index);
    Q_INVOKABLE void toggleSoundForPrivates();
    Q_INVOKABLE void toggleSoundForMentions();
    Q_INVOKABLE void chooseMentionSound(int index);
    // These close the sheet and open another window.
    Q_INVOKABLE void openInsights();
    Q_INVOKABLE void openModerationTemplates();
    Q_INVOKABLE void toggleArchive();
    Q_INVOKABLE void openRecoverNick();

signals:
    void conversationChanged();
    void settingsChanged();
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs);

private:
    ProviderScope& _scope;
    QString _name;
};
