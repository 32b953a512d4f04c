#pragma once

#include "app_export.h"

#include <QObject>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TimeSource;
class Timer;

// One periodic tick shared by many small animations, so that a screen full
// of pulsing badges or animated pictures wakes the event loop once per
// period rather than once per animation. The timer exists only while
// somebody listens: the first add() creates it and the remove() of the last
// callback cancels it.
//
// A callback is an object's method without arguments. A client registers
// the same method of the same object every time, and that pair is the
// callback's identity: adding it again changes nothing, and one remove()
// takes it out. A QObject client leaves on its own when it is destroyed.
// Each firing calls the callbacks registered when it began, in the order
// they were added, skipping those removed meanwhile; a callback added
// during a firing is first called at the next one. Clients advance their
// animation by periodMs() at every call.
class APP_EXPORT SharedTicker : public QObject {
    Q_OBJECT
public:
    // Pace of the animated pictures' frames.
    static constexpr qint64 kGifsPeriodMs = 100;
    // The interface's tick: about fifteen frames a second.
    static constexpr qint64 kUiPeriodMs = 66;

    SharedTicker(qint64 periodMs, TimeSource& time, QObject* parent = nullptr);
    ~SharedTicker() override;

    // The process's two instances, built on first use on the application's
    // clock (the root scope's, so tests drive them): `gifs` paces animated
    // pictures, `ui` the interface's small animations. Defined with their
    // state entries (providers/shared_ticker_provider.cpp).
    static SharedTicker& gifs();
    static SharedTicker& ui();

    qint64 periodMs() const { return _periodMs; }
    // The clock the ticker runs on; its clients read the time from it.
    TimeSource& time() const { return _time; }

    template <typename T>
    void add(T* object, void (T::*method)())
    {
        auto callback = std::make_shared<Callback>(_keyOf(object, method));
        callback->call = [object, method] { (object->*method)(); };
        if constexpr (std::is_base_of_v<QObject, T>)
            _add(std::move(callback), object);
        else
            _add(std::move(callback), nullptr);
    }

    template <typename T>
    void remove(T* object, void (T::*method)())
    {
        _remove(_keyOf(object, method));
    }

    template <typename T>
    bool contains(T* object, void (T::*method)()) const
    {
        return _find(_keyOf(object, method)) != _callbacks.end();
    }

    int callbackCount() const { return int(_callbacks.size()); }
    // Whether the periodic timer exists.
    bool isRunning() const { return _timer != nullptr; }

private:
    // The object's address and the method's bytes: equal for the same
    // method of the same object.
    struct Key {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method {};
        bool operator==(const Key&) const = default;
    };
    struct Callback {
        explicit Callback(Key k)
            : key(k)
        {
        }
        Key key;
        std::function<void()> call;
        QMetaObject::Connection ownerGone;
    };
    using Callbacks = std::vector<std::shared_ptr<Callback>>;

    template <typename T>
    static Key _keyOf(T* object, void (T::*method)())
    {
        static_assert(sizeof(method) <= sizeof(Key::method), "member function pointer larger than expected");
        Key key;
        key.object = object;
        std::memcpy(key.method.data(), &method, sizeof(method));
        return key;
    }

    void _add(std::shared_ptr<Callback> callback, QObject* owner);
    void _remove(const Key& key);
    void _removeObject(const void* object);
    Callbacks::const_iterator _find(const Key& key) const;
    void _tick();

    const qint64 _periodMs;
    TimeSource& _time;
    std::unique_ptr<Timer> _timer;
    std::unique_ptr<Timer> _stoppedTimer;
    bool _firing = false;
    Callbacks _callbacks;
};
