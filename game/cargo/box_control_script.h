// BoxControlScript: a cargo box. It is carried in item stacks (its Item), settles quickly once
// it lands in a box area, is held still while carried, thrown with an initial velocity and
// opened with its animation.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/cargo_type.h"
#include "idle/items/item.h"

class BoxControlScript : public engine::Behaviour {
public:
    /// The layer of boxes lying in an area.
    static constexpr const char* c_layerName = "CargoBox";
    /// Drag of a box in an area, and in flight.
    static constexpr float kSettledDrag = 10.0f;
    static constexpr float kFlyingDrag = 1.0f;

    /// The stack item of this box.
    engine::Ref<Item> item;
    engine::Ref<engine::Animator> animator;
    int32_t openAnim = 0;
    int32_t closePoseAnim = 0;

    CargoType Type() const { return _type; }
    void SetType(CargoType type) { _type = type; }
    const engine::Ref<engine::Rigidbody>& Body() const { return _rb; }

    /// Plays the opening animation from its start.
    void Open();
    /// Closed pose at once; held by the carrier: kinematic, collider off.
    void OnStartCarry();
    /// Released: drag 1, dynamic, collider on, then `initialForce` as a change of velocity.
    void OnRelease(const engine::Vector3& initialForce);
    /// Normalised time of the active state of animator layer 0 (0 without an animator).
    float CurrentAnimationProgress() const;

    void Awake() override;
    /// Touching an area (or a box lying in one) moves the box to the box layer and settles it.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

private:
    void Settle();

    int32_t _cargoMask = -1;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<engine::Collider> _collider;
    CargoType _type = CargoType::Normal;

    REFLECT_DERIVED(BoxControlScript, engine::Behaviour, item, animator, openAnim, closePoseAnim)
};
