#pragma once

// Handlers that record what a screen asked of the other features through
// the shell, standing where the chat screen's layers would. Each preset
// registers one handler per request type of a feature, written down in the
// words the feature's own operation used ("showWhoisResults ana",
// "profile ana"); a test then compares the text it always did. The
// handlers answer `answer` (whether the feature acted; a declined request
// is answered "No disponible todavía" by the router) and go with this
// object.

#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordingShell final : public QObject {
public:
    explicit RecordingShell(shell::Router& router, bool answer = true)
        : answer(answer)
        , _router(router)
    {
    }
    explicit RecordingShell(ProviderScope& scope, bool answer = true)
        : RecordingShell(scope.read(shellRouterProvider), answer)
    {
    }
    ~RecordingShell() override { _router.release(this); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    shell::Router& router() const { return _router; }

    // Records requests of type R as `describe` puts them: the operation's
    // name first, then its arguments.
    template <typename R>
    RecordingShell& record(std::function<QStringList(const R&)> describe)
    {
        _router.handle<R>(this, [this, describe = std::move(describe)](const R& request) {
            _entries << describe(request);
            return answer;
        });
        return *this;
    }

    // The moderation views' requests, by the moderation tools' names.
    RecordingShell& recordModeration()
    {
        record<shell::OpenUserMenu>([](const auto& r) { return op("showUserContextMenu", r.nick); });
        record<shell::OpenWhois>([](const auto& r) { return op("showWhoisResults", r.nick); });
        record<shell::OpenBanList>([](const auto& r) { return op("openBanList", r.channel); });
        record<shell::OpenClearPrivateHistory>([](const auto& r) { return op("openClearPrivateHistory", r.nick); });
        record<shell::OpenNamesResults>([](const auto& r) { return op("showNamesResults", r.channel); });
        record<shell::OpenListResults>(
            [](const auto& r) { return op("showListResults", r.pattern.value_or(QString())); });
        record<shell::OpenWhoResults>([](const auto& r) { return op("showWhoResults", r.target); });
        record<shell::OpenChannelList>([](const auto&) { return op("openChannelList"); });
        record<shell::OpenChannelModes>([](const auto& r) { return op("openChannelModes", r.channel); });
        record<shell::OpenChannelSettingsMenu>([](const auto& r) { return op("showChannelSettingsMenu", r.channel); });
        record<shell::OpenMultisala>([](const auto& r) { return op("showMultisalaDialog", r.channel); });
        record<shell::OpenChannelInsights>([](const auto& r) { return op("showChannelInsightsDialog", r.channel); });
        record<shell::OpenModerationTemplates>(
            [](const auto& r) { return op("showModerationTemplatesDialog", r.channel); });
        record<shell::OpenRecoverNick>([](const auto&) { return op("showRecoverNickDialog"); });
        return *this;
    }

    // The network-service views' requests ("identify", "templates #sala").
    RecordingShell& recordServices()
    {
        record<shell::OpenNickIdentify>([](const auto&) { return op("identify"); });
        record<shell::OpenNickRegistration>([](const auto&) { return op("nick registration"); });
        record<shell::OpenServicesMenu>([](const auto&) { return op("services menu"); });
        record<shell::OpenAdvancedSettings>([](const auto&) { return op("advanced settings"); });
        record<shell::OpenVirtualIp>([](const auto&) { return op("virtual IP"); });
        record<shell::OpenChannelRegistration>([](const auto&) { return op("channel registration"); });
        record<shell::OpenRecoverNick>([](const auto&) { return op("recover"); });
        record<shell::OpenModerationTemplates>([](const auto& r) { return op("templates", r.channel); });
        record<shell::OpenChannelInsights>([](const auto& r) { return op("insights", r.channel); });
        record<shell::OpenMultisala>([](const auto& r) { return op("multisala", r.channel); });
        return *this;
    }

    // The call views' requests, by their operations' names.
    RecordingShell& recordCalls()
    {
        record<shell::StartCall>([](const auto& r) {
            return QStringList { QStringLiteral("startLiveKitVideoCall"), r.room, r.identity, flag(r.audioOnly),
                                 flag(r.isOwner), flag(r.viewerOnly) };
        });
        record<shell::StartChannelConference>([](const auto&) { return op("_iniciarVideoconferenciaCanal"); });
        record<shell::StartPrivateVideoCall>([](const auto& r) { return op("_iniciarVideollamadaPrivada", r.nick); });
        record<shell::OpenConferenceMenu>([](const auto& r) { return op("_mostrarMenuConferencia", r.target); });
        record<shell::JoinVoiceRoomCall>([](const auto& r) {
            return QStringList { QStringLiteral("_joinVoiceChannelCall"), r.room.id, r.role, flag(r.created) };
        });
        return *this;
    }

    // The profile views' requests: "profile <nick>" and "menu <nick>".
    RecordingShell& recordProfiles()
    {
        record<shell::OpenUserProfile>([](const auto& r) { return op("profile", r.nick); });
        record<shell::OpenProfileMenu>([](const auto& r) { return op("menu", r.nick); });
        return *this;
    }

    // The gifts', scares' and overlays' requests.
    RecordingShell& recordEffects()
    {
        record<shell::SendMassScare>([](const auto& r) { return op("sendMassKiss", r.conversation); });
        record<shell::ShowRemoteScare>([](const auto& r) { return op("showRemoteScare", r.sender); });
        record<shell::ConfirmGift>([](const auto& r) {
            return QStringList { QStringLiteral("showGiftConfirmation"), QString::number(r.giftId), r.giftName,
                                 r.conversation, r.recipient };
        });
        record<shell::ShowGiftCard>([](const auto& r) {
            return QStringList { QStringLiteral("showGiftPopup"), r.emoji, r.giftName, r.sender };
        });
        record<shell::ShowPoke>([](const auto& r) { return op("PokeAnimation::show", r.sender); });
        record<shell::ShowActionOverlay>([](const auto& r) {
            return QStringList { QStringLiteral("ActionAnimation::show"), r.sender, r.look.emoji, r.look.text };
        });
        record<shell::ShowKickOverlay>([](const auto& r) {
            return QStringList { QStringLiteral("KickAnimation::show"), r.channel, r.reason };
        });
        return *this;
    }

    // The operator views' requests: "menu", "oper [name]", "results <title>".
    RecordingShell& recordOperator()
    {
        record<shell::OpenIrcOpMenu>([](const auto&) { return op("menu"); });
        record<shell::OpenOperDialog>([](const auto& r) { return op("oper", r.name); });
        record<shell::OpenIrcOpResults>([](const auto& r) { return op("results", r.title); });
        return *this;
    }

    // The werewolf views' requests: "menu" and "intro".
    RecordingShell& recordWerewolf()
    {
        record<shell::OpenWerewolfMenu>([](const auto&) { return op("menu"); });
        record<shell::OpenWerewolfIntro>([](const auto&) { return op("intro"); });
        return *this;
    }

    // The support views' requests: "support centre", and "debug window"
    // followed by the log's lines.
    RecordingShell& recordSupport()
    {
        record<shell::OpenSupportCentre>([](const auto&) { return op("support centre"); });
        record<shell::OpenConnectionDebug>(
            [](const auto& r) { return QStringList { QStringLiteral("debug window") } + r.lines; });
        return *this;
    }

    // Every request, oldest first, as "operation arguments" (an operation
    // without arguments, or with one empty argument, alone).
    QStringList texts() const
    {
        QStringList out;
        for (const QStringList& entry : _entries)
            out << (entry.size() == 2 && entry.at(1).isEmpty() ? entry.first() : entry.join(QLatin1Char(' ')));
        return out;
    }
    // Every request, oldest first: its operation's name, then its arguments.
    const QList<QStringList>& entries() const { return _entries; }
    // The requests of one operation, without its name.
    QList<QStringList> of(const QString& operation) const
    {
        QList<QStringList> out;
        for (const QStringList& entry : _entries)
            if (entry.first() == operation)
                out << entry.mid(1);
        return out;
    }
    // The requests of one operation, their arguments as one text each.
    QStringList argumentsOf(const QString& operation) const
    {
        QStringList out;
        for (const QStringList& arguments : of(operation))
            out << arguments.join(QLatin1Char(' '));
        return out;
    }
    void clear() { _entries.clear(); }

    // What the handlers answer: whether the feature acted.
    bool answer = true;

private:
    static QStringList op(const char* name, const QString& argument)
    {
        return QStringList { QString::fromLatin1(name), argument };
    }
    static QStringList op(const char* name) { return QStringList { QString::fromLatin1(name) }; }
    static QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

    QList<QStringList> _entries;
    shell::Router& _router;
};
