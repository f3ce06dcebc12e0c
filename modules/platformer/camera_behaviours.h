// Small behaviours of camera rigs and scene set-up: a field-of-view fit of a perspective camera
// to the screen's aspect, and an object that switches itself off when it is created.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"

/// Sets a perspective camera's vertical field of view after each frame's updates so that the
/// reference view fits the screen as the mode says.
class CameraFovManager : public engine::Behaviour {
public:
    /// MatchWidthOrHeight blends by widthHeightRate (0 keeps the reference width, 1 the
    /// height); FinInside keeps the whole reference view on screen; FitOutside fills the screen
    /// with it.
    enum class Mode : int32_t { MatchWidthOrHeight = 0, FinInside = 1, FitOutside = 2 };

    engine::Ref<engine::Camera> camera;
    /// The reference horizontal and vertical fields of view, in degrees.
    engine::Vector2 referenceFovs{60.0f, 60.0f};
    Mode mode = Mode::MatchWidthOrHeight;
    float widthHeightRate = 0.0f;

    void LateUpdate() override;
    /// The vertical field of view (degrees) for a screen `width` x `height`.
    float FieldOfViewFor(float width, float height) const;

    REFLECT_DERIVED(CameraFovManager, engine::Behaviour, camera, referenceFovs, mode,
                    widthHeightRate)
    REFLECT_MEMBER_ENUM(Mode, MatchWidthOrHeight, FinInside, FitOutside)
};

/// Deactivates its object when it is created.
class DeactivateOnAwake : public engine::Behaviour {
public:
    void Awake() override;

    REFLECT_DERIVED(DeactivateOnAwake, engine::Behaviour)
};
