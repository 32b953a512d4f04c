#include "screens/gifs/giphy_picker_state.h"

#include "providers/provider_scope.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QPointer>

GiphyPickerState::GiphyPickerState(QObject* parent)
    : GiphyPickerState(ProviderScope::rootOrStart(), {}, parent)
{
}

GiphyPickerState::GiphyPickerState(ProviderScope& scope, Search search, QObject* parent)
    : QObject(parent)
    , _searchFunction(search ? std::move(search) : Search(&GiphyService::search))
    , _debounce(scope.time().createTimer())
    , _available(GiphyService::isAvailable())
{
    _debounce->setSingleShot(true);
    _debounce->setCallback([this] { _search(_pendingQuery); });
    connect(&_results, &GiphyResultsModel::countChanged, this, &GiphyPickerState::viewChanged);
}

// The timer stops with its owner; an answer still on its way finds its
// context gone and is dropped.
GiphyPickerState::~GiphyPickerState() = default;

GiphyPickerState::View GiphyPickerState::view() const
{
    if (!_available)
        return Unavailable;
    if (_isLoading)
        return Loading;
    if (_isIdle)
        return Idle;
    return _results.count() == 0 ? NoResults : Results;
}

bool GiphyPickerState::debouncePending() const { return _debounce->isActive(); }

void GiphyPickerState::searchFor(const QString& text)
{
    _debounce->stop();
    if (!_available)
        return;
    if (text.trimmed().isEmpty()) {
        // Nothing to search: what was under way is dropped, so an answer
        // arriving now cannot fill the panel under an empty field.
        ++_searchNumber;
        _results.setResults({});
        _isLoading = false;
        _isIdle = true;
        emit viewChanged();
        return;
    }
    // Sent as typed: blanks around the words are part of the query.
    _pendingQuery = text;
    _debounce->start(kDebounceMs);
}

void GiphyPickerState::_search(const QString& query)
{
    if (!_available)
        return;
    const quint64 number = ++_searchNumber;
    _isLoading = true;
    _isIdle = false;
    emit viewChanged();
    const QPointer<GiphyPickerState> self(this);
    _searchFunction(query, this, [self, number](const QList<GiphyResult>& results) {
        if (!self || number != self->_searchNumber)
            return;
        self->_results.setResults(results);
        self->_isLoading = false;
        emit self->viewChanged();
    });
}

void GiphyPickerState::pickHit(int index)
{
    const GiphyResult* hit = _results.at(index);
    if (!hit)
        return;
    WL_DEBUG(lcUi) << "[GIPHY-PICKER] onTap: index=" << index << ", originalUrl=" << hit->originalUrl
                   << ", url=" << hit->url;
    emit selected(hit->originalUrl);
}
