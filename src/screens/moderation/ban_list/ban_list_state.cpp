/*
 * Keeps a channel's ban list current while its dialog is open, and sends bans and unbans through
 * the engine. setChannel has to come before open, because requests and bans go out for the channel
 * stored there. Answers come back as engine events: _onBanListEvent matches them by conversation
 * key and either ends the running wait or asks again. _answering and _askAgain carry that state
 * between events, so several changes during one answer lead to one further request.
 */
#include "screens/moderation/ban_list/ban_list_state.h"

#include "models/channel_ban.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

#include <QDateTime>

BanListState::BanListState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _engine(scope.read(ircServiceProvider))
    , _bans(_engine)
{
    connect(&_bans, &BanListModel::countChanged, this, &BanListState::countChanged);
    _engine.addBanListListener(
        [this](const QString& key, IRCService::BanListEvent event) {
            _onBanListEvent(key, event == IRCService::BanListEvent::Ended);
        },
        this);
    _engine.addDisconnectionListener(
        [this] {
            // The end of a running answer cannot come over a lost connection. Were _answering left
            // set, later ban changes would only mark _askAgain and send nothing themselves.
            _answering = false;
            _askAgain = false;
        },
        this);
}

void BanListState::setChannel(const QString& channel)
{
    if (channel == _channel)
        return;
    _channel = channel;
    // The rows are read where the engine keeps the list it asks for: under
    // the channel's conversation key. A name that is no single channel has
    // no list.
    _bans.setChannelKey(IRCService::isCommandWord(channel, true) ? _engine.channelConversationKey(channel.trimmed()) : QString());
    emit channelChanged();
}

QString BanListState::_banSubtitle(const ChannelBan& ban, const QTimeZone& zone)
{
    QStringList parts;
    if (!ban.setBy().isEmpty())
        parts << QStringLiteral("por ") + ban.setBy();
    if (const std::optional<qint64> at = ban.setAt())
        parts << QDateTime::fromMSecsSinceEpoch(*at, zone).toString(QStringLiteral("d/M/yyyy HH:mm"));
    return parts.join(QStringLiteral(" · "));
}

void BanListState::open()
{
    _open = true;
    _request();
}

void BanListState::reload() { _request(); }

void BanListState::close()
{
    _open = false;
    // _answering is left alone, since closing does not stop an answer already on its way.
    _askAgain = false;
}

void BanListState::_request()
{
    _askAgain = false;
    _answering = _engine.requestBanList(_channel);
    if (!_answering)
        _snack(kNotSentText, QStringLiteral("info"));
}

void BanListState::_onBanListEvent(const QString& key, bool ended)
{
    // A channel name that is no single word leaves the model's key empty, so an empty event key
    // would otherwise match it.
    if (key.isEmpty() || key != _bans.channelKey())
        return;
    if (ended) {
        _answering = false;
        // Three bans set during one answer mark _askAgain three times, and its end sends a single
        // request; _request clears the mark.
        if (_askAgain && _open)
            _request();
        return;
    }
    if (!_open)
        return;
    // Asked for while an answer is still coming, the two answers would
    // mix: the next request waits for the end of this one.
    if (_answering)
        _askAgain = true;
    else
        _request();
}

void BanListState::unban(const QString& mask)
{
    if (_engine.unbanUser(_channel, mask))
        _snack(kUnbannedText + mask);
    else
        _snack(kNotSentText, QStringLiteral("info"));
}

void BanListState::showAddBanDialog() { emit addBanDialogRequested(); }

bool BanListState::submitBan(const QString& text)
{
    const QString target = text.trimmed();
    if (target.isEmpty())
        return false;
    if (!_engine.banUser(_channel, target)) {
        _snack(kNotSentText, QStringLiteral("info"));
        return false;
    }
    _snack(kBanSentText + target);
    emit addBanDialogCloseRequested();
    return true;
}

void BanListState::_snack(const QString& text, const QString& icon) { emit snackBarRequested(text, kSnackMs, icon, QString()); }
