// Engine objects and the checked handles that refer to them.
//
// Every engine object (scene object, component, asset) derives Object and is referred to by a
// Ref<T>. A Ref never keeps its object alive and never dangles: once the object is destroyed it
// reads as none, and using it throws NullReferenceException.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/errors.h"

namespace engine {

class Object;

template <class T>
class Ref;

namespace detail {
[[noreturn]] void ThrowMissingObject();
}

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int32_t GetInstanceID() const { return _instanceId; }
    virtual const std::string& Name() const { return _name; }
    virtual void SetName(const std::string& name) { _name = name; }
    /// True once Destroy has taken effect (or DestroyImmediate ran).
    bool IsDestroyed() const { return _destroyed; }
    /// True when a Destroy is queued for the end of the frame.
    bool IsDestroyPending() const { return _destroyPending; }
    /// True from a Destroy without delay until it takes effect at the end of the frame: the
    /// object still exists, but child look-ups (Transform::ChildCount, GetChild, Find) no longer
    /// find it, so that what replaces it in the same frame is not mistaken for it.
    bool IsDoomed() const { return _doomed && !_destroyed; }
    /// Whether some object was doomed since the last end-of-frame destruction.
    static bool AnyDoomed();

    /// Makes a T owned by the engine; it lives until it is destroyed or the engine is reset.
    template <class T, class... A>
    static Ref<T> Create(A&&... args);

    /// Destroys `object` at the end of the current frame, or after `delay` seconds of game time.
    static void Destroy(const Ref<Object>& object, float delay = 0.0f);
    /// Destroys `object` now.
    static void DestroyImmediate(const Ref<Object>& object);
    /// Keeps a root scene object (and its hierarchy) alive across scene loads.
    static void DontDestroyOnLoad(const Ref<Object>& object);

    /// Carries out every queued destruction whose time has come (`now` in game seconds).
    static void ProcessPendingDestroys(double now);
    /// Destroys every engine object and forgets queued destructions (engine shutdown, tests).
    static void DestroyAll();
    /// Number of live engine objects made by Create.
    static size_t LiveCount();

    /// Every live object of type T made by Create, in creation order, except those in no scene.
    template <class T>
    static std::vector<Ref<T>> FindObjectsOfType();

    virtual std::string ToString() const { return _name; }

    /// True for a scene object, or a component of one, whose root belongs to no scene (see
    /// GameObject::CreateOutsideScenes); look-ups skip these.
    virtual bool InNoScene() const { return false; }

protected:
    /// Called once when the object is destroyed, before it reads as none. Subclasses release
    /// what they own here (a scene object destroys its components and children).
    virtual void OnObjectDestroy() {}

private:
    template <class U>
    friend class Ref;
    static void Register(const std::shared_ptr<Object>& object);
    static std::vector<std::shared_ptr<Object>> LiveObjects();
    void DestroyNow();

    int32_t _instanceId;
    bool _destroyed = false;
    bool _destroyPending = false;
    bool _doomed = false;
    bool _registered = false;
    size_t _tableIndex = 0;
    std::string _name;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    /// A handle to an object owned elsewhere by shared ownership.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    explicit Ref(const std::shared_ptr<U>& object)
        : _ptr(object.get()), _obj(object.get()), _life(object) {}
    /// A handle to `object`, which must be owned by a shared pointer (or be null).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> &&
                                                std::is_base_of_v<Object, U>>>
    explicit Ref(U* object) {
        if (object) {
            _ptr = object;
            _obj = object;
            _life = static_cast<Object*>(object)->weak_from_this();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : _ptr(other._ptr), _obj(other._obj), _life(other._life) {}

    /// True while the object exists and has not been destroyed.
    bool IsAlive() const { return _obj && !_life.expired() && !_obj->IsDestroyed(); }
    explicit operator bool() const { return IsAlive(); }

    /// The object, or null when it is none or destroyed.
    T* Get() const { return IsAlive() ? _ptr : nullptr; }
    T* operator->() const {
        if (!IsAlive()) detail::ThrowMissingObject();
        return _ptr;
    }
    T& operator*() const { return *operator->(); }

    /// The referred object whatever its state (identity and hashing only).
    T* Raw() const { return _ptr; }
    Object* RawObject() const { return _obj; }
    /// The same handle seen as the object base (also from an interface handle).
    Ref<Object> AsObject() const {
        Ref<Object> out;
        out._ptr = _obj;
        out._obj = _obj;
        out._life = _life;
        return out;
    }

    /// The object as U (a class or an interface) when it is one, else none.
    template <class U>
    Ref<U> As() const {
        Ref<U> out;
        if (!IsAlive()) return out;
        if (U* u = dynamic_cast<U*>(_obj)) {
            out._ptr = u;
            out._obj = _obj;
            out._life = _life;
        }
        return out;
    }
    template <class U>
    bool Is() const {
        return IsAlive() && dynamic_cast<U*>(_obj) != nullptr;
    }

    /// Equality as the engine defines it: a destroyed object equals none.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        const bool a = IsAlive(), b = other.IsAlive();
        if (!a || !b) return a == b;
        return _obj == other.RawObject();
    }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }

private:
    template <class U>
    friend class Ref;
    friend class Object;
    T* _ptr = nullptr;
    Object* _obj = nullptr;
    std::weak_ptr<Object> _life;
};

/// A handle to `object` (an engine object, possibly seen through an interface it implements).
template <class T>
Ref<T> RefTo(T* object) {
    Ref<T> out;
    if (!object) return out;
    Object* base = dynamic_cast<Object*>(object);
    if (!base) return out;
    return Ref<Object>(base).template As<T>();
}

template <class T, class... A>
Ref<T> Object::Create(A&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    auto object = std::make_shared<T>(std::forward<A>(args)...);
    Register(object);
    return Ref<T>(object);
}

template <class T>
std::vector<Ref<T>> Object::FindObjectsOfType() {
    std::vector<Ref<T>> out;
    for (const auto& object : LiveObjects()) {
        if (auto* t = dynamic_cast<T*>(object.get())) {
            if (!t->IsDestroyed() && !t->InNoScene()) out.push_back(Ref<T>(t));
        }
    }
    return out;
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& ref) const noexcept {
        return std::hash<const void*>()(static_cast<const void*>(ref.RawObject()));
    }
};
