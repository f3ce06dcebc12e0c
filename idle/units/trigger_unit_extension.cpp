/*
 * Keeps a list of the matching colliders inside the trigger and reports changes through the
 * virtual hooks. Start resolves the unit and passes it to Initialize, which gets null when
 * contextOwner is not an IUnit.
 */
#include "idle/units/trigger_unit_extension.h"

#include <algorithm>

#include "engine/core/game_object.h"

REFLECT_DEFINE(TriggerUnitExtension)

void TriggerUnitExtension::Start() {
    const engine::Ref<IUnit> unit = contextOwner.As<IUnit>();
    _unit = unit.Get();
    // Kept beside the raw pointer so that Unit() can test the object before handing out _unit.
    _unitObject = unit.AsObject();
    Initialize(_unit);
}

void TriggerUnitExtension::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (!other || !other->IsTrigger() || !other->GetGameObject()->CompareTag(TriggerTag())) return;
    for (const auto& c : _colliders)
        if (c.RawObject() == other.RawObject()) return;
    // The list changes before the hook runs, so the first arrival reports a count of 1 and the
    // last departure 0.
    _colliders.push_back(other);
    TriggerEntered(other, ColliderCount());
}

void TriggerUnitExtension::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    for (size_t i = 0; i < _colliders.size(); ++i) {
        if (_colliders[i].RawObject() != other.RawObject()) continue;
        _colliders.erase(_colliders.begin() + static_cast<std::ptrdiff_t>(i));
        TriggerExited(other, ColliderCount());
        break;
    }
    for (size_t i = 0; i < _colliders.size();) {
        // This copy keeps the handle usable for TriggerExited after its list entry is erased.
        const engine::Ref<engine::Collider> c = _colliders[i];
        if (c && c->Enabled() && c->GetGameObject()->ActiveInHierarchy()) {
            ++i;
            continue;
        }
        _colliders.erase(_colliders.begin() + static_cast<std::ptrdiff_t>(i));
        TriggerExited(c, ColliderCount());
    }
}
