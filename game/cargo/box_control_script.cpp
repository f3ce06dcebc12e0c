/*
 * Switches a cargo box between carried, flying and settled by changing its body, collider, drag
 * and layer. Awake must have fetched the components first; missing ones are skipped.
 */
#include "game/cargo/box_control_script.h"

#include "engine/core/game_object.h"
#include "engine/physics/layer_mask.h"
#include "foundation/relays/animation_extensions.h"
#include "game/cargo/box_drop_zone.h"

REFLECT_DEFINE(BoxControlScript)

void BoxControlScript::Awake() {
    _cargoMask = engine::LayerMask::NameToLayer(c_layerName);
    _rb = GetComponent<engine::Rigidbody>();
    _collider = GetComponent<engine::Collider>();
}

void BoxControlScript::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (!other) return;
    const engine::Ref<engine::GameObject> go = other->GetGameObject();
    // A settled box takes the box layer, so a box landing on it settles too, without touching the
    // zone itself.
    if (go->CompareTag(BoxDropZone::c_tag) || (_cargoMask >= 0 && go->Layer() == _cargoMask))
        Settle();
}

void BoxControlScript::Settle() {
    if (_cargoMask >= 0) GetGameObject()->SetLayer(_cargoMask);
    if (_rb) _rb->SetDrag(kSettledDrag);
}

void BoxControlScript::Open() {
    if (animator) animator->Play(openAnim, 0, 0.0f);
}

void BoxControlScript::OnStartCarry() {
    if (animator) {
        animator->Play(closePoseAnim, 0, 0.0f);
        // A zero-length update applies the closed pose now instead of at the next animation step.
        animator->Update(0.0f);
    }
    if (_rb) _rb->SetIsKinematic(true);
    if (_collider) _collider->SetEnabled(false);
}

void BoxControlScript::OnRelease(const engine::Vector3& initialForce) {
    if (_rb) {
        _rb->SetDrag(kFlyingDrag);
        // The body must be dynamic before AddForce, since forces do not move a kinematic one.
        // VelocityChange ignores mass.
        _rb->SetIsKinematic(false);
    }
    if (_collider) _collider->SetEnabled(true);
    if (_rb) _rb->AddForce(initialForce, engine::ForceMode::VelocityChange);
}

float BoxControlScript::CurrentAnimationProgress() const {
    if (!animator) return 0.0f;
    return AnimationExtensions::GetActiveStateInfo(animator, 0).NormalizedTime();
}
