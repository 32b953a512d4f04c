/*
 * Answers QML's questions about registered files by searching the shell's lists by name, and turns
 * its calls into typed requests on the router. The lists are searched again at each lookup, while
 * the two layer models are built once, in the constructor. The bool each ask returns is the
 * router's own result, handed on unchanged.
 */
#include "shell/chat_shell.h"

#include "providers/provider_scope.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "shell/shell_features.h"

// The router is held by reference and belongs to the scope, so the scope must outlive this object;
// the layer models are created with this object as parent.
ChatShell::ChatShell(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _router(scope.read(shellRouterProvider))
    , _layers(new ShellLayerModel(shell::chatLayers(), this))
    , _bodyLayers(new ShellLayerModel(shell::chatBodyLayers(), this))
{
}

// The match is exact and case-sensitive, and the first entry with the name wins.
QString ChatShell::pickerSource(const QString& slot) const
{
    for (const shell::PickerEntry& picker : shell::chatPickers())
        if (picker.name == slot)
            return picker.source;
    return {};
}

QString ChatShell::slotSource(const QString& slot) const
{
    for (const shell::SlotEntry& entry : shell::chatSlots())
        if (entry.name == slot)
            return entry.source;
    return {};
}

namespace {

// Shared by the two page lookups; null for an unknown name, which they turn into an empty source
// and false.
const shell::PageEntry* pageNamed(const QString& name)
{
    for (const shell::PageEntry& page : shell::chatPages())
        if (page.name == name)
            return &page;
    return nullptr;
}

} // namespace

QString ChatShell::pageSource(const QString& name) const
{
    const shell::PageEntry* page = pageNamed(name);
    return page ? page->source : QString();
}

bool ChatShell::pageIsSingle(const QString& name) const
{
    const shell::PageEntry* page = pageNamed(name);
    return page && page->single;
}

bool ChatShell::joinChannel(const QString& name) { return _router.request(shell::JoinChannel { name }); }

bool ChatShell::openPrivateConversation(const QString& nick)
{
    return _router.request(shell::OpenPrivateConversation { nick });
}

bool ChatShell::replaceComposerText(const QString& text) { return _router.request(shell::ReplaceComposerText { text }); }

bool ChatShell::confirmClearChannelHistory(const QString& channel)
{
    return _router.request(shell::ConfirmClearChannelHistory { channel });
}

bool ChatShell::openGiftPicker(const QString& nick) { return _router.request(shell::OpenGiftPicker { nick }); }

bool ChatShell::closeGiftPicker() { return _router.offer(shell::CloseGiftPicker {}); }

bool ChatShell::startVoiceMessage() { return _router.request(shell::StartVoiceMessage {}); }

bool ChatShell::openBanList(const QString& channel) { return _router.request(shell::OpenBanList { channel }); }
