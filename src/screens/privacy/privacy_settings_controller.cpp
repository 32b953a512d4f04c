/*
 * Keeps a page-side copy of the privacy values and passes user changes on to the service.
 * Construction connects to the service's announcements and starts its initialization; until that
 * completes, announcements are not copied and switches are ignored. A change never sets the local
 * fields directly: it goes to the service with the completion from _written(), and
 * _copyFromService() then brings the held values back and emits one valuesChanged().
 */
#include "screens/privacy/privacy_settings_controller.h"

#include "providers/nick_display.h"
#include "providers/provider_scope.h"
#include "providers/service_providers.h"
#include "services/privacy_service.h"
#include "utils/async.h"
#include "utils/plural.h"

#include <QCoreApplication>

// --- nick list --------------------------------------------------------------------------------

// --- page state -------------------------------------------------------------------------------

PrivacySettingsController::PrivacySettingsController(ProviderScope& scope, QObject* parent)
    : PrivacySettingsController(scope.read(privacyServiceProvider), parent,
                                [scope = QPointer<ProviderScope>(&scope)](const QString& nick) {
                                    // The function is stored in the controller and may be called
                                    // after the scope is gone; the guarded pointer then falls back
                                    // to the stored spelling.
                                    return scope ? spelledNick(nick, *scope) : nick;
                                })
{
}

PrivacySettingsController::PrivacySettingsController(PrivacyService& service, QObject* parent,
                                                     std::function<QString(const QString&)> spelling)
    : QObject(parent)
    , _service(service)
    , _spelling(std::move(spelling))
{
    _start();
}

QStringList PrivacySettingsController::_spelled(const QStringList& nicks) const
{
    // Calling an empty std::function would throw, so without a spelling the list is returned
    // unchanged.
    if (!_spelling)
        return nicks;
    QStringList shown;
    shown.reserve(nicks.size());
    for (const QString& nick : nicks)
        shown << _spelling(nick);
    return shown;
}

void PrivacySettingsController::_start()
{
    // Until the keys are read again the page shows only its spinner; after
    // that every announcement of the service is copied, whoever caused it.
    connect(&_service, &PrivacyService::changed, this, [this] {
        if (!_loading)
            _copyFromService();
    });
    // The completion may run after the page has been destroyed, so it holds a guarded pointer
    // instead of a bare this.
    QPointer<PrivacySettingsController> self(this);
    _service.initialize([self](std::optional<AsyncError> error) {
        if (!self)
            return;
        // A failed read leaves the service as it was: that is what is shown.
        if (error)
            emit self->snackBarRequested(QStringLiteral("No se pudieron leer los ajustes de privacidad"));
        // Cleared even after a failed read, or the page would keep its spinner and ignore its
        // switches. The values are copied before loadingChanged(), so a listener to that signal
        // finds them in place.
        self->_loading = false;
        self->_copyFromService();
        emit self->loadingChanged();
    });
}

void PrivacySettingsController::_copyFromService()
{
    // The fields and both lists are filled before the single signal, so the summaries and
    // incognitoDependentEnabled are read from one consistent state.
    _incognito = _service.incognitoMode();
    _hidePresence = _service.hidePresence();
    _hideTyping = _service.hideTyping();
    _allowWhois = _service.allowWhois();
    _saveHistory = _service.saveHistory();
    _blocked.setNicks(_spelled(_service.blockedUsers()));
    _allowed.setNicks(_spelled(_service.allowedUsers()));
    emit valuesChanged();
}

std::function<void(std::optional<AsyncError>)> PrivacySettingsController::_written()
{
    QPointer<PrivacySettingsController> self(this);
    return [self](std::optional<AsyncError> error) {
        if (!self)
            return;
        if (error)
            emit self->snackBarRequested(kWriteFailedText);
        // The service changed its value before writing, stored or not.
        if (!self->_loading)
            self->_copyFromService();
    };
}

QString PrivacySettingsController::allowWhoisLabel() const
{
    // The label text belongs to the service, so it is looked up in the "PrivacyService"
    // translation context; tr() would search under this class's name.
    return QCoreApplication::translate("PrivacyService", PrivacyService::kAllowWhoisLabel);
}

QString PrivacySettingsController::blockedSummary() const
{
    return plural::count(_blocked.count(), u"usuario", u"usuarios");
}

QString PrivacySettingsController::allowedSummary() const
{
    if (_allowed.count() == 0)
        return QStringLiteral("Todos pueden ver tu estado");
    return plural::count(_allowed.count(), u"usuario", u"usuarios");
}

void PrivacySettingsController::setSwitch(int which, bool value)
{
    if (_loading)
        return;
    switch (which) {
    case IncognitoSwitch:
        _service.setIncognitoMode(value, _written());
        break;
    case HidePresenceSwitch:
        // Incognito locks this card and the history card, and the check here holds even if the
        // page still sends the tap.
        if (_incognito)
            return;
        _service.setHidePresence(value, _written());
        break;
    case HideTypingSwitch:
        _service.setHideTyping(value, _written());
        break;
    case AllowWhoisSwitch:
        _service.setAllowWhois(value, _written());
        break;
    case SaveHistorySwitch:
        if (_incognito)
            return;
        _service.setSaveHistory(value, _written());
        break;
    default:
        return;
    }
}

QString PrivacySettingsController::blockUser(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return kBlankNickText;
    // The empty result only means that the nick was handed over. A write failure is reported
    // through the snack bar, not in the dialog.
    _service.blockUser(nick, _written());
    return {};
}

QString PrivacySettingsController::allowUser(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return kBlankNickText;
    _service.allowUser(nick, _written());
    return {};
}

void PrivacySettingsController::unblockUser(const QString& nick)
{
    _service.unblockUser(nick, _written());
}

void PrivacySettingsController::disallowUser(const QString& nick)
{
    _service.disallowUser(nick, _written());
}
