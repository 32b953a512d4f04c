#pragma once

#include "app_export.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One ready-made warning: its heading in the list and the text that goes
// into the composer.
struct ModerationTemplate {
    QString title;
    QString text;
    friend bool operator==(const ModerationTemplate&, const ModerationTemplate&) = default;
};

// The warnings for one channel, in their fixed order.
class APP_EXPORT ModerationTemplatesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The templates' state owns its model")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TextRole,
    };
    Q_ENUM(Role)

    explicit ModerationTemplatesModel(QObject* parent = nullptr);

    void setTemplates(QList<ModerationTemplate> templates);
    const QList<ModerationTemplate>& templates() const { return _templates; }

    int count() const override { return int(_templates.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<ModerationTemplate> _templates;
};

// "Plantillas de moderación": four warnings naming the channel; the one
// chosen goes into the composer for the user to edit and send. Nothing is
// sent from here.
class APP_EXPORT ModerationTemplatesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(ModerationTemplatesModel* templates READ templates CONSTANT)

public:
    using QObject::QObject;

    // The warnings with `channel` inserted unchanged.
    static QList<ModerationTemplate> _templatesFor(const QString& channel);

    QString channel() const { return _channel; }
    ModerationTemplatesModel* templates() { return &_templates; }

    // The dialog opens for `channel`, the conversation name as the options
    // sheet has it.
    Q_INVOKABLE void openFor(const QString& channel);
    // A row was chosen: the dialog closes and its text replaces the
    // composer's. Rows outside the list do nothing.
    Q_INVOKABLE void choose(int row);

signals:
    void channelChanged();
    void closeRequested();
    void composerTextRequested(const QString& text);

private:
    QString _channel;
    ModerationTemplatesModel _templates;
};
