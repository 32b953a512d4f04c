/*
 * Opens the NAMES, LIST and WHO windows by emitting a signal with a title and a filled model.
 * NAMES is served at once from the channels already held, while LIST and WHO only register a
 * listener and wait; they send no request themselves. Each wait has an id, a listener and a timer
 * in _waits, and ends with its answer or when the time runs out, in which case no window opens.
 * Models are children of this object until windowClosed() hands them back.
 */
#include "screens/moderation/results/result_windows.h"

#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

ResultWindows::ResultWindows(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

ResultWindows::~ResultWindows()
{
    // With no wait left there is nothing to unregister, so the service is not read from the scope
    // at all.
    if (_waits.empty())
        return;
    IRCService& irc = _scope.read(ircServiceProvider);
    for (auto& [id, wait] : _waits) {
        if (wait.kind == Kind::List)
            irc.removeListListener(wait.listener);
        else
            irc.removeWhoListener(wait.listener);
    }
}

QString ResultWindows::namesTitle(const QString& channel) { return QStringLiteral("Usuarios en ") + channel; }

QString ResultWindows::listTitle(const std::optional<QString>& pattern)
{
    QString title = QStringLiteral("Lista de Canales");
    // No pattern and an empty one give the same bare title; "*linux*" gives "Lista de Canales
    // (*linux*)".
    if (pattern && !pattern->isEmpty())
        title += QStringLiteral(" (") + *pattern + QLatin1Char(')');
    return title;
}

QString ResultWindows::whoTitle(const QString& target) { return QStringLiteral("Usuarios en ") + target; }

bool ResultWindows::showNames(const QString& channel)
{
    // The keys are normalised names: one given without its "#" finds none.
    // A private conversation has no user list to show.
    const IRCService& irc = _scope.read(ircServiceProvider);
    const ChannelsNotifier::Map& conversations = _scope.read(channelsProvider).state();
    for (const auto& [key, conversation] : conversations) {
        if (key.compare(channel, Qt::CaseInsensitive) != 0 || !irc.isChannelName(key))
            continue;
        // The rows are copied now, so later joins and parts do not reach the window. The title
        // keeps the caller's spelling, not the key's.
        auto* model = new NamesResultsModel(NamesResultsModel::rowsOf(conversation), this);
        emit namesWindowRequested(namesTitle(channel), model);
        return true;
    }
    emit toastRequested(kNotFoundText, kNotFoundToastMs);
    return false;
}

bool ResultWindows::showList(const std::optional<QString>& pattern)
{
    // The wait comes first, because its id is captured by the listener and its entry receives the
    // listener's handle.
    const int id = _startWait(Kind::List);
    _waits[id].listener = _scope.read(ircServiceProvider)
                              .addListListener(
                                  [this, id, pattern](const QList<ChannelListEntry>& entries) {
                                      _listAnswered(id, pattern, entries);
                                  },
                                  this);
    return true;
}

bool ResultWindows::showWho(const QString& target)
{
    IRCService& irc = _scope.read(ircServiceProvider);
    // The request went out under the engine's spelling of the target; the
    // end line names that.
    const QString key = irc.channelConversationKey(target.trimmed());
    const int id = _startWait(Kind::Who);
    _waits[id].listener = irc.addWhoListener(
        [this, id, target, key](const WhoAnswer& answer) { _whoAnswered(id, target, key, answer); }, this);
    return true;
}

void ResultWindows::windowClosed(QObject* model)
{
    // Only models made here are deleted; null or an object with another parent is left alone.
    // Deletion waits for the event loop, so the closing window can finish its handler.
    if (model && model->parent() == this)
        model->deleteLater();
}

int ResultWindows::_startWait(Kind kind)
{
    const int id = ++_nextId;
    Wait& wait = _waits[id];
    wait.kind = kind;
    // The timer comes from the scope's time source, so waits follow whatever clock the scope
    // provides.
    wait.expiry = _scope.time().createTimer();
    wait.expiry->setSingleShot(true);
    wait.expiry->setCallback([this, id] {
        // The timer calling is the wait's own: it goes after this call.
        const auto it = _waits.find(id);
        if (it == _waits.end())
            return;
        _dropListener(it->second);
        it->second.listener = 0;
        // Erasing the entry here would destroy the timer during its own callback, so it is queued.
        // By then the id may be gone, and erasing an absent id does nothing.
        QMetaObject::invokeMethod(
            this, [this, id] { _waits.erase(id); }, Qt::QueuedConnection);
    });
    wait.expiry->start(kAnswerWaitMs);
    return id;
}

void ResultWindows::_endWait(int id)
{
    const auto it = _waits.find(id);
    if (it == _waits.end())
        return;
    _dropListener(it->second);
    _waits.erase(it);
}

void ResultWindows::_dropListener(const Wait& wait)
{
    // Listeners of the two kinds are registered separately, so the kind decides which removal the
    // handle belongs to.
    IRCService& irc = _scope.read(ircServiceProvider);
    if (wait.kind == Kind::List)
        irc.removeListListener(wait.listener);
    else
        irc.removeWhoListener(wait.listener);
}

void ResultWindows::_listAnswered(int id, const std::optional<QString>& pattern,
                                  const QList<ChannelListEntry>& entries)
{
    if (!_waits.contains(id))
        return;
    _endWait(id);
    emit listWindowRequested(listTitle(pattern), new ListResultsModel(entries, this));
}

void ResultWindows::_whoAnswered(int id, const QString& target, const QString& key, const WhoAnswer& answer)
{
    // An answer for another target leaves this wait running. Either spelling is accepted: the
    // engine's key or the target as the caller gave it.
    if (!_waits.contains(id) || !(answer.answers(key) || answer.answers(target)))
        return;
    _endWait(id);
    emit whoWindowRequested(whoTitle(target), new WhoResultsModel(answer.entries, this));
}
