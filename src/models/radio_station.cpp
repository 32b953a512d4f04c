/*
 * Builds station values from JSON objects, from the fixed network entry on the deployment's radio
 * host, and by copying a station with some fields replaced. Optional fields keep "not given" apart
 * from an empty text, and both the JSON fallbacks and merging depend on that difference. The text
 * keys of a JSON station go through one reader whose failure flag is looked at after the last of
 * them, so one wrong kind rejects the station as a whole.
 */
#include "models/radio_station.h"

#include "config/deployment_settings.h"
#include "models/radio_names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

RadioStation::RadioStation(QString id, QString name, QString description, QString source,
                           std::optional<QString> namesite, std::optional<QString> salon, std::optional<QString> genre,
                           std::optional<QString> bitrate, std::optional<QString> currentSong)
    : _id(std::move(id))
    , _name(std::move(name))
    , _description(std::move(description))
    , _source(std::move(source))
    , _namesite(std::move(namesite))
    , _salon(std::move(salon))
    , _genre(std::move(genre))
    , _bitrate(std::move(bitrate))
    , _currentSong(std::move(currentSong))
{
}

namespace {

// Absent and null read as absent; a text as itself; anything else fails the
// whole station.
struct TextReader {
    // A reference, not a copy: the object must outlive the reader, as it does inside fromJson().
    const QJsonObject& json;
    // Never cleared once set. optional() returns nothing both for a missing key and for a wrong
    // kind, so this flag is what tells the two apart.
    bool failed = false;

    std::optional<QString> optional(const char* key)
    {
        const QJsonValue v = json.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            failed = true;
            return std::nullopt;
        }
        return v.toString();
    }
};

// "id" and "bitrate" may hold any JSON value; numbers are written the way
// a person reads them ("128", not "128.0").
std::optional<QString> anyAsText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return std::nullopt;
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers within the exactly representable range read as
        // integers; the range check comes first, as converting a larger
        // value to an integer is undefined.
        const double d = v.toDouble();
        // 128.0 passes both tests and gives "128"; 128.5 differs from its truncated value and is
        // written below as "128.5".
        if (std::abs(d) <= 9007199254740992.0 && std::trunc(d) == d)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

} // namespace

std::optional<RadioStation> RadioStation::fromJson(const QJsonObject& json)
{
    TextReader r { json };
    const std::optional<QString> name = r.optional("name");
    const std::optional<QString> description = r.optional("description");
    const std::optional<QString> source = r.optional("source");
    const std::optional<QString> namesite = r.optional("namesite");
    const std::optional<QString> salon = r.optional("salon");
    const std::optional<QString> genre = r.optional("genre");
    std::optional<QString> currentSong = r.optional("current_song");
    const std::optional<QString> artistSong = r.optional("currentArtistSong");
    // Checked before the fallbacks, so a "currentArtistSong" of the wrong kind fails the station
    // even when "current_song" is present.
    if (r.failed)
        return std::nullopt;
    // An empty "current_song" counts as given and keeps "currentArtistSong" from being used;
    // absent or null gives way to it.
    if (!currentSong)
        currentSong = artistSong;

    std::optional<QString> id = anyAsText(json.value(QLatin1String("id")));
    // This takes the name as read, before its default is applied: with neither key present the id
    // is empty while the name becomes "Radio".
    if (!id)
        id = name;
    return RadioStation(id.value_or(QString()), name.value_or(QStringLiteral("Radio")), description.value_or(QString()),
                        source.value_or(QString()), namesite, salon, genre, anyAsText(json.value(QLatin1String("bitrate"))),
                        currentSong);
}

QString RadioStation::baseDescription()
{
    return QStringLiteral("Tessaly Radio - Canal ") + radio::kStationChannel + QStringLiteral(" en IRC Orbelnet");
}

RadioStation RadioStation::networkStation()
{
    // The paths below bring their own leading slash, so a host text ending in one would give a
    // double slash.
    const QString host = deployment().radioHost();
    return RadioStation(QStringLiteral("tessaly1"), radio::kNetworkStationName, baseDescription(),
                        host + QStringLiteral("/listen/tessaly_radio/radio.mp3"),
                        host + QStringLiteral("/public/tessaly_radio"), radio::kStationChannel,
                        QStringLiteral("VARIEDAD"), QStringLiteral("128"), std::nullopt);
}

QList<RadioStation> RadioStation::defaultStations()
{
    return { networkStation() };
}

RadioStation RadioStation::withDescriptionAndSong(const QString& description,
                                                  const std::optional<QString>& currentSong) const
{
    RadioStation copy = *this;
    copy._description = description;
    copy._currentSong = currentSong;
    return copy;
}

RadioStation RadioStation::withCurrentSong(const std::optional<QString>& currentSong) const
{
    RadioStation copy = *this;
    // Assigned as given, so passing no value removes the song, which mergedWith() cannot do.
    copy._currentSong = currentSong;
    return copy;
}

RadioStation RadioStation::mergedWith(const RadioStation& other) const
{
    RadioStation copy = *this;
    // A value missing in `other` leaves this station's own in place: "128" merged with an absent
    // bit rate stays "128". An empty text is a value and does replace it.
    if (other._genre)
        copy._genre = other._genre;
    if (other._bitrate)
        copy._bitrate = other._bitrate;
    if (other._currentSong)
        copy._currentSong = other._currentSong;
    return copy;
}
