#pragma once

// What the controls on one message (the action bar, the reaction strip,
// the compact menu) ask of the chat screen, as the rows see it. The chat
// screen's state answers every call (chat_screen_parts.cpp); the rows name
// only this type.

#include "app_export.h"
#include "screens/chat/timeline/message_row_roles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ChatScreenState;
class MessageListRows;
class MessageActionDialogs;
class ReactionPickerState;
class ReplyDialogState;
class ThreadSheetState;
class TranslateMessageDialogState;

Q_MOC_INCLUDE("screens/chat/timeline/message_list_rows.h")
Q_MOC_INCLUDE("screens/chat/message_actions/message_action_dialogs.h")
Q_MOC_INCLUDE("screens/chat/message_actions/message_replies.h")
Q_MOC_INCLUDE("screens/chat/message_actions/message_translation.h")

// The controls on one message (the action bar, the reaction strip, the
// compact menu) and the dialogs they open.
class APP_EXPORT MessageRowActionsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")
    // Moves whenever what messageActions(row) answers may have changed (a
    // row's message, the favourites, the local pins, the reactions switch,
    // the own nick): the per-message controls bind to it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The message rows the controls' rows are rows of.
    Q_PROPERTY(MessageListRows* rows READ rows CONSTANT)
    // Reactions and replies on one message, the dialogs on a message and
    // the translate dialog.
    Q_PROPERTY(ReactionPickerState* reactionPicker READ reactionPicker CONSTANT)
    Q_PROPERTY(ReplyDialogState* replyDialog READ replyDialog CONSTANT)
    Q_PROPERTY(ThreadSheetState* threadSheet READ threadSheet CONSTANT)
    Q_PROPERTY(MessageActionDialogs* messageDialogs READ messageDialogs CONSTANT)
    Q_PROPERTY(TranslateMessageDialogState* translateDialog READ translateDialog CONSTANT)
public:
    explicit MessageRowActionsState(ChatScreenState& chat);

    int revision() const;
    MessageListRows* rows() const;
    ReactionPickerState* reactionPicker() const;
    ReplyDialogState* replyDialog() const;
    ThreadSheetState* threadSheet() const;
    MessageActionDialogs* messageDialogs() const;
    TranslateMessageDialogState* translateDialog() const;

    // What the controls of a row show (ChatScreenState::messageActions).
    Q_INVOKABLE message_rows::RowActions messageActions(int row) const;
    // A menu keeps its message's key and finds its row again when a choice
    // is made (-1 when the message is no longer listed).
    Q_INVOKABLE QString messageKey(int row) const;
    Q_INVOKABLE int rowOfMessage(const QString& key) const;
    // The reaction strip's quick panel.
    Q_INVOKABLE QStringList quickReactionEmoji() const;
    Q_INVOKABLE void toggleMessageReaction(int row, const QString& emoji);
    Q_INVOKABLE void toggleMessagePin(int row);
    // A choice of the action bar or of its "Más opciones" menu.
    Q_INVOKABLE void chooseMessageOption(int row, const QString& value);
    // A choice of the compact rows' menu.
    Q_INVOKABLE void handleCompactMenuAction(int row, const QString& value);

signals:
    void changed();
    // A per-message dialog is to be opened for the message of `row`
    // ("reply", "picker", "edit", "temporary", "tags", "translate",
    // "thread").
    void operationRequested(const QString& operation, int row);

private:
    ChatScreenState& _chat;
};
