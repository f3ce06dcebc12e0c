// What can be hit in the war module: the hit record, the interface of anything that takes hits,
// and distances between two such things measured between their colliders.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"

namespace War {

/// One hit.
struct DamageData {
    float damage = 0.0f;
    bool forced = false;

    REFLECT_STRUCT(War::DamageData, damage, forced)
};

}  // namespace War

/// Anything a unit can hit.
class IDamagable {
public:
    virtual ~IDamagable() = default;
    /// The 3D collider that stands for it.
    virtual engine::Ref<engine::Collider> Collider() const = 0;
    virtual int32_t Team() const = 0;
    virtual bool IsAlive() const = 0;
    /// False, with no effect, when it is dead already.
    virtual bool TakeDamage(const War::DamageData& damage) = 0;
};

struct DamagableExtensions {
    /// The position of the object of d's collider.
    static engine::Vector3 GetPosition(const IDamagable& d);
    /// The squared gap between the two colliders: 0 when they touch, whatever their centres.
    static float GetDistanceSquared(const IDamagable& a, const IDamagable& b);
};
