// Fuzz target for the radio's web answers: the status reply of the web
// host (who is on air, what is playing), the radio host's now-playing
// answer, and the web host's stations list, each read from the same bytes.

#include "fuzz_support.h"

#include "models/radio_station.h"
#include "models/tessaly_radio_status.h"
#include "providers/radio_provider.h"
#include "services/tessaly_radio_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace fuzz;

namespace {

void readStatus(const QByteArray& body)
{
    std::optional<DirudozEvuzeStatus> status;
    QString error;
    DirudozEvuzeApiService::_readBody(body, status, error);
    if (status) {
        // A valid status carries no failure.
        check(error.isEmpty());
        check(status->ok());
        touch(status->serverTime());
        touch(status->serverErrorOrEmpty());
        touch(status->streamer());
        touch(status->nowPlayingText());
        touch(status->onAir() || status->playingRequest());
        // What the status entry keeps of it.
        const DirudozEvuzeStatusState state(status, false, std::nullopt, QDateTime());
        check(state.copyWith(true).statusOrEmpty() == *status);
    } else {
        touch(error);
    }
}

void readNowPlaying(const QByteArray& body)
{
    QString error;
    const std::optional<RadioNotifier::LiveInfo> info = RadioNotifier::_parseNowPlaying(body, error);
    if (!info) {
        touch(error);
        return;
    }
    check(info->description.startsWith(RadioStation::baseDescription()));
    touch(info->description);
    touch(info->currentSong);
    // As the network station takes it.
    const RadioStation station
        = RadioStation::networkStation().withDescriptionAndSong(info->description, info->currentSong);
    touch(station.description());
    touch(station.currentSongOrEmpty());
}

void readStationsList(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray())
        return;
    const QList<RadioStation> known = RadioStation::defaultStations();
    for (const QJsonValue entry : doc.array()) {
        if (!entry.isObject())
            continue;
        const std::optional<RadioStation> station = RadioStation::fromJson(entry.toObject());
        if (!station)
            continue;
        touch(station->id());
        touch(station->name());
        touch(station->source());
        touch(station->genre());
        touch(station->bitrate());
        for (const RadioStation& own : known) {
            const RadioStation merged = own.mergedWith(*station);
            touch(merged.name());
            touch(merged.currentSongOrEmpty());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = Input::whole(data, size).toByteArray();
    readStatus(body);
    readNowPlaying(body);
    readStationsList(body);
    return 0;
}
