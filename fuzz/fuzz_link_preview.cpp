// Fuzz target for link previews: a link as posted in a message (its cache
// key and host test), a page's bytes decoded by its Content-Type and read
// for its Open Graph tags, and the video site's oEmbed answer.
//
// Input: a choice byte (the page's address), the link line, the
// Content-Type line, then the body.

#include "fuzz_support.h"

#include "services/open_graph_service.h"

#include <QUrl>

using namespace fuzz;

namespace {

// A card only ever loads a web address with a host.
void checkImage(const std::optional<QString>& imageUrl)
{
    if (!imageUrl)
        return;
    const QUrl url(*imageUrl);
    const QString scheme = url.scheme().toLower();
    check(url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http"));
}

void touchRecord(const OpenGraphData& data)
{
    touch(data.title);
    touch(data.description);
    touch(data.imageUrl);
    touch(data.siteName);
    checkImage(data.imageUrl);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    static const QString kPages[] = { QStringLiteral("https://ejemplo.com/blog/entrada.html"),
                                      QStringLiteral("http://www.ejemplo.org"),
                                      QStringLiteral("https://m.youtube.com/watch?v=abc"), QString() };
    const QString pageUrl = kPages[in.byte() % std::size(kPages)];

    const QString link = QString::fromUtf8(in.line());
    const QString key = OpenGraphService::_normalizeUrl(link);
    touch(key);
    touch(OpenGraphService::_hasResolvableHost(key));
    touch(OpenGraphService::_isYouTubeUrl(key));

    const QByteArray contentType = in.line().toByteArray();
    const QByteArray body = in.rest().toByteArray();

    const QString page = OpenGraphService::_decodePage(body, contentType);
    touchRecord(OpenGraphService::_parseOpenGraph(page, pageUrl));
    touchRecord(OpenGraphService::_parseOpenGraph(page, key));

    if (const std::optional<OpenGraphData> oembed = OpenGraphService::_readOembed(body)) {
        check(oembed->siteName.has_value());
        touchRecord(*oembed);
    }
    return 0;
}
