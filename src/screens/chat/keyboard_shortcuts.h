#pragma once

// The chat screen's desktop keyboard shortcuts: each key with Ctrl alone or
// with Meta alone (the Command key's place on this platform) names an
// intent, and each intent's action calls one of the screen's handlers.
//
// The screen registers the activators as window shortcuts. The focused
// control is asked first (its shortcut override): the composer claims its
// own Ctrl keys there (Ctrl+K opens its colour dialog), and those never
// reach this map. A modal dialog over the screen keeps the keys to itself.

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

namespace shortcuts {

struct FindIntent { };
struct FindNextIntent { };
struct NewChannelIntent { };
struct CloseTabIntent { };
struct PreferencesIntent { };
struct ExportLogsIntent { };
struct ChannelListIntent { };
struct HelpIntent { };
struct NewPrivateMessageIntent { };

using Intent = std::variant<FindIntent, FindNextIntent, NewChannelIntent, CloseTabIntent, PreferencesIntent,
                            ExportLogsIntent, ChannelListIntent, HelpIntent, NewPrivateMessageIntent>;

// One key with exactly one modifier.
struct Activator {
    int key;
    Qt::KeyboardModifier modifier;
    Intent intent;
};

inline constexpr int kActivatorCount = 18;

// The bindings in their order: for each key its Meta form, then its Ctrl form.
APP_EXPORT const std::array<Activator, kActivatorCount>& activators();

// The activator's key sequence as the shortcut system writes it ("Ctrl+F").
QString sequenceOf(const Activator& activator);

// The intent a key press names: none for an unbound key, for no modifier,
// and for any modifier beyond the one (Shift+Ctrl+F, Ctrl+Meta+F). The
// keypad flag is not a modifier here (Ctrl with the keypad's slash is
// Ctrl+/ whatever the Num Lock state).
std::optional<Intent> intentFor(int key, Qt::KeyboardModifiers modifiers);

// An action holds one callback and calls it when invoked with its intent.
template <class IntentType>
class CallbackAction {
public:
    explicit CallbackAction(std::function<void()> callback = {})
        : _callback(std::move(callback))
    {
    }
    void invoke(const IntentType&) const
    {
        if (_callback)
            _callback();
    }

private:
    std::function<void()> _callback;
};

using FindAction = CallbackAction<FindIntent>;
using FindNextAction = CallbackAction<FindNextIntent>;
using NewChannelAction = CallbackAction<NewChannelIntent>;
using CloseTabAction = CallbackAction<CloseTabIntent>;
using PreferencesAction = CallbackAction<PreferencesIntent>;
using ExportLogsAction = CallbackAction<ExportLogsIntent>;
using ChannelListAction = CallbackAction<ChannelListIntent>;
using HelpAction = CallbackAction<HelpIntent>;
using NewPrivateMessageAction = CallbackAction<NewPrivateMessageIntent>;

} // namespace shortcuts

// The shortcut map of the chat screen. Each signal is one handler of the
// screen (ChatScreen.qml connects them); the help and new-private-message
// keys are taken and do nothing.
class APP_EXPORT KeyboardShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The activators' key sequences, in the table's order.
    Q_PROPERTY(QStringList sequences READ sequences CONSTANT)
    // The platform's "back" keys (the screen's back action).
    Q_PROPERTY(QStringList backSequences READ backSequences CONSTANT)
public:
    explicit KeyboardShortcuts(QObject* parent = nullptr);

    QStringList sequences() const;
    static QStringList backSequences();

    // The activator at `index` of the table fired (held keys fire again).
    Q_INVOKABLE void activate(int index);
    // A key press as the table reads it: true when the map took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void find();
    void findNext();
    void newChannel();
    void closeTab();
    void preferences();
    void exportLogs();
    void channelList();

private:
    void _invoke(const shortcuts::Intent& intent);

    std::tuple<shortcuts::FindAction, shortcuts::FindNextAction, shortcuts::NewChannelAction,
               shortcuts::CloseTabAction, shortcuts::PreferencesAction, shortcuts::ExportLogsAction,
               shortcuts::ChannelListAction, shortcuts::HelpAction, shortcuts::NewPrivateMessageAction>
        _actions;
};
