#pragma once

// Spanish translations of chat messages on the chat screen: the translate
// dialog opened on one message, and the translation line that rows of a
// channel with automatic translation show under messages of other users.

#include "app_export.h"
#include "utils/channel_names.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace message_rows {
struct RowTranslation;
}

class IRCMessage;
class MessageListRows;
class ProviderScope;
class TranslationService;

namespace message_translation {

inline const QString kWaitingText = QStringLiteral("Traduciendo...");
inline const QString kTitle = QStringLiteral("Traducción");
inline const QString kOriginalLabel = QStringLiteral("Original:");
inline const QString kSpanishLabel = QStringLiteral("Español:");
inline const QString kNoTranslationText = QStringLiteral("(No se pudo traducir)");
inline const QString kCloseText = QStringLiteral("Cerrar");
inline const QString kErrorText = QStringLiteral("Error al traducir");
inline constexpr int kErrorSnackMs = 4000;

// Whether a message gets a translation line in its row: a message of
// another user (the sender is not `ownNick` exactly) in a channel (one of
// `chanTypes`, the server's channel prefixes), neither a system line nor an
// action, whose trimmed text has at least 3 characters and starts with
// neither "." nor "!" (robot commands).
APP_EXPORT bool wantsLine(const IRCMessage& message, const QString& ownNick,
                          QStringView chanTypes = irc::kDefaultChanTypes);
// "[Traducido de " nick "]: " translation.
APP_EXPORT QString lineText(const QString& nick, const QString& translation);

} // namespace message_translation

// The translate dialog, from opening to closing: the waiting dialog, then
// the result (or, on an unexpected failure, a snack bar). An answer that
// comes after the dialog or the screen closed shows nothing.
class APP_EXPORT TranslateMessageDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")

    // "" (closed), "waiting" or "done".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString original READ original NOTIFY changed)
    // The translation, or "(No se pudo traducir)".
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(bool translated READ translated NOTIFY changed)

public:
    explicit TranslateMessageDialogState(QObject* parent = nullptr);

    // Shows the waiting dialog and asks `service` for `text`; returns at once.
    void open(const QString& text, TranslationService& service);

    QString phase() const { return _phase; }
    QString original() const { return _original; }
    QString translation() const { return _translated ? _translation : message_translation::kNoTranslationText; }
    bool translated() const { return _translated; }

    // The result dialog closed: a later answer shows nothing.
    Q_INVOKABLE void close();

signals:
    void changed();
    void waitingRequested();
    void resultRequested();
    // The waiting dialog is to close (the request failed).
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _finish(int generation, std::optional<QString> translation);
    void _fail(int generation);

    QString _phase;
    QString _original;
    QString _translation;
    bool _translated = false;
    // A newer opening or a close makes older answers void.
    int _generation = 0;
};

// The rows' translation lines: the role's value for each row, the requests
// that rows on screen make after their frame, and the row updates when a
// translation arrives or automatic translation is switched. A row that
// leaves the screen (its line item destroyed) no longer wants its request:
// one still waiting for its turn is dropped.
class APP_EXPORT MessageTranslationLines : public QObject {
    Q_OBJECT
public:
    MessageTranslationLines(ProviderScope& scope, MessageListRows& rows, QObject* parent = nullptr);
    // The rows show no lines and ask nothing any more.
    ~MessageTranslationLines() override;

    // The line ("" for none), or that the row is to ask for it.
    message_rows::RowTranslation lineFor(const IRCMessage& message) const;
    // The row's line item asks for its translation (after the frame, for
    // as long as `requester` lives).
    void ask(int row, QObject* requester);

private:
    bool _enabledFor(const IRCMessage& message) const;
    void _onCacheChanged();

    ProviderScope& _scope;
    MessageListRows& _rows;
    // The cache as the rows last saw it.
    QHash<QString, QString> _seen;
};
