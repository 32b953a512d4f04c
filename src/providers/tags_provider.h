#pragma once

#include "app_export.h"
#include "models/irc_message.h"
#include "models/message_tag.h"
#include "providers/stored_notifier.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The user's message tags and which messages carry them.
struct APP_EXPORT TagsState {
    // In creation order.
    QList<MessageTag> tags;
    // Message key to the identifiers assigned to that message, in the order
    // they were assigned.
    QMap<QString, QStringList> messageTags;
    // The stored tags are being read.
    bool isLoading = false;

    TagsState copyWith(std::optional<bool> isLoading = std::nullopt,
                       std::optional<QMap<QString, QStringList>> messageTags = std::nullopt,
                       std::optional<QList<MessageTag>> tags = std::nullopt) const;

    // The identifiers assigned to the message (empty when none).
    QStringList tagIdsFor(const IRCMessage& message) const;

    bool operator==(const TagsState&) const = default;
};

// Holder of the message tags. Reads both stored keys on the next turn; each
// operation installs its new state and writes the keys it changed. A failing
// write ends the operation there: what was installed before it stays.
// Operations that run before the stored tags were read are applied once
// they were, so they never overwrite stored tags.
class APP_EXPORT TagsNotifier : public StoredNotifier<TagsState> {
    Q_OBJECT
public:
    static inline const QString kTagsKey = QStringLiteral("message_tags");
    static inline const QString kAssignmentsKey = QStringLiteral("message_tag_assignments");

    explicit TagsNotifier(ProviderScope& scope);

    // Adds the tag unless a tag with its identifier exists.
    void createTag(const MessageTag& tag);
    // Assigns the tag to the message; a tag new to the message counts one
    // more use. The assignments are written on every call.
    void tagMessage(const IRCMessage& message, const QString& tagId);
    // Removes the tag from the message; a message left without tags loses
    // its key. Use counts never go down.
    void untagMessage(const IRCMessage& message, const QString& tagId);

    // channel + "_" + nick + "_" + time in ms: messages of one nick in one
    // channel in the same millisecond share their tags.
    static QString _generateMessageId(const IRCMessage& message);

private:
    std::optional<TagsState> _load(const PreferenceStore& store);
    void _afterLoad() override;
    void _whenLoaded(std::function<void()> operation);
    void _saveTags();
    void _saveMessageTags();

    std::vector<std::function<void()>> _beforeLoad;
};

APP_EXPORT inline const Provider<TagsNotifier> tagsProvider {
    "tagsProvider",
    [](ProviderScope& scope) { return std::make_unique<TagsNotifier>(scope); },
};
