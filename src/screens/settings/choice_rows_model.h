#pragma once

#include "app_export.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

class NotifierBase;

// A row of choices of which one is selected (the message format tiles, the
// chat text scale): which one is read from the stored entry, and a choice
// hands its own key to the entry's holder.
class APP_EXPORT ChoiceRowsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings pages' states")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,
        SelectedRole,
    };

    struct Choice {
        QString key;
        QString label;
        // A Material icon name; empty for none.
        QString icon;
    };

    explicit ChoiceRowsModel(QObject* parent = nullptr);

    void setChoices(std::vector<Choice> choices, std::function<QString()> selected,
                    std::function<void(const QString&)> choose, const QList<NotifierBase*>& watched);

    int count() const override { return int(_choices.size()); }

    // The choice of `row` was used (also when it is the selected one).
    Q_INVOKABLE void choose(int row);
    // By key; false for an unknown key.
    bool chooseKey(const QString& key);
    QString selectedKey() const { return _selected ? _selected() : QString(); }

private:
    QVariant rowData(int i, int role) const override;

    void _refresh();

    std::vector<Choice> _choices;
    std::function<QString()> _selected;
    std::function<void(const QString&)> _choose;
};
