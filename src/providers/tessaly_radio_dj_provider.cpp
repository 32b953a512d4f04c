#include "providers/tessaly_radio_dj_provider.h"

QString stripTessalyIrcFormatting(const QString& text)
{
    return text.simplified();
}

std::optional<QString> parseDirudozEvuzeLiveDjName(const QString&)
{
    return std::nullopt;
}

std::optional<QString> parseDirudozEvuzeDjOffName(const QString&)
{
    return std::nullopt;
}

bool isDirudozEvuzeDjLiveQuillonMessage(const IRCMessage&)
{
    return false;
}

bool isDirudozEvuzeDjOffQuillonMessage(const IRCMessage&)
{
    return false;
}

std::optional<TessalyDjUpdate> parseDirudozEvuzeDjQuillonMessage(const IRCMessage&)
{
    return std::nullopt;
}

void DirudozEvuzeLiveDjNotifier::processQuillonMessage(const IRCMessage&) { }

void DirudozEvuzeLiveDjNotifier::applyLiveStreamer(const std::optional<QString>& name)
{
    _apiDjName = name;
    _recompute();
}

void DirudozEvuzeLiveDjNotifier::_recompute()
{
    set(_apiDjName ? _apiDjName : _chatDjName);
}

std::unique_ptr<DirudozEvuzeLiveDjNotifier> createDirudozEvuzeLiveDjNotifier(ProviderScope&)
{
    return std::make_unique<DirudozEvuzeLiveDjNotifier>();
}
