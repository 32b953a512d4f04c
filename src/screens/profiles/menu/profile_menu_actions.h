#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/profiles/profile_common.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the own-profile menu's confirmation dialogs do once the person
// agreed: the nick change, emptying the favourite channels and removing
// the own custom avatar. Each tells how it went through snackBarRequested
// (colour "primary" stands for the theme's primary colour).
class APP_EXPORT ProfileMenuActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr int kNickSnackMs = 2000;
    static constexpr int kNotSentSnackMs = 3000;
    static constexpr int kFavoritesDoneSnackMs = 4000;
    static constexpr int kFavoritesFailedSnackMs = 3000;
    static constexpr int kAvatarSnackMs = 3000;
    static inline const QString kInvalidNickText = profiles::kInvalidNickText;
    static inline const QString kChangingNickPrefix = QStringLiteral("Cambiando nick a ");
    static inline const QString kFavoritesDoneText = QStringLiteral(
        "Todos los favoritos han sido eliminados. Reinicia la aplicación para aplicar los cambios completamente.");
    static inline const QString kFavoritesFailedPrefix = QStringLiteral("Error al limpiar favoritos: ");
    static inline const QString kGreen = QStringLiteral("#2E7D32");
    static inline const QString kRed = QStringLiteral("#C62828");
    static inline const QString kPrimaryTone = QStringLiteral("primary");

    explicit ProfileMenuActions(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // "Cambiar" of the nick dialog about `menuNick` with the field's text.
    // True when the dialog closes; false (with the reason in a snack bar)
    // keeps it open.
    Q_INVOKABLE bool changeNick(const QString& menuNick, const QString& text);
    // "Limpiar" of the favourites dialog.
    Q_INVOKABLE void clearFavorites();
    // "Quitar" of the avatar dialog opened about `menuNick`.
    Q_INVOKABLE void removeAvatar(const QString& menuNick);

signals:
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
};
