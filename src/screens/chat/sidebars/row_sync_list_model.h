#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

// A list model whose rows are recomputed as a whole list and then brought
// over row by row: rows that left are removed, rows that arrived are
// inserted, rows that changed place are moved and rows whose content
// differs are told changed. A view keeps its delegates, its place and its
// selection, and a change that touches one conversation or one user costs
// the view one row.
//
// A row type has a `QString id` unique within the list and an operator==
// that compares what the view shows.
class APP_EXPORT RowSyncListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template <typename Row>
    void syncRows(std::vector<Row>& rows, std::vector<Row> fresh);

    // Moves one row so that it lands at `to` (an index of the list after
    // the move). Returns whether it moved.
    template <typename Row>
    bool moveRow(std::vector<Row>& rows, int from, int to);

private:
    // Positions of `values` that form one longest increasing run (a run
    // that keeps its order needs no move).
    static std::vector<bool> longestIncreasing(const std::vector<int>& values);
    void _changedRuns(const std::vector<int>& changedRows);
};

inline std::vector<bool> RowSyncListModel::longestIncreasing(const std::vector<int>& values)
{
    const int n = int(values.size());
    std::vector<int> tailValue;
    std::vector<int> tailIndex;
    std::vector<int> previous(n, -1);
    for (int i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tailValue.begin(), tailValue.end(), values[i]);
        const int length = int(at - tailValue.begin());
        if (length > 0)
            previous[i] = tailIndex[length - 1];
        if (at == tailValue.end()) {
            tailValue.push_back(values[i]);
            tailIndex.push_back(i);
        } else {
            *at = values[i];
            tailIndex[length] = i;
        }
    }
    std::vector<bool> keep(n, false);
    for (int i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = previous[i])
        keep[i] = true;
    return keep;
}

inline void RowSyncListModel::_changedRuns(const std::vector<int>& changedRows)
{
    std::size_t i = 0;
    while (i < changedRows.size()) {
        std::size_t j = i;
        while (j + 1 < changedRows.size() && changedRows[j + 1] == changedRows[j] + 1)
            ++j;
        emit dataChanged(index(changedRows[i]), index(changedRows[j]));
        i = j + 1;
    }
}

template <typename Row>
bool RowSyncListModel::moveRow(std::vector<Row>& rows, int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= int(rows.size()) || to >= int(rows.size()))
        return false;
    // Qt names the destination as a place in the list before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    Row moving = std::move(rows[from]);
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, std::move(moving));
    endMoveRows();
    return true;
}

template <typename Row>
void RowSyncListModel::syncRows(std::vector<Row>& rows, std::vector<Row> fresh)
{
    if (rows.empty() && fresh.empty())
        return;
    if (rows.empty()) {
        beginInsertRows(QModelIndex(), 0, int(fresh.size()) - 1);
        rows = std::move(fresh);
        endInsertRows();
        return;
    }
    QHash<QString, int> freshIndex;
    freshIndex.reserve(qsizetype(fresh.size()));
    for (int i = 0; i < int(fresh.size()); ++i)
        freshIndex.insert(fresh[i].id, i);

    // 1. Rows that left, in runs from the end.
    for (int last = int(rows.size()) - 1; last >= 0;) {
        if (freshIndex.contains(rows[last].id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !freshIndex.contains(rows[first - 1].id))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // 2. The rows that keep their order stay; every other row is moved
    // right behind the row that precedes it in the new list.
    std::vector<int> target(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        target[i] = freshIndex.value(rows[i].id);
    const std::vector<bool> keep = longestIncreasing(target);
    QHash<QString, bool> present;
    present.reserve(qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        present.insert(rows[i].id, keep[i]);
    const auto positionOf = [&rows](const QString& id) {
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i].id == id)
                return i;
        return -1;
    };
    QString previousId;
    for (const Row& row : fresh) {
        const auto it = present.constFind(row.id);
        if (it == present.constEnd())
            continue;
        if (!it.value()) {
            const int from = positionOf(row.id);
            const int after = previousId.isNull() ? -1 : positionOf(previousId);
            const int to = after < from ? after + 1 : after;
            moveRow(rows, from, to);
        }
        previousId = row.id;
    }

    // 3. Rows that arrived, in runs; rows that stayed are compared.
    std::vector<int> changed;
    std::size_t at = 0;
    std::size_t f = 0;
    while (f < fresh.size()) {
        if (at < rows.size() && rows[at].id == fresh[f].id) {
            if (!(rows[at] == fresh[f])) {
                rows[at] = std::move(fresh[f]);
                changed.push_back(int(at));
            }
            ++at;
            ++f;
            continue;
        }
        std::size_t end = f;
        while (end < fresh.size() && !present.contains(fresh[end].id))
            ++end;
        if (end == f) {
            // Only a row list with a repeated id gets here: start afresh
            // rather than leave the view out of step.
            beginResetModel();
            rows.resize(at);
            rows.insert(rows.end(), std::make_move_iterator(fresh.begin() + qsizetype(f)),
                        std::make_move_iterator(fresh.end()));
            endResetModel();
            return;
        }
        beginInsertRows(QModelIndex(), int(at), int(at + (end - f)) - 1);
        rows.insert(rows.begin() + qsizetype(at), std::make_move_iterator(fresh.begin() + qsizetype(f)),
                    std::make_move_iterator(fresh.begin() + qsizetype(end)));
        endInsertRows();
        at += end - f;
        f = end;
    }
    _changedRuns(changed);
}
