#pragma once

// Call views that record what the chat screen asked of them: put on a
// scope's call tools, they stand where the calls layer would.

#include "models/voice_channel.h"
#include "services/call_tools.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RecordingCallViews final : CallViews {
    // Each request: the operation's name, then its arguments as text.
    QList<QStringList> calls;

    explicit RecordingCallViews(CallTools& tools)
        : tools(tools)
    {
        tools.setViews(this);
    }
    ~RecordingCallViews() override { tools.clearViews(this); }
    RecordingCallViews(const RecordingCallViews&) = delete;
    RecordingCallViews& operator=(const RecordingCallViews&) = delete;

    // The requests of one operation, without its name.
    QList<QStringList> of(const QString& operation) const
    {
        QList<QStringList> out;
        for (const QStringList& call : calls)
            if (call.first() == operation)
                out << call.mid(1);
        return out;
    }

    void startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly, bool isOwner,
                               bool viewerOnly) override
    {
        calls << QStringList { QStringLiteral("startLiveKitVideoCall"), room, identity, flag(audioOnly), flag(isOwner),
                               flag(viewerOnly) };
    }
    void iniciarVideoconferenciaCanal() override { calls << QStringList { QStringLiteral("_iniciarVideoconferenciaCanal") }; }
    void iniciarVideollamadaPrivada(const QString& nick) override
    {
        calls << QStringList { QStringLiteral("_iniciarVideollamadaPrivada"), nick };
    }
    void mostrarMenuConferencia(const QString& target) override
    {
        calls << QStringList { QStringLiteral("_mostrarMenuConferencia"), target };
    }
    void joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created) override
    {
        calls << QStringList { QStringLiteral("_joinVoiceChannelCall"), room.id, role, flag(created) };
    }

private:
    static QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    CallTools& tools;
};
