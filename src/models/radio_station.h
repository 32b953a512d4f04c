#pragma once

#include "app_export.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One radio station: what the station list shows and the stream player
// plays. Immutable; matched, starred and stored by `name`.
class APP_EXPORT RadioStation {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(QString namesite READ namesiteOrEmpty CONSTANT)
    Q_PROPERTY(QString salon READ salonOrEmpty CONSTANT)
    Q_PROPERTY(QString genre READ genreOrEmpty CONSTANT)
    Q_PROPERTY(QString bitrate READ bitrateOrEmpty CONSTANT)
    Q_PROPERTY(QString currentSong READ currentSongOrEmpty CONSTANT)
    Q_PROPERTY(bool hasCurrentSong READ hasCurrentSong CONSTANT)
public:
    RadioStation() = default;
    RadioStation(QString id, QString name, QString description, QString source,
                 std::optional<QString> namesite = std::nullopt, std::optional<QString> salon = std::nullopt,
                 std::optional<QString> genre = std::nullopt, std::optional<QString> bitrate = std::nullopt,
                 std::optional<QString> currentSong = std::nullopt);

    // One element of a stations list: "id" (any value, as text; absent:
    // "name"), "name" ("Radio" when absent), "description", "source",
    // "namesite", "salon", "genre", "bitrate" (any value, as text) and
    // "current_song" (else "currentArtistSong"). None when a key other than
    // "id" and "bitrate" holds something other than a text.
    static std::optional<RadioStation> fromJson(const QJsonObject& json);

    // The stations the program knows without asking anybody: the network's
    // own station, on the deployment's radio host.
    static QList<RadioStation> defaultStations();
    static RadioStation networkStation();
    // The network station's description before live information is added.
    static QString baseDescription();

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const QString& description() const { return _description; }
    const QString& source() const { return _source; }
    const std::optional<QString>& namesite() const { return _namesite; }
    const std::optional<QString>& salon() const { return _salon; }
    const std::optional<QString>& genre() const { return _genre; }
    const std::optional<QString>& bitrate() const { return _bitrate; }
    const std::optional<QString>& currentSong() const { return _currentSong; }

    QString namesiteOrEmpty() const { return _namesite.value_or(QString()); }
    QString salonOrEmpty() const { return _salon.value_or(QString()); }
    QString genreOrEmpty() const { return _genre.value_or(QString()); }
    QString bitrateOrEmpty() const { return _bitrate.value_or(QString()); }
    QString currentSongOrEmpty() const { return _currentSong.value_or(QString()); }
    bool hasCurrentSong() const { return _currentSong.has_value(); }

    // Copies with one thing changed.
    RadioStation withDescriptionAndSong(const QString& description, const std::optional<QString>& currentSong) const;
    RadioStation withCurrentSong(const std::optional<QString>& currentSong) const;
    // This station's own id, name, description, source, page and channel
    // with `other`'s genre, bit rate and song where `other` has them.
    RadioStation mergedWith(const RadioStation& other) const;

    bool operator==(const RadioStation&) const = default;

private:
    QString _id;
    QString _name;
    QString _description;
    QString _source;
    std::optional<QString> _namesite;
    std::optional<QString> _salon;
    std::optional<QString> _genre;
    std::optional<QString> _bitrate;
    std::optional<QString> _currentSong;
};

Q_DECLARE_METATYPE(RadioStation)
