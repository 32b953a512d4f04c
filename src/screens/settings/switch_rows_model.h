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

// The switch rows of a settings page: each row shows one stored preference
// and hands the switch's request to that preference's holder. The row
// itself keeps no value, so a switch only moves when its holder's state
// does (also when something else changes it).
class APP_EXPORT SwitchRowsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings pages' states")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        IconRole,
        CheckedRole,
    };

    struct Row {
        // Names the row for tests and the page's keyboard order.
        QString key;
        QString title;
        QString subtitle;
        // A Material icon name.
        QString icon;
        std::function<bool()> read;
        // Gets the value the switch asked for.
        std::function<void(bool)> change;
    };

    explicit SwitchRowsModel(QObject* parent = nullptr);

    // Replaces the rows; every holder in `watched` refreshes them all when
    // it changes.
    void setRows(std::vector<Row> rows, const QList<NotifierBase*>& watched);

    int count() const override { return int(_rows.size()); }

    // The switch of `row` asked for `requested`.
    Q_INVOKABLE void toggle(int row, bool requested);
    // The same, by the row's key; false for an unknown key.
    bool toggleKey(const QString& key, bool requested);
    // What the row of `key` shows; false for an unknown key.
    bool valueOf(const QString& key) const;
    QStringList keys() const;

private:
    QVariant rowData(int i, int role) const override;

    void _refresh();

    std::vector<Row> _rows;
};

// A settings page with a list of switches (and maybe more of its own): the
// page fills the rows when it is made.
class APP_EXPORT SwitchesSectionState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(SwitchRowsModel* switches READ switches CONSTANT)

public:
    SwitchRowsModel* switches() { return &_switches; }

protected:
    using QObject::QObject;

    SwitchRowsModel _switches;
};
