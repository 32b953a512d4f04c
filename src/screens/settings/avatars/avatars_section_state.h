#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct UploadAvatarResult;

// The section "Avatares y Estado": the own animated avatar (picked from a
// GIF file, kept locally and uploaded to the network's avatar store), the
// avatar generator page, resetting and removing the own avatar, and the
// default away text. It owns no setting: every value is a state entry of
// the scope, changed only through its holder.
//
// The upload outlives the section: the GIF is stored, uploaded (and tried
// once more after kRetryDelayMs) and the own avatar refreshed even when the
// section has been closed meanwhile; only its snack bar needs the section.
class APP_EXPORT AvatarsSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The own animated avatar ("" when none): an image address or a
    // "data:image/gif;base64," address.
    Q_PROPERTY(QString avatarGif READ avatarGif NOTIFY avatarGifChanged)
    Q_PROPERTY(bool hasAvatarGif READ hasAvatarGif NOTIFY avatarGifChanged)
    // The own nick is known and not blank: the generator, reset and remove
    // buttons work only then.
    Q_PROPERTY(bool hasNick READ hasNick NOTIFY hasNickChanged)
    // The stored default away text ("" when none).
    Q_PROPERTY(QString awayText READ awayText NOTIFY awayTextChanged)
    // The picked GIF waiting for its confirmation.
    Q_PROPERTY(QString pendingDataUri READ pendingDataUri NOTIFY pendingGifChanged)
    Q_PROPERTY(QString pendingFileName READ pendingFileName NOTIFY pendingGifChanged)

public:
    static constexpr qint64 kRetryDelayMs = 2000;
    static constexpr int kSnackMs = 4000;
    static constexpr int kShortSnackMs = 3000;
    // The largest GIF accepted: what the animated avatar view still plays.
    static constexpr qint64 kMaxGifBytes = 8 * 1024 * 1024;
    // The longest server message a snack bar shows; the rest is cut.
    static constexpr qsizetype kMaxShownMessage = 300;

    static inline const QString kUnreadableGifText = QStringLiteral("No se pudieron leer los datos del GIF.");
    static inline const QString kGifTooLargeText
        = QStringLiteral("El GIF es demasiado grande (máximo 8 MB). No se ha guardado.");
    static inline const QString kSavedOfflineText = QStringLiteral("Avatar guardado. Se subirá cuando te conectes.");
    static inline const QString kUploadedText = QStringLiteral("Avatar subido. Los demás usuarios lo verán animado.");
    static inline const QString kUploadFailedPrefix = QStringLiteral("Avatar guardado aquí. No se pudo subir: ");
    static inline const QString kGifRemovedText = QStringLiteral("Avatar GIF eliminado.");
    static inline const QString kRegeneratedText
        = QStringLiteral("Avatar regenerado. Se actualizará en todos los lugares.");
    static inline const QString kNoNickText = QStringLiteral("Aún no tienes nick: conéctate primero.");
    // Snack bar tones.
    static inline const QString kSuccessTone = QStringLiteral("success");
    static inline const QString kPrimaryTone = QStringLiteral("primary");

    explicit AvatarsSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~AvatarsSectionState() override;

    QString avatarGif() const;
    bool hasAvatarGif() const { return !avatarGif().isEmpty(); }
    bool hasNick() const { return !_ownNick().isEmpty(); }
    QString awayText() const;
    QString pendingDataUri() const { return _pendingDataUri; }
    QString pendingFileName() const { return _pendingFileName; }

    // The default away text the engine is given for what was typed: one
    // line (line breaks become blanks and NULs go, since an away line
    // cannot hold them), trimmed; none when nothing is left.
    static std::optional<QString> awayMessageOf(const QString& typed);
    // "data:image/gif;base64," and the bytes in standard base64.
    static QString gifDataUri(const QByteArray& bytes);
    // The snack bar after the upload's last attempt.
    static QString uploadOutcomeText(const UploadAvatarResult& result);

    // --- input -------------------------------------------------------------
    // "Subir GIF": asks the screen for the file picker (pickerRequested).
    Q_INVOKABLE void pickGif();
    // The picker's answer: none, or the chosen file.
    Q_INVOKABLE void filesPicked(const QList<QUrl>& files);
    // The content of a chosen file: refused with a snack bar when it is
    // empty or no GIF, else held and the confirmation asked for.
    void gifRead(const QByteArray& bytes, const QString& fileName);
    // Holds the picked GIF and asks the screen for its confirmation dialog
    // (gifConfirmRequested).
    void _showAvatarGifConfirmDialog(const QString& dataUri, const QByteArray& bytes, const QString& fileName);
    // "Usar este GIF": stores the held GIF and uploads it.
    Q_INVOKABLE void useGif();
    // "Cancelar" of the confirmation: the held GIF is dropped.
    Q_INVOKABLE void cancelGif();
    // "Quitar" of the GIF row: local only.
    Q_INVOKABLE void removeGif();
    // "Generar Avatar SVG": the generator page for the own nick, in the
    // browser.
    Q_INVOKABLE void openGenerator();
    // "Regenerar avatar (limpia GIF subido)".
    Q_INVOKABLE void regenerate();
    // "Quitar Avatar": asks for confirmation (removeAvatarConfirmRequested).
    Q_INVOKABLE void askRemoveAvatar();
    // The confirmation's "Quitar".
    Q_INVOKABLE void removeAvatar();
    // Every change of the away field.
    Q_INVOKABLE void setAwayText(const QString& typed);

signals:
    void avatarGifChanged();
    void hasNickChanged();
    void awayTextChanged();
    void pendingGifChanged();
    void pickerRequested();
    void gifConfirmRequested();
    void removeAvatarConfirmRequested();
    // `tone`: "" for the usual bar, kSuccessTone or kPrimaryTone.
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);

private:
    QString _ownNick() const;
    void _snack(const QString& text, int durationMs, const QString& tone = QString());
    void _setPending(const QByteArray& bytes, const QString& dataUri, const QString& fileName);

    ProviderScope& _scope;
    QByteArray _pendingBytes;
    QString _pendingDataUri;
    QString _pendingFileName;
};
