/*
 * Turns conference participants into display tiles and serves them as rows. `tileFor` works out
 * what one tile shows, `setTiles` takes a new list and signals only what differs where it can, and
 * `rowData` answers each role from one field of the tile.
 */
#include "screens/calls/page/call_tile_model.h"

CallTileModel::Tile CallTileModel::tileFor(const ConferenceParticipantInfo& participant, bool videoShown)
{
    Tile tile;
    tile.identity = participant.identity;
    tile.label = participant.identity.isEmpty() ? participant.name : participant.identity;
    // A whole character, also when it lies outside the basic plane.
    if (tile.label.isEmpty()) {
        tile.initial = QStringLiteral("?");
    } else {
        // A leading high surrogate needs two UTF-16 units, so an emoji stays whole; "ana" takes
        // one and gives "A".
        const qsizetype length = tile.label.at(0).isHighSurrogate() && tile.label.size() > 1 ? 2 : 1;
        tile.initial = tile.label.left(length).toUpper();
    }
    tile.muted = participant.muted;
    tile.showsVideo = videoShown && participant.hasVideo;
    tile.isLocal = participant.isLocal;
    return tile;
}

void CallTileModel::setTiles(const QList<Tile>& tiles)
{
    // Rows are compared by position, which works only for lists of equal length. When someone
    // joins or leaves, the whole model is reset instead.
    if (tiles.size() != _tiles.size()) {
        beginResetModel();
        _tiles = tiles;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < tiles.size(); ++row) {
        if (tiles.at(row) == _tiles.at(row))
            continue;
        _tiles[row] = tiles.at(row);
        // No roles are named, so views read the whole row again.
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

CallTileModel::CallTileModel(QObject* parent)
    : RowListModel({
                       { IdentityRole, "identity" },
                       { LabelRole, "label" },
                       { InitialRole, "initial" },
                       { MutedRole, "muted" },
                       { ShowsVideoRole, "showsVideo" },
                       { LocalRole, "isLocal" },
                   },
                   parent)
{
}

QVariant CallTileModel::rowData(int i, int role) const
{
    const Tile& tile = _tiles.at(i);
    switch (role) {
    case IdentityRole:
        return tile.identity;
    case LabelRole:
        return tile.label;
    case InitialRole:
        return tile.initial;
    case MutedRole:
        return tile.muted;
    case ShowsVideoRole:
        return tile.showsVideo;
    case LocalRole:
        return tile.isLocal;
    default:
        return {};
    }
}
