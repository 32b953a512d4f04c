/*
 * Feeds the WHOIS dialog from a single record. Setting the record stores it, rebuilds the rows and
 * emits recordChanged, which notifies every property at once. The rows are kept as a member, while
 * the other values are read from the record on each call.
 */
#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/moderation/whois/whois_record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the WHOIS dialog shows of one record: the header, the body's
// sections and rows, the banners and the channel tags.
class APP_EXPORT WhoisDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WhoisRecord record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString nick READ nick NOTIFY recordChanged)
    // The real name under the nick, "" for none.
    Q_PROPERTY(QString realName READ realName NOTIFY recordChanged)
    Q_PROPERTY(QList<WhoisRow> rows READ rows NOTIFY recordChanged)
    Q_PROPERTY(bool isStaff READ isStaff NOTIFY recordChanged)
    Q_PROPERTY(QString staffRole READ staffRole NOTIFY recordChanged)
    Q_PROPERTY(QStringList channels READ channels NOTIFY recordChanged)
    // "Canales (N)".
    Q_PROPERTY(QString channelsTitle READ channelsTitle NOTIFY recordChanged)
public:
    explicit WhoisDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    WhoisRecord record() const { return _record; }
    // Does not compare with the old record: setting an equal one still rebuilds the rows against
    // the current time.
    void setRecord(const WhoisRecord& record);

    QString nick() const { return _record.info().nick(); }
    // A missing real name becomes an empty string, so QML has no unset case to handle.
    QString realName() const { return _record.info().realName().value_or(QString()); }
    const QList<WhoisRow>& rows() const { return _rows; }
    bool isStaff() const { return _record.info().isStaff(); }
    QString staffRole() const { return _record.info().staffRole().value_or(QString()); }
    QStringList channels() const { return _record.info().channels(); }
    QString channelsTitle() const;

signals:
    void recordChanged();

private:
    // Held by reference, so the scope must outlive this object.
    ProviderScope& _scope;
    WhoisRecord _record;
    // Derived from _record; a change to one without the other would leave the body out of step
    // with the header.
    QList<WhoisRow> _rows;
};
