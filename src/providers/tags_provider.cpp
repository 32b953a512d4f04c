/*
 * Keeps the user's message tags and their assignments to messages, stored as two JSON texts under
 * separate keys. The deferred read goes through _load, and _afterLoad then replays the operations
 * that _whenLoaded queued meanwhile. Each operation copies the current state, changes the copy,
 * installs it and writes the affected key. The save methods serialise whatever state is installed,
 * so installing has to come before saving.
 */
#include "providers/tags_provider.h"

#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Tags that do not read as a MessageTag are left out; a text that is not a
// JSON array reads as no tags.
QList<MessageTag> readTags(const PreferenceStore& store)
{
    QList<MessageTag> tags;
    const std::optional<QString> text = store.getString(TagsNotifier::kTagsKey);
    if (!text)
        return tags;
    // Text that does not parse gives a null document, which the isArray test turns into no tags.
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray())
        return tags;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            continue;
        if (std::optional<MessageTag> tag = MessageTag::fromJson(element.toObject()))
            tags.append(*tag);
    }
    return tags;
}

// Identifiers that are not texts are left out; a text that is not a JSON
// object reads as no assignments.
QMap<QString, QStringList> readAssignments(const PreferenceStore& store)
{
    QMap<QString, QStringList> assignments;
    const std::optional<QString> text = store.getString(TagsNotifier::kAssignmentsKey);
    if (!text)
        return assignments;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return assignments;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList ids;
        // A value that is not an array converts to an empty one, so its key is dropped by the
        // isEmpty test below.
        for (const QJsonValue& id : it.value().toArray()) {
            if (id.isString())
                ids.append(id.toString());
        }
        // Keeps the rule untagMessage also keeps: a key in the map has at least one identifier.
        if (!ids.isEmpty())
            assignments.insert(it.key(), ids);
    }
    return assignments;
}

} // namespace

// An argument left as nullopt keeps the current field. The order is loading flag, assignments,
// tags, so a change to the tags alone passes nullopt twice first.
TagsState TagsState::copyWith(std::optional<bool> isLoading, std::optional<QMap<QString, QStringList>> messageTags,
                              std::optional<QList<MessageTag>> tags) const
{
    TagsState copy = *this;
    if (isLoading)
        copy.isLoading = *isLoading;
    if (messageTags)
        copy.messageTags = std::move(*messageTags);
    if (tags)
        copy.tags = std::move(*tags);
    return copy;
}

QStringList TagsState::tagIdsFor(const IRCMessage& message) const
{
    return messageTags.value(TagsNotifier::_generateMessageId(message));
}

TagsNotifier::TagsNotifier(ProviderScope& scope)
    : StoredNotifier<TagsState>(scope, TagsState {}, [this](const PreferenceStore& store) { return _load(store); })
{
}

// The result is a key in the stored assignments, so another format would no longer find the ones
// already saved. Channel "#a", nick "bob" and time 1500 give "#a_bob_1500".
QString TagsNotifier::_generateMessageId(const IRCMessage& message)
{
    return message.channel() + QLatin1Char('_') + message.nick() + QLatin1Char('_') + QString::number(message.time());
}

std::optional<TagsState> TagsNotifier::_load(const PreferenceStore& store)
{
    // Shows the loading flag to readers before the stores are read; both returns below carry a
    // false flag that ends it. Returning nullopt instead would leave the flag set, because
    // _runLoad would then install nothing.
    _install(state().copyWith(true));
    try {
        return TagsState { readTags(store), readAssignments(store), false };
    } catch (...) {
        return state().copyWith(false);
    }
}

void TagsNotifier::_afterLoad()
{
    // The queue is emptied before anything runs. isLoaded() is already true here, so an operation
    // started by one of these runs at once and is not queued. They run in the order they were
    // requested.
    auto operations = std::move(_beforeLoad);
    _beforeLoad.clear();
    for (const auto& operation : operations)
        operation();
}

void TagsNotifier::_whenLoaded(std::function<void()> operation)
{
    if (isLoaded())
        operation();
    else
        _beforeLoad.push_back(std::move(operation));
}

// Writes the whole list each time. A failure passes to the caller, which decides what it ends.
void TagsNotifier::_saveTags()
{
    OrderedJson array = OrderedJson::array();
    for (const MessageTag& tag : state().tags)
        array.append(tag.toJson());
    _scope.preferences().setString(kTagsKey, QString::fromUtf8(array.toJson()));
}

void TagsNotifier::_saveMessageTags()
{
    OrderedJson object = OrderedJson::object();
    for (auto it = state().messageTags.begin(); it != state().messageTags.end(); ++it) {
        OrderedJson ids = OrderedJson::array();
        for (const QString& id : it.value())
            ids.append(id);
        object.insert(it.key(), std::move(ids));
    }
    _scope.preferences().setString(kAssignmentsKey, QString::fromUtf8(object.toJson()));
}

void TagsNotifier::createTag(const MessageTag& tag)
{
    // The tag is captured by value because the operation may run after the caller's reference is
    // gone. The duplicate check is inside, so it sees the stored tags and those added by earlier
    // queued operations.
    _whenLoaded([this, tag] {
        for (const MessageTag& existing : state().tags) {
            if (existing.id() == tag.id())
                return;
        }
        QList<MessageTag> tags = state().tags;
        tags.append(tag);
        _install(state().copyWith(std::nullopt, std::nullopt, tags));
        try {
            _saveTags();
        } catch (...) {
        }
    });
}

void TagsNotifier::tagMessage(const IRCMessage& message, const QString& tagId)
{
    // Worked out now, so a queued operation does not need the message any more.
    const QString key = _generateMessageId(message);
    _whenLoaded([this, key, tagId] {
        try {
            QMap<QString, QStringList> assignments = state().messageTags;
            QStringList& ids = assignments[key];
            // Only a first assignment raises the count: a tag used 4 times goes to 5, and tagging
            // the same message with it again leaves it at 5. An identifier that matches no tag is
            // still assigned, without a count.
            if (!ids.contains(tagId)) {
                ids.append(tagId);
                QList<MessageTag> tags = state().tags;
                for (MessageTag& tag : tags) {
                    if (tag.id() == tagId) {
                        tag = tag.copyWith(tag.usageCount() + 1);
                        _install(state().copyWith(std::nullopt, std::nullopt, tags));
                        // If this write throws, the raised count stays installed but the
                        // assignment below is neither installed nor written.
                        _saveTags();
                        break;
                    }
                }
            }
            _install(state().copyWith(std::nullopt, assignments));
            _saveMessageTags();
        } catch (...) {
        }
    });
}

void TagsNotifier::untagMessage(const IRCMessage& message, const QString& tagId)
{
    const QString key = _generateMessageId(message);
    _whenLoaded([this, key, tagId] {
        // A message without tags ends here, with no install and no write. A message that has other
        // tags but not this one goes on and is written unchanged.
        if (!state().messageTags.contains(key))
            return;
        QMap<QString, QStringList> assignments = state().messageTags;
        QStringList& ids = assignments[key];
        ids.removeOne(tagId);
        // Removing "x" from a message that holds only "x" drops the key; with "x" and "y", the key
        // stays with "y".
        if (ids.isEmpty())
            assignments.remove(key);
        _install(state().copyWith(std::nullopt, assignments));
        try {
            _saveMessageTags();
        } catch (...) {
        }
    });
}
