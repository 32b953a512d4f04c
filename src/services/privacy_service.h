#pragma once

// The user's privacy choices: five switches and the lists of blocked and
// allowed nicks, kept under the "privacy_" preference keys. The chat screen
// hides blocked nicks; the privacy settings screen shows and changes
// everything here.
//
// Where a client can act on a switch, it does: with history saving off (or
// incognito on) private conversations are kept neither in the history files
// nor in the stored message list, and with typing hidden no typing notice
// goes out. WHOIS answers come from the server, so "allowWhois" is only
// remembered (its label says so), and the presence switch is only kept.

#include "app_export.h"
#include "utils/async.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class ChatHistoryService;
class IRCService;
class PreferenceStore;
class TimeSource;

class APP_EXPORT PrivacyService : public QObject {
    Q_OBJECT
public:
    static inline const QString kIncognitoKey = QStringLiteral("privacy_incognito");
    static inline const QString kHidePresenceKey = QStringLiteral("privacy_hide_presence");
    static inline const QString kHideTypingKey = QStringLiteral("privacy_hide_typing");
    static inline const QString kAllowWhoisKey = QStringLiteral("privacy_allow_whois");
    static inline const QString kSaveHistoryKey = QStringLiteral("privacy_save_history");
    static inline const QString kBlockedUsersKey = QStringLiteral("privacy_blocked_users");
    static inline const QString kAllowedUsersKey = QStringLiteral("privacy_allowed_users");

    // Label of the WHOIS switch on the privacy screen: the server answers
    // WHOIS queries about the own nick whatever the client prefers.
    static constexpr const char* kAllowWhoisLabel = QT_TRANSLATE_NOOP("PrivacyService", "Permitir WHOIS (el servidor decide; el cliente no puede impedirlo)");

    // The process's instance: the one the application start installed (the
    // root scope's privacyServiceProvider, which governs that scope's history
    // files and engine, see attach()); before that, one over memory only.
    static PrivacyService& instance();
    // Installs the process's instance (none: back to the memory one). The
    // caller keeps it alive; a destroyed instance counts as none.
    static void setInstance(PrivacyService* service);

    // Over a given store and clock (tests, and the instance itself).
    PrivacyService(PreferenceStore& preferences, TimeSource& time, QObject* parent = nullptr);
    ~PrivacyService() override;

    // Reads the seven keys on the next turn of the event loop; a missing or
    // unreadable key gives its default. A field changed through a setter
    // while the read is pending keeps the new value. A failing read leaves
    // every field as it was and ends with the error.
    void initialize(Done done = {});

    bool incognitoMode() const { return _incognitoMode; }
    bool hidePresence() const { return _hidePresence; }
    bool hideTyping() const { return _hideTyping; }
    bool allowWhois() const { return _allowWhois; }
    bool saveHistory() const { return _saveHistory; }
    // Copies, lower-cased, in the order added.
    QStringList blockedUsers() const { return _blockedUsers; }
    QStringList allowedUsers() const { return _allowedUsers; }
    bool isUserBlocked(const QString& nick) const;

    // Whether lines of a conversation may be kept: channels always; private
    // conversations only while history is saved and incognito is off.
    bool keepsHistoryOf(const QString& target) const;
    // Whether typing notices may go out.
    bool sendsTypingNotices() const { return !_hideTyping; }

    // Each changes the field at once and then writes its key; `done` gets
    // the store's failure, if any (the field stays changed).
    void blockUser(const QString& nick, Done done = {});
    void unblockUser(const QString& nick, Done done = {});
    void allowUser(const QString& nick, Done done = {});
    void disallowUser(const QString& nick, Done done = {});
    // Turning incognito on also turns history saving off; both keys are
    // written. Turning it off leaves history saving as it is.
    void setIncognitoMode(bool value, Done done = {});
    // Ignored (nothing changes, nothing is written) while incognito is on.
    void setSaveHistory(bool value, Done done = {});
    void setAllowWhois(bool value, Done done = {});
    void setHideTyping(bool value, Done done = {});
    void setHidePresence(bool value, Done done = {});

    // Makes the history files refuse private lines and the engine hold back
    // typing notices whenever these switches say so, from now on. Once the
    // engine is attached, its server's channel prefixes tell channels from
    // private conversations.
    void attach(ChatHistoryService& history);
    void attach(IRCService& engine);

signals:
    void changed();

private:
    enum Field {
        IncognitoField = 1 << 0,
        HidePresenceField = 1 << 1,
        HideTypingField = 1 << 2,
        AllowWhoisField = 1 << 3,
        SaveHistoryField = 1 << 4,
        BlockedField = 1 << 5,
        AllowedField = 1 << 6,
    };

    void _load(Done done);
    void _touched(int fields);
    void _write(const std::function<void(PreferenceStore&)>& write, const Done& done);
    static QStringList _normalised(const QStringList& nicks);

    PreferenceStore& _preferences;
    TimeSource& _time;

    bool _incognitoMode = false;
    bool _hidePresence = false;
    bool _hideTyping = false;
    bool _allowWhois = true;
    bool _saveHistory = true;
    QStringList _blockedUsers;
    QStringList _allowedUsers;
    // Names the channels (by its server's prefixes) once attached.
    QPointer<IRCService> _engine;

    // Reads scheduled and not yet run, and the fields set since the oldest
    // of them was scheduled (those keep their new values).
    int _pendingLoads = 0;
    int _touchedFields = 0;
};
