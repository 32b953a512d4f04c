#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

// What every service form shares: the own nick it was opened for, whether
// a submit is under way, and the signals its dialog listens to. Each form
// adds its fields' errors (announced with errorsChanged) and its submit.
class APP_EXPORT ServiceFormState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The own nick, shown read-only.
    Q_PROPERTY(QString nick READ nick NOTIFY opened)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    QString nick() const { return _nick; }
    bool submitting() const { return _submitting; }

signals:
    void opened();
    void errorsChanged();
    void submittingChanged();
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

protected:
    ServiceFormState(ProviderScope& scope, QObject* parent);

    // A new form for `nick`, not submitting; the form has cleared its
    // errors before.
    void _open(const QString& nick);
    void _setSubmitting(bool submitting);

    ProviderScope& _scope;

private:
    QString _nick;
    bool _submitting = false;
};
