/*
 * Feeds the station list dialog from the shared radio state and turns taps on it into calls on the
 * radio notifier, the player and the IRC engine. A tap that stars or plays a station alters the
 * notifier, whose changed signal makes the model take a fresh copy of the stations and tell its
 * views. Taps arrive as row numbers and become stations again through stationAt, so a row that has
 * gone meanwhile is ignored. Star and active marks are not part of that copy: they are read from
 * the notifier whenever a view asks.
 */
#include "screens/radio/radio_stations_list_state.h"

#include "platform/url_launcher.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/radio_provider.h"
#include "providers/radio_service_provider.h"
#include "screens/radio/radio_controls_state.h"
#include "services/irc/irc_service.h"
#include "services/radio_service.h"
#include "utils/time_source.h"

// --- the model ------------------------------------------------------------------------

RadioStationListModel::RadioStationListModel(RadioNotifier& radio, QObject* parent)
    : RowListModel({
                       { NameRole, "name" },
                       { TitleRole, "title" },
                       { CurrentSongRole, "currentSong" },
                       { NamesiteRole, "namesite" },
                       { SalonRole, "salon" },
                       { StarredRole, "starred" },
                       { ActiveRole, "active" },
                   },
                   parent)
    , _radio(radio)
    , _stations(radio.state().stations())
{
    connect(&_radio, &NotifierBase::changed, this, &RadioStationListModel::_follow);
}

void RadioStationListModel::_follow()
{
    const QList<RadioStation>& now = _radio.state().stations();
    bool sameRows = now.size() == _stations.size();
    // Rows count as the same when the names agree position by position. A, B turning into B, A is
    // a reset, while A, B with a new song on B is an update in place.
    for (qsizetype i = 0; sameRows && i < now.size(); ++i)
        sameRows = now.at(i).name() == _stations.at(i).name();
    if (!sameRows) {
        // The copy is swapped between the two calls, because views must not see rows that differ
        // from what the model has announced.
        beginResetModel();
        _stations = now;
        endResetModel();
        emit countChanged();
        return;
    }
    // Stars, the active mark and songs change in place, so the list keeps
    // its scroll position.
    _stations = now;
    // An empty list has no valid first or last index to report. No roles are named, so views read
    // all of them again, including the star and active marks that live outside the copy.
    if (!_stations.isEmpty())
        emit dataChanged(index(0), index(int(_stations.size()) - 1));
}

QVariant RadioStationListModel::rowData(int i, int role) const
{
    const RadioStation& s = _stations.at(i);
    switch (role) {
    case NameRole:
        return s.name();
    case TitleRole:
        return s.name() + QStringLiteral(" - ") + s.description();
    case CurrentSongRole:
        return s.currentSongOrEmpty();
    case NamesiteRole:
        return s.namesiteOrEmpty();
    case SalonRole:
        return s.salonOrEmpty();
    case StarredRole:
        return _radio.state().isStarred(s);
    case ActiveRole: {
        // Compared by name, so the mark holds even when the song or other details of the two
        // station objects differ.
        const std::optional<RadioStation>& active = _radio.state().activeStation();
        return active && active->name() == s.name();
    }
    default:
        return {};
    }
}

std::optional<RadioStation> RadioStationListModel::stationAt(int row) const
{
    // A view can pass -1 or a row from before a reset; both end here as no station.
    if (row < 0 || row >= _stations.size())
        return std::nullopt;
    return _stations.at(row);
}

// --- the dialog ------------------------------------------------------------------------

RadioStationsListState::RadioStationsListState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _radio(scope.read(radioProvider))
    , _player(scope.read(radioServiceProvider))
    , _engine(scope.read(ircServiceProvider))
    , _scope(scope)
    , _model(_radio)
{
    // Emptiness is derived from the row count, so it can change only when the model resets.
    connect(&_model, &RadioStationListModel::countChanged, this, &RadioStationsListState::emptyChanged);
}

void RadioStationsListState::open()
{
    if (_radio.state().stations().isEmpty())
        _radio.loadStations();
}

void RadioStationsListState::reload() { _radio.loadStations(); }

void RadioStationsListState::toggleStarred(int row)
{
    if (const std::optional<RadioStation> s = _model.stationAt(row))
        _radio.toggleStarred(*s);
}

void RadioStationsListState::play(int row)
{
    const std::optional<RadioStation> s = _model.stationAt(row);
    if (!s)
        return;
    // The station was copied out of the model above, so neither closing the dialog nor a model
    // reset can change it.
    emit closeRequested();
    // The dialog may be gone by the time these run: they hold on to the
    // radio state and the player only, which live for the whole run.
    RadioNotifier* radio = &_radio;
    RadioService* player = &_player;
    TimeSource* time = &_scope.time();
    _radio.setActiveStation(*s, [radio, player, time](std::optional<AsyncError>) {
        // After the settle time the active station is read afresh instead of reusing the tapped
        // one. If A is tapped and then B within those 100 ms, the timer of A finds B active and
        // plays B.
        time->singleShot(kSettleMs, radio, [radio, player] {
            const std::optional<RadioStation> active = radio->state().activeStation();
            // The active station was cleared during the wait, so there is nothing left to start.
            if (!active)
                return;
            player->playStation(*active, [radio](std::optional<AsyncError> error) {
                if (!error)
                    radio->setPlaying(true);
                // A start overtaken by a stop or a newer start did not fail.
                else if (error->message != RadioControlsState::kCancelledText)
                    radio->setError(true);
            });
        });
    });
}

void RadioStationsListState::openSite(int row)
{
    const std::optional<RadioStation> s = _model.stationAt(row);
    if (s && s->namesite())
        openAddressWith(urlLauncher(), *s->namesite());
}

void RadioStationsListState::joinChannel(int row)
{
    const std::optional<RadioStation> s = _model.stationAt(row);
    // A station without a channel leaves the dialog open, since the close request is sent only
    // after a join.
    if (!s || !s->salon())
        return;
    _engine.joinChannel(*s->salon());
    emit closeRequested();
}
