/*
 * Shows Spanish translations in two places: a dialog for one message and an extra line under rows
 * of the chat list. The dialog state numbers its openings and drops an answer that carries an old
 * number. For the rows, lineFor chooses between a finished line, nothing and a request to ask; ask
 * hands the text to the translation cache, whose changed signal leads to _onCacheChanged and a
 * redraw of the rows whose entry differs. The rows hold two callbacks into the lines object, set
 * when it is built and cleared when it is destroyed.
 */
#include "screens/chat/message_actions/message_translation.h"

#include "utils/channel_names.h"

#include "models/irc_message.h"
#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/translation_service.h"
#include "utils/time_source.h"

#include <QPointer>

#include <exception>

namespace message_translation {

bool wantsLine(const IRCMessage& message, const QString& ownNick, QStringView chanTypes)
{
    if (message.isSystem() || message.isAction() || !irc::isChannelName(message.channel(), chanTypes))
        return false;
    // With an empty ownNick this test is skipped, so every sender counts as another user.
    if (!ownNick.isEmpty() && message.nick() == ownNick)
        return false;
    const QString text = message.message().trimmed();
    return text.size() >= TranslationService::kMinSpanishSourceLength && !text.startsWith(u'.')
        && !text.startsWith(u'!');
}

QString lineText(const QString& nick, const QString& translation)
{
    return QStringLiteral("[Traducido de ") + nick + QStringLiteral("]: ") + translation;
}

} // namespace message_translation

using namespace message_translation;

// --- the translate dialog -----------------------------------------------------------------

TranslateMessageDialogState::TranslateMessageDialogState(QObject* parent)
    : QObject(parent)
{
}

void TranslateMessageDialogState::open(const QString& text, TranslationService& service)
{
    const int generation = ++_generation;
    _phase = QStringLiteral("waiting");
    _original = text;
    _translation.clear();
    _translated = false;
    emit changed();
    emit waitingRequested();
    // The callbacks may run after this object is gone, so they hold a guarded pointer instead of a
    // bare this.
    QPointer<TranslateMessageDialogState> self(this);
    try {
        // Phase and signals are set before the request, so an answer given inside this very call
        // still comes after the waiting state.
        service.translateToSpanish(
            text,
            [self, generation](std::optional<QString> translation) {
                if (self)
                    self->_finish(generation, std::move(translation));
            },
            [self, generation](const AsyncError&) {
                if (self)
                    self->_fail(generation);
            });
    } catch (const std::exception&) {
        // A throw from the call ends like a reported error. If the error callback has already run
        // for this opening, the number has moved on and this does nothing.
        _fail(generation);
    } catch (...) {
        _fail(generation);
    }
}

void TranslateMessageDialogState::close()
{
    // The number moves before the phase is looked at, so closing voids outstanding answers even
    // when nothing is shown.
    ++_generation;
    if (_phase.isEmpty())
        return;
    _phase.clear();
    emit changed();
}

void TranslateMessageDialogState::_finish(int generation, std::optional<QString> translation)
{
    if (generation != _generation)
        return;
    _phase = QStringLiteral("done");
    // A missing and an empty translation are treated alike: translated() is false and
    // translation() gives the fixed text instead.
    _translated = translation.has_value() && !translation->isEmpty();
    _translation = translation.value_or(QString());
    emit changed();
    emit resultRequested();
}

void TranslateMessageDialogState::_fail(int generation)
{
    if (generation != _generation)
        return;
    // Moving the number makes a second report of the same request void. The phase is cleared
    // before closeRequested, so a close() made in response returns early without another
    // changed().
    ++_generation;
    _phase.clear();
    emit changed();
    emit closeRequested();
    emit snackBarRequested(kErrorText, kErrorSnackMs);
}

// --- the rows' translation lines ------------------------------------------------------------

