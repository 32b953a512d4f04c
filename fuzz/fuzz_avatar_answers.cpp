// Fuzz target for the avatar web host's answers: the reply to an animated
// avatar's upload, and the header of the lookup that says whether a nick
// has an uploaded picture.

#include "fuzz_support.h"

#include "services/avatar_service.h"
#include "services/network_http.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    static const int kStatuses[] = { 200, 200, 200, 201, 404, 413, 500, 0 };
    const int status = kStatuses[in.byte() % std::size(kStatuses)];

    // The lookup's headers: one "name: value" a line, up to an empty line.
    NetworkHttp::Response lookup;
    lookup.outcome = NetworkHttp::Outcome::Answered;
    lookup.status = status;
    while (!in.atEnd()) {
        const QByteArrayView line = in.line();
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            lookup.headers.append({ line.toByteArray(), QByteArray() });
        else
            lookup.headers.append({ line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray() });
    }
    touch(QByteArrayView(lookup.header("x-avatar-exists")));
    touch(QByteArrayView(lookup.header("X-Avatar-Exists")));

    // The upload's answer body.
    const QByteArray body = in.rest().toByteArray();
    const QString hash = AvatarService::_generateAvatarHash(QStringLiteral("ana"));
    const UploadAvatarResult result = AvatarService::_readUploadAnswer(status, body, hash);
    // A success names the uploaded picture; a failure says why.
    check(result.success == result.url.has_value());
    check(result.success || result.message.has_value());
    touch(result.message);
    touch(result.url);
    return 0;
}
