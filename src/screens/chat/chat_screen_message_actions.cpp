// The per-message controls of the chat screen: the action bar, its
// "Más opciones" menu, the compact rows' menu and the reaction strip.

#include "config/deployment_settings.h"
#include "models/irc_message.h"
#include "providers/conversation_list_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/message_actions/message_actions.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/irc/irc_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace {

// What identifies a locally pinned message: sender (exact), conversation
// (letter case ignored), text and time, as the local pins compare them.
QString localPinKey(const IRCMessage& m)
{
    return m.nick() + QChar(0) + m.channel().toLower() + QChar(0) + m.message() + QChar(0) + QString::number(m.time());
}

QVariantList itemsToVariant(const QList<message_actions::MenuItem>& items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const message_actions::MenuItem& item : items)
        out << QVariantMap { { QStringLiteral("value"), item.value }, { QStringLiteral("label"), item.label }, { QStringLiteral("icon"), item.icon }, { QStringLiteral("filled"), item.filled }, { QStringLiteral("amber"), item.amber } };
    return out;
}

const QString kReply = QStringLiteral("showReplyDialog");
const QString kPicker = QStringLiteral("showReactionPicker");
const QString kEdit = QStringLiteral("showEditMessageDialog");
const QString kTemporary = QStringLiteral("showTemporaryMessageDialog");
const QString kTags = QStringLiteral("showMessageTagsDialog");
const QString kTranslate = QStringLiteral("showTranslateMessageDialog");

} // namespace

void ChatScreenState::_initMessageActions()
{
    auto& favorites = _scope.read(favoriteMessagesProvider);
    auto& pins = _scope.read(pinnedMessagesProvider);
    const auto rebuildFavorites = [this, &favorites] {
        const QStringList& keys = favorites.state();
        _favoriteMessageKeys = QSet<QString>(keys.cbegin(), keys.cend());
    };
    const auto rebuildPins = [this, &pins] {
        _localPinKeys.clear();
        for (const QList<IRCMessage>& list : pins.state())
            for (const IRCMessage& m : list)
                _localPinKeys.insert(localPinKey(m));
    };
    rebuildFavorites();
    rebuildPins();
    // The dialogs the controls and the rows ask for.
    connect(_rowActions, &MessageRowActionsState::operationRequested, this, [this](const QString& operation, int row) {
        if (operation == kReply)
            showReplyDialog(row);
        else if (operation == kPicker)
            showReactionPicker(row);
        else if (operation == kEdit)
            showEditMessageDialog(row);
        else if (operation == kTemporary)
            showTemporaryMessageDialog(row);
        else if (operation == kTags)
            showMessageTagsDialog(row);
        else if (operation == kTranslate)
            showTranslateMessageDialog(row);
    });
    connect(_messageArea.get(), &MessageAreaState::messageOperationRequested, this,
            [this](const QString& operation, int row) {
                if (operation == QLatin1String("thread"))
                    showThreadSheet(row);
            });
    connect(&favorites, &NotifierBase::changed, this, [this, rebuildFavorites] {
        rebuildFavorites();
        _bumpMessageActions();
    });
    connect(&pins, &NotifierBase::changed, this, [this, rebuildPins] {
        rebuildPins();
        _bumpMessageActions();
    });
    connect(&_scope.read(messageFormatPreferencesProvider), &NotifierBase::changed, this,
            &ChatScreenState::_bumpMessageActions);
    connect(_header, &ChatHeaderState::nickChanged, this, &ChatScreenState::_bumpMessageActions);
    // A message replaced in place (a reaction, a pin, an id) or the list
    // built again; a row shifted by an insertion or a removal is followed by
    // the control's own row index.
    MessageListRows* rows = _messageArea->rows();
    // Each row reads what its controls offer once, as a role of the rows.
    rows->setActionsLookup([this](const IRCMessage& message) { return _messageActionsOf(message); });
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // How a row is laid out (its place in a run of lines, its
                // look, its countdown) is none of the controls' business: a
                // line arriving changes the previous row's record.
                static const QList<int> layoutOnly { MessageListRows::RecordRole, MessageListRows::TileRole,
                                                     MessageListRows::LookRole, MessageListRows::PendingLabelRole,
                                                     MessageListRows::ActionsRole };
                if (!roles.isEmpty()
                    && std::all_of(roles.begin(), roles.end(), [](int role) { return layoutOnly.contains(role); }))
                    return;
                _bumpMessageActions();
            });
    connect(rows, &QAbstractItemModel::modelReset, this, &ChatScreenState::_bumpMessageActions);
}

void ChatScreenState::_bumpMessageActions()
{
    // Every shown control reads its row again on a bump: a flood changes
    // rows line by line, so the bumps of one turn of the event loop are one.
    if (_messageActionsBumpQueued)
        return;
    _messageActionsBumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        _messageActionsBumpQueued = false;
        ++_messageActionsRevision;
        _messageArea->rows()->actionsChanged();
        emit _rowActions->changed();
    });
}

message_rows::RowActions ChatScreenState::messageActions(int row) const
{
    const IRCMessage* message = _messageArea->rows()->messageAtRow(row);
    return message ? _messageActionsOf(*message) : message_rows::RowActions {};
}

