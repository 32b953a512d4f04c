#pragma once

#include "app_export.h"
#include "platform/stream_player.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAudioOutput;
class QMediaPlayer;
class QNetworkAccessManager;
class TimeSource;

// Why a stream did not open, in words. The media player only says that it
// failed; a plain request for the same address, with the same TLS trust as
// every connection, tells what failed.
namespace stream_failure {

// From what that request got: the network error (NoError when the server
// answered), the HTTP status (0 without an answer) and the Content-Type.
APP_EXPORT QString reason(QNetworkReply::NetworkError error, int status, const QByteArray& contentType);
// "No se pudo iniciar la reproducción: <reason>."
APP_EXPORT QString openingText(const QString& reason);
// Asks for `url` as a player would, with the TLS trust of every connection,
// and tells why a stream there does not play (reason()), once, on the event
// loop, at the latest after MediaStreamPlayer::kProbeTimeoutMs on `time`.
// Deleting the returned request ends it without an answer.
APP_EXPORT QNetworkReply* explain(QNetworkAccessManager& http, const QUrl& url, TimeSource& time,
                                  std::function<void(const QString& reason)> told);

inline const QString kBadAddress = QStringLiteral("la dirección de la emisora no es una dirección web");
inline const QString kNoAnswer = QStringLiteral("el servidor de la emisora no responde");
inline const QString kSilent = QStringLiteral("el servidor de la emisora no envía audio");
inline const QString kUnplayable = QStringLiteral("el audio de la emisora no se puede reproducir");

} // namespace stream_failure

// A network stream over Qt Multimedia (GStreamer on Linux).
//
// Cheap to make: the media player is only built by the first play(). It is
// never asked to play without an audio output (Qt would crash there); such a
// play fails with "No hay ninguna salida de audio disponible.". Only http and
// https addresses are opened, https ones trusted as every other connection
// (the deployment's extra CA bundle included). A stream that does not open
// fails with what failed (stream_failure).
//
// The backend reports the server closing a stream as "stopped" followed by
// "end of media"; the pair is reported as one Completed, so one end of
// stream makes one reconnect.
class APP_EXPORT MediaStreamPlayer final : public StreamPlayer {
    Q_OBJECT
public:
    // Whether the machine has an audio output right now.
    using OutputCheck = std::function<bool()>;

    // `hasAudioOutput`: empty for the system's list of outputs.
    explicit MediaStreamPlayer(TimeSource& time, OutputCheck hasAudioOutput = {}, QObject* parent = nullptr);
    ~MediaStreamPlayer() override;

    // A stream that neither loads nor fails within this time fails.
    static constexpr qint64 kOpenTimeoutMs = 15'000;
    // How long the request that finds out why a stream failed may take.
    static constexpr qint64 kProbeTimeoutMs = 8'000;
    // How long a stop the player did not ask for waits for the end of media
    // that may follow it.
    static constexpr qint64 kEndGraceMs = 300;

    void setVolume(double volume) override;
    void play(const QString& url, Done done) override;
    void stop() override;
    void release() override;
    void pause(Done done) override;
    void resume(Done done) override;
    void explainFailure(std::function<void(const QString& text)> told) override;
    State state() const override;
    std::optional<qint64> positionMs() const override;

private:
    bool hasAudioOutput() const;
    void ensurePlayer();
    void finishOpening(std::optional<AsyncError> error);
    // The opening failed: find out why, then fail it with that.
    void failOpening();
    // Asks for the stream's address and tells what came back (once).
    void probe(std::function<void(const QString& reason)> told);
    // Ends a probe under way; its listener hears "" when `tell`.
    void cancelProbe(bool tell);
    void onPlaybackStateChanged();
    void onMediaStatusChanged();
    void onError(const QString& text);
    void setState(State state);
    void ended();

    TimeSource& _time;
    OutputCheck _hasAudioOutput;
    QPointer<QMediaPlayer> _player;
    QPointer<QAudioOutput> _output;
    double _volume = 1.0;
    State _state = State::Stopped;
    Done _opening;
    // Raised by every play, stop and release: late time-outs and grace
    // checks of an earlier one are ignored.
    quint64 _round = 0;
    bool _ownStop = false;
    bool _released = false;
    QUrl _source;
    QNetworkAccessManager* _probeHttp = nullptr;
    QPointer<QNetworkReply> _probe;
    std::function<void(const QString& reason)> _probeTold;
};
