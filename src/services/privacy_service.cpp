/*
 * Keeps the user's privacy choices in memory, backed by a PreferenceStore, and answers questions
 * about them from memory. initialize() schedules _load(), which fills the fields from the store. A
 * change goes the other way: the field is set, _touched() announces it, and _write() stores it and
 * reports to `done`. Choices made while a load is pending are marked so that the load does not
 * overwrite them. The attach() methods give the chat history and the IRC engine callbacks that ask
 * this service when they are called, so later changes apply at once.
 */
#include "services/privacy_service.h"

#include "platform/preference_store.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "utils/channel_names.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace {

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

namespace {

QPointer<PrivacyService>& installedPrivacyService()
{
    static QPointer<PrivacyService> service;
    return service;
}

} // namespace

PrivacyService& PrivacyService::instance()
{
    // The installed service is held by a QPointer, so once it is destroyed the fallback answers
    // again.
    if (PrivacyService* service = installedPrivacyService())
        return *service;
    // Before the application has its stores: choices last for the run.
    static MemoryPreferenceStore memory;
    // Declared after `memory`, to which it holds a reference, so that it is destroyed first.
    static PrivacyService fallback(memory, TimeSource::system());
    return fallback;
}

void PrivacyService::setInstance(PrivacyService* service)
{
    installedPrivacyService() = service;
}

