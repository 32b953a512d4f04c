#pragma once

// The state of the "Privacidad" page. It shows what PrivacyService holds:
// every announcement of the service (a change made here, elsewhere, a
// write that failed or one that finished after a dialog closed) is copied
// to the page. Changes go only through the service.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/text_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PrivacyService;
struct AsyncError;

// One of the page's two nick lists, in the service's order.
class APP_EXPORT PrivacyNickListModel : public TextListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by PrivacySettingsController")

public:
    enum Role {
        NickRole = kTextRole,
    };
    Q_ENUM(Role)

    explicit PrivacyNickListModel(QObject* parent = nullptr)
        : TextListModel("nick", parent)
    {
    }

    // Replaces the rows when `nicks` differs from them.
    void setNicks(const QStringList& nicks) { setTexts(nicks); }
    const QStringList& nicks() const { return texts(); }
};

class APP_EXPORT PrivacySettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool incognitoMode READ incognitoMode NOTIFY valuesChanged)
    Q_PROPERTY(bool hidePresence READ hidePresence NOTIFY valuesChanged)
    Q_PROPERTY(bool hideTyping READ hideTyping NOTIFY valuesChanged)
    Q_PROPERTY(bool allowWhois READ allowWhois NOTIFY valuesChanged)
    Q_PROPERTY(bool saveHistory READ saveHistory NOTIFY valuesChanged)
    // Cards 2 (presence) and 5 (history) can be used only while incognito is off.
    Q_PROPERTY(bool incognitoDependentEnabled READ incognitoDependentEnabled NOTIFY valuesChanged)
    Q_PROPERTY(QString allowWhoisLabel READ allowWhoisLabel CONSTANT)
    Q_PROPERTY(PrivacyNickListModel* blocked READ blocked CONSTANT)
    Q_PROPERTY(PrivacyNickListModel* allowed READ allowed CONSTANT)
    Q_PROPERTY(QString blockedSummary READ blockedSummary NOTIFY valuesChanged)
    Q_PROPERTY(QString allowedSummary READ allowedSummary NOTIFY valuesChanged)

public:
    // The switch cards, in the page's order.
    enum Switch {
        IncognitoSwitch = 1,
        HidePresenceSwitch = 2,
        HideTypingSwitch = 3,
        AllowWhoisSwitch = 4,
        SaveHistorySwitch = 5,
    };
    Q_ENUM(Switch)

    static inline const QString kWriteFailedText = QStringLiteral("No se pudo guardar el cambio de privacidad");
    static inline const QString kBlankNickText = QStringLiteral("Escribe un nick");

    // Over the service of `scope`: the application's one when QML makes it.
    explicit PrivacySettingsController(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    // Over a given service (tests). `spelling` gives a stored (lower-cased)
    // nick as the server spells it; none shows the nicks as stored.
    explicit PrivacySettingsController(PrivacyService& service, QObject* parent = nullptr,
                                       std::function<QString(const QString&)> spelling = {});

    bool loading() const { return _loading; }
    bool incognitoMode() const { return _incognito; }
    bool hidePresence() const { return _hidePresence; }
    bool hideTyping() const { return _hideTyping; }
    bool allowWhois() const { return _allowWhois; }
    bool saveHistory() const { return _saveHistory; }
    bool incognitoDependentEnabled() const { return !_incognito; }
    QString allowWhoisLabel() const;
    PrivacyNickListModel* blocked() { return &_blocked; }
    PrivacyNickListModel* allowed() { return &_allowed; }
    // "N usuarios" ("1 usuario"), also for none.
    QString blockedSummary() const;
    // "N usuarios" ("1 usuario"), or "Todos pueden ver tu estado" for none.
    QString allowedSummary() const;

    // A switch card asks for `value`. A disabled card changes nothing.
    Q_INVOKABLE void setSwitch(int which, bool value);
    // The dialogs' confirm buttons: a blank nick changes nothing and gives
    // the text to show in the dialog (which stays open); otherwise the nick
    // goes to the service and the result is empty.
    Q_INVOKABLE QString blockUser(const QString& nick);
    Q_INVOKABLE QString allowUser(const QString& nick);
    // The remove buttons of the two lists.
    Q_INVOKABLE void unblockUser(const QString& nick);
    Q_INVOKABLE void disallowUser(const QString& nick);

signals:
    void loadingChanged();
    void valuesChanged();
    // A short message for the page's snack bar.
    void snackBarRequested(const QString& text);

private:
    void _start();
    void _copyFromService();
    // The completion of a write: a failure is reported, and the page shows
    // what the service holds either way.
    std::function<void(std::optional<AsyncError>)> _written();

    PrivacyService& _service;
    // The lists keep nicks in lower case; the page shows them as the server
    // spells them (removing one by its spelling removes the stored entry).
    std::function<QString(const QString&)> _spelling;
    QStringList _spelled(const QStringList& nicks) const;
    PrivacyNickListModel _blocked;
    PrivacyNickListModel _allowed;
    bool _loading = true;
    bool _incognito = false;
    bool _hidePresence = false;
    bool _hideTyping = false;
    bool _allowWhois = true;
    bool _saveHistory = true;
};
