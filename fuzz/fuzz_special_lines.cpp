// Fuzz target for the special chat lines: gifts, kisses, pokes, actions,
// typing and avatar notices, reactions, the radio robots' DJ and song lines
// and the werewolf game's channel, as the engine takes them off the wire
// and hands them to its listeners, and then as the chat screen and the
// radio read each message the engine announced.
//
// Input: records of three choice bytes (sender, target, form) and one line
// of text; the record's line is put on the wire from the chosen sender to
// the chosen target in the chosen form.

#include "fuzz_engine.h"
#include "fuzz_support.h"

#include "models/irc_message.h"
#include "models/notification_settings.h"
#include "models/radio_names.h"
#include "providers/tessaly_radio_dj_provider.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/radio/radio_cards.h"
#include "services/action_looks.h"
#include "services/irc/irc_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUrl>

#include <variant>

using namespace fuzz;

namespace {

const QString kOwnNick = QStringLiteral("ana");

// The senders: strangers, the radio robots, the own nick (an echo), the
// nick service and a blocked nick.
const QString kSenders[] = {
    QStringLiteral("rosa!~rosa@usuarios.orbelnet.test"),
    QStringLiteral("Jose_2!jose@10.0.0.7"),
    QStringLiteral("quillon!bot@robots.orbelnet.test"),
    QStringLiteral("tessalysong!bot@robots.orbelnet.test"),
    QStringLiteral("ana!u@h"),
    QStringLiteral("NickServ!services@services.orbelnet.test"),
    QStringLiteral("bloqueado!b@usuarios.orbelnet.test"),
};

const QString kTargets[] = {
    kOwnNick,
    QStringLiteral("#orbelnet"),
    radio::kChannel,
    QStringLiteral("#werewolf"),
    QStringLiteral("#ayuda"),
    QStringLiteral("#noestoy"),
};

// The wire line of one record.
QString wireLine(uchar form, const QString& prefix, const QString& target, const QString& text)
{
    const QString ctcp(QChar(0x01));
    switch (form % 8) {
    case 0:
    case 1:
        return u':' + prefix + QStringLiteral(" PRIVMSG ") + target + QStringLiteral(" :") + text;
    case 2:
        return u':' + prefix + QStringLiteral(" PRIVMSG ") + target + QStringLiteral(" :") + ctcp + QStringLiteral("ACTION ")
            + text + ctcp;
    case 3:
        return u':' + prefix + QStringLiteral(" NOTICE ") + target + QStringLiteral(" :") + text;
    case 4:
        return u':' + prefix + QStringLiteral(" PRIVMSG ") + target + QStringLiteral(" :") + ctcp + text + ctcp;
    case 5:
        return QStringLiteral("@msgid=fz") + QString::number(form) + QStringLiteral(";time=2024-05-01T10:00:00.000Z :")
            + prefix + QStringLiteral(" PRIVMSG ") + target + QStringLiteral(" :") + text;
    case 6:
        // Tags of the fuzzer's own making.
        return u'@' + text + u' ' + u':' + prefix + QStringLiteral(" TAGMSG ") + target;
    default:
        return text;
    }
}

bool isBlocked(const QString& nick)
{
    return nick.compare(QLatin1String("bloqueado"), Qt::CaseInsensitive) == 0;
}

// The call links offered are on the deployment's own hosts only.
void checkCallLink(const QString& link)
{
    const QUrl url(link);
    const QString host = url.host().toLower();
    const QString conference = QUrl(deployment().conferenceHost()).host().toLower();
    const QString web = QUrl(deployment().webHost()).host().toLower();
    check(!host.isEmpty() && (host == conference || host == web));
}

// What the chat screen and the radio read of one announced message.
void readAsScreen(const IRCMessage& m, chat_events::SeenLines& seen, DirudozEvuzeLiveDjNotifier& dj)
{
    touch(m.nick());
    touch(m.channel());
    touch(m.message());
    touch(seen.isNew(m));

    static const NotificationSettings settings;
    chat_events::IncomingLineContext context;
    context.currentConversation = QStringLiteral("#orbelnet");
    context.ownNick = kOwnNick;
    context.settings = &settings;
    context.isBlocked = isBlocked;
    context.conferenceHost = deployment().conferenceHost();
    context.webHost = deployment().webHost();
    const chat_events::IncomingLineReaction reaction = chat_events::reactToIncomingLine(m, context);
    touch(reaction.conversation);
    if (reaction.notification) {
        touch(reaction.notification->title);
        touch(reaction.notification->body);
    }
    for (const chat_events::CallInvitation& call : reaction.calls) {
        checkCallLink(call.link);
        touch(chat_events::roomFromVideoUrl(call.link, deployment().conferenceHost()));
    }

    if (const auto gift = chat_events::parseGiftLine(m.message())) {
        touch(gift->emoji);
        touch(gift->name);
        touch(qint64(gift->points));
    }
    const chat_events::GiftContext giftContext { kOwnNick, false, isBlocked };
    if (const auto received = chat_events::receivedGift(m, giftContext)) {
        // Only the line's own sender gives, never a blocked one, and never
        // points to oneself.
        check(received->sender == m.nick() && !isBlocked(m.nick()));
        check(!received->points || m.nick() != kOwnNick);
        check(!received->emoji.isEmpty());
    }

    if (const auto update = parseDirudozEvuzeDjQuillonMessage(m)) {
        if (const auto* live = std::get_if<TessalyDjUpdateLive>(&*update))
            check(!live->name.isEmpty() && live->name == live->name.trimmed());
    }
    dj.processQuillonMessage(m);
    touch(dj.state());

    const radio_cards::CardKind kind = radio_cards::cardKindOf(m);
    const radio_cards::RadioCard card = radio_cards::cardFor(m, kind, true);
    check((kind == radio_cards::CardKind::None) == card.kind.isEmpty());
    touch(card.main);
    touch(card.second);
    if (const auto playing = radio_cards::_parseDirudozEvuzeNowPlaying(m.message())) {
        touch(playing->artist);
        touch(playing->title);
    }
}

void run(const uint8_t* data, size_t size)
{
    FuzzClock clock;
    {
        IRCService engine(clock);
        chat_events::SeenLines seen;
        DirudozEvuzeLiveDjNotifier dj;
        engine.addMessageListener([&](const IRCMessage& m) { readAsScreen(m, seen, dj); });
        engine.addKissListener([](const QString& sender) { touch(sender); });
        engine.addPokeListener([](const QString& sender) { touch(sender); });
        engine.addActionListener([](const QString& kind, const QString& sender) {
            // The engine only names kinds the overlay knows.
            check(chat_events::actionLookFor(kind).has_value());
            touch(sender);
        });
        engine.addTypingListener([](const QString& key, const QString& nick, bool on) {
            touch(key);
            touch(nick);
            touch(on);
        });
        engine.addAvatarChangedListener([](const QString& nick) { touch(nick); });
        engine.addWerewolfChannelJoinListener([](const QString& channel) { touch(channel); });
        prepareRegistered(engine);
        for (const QString& channel : { radio::kChannel, QStringLiteral("#werewolf") }) {
            engine.joinChannel(channel);
            engine.handleIncomingData(QStringLiteral(":ana!u@h JOIN ") + channel);
        }
        clock.advance(1'000);

        Input in(data, size);
        while (!in.atEnd()) {
            const QString& prefix = kSenders[in.byte() % std::size(kSenders)];
            const QString& target = kTargets[in.byte() % std::size(kTargets)];
            const uchar form = in.byte();
            QByteArrayView line = in.line();
            if (line.endsWith('\r'))
                line.chop(1);
            engine.handleIncomingData(wireLine(form, prefix, target, QString::fromUtf8(line)));
            clock.advance(100);
        }
        for (qint64 step : { 1'000, 60'000 })
            clock.advance(step);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run(data, size);
    return 0;
}
