// TriggerUnitExtension: the base of behaviours through which a character acts on a unit by
// standing in a trigger: it keeps the set of tagged trigger colliders inside and tells its
// subclass of each arrival and departure. A collider disabled inside leaves at the next contact
// end on the zone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "idle/units/unit_spawner_component.h"

class TriggerUnitExtension : public engine::Behaviour {
public:
    /// The component that is the unit (an IUnit).
    engine::Ref<engine::Component> contextOwner;

    IUnit* Unit() const { return _unitObject ? _unit : nullptr; }
    int32_t ColliderCount() const { return static_cast<int32_t>(_colliders.size()); }
    /// The colliders inside, in the order they entered.
    const std::vector<engine::Ref<engine::Collider>>& GetTriggerEnumerator() const {
        return _colliders;
    }

    void Start() override;
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

protected:
    /// The tag of the colliders that count.
    virtual const std::string& TriggerTag() const = 0;
    virtual void Initialize(IUnit* unit) {}
    virtual void TriggerEntered(const engine::Ref<engine::Collider>& c, int32_t count) {}
    virtual void TriggerExited(const engine::Ref<engine::Collider>& c, int32_t count) {}

private:
    std::vector<engine::Ref<engine::Collider>> _colliders;
    IUnit* _unit = nullptr;
    engine::Ref<engine::Object> _unitObject;

    REFLECT_DERIVED(TriggerUnitExtension, engine::Behaviour, contextOwner)
};
