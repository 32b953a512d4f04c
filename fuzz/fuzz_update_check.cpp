// Fuzz target for the release check's answer: the code-hosting service's
// latest release, read against a few installed versions, then what the
// update notice shows of it and the page it may open.

#include "fuzz_support.h"

#include "services/update_service.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = Input::whole(data, size).toByteArray();
    static const QString kVersions[] = { UpdateService::getCurrentVersion(), QStringLiteral("0.0.0"),
                                         QStringLiteral("1.2.3"), QStringLiteral("18446744073709551615.0.0") };
    for (const QString& current : kVersions) {
        const std::optional<UpdateInfo> info = UpdateService::parseRelease(body, current);
        if (!info)
            continue;
        // Only a newer release is described, and it names a page to open.
        check(UpdateService::_isNewerVersion(current, info->latestVersion));
        check(!info->latestVersion.contains(QLatin1Char('v')));
        check(info->publishedAt.isValid() && info->publishedAt.timeSpec() == Qt::UTC);
        check(info->hasAsset || info->downloadUrl == info->releaseUrl);
        touch(info->releaseNotes);
        touch(info->downloadUrl);
        for (qint64 now : { qint64(0), qint64(1'700'000'000'000), info->publishedAt.toMSecsSinceEpoch() + 86'400'000,
                            info->publishedAt.toMSecsSinceEpoch() + 40LL * 86'400'000 })
            touch(info->formattedDateAt(now));
        touch(UpdateService::isReleasePage(info->releaseUrl));
    }
    return 0;
}
