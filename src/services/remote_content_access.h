#pragma once

#include "app_export.h"
#include "services/remote_content_fetcher.h"

#include <QNetworkAccessManager>

// The network access of the QML engine (network images): every http(s)
// load goes through a RemoteContentFetcher as an image, so a picture named
// in a message is held to the same rules as a preview page. Other schemes
// (qrc:, file:, data:) load as usual. A disk cache set on this manager is
// consulted by address before fetching and filled from good answers.
//
// QML loads images on its own thread, and the engine makes one manager per
// thread through its factory; each manager then has its own fetcher on that
// thread.
class APP_EXPORT RemoteContentAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    // Over `fetcher` (tests), else a fetcher of its own with the system
    // resolver and clock.
    explicit RemoteContentAccessManager(RemoteContentFetcher* fetcher = nullptr, QObject* parent = nullptr);
    ~RemoteContentAccessManager() override;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    RemoteContentFetcher* _fetcher;
};
