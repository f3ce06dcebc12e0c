// Surface properties of 3D colliders: friction and bounciness, and how two surfaces combine
// them. A collider without a material uses the defaults below.
#pragma once
#include <algorithm>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

namespace engine {

/// How the values of two touching surfaces combine; when the two differ, the later one in
/// this list wins.
enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };
REFLECT_ENUM(PhysicsMaterialCombine, Average, Minimum, Multiply, Maximum)

class PhysicsMaterial : public Object {
public:
    PhysicsMaterial() = default;

    /// Friction while sliding, 0 or more (negative values read as 0).
    float DynamicFriction() const { return _dynamicFriction; }
    void SetDynamicFriction(float value) { _dynamicFriction = std::max(0.0f, value); }
    /// Friction at rest, 0 or more; kept for the record, sliding friction governs contacts.
    float StaticFriction() const { return _staticFriction; }
    void SetStaticFriction(float value) { _staticFriction = std::max(0.0f, value); }
    /// Share of the approach speed kept after a bounce, within [0, 1].
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float value) { _bounciness = std::clamp(value, 0.0f, 1.0f); }
    PhysicsMaterialCombine FrictionCombine() const { return _frictionCombine; }
    void SetFrictionCombine(PhysicsMaterialCombine combine) { _frictionCombine = combine; }
    PhysicsMaterialCombine BounceCombine() const { return _bounceCombine; }
    void SetBounceCombine(PhysicsMaterialCombine combine) { _bounceCombine = combine; }

    /// After the stored fields were read or copied: brings them within the setters' ranges.
    void OnAfterDeserialize() {
        SetDynamicFriction(_dynamicFriction);
        SetStaticFriction(_staticFriction);
        SetBounciness(_bounciness);
    }

private:
    float _dynamicFriction = 0.6f;
    float _staticFriction = 0.6f;
    float _bounciness = 0.0f;
    PhysicsMaterialCombine _frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine _bounceCombine = PhysicsMaterialCombine::Average;

    REFLECT_DERIVED(PhysicsMaterial, Object, SERIALIZED(_dynamicFriction),
                    SERIALIZED(_staticFriction), SERIALIZED(_bounciness),
                    SERIALIZED(_frictionCombine), SERIALIZED(_bounceCombine))
};

}  // namespace engine
