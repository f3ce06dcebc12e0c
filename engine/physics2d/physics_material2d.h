// Surface properties of 2D colliders. A collider without a material uses the defaults below.
#pragma once
#include <algorithm>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

namespace engine {

class PhysicsMaterial2D : public Object {
public:
    /// 0 or more (negative values read as 0); touching surfaces combine by the geometric mean.
    float Friction() const { return _friction; }
    void SetFriction(float friction) { _friction = std::max(0.0f, friction); }
    /// Within [0, 1]; touching surfaces take the larger.
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness) { _bounciness = std::clamp(bounciness, 0.0f, 1.0f); }

    /// After the stored fields were read or copied: brings them within the setters' ranges.
    void OnAfterDeserialize() {
        SetFriction(_friction);
        SetBounciness(_bounciness);
    }

private:
    float _friction = 0.4f;
    float _bounciness = 0.0f;

    REFLECT_DERIVED(PhysicsMaterial2D, Object, SERIALIZED(_friction), SERIALIZED(_bounciness))
};

}  // namespace engine
