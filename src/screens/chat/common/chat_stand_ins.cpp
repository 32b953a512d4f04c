#include "screens/chat/common/chat_stand_ins.h"

QList<QStringList> RecordingStandIn::argumentsOf(const QString& operation) const
{
    QList<QStringList> found;
    for (const StandInCall& call : _calls) {
        if (call.operation == operation)
            found << call.arguments;
    }
    return found;
}

void RecordingStandIn::record(const QString& operation, const QStringList& arguments)
{
    _calls << StandInCall { operation, arguments };
    emit called(_calls.last());
}
