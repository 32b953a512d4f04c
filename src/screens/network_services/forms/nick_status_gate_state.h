#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What stands before the vhost and channel-registration forms: the nick
// service is asked for the own nick's status, and only a nick that is
// registered and identified (status 3) reaches the form. A registered nick
// that is not identified (1 or 2) is told so and offered the identify
// dialog; any other answer, or none, is told that the nick is not registered
// and offered the registration dialog. NickStatusGate.qml draws the waiting
// and the two refusals.
class APP_EXPORT NickStatusGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Which form waits behind the gate; decides the refusals' sentence.
    Q_PROPERTY(Flow flow READ flow WRITE setFlow NOTIFY flowChanged)
    // The status question is out and unanswered.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    // The own nick as read when the gate opened.
    Q_PROPERTY(QString nick READ nick NOTIFY answered)
    // The refusal's text once the answer came ("" before, and for 3).
    Q_PROPERTY(QString refusalText READ refusalText NOTIFY answered)

public:
    enum Flow {
        VirtualIP,
        ChannelRegistration,
    };
    Q_ENUM(Flow)

    enum Outcome {
        Form,
        NotIdentified,
        NotRegistered,
    };
    Q_ENUM(Outcome)

    static inline const QString kNotConnectedText = QStringLiteral("No estás conectado. Por favor, conéctate primero.");
    static constexpr int kNotConnectedSnackMs = 3000;

    explicit NickStatusGateState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    Flow flow() const { return _flow; }
    void setFlow(Flow flow);
    bool checking() const { return _checking; }
    QString nick() const { return _nick; }
    QString refusalText() const { return _refusalText; }

    // What a status answer leads to (none: no usable answer).
    static Outcome outcomeFor(std::optional<int> status);
    // "Nick no registrado": the status in decimal, "desconocido" for none.
    static QString notRegisteredText(const QString& nick, std::optional<int> status, Flow flow);
    // "Nick sin identificar".
    static QString notIdentifiedText(const QString& nick, int status, Flow flow);

    // Asks the nick service about the own nick. False, with the "not
    // connected" snack bar, without an own nick or when the question could
    // not be written; false, and nothing more, while a question is already
    // out. True when the waiting is shown; then exactly one of passed,
    // notIdentified and notRegistered follows, unless this gate is gone by
    // then.
    Q_INVOKABLE bool start();

    // "Registrar Nick" and "Identificar Nick" of the refusals, once they
    // have closed.
    Q_INVOKABLE void registerNick();
    Q_INVOKABLE void identifyNick();

signals:
    void flowChanged();
    void checkingChanged();
    void answered();
    // The form may open.
    void passed();
    void notIdentified();
    void notRegistered();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _setChecking(bool checking);
    void _answer(std::optional<int> status);

    ProviderScope& _scope;
    Flow _flow = VirtualIP;
    bool _checking = false;
    QString _nick;
    QString _refusalText;
};
