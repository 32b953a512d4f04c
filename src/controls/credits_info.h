#pragma once

#include "app_export.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DeploymentSettings;

// What the credits dialog names: the lead programmer and the acknowledgement
// rows. The nicks are the deployment's; a row whose place names nobody is
// left out.
class APP_EXPORT CreditsInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString lead READ lead CONSTANT)
    // Each row: { nick, thanks, column } (column 0 left, 1 right).
    Q_PROPERTY(QVariantList rows READ rowsForQml CONSTANT)

public:
    struct Row {
        QString nick;
        QString thanks;
        int column = 0;
        bool operator==(const Row&) const = default;
    };

    // What each place of `credits/contributors` is thanked for, in order.
    static const QStringList& thanks();
    // The left column takes the first three places, the right the rest.
    static constexpr int kLeftColumnRows = 3;

    explicit CreditsInfo(QObject* parent = nullptr);

    static QList<Row> rows(const DeploymentSettings& settings);

    QString lead() const;
    QVariantList rowsForQml() const;
    // The rows of one column (0 left, 1 right), in order.
    Q_INVOKABLE QVariantList rowsInColumn(int column) const;
};
