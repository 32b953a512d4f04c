#pragma once

#include "app_export.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One list of nicks of the multi-room dialog (the search results, the
// invitee tags or the channel members), each row with whether the nick is
// invited and whether it came from the network. The dialog's state owns the
// rows: it replaces them in one reset and, when only the invitations
// change, announces one change over all rows.
class APP_EXPORT MultisalaNickModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The multi-room dialog's state owns its lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        // The second line of a search result: the real name trimmed ("" for
        // none, and always "" outside the results).
        DetailRole,
        // The nick is among the invitees.
        SelectedRole,
        // The nick was found on the network or typed by hand.
        NetworkRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString nick;
        QString detail;
    };

    // `selected` and `network` are the state's sets, read on every request.
    MultisalaNickModel(const QSet<QString>& selected, const QSet<QString>& network, QObject* parent = nullptr);

    int count() const override { return static_cast<int>(_rows.size()); }
    const QList<Row>& rows() const { return _rows; }
    QString nickAt(int row) const { return row >= 0 && row < count() ? _rows.at(row).nick : QString(); }

    // Replaces every row (one reset).
    void setRows(QList<Row> rows);
    // The invitations changed: the selected and network roles of every row.
    void invitationsChanged();

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    const QSet<QString>& _selected;
    const QSet<QString>& _network;
    QList<Row> _rows;
};
