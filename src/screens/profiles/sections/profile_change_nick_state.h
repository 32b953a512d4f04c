#pragma once

// "Cambiar Nick" of the own profile page: the current nick, and an edit
// mode whose field asks the server for a new nick. The nick shown changes
// only once the server accepted it. While editing, a nick change from
// elsewhere leaves the typed text alone.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/profiles/profile_common.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT ProfileChangeNickState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick of the page.
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY ownChanged)
    // The page is the user's own: the section shows.
    Q_PROPERTY(bool own READ own NOTIFY ownChanged)
    // The own nick, or "Usuario" when there is none.
    Q_PROPERTY(QString currentNick READ currentNick NOTIFY currentNickChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    // The new-nick field.
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)

public:
    static inline const QString kNoNick = QStringLiteral("Usuario");
    static inline const QString kInvalidText = profiles::kInvalidNickText;
    static inline const QString kNotSentText = QStringLiteral("No conectado: no se envió nada.");
    static constexpr int kSnackMs = 2000;

    explicit ProfileChangeNickState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    bool own() const { return _own; }
    QString currentNick() const;
    bool editing() const { return _isEditing; }
    QString fieldText() const { return _fieldText; }
    void setFieldText(const QString& text);

    // The edit button.
    Q_INVOKABLE void startEditing();
    // "Cancelar": back to the read-only line, the current nick in the field.
    Q_INVOKABLE void cancel();
    // "Cambiar" and Enter: asks for the trimmed field text when it is a new
    // nick, then leaves edit mode; an invalid nick, or a request that could
    // not be sent, says so and stays in edit mode.
    Q_INVOKABLE void submit();

signals:
    void ownChanged();
    void currentNickChanged();
    void editingChanged();
    void fieldTextChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);

private:
    void _onCurrentNickChanged();
    void _setEditing(bool editing);

    ProviderScope& _scope;
    QString _nick;
    bool _own = false;
    bool _isEditing = false;
    // The current nick last copied into the field.
    QString _lastNick;
    QString _fieldText;
};
