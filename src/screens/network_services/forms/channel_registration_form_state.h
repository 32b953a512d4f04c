#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/network_services/forms/service_form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Registro de Canal": checks the form when it is sent and then opens the
// network's channel-registration page in the browser, where the channel is
// actually registered. None of the typed values goes anywhere; the nick
// password never even reaches this object (the form tells only whether its
// field is filled). ChannelRegistrationDialog.qml draws it.
class APP_EXPORT ChannelRegistrationFormState : public ServiceFormState {
    Q_OBJECT
    QML_ELEMENT

    // The rule each checked field failed at the last submit ("" when none).
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString antispamError READ antispamError NOTIFY errorsChanged)

public:
    static inline const QString kOpenedText
        = QStringLiteral("Formulario abierto en el navegador. Por favor, completa el registro allí.");
    static constexpr int kOpenedSnackMs = 4000;
    static inline const QString kNotOpenedText = QStringLiteral("No se pudo abrir el formulario web");
    static constexpr int kNotOpenedSnackMs = 2000;
    static constexpr int kMinNameLength = 3;

    explicit ChannelRegistrationFormState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nameError() const { return _nameError; }
    QString descriptionError() const { return _descriptionError; }
    QString emailError() const { return _emailError; }
    QString passwordError() const { return _passwordError; }
    QString antispamError() const { return _antispamError; }

    // The first rule each field fails ("" when it passes), on the text as
    // typed, except the anti-spam answer, which is trimmed.
    static QString checkName(const QString& typed);
    static QString checkDescription(const QString& typed);
    static QString checkEmail(const QString& typed);
    static QString checkPassword(bool given);
    static QString checkAntispam(const QString& typed);

    // A new form for `nick`: no errors, not submitting.
    Q_INVOKABLE void open(const QString& nick);
    // "Registrar Canal". True when the form closes: every field passed and
    // the browser took the page. When the page could not be opened the form
    // stays as it is, usable again, and a snack bar says so.
    Q_INVOKABLE bool submit(const QString& name, const QString& description, const QString& email,
                            bool passwordGiven, const QString& antispam);

private:
    QString _nameError;
    QString _descriptionError;
    QString _emailError;
    QString _passwordError;
    QString _antispamError;
};
