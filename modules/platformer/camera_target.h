// An object-template extension that makes its object the target of the level's side camera
// when the component placing it starts.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"
#include "modules/platformer/camera2d.h"

class Side2DCameraTarget : public engine::Behaviour, public IComponentExtension {
public:
    /// The target's size as the camera's modifiers see it.
    engine::Vector2 size;
    /// Adds the level setup's default 2D record, when it has one, with priority -1.
    bool useSetupDefault = true;
    /// Puts the camera on the target at once.
    bool goTargetImmediate = true;

    /// Takes the level's camera (nothing happens without one), makes this object its target and
    /// its trigger body sit on the setup's camera layer.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    const engine::Ref<Platformer::Side2DCamera>& Camera() const { return _camera; }

    REFLECT_DERIVED(Side2DCameraTarget, engine::Behaviour, size, useSetupDefault, goTargetImmediate)

private:
    engine::Ref<Platformer::Side2DCamera> _camera;
};
