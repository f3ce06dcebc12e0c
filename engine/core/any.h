// A boxed value of any type: the payload of routine data, logic inputs and extras.
//
// Unboxing is exact: an Any that holds an int32_t is not a float. Shared records
// (std::shared_ptr<T>) and engine-object handles (Ref<T>) also unbox to any base class of what
// they hold. Small values are held inline, so boxing a number, a vector or a handle allocates
// nothing.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Element = T;
};

template <class T>
auto AnyEqual(const T& a, const T& b, int) -> decltype(static_cast<bool>(a == b)) {
    return static_cast<bool>(a == b);
}
template <class T>
bool AnyEqual(const T& a, const T& b, long) {
    return std::addressof(a) == std::addressof(b);
}

[[noreturn]] void ThrowInvalidCast();

/// The type registry's knowledge of record bases.
struct RecordUpcast {
    /// The way from class `from` up to its registered base `to`; null when the registry knows
    /// no such base. A way, once found, stays valid for the life of the process.
    const void* (*find)(const std::type_info& from, const std::type_info& to);
    /// `pointer`, a record of the class the way starts at, as the base it leads to.
    void* (*follow)(const void* way, void* pointer);
};
/// Installs the registry's upcast; the type registry calls it when it starts.
void SetRecordUpcast(const RecordUpcast* upcast);

/// Throws the record held in a slot, so that a handler can test its C++ bases.
using RecordThrower = void (*)(const void* slot);
/// Catches what `thrower` throws as `to`; answers whether it was one.
using RecordCatcher = bool (*)(RecordThrower thrower, const void* slot, void*& out);

/// Whether the record `pointer` of class `from` (kept in `slot`) is a `to`, and as which
/// pointer. Registered bases are found through the registry; others by throwing the record
/// and catching it as `to`, once per pair of classes when it is not one.
bool CastRecord(const std::type_info& from, const std::type_info& to, void* pointer,
                const void* slot, RecordThrower thrower, RecordCatcher catcher, void*& out);

}  // namespace detail

class Any {
public:
    Any() = default;
    Any(std::nullptr_t) {}                             // NOLINT(google-explicit-constructor)
    Any(const char* text) : Any(std::string(text)) {}  // NOLINT(google-explicit-constructor)

    template <
        class T, class D = std::decay_t<T>,
        class = std::enable_if_t<!std::is_same_v<D, Any> && !std::is_same_v<D, std::nullptr_t>>>
    Any(T&& value) {  // NOLINT(google-explicit-constructor)
        Emplace<D>(std::forward<T>(value));
    }

    Any(const Any& other) {
        if (other._ops) other._ops->copy(other.Storage(), *this);
    }
    Any(Any&& other) noexcept {
        if (other._ops) other._ops->move(other, *this);
    }
    Any& operator=(const Any& other) {
        if (this != &other) {
            Any copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Any& operator=(Any&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other._ops) other._ops->move(other, *this);
        }
        return *this;
    }
    ~Any() { Reset(); }

    /// True when the Any holds nothing ("none"). A null shared record or a none handle also
    /// counts as none.
    bool IsNone() const { return !_ops || _ops->isNull(Storage()); }
    bool HasValue() const { return !IsNone(); }
    explicit operator bool() const { return HasValue(); }

    /// The exact type held; typeid(void) for an empty Any.
    const std::type_info& Type() const { return _ops ? _ops->type() : typeid(void); }

    /// Whether the value can be unboxed as T (exactly, or as a base of a held record/handle).
    template <class T>
    bool Is() const {
        T out;
        return TryGet(out);
    }

    /// The value as T; throws InvalidCastException when it is not one.
    template <class T>
    T Get() const {
        T out{};
        if (!TryGet(out)) detail::ThrowInvalidCast();
        return out;
    }

    /// Unboxes into `out` when the value is a T; leaves `out` alone otherwise.
    template <class T>
    [[nodiscard]] bool TryGet(T& out) const {
        if (!_ops) return false;
        if (_ops->type() == typeid(T)) {
            out = *static_cast<const T*>(Storage());
            return true;
        }
        if constexpr (detail::IsSharedPtr<T>::value) {
            using U = typename detail::IsSharedPtr<T>::Element;
            if (!_ops->throwRecord) return false;
            void* typed = nullptr;
            if (!detail::CastRecord(_ops->recordClass(), typeid(U), _ops->recordPointer(Storage()),
                                    Storage(), _ops->throwRecord, &CatchRecord<U>, typed))
                return false;
            out = std::shared_ptr<U>(_ops->shareRecord(Storage()), static_cast<U*>(typed));
            return true;
        } else if constexpr (detail::IsRef<T>::value) {
            using U = typename detail::IsRef<T>::Element;
            if (!_ops->asRef) return false;
            Ref<Object> object = _ops->asRef(Storage());
            Ref<U> typed = object.template As<U>();
            if (!typed && object.IsAlive()) return false;
            out = typed;
            return true;
        } else {
            return false;
        }
    }

    /// The held value when it is exactly a T, else null.
    template <class T>
    const T* Peek() const {
        return _ops && _ops->type() == typeid(T) ? static_cast<const T*>(Storage()) : nullptr;
    }
    template <class T>
    T* Peek() {
        return _ops && _ops->type() == typeid(T) ? static_cast<T*>(Storage()) : nullptr;
    }

