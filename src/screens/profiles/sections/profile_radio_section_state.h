#pragma once

// "Radio" of the own profile page: while the radio plays, the song that is
// on and a button that posts it, as one three-line message, to the
// conversation that was on screen when the section last changed; while it
// is off, a card that says so. Before sending, the now-playing data is
// refreshed. A message the engine did not send is reported, and the page
// stays open.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class APP_EXPORT ProfileRadioSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick of the page.
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY ownChanged)
    // The page is the user's own: the section shows.
    Q_PROPERTY(bool own READ own NOTIFY ownChanged)
    // Playing with an active station: the share card, else the radio-off card.
    Q_PROPERTY(bool playing READ playing NOTIFY cardChanged)
    // The card's song, or "Sin información".
    Q_PROPERTY(QString songText READ songText NOTIFY cardChanged)
    Q_PROPERTY(QString stationName READ stationName NOTIFY cardChanged)
    // "" when no conversation is on screen: the button cannot be used.
    Q_PROPERTY(QString target READ target NOTIFY cardChanged)
    // "Enviar canción a " + target, or "Debes estar en un canal".
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY cardChanged)
    // A share is on its way (the button waits).
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static inline const QString kNoInfo = QStringLiteral("Sin información");
    static inline const QString kNoTargetText = QStringLiteral("Debes estar en un canal");
    static inline const QString kNotSentText
        = QStringLiteral("Error al enviar canción: no se pudo enviar el mensaje.");
    static constexpr int kSettleMs = 500;
    static constexpr int kSnackMs = 3000;

    explicit ProfileRadioSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    bool own() const { return _own; }
    bool playing() const { return _playing; }
    QString songText() const { return _songText; }
    QString stationName() const { return _stationName; }
    QString target() const { return _target; }
    QString buttonText() const;
    bool sending() const { return _sending; }

    // The radio channel of a station: the network station's ("Tessaly
    // Radio" or "Tessaly_Radio", any letter case) or none.
    static std::optional<QString> _getChannelForStation(const QString& name);
    // A song as shown and sent: trimmed; none, empty or "Sin información"
    // give "Sin información".
    static QString _songOrNoInfo(const std::optional<QString>& song);
    // The three lines of a share, joined by "\n".
    static QString _songMessage(const QString& stationName, const QString& song,
                                const std::optional<QString>& radioChannel);

    // The share button: refresh, a short wait, then one message to the
    // target; snackBarRequested and closeRequested on success.
    Q_INVOKABLE void sendSong();

signals:
    void ownChanged();
    void cardChanged();
    void sendingChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);
    void closeRequested();

private:
    void _refresh();
    void _send(const QString& target, const QString& stationName, const QString& cardSong);
    void _setSending(bool sending);

    ProviderScope& _scope;
    QString _nick;
    bool _own = false;
    bool _playing = false;
    QString _songText;
    QString _stationName;
    QString _target;
    bool _sending = false;
};
