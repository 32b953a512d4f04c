#pragma once

#include "app_export.h"
#include "platform/conference_backend.h"
#include "screens/calls/page/call_tile_model.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class CallClient;

// Runs once when a call page has left its call, with the page's room. Set
// by whoever must hear of it (a voice room leaves its room on the web API);
// the page only calls it.
APP_EXPORT extern std::function<void(const QString& room)> onCallFinished;

// One call page: joins its room through the call client, follows the
// room's participants, switches the own microphone and camera and leaves
// the room once when it ends (the "Salir" button, the server closing the
// room, or the page going away).
class APP_EXPORT CallPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the calls layer")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString room READ room CONSTANT)
    Q_PROPERTY(bool audioOnly READ audioOnly CONSTANT)
    Q_PROPERTY(bool viewerOnly READ viewerOnly CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool micOn READ micOn NOTIFY changed)
    Q_PROPERTY(bool camOn READ camOn NOTIFY changed)
    Q_PROPERTY(QString micCaption READ micCaption NOTIFY changed)
    Q_PROPERTY(QString camCaption READ camCaption NOTIFY changed)
    Q_PROPERTY(bool showsMicButton READ showsMicButton CONSTANT)
    Q_PROPERTY(bool showsCameraButton READ showsCameraButton CONSTANT)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(CallTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(QQuickItem* videoSurface READ videoSurface CONSTANT)
    Q_PROPERTY(int labelMaxWidth READ labelMaxWidth CONSTANT)
public:
    enum class Body {
        Connecting,
        Failed,
        Empty,
        Participants
    };
    Q_ENUM(Body)

    static inline const QString kConnectFailedText = QStringLiteral("No se pudo conectar a la sala");
    static inline const QString kNoRoomText = QStringLiteral("Sala no disponible");

    struct Options {
        QString room;
        QString identity;
        bool audioOnly = false;
        bool isOwner = false;
        bool viewerOnly = false;
    };

    // The join starts on the next turn of the event loop.
    CallPageState(CallClient& client, Options options, QObject* parent = nullptr);
    // Leaves the call when it has not ended yet (the page went away).
    ~CallPageState() override;

    QString title() const;
    QString room() const { return _options.room; }
    QString identity() const { return _options.identity; }
    bool audioOnly() const { return _options.audioOnly; }
    bool isOwner() const { return _options.isOwner; }
    bool viewerOnly() const { return _options.viewerOnly; }
    Body body() const;
    QString error() const { return _error.value_or(QString()); }
    bool connecting() const { return _connecting; }
    bool micOn() const { return _micOn; }
    bool camOn() const { return _camOn; }
    QString micCaption() const;
    QString camCaption() const;
    bool showsMicButton() const { return !_options.viewerOnly; }
    bool showsCameraButton() const { return !_options.audioOnly; }
    int columns() const { return _tiles->rowCount() == 1 ? 1 : 2; }
    CallTileModel* tiles() const { return _tiles; }
    QQuickItem* videoSurface() const;
    int labelMaxWidth() const { return CallTileModel::kLabelMaxWidth; }
    bool finished() const { return _finished; }
    bool shown() const { return _shown; }

    // "Reintentar" and the start.
    Q_INVOKABLE void join();
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void toggleCam();
    // "Salir".
    Q_INVOKABLE void leave() { finishCall(true); }
    // "Cerrar" and the back action: the page goes; the call ends with it.
    Q_INVOKABLE void close();
    // Where each shown video goes, in the video surface's coordinates:
    // a list of {identity, x, y, width, height}.
    Q_INVOKABLE void placeVideos(const QVariantList& placements);

    void _onRoomEvent(const ConferenceEvent& event);
    void finishCall(bool pop);

signals:
    void changed();
    // The page should close (it left its call by itself).
    void closeRequested();

private:
    void _rebuild();
    void _disposePage();

    CallClient& _client;
    Options _options;
    CallTileModel* _tiles;
    QMetaObject::Connection _events;
    QPointer<ConferenceRoom> _eventsRoom;
    bool _connecting = true;
    std::optional<QString> _error;
    bool _micOn = false;
    bool _camOn = false;
    bool _finished = false;
    bool _shown = true;
    // Raised by each join so that an older attempt's answer is dropped.
    int _attempt = 0;
};
