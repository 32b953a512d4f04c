#pragma once

#include "app_export.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class ChatHistoryService;
class PreferenceStore;
class SecureStore;
class TimeSource;
class ProviderScope;

// Holder of one state entry's value. The value is immutable: set() replaces
// it and emits changed(). Holders that keep large lists may update in place
// behind an implicitly shared value and tell their list models which rows
// changed, as long as every reader sees the same values at the same moments.
class APP_EXPORT NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

template <typename T>
class Notifier : public NotifierBase {
public:
    explicit Notifier(T initial = T {})
        : _state(std::move(initial))
    {
    }

    const T& state() const { return _state; }

    // Replaces the value and tells every listener.
    void set(T value)
    {
        _state = std::move(value);
        emit changed();
    }

protected:
    T _state;
};

// A state entry's token: its name and how its holder is built. Tokens keep
// their given names: `APP_EXPORT inline const Provider<MessagesNotifier> messagesProvider { ... };`
// A scope knows a token by its address, so each token is exported: App and
// a program that reads the same token (a test) then share one object
// instead of each holding a hidden copy of its own.
template <typename N>
struct Provider {
    const char* name;
    std::function<std::unique_ptr<N>(ProviderScope&)> create;
};

// Owns every state entry. An entry is built on its first read and lives
// until the scope ends; entries end in the reverse order of their building,
// so a holder may use the entries it read while being built.
class APP_EXPORT ProviderScope : public QObject {
    Q_OBJECT
public:
    ProviderScope(PreferenceStore& preferences, SecureStore& secureStore, TimeSource& time, QObject* parent = nullptr);
    ~ProviderScope() override;

    template <typename N>
    N& read(const Provider<N>& provider)
    {
        const void* key = &provider;
        if (auto it = _entries.find(key); it != _entries.end())
            return *static_cast<N*>(it->second.get());
        std::unique_ptr<N> holder = provider.create(*this);
        N& ref = *holder;
        _entries.emplace(key, std::unique_ptr<QObject>(std::move(holder)));
        _order.push_back(key);
        return ref;
    }

    // Puts `holder` in the entry's place before anything reads it (a test's
    // recording sound service, a player over a fake device). Refused (false,
    // holder dropped) once the entry exists.
    template <typename N, typename H>
    bool install(const Provider<N>& provider, std::unique_ptr<H> holder)
    {
        static_assert(std::is_base_of_v<N, H>);
        const void* key = &provider;
        if (!holder || _entries.count(key) != 0)
            return false;
        _entries.emplace(key, std::unique_ptr<QObject>(std::move(holder)));
        _order.push_back(key);
        return true;
    }

    template <typename N>
    bool has(const Provider<N>& provider) const
    {
        return _entries.count(&provider) != 0;
    }

    PreferenceStore& preferences() const { return _preferences; }
    SecureStore& secureStore() const { return _secureStore; }
    TimeSource& time() const { return _time; }
    // The clock scheduled messages run on (the scheduling dialog's "now" and
    // the timers that send them): the scope's own unless a test gives one,
    // so a test can move time past a message's minute without waiting for
    // it. Read when the chat screen is built; the clock must outlive it.
    TimeSource& schedulingTime() const { return _schedulingTime ? *_schedulingTime : _time; }
    void setSchedulingTime(TimeSource* time) { _schedulingTime = time; }
    // The clock the scares that come by themselves are timed on: the
    // scope's own unless a test gives one, so that a test that drives the
    // chat screen like a person is not interrupted at a random moment, and
    // a test of the scares brings them when it wants. Read when the scares
    // are started; the clock must outlive the chat screen.
    TimeSource& scareTime() const { return _scareTime ? *_scareTime : _time; }
    void setScareTime(TimeSource* time) { _scareTime = time; }
    // The history files the engine and the message store use; the
    // process's own unless a test gives one.
    ChatHistoryService& chatHistory() const;
    void setChatHistory(ChatHistoryService* history) { _chatHistory = history; }

    // The application's root scope (none before the application starts).
    static ProviderScope* root();
    static void setRoot(ProviderScope* scope);
    // The root scope, starting the process first when there is none yet (a
    // QML type made before the application's root item, or by a test that
    // loads one screen). How the process starts is the application root's
    // business: it installs its start here, so the layers below it never
    // reach up to it.
    static ProviderScope& rootOrStart();
    using ProcessStart = ProviderScope& (*)();
    static void setProcessStart(ProcessStart start);

private:
    PreferenceStore& _preferences;
    SecureStore& _secureStore;
    TimeSource& _time;
    TimeSource* _schedulingTime = nullptr;
    TimeSource* _scareTime = nullptr;
    ChatHistoryService* _chatHistory = nullptr;
    std::unordered_map<const void*, std::unique_ptr<QObject>> _entries;
    std::vector<const void*> _order;
};
