#pragma once

// "Perfil Personal" of the own profile page: gender, age and interests,
// kept in the personal profile store; a save also publishes the chosen
// gender's symbol as part of the own nick style. Beside it, the avatar
// generator page and the removal of the own custom avatar. Nothing is known
// of other users' profiles, so on their pages the section shows nothing.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class APP_EXPORT ProfilePersonalSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick of the page.
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY ownChanged)
    // The page is the user's own: the section shows.
    Q_PROPERTY(bool own READ own NOTIFY ownChanged)
    // "M", "F", "O" or "" for none.
    Q_PROPERTY(QString selectedGender READ selectedGender NOTIFY selectedGenderChanged)
    // The fields; refilled from the store whenever it changes.
    Q_PROPERTY(QString ageText READ ageText WRITE setAgeText NOTIFY ageTextChanged)
    Q_PROPERTY(QString interestsText READ interestsText WRITE setInterestsText NOTIFY interestsTextChanged)

public:
    static inline const QString kSavedText = QStringLiteral("Perfil guardado correctamente");
    static inline const QString kUpdatedText = QStringLiteral("Perfil actualizado");
    static constexpr int kSavedSnackMs = 2000;
    static constexpr int kUpdatedSnackMs = 4000;
    static constexpr int kAvatarSnackMs = 3000;

    explicit ProfilePersonalSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    bool own() const { return _own; }
    QString selectedGender() const { return _selectedGender.value_or(QString()); }
    QString ageText() const { return _ageText; }
    void setAgeText(const QString& text);
    QString interestsText() const { return _interestsText; }
    void setInterestsText(const QString& text);

    // The age field: trimmed, an optional sign and digits; anything else
    // (and nothing) is no age.
    static std::optional<int> _parseAge(const QString& text);
    // The interests field split at ",", each piece trimmed, empty ones
    // dropped, in order.
    static QStringList _parseInterests(const QString& text);
    // The symbol a gender code publishes: "♂", "♀", else "⚧".
    Q_INVOKABLE static QString genderSymbol(const QString& code);

    // A gender chip asks to be `selected`: its code becomes the choice, or
    // the choice is cleared.
    Q_INVOKABLE void selectGender(const QString& code, bool selected);
    // "Guardar Perfil": the stored profile with the fields over it (an
    // absent gender or age keeps the stored one), stored; the gender's
    // symbol is published; two confirmations follow.
    Q_INVOKABLE void saveProfile();
    // "Generar Avatar SVG": every avatar is fetched afresh later, and the
    // avatar generator page for the nick opens in the browser.
    Q_INVOKABLE void generateAvatar();
    // "Quitar" in the confirmation: removes the own custom avatar and says
    // how it went.
    Q_INVOKABLE void removeAvatar();

signals:
    void ownChanged();
    void selectedGenderChanged();
    void ageTextChanged();
    void interestsTextChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);

private:
    void _refreshOwn();
    void _loadFields();

    ProviderScope& _scope;
    QString _nick;
    bool _own = false;
    std::optional<QString> _selectedGender;
    QString _ageText;
    QString _interestsText;
};
