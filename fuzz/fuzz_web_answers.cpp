// Fuzz target for the other answers of the network's web services, one
// chosen by the first byte: the channel directory of the login screen, the
// nick styles, the voice-room list, and the media host's upload answer.

#include "fuzz_support.h"

#include "models/nick_style.h"
#include "models/voice_channel.h"
#include "screens/login/login_screen_state.h"
#include "services/media_upload_client.h"
#include "services/nick_style_service.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace fuzz;

namespace {

// Aborts on nothing itself: a refused answer ends the call, and an accepted one has each name and
// topic read in full so that the sanitizers see bad memory.
void channelDirectory(int status, const QByteArray& body)
{
    const std::optional<QList<ChannelInfo>> channels = LoginScreenState::parseDirectoryAnswer(status, body);
    if (!channels)
        return;
    for (const ChannelInfo& c : *channels) {
        touch(c.name());
        touch(c.topic());
    }
}

void nickStyles(const QByteArray& body)
{
    const std::optional<NickStyleService::Styles> styles = NickStyleService::parseFetchAnswer(body);
    if (!styles)
        return;
    for (auto it = styles->cbegin(); it != styles->cend(); ++it) {
        touch(it.key());
        touch(it.value().aura());
        touch(it.value().avatarHash());
        touch(it.value().gender());
        touch(it.value().presence());
        // The colour is optional, so it is dereferenced only when set.
        if (it.value().color())
            touch(*it.value().color());
    }
}

// The room list's reading: "rooms", a list whose object entries are rooms.
void voiceRooms(const QByteArray& body)
{
    // Bytes that are not valid JSON give a null document, which the object test below also turns
    // away.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return;
    // A missing "rooms", or one that is not an array, becomes an empty array here, so the loop
    // does not run.
    for (const QJsonValue entry : doc.object().value(QStringLiteral("rooms")).toArray()) {
        if (!entry.isObject())
            continue;
        // A refused entry is skipped alone; the rooms after it are still read.
        const std::optional<VoiceRoom> room = VoiceRoom::fromJson(entry.toObject());
        if (!room)
            continue;
        touch(room->id);
        touch(room->name);
        touch(room->owner);
        touch(room->isStream());
        for (const VoiceParticipant& p : room->participants) {
            touch(p.nick);
            touch(p.joinedAt);
            touch(QByteArrayView(p.toJson()));
        }
    }
}

// The check compares two booleans, so it aborts when an address and a failure text are both
// present or both absent.
void mediaUpload(int status, const QByteArray& body)
{
    const media_upload::UploadResult result = media_upload::readUploadAnswer(status, body, QStringLiteral("wyrmlight_chat"));
    // An address, or why there is none.
    check(result.address.has_value() != !result.failure.isEmpty());
    touch(result.address);
    touch(result.failure);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // libFuzzer calls this once before the first input, so the Qt application exists by the time a
    // parser runs.
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uchar choice = in.byte();
    // 200 fills three of six slots, so about half the status byte's values reach the success path;
    // a byte of 9 picks 401.
    static const int kStatuses[] = { 200, 200, 200, 401, 404, 500 };
    const int status = kStatuses[in.byte() % std::size(kStatuses)];
    // The status byte is consumed even for the readers that ignore it, so the body starts at the
    // third byte for each choice.
    const QByteArray body = in.rest().toByteArray();
    switch (choice % 4) {
    case 0:
        channelDirectory(status, body);
        break;
    case 1:
        nickStyles(body);
        break;
    case 2:
        voiceRooms(body);
        break;
    default:
        mediaUpload(status, body);
        break;
    }
    return 0;
}
