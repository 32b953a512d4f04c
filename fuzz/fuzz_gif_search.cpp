// Fuzz target for the GIF search answer: the hits the picker shows.

#include "fuzz_support.h"

#include "services/giphy_service.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = Input::whole(data, size).toByteArray();
    const QList<GiphyResult> hits = GiphyService::_parse(body);
    for (const GiphyResult& hit : hits) {
        touch(hit.url);
        touch(hit.originalUrl);
    }
    return 0;
}
