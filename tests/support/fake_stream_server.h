#pragma once

// An internet radio for tests of the real stream player, over plain HTTP
// or HTTPS (a certificate of the test CA, TestCa): it serves a short MP3
// (tests/support/data/tone_440hz_64k.mp3) over and over, paced at its bit
// rate, as an endless "audio/mpeg" stream, on a loopback address of its
// own. The test can make the stream misbehave:
//
//     FakeStreamServer radio;
//     QVERIFY(radio.listen());
//     ... play radio.url() ...
//     radio.stall();      // open streams stay open but get no more bytes
//     radio.endStream();  // open streams are closed
//     radio.refuse();     // new requests get 404
//     radio.serveHtml();  // new requests get an HTML page
//     radio.serveAudio(); // back to normal
//
// stall() and endStream() touch the streams open at the time only; later
// requests are served as the mode says.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

class FakeStreamServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Audio,
        NotFound,
        Html,
    };
    Q_ENUM(Mode)

    explicit FakeStreamServer(QObject* parent = nullptr);
    ~FakeStreamServer() override;

    // `tls`: HTTPS with a certificate of TestCa.
    bool listen(bool tls = false);
    QString errorString() const { return _error; }
    QString url() const;

    void stall();
    void endStream();
    void refuse() { _mode = Mode::NotFound; }
    void serveHtml() { _mode = Mode::Html; }
    void serveAudio() { _mode = Mode::Audio; }

    // Requests answered so far (every mode).
    int requestCount() const { return _requests; }
    // Of those, the ones whose User-Agent holds `agentPart`.
    int requestsFrom(const QByteArray& agentPart) const;
    // Streams open now and still being fed.
    int liveStreams() const;

    // 64 kbit/s: the tone's bit rate.
    static constexpr int kBytesPerSecond = 8000;

private:
    struct Stream {
        QPointer<QTcpSocket> socket;
        qsizetype offset = 0;
        bool stalled = false;
    };

    void onConnection();
    void onReadable(QTcpSocket* socket);
    void feed();
    void send(Stream& stream, qsizetype bytes);

    QTcpServer* _server = nullptr;
    QHostAddress _address;
    QString _error;
    QByteArray _tone;
    Mode _mode = Mode::Audio;
    QList<Stream> _streams;
    QTimer _pacer;
    int _requests = 0;
    QList<QByteArray> _agents;
    bool _tls = false;
};
