/*
 * Routes one composer word to its handler, which reads what it needs from the provider scope at
 * that moment and answers only by emitting signals. The channel switch, the status and the cache
 * clearing finish within the call. The two translating commands return at once and finish in a
 * callback from the translation service, which first checks that this object still exists.
 * Commands that depend on the open conversation get it from one helper that treats an empty name
 * as no conversation.
 */
#include "screens/chat/composer/translation_commands.h"

#include "providers/composer_preference_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/composer/composer_commands.h"
#include "services/irc/irc_service.h"
#include "services/translation_service.h"

#include <QPointer>

#include <optional>

namespace {

// Folds "no channel" and "channel with an empty name" into nullopt, so callers need a single test
// and may dereference the result without checking for an empty string.
std::optional<QString> currentConversation(ProviderScope& scope)
{
    std::optional<QString> current = scope.read(currentChannelProvider).state();
    if (current && current->isEmpty())
        return std::nullopt;
    return current;
}

} // namespace

TranslationCommands::TranslationCommands(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

// The list belongs to ComposerCommands, while handle() compares against its own literals; a new
// word has to be added in both places to be recognised and run.
bool TranslationCommands::isTranslationWord(const QString& word)
{
    return ComposerCommands::translationWords().contains(word);
}

// The comparison is exact, so an upper-case word is not found. True means the word was ours, even
// when the handler merely showed a usage text. Only "t" gets the raw line, because it rebuilds its
// text from there with the inner spacing kept.
bool TranslationCommands::handle(const QString& word, const QString& line, const QStringList& arguments)
{
    if (word == u"traducir")
        _handleTraducirCommand(arguments);
    else if (word == u"tradstatus")
        _showTraductorStatus();
    else if (word == u"tradtest")
        _handleTradtestCommand(arguments);
    else if (word == u"tradeclear")
        _clearCache();
    else if (word == u"t")
        _handleTranslateAndSendCommand(line);
    else
        return false;
    return true;
}

void TranslationCommands::_handleTraducirCommand(const QStringList& arguments)
{
    const std::optional<QString> channel = currentConversation(_scope);
    // A private conversation is turned away here as well: it has a name, but not a channel name.
    if (!channel || !_scope.read(ircServiceProvider).isChannelName(*channel)) {
        _toast(kChannelOnlyText);
        return;
    }
    TranslationEnabledChannelsNotifier& enabled = _scope.read(translationEnabledChannelsProvider);
    if (arguments.isEmpty()) {
        enabled.toggle(*channel);
    } else {
        // Lower-cased first, so "ON" and "Si" work too. An unknown word returns before anything is
        // changed.
        const QString word = arguments.first().toLower();
        if (word == u"on" || word == u"1" || word == u"si") {
            enabled.setEnabled(*channel, true);
        } else if (word == u"off" || word == u"0" || word == u"no") {
            enabled.setEnabled(*channel, false);
        } else {
            _toast(kTraducirUsageText);
            return;
        }
    }
    // Read back after the change, so the toast reports the resulting state for toggle and explicit
    // words alike. The lookup uses the lower-case name: "#Madrid" is sought as "#madrid", while
    // the toast keeps the original spelling.
    const bool on = enabled.state().contains(channel->toLower());
    _toast(QStringLiteral("[Traductor] Traducción automática ") + (on ? QStringLiteral("ACTIVADA") : QStringLiteral("DESACTIVADA"))
           + QStringLiteral(" en ") + *channel);
}

// Collects the same facts twice: as plain values ("cacheSize", "channels") and as ready-made text
// in "rows". A change to one form usually needs its counterpart in the other.
QVariantMap TranslationCommands::traductorStatus() const
{
    const std::optional<QString> current = currentConversation(_scope);
    const QString currentKey = current ? current->toLower() : QString();
    const int cacheSize = _scope.read(translationServiceProvider).cacheSize();
    // The set has no order of its own; sorted, the list reads the same every time.
    QStringList names(_scope.read(translationEnabledChannelsProvider).state().values());
    names.sort();

    QVariantList channels;
    QVariantList rows;
    // Appends to the captured list, so the order of the calls below is the order of the dialog
    // from top to bottom.
    const auto row = [&rows](const QString& text, const QString& style) {
        rows << QVariantMap { { QStringLiteral("text"), text }, { QStringLiteral("style"), style } };
    };
    const QString line = QStringLiteral("line");
    const QString heading = QStringLiteral("heading");
    const QString command = QStringLiteral("command");
    const QString gap = QStringLiteral("gap");
    row(QStringLiteral("Idioma destino: Español"), line);
    row(QStringLiteral("Mínimo caracteres: %1").arg(TranslationService::kMinSpanishSourceLength), line);
    row(QStringLiteral("Mensajes en caché: %1").arg(cacheSize), line);
    row(QString(), gap);
    row(QStringLiteral("Canales activados:"), heading);
    if (names.isEmpty())
        row(kNoChannelsText, line);
    for (const QString& name : std::as_const(names)) {
        // Both sides are lower case: with "#Madrid" open, the entry "#madrid" gets the current
        // mark. Without a conversation the key is empty and is not expected to equal a channel
        // name.
        const bool isCurrent = name == currentKey;
        channels << QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("current"), isCurrent } };
        row(QStringLiteral("  • ") + name + (isCurrent ? kCurrentSuffix : QString()), line);
    }
    row(QString(), gap);
    row(QStringLiteral("Comandos:"), heading);
    row(QStringLiteral("/traducir [on|off] - Activar/desactivar en canal actual"), command);
    row(QStringLiteral("/tradstatus - Ver estado"), command);
    row(QStringLiteral("/tradtest <texto> - Probar traducción"), command);
    row(QStringLiteral("/tradeclear - Limpiar caché"), command);

    return { { QStringLiteral("title"), kStatusTitle },
             { QStringLiteral("closeLabel"), kStatusCloseLabel },
             { QStringLiteral("cacheSize"), cacheSize },
             { QStringLiteral("channels"), channels },
             { QStringLiteral("rows"), rows } };
}

