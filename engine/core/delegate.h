// Comparable delegates and multicast events.
//
// A Delegate wraps one callable and knows which callable it is: two delegates bound to the same
// member function of the same object, or to the same free function, compare equal, and copies
// of one delegate made from a lambda compare equal to each other. So "remove, then add" works.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace engine {

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

    /// A free function; equal to every other delegate of the same function.
    Delegate(R (*fn)(Args...)) {  // NOLINT(google-explicit-constructor)
        if (!fn) return;
        _fn = fn;
        _kind = Kind::Free;
        std::memcpy(_method.data(), &fn, sizeof(fn));
    }

    /// Any other callable (a lambda): equal only to copies of this delegate.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& callable)  // NOLINT(google-explicit-constructor)
        : _fn(std::forward<F>(callable)), _kind(Kind::Callable), _serial(NextSerial()) {}

    /// `method` of `object`; equal to every delegate of the same method on the same object.
    template <class T, class M>
    static Delegate Bind(T* object, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        Delegate d;
        if (!object) return d;
        d._fn = [object, method](Args... args) -> R {
            return (object->*method)(std::forward<Args>(args)...);
        };
        d._kind = Kind::Member;
        d._target = object;
        static_assert(sizeof(M) <= kMethodBytes);
        std::memcpy(d._method.data(), &method, sizeof(M));
        return d;
    }

    /// Like Bind, but holds `object` weakly: the call does nothing (and answers a default R)
    /// once the object is gone.
    template <class T, class M>
    static Delegate BindWeak(const std::shared_ptr<T>& object, M method) {
        Delegate d = Bind(object.get(), method);
        if (!object) return d;
        std::weak_ptr<T> weak = object;
        d._fn = [weak, method](Args... args) -> R {
            if (auto strong = weak.lock()) return ((*strong).*method)(std::forward<Args>(args)...);
            if constexpr (!std::is_void_v<R>) return R{};
        };
        return d;
    }

    explicit operator bool() const { return static_cast<bool>(_fn); }

    /// Calls the target; calling an empty delegate is a null-reference error.
    R operator()(Args... args) const {
        if (!_fn)
            throw NullReferenceException("Object reference not set to an instance of an object.");
        return _fn(std::forward<Args>(args)...);
    }
    R Invoke(Args... args) const { return (*this)(std::forward<Args>(args)...); }

    bool operator==(const Delegate& other) const {
        if (_kind != other._kind) return false;
        switch (_kind) {
            case Kind::None:
                return true;
            case Kind::Free:
                return _method == other._method;
            case Kind::Member:
                return _target == other._target && _method == other._method;
            case Kind::Callable:
                return _serial == other._serial;
        }
        return false;
    }
    bool operator==(std::nullptr_t) const { return !_fn; }

    /// The object a member delegate is bound to, or null.
    const void* Target() const { return _target; }

private:
    enum class Kind : uint8_t { None, Free, Member, Callable };
    static constexpr size_t kMethodBytes = 2 * sizeof(void*);

    static uint64_t NextSerial() {
        static std::atomic<uint64_t> serial{0};
        return ++serial;
    }

    std::function<R(Args...)> _fn;
    Kind _kind = Kind::None;
    const void* _target = nullptr;
    std::array<unsigned char, kMethodBytes> _method{};
    uint64_t _serial = 0;
};

/// A multicast event of handlers with no result. Invoking calls the handlers that were present
/// when the call began, in the order they were added; handlers may add or remove handlers.
template <class... Args>
class Action {
public:
    using Handler = Delegate<void(Args...)>;

    Action() = default;
    Action(Handler handler) { Add(std::move(handler)); }  // NOLINT(google-explicit-constructor)
    template <class F, class = std::enable_if_t<std::is_constructible_v<Handler, F> &&
                                                !std::is_same_v<std::decay_t<F>, Action> &&
                                                !std::is_same_v<std::decay_t<F>, Handler>>>
    Action(F&& f) {  // NOLINT(google-explicit-constructor)
        Add(Handler(std::forward<F>(f)));
    }

    /// Appends a handler; an empty one is ignored.
    void Add(Handler handler) {
        if (!handler) return;
        auto next = std::make_shared<List>(_list ? *_list : List{});
        next->push_back(std::move(handler));
        _list = std::move(next);
    }

    /// Removes the last handler equal to `handler`; does nothing when there is none.
    void Remove(const Handler& handler) {
        if (!_list) return;
        for (size_t i = _list->size(); i-- > 0;) {
            if ((*_list)[i] == handler) {
                auto next = std::make_shared<List>(*_list);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                _list = next->empty() ? nullptr : std::move(next);
                return;
            }
        }
    }

    Action& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    Action& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    void Clear() { _list.reset(); }
    bool IsEmpty() const { return !_list; }
    explicit operator bool() const { return static_cast<bool>(_list); }
    size_t Count() const { return _list ? _list->size() : 0; }
    bool Contains(const Handler& handler) const {
        if (!_list) return false;
        for (const auto& h : *_list)
            if (h == handler) return true;
        return false;
    }

    /// Calls every handler; does nothing when there is none.
    void Invoke(Args... args) const {
        if (!_list) return;
        auto snapshot = _list;  // handlers added or removed during the call take effect after it
        for (const auto& handler : *snapshot) handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> _list;
};

/// A single-cast delegate with a result.
template <class R, class... Args>
using Func = Delegate<R(Args...)>;

}  // namespace engine
