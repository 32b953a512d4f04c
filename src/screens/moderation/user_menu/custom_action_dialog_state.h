#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The "Acción Personalizada" dialog of the user menu: an emoji and a label
// that are kept among the user's actions and sent at once to the nick the
// menu was opened for. The fields take at most kEmojiMax and kLabelMax
// user-perceived characters; what is typed beyond is cut off.
class APP_EXPORT CustomActionDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString nick READ nick NOTIFY changed)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    // "3/10": the emoji field's counter.
    Q_PROPERTY(QString emojiCounter READ emojiCounter NOTIFY changed)
    // Why "Guardar y enviar" did nothing ("" when it did not fail).
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    static constexpr int kEmojiMax = 10;
    static constexpr int kLabelMax = 30;
    static inline const QString kMissingText = QStringLiteral("Escribe un emoji y una etiqueta");

    explicit CustomActionDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Empty fields for `nick`.
    Q_INVOKABLE void reset(const QString& nick);
    // "Guardar y enviar": false (the dialog stays open) while the emoji or
    // the label is blank; else the action is kept and sent.
    Q_INVOKABLE bool submit();

    QString nick() const { return _nick; }
    QString emoji() const { return _emoji; }
    QString label() const { return _label; }
    void setEmoji(const QString& emoji);
    void setLabel(const QString& label);
    QString emojiCounter() const;
    QString error() const { return _error; }

    // The first `max` user-perceived characters of `text`.
    static QString clipped(const QString& text, int max);

signals:
    void changed();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    QString _nick;
    QString _emoji;
    QString _label;
    QString _error;
};
