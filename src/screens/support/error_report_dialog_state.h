#pragma once

// The error report dialog's state: the form's choices and checks, this
// machine's facts, and the one request that sends the report to the
// network's web host. The dialog shows exactly what is sent: the facts box
// lists the nick and the window size too, and passwords typed into the
// description or the steps are masked in the fields before anything leaves.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// This machine's facts, found in one place.
struct APP_EXPORT DeviceFacts {
    QString platform;
    QString version;
    QString device;
    QString os;
    static DeviceFacts detect();
};

class APP_EXPORT ErrorReportDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY nickChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString platform READ platform NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString device READ device NOTIFY changed)
    Q_PROPERTY(QString os READ os NOTIFY changed)
    Q_PROPERTY(QString severity READ severity WRITE setSeverity NOTIFY changed)
    Q_PROPERTY(QString reproducible READ reproducible WRITE setReproducible NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY textsChanged)
    Q_PROPERTY(QString steps READ steps WRITE setSteps NOTIFY textsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY textsChanged)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    Q_PROPERTY(QString shownNick READ shownNick NOTIFY changed)
    Q_PROPERTY(QString screen READ screen NOTIFY changed)

public:
    static inline const QString kDescriptionTooShort = QStringLiteral("Describe el problema con al menos 10 caracteres");
    static inline const QString kEmailInvalid = QStringLiteral("Introduce un email válido");
    static inline const QString kRefusedText = QStringLiteral("No se pudo enviar el reporte. Inténtalo de nuevo.");
    static inline const QString kConnectionText
        = QStringLiteral("Error de conexión. Comprueba tu red e inténtalo de nuevo.");
    static inline const QString kAcceptedText = QStringLiteral("Reporte enviado. ¡Gracias por tu ayuda!");
    static constexpr int kDescriptionMinChars = 10;
    static constexpr int kDescriptionMaxChars = 2000;
    static constexpr int kStepsMaxChars = 1500;
    static constexpr qint64 kTimeoutMs = 15'000;
    static constexpr int kAcceptedSnackMs = 4000;
    static inline const QString kAcceptedColor = QStringLiteral("#388E3C");

    explicit ErrorReportDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    bool isSubmitting() const { return _isSubmitting; }
    QString errorMessage() const { return _errorMessage; }
    QString platform() const { return _platform; }
    QString version() const { return _version; }
    QString device() const { return _device; }
    QString os() const { return _os; }
    QString severity() const { return _severity; }
    void setSeverity(const QString& value);
    QString reproducible() const { return _reproducible; }
    void setReproducible(const QString& value);
    QString description() const { return _description; }
    void setDescription(const QString& text);
    QString steps() const { return _steps; }
    void setSteps(const QString& text);
    QString email() const { return _email; }
    void setEmail(const QString& text);
    QString descriptionError() const { return _descriptionError; }
    QString emailError() const { return _emailError; }
    qreal windowWidth() const { return _windowWidth; }
    void setWindowWidth(qreal w);
    qreal windowHeight() const { return _windowHeight; }
    void setWindowHeight(qreal h);
    // The nick the report carries: the own nick now, else the one given.
    QString shownNick() const;
    // "1280x800".
    QString screen() const;

    // The field checks; an empty text when valid.
    static QString checkDescription(const QString& text);
    static QString checkEmail(const QString& text);
    // The severity and reproducibility values, in their order.
    static QStringList severityValues();
    static QStringList reproducibleValues();

    // The facts of this machine, stored unless the dialog went away first.
    void _detectDeviceInfo();
    // "Enviar reporte": checks the form and sends it.
    Q_INVOKABLE void submit();
    // The dialog closed: any answer still to come is dropped.
    Q_INVOKABLE void close();

    // The request body for the current form (exposed for the dialog's tests).
    QByteArray _body() const;
    // What the server's answer says: accepted, with the text to show on
    // green, or refused, with the text the dialog shows.
    struct Reply {
        bool accepted = false;
        QString message;
    };
    static Reply _readReply(int status, const QByteArray& body);

signals:
    void nickChanged();
    void changed();
    void textsChanged();
    // The report was accepted: the dialog closes and the screen beneath
    // shows `text` on green.
    void accepted(const QString& text, int durationMs, const QString& color);

private:
    void _fail(const QString& message);

    ProviderScope& _scope;
    QString _nick;
    bool _isSubmitting = false;
    bool _closed = false;
    QString _errorMessage;
    QString _platform;
    QString _version;
    QString _device;
    QString _os;
    QString _severity = QStringLiteral("medio");
    QString _reproducible = QStringLiteral("a_veces");
    QString _description;
    QString _steps;
    QString _email;
    QString _descriptionError;
    QString _emailError;
    qreal _windowWidth = 0;
    qreal _windowHeight = 0;
};
