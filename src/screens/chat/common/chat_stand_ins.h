#pragma once

// What the chat screen asks of features that are not built yet: the
// calls. Each stand-in records what it was asked (tests read the record)
// and changes nothing else; the features replace them.

#include "app_export.h"
#include "screens/chat/common/chat_event_decisions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One request to a stand-in: the operation's name and its arguments as text.
struct StandInCall {
    QString operation;
    QStringList arguments;
    bool operator==(const StandInCall&) const = default;
};

class APP_EXPORT RecordingStandIn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<StandInCall>& calls() const { return _calls; }
    // The calls of one operation, in order.
    QList<QStringList> argumentsOf(const QString& operation) const;
    void clear() { _calls.clear(); }

signals:
    void called(const StandInCall& call);

protected:
    void record(const QString& operation, const QStringList& arguments = {});

private:
    QList<StandInCall> _calls;
};

// What the chat screen says when a call is asked for with no call views up.
class APP_EXPORT CallsStandIn final : public RecordingStandIn {
    Q_OBJECT
public:
    using RecordingStandIn::RecordingStandIn;

signals:
    // A text for the user ("Videollamadas no disponibles").
    void unavailable(const QString& text);
};
