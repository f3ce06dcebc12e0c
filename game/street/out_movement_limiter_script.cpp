/*
 * Fades a street boundary's renderers in when a character enters its trigger, and out when that
 * character leaves. The trigger callbacks keep the touching character in `_character` and call
 * Fade, which hands FadeStep and FadeEnd to a timed routine of the level player kept by Start.
 * SetAlpha records what it writes in `_currentAlpha`, the value from which the next fade takes its
 * start.
 */
#include "game/street/out_movement_limiter_script.h"

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "game/player/character_controller.h"

REFLECT_DEFINE(OutMovementLimiterScript)
REFLECT_DEFINE(OutTerasScript)

void OutMovementLimiterScript::Awake() {
    ShowVisuals(false);
    SetAlpha(0.0f);
}

void OutMovementLimiterScript::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
}

void OutMovementLimiterScript::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    // One character is followed at a time: a second one entering is ignored until the first
    // leaves.
    if (_character) return;
    engine::Ref<CharacterController> character;
    if (!CharacterController::TryGet(other, character)) return;
    _character = character;
    Fade(true);
}

void OutMovementLimiterScript::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    if (!_character || !_character->Owns(other)) return;
    _character = nullptr;
    Fade(false);
}

void OutMovementLimiterScript::Fade(bool opaque) {
    _opaque = opaque;
    _routine.Stop();
    // Must be read before SetAlpha(0) below, which overwrites `_currentAlpha`.
    _startAlpha = _currentAlpha;
    SetAlpha(0.0f);
    ShowVisuals(true);
    if (!_player) {
        FadeStep(1.0f, {});
        FadeEnd(true, {});
        return;
    }
    const engine::Ref<OutMovementLimiterScript> self(this);
    _routine = _player->RoutineManager().DoRoutine(
        [self](float progress, const engine::Any& data) {
            if (self) self->FadeStep(progress, data);
        },
        fadeTime,
        [self](bool complete, engine::Any data) {
            if (self) self->FadeEnd(complete, std::move(data));
        });
}

void OutMovementLimiterScript::FadeStep(float progress, const engine::Any&) {
    // A fade-in begun at alpha 0.4 gives 0.4 + (1 - 0.4) * 0.5 = 0.7 at half progress.
    const float target = _opaque ? 1.0f : 0.0f;
    SetAlpha(_startAlpha + (target - _startAlpha) * progress);
}

void OutMovementLimiterScript::FadeEnd(bool complete, engine::Any) {
    // An end with `complete` false leaves the visuals shown.
    if (complete && !_opaque) ShowVisuals(false);
}

void OutMovementLimiterScript::SetAlpha(float alpha) {
    // The array is null by default, which counts here as length zero.
    for (int32_t i = 0; i < limiterMeshRenderer.LengthOrZero(); ++i) {
        const engine::Ref<engine::Renderer>& renderer = limiterMeshRenderer[i];
        const engine::Ref<engine::Material> material = renderer ? renderer->Material() : nullptr;
        if (!material) continue;
        engine::Color color = material->Color();
        color.a = alpha;
        material->SetColor(color);
    }
    _currentAlpha = alpha;
}

void OutMovementLimiterScript::ShowVisuals(bool shown) {
    for (int32_t i = 0; i < limiterMeshRenderer.LengthOrZero(); ++i) {
        const engine::Ref<engine::Renderer>& renderer = limiterMeshRenderer[i];
        if (!renderer) continue;
        // A renderer on the boundary's own object is switched alone, so that its trigger stays.
        if (renderer->GetGameObject() == GetGameObject())
            renderer->SetEnabled(shown);
        else
            renderer->GetGameObject()->SetActive(shown);
    }
}
