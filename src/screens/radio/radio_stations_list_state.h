#pragma once

#include "app_export.h"
#include "models/radio_station.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class IRCService;
class RadioNotifier;
class RadioService;

// The stations of the radio state, in their order, with what a card of the
// station list shows. Follows the radio state as it changes.
class APP_EXPORT RadioStationListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by RadioStationsListState")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        // `name`, " - " and `description`.
        TitleRole,
        CurrentSongRole,
        NamesiteRole,
        SalonRole,
        StarredRole,
        ActiveRole,
    };

    explicit RadioStationListModel(RadioNotifier& radio, QObject* parent = nullptr);

    int count() const override { return int(_stations.size()); }

    // The station of a row, or none for a row that is gone.
    std::optional<RadioStation> stationAt(int row) const;

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    void _follow();

    RadioNotifier& _radio;
    QList<RadioStation> _stations;
};

// The station list dialog ("Estaciones de Radio"): stars stations, plays
// one, opens a station's web page or joins its channel. It keeps nothing
// of its own; everything is read from the radio state.
class APP_EXPORT RadioStationsListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStationListModel* stations READ stations CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    static constexpr qint64 kSettleMs = 100;

    explicit RadioStationsListState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    RadioStationListModel* stations() { return &_model; }
    bool empty() const { return _model.rowCount() == 0; }

    // The dialog is up: loads the stations when there are none.
    Q_INVOKABLE void open();
    // "Recargar estaciones" and "Recargar".
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleStarred(int row);
    // Closes the dialog and starts the station. Only the error flag tells
    // of a failure (the strip under the bar shows it).
    Q_INVOKABLE void play(int row);
    // The station's web page, in the browser; ignored when it cannot open.
    Q_INVOKABLE void openSite(int row);
    // "Canal: ": joins the station's channel and closes the dialog.
    Q_INVOKABLE void joinChannel(int row);

signals:
    void emptyChanged();
    void closeRequested();

private:
    RadioNotifier& _radio;
    RadioService& _player;
    IRCService& _engine;
    ProviderScope& _scope;
    RadioStationListModel _model;
};
