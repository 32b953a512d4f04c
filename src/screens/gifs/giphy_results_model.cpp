/*
 * Holds one search's hits as list rows: setResults swaps the whole list inside a model reset, and
 * data reads its row through at, which answers a row out of range with null.
 */
#include "screens/gifs/giphy_results_model.h"

void GiphyResultsModel::setResults(const QList<GiphyResult>& results)
{
    if (results == _results)
        return;
    const int before = count();
    beginResetModel();
    _results = results;
    endResetModel();
    // Sent after the reset, so listeners read the new count; ten hits replaced by ten others send
    // the reset alone.
    if (count() != before)
        emit countChanged();
}

const GiphyResult* GiphyResultsModel::at(int row) const
{
    return row >= 0 && row < _results.size() ? &_results.at(row) : nullptr;
}

int GiphyResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant GiphyResultsModel::data(const QModelIndex& index, int role) const
{
    const GiphyResult* result = index.isValid() ? at(index.row()) : nullptr;
    if (!result)
        return {};
    switch (role) {
    case UrlRole: return result->url;
    case OriginalUrlRole: return result->originalUrl;
    default: return {};
    }
}

QHash<int, QByteArray> GiphyResultsModel::roleNames() const
{
    return { { UrlRole, "url" }, { OriginalUrlRole, "originalUrl" } };
}