void TranslationCommands::_showTraductorStatus() { emit traductorStatusRequested(traductorStatus()); }

void TranslationCommands::_handleTradtestCommand(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        _toast(kTradtestUsageText);
        return;
    }
    // Arguments can be present and still hold nothing but blanks; that case ends silently, without
    // the usage text.
    const QString text = arguments.join(u' ').trimmed();
    if (text.isEmpty())
        return;
    // A QPointer turns null when its object is destroyed, whereas a captured raw this would dangle
    // if the composer closed before the answer came.
    QPointer<TranslationCommands> self(this);
    _scope.read(translationServiceProvider).translateToSpanish(text, [self](std::optional<QString> translation) {
        if (!self)
            return;
        // No value stands for a failure and for a text that needed no translation, so one toast
        // covers both.
        if (!translation)
            self->_toast(kTradtestFailedText);
        else
            emit self->titledToastRequested(kTradtestResultTitle, *translation, kTestResultToastMs);
    });
}

void TranslationCommands::_handleTranslateAndSendCommand(const QString& line)
{
    // Drops the command's leading character and splits at single spaces, keeping empty pieces. "/t
    // hola  mundo" gives "t", "hola", "" and "mundo"; joining all but the first restores "hola
    // mundo" with both spaces. A bare "/t" gives one piece and gets the usage text.
    const QStringList pieces = line.mid(1).trimmed().split(u' ');
    if (pieces.size() < 2) {
        _toast(kTUsageText);
        return;
    }
    const QString text = pieces.mid(1).join(u' ').trimmed();
    if (text.isEmpty()) {
        _toast(kTNoTextText);
        return;
    }
    // Sent where it was typed, even if the user moves on meanwhile.
    const std::optional<QString> target = currentConversation(_scope);
    if (!target) {
        _toast(kTNoTargetText);
        return;
    }
    QPointer<TranslationCommands> self(this);
    // The target is captured by value because the local optional is gone by the time the callback
    // may run.
    _scope.read(translationServiceProvider).translateToEnglish(text, [self, target = *target](std::optional<QString> result) {
        if (!self)
            return;
        if (!result || result->isEmpty()) {
            self->_toast(kTFailedText);
            return;
        }
        // Fetched again inside the callback rather than captured before, so no reference to the
        // service is held while the translation is pending.
        IRCService& irc = self->_scope.read(ircServiceProvider);
        const bool written
            = irc.isChannelName(target) ? irc.sendMessage(target, *result) : irc.sendPrivateMessage(target, *result);
        // The toast shows the English text that went out. After a refusal the causes are tested
        // from broad to narrow: no connection, then a channel not joined, then the general
        // refusal. Private targets and names failing isSafeCommandText skip the join test and end
        // in the general text.
        if (written) {
            self->_toast(kSentPrefix + *result);
        } else if (!irc.isReadyToSend()) {
            self->_toast(ComposerCommands::kChatNotConnectedText);
        } else if (irc.isChannelName(target) && IRCService::isSafeCommandText(target) && !irc.isChannelJoined(target)) {
            self->_toast(ComposerCommands::kChatNotJoinedText.arg(target));
        } else {
            self->_toast(ComposerCommands::kChatRefusedText);
        }
    });
}

void TranslationCommands::_clearCache()
{
    _scope.read(translationCacheProvider).clearCache();
    _toast(kCacheClearedText);
}
