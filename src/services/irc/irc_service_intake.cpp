// Receive side: every line the connection delivers is shown to the debug
// listeners, stamped as server activity, parsed and handed to the handler of
// its command.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"
#include "utils/irc_message_limits.h"
#include "utils/log_categories.h"
#include "utils/service_secrets.h"
#include "utils/time_source.h"

#include <utility>

void IRCService::_beginIntakeBatch()
{
    if (_intakeBatchOpen)
        return;
    _intakeBatchOpen = true;
    _intakeBatchNowMs = _time.nowMs();
    _intakeBatchMonotonicMs = _time.monotonicMs();
    _store.beginBatch();
}

void IRCService::_endIntakeBatch()
{
    if (!_intakeBatchOpen)
        return;
    _intakeBatchOpen = false;
    _store.endBatch();
    const QStringList owed = std::exchange(_userListsOwed, {});
    _userListsOwedSet.clear();
    for (const QString& key : owed) {
        // A failing listener costs its own call, not the other lists'.
        try {
            userListListeners.fire(key);
        } catch (...) {
            WL_DEBUG(lcIrc) << "❌ [IRCService] Error en un listener de la lista de usuarios";
        }
    }
}

void IRCService::_notifyUserListListeners(const QString& conversation)
{
    if (!_intakeBatchOpen) {
        userListListeners.fire(conversation);
        return;
    }
    if (!_userListsOwedSet.contains(conversation)) {
        _userListsOwedSet.insert(conversation);
        _userListsOwed << conversation;
    }
}

void IRCService::handleIncomingData(const QString& text)
{
    // The sink masks when it shows a line; echoes of our own lines to the
    // services may carry passwords, so the listeners get them masked.
    // A typed operator secret the server repeats is masked as well.
    const QString shown = _maskIRCOpSecret(text);
    // A line of the open batch takes the batch's clock readings; a line
    // handed over alone reads the clocks itself.
    if (_receivedLineSink)
        _receivedLineSink->receivedLine(shown, _intakeBatchOpen ? _intakeBatchNowMs : _time.nowMs());
    if (!debugLogListeners.isEmpty())
        debugLogListeners.fire(maskLineSecrets(shown));
    logIrcLine(lcIrc(), u"← ", shown);
    _lastServerActivityAt = _intakeBatchOpen ? _intakeBatchMonotonicMs : _time.monotonicMs();
    try {
        // One line per call is the rule: look for a CR first (a fast
        // one-character scan) before the two-character search.
        if (!text.contains(u'\r') || !text.contains(QLatin1String("\r\n"))) {
            if (!text.isEmpty())
                handleIncomingLine(text);
            return;
        }
        for (const QString& piece : text.split(QLatin1String("\r\n"), Qt::SkipEmptyParts))
            handleIncomingLine(piece);
    } catch (const std::exception& e) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Error en handleIncomingData: " << e.what();
    } catch (...) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Error en handleIncomingData";
    }
}

void IRCService::handleIncomingLine(const QString& text)
{
    const IrcLine p = parseIrcLine(text);

    // PING, with or without tags and prefix: keep-alive must never depend on
    // the server's framing.
    {
        QStringView rest = p.line();
        if (rest.startsWith(u':')) {
            const qsizetype blank = rest.indexOf(u' ');
            rest = blank < 0 ? QStringView() : rest.mid(blank + 1);
        }
        if (rest.startsWith(u"PING") && (rest.size() == 4 || rest.at(4) == u' ')) {
            sendCommand(QStringLiteral("PONG ") + rest.mid(5).trimmed().toString());
            return;
        }
    }

    if (p.isPong()) {
        const auto token = p.pongToken();
        if (token && _lastPingSent && _lastPingToken && *token == *_lastPingToken) {
            const qint64 now = _time.monotonicMs();
            const qint64 lag = now - *_lastPingSent;
            _lastServerActivityAt = now;
            _lastPingSent.reset();
            _lastPingToken.reset();
            notifyLagListeners(lag);
        }
        return;
    }

    if (!p.isValid())
        return;

    try {
        _dispatch(p);
    } catch (...) {
        // A failing handler or "stops" listener ends this line only.
    }
}

void IRCService::_dispatch(const IrcLine& p)
{
    static const DispatchTable table = [] {
        DispatchTable t;
        _addRegistrationHandlers(t);
        _addMessageHandlers(t);
        _addTagHandlers(t);
        _addMembershipHandlers(t);
        _addQueryHandlers(t);
        return t;
    }();
    // Our host as peers see it decides how much of a line our prefix takes
    // when the server relays it.
    if (p.isCommand(QLatin1StringView("JOIN")) && p.host() && isOwnNick(p.nick().toString()))
        _ownHost = p.host()->toString();
    else if (p.isCommand(QLatin1StringView("396")) && p.paramCount() > 1)
        _ownHost = p.param(1).toString();
    _observeIRCOpLine(p);
    const auto it = table.constFind(p.command());
    if (it != table.cend())
        (*it)(*this, p);
}

void IRCService::_handleISupport(const IrcLine& p)
{
    // PREFIX=(modes)prefixes: the one membership rank model of this server.
    for (qsizetype i = 1; i < p.paramCount(); ++i) {
        const QStringView w = p.param(i);
        if (w.startsWith(u':'))
            break;
        if (w.startsWith(u"NICKLEN=")) {
            bool ok = false;
            const int length = w.mid(8).toInt(&ok);
            // A server that names no sane length keeps the default.
            if (ok && length > 0 && length <= kIrcLineMaxBytes)
                _nickLength = length;
            continue;
        }
        if (w.startsWith(u"CHANTYPES=") || w == u"-CHANTYPES") {
            // An unusable value keeps the prefixes this server had.
            if (w.front() == u'-')
                _chanTypes = irc::kDefaultChanTypes.toString();
            else if (const auto types = irc::parseChanTypes(w.mid(10)))
                _chanTypes = *types;
            continue;
        }
        if (w.startsWith(u"PREFIX=")) {
            const auto model = PrefixModel::parse(w.mid(7).toString());
            if (model) {
                _prefixModel = *model;
                QStringList keys;
                for (const auto& [key, ch] : _store.conversations())
                    keys << key;
                for (const QString& key : keys)
                    _store.setPrefixModel(key, _prefixModel);
            }
        }
    }
}

void IRCService::addSystemMessage(const QString& target, const QString& text)
{
    _notifyMessageListeners(IRCMessage(QStringLiteral("System"), target, text, _time.nowMs(), { .isSystem = true }));
}
