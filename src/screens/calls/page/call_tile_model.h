#pragma once

#include "app_export.h"
#include "platform/conference_backend.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One tile per participant of the call page, the own first. What a tile
// shows is decided here: its label, the initial drawn without video, the
// muted marks and whether the participant's video is shown.
class APP_EXPORT CallTileModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by a call page")
public:
    enum Role {
        IdentityRole = Qt::UserRole + 1,
        LabelRole,
        InitialRole,
        MutedRole,
        ShowsVideoRole,
        LocalRole,
    };
    Q_ENUM(Role)

    // The widest the corner label's text may be, in logical pixels.
    static constexpr int kLabelMaxWidth = 120;

    struct Tile {
        QString identity;
        QString label;
        QString initial;
        bool muted = true;
        bool showsVideo = false;
        bool isLocal = false;
        bool operator==(const Tile&) const = default;
    };

    explicit CallTileModel(QObject* parent = nullptr);

    // The tile of one participant: the label is the identity, or the name
    // when the identity is empty; the initial its first character in upper
    // case ("?" for none); video only when the call shows video at all.
    static Tile tileFor(const ConferenceParticipantInfo& participant, bool videoShown);

    // Replaces the tiles; rows that did not change stay as they are.
    void setTiles(const QList<Tile>& tiles);
    const QList<Tile>& tiles() const { return _tiles; }

    int count() const override { return int(_tiles.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<Tile> _tiles;
};
