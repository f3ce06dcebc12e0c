// Street boundaries. OutMovementLimiterScript shows a boundary's visuals while the player
// character touches it: they fade in from transparent over `fadeTime`, and fade out and hide once
// the character leaves. OutTerasScript marks a terrace of the street by its collider.
#pragma once
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/renderer.h"
#include "foundation/timing/routine_manager.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level_player.h"

class CharacterController;

class OutMovementLimiterScript : public engine::Behaviour, public IComponentExtension {
public:
    /// The renderers of the boundary's visuals.
    engine::Array<engine::Ref<engine::Renderer>> limiterMeshRenderer = nullptr;
    engine::Ref<engine::Collider> boxCollider;
    /// Seconds of a fade.
    float fadeTime = 0.3f;

    /// The alpha written last.
    float CurrentAlpha() const { return _currentAlpha; }
    /// The character touching the boundary; none when none does.
    const engine::Ref<CharacterController>& Touching() const { return _character; }

    /// Hides the visuals at alpha 0.
    void Awake() override;
    /// Keeps the level player, whose frame time runs the fades.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

    /// Fades the visuals in (`opaque`) or out from transparent, showing them meanwhile; a
    /// finished fade-out hides them. Without a level player the fade ends at once.
    void Fade(bool opaque);
    /// Writes `alpha` into the colour of every renderer's material, keeping its red, green and
    /// blue.
    void SetAlpha(float alpha);

private:
    void FadeStep(float progress, const engine::Any& data);
    void FadeEnd(bool complete, engine::Any data);
    void ShowVisuals(bool shown);

    engine::Ref<CharacterController> _character;
    engine::Ref<LevelPlayer> _player;
    float _currentAlpha = 0.0f;
    RoutineManager::Routine _routine;
    float _startAlpha = 0.0f;
    bool _opaque = false;

    REFLECT_DERIVED(OutMovementLimiterScript, engine::Behaviour, limiterMeshRenderer, boxCollider,
                    fadeTime)
};

class OutTerasScript : public engine::Behaviour {
public:
    engine::Ref<engine::Collider> boxCollider;

    REFLECT_DERIVED(OutTerasScript, engine::Behaviour, boxCollider)
};
