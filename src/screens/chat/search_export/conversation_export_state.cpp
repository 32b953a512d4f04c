/*
 * Copies the current conversation's messages in start, holds them while the dialogs are up, and
 * exports them once a format or passphrase is chosen. An empty _messages means that no export is
 * pending, and the later steps then write nothing.
 */
#include "screens/chat/search_export/conversation_export_state.h"

#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/export_service.h"

#include <QDir>

ConversationExportState::ConversationExportState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void ConversationExportState::start()
{
    // Dropping an unfinished export first means that the early returns below leave nothing
    // pending.
    cancel();
    const std::optional<QString> conversation = _scope.read(currentChannelProvider).state();
    if (!conversation || conversation->isEmpty())
        return;
    QList<IRCMessage> messages;
    for (const IRCMessage& m : _scope.read(messagesProvider).state()) {
        if (m.channel().compare(*conversation, Qt::CaseInsensitive) == 0)
            messages.append(m);
    }
    if (messages.isEmpty()) {
        emit snackBarRequested(kNothingToExportText, kNothingToExportSnackMs);
        return;
    }
    _conversation = *conversation;
    _messages = std::move(messages);
    emit formatDialogRequested();
}

void ConversationExportState::chooseFormat(const QString& format)
{
    if (_messages.isEmpty())
        return;
    // The messages stay in place here, because confirmKey exports them later.
    if (format == QLatin1String("encrypted")) {
        emit keyDialogRequested();
        return;
    }
    ExportResult result;
    if (format == QLatin1String("txt"))
        result = ExportService::exportToText(_messages, _conversation, _directory);
    else if (format == QLatin1String("html"))
        result = ExportService::exportToHTML(_messages, _conversation, _directory);
    else
        return;
    // Let go only after the export has read them, and also when it failed, so another try begins
    // at start. An unknown format has already returned and leaves the export pending.
    cancel();
    // The whole path: the name alone does not tell where to look for it.
    if (result.fileName)
        emit snackBarRequested(kExportedPrefix + QDir::toNativeSeparators(result.filePath), kExportedSnackMs);
    else
        _reportFailure(result);
}

void ConversationExportState::_reportFailure(const ExportResult& result)
{
    emit snackBarRequested(result.error.isEmpty() ? kFailureText : result.error, kFailureSnackMs);
}

bool ConversationExportState::confirmKey(const QString& passphrase)
{
    // The trimmed text is also the key itself: " abcdefgh " counts as 8 characters and encrypts
    // with "abcdefgh".
    const QString key = passphrase.trimmed();
    if (key.size() < ExportService::kMinPassphraseLength) {
        emit snackBarRequested(kShortKeyText, kShortKeySnackMs);
        return false;
    }
    // With nothing pending, true lets the dialog close without a file being written.
    if (_messages.isEmpty())
        return true;
    const ExportResult result = ExportService::exportEncryptedLogs(_conversation, key, _messages, _directory);
    cancel();
    if (result.fileName)
        emit snackBarRequested(kEncryptedDoneText, kEncryptedDoneSnackMs);
    else
        _reportFailure(result);
    return true;
}

void ConversationExportState::cancel()
{
    _conversation.clear();
    _messages.clear();
}
