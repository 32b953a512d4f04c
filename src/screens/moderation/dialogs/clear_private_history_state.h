#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Borrar historial del privado": asks before the stored messages of the
// private conversation with one nick are deleted, then deletes them (the
// message store and every server's history files) and says how it went.
class APP_EXPORT ClearPrivateHistoryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nick READ nick NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    // How long the result stays.
    static constexpr int kResultSnackMs = 3000;
    static inline const QString kSuccessColor = QStringLiteral("#4caf50");
    static inline const QString kErrorColor = QStringLiteral("#f44336");

    explicit ClearPrivateHistoryState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Asks about `nick`; false (nothing opens) for a blank nick.
    Q_INVOKABLE bool open(const QString& nick);
    // "Borrar": the dialog closes, then the history goes and the result is
    // told. Nothing without an open question.
    Q_INVOKABLE void confirm();
    // "Cancelar" (Escape, a tap outside): nothing is deleted.
    Q_INVOKABLE void close();

    QString nick() const { return _nick; }
    QString text() const;

signals:
    void changed();
    void openRequested();
    void closeRequested();
    // Same arguments as the moderation layer's snack bar.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    QString _nick;
};
