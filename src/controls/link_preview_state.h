#pragma once

#include "app_export.h"
#include "services/open_graph_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state of one link preview card: the one metadata fetch for its
// address and what the card shows of the answer. Loading until the answer
// comes; then either the facts to lay out or, when the fetch failed or the
// page has no title, description or image (a site name alone makes no
// card), an error that the card shows as nothing. An answer that comes after
// the state is gone is dropped; a later change of address fetches nothing.
class APP_EXPORT LinkPreviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The address to preview (and to open on a tap); the first one set is
    // fetched.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // Empty when absent (or still loading).
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString description READ description NOTIFY stateChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY stateChanged)
    Q_PROPERTY(QString siteName READ siteName NOTIFY stateChanged)

public:
    // Over the process's OpenGraphService (the QML engine's way in).
    explicit LinkPreviewState(QObject* parent = nullptr);
    explicit LinkPreviewState(OpenGraphService& service, QObject* parent = nullptr);
    ~LinkPreviewState() override;

    QString url() const { return _url; }
    void setUrl(const QString& url);

    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _hasError; }
    const std::optional<OpenGraphData>& metadata() const { return _metadata; }
    QString title() const { return _metadata ? _metadata->title.value_or(QString()) : QString(); }
    QString description() const { return _metadata ? _metadata->description.value_or(QString()) : QString(); }
    QString imageUrl() const { return _metadata ? _metadata->imageUrl.value_or(QString()) : QString(); }
    QString siteName() const { return _metadata ? _metadata->siteName.value_or(QString()) : QString(); }

    // A card has something to show: title, description or image.
    static bool hasCardContent(const OpenGraphData& data) { return data.title || data.description || data.imageUrl; }

signals:
    void urlChanged();
    void stateChanged();

private:
    // The one fetch; started by the first address set.
    void _loadMetadata();

    OpenGraphService& _service;
    QString _url;
    std::optional<OpenGraphData> _metadata;
    bool _isLoading = true;
    bool _hasError = false;
    bool _started = false;
};