PrivacyService::PrivacyService(PreferenceStore& preferences, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _preferences(preferences)
    , _time(time)
{
}

PrivacyService::~PrivacyService() = default;

// --- load ---------------------------------------------------------------------------

void PrivacyService::initialize(Done done)
{
    // Counted here and not in _load(), so that a choice made before the load runs is already
    // marked by _touched().
    ++_pendingLoads;
    _time.singleShot(0, this, [this, done = std::move(done)] { _load(done); });
}

QStringList PrivacyService::_normalised(const QStringList& nicks)
{
    // Lists written here are lower-cased without repeats; a list written by
    // hand or by another program is brought to that form so that every
    // entry can be matched and removed again.
    QStringList out;
    for (const QString& nick : nicks) {
        // " Ana ", "ana" and "" together leave the single entry "ana".
        const QString n = nick.trimmed().toLower();
        if (!n.isEmpty() && !out.contains(n))
            out.append(n);
    }
    return out;
}

void PrivacyService::_load(Done done)
{
    // Copied before the marks are cleared. With two loads pending the first leaves the marks in
    // place, so the second spares the same fields; the last one clears them.
    const int keep = _touchedFields;
    if (--_pendingLoads <= 0) {
        _pendingLoads = 0;
        _touchedFields = 0;
    }
    // Everything is read into locals first, so a store that throws halfway leaves all the fields
    // as they were and changed() is not emitted.
    bool incognito = false, hidePresence = false, hideTyping = false, allowWhois = true, saveHistory = true;
    QStringList blocked, allowed;
    try {
        incognito = _preferences.getBool(kIncognitoKey).value_or(false);
        hidePresence = _preferences.getBool(kHidePresenceKey).value_or(false);
        hideTyping = _preferences.getBool(kHideTypingKey).value_or(false);
        allowWhois = _preferences.getBool(kAllowWhoisKey).value_or(true);
        saveHistory = _preferences.getBool(kSaveHistoryKey).value_or(true);
        blocked = _normalised(_preferences.getStringList(kBlockedUsersKey).value_or(QStringList {}));
        allowed = _normalised(_preferences.getStringList(kAllowedUsersKey).value_or(QStringList {}));
    } catch (const std::exception& e) {
        WL_DEBUG(lcServices) << "⚠️ [PrivacyService] Error cargando privacidad: " << errorText(e);
        if (done)
            done(AsyncError::state(errorText(e)));
        return;
    }
    if (!(keep & IncognitoField))
        _incognitoMode = incognito;
    if (!(keep & HidePresenceField))
        _hidePresence = hidePresence;
    if (!(keep & HideTypingField))
        _hideTyping = hideTyping;
    if (!(keep & AllowWhoisField))
        _allowWhois = allowWhois;
    if (!(keep & SaveHistoryField))
        _saveHistory = saveHistory;
    if (!(keep & BlockedField))
        _blockedUsers = blocked;
    if (!(keep & AllowedField))
        _allowedUsers = allowed;
    emit changed();
    if (done)
        done(std::nullopt);
}

// --- reads ----------------------------------------------------------------------------

bool PrivacyService::isUserBlocked(const QString& nick) const
{
    return _blockedUsers.contains(nick.trimmed().toLower());
}

bool PrivacyService::keepsHistoryOf(const QString& target) const
{
    // Channels are kept whatever the settings say; the choices below govern the other targets. The
    // engine's own test is preferred while one is attached.
    if (_engine ? _engine->isChannelName(target) : irc::isChannelName(target))
        return true;
    return _saveHistory && !_incognitoMode;
}

// --- changes --------------------------------------------------------------------------

void PrivacyService::_touched(int fields)
{
    // Marks matter only to a load still to come, so without one nothing is recorded.
    if (_pendingLoads > 0)
        _touchedFields |= fields;
    emit changed();
}

void PrivacyService::_write(const std::function<void(PreferenceStore&)>& write, const Done& done)
{
    // `write` runs before this method returns, which is why callers may pass lambdas that capture
    // their locals by reference. When the store throws, the new value stays in memory and `done`
    // gets the error.
    try {
        write(_preferences);
    } catch (const std::exception& e) {
        WL_DEBUG(lcServices) << "⚠️ [PrivacyService] Error guardando privacidad: " << errorText(e);
        if (done)
            done(AsyncError::state(errorText(e)));
        return;
    }
    if (done)
        done(std::nullopt);
}

void PrivacyService::blockUser(const QString& nick, Done done)
{
    const QString n = nick.trimmed().toLower();
    // A blank or already listed nick is a success without a signal or a write.
    if (n.isEmpty() || _blockedUsers.contains(n)) {
        if (done)
            done(std::nullopt);
        return;
    }
    _blockedUsers.append(n);
    _touched(BlockedField);
    // Copied after changed() was emitted, so what a directly connected slot did to the list is
    // written too.
    const QStringList list = _blockedUsers;
    _write([&](PreferenceStore& p) { p.setStringList(kBlockedUsersKey, list); }, done);
}

void PrivacyService::unblockUser(const QString& nick, Done done)
{
    // Removing one entry is enough, as the list holds no repeats. An unknown nick still causes a
    // signal and a write.
    _blockedUsers.removeOne(nick.trimmed().toLower());
    _touched(BlockedField);
    const QStringList list = _blockedUsers;
    _write([&](PreferenceStore& p) { p.setStringList(kBlockedUsersKey, list); }, done);
}

void PrivacyService::allowUser(const QString& nick, Done done)
{
    const QString n = nick.trimmed().toLower();
    if (n.isEmpty() || _allowedUsers.contains(n)) {
        if (done)
            done(std::nullopt);
        return;
    }
    // The blocked list is not consulted or altered; the two lists are independent here.
    _allowedUsers.append(n);
    _touched(AllowedField);
    const QStringList list = _allowedUsers;
    _write([&](PreferenceStore& p) { p.setStringList(kAllowedUsersKey, list); }, done);
}

void PrivacyService::disallowUser(const QString& nick, Done done)
{
    _allowedUsers.removeOne(nick.trimmed().toLower());
    _touched(AllowedField);
    const QStringList list = _allowedUsers;
    _write([&](PreferenceStore& p) { p.setStringList(kAllowedUsersKey, list); }, done);
}

void PrivacyService::setIncognitoMode(bool value, Done done)
{
    _incognitoMode = value;
    int fields = IncognitoField;
    // Turning incognito on also turns history saving off, and both fields are marked. Turning it
    // off does not restore saving: true becomes false and stays so until setSaveHistory(true).
    if (value) {
        _saveHistory = false;
        fields |= SaveHistoryField;
    }
    _touched(fields);
    const bool saveHistory = _saveHistory;
    _write(
        [&](PreferenceStore& p) {
            p.setBool(kIncognitoKey, value);
            p.setBool(kSaveHistoryKey, saveHistory);
        },
        done);
}

void PrivacyService::setSaveHistory(bool value, Done done)
{
    // While incognito is on the request is dropped, yet `done` reports success; neither memory nor
    // store changes.
    if (_incognitoMode) {
        if (done)
            done(std::nullopt);
        return;
    }
    _saveHistory = value;
    _touched(SaveHistoryField);
    _write([&](PreferenceStore& p) { p.setBool(kSaveHistoryKey, value); }, done);
}

void PrivacyService::setAllowWhois(bool value, Done done)
{
    // Unlike adding a nick, setting the value already held is still announced and written.
    _allowWhois = value;
    _touched(AllowWhoisField);
    _write([&](PreferenceStore& p) { p.setBool(kAllowWhoisKey, value); }, done);
}

void PrivacyService::setHideTyping(bool value, Done done)
{
    _hideTyping = value;
    _touched(HideTypingField);
    _write([&](PreferenceStore& p) { p.setBool(kHideTypingKey, value); }, done);
}

void PrivacyService::setHidePresence(bool value, Done done)
{
    _hidePresence = value;
    _touched(HidePresenceField);
    _write([&](PreferenceStore& p) { p.setBool(kHidePresenceKey, value); }, done);
}

// --- gates ----------------------------------------------------------------------------

void PrivacyService::attach(ChatHistoryService& history)
{
    // The callback may outlive this service; the guarded pointer then reads null and saving is
    // allowed.
    history.setSaveGate([self = QPointer<PrivacyService>(this)](const QString& target) {
        return !self || self->keepsHistoryOf(target);
    });
}

void PrivacyService::attach(IRCService& engine)
{
    // Kept for keepsHistoryOf(), which asks the engine what a channel name is.
    _engine = &engine;
    engine.setTypingNoticesAllowed([self = QPointer<PrivacyService>(this)] { return !self || self->sendsTypingNotices(); });
}
