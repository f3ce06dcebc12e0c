// The members of AIObjectDetector<T>, for the source files that instantiate it.
#pragma once
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/layer_mask.h"
#include "foundation/relays/contact_relays.h"
#include "foundation/relays/engine_extensions.h"
#include "modules/ai/ai_detectors.h"

namespace ai_detail {

/// Hands the object's trigger entries and exits to its detector, held weakly.
template <class T>
struct DetectorTriggerRelay : TriggerListener {
    // Tested before each call, since the relay belongs to the callbacks component and may still be
    // called when the detector is gone.
    engine::Ref<AIObjectDetector<T>> owner;

    explicit DetectorTriggerRelay(engine::Ref<AIObjectDetector<T>> detector)
        : owner(std::move(detector)) {}
    void OnTriggerEnter(const engine::Ref<TriggerCallbacks>&,
                        const engine::Ref<engine::Collider>& collider) override {
        if (owner) owner->TriggerEntered(collider);
    }
    void OnTriggerExit(const engine::Ref<TriggerCallbacks>&,
                       const engine::Ref<engine::Collider>& collider) override {
        if (owner) owner->TriggerExited(collider);
    }
};

}  // namespace ai_detail

template <class T>
void AIObjectDetector<T>::Awake() {
    // Entries must arrive while the detector is switched off, because TriggerEntered is what
    // switches it on.
    EngineExtensions::GetOrAddComponent<TriggerCallbacks>(GetGameObject())->listener =
        std::make_shared<ai_detail::DetectorTriggerRelay<T>>(
            engine::Ref<AIObjectDetector<T>>(this));
}

template <class T>
engine::Vector3 AIObjectDetector<T>::Origin() const {
    return ai ? ai->GetTransform()->Position() : GetTransform()->Position();
}

template <class T>
engine::Vector3 AIObjectDetector<T>::WorldTarget() const {
    return _choosenObject.transform ? _choosenObject.transform->Position() : Origin();
}

template <class T>
engine::Ref<engine::Animator> AIObjectDetector<T>::GetAnimator() const {
    return ai ? ai->animator : engine::Ref<engine::Animator>();
}

template <class T>
void AIObjectDetector<T>::OnAIEnable(bool enabled) {
    // Switching off clears the list too, so the next FixedUpdate finds it empty, writes a count of
    // 0 and disables the component.
    _objects.clear();
    _choosenObject = {};
    // Resetting the time and the flag lets the next update run without regard to the one before
    // the switch.
    _lastUpdateTime = 0.0f;
    _updated = false;
    if (!enabled) return;
    // What is inside the trigger already would send no new entry: switching the trigger off and
    // on makes the engine report it afresh at the next physics step.
    for (const auto& trigger : GetComponents<engine::Collider>()) {
        // Colliders that were disabled beforehand are left alone, otherwise the toggle would
        // switch them on.
        if (!trigger->IsTrigger() || !trigger->Enabled()) continue;
        trigger->SetEnabled(false);
        trigger->SetEnabled(true);
    }
}

template <class T>
typename AIObjectDetector<T>::Entry* AIObjectDetector<T>::Find(const engine::Transform* transform) {
    // A linear search; the pointer it returns is valid only until _objects next grows or shrinks.
    for (Entry& entry : _objects)
        if (entry.transform.Raw() == transform) return &entry;
    return nullptr;
}

template <class T>
void AIObjectDetector<T>::TriggerEntered(const engine::Ref<engine::Collider>& other) {
    // Other triggers are ignored, so only solid colliders are remembered.
    if (!other || other->IsTrigger()) return;
    const engine::Ref<engine::GameObject> object = other->GetGameObject();
    if (!engine::LayerMask::Contains(layerMask, object->Layer())) return;
    const engine::Ref<engine::Transform> transform = other->GetTransform();
    // Entries are keyed by transform: a second collider on the same object adds nothing, and the
    // first one stays in the entry.
    if (Find(transform.Get())) return;
    if (!targetTag.empty() && !object->CompareTag(targetTag)) return;
    T value{};
    if (!TryGetObject(other, value)) return;
    // The first entry switches the component on so that FixedUpdate starts running; it switches
    // itself off once the list is empty.
    if (_objects.empty()) SetEnabledSelf(true);
    _objects.push_back({transform, {other, value}});
}

template <class T>
void AIObjectDetector<T>::TriggerExited(const engine::Ref<engine::Collider>& other) {
    if (!other) return;
    const engine::Transform* transform = other->GetTransform().Raw();
    // Neither layer nor tag is tested here, so an object that changed them while inside is still
    // forgotten when it leaves.
    std::erase_if(_objects, [transform](const Entry& e) { return e.transform.Raw() == transform; });
}

template <class T>
void AIObjectDetector<T>::FixedUpdate() {
    // The zero has to be written here, because this path returns before UpdateObjects, which
    // writes the count otherwise.
    if (_objects.empty()) {
        SetEnabledSelf(false);
        if (const auto animator = GetAnimator()) animator->SetInteger(countParameter, 0);
        return;
    }
    // With a last update at 1.0 and a cooldown of 0.2, the next one comes at the first physics
    // step at or after 1.2.
    if (engine::Time::FixedTime() >= _lastUpdateTime + updateCooldown) UpdateObjects();
}

template <class T>
void AIObjectDetector<T>::UpdateObjects() {
    const float now = engine::Time::FixedTime();
    // Exact comparison works because the fixed time is stored unchanged from the same clock. The
    // _updated flag lets the first update through even at time 0, which equals the initial
    // _lastUpdateTime.
    if (_updated && _lastUpdateTime == now) return;
    _updated = true;
    _lastUpdateTime = now;
    _choosenObject = {};
    const engine::Vector3 origin = Origin();
    float best = 0.0f;
    int32_t count = 0;
    // The index advances only when an entry stays, since erasing moves the next entry into the
    // current place.
    for (size_t i = 0; i < _objects.size();) {
        Entry& entry = _objects[i];
        // Entries whose transform or collider is gone, or whose object is inactive, are dropped
        // whatever removeInvalidsImmediately says.
        const bool gone = !entry.transform || !entry.pair.collider ||
                          !entry.pair.collider->GetGameObject()->ActiveInHierarchy();
        if (gone) {
            _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!IsValid(entry.pair.value)) {
            if (removeInvalidsImmediately) {
                _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Kept but not counted: the entry can become valid again at a later update without a
            // new trigger entry.
            ++i;
            continue;
        }
        ++count;
        const float distance = (entry.transform->Position() - origin).SqrMagnitude();
        // The first valid entry is taken whatever its distance, as best means nothing until then.
        // Squared distances order the same way as real ones (9 < 16 for 3 and 4), and on a tie the
        // earlier entry wins.
        if (!_choosenObject.transform || distance < best) {
            best = distance;
            // Stored as a copy, so later erasures from the list cannot leave the choice dangling.
            _choosenObject = entry;
        }
        ++i;
    }
    if (const auto animator = GetAnimator()) animator->SetInteger(countParameter, count);
}

template <class T>
engine::Ref<engine::Transform> AIObjectDetector<T>::ChooseTarget(T& value) {
    // This skips the cooldown but not the once-per-physics-time limit inside UpdateObjects.
    if (!_choosenObject.transform || !IsValid(_choosenObject.pair.value)) UpdateObjects();
    // Without a choice the caller's value is overwritten with a default one, so no old value
    // survives.
    value = _choosenObject.transform ? _choosenObject.pair.value : T{};
    return _choosenObject.transform;
}
