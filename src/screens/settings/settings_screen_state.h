#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/settings/settings_menu_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "Ajustes Globales": the statistics card, the menu cards and the
// simple-mode switch. It owns no preference: the switch shows the stored
// entry and changes it only through its holder; the cards ask the page to
// open a section, a stand-in page or a dialog.
class APP_EXPORT SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsMenuModel* menu READ menu CONSTANT)
    // The own messages the store holds (not system lines, nick exactly as
    // now); 0 without a nick.
    Q_PROPERTY(int sentCount READ sentCount NOTIFY sentCountChanged)
    Q_PROPERTY(QString sentText READ sentText NOTIFY sentCountChanged)
    Q_PROPERTY(bool simpleMode READ simpleMode NOTIFY simpleModeChanged)

public:
    static inline const QString kTitle = QStringLiteral("Ajustes Globales");
    static inline const QString kSentPrefix = QStringLiteral("Mensajes enviados: ");

    explicit SettingsScreenState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    SettingsMenuModel* menu() { return &_menu; }
    int sentCount() const { return _sent; }
    QString sentText() const { return kSentPrefix + QString::number(_sent); }
    bool simpleMode() const;

    // The card of `key` was used. Cards of a section ask for its page,
    // those of screens not built yet for the stand-in page, "share" for the
    // share dialog; the simple-mode card does nothing (only its switch
    // does). Unknown keys do nothing.
    Q_INVOKABLE void activate(const QString& key);
    // The simple-mode switch: the entry flips, whatever it asked for.
    Q_INVOKABLE void toggleSimpleMode(bool requested);
    // Remote support, for whoever offers it on this screen.

    // The application came back to the foreground: avatars are looked up
    // afresh. Other states change nothing.
    void handleApplicationState(Qt::ApplicationState state);

signals:
    void sentCountChanged();
    void simpleModeChanged();
    // A section page titled `title` showing section `key`.
    void sectionRequested(const QString& key, const QString& title);
    void shareRequested();

private:
    bool _isOwn(int row) const;
    void _recount();

    ProviderScope& _scope;
    SettingsMenuModel _menu;
    // Whether each row of the message store counts, kept in step with the
    // store's row changes so an incoming line costs one look.
    QList<bool> _own;
    int _sent = 0;
    int _insertFirst = -1;
    int _insertLast = -1;
};
