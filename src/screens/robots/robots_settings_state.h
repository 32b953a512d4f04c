#pragma once

// "Gestión de Robots": the nicks the interface treats as robots, each with
// its icon and optional host, added, edited and deleted by the user. The
// page owns no data: rows follow the stored list.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CustomRobotsNotifier;

// The robots in the list's order.
class APP_EXPORT RobotsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by RobotsSettingsState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        IconRole,
        HostRole,
        // "Detección por nick", or "Host: " and the host.
        SubtitleRole,
        // The robot picture stands in for "🤖", a blank icon and a picture
        // address that cannot be loaded.
        ShowsRobotPictureRole,
        // What an icon given as an address or a packaged picture loads;
        // empty for an emoji.
        IconPictureRole,
    };

    explicit RobotsModel(CustomRobotsNotifier& robots, QObject* parent = nullptr);

    static QString subtitle(const std::optional<QString>& host);
    static bool showsRobotPicture(const QString& icon);
    static QUrl iconPicture(const QString& icon);

    int count() const override;

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    CustomRobotsNotifier& _robots;
};

class APP_EXPORT RobotsSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RobotsModel* robots READ robots CONSTANT)
    Q_PROPERTY(QString headerText READ headerText CONSTANT)
    Q_PROPERTY(QString nickHint READ nickHint CONSTANT)
    Q_PROPERTY(QString hostHint READ hostHint CONSTANT)

public:
    static constexpr int kSnackMs = 3000;
    static inline const QString kDefaultIcon = QStringLiteral("🤖");
    static inline const QString kAddedColor = QStringLiteral("#2e7d32");
    static inline const QString kRemovedColor = QStringLiteral("#ef6c00");

    explicit RobotsSettingsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    RobotsModel* robots() { return &_model; }
    // The robot host name with a capital at the start of each of its parts.
    static QString displayHost(const QString& host);
    QString headerText() const;
    QString nickHint() const;
    QString hostHint() const;
    // What an icon loads in the dialog's circle; empty for an emoji.
    Q_INVOKABLE QUrl iconPicture(const QString& icon) const { return RobotsModel::iconPicture(icon); }

    // The add dialog's "Guardar": nick and host trimmed; a blank nick does
    // nothing (false: the dialog stays open), a blank host means none; a
    // blank icon keeps the robot picture.
    Q_INVOKABLE bool add(const QString& nick, const QString& host, const QString& icon);
    // The edit dialog's "Guardar" for the robot that was named `oldNick`.
    Q_INVOKABLE bool update(const QString& oldNick, const QString& nick, const QString& host, const QString& icon);
    // The delete confirmation's "Eliminar".
    Q_INVOKABLE void remove(const QString& nick);

signals:
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    CustomRobotsNotifier& _notifier;
    RobotsModel _model;
};
