#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderScope;

// The NAMES, LIST and WHO windows of the chat screen: NAMES shows the users
// held now; LIST and WHO wait for the answer to a request already sent.
class APP_EXPORT ResultWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the moderation layer")
public:
    explicit ResultWindows(ProviderScope& scope, QObject* parent = nullptr);
    ~ResultWindows() override;

    // Each returns whether it opened a window or began to wait for one.
    bool showNames(const QString& channel);
    bool showList(const std::optional<QString>& pattern);
    bool showWho(const QString& target);

private:
    ProviderScope& _scope;
};
