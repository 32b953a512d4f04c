#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/network_services/forms/service_form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Solicitar IP Virtual": checks the vhost as typed when the form is sent
// and asks the host service for it, then, half a second later, the
// network's vhost robot. VirtualIPDialog.qml draws it.
class APP_EXPORT VirtualIPFormState : public ServiceFormState {
    Q_OBJECT
    QML_ELEMENT

    // "usuario." and the network's domain.
    Q_PROPERTY(QString example READ example CONSTANT)
    // The vhost field's rule that failed at the last submit ("" when none).
    Q_PROPERTY(QString vhostError READ vhostError NOTIFY errorsChanged)
    // Why the last valid submit sent nothing ("" when it did, or before).
    Q_PROPERTY(QString sendError READ sendError NOTIFY errorsChanged)

public:
    static inline const QString kHostService = QStringLiteral("HostServ");
    // The vhost robot is asked this long after the host service.
    static constexpr int kSecondRequestDelayMs = 500;
    static constexpr int kMinVhostLength = 3;

    explicit VirtualIPFormState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    static QString example();
    QString vhostError() const { return _vhostError; }
    QString sendError() const { return _sendError; }

    // The first rule the vhost, as typed, fails; "" when it passes.
    static QString checkVhost(const QString& typed);
    // "Solicitando IP virtual ..." for the trimmed vhost.
    static QString requestingText(const QString& vhost);

    // A new form for `nick`: no errors, not submitting.
    Q_INVOKABLE void open(const QString& nick);
    // "Solicitar IP Virtual". True when the form closes: the vhost passed
    // the rules and the request to the host service was written; the vhost
    // robot's follows kSecondRequestDelayMs later, whatever became of the
    // form.
    Q_INVOKABLE bool submit(const QString& typed);

private:
    QString _vhostError;
    QString _sendError;
};
