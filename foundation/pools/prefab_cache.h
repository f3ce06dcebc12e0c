// PrefabCache<T>: per template, a stack of spare instances of component type T, with optional
// activation on Pop and deactivation on Push, and an optional map from instance to template.
// CacheBehaviour holds one shared cache of components.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

template <class T>
class PrefabCache {
public:
    /// A minimal growable array of instances.
    class ExposedList {
    public:
        engine::Array<engine::Ref<T>> array;
        int32_t count = 0;

        /// An empty list with room for `capacity` instances.
        static ExposedList NewWithCapacity(int32_t capacity) {
            ExposedList list;
            list.array = engine::Array<engine::Ref<T>>(capacity);
            return list;
        }
        void Add(const engine::Ref<T>& t) {
            EnsureCapacity(count + 1);
            array[count++] = t;
        }
        /// The last instance; the count drops, the slot is not cleared. A range error when empty.
        engine::Ref<T> RemoveLast() {
            const engine::Ref<T> last = array[count - 1];
            --count;
            return last;
        }
        /// A new array of `capacity` slots receiving the first count instances.
        void SetCapacity(int32_t capacity) {
            engine::Array<engine::Ref<T>> next(capacity);
            for (int32_t i = 0; i < count; ++i) next[i] = array[i];
            array = std::move(next);
        }
        /// Grows to the larger of `needed` and twice the length (4 from an empty array).
        void EnsureCapacity(int32_t needed) {
            const int32_t length = array.LengthOrZero();
            if (needed <= length) return;
            const int32_t doubled = length == 0 ? 4 : 2 * length;
            SetCapacity(needed > doubled ? needed : doubled);
        }
    };

    PrefabCache(bool activateDeactivate, bool keepInstanceReferences)
        : _deactivate(activateDeactivate), _keepInstanceReferences(keepInstanceReferences) {
        if (keepInstanceReferences) _activeReferences = std::make_unique<References>();
    }

    /// A spare instance of `reference` (the last one pushed that still exists), re-parented
    /// under `parent` keeping its local pose, or a new one made under `parent`; activated when
    /// the cache activates, and recorded when it keeps references.
    engine::Ref<T> Pop(const engine::Ref<T>& reference,
                       const engine::Ref<engine::Transform>& parent) {
        ExposedList& list = ListOf(reference);
        engine::Ref<T> instance;
        while (list.count > 0 && !instance) {
            instance = list.RemoveLast();
            if (instance &&
                (instance->IsDestroyPending() || instance->GetGameObject()->IsDestroyPending()))
                instance = nullptr;
        }
        if (!instance) {
            instance = engine::Instantiate(reference, parent, false);
            Prepare(reference, instance);
        } else {
            Prepare(reference, instance);
            instance->GetTransform()->SetParent(parent, false);
        }
        return instance;
    }

    /// Takes `instance` back as a spare of `reference` (deactivated when the cache deactivates);
    /// it stays where it is in the hierarchy.
    void Push(const engine::Ref<T>& reference, const engine::Ref<T>& instance) {
        if (_deactivate) instance->GetGameObject()->SetActive(false);
        if (_keepInstanceReferences)
            _activeReferences->erase(instance.RawObject()->GetInstanceID());
        ListOf(reference).Add(instance);
    }

    /// Takes `instance` back as a spare of the template it was popped from. Only when keeping
    /// references ("This function works only if keepInstanceReferences property true."); an
    /// instance the cache did not hand out is "Reference of specified instance cannot be found.".
    void Push(const engine::Ref<T>& instance) {
        if (!_keepInstanceReferences)
            throw engine::InvalidOperationException(
                "This function works only if keepInstanceReferences property true.");
        auto it = instance.RawObject()
                      ? _activeReferences->find(instance.RawObject()->GetInstanceID())
                      : _activeReferences->end();
        if (it == _activeReferences->end())
            throw engine::InvalidOperationException(
                "Reference of specified instance cannot be found.");
        const engine::Ref<T> reference = it->second;
        Push(reference, instance);
    }

    /// The spare instances kept for `reference` (0 for an unknown template).
    int32_t SpareCount(const engine::Ref<T>& reference) const {
        auto it = reference.RawObject() ? _cache.find(reference.RawObject()->GetInstanceID())
                                        : _cache.end();
        return it == _cache.end() ? 0 : it->second.count;
    }

private:
    // Templates and instances by instance id, which is never reused.
    using Data = std::unordered_map<int32_t, ExposedList>;
    using References = std::unordered_map<int32_t, engine::Ref<T>>;

    ExposedList& ListOf(const engine::Ref<T>& reference) {
        auto [it, made] = _cache.try_emplace(reference->GetInstanceID());
        if (made) it->second = ExposedList::NewWithCapacity(4);
        return it->second;
    }
    void Prepare(const engine::Ref<T>& reference, const engine::Ref<T>& instance) {
        if (_deactivate) instance->GetGameObject()->SetActive(true);
        if (_keepInstanceReferences) (*_activeReferences)[instance->GetInstanceID()] = reference;
    }

    Data _cache;
    bool _deactivate;
    bool _keepInstanceReferences;
    std::unique_ptr<References> _activeReferences;
};

/// A behaviour exposing one shared cache of components.
class CacheBehaviour : public engine::Behaviour {
public:
    std::shared_ptr<PrefabCache<engine::Component>> cache;

    /// A new cache that activates and deactivates and keeps instance references.
    void Initialize() { cache = std::make_shared<PrefabCache<engine::Component>>(true, true); }

    REFLECT_DERIVED(CacheBehaviour, engine::Behaviour)
};
