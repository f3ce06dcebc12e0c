// TriggerTracker<T>: watches the trigger collider of its object and keeps, for each tagged trigger
// collider inside, the value its entry handler produced. A collider stops being tracked at its
// contact end, or, when it was disabled or deactivated inside (which ends no contact), at the
// next contact end on the zone. Users declare a subclass named Tracker per value type.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"

namespace trigger_tracker_detail {
template <class T>
struct IsHandle : std::false_type {};
template <class U>
struct IsHandle<engine::Ref<U>> : std::true_type {};
template <class U>
struct IsHandle<std::shared_ptr<U>> : std::true_type {};
}  // namespace trigger_tracker_detail

template <class T>
class TriggerTracker : public engine::Behaviour {
public:
    /// A tracked collider and its value.
    struct TriggerPair {
        T value{};
        engine::Ref<engine::Collider> trigger;
    };
    /// Answers whether to track `other`, writing its value.
    using TriggerEnterHandler =
        engine::Delegate<bool(const engine::Ref<engine::Collider>& other, T& value)>;
    using TriggerExitHandler = engine::Delegate<void(T value)>;

    /// Only trigger colliders whose object carries this tag are tracked.
    std::string triggerTag;
    TriggerEnterHandler triggerHandler;
    /// Called with the value of each collider that stops being tracked.
    TriggerExitHandler onTriggerExit;

    /// Adds a tracker of class `Tracker` to `object`, watching colliders tagged `tag`.
    template <class Tracker>
    static engine::Ref<Tracker> Add(const engine::Ref<engine::GameObject>& object,
                                    const std::string& tag, TriggerEnterHandler handler) {
        const engine::Ref<Tracker> tracker = object->AddComponent<Tracker>();
        tracker->triggerTag = tag;
        tracker->triggerHandler = std::move(handler);
        return tracker;
    }

    /// The tracked colliders, in the order they entered.
    int32_t Count() const { return static_cast<int32_t>(_colliders.size()); }
    const TriggerPair& At(int32_t index) const { return _colliders[index].pair; }

    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override {
        if (!other || !other->IsTrigger()) return;
        const engine::Ref<engine::GameObject> object = other->GetGameObject();
        if (!object->CompareTag(triggerTag) || Find(object) >= 0) return;
        T value{};
        if (!triggerHandler || !triggerHandler(other, value)) return;
        _colliders.push_back({object, TriggerPair{std::move(value), other}});
    }

    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override {
        if (other) {
            const int32_t index = Find(other->GetGameObject());
            if (index >= 0) Untrack(index);
        }
        Sweep();
    }

private:
    struct Entry {
        engine::Ref<engine::GameObject> object;
        TriggerPair pair;
    };

    int32_t Find(const engine::Ref<engine::GameObject>& object) const {
        for (size_t i = 0; i < _colliders.size(); ++i)
            if (_colliders[i].object.RawObject() == object.RawObject())
                return static_cast<int32_t>(i);
        return -1;
    }
    static bool Stale(const Entry& entry) {
        const engine::Ref<engine::Collider>& c = entry.pair.trigger;
        if (!c || !c->Enabled() || !c->GetGameObject()->ActiveInHierarchy()) return true;
        if constexpr (trigger_tracker_detail::IsHandle<T>::value) return !entry.pair.value;
        return false;
    }
    void Untrack(int32_t index) {
        T value = std::move(_colliders[index].pair.value);
        _colliders.erase(_colliders.begin() + index);
        if (onTriggerExit) onTriggerExit(std::move(value));
    }
    void Sweep() {
        for (int32_t i = 0; i < Count();) {
            if (Stale(_colliders[i])) {
                Untrack(i);
            } else {
                ++i;
            }
        }
    }

    std::vector<Entry> _colliders;

    REFLECT_DERIVED(TriggerTracker, engine::Behaviour)
};

REFLECT_DEFINE_TEMPLATE((class T), TriggerTracker<T>)
