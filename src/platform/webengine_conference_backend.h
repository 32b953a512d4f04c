#pragma once

// The conference backend that runs the conferencing client in a web page:
// one page for the whole process, made by the first createRoom and kept for
// every later call, shown by a web view item that the call page borrows as
// its video surface. The page and the program talk over a web channel; the
// program keeps a copy of each room's state that the page refreshes before
// each event it reports.
//
// Nothing of the web engine is linked here: the view is a QML component of
// the resources, so the engine's libraries and its processes load with the
// first call, not with the program.

#include "platform/conference_backend.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class WebEngineConferenceRoom;

namespace detail {

class ConferencePage;

// The object the page sees as `bridge`: its signals are the program's
// requests, its slots the page's reports.
class ConferencePageBridge final : public QObject {
    Q_OBJECT
public:
    explicit ConferencePageBridge(ConferencePage& page);

signals:
    void createRoomRequested(int id, const QString& keyBase64);
    void connectRequested(int id, const QString& url, const QString& token);
    void disconnectRequested(int id);
    void releaseRequested(int id);
    void deviceRequested(int id, int request, const QString& device, bool on);
    void placeVideosRequested(const QVariantList& placements);

public slots:
    void pageReady(const QVariantMap& info);
    void roomUpdated(int id, const QVariantMap& snapshot);
    void roomEvent(int id, const QString& kind, const QString& identity);
    void connectFinished(int id, bool ok, const QString& error);
    void disconnectFinished(int id);
    void deviceFinished(int id, int request, bool ok, const QString& error);

private:
    ConferencePage& _page;
};

// The long-lived page and the rooms it holds.
class ConferencePage final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString folder;     // resource folder of the page, its script and worker
        int readyTimeoutMs; // from loading to the script's first report
    };

    explicit ConferencePage(Settings settings, QObject* parent = nullptr);
    ~ConferencePage() override;

    // The web view item; null until the first room is made.
    QQuickItem* view() const { return _view; }
    bool started() const { return _view != nullptr; }

    void addRoom(WebEngineConferenceRoom* room);
    void removeRoom(int id);
    // Makes the view (and so starts the web engine) when there is none;
    // the page itself loads with the first connect, which names the one
    // signalling origin it may reach. Without its files the page stays
    // down and every connect fails.
    void start();
    void connectRoom(WebEngineConferenceRoom* room, const QUrl& url, const QString& token);
    void disconnectRoom(int id);
    void requestDevice(int id, int request, const QString& device, bool on);
    void placeVideos(const QVariantList& placements);

    // From the bridge.
    void onReady(const QVariantMap& info);
    void onRoomUpdated(int id, const QVariantMap& snapshot);
    void onRoomEvent(int id, const QString& kind, const QString& identity);
    void onConnectFinished(int id, bool ok, const QString& error);
    void onDisconnectFinished(int id);
    void onDeviceFinished(int id, int request, bool ok, const QString& error);

public slots:
    void onViewFailed(const QString& reason);
    void onConsoleMessage(int level, const QString& message);

private:
    enum class State {
        Down,
        Loading,
        Ready,
        Failed
    };

    bool _filesPresent() const;
    bool _createView();
    void _load(const QString& connectOrigin);
    void _fail(const QString& reason);
    // Runs `work` once the page is ready (at once when it is).
    void _whenReady(std::function<void()> work);
    void _ensureCreated(WebEngineConferenceRoom* room);
    WebEngineConferenceRoom* _room(int id) const;

    Settings _settings;
    State _state = State::Down;
    std::unique_ptr<QQmlEngine> _engine;
    QPointer<QQuickItem> _view;
    ConferencePageBridge _bridge;
    QTimer _readyTimer;
    QString _origin; // the one signalling origin the loaded page may reach
    int _generation = 0;
    bool _e2eeSupported = false;
    QList<std::function<void()>> _onReady;
    QHash<int, QPointer<WebEngineConferenceRoom>> _rooms;
    QVariantList _placements;
};

} // namespace detail

class APP_EXPORT WebEngineConferenceRoom final : public ConferenceRoom {
    Q_OBJECT
public:
    // How long the page may take to answer a connect before it counts as
    // failed (the client's own time-outs end it sooner).
    static constexpr int kConnectAnswerMs = 40'000;

    WebEngineConferenceRoom(detail::ConferencePage& page, int id, ConferenceRoomOptions options);
    ~WebEngineConferenceRoom() override;

    QString name() const override { return _name; }
    ConnectionState connectionState() const override { return _state; }
    std::optional<ConferenceParticipantInfo> localParticipant() const override { return _local; }
    QList<ConferenceParticipantInfo> remoteParticipants() const override { return _remotes; }

    void connectTo(const QUrl& serverUrl, const QString& token, Result done) override;
    void disconnectRoom(std::function<void()> done) override;
    void setMicrophoneEnabled(bool on, Result done) override;
    void setCameraEnabled(bool on, Result done) override;

    int id() const { return _id; }
    const QByteArray& key() const { return _options.e2eeKey; }

    // From the page.
    int createdIn = -1;       // the page load that made this room there
    int connectAttempt = 0;   // raised by each leave
    bool connectSent = false; // the waiting connect has reached the page
    void applySnapshot(const QVariantMap& snapshot);
    void raise(const QString& kind, const QString& identity);
    void finishConnect(bool ok, const QString& error);
    void finishDisconnect();
    void finishDevice(int request, bool ok, const QString& error);
    // The page went away: every waiting request fails and a live room ends.
    void pageLost(const QString& reason);

private:
    void _requestDevice(const QString& device, bool on, Result done);

    // The backend may go first (at exit): the room then answers alone.
    QPointer<detail::ConferencePage> _page;
    int _id;
    ConferenceRoomOptions _options;
    QString _name;
    ConnectionState _state = ConnectionState::Disconnected;
    std::optional<ConferenceParticipantInfo> _local;
    QList<ConferenceParticipantInfo> _remotes;
    Result _pendingConnect;
    QTimer _connectTimer;
    QList<std::function<void()>> _pendingDisconnects;
    QHash<int, Result> _pendingDevices;
    int _nextRequest = 1;
};

class APP_EXPORT WebEngineConferenceBackend final : public ConferenceBackend {
    Q_OBJECT
public:
    // The page's resource folder (conference.html, conference.js,
    // e2ee-worker.js); tests point it at a scripted build.
    static constexpr const char* kPageFolder = ":/conference";
    static constexpr int kReadyTimeoutMs = 20'000;

    explicit WebEngineConferenceBackend(QObject* parent = nullptr);
    WebEngineConferenceBackend(QString pageFolder, int readyTimeoutMs, QObject* parent = nullptr);
    ~WebEngineConferenceBackend() override;

    std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions& options) override;
    QQuickItem* videoSurface() override;
    void placeVideos(const QList<ConferenceVideoPlacement>& placements) override;

    // Whether the page (and so the web engine) has been started.
    bool pageStarted() const;

private:
    std::unique_ptr<detail::ConferencePage> _page;
    int _nextRoomId = 1;
};
