#pragma once

#include "app_export.h"
#include "screens/gifs/giphy_results_model.h"
#include "services/giphy_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ProviderScope;
class Timer;

// The GIF picker's state: lives while the panel is open (the panel makes it
// when it opens and drops it when it closes, so an answer that comes later
// is dropped with it). Typing waits 400 ms after the last change before it
// searches; a field that is blank after trimming shows the invitation to
// type instead.
//
// Searches are numbered: only the answer of the newest one is shown, and
// clearing the field cancels a search still waiting to start and drops any
// answer on its way, so a late answer never overwrites what the field now
// says. Without a key in the deployment nothing is ever asked.
class APP_EXPORT GiphyPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GiphyResultsModel* results READ results CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY viewChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY viewChanged)
    // What fills the panel under the field.
    Q_PROPERTY(View view READ view NOTIFY viewChanged)

public:
    enum View {
        Unavailable, // no key: "Búsqueda de GIFs no disponible"
        Loading,     // a search is running: the spinner
        Idle,        // nothing typed: "Escribe para buscar GIFs"
        NoResults,   // "Sin resultados"
        Results,     // the grid
    };
    Q_ENUM(View)

    static constexpr qint64 kDebounceMs = 400;

    // How a search is made; GiphyService::search unless a test gives another.
    using Search = std::function<void(const QString& query, QObject* context, GiphyService::Done done)>;

    // On the root scope's clock.
    explicit GiphyPickerState(QObject* parent = nullptr);
    // The debounce on `scope`'s clock; searches through `search` (none:
    // GiphyService::search).
    explicit GiphyPickerState(ProviderScope& scope, Search search = {}, QObject* parent = nullptr);
    ~GiphyPickerState() override;

    GiphyResultsModel* results() { return &_results; }
    bool isLoading() const { return _isLoading; }
    bool isIdle() const { return _isIdle; }
    View view() const;
    // The deployment gives a search key (read when the panel opens).
    bool available() const { return _available; }
    // A search is waiting for the field to rest.
    bool debouncePending() const;

    // --- input -------------------------------------------------------------
    // The field's text changed (typed, pasted or cleared).
    Q_INVOKABLE void searchFor(const QString& text);
    // A tap on a cell: `selected` with that hit's full-size address.
    Q_INVOKABLE void pickHit(int index);

    // Runs one search now (what the debounce does when it fires).
    void _search(const QString& query);

signals:
    void viewChanged();
    // The full-size address of the tapped hit.
    void selected(const QString& originalUrl);

private:
    Search _searchFunction;
    std::unique_ptr<Timer> _debounce;
    // The text as it stood when the debounce was started.
    QString _pendingQuery;
    GiphyResultsModel _results;
    bool _isLoading = false;
    bool _isIdle = true;
    bool _available = false;
    // The newest search's number; an answer of any other is dropped.
    quint64 _searchNumber = 0;
};
