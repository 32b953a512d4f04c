/*
 * Offers slash commands and channel nicks while the user types, and writes the chosen one into the
 * composer. Each text change goes first to the command query; only text that is not a lone slash
 * word reaches the nick completion, so the two pop-ups are not filled together. The free functions
 * work on plain values, while the class keeps the rows, highlight, typed row and word start
 * between changes. A choice goes out through the host, whose write runs the text listener again,
 * so closing has to follow writing.
 */
#include "screens/chat/composer/composer_suggestions.h"

#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/ircop_gate.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/composer/composer_commands.h"
#include "services/staff_gate.h"
#include "utils/time_source.h"

#include <algorithm>
#include <vector>

namespace composer {

// Trimming comes before the space test, so "/join " still gives "join", while "/join #a" gives
// none and leaves its argument to the nick completion. A lone "/" gives an empty query, which
// every command matches.
std::optional<QString> commandSuggestionQuery(const QString& text)
{
    if (!text.startsWith(u'/'))
        return std::nullopt;
    const QString query = text.mid(1).toLower().trimmed();
    if (query.contains(u' '))
        return std::nullopt;
    return query;
}

QList<CommandSuggestion> commandSuggestionRows(const QString& query, bool staff, const QMap<QString, QString>& aliases)
{
    QList<CommandSuggestion> rows;
    for (const CommandInfo& info : ComposerCommands::availableCommands()) {
        if (rows.size() >= kMaxBuiltInCommandRows)
            break;
        const QString word = info.command.toLower();
        // Rows hidden from non-staff users are skipped before they are added, so they do not use
        // up the built-in limit.
        if (!word.startsWith(query) || (!staff && isIrcopRestrictedCommand(word)))
            continue;
        rows.append(CommandSuggestion { info.command, info.description, info.usage });
    }
    // Aliases follow the built-in commands in key order, and the limit here counts both kinds
    // together.
    for (auto it = aliases.cbegin(); it != aliases.cend() && rows.size() < kMaxCommandRows; ++it) {
        if (!it.key().startsWith(query))
            continue;
        rows.append(CommandSuggestion { it.key(), kAliasDescriptionPrefix + it.value(), {} });
    }
    return rows;
}

std::optional<NickCompletion> nickCompletion(const QString& text, int caret, const QStringList& members)
{
    if (caret < 0 || caret > text.size() || members.isEmpty())
        return std::nullopt;

    // Only the space separates words; an "@" right before the word is part
    // of it (an address-like text completes from its "@" on).
    qsizetype start = caret;
    // With "hola @an" and the caret at 8, the walk stops at 6, just after the "@"; the next step
    // takes it in, so the word starts at 5 and the prefix is "an".
    while (start > 0 && text.at(start - 1) != u' ' && text.at(start - 1) != u'@')
        --start;
    if (start > 0 && text.at(start - 1) == u'@')
        --start;

    const QString word = text.mid(start, caret - start).trimmed();
    if (word.isEmpty() || word == QLatin1String("@"))
        return std::nullopt;
    const QString prefix = (word.startsWith(u'@') ? word.mid(1) : word).toLower();
    if (prefix.isEmpty())
        return std::nullopt;

    // Only the matches are sorted: a keystroke in a crowded channel lowers
    // each nick once and sorts a handful.
    std::vector<std::pair<QString, QString>> matches; // lower-cased, as given
    for (const QString& nick : members) {
        QString lower = nick.toLower();
        if (lower.startsWith(prefix))
            matches.emplace_back(std::move(lower), nick);
    }
    if (matches.empty())
        return std::nullopt;
    // Stable, so nicks that differ only in case keep the order of the member list.
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    NickCompletion completion;
    completion.tokenStart = int(start);
    completion.nicks.reserve(qsizetype(matches.size()));
    for (auto& match : matches)
        completion.nicks.append(std::move(match.second));
    return completion;
}

// Ignores case because the query arrives lower-cased while a row keeps its command's own spelling.
int typedCommandRow(const QString& query, const QList<CommandSuggestion>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).command.compare(query, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Case counts here, unlike in the completion: "ana" typed for the nick "Ana" is not a typed row,
// since choosing it would still change the text.
int typedNickRow(const QString& text, int tokenStart, int caret, const QStringList& nicks)
{
    if (tokenStart < 0 || caret < tokenStart || caret > text.size())
        return -1;
    QString word = text.mid(tokenStart, caret - tokenStart);
    if (word.startsWith(u'@'))
        word.remove(0, 1);
    return int(nicks.indexOf(word));
}

// Everything after the first slash is replaced: "/jo" with "join" becomes "/join " with the caret
// at 6.
std::optional<WebTextInput::Value> textWithCommand(const QString& text, const QString& command)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QString next = text.left(slash) + u'/' + command + u' ';
    return WebTextInput::Value { next, next.size(), next.size() };
}

// Replaces the text from the word start to the caret and keeps an "@" found there: "hola @an" with
// start 5, caret 8 and nick "Ana" becomes "hola @Ana " with the caret at 10. An invalid selection
// counts as a caret at the end.
WebTextInput::Value textWithNick(const WebTextInput::Value& value, int tokenStart, const QString& nick)
{
    const QString& text = value.text;
    const qsizetype length = text.size();
    const bool validSelection = value.selectionStart >= 0 && value.selectionEnd >= 0 && value.selectionStart <= length;
    qsizetype caret = validSelection ? value.selectionStart : length;
    const qsizetype start = tokenStart > length ? 0 : std::max(tokenStart, 0);
    // A caret moved left of the word since it was completed would have the
    // text between them written twice: the nick goes in at the word start.
    caret = std::max(caret, start);

    const bool at = start < length && text.at(start) == u'@';
    const QString insertion = (at ? QStringLiteral("@") : QString()) + nick + u' ';
    const QString next = text.left(start) + insertion + text.mid(caret);
    const qsizetype after = start + insertion.size();
    return WebTextInput::Value { next, after, after };
}

} // namespace composer