    /// Same type and equal values (identity for types without an equality); none equals none.
    bool Equals(const Any& other) const {
        if (IsNone() || other.IsNone()) return IsNone() == other.IsNone();
        return _ops->type() == other._ops->type() && _ops->equal(Storage(), other.Storage());
    }
    bool operator==(const Any& other) const { return Equals(other); }

    void Reset() {
        if (_ops) {
            _ops->destroy(*this);
            _ops = nullptr;
        }
    }

private:
    static constexpr size_t kInline = 32;

    struct Ops {
        const std::type_info& (*type)();
        void (*copy)(const void* from, Any& to);
        void (*move)(Any& from, Any& to);  // leaves `from` empty
        void (*destroy)(Any& self);
        bool (*equal)(const void* a, const void* b);
        bool (*isNull)(const void* p);
        // Shared records of class type only: throws the pointer; the pointer; its class.
        void (*throwRecord)(const void* p);
        void* (*recordPointer)(const void* p);
        const std::type_info& (*recordClass)();
        std::shared_ptr<void> (*shareRecord)(const void* p);  // shared records only
        Ref<Object> (*asRef)(const void* p);                  // object handles only
    };

    template <class D>
    static constexpr bool kFitsInline =
        sizeof(D) <= kInline &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static const Ops* OpsFor() {
        static const Ops ops = {
            []() -> const std::type_info& { return typeid(D); },
            [](const void* from, Any& to) { to.Emplace<D>(*static_cast<const D*>(from)); },
            [](Any& from, Any& to) {
                if constexpr (kFitsInline<D>) {
                    to.Emplace<D>(std::move(*static_cast<D*>(from.Storage())));
                    from.Reset();
                } else {
                    to._heap = from._heap;
                    to._ops = from._ops;
                    from._heap = nullptr;
                    from._ops = nullptr;
                }
            },
            [](Any& self) {
                if constexpr (kFitsInline<D>) {
                    static_cast<D*>(self.Storage())->~D();
                } else {
                    delete static_cast<D*>(self._heap);
                    self._heap = nullptr;
                }
            },
            [](const void* a, const void* b) {
                return detail::AnyEqual(*static_cast<const D*>(a), *static_cast<const D*>(b), 0);
            },
            [](const void* p) {
                if constexpr (detail::IsSharedPtr<D>::value) {
                    return !*static_cast<const D*>(p);
                } else if constexpr (detail::IsRef<D>::value) {
                    return !static_cast<const D*>(p)->IsAlive();
                } else {
                    (void)p;
                    return false;
                }
            },
            ThrowRecordFor<D>(),
            RecordPointerFor<D>(),
            RecordClassFor<D>(),
            ShareRecordFor<D>(),
            AsRefFor<D>(),
        };
        return &ops;
    }

    template <class D>
    static constexpr void (*ThrowRecordFor())(const void*) {
        if constexpr (detail::IsSharedPtr<D>::value) {
            using E = typename detail::IsSharedPtr<D>::Element;
            if constexpr (std::is_class_v<E>) {
                return [](const void* p) { throw static_cast<const D*>(p)->get(); };
            }
        }
        return nullptr;
    }
    template <class D>
    static constexpr void* (*RecordPointerFor())(const void*) {
        if constexpr (detail::IsSharedPtr<D>::value) {
            using E = typename detail::IsSharedPtr<D>::Element;
            if constexpr (std::is_class_v<E>) {
                return [](const void* p) -> void* {
                    return const_cast<std::remove_cv_t<E>*>(static_cast<const D*>(p)->get());
                };
            }
        }
        return nullptr;
    }
    template <class D>
    static constexpr const std::type_info& (*RecordClassFor())() {
        if constexpr (detail::IsSharedPtr<D>::value) {
            using E = typename detail::IsSharedPtr<D>::Element;
            if constexpr (std::is_class_v<E>) {
                return []() -> const std::type_info& { return typeid(E); };
            }
        }
        return nullptr;
    }
    template <class U>
    static bool CatchRecord(detail::RecordThrower thrower, const void* slot, void*& out) {
        try {
            thrower(slot);
        } catch (U* typed) {
            out = const_cast<std::remove_cv_t<U>*>(typed);
            return true;
        } catch (...) {
        }
        return false;
    }
    template <class D>
    static constexpr std::shared_ptr<void> (*ShareRecordFor())(const void*) {
        if constexpr (detail::IsSharedPtr<D>::value) {
            return [](const void* p) {
                return std::shared_ptr<void>(*static_cast<const D*>(p),
                                             static_cast<void*>(nullptr));
            };
        }
        return nullptr;
    }
    template <class D>
    static constexpr Ref<Object> (*AsRefFor())(const void*) {
        if constexpr (detail::IsRef<D>::value) {
            return [](const void* p) { return static_cast<const D*>(p)->AsObject(); };
        }
        return nullptr;
    }

    template <class D, class... A>
    void Emplace(A&&... args) {
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(_inline)) D(std::forward<A>(args)...);
        } else {
            _heap = new D(std::forward<A>(args)...);
        }
        _ops = OpsFor<D>();
    }

    void* Storage() { return _heap ? _heap : static_cast<void*>(_inline); }
    const void* Storage() const { return const_cast<Any*>(this)->Storage(); }

    const Ops* _ops = nullptr;
    void* _heap = nullptr;
    alignas(std::max_align_t) unsigned char _inline[kInline];
};

}  // namespace engine