MessageTranslationLines::MessageTranslationLines(ProviderScope& scope, MessageListRows& rows, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _rows(rows)
{
    TranslationCacheNotifier& cache = _scope.read(translationCacheProvider);
    // The starting point for _onCacheChanged, which redraws by comparing against this copy.
    _seen = cache.state();
    _rows.setTranslationLines([this](const IRCMessage& message) { return lineFor(message); },
                              [this](int row, QObject* requester) { ask(row, requester); });
    connect(&cache, &TranslationCacheNotifier::changed, this, &MessageTranslationLines::_onCacheChanged);
    // Switching a conversation on or off redraws the lines of its rows.
    connect(&_scope.read(translationEnabledChannelsProvider), &TranslationEnabledChannelsNotifier::changed, this,
            [this] { _rows.refreshTranslationLines([](const IRCMessage&) { return true; }); });
}

// Both callbacks hold a bare this, so they must be gone before the object is; the rows therefore
// have to outlive it.
MessageTranslationLines::~MessageTranslationLines() { _rows.setTranslationLines({}, {}); }

bool MessageTranslationLines::_enabledFor(const IRCMessage& message) const
{
    return _scope.read(translationEnabledChannelsProvider).state().contains(message.channel().toLower());
}

message_rows::RowTranslation MessageTranslationLines::lineFor(const IRCMessage& message) const
{
    message_rows::RowTranslation line;
    if (!wantsLine(message, _rows.inputs().content.currentNick, _rows.inputs().tile.chanTypes) || !_enabledFor(message))
        return line;
    // The cache is looked up by trimmed text, the same key _onCacheChanged compares. A missing
    // entry and an empty one both read as empty and lead to a request.
    const QString translation = _scope.read(translationCacheProvider).state().value(message.message().trimmed());
    if (!translation.isEmpty())
        line.text = lineText(message.nick(), translation);
    else
        line.ask = true;
    return line;
}

void MessageTranslationLines::ask(int row, QObject* requester)
{
    const IRCMessage* message = _rows.messageAtRow(row);
    // Asks lineFor again, because the row may have got its translation, or lost its right to one,
    // since it was drawn.
    if (!requester || !message || !lineFor(*message).ask)
        return;
    // The text is copied out because the message pointer need not stay valid until the delayed
    // call runs.
    const QString text = message->message();
    QPointer<MessageTranslationLines> self(this);
    QPointer<QObject> watcher(requester);
    // After the frame that drew the row; nothing when the row has gone by then.
    _scope.time().singleShot(0, requester, [self, watcher, text] {
        if (!self || !watcher)
            return;
        ProviderScope& scope = self->_scope;
        scope.read(translationCacheProvider)
            .getOrTranslate(text, scope.read(translationServiceProvider), {}, {}, [watcher] { return !watcher.isNull(); });
    });
}

void MessageTranslationLines::_onCacheChanged()
{
    // The old state is kept for the comparison while _seen already moves to the new one. The
    // lambda may refer to this local since refreshTranslationLines calls it only before returning.
    const QHash<QString, QString> before = _seen;
    _seen = _scope.read(translationCacheProvider).state();
    _rows.refreshTranslationLines([&before, this](const IRCMessage& message) {
        const QString key = message.message().trimmed();
        // Differs for an entry added, replaced or removed; texts absent from both states compare
        // equal and their rows stay untouched.
        return before.value(key) != _seen.value(key);
    });
}

// --- the rows' side ------------------------------------------------------------------------

void MessageListRows::setTranslationLines(TranslationLineOf lineOf, TranslationAsk ask)
{
    _translationLineOf = std::move(lineOf);
    _translationAsk = std::move(ask);
    _emitAll({ TranslationLineRole });
}

void MessageListRows::refreshTranslationLines(const std::function<bool(const IRCMessage& message)>& affected)
{
    const int n = rowCount();
    int stretch = -1;
    // Neighbouring hits are joined into one dataChanged. The loop runs one step past the last row,
    // where hit is false, to close an open stretch: with 5 rows and hits at 1, 2 and 4, it emits
    // 1..2 at row 3 and 4..4 at row 5.
    for (int row = 0; row <= n; ++row) {
        const IRCMessage* m = row < n ? messageAtRow(row) : nullptr;
        const bool hit = m && affected(*m);
        if (hit && stretch < 0)
            stretch = row;
        if (!hit && stretch >= 0) {
            emit dataChanged(index(stretch), index(row - 1), { TranslationLineRole });
            stretch = -1;
        }
    }
}

void MessageListRows::requestTranslationLine(int row, QObject* requester)
{
    if (_translationAsk)
        _translationAsk(row, requester);
}
