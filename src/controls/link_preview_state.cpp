#include "controls/link_preview_state.h"

LinkPreviewState::LinkPreviewState(QObject* parent)
    : LinkPreviewState(OpenGraphService::_instance(), parent)
{
}

LinkPreviewState::LinkPreviewState(OpenGraphService& service, QObject* parent)
    : QObject(parent)
    , _service(service)
{
}

LinkPreviewState::~LinkPreviewState() = default;

void LinkPreviewState::setUrl(const QString& url)
{
    if (url == _url)
        return;
    _url = url;
    emit urlChanged();
    if (!_started && !_url.isEmpty())
        _loadMetadata();
}

void LinkPreviewState::_loadMetadata()
{
    _started = true;
    // This object is the fetch's context: once it is gone, the answer is
    // dropped (and a fetch nobody else waits for is abandoned).
    _service.fetchMetadata(_url, this, [this](const OpenGraphData& data) {
        _metadata = data;
        _isLoading = false;
        _hasError = !hasCardContent(data);
        emit stateChanged();
    });
}