message_rows::RowActions ChatScreenState::_messageActionsOf(const IRCMessage& message) const
{
    using namespace message_actions;
    const bool reactionsOn = _scope.read(messageFormatPreferencesProvider).state().enableReactions;
    const bool favorite = _favoriteMessageKeys.contains(FavoriteMessagesNotifier::keyFor(message));
    const MessageFacts facts = factsFor(message, _nick, reactionsOn, favorite, _irc.chanTypes());
    const BarPlan bar = actionBar(facts);
    message_rows::RowActions actions;
    actions.valid = true;
    actions.own = facts.own;
    actions.channel = facts.channel;
    actions.hasId = facts.hasId;
    actions.system = facts.system;
    actions.pinned = facts.pinned;
    actions.favorite = favorite;
    actions.locallyPinned = _localPinKeys.contains(localPinKey(message));
    actions.reactionsOn = reactionsOn;
    actions.showReact = bar.react;
    actions.showEdit = bar.edit;
    actions.showPin = bar.pin;
    actions.barEmoji = barReactionEmoji();
    for (const Pill& pill : pillsFor(reactionsOf(message)))
        actions.reactions << QVariantMap { { QStringLiteral("emoji"), pill.emoji }, { QStringLiteral("count"), pill.count } };
    actions.moreItems = itemsToVariant(moreOptionsItems(facts));
    actions.compactItems = itemsToVariant(compactMenuItems(facts));
    return actions;
}

QString ChatScreenState::messageKey(int row) const
{
    const IRCMessage* message = _messageArea->rows()->messageAtRow(row);
    return message ? FavoriteMessagesNotifier::keyFor(*message) : QString();
}

int ChatScreenState::rowOfMessage(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    const MessageListRows& rows = *_messageArea->rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const IRCMessage* message = rows.messageAtRow(row);
        if (message && FavoriteMessagesNotifier::keyFor(*message) == key)
            return row;
    }
    return -1;
}

QStringList ChatScreenState::quickReactionEmoji() const { return message_actions::quickReactionEmoji(); }

void ChatScreenState::toggleMessageReaction(int row, const QString& emoji)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        toggleMessageReaction(IRCMessage(*message), emoji);
}

void ChatScreenState::toggleMessagePin(int row)
{
    if (const IRCMessage* message = _messageArea->rows()->messageAtRow(row))
        toggleMessagePin(IRCMessage(*message));
}

// Both find the engine's own copy of the message first, which takes a
// fresh id when it has none: the engine would otherwise hand a fresh id
// to the newest message without one, which need not be this message. A
// message the engine does not hold changes nothing.
void ChatScreenState::toggleMessageReaction(const IRCMessage& message, const QString& emoji)
{
    if (emoji.trimmed().isEmpty())
        return;
    if (const std::optional<QString> id = _irc.ensureMessageId(message))
        _irc.toggleReaction(message.channel(), *id, emoji);
}

void ChatScreenState::toggleMessagePin(const IRCMessage& message)
{
    if (message.isSystem() || !_irc.isChannelName(message.channel()))
        return;
    const std::optional<QString> id = _irc.ensureMessageId(message);
    if (!id)
        return;
    if (message.isPinned())
        _irc.unpinMessage(message.channel(), *id);
    else
        _irc.pinMessage(message.channel(), *id);
}

QString ChatScreenState::messagePermalink(const IRCMessage& message) const
{
    // The program is started from a file, never from a web address: links
    // are built on the network's web chat.
    return message_actions::buildPermalink(message, deployment().webChatOrigin());
}

void ChatScreenState::chooseMessageOption(int row, const QString& value)
{
    static const QSet<QString> offered { QStringLiteral("responder"), QStringLiteral("temporal"), QStringLiteral("editar"),
                                         QStringLiteral("marcar_leido"), QStringLiteral("tag"), QStringLiteral("traducir"),
                                         QStringLiteral("favorito") };
    if (offered.contains(value))
        _runMessageAction(row, value);
}

void ChatScreenState::handleCompactMenuAction(int row, const QString& value)
{
    static const QSet<QString> offered { QStringLiteral("responder"), QStringLiteral("reaccionar"), QStringLiteral("editar"),
                                         QStringLiteral("fijar"), QStringLiteral("tag"), QStringLiteral("traducir"),
                                         QStringLiteral("favorito"), QStringLiteral("copiar"), QStringLiteral("enlace") };
    if (offered.contains(value))
        _runMessageAction(row, value);
}

void ChatScreenState::_runMessageAction(int row, const QString& value)
{
    const IRCMessage* shown = _messageArea->rows()->messageAtRow(row);
    if (!shown)
        return;
    // A copy: what follows may replace the row's message.
    const IRCMessage message = *shown;
    if (value == QLatin1String("responder")) {
        emit _rowActions->operationRequested(kReply, row);
    } else if (value == QLatin1String("reaccionar")) {
        emit _rowActions->operationRequested(kPicker, row);
    } else if (value == QLatin1String("editar")) {
        emit _rowActions->operationRequested(kEdit, row);
    } else if (value == QLatin1String("temporal")) {
        emit _rowActions->operationRequested(kTemporary, row);
    } else if (value == QLatin1String("tag")) {
        emit _rowActions->operationRequested(kTags, row);
    } else if (value == QLatin1String("traducir")) {
        emit _rowActions->operationRequested(kTranslate, row);
    } else if (value == QLatin1String("fijar")) {
        toggleMessagePin(message);
    } else if (value == QLatin1String("favorito")) {
        _scope.read(favoriteMessagesProvider).toggleFavorite(message);
    } else if (value == QLatin1String("marcar_leido")) {
        const auto id = message.messageId();
        if (!_nick.isEmpty() && id && !id->isEmpty())
            _irc.markAsRead(message.channel(), *id, _nick);
    } else if (value == QLatin1String("copiar") || value == QLatin1String("enlace")) {
        const bool link = value == QLatin1String("enlace");
        const QString text = link ? messagePermalink(message) : message.message();
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->setText(text);
        // Confirmed only once the clipboard holds the text.
        if (clipboard->text() == text)
            emit snackBarRequested(link ? QStringLiteral("Enlace copiado") : QStringLiteral("Mensaje copiado"),
                                   kCompactCopySnackMs);
    }
}
