#pragma once

#include "app_export.h"
#include "screens/moderation/whois/whois_record.h"
#include "utils/listener_list.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

class ProviderScope;
class Timer;

// The wait for a WHOIS answer after the request went out: a waiting card,
// then the WHOIS dialog once the answer (or a cached record) is there, or
// a toast when none came in time. Each start() is a cycle of its own; cycles
// may overlap. Everything ends with this object, which lives as long as the
// chat screen.
class APP_EXPORT WhoisWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the moderation layer")
public:
    // How long the card waits before the "no answer" toast.
    static constexpr qint64 kAnswerWaitMs = 8000;
    // The pause between the card closing and the dialog opening.
    static constexpr qint64 kShowDelayMs = 100;
    // A late answer still opens the dialog up to this long after the
    // request; after that the cycle stops listening, so a later WHOIS of
    // the same nick (made for other reasons) opens nothing.
    static constexpr qint64 kLateAnswerMs = 60'000;
    static constexpr int kNoAnswerToastMs = 3000;

    explicit WhoisWindow(ProviderScope& scope, QObject* parent = nullptr);
    ~WhoisWindow() override;

    // Waits for the WHOIS answer of `nick` (the request is the caller's).
    // Returns the cycle's number.
    Q_INVOKABLE int start(const QString& nick);
    // The user closed the waiting card of `cycle` (a tap outside): the
    // cycle goes on and still opens the dialog.
    Q_INVOKABLE void waitCardDismissed(int cycle);

    // Cycles still listening for an answer, and those showing their card.
    int listeningCycles() const;
    int waitingCycles() const;

    static QString noAnswerText(const QString& nick);

signals:
    void waitCardOpened(int cycle, const QString& nick);
    void waitCardClosed(int cycle);
    void toastRequested(const QString& text, int durationMs);
    // Open the WHOIS dialog.
    void dialogRequested(const WhoisRecord& record, bool isBot, bool isOfficialBot);

private:
    struct Cycle {
        QString nick;
        bool waiting = false;
        bool listening = false;
        ListenerHandle listener = 0;
        std::unique_ptr<Timer> answerWait;
        std::unique_ptr<Timer> lateEnd;
    };
    void _answered(int id, const WhoisInfo& info);
    void _timedOut(int id);
    void _stopListening(Cycle& cycle);
    void _closeCard(int id, Cycle& cycle);
    void _forgetLater(int id);
    void _display(const WhoisInfo& info);

    ProviderScope& _scope;
    std::map<int, Cycle> _cycles;
    int _nextId = 0;
};