ComposerSuggestions::ComposerSuggestions(ProviderScope& scope, Host host, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _host(std::move(host))
    , _focusLossTimer(scope.time().createTimer())
{
    _focusLossTimer->setSingleShot(true);
    // The rows survive until the delay runs out, so a choice made meanwhile still finds them.
    // Focus is checked again in case it came back.
    _focusLossTimer->setCallback([this] {
        if (_hasFocus || (!_showCommands && !_showNicks))
            return;
        closeCommandSuggestions();
        closeNickSuggestions();
    });
}

ComposerSuggestions::~ComposerSuggestions() = default;

// Asked on each command query, so a change of rights shows at the next text change. A gate that
// has been set takes precedence over the scope's.
bool ComposerSuggestions::_staff() const
{
    if (_staffGate)
        return _staffGate();
    return IrcopGate::_canUseIrcopFeatures(_scope);
}

// Every change drops the highlight, because the old index may point to a different row in the new
// list.
void ComposerSuggestions::textChanged(const QString& text, int caret)
{
    const std::optional<QString> query = composer::commandSuggestionQuery(text);
    if (!query) {
        closeCommandSuggestions();
        checkNickAutocomplete(text, caret);
        return;
    }
    _commandRows = composer::commandSuggestionRows(*query, _staff(), _scope.read(commandAliasesProvider).state());
    _showCommands = !_commandRows.isEmpty();
    _selectedCommand = -1;
    _typedCommand = composer::typedCommandRow(*query, _commandRows);
    emit commandSuggestionsChanged();
    _closeNicks(false);
}

// Tries the lower-cased name as key first, then scans for a key that differs only in case. Gives
// none outside a channel, which keeps nick completion out of private conversations.
std::optional<QStringList> ComposerSuggestions::_currentChannelMembers() const
{
    const std::optional<QString> current = _scope.read(currentChannelProvider).state();
    if (!current || !_scope.read(ircServiceProvider).isChannelName(*current))
        return std::nullopt;
    const QString key = current->toLower();
    const auto& channels = _scope.read(channelsProvider).state();
    auto it = channels.find(key);
    if (it == channels.end())
        it = std::find_if(channels.begin(), channels.end(), [&](const auto& entry) { return entry.first.toLower() == key; });
    if (it == channels.end())
        return std::nullopt;
    return it->second.users();
}

void ComposerSuggestions::checkNickAutocomplete(const QString& text, int caret)
{
    std::optional<composer::NickCompletion> completion;
    if (caret >= 0 && caret <= text.size()) {
        if (const std::optional<QStringList> members = _currentChannelMembers())
            completion = composer::nickCompletion(text, caret, *members);
    }
    if (!completion) {
        _closeNicks(false);
        return;
    }
    _nickRows = std::move(completion->nicks);
    _showNicks = true;
    _selectedNick = -1;
    _nickTokenStart = completion->tokenStart;
    _typedNick = composer::typedNickRow(text, _nickTokenStart, caret, _nickRows);
    emit nickSuggestionsChanged();
}

// A hidden pop-up reports zero rows, which the key handler reads as closed.
composer::PopupState ComposerSuggestions::commandPopup() const
{
    if (!_showCommands)
        return {};
    return { int(_commandRows.size()), _selectedCommand, _typedCommand };
}

composer::PopupState ComposerSuggestions::nickPopup() const
{
    if (!_showNicks)
        return {};
    return { int(_nickRows.size()), _selectedNick, _typedNick };
}

void ComposerSuggestions::setSelectedCommandIndex(int index)
{
    if (index == _selectedCommand)
        return;
    _selectedCommand = index;
    emit commandSuggestionsChanged();
}

void ComposerSuggestions::setSelectedNickIndex(int index)
{
    if (index == _selectedNick)
        return;
    _selectedNick = index;
    emit nickSuggestionsChanged();
}

// The early return keeps ordinary typing from emitting a signal at each change when nothing is
// open.
void ComposerSuggestions::closeCommandSuggestions()
{
    if (!_showCommands && _commandRows.isEmpty() && _selectedCommand == -1)
        return;
    _commandRows.clear();
    _showCommands = false;
    _selectedCommand = -1;
    _typedCommand = -1;
    emit commandSuggestionsChanged();
}

void ComposerSuggestions::closeNickSuggestions() { _closeNicks(true); }

// The word start is cleared before the early return, so it is forgotten even when the pop-up is
// already closed. Closing because the text no longer completes keeps it.
void ComposerSuggestions::_closeNicks(bool forgetToken)
{
    if (forgetToken)
        _nickTokenStart = -1;
    if (!_showNicks && _nickRows.isEmpty() && _selectedNick == -1)
        return;
    _nickRows.clear();
    _showNicks = false;
    _selectedNick = -1;
    _typedNick = -1;
    emit nickSuggestionsChanged();
}

void ComposerSuggestions::selectCommandSuggestion(int index)
{
    if (index < 0 || index >= _commandRows.size())
        return;
    // A copy, because the write below runs the text listener, which replaces the rows.
    const QString command = _commandRows.at(index).command;
    if (const auto next = composer::textWithCommand(_host.value().text, command))
        _host.write(next->text, int(next->selectionEnd));
    // Writing ran the text listener, which offered the command again: the
    // pop-up stays closed until the next change.
    closeCommandSuggestions();
    _host.focus();
}

void ComposerSuggestions::selectNickSuggestion(int index) { selectNickSuggestion(index, _host.value()); }

void ComposerSuggestions::selectNickSuggestion(int index, const WebTextInput::Value& value)
{
    if (index < 0 || index >= _nickRows.size() || _nickTokenStart < 0)
        return;
    // Built before the write, since the text listener can change both the rows and the word start.
    const WebTextInput::Value next = composer::textWithNick(value, _nickTokenStart, _nickRows.at(index));
    _host.write(next.text, int(next.selectionEnd));
    closeNickSuggestions();
    _host.focus();
}

// Regaining focus cancels a pending close, so a brief loss leaves the pop-up as it was.
void ComposerSuggestions::focusChanged(bool hasFocus)
{
    _hasFocus = hasFocus;
    if (hasFocus)
        _focusLossTimer->stop();
    else
        _focusLossTimer->start(kCloseAfterFocusLossMs);
}
