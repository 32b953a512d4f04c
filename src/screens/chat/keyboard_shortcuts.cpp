/*
 * Turns desktop key presses into signals for the chat screen through one fixed table. A press
 * arrives either as a table index, when a registered sequence fires, or as a raw key with
 * modifiers that is looked up in the table. Both ways end in an intent, whose type alone picks the
 * action to run. The table's order is shared state of a kind: the sequences are listed in it and
 * the indexes count along it.
 */
#include "screens/chat/keyboard_shortcuts.h"

#include <QKeySequence>

namespace shortcuts {

namespace {

// Masking with these four drops other flags, such as the keypad's, before the exact comparison
// with a binding.
constexpr Qt::KeyboardModifiers kBindingModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

const std::array<Activator, kActivatorCount>& activators()
{
    // Built once, on the first call. A row's position is also the index activate() takes, so a row
    // added or moved here shifts the sequences in step, and a change in the number of rows needs
    // kActivatorCount changed too.
    static const std::array<Activator, kActivatorCount> table { {
        { Qt::Key_F, Qt::MetaModifier, FindIntent {} },
        { Qt::Key_F, Qt::ControlModifier, FindIntent {} },
        { Qt::Key_G, Qt::MetaModifier, FindNextIntent {} },
        { Qt::Key_G, Qt::ControlModifier, FindNextIntent {} },
        { Qt::Key_K, Qt::MetaModifier, NewChannelIntent {} },
        { Qt::Key_K, Qt::ControlModifier, NewChannelIntent {} },
        { Qt::Key_W, Qt::MetaModifier, CloseTabIntent {} },
        { Qt::Key_W, Qt::ControlModifier, CloseTabIntent {} },
        { Qt::Key_Comma, Qt::MetaModifier, PreferencesIntent {} },
        { Qt::Key_Comma, Qt::ControlModifier, PreferencesIntent {} },
        { Qt::Key_E, Qt::MetaModifier, ExportLogsIntent {} },
        { Qt::Key_E, Qt::ControlModifier, ExportLogsIntent {} },
        { Qt::Key_L, Qt::MetaModifier, ChannelListIntent {} },
        { Qt::Key_L, Qt::ControlModifier, ChannelListIntent {} },
        { Qt::Key_Slash, Qt::MetaModifier, HelpIntent {} },
        { Qt::Key_Slash, Qt::ControlModifier, HelpIntent {} },
        { Qt::Key_N, Qt::MetaModifier, NewPrivateMessageIntent {} },
        { Qt::Key_N, Qt::ControlModifier, NewPrivateMessageIntent {} },
    } };
    return table;
}

QString sequenceOf(const Activator& activator)
{
    return QKeySequence(QKeyCombination(activator.modifier, Qt::Key(activator.key))).toString(QKeySequence::PortableText);
}

std::optional<Intent> intentFor(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & kBindingModifiers;
    for (const Activator& activator : activators()) {
        // The modifiers must be equal, not merely included: Ctrl+Shift+F leaves two flags in
        // `held`, which equals no single modifier, so the search ends without an intent.
        if (activator.key == key && held == activator.modifier)
            return activator.intent;
    }
    return std::nullopt;
}

} // namespace shortcuts

// The callbacks capture `this`, and the actions holding them are members, so they last no longer
// than the object whose signals they emit.
KeyboardShortcuts::KeyboardShortcuts(QObject* parent)
    : QObject(parent)
    , _actions(shortcuts::FindAction([this] { emit find(); }),
               shortcuts::FindNextAction([this] { emit findNext(); }),
               shortcuts::NewChannelAction([this] { emit newChannel(); }),
               shortcuts::CloseTabAction([this] { emit closeTab(); }),
               shortcuts::PreferencesAction([this] { emit preferences(); }),
               shortcuts::ExportLogsAction([this] { emit exportLogs(); }),
               shortcuts::ChannelListAction([this] { emit channelList(); }),
               // Taken so that they do nothing rather than reach anything else.
               shortcuts::HelpAction([] {}), shortcuts::NewPrivateMessageAction([] {}))
{
}

QStringList KeyboardShortcuts::sequences() const
{
    QStringList list;
    for (const shortcuts::Activator& activator : shortcuts::activators())
        list << shortcuts::sequenceOf(activator);
    return list;
}

QStringList KeyboardShortcuts::backSequences()
{
    QStringList list;
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Back))
        list << keys.toString(QKeySequence::PortableText);
    return list;
}

void KeyboardShortcuts::activate(int index)
{
    // Valid indexes run from 0 to 17; one outside that range is ignored rather than read past the
    // table.
    if (index < 0 || index >= shortcuts::kActivatorCount)
        return;
    _invoke(shortcuts::activators()[std::size_t(index)].intent);
}

bool KeyboardShortcuts::handleKey(int key, int modifiers)
{
    const std::optional<shortcuts::Intent> intent = shortcuts::intentFor(key, Qt::KeyboardModifiers(modifiers));
    // True means that the key is bound, not that something visible happened: Ctrl+/ finds the help
    // intent, runs its empty callback and still returns true.
    if (!intent)
        return false;
    _invoke(*intent);
    return true;
}

void KeyboardShortcuts::_invoke(const shortcuts::Intent& intent)
{
    std::visit(
        [this](const auto& named) {
            using IntentType = std::decay_t<decltype(named)>;
            // The decayed type drops const and the reference, leaving the plain intent type that
            // names the action. Lookup in the tuple is by type, so each intent needs exactly one
            // action there; a missing or doubled one fails to compile.
            std::get<shortcuts::CallbackAction<IntentType>>(_actions).invoke(named);
        },
        intent);
}
