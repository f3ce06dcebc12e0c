/*
 * Turns key presses into staged animations and a take-and-drop sequence. Start finds the animation
 * module, and Update plays the bound animation or, for a taker entry with nothing carried, starts
 * TakeItem. That coroutine stores the object in _lastCarriedItem, and while it is set a taker
 * press clears the entry's isItemTaker flag. OnTriggerEnter reads the cleared flag on
 * _lastAnimationObject as permission to run DropItem, which empties _lastCarriedItem again.
 */
#include "debug/capture/animation_player_editor.h"

#include <vector>

#include "engine/assets/instantiate.h"
#include "engine/input/input.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "game/cargo/cargo_item.h"
#include "game/interactions/guest_interactions.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"

REFLECT_DEFINE(AnimationAndKeyInfo)
REFLECT_DEFINE(AnimationPlayerEditor)

namespace {

/// Turns `self` about the vertical axis towards `target`.
void CaptureFaceHorizontally(const engine::Ref<engine::Transform>& self,
                             const engine::Vector3& target) {
    engine::Vector3 towards = target - self->Position();
    towards.y = 0;
    // A target straight above or below leaves no horizontal direction to look along, so the
    // rotation is kept. The limit is on the squared length: 1e-6 means a distance of 0.001.
    if (towards.SqrMagnitude() > 1e-6f)
        self->SetRotation(engine::Quaternion::LookRotation(towards));
}

// Does nothing for a null object or one without a rigidbody, so DropItem can pass _lastCarriedItem
// unchecked.
void CaptureSetKinematic(const engine::Ref<engine::GameObject>& object, bool kinematic) {
    if (!object) return;
    if (const auto body = object->GetComponent<engine::Rigidbody>())
        body->SetIsKinematic(kinematic);
}

}  // namespace

void AnimationPlayerEditor::Start() {
    // If the expected component is not found, _animationModule stays null and Update ignores the
    // key bindings.
    if (isMainCharacter) {
        _characterController = GetComponent<CharacterController>();
        if (_characterController) _animationModule = _characterController->animationModule;
    } else if (const auto guest = GetComponent<GuestInteractions>()) {
        _animationModule = guest->animationModule;
    }
}

void AnimationPlayerEditor::Update() {
    if (!engine::Input::AnyKeyDown()) return;
    // Handled before the module check, so this key also works when no animation module was found.
    if (colliderAdderKey != 0 &&
        engine::Input::GetKeyDown(static_cast<engine::KeyCode>(colliderAdderKey)))
        AddCargoColliders();
    if (keyAnimationArray.IsNull() || !_animationModule) return;
    for (const auto& entry : keyAnimationArray) {
        if (!entry || !engine::Input::GetKeyDown(static_cast<engine::KeyCode>(entry->desiredKey)))
            continue;
        if (entry->isItemTaker) {
            if (!_lastCarriedItem) {
                // Remembered for OnTriggerEnter. If TakeItem finds nothing in reach,
                // _lastCarriedItem stays null and the next press simply tries again.
                _lastAnimationObject = entry;
                StartCoroutine(
                    TakeItem(entry->desiredAnimation, entry->cargoRes, entry->isMakingCargo));
            } else {
                entry->isItemTaker = false;  // armed: the next drop area takes the item
            }
            continue;
        }
        _animationModule->Play(entry->desiredAnimation, 0);
        if (!entry->isLoop) continue;
        // The first press of a looped entry switches the automatic animation off and marks it
        // pressed; the second switches it on again and clears the mark. The bound animation is
        // played on both presses.
        if (entry->IsPressed()) {
            _animationModule->SetAutoAnimationEnabled(true);
            entry->SetIsPressed(false);
            break;
        }
        _animationModule->SetAutoAnimationEnabled(false);
        entry->SetIsPressed(true);
    }
}

void AnimationPlayerEditor::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (!other || !other->CompareTag(DropAreaTag) || !_lastAnimationObject ||
        _lastAnimationObject->isItemTaker)
        return;
    // Read before the pointer is cleared below. Setting isItemTaker again makes the entry ready
    // for another take, and clearing the pointer stops a second area from starting another drop.
    const bool wrap = _lastAnimationObject->isMakingCargo;
    _lastAnimationObject->isItemTaker = true;
    _lastAnimationObject = nullptr;
    StartCoroutine(DropItem(other->GetTransform(), wrap));
}

void AnimationPlayerEditor::AddCargoColliders() {
    for (const auto& item : engine::Object::FindObjectsOfType<CargoItem>()) {
        const auto mesh = item->GetComponentInChildren<engine::MeshFilter>();
        // Skips meshes that already have a box collider, so pressing the key again adds no
        // duplicates.
        if (!mesh || mesh->GetComponent<engine::BoxCollider>()) continue;
        mesh->GetGameObject()->AddComponent<engine::BoxCollider>();
    }
}

bool AnimationPlayerEditor::WaitAnimationEnd() const {
    const auto animator = _animationModule ? _animationModule->animator : nullptr;
    // A missing module or animator counts as finished, so the coroutines waiting on this go on
    // instead of waiting forever.
    return !animator || animator->GetCurrentAnimatorStateInfo(0).NormalizedTime() >= 0.99f;
}

engine::Coroutine AnimationPlayerEditor::TakeItem(int32_t animation,
                                                  engine::Ref<engine::Transform> cargoRes,
                                                  bool wrap) {
    const auto self = GetTransform();
    engine::Ref<CargoItem> item;
    // Takes the first overlapping collider that belongs to a cargo item, which need not be the
    // nearest one.
    for (const auto& collider : engine::Physics::OverlapSphere(
             self->Position(), kTakeRadius, engine::LayerMask::GetMask({"Default"}))) {
        item = collider ? collider->GetComponentInParent<CargoItem>() : nullptr;
        if (item) break;
    }
    if (!item) co_return;
    _lastCarriedItem = item->GetGameObject();
    // Null on a guest, so the walking and carry mode steps are skipped there.
    const auto& chr = _characterController;
    if (chr) chr->StopWalking();
    CaptureFaceHorizontally(self, item->GetTransform()->Position());
    _animationModule->Play(animation, 0);
    if (chr && chr->carryManager) chr->carryManager->SetMode(*chr, true);
    co_yield engine::WaitForSeconds(0.3f);

    const auto carried = item->GetTransform();
    // Without a carry parent the item hangs on the character's own transform.
    const auto parent = chr && chr->carryManager && chr->carryManager->carryParent
                            ? chr->carryManager->carryParent
                            : self;
    carried->SetParent(parent, false);
    carried->SetLocalPosition(item->moveAmount);
    carried->SetLocalRotation(engine::Quaternion::Identity);
    // Scales relative to the item's present size: a sizeMultiplier of 2 gives 1.7 times that size.
    carried->SetLocalScale(carried->LocalScale() * (item->sizeMultiplier * 0.85f));
    co_yield engine::WaitUntil([this] { return WaitAnimationEnd(); });

    if (wrap && cargoRes) {
        // The original stays under the carry parent at zero size while the wrapped copy takes its
        // place. The copy is kinematic so that physics does not move it while it is carried, and
        // it becomes the object that DropItem will put down.
        carried->SetLocalScale(engine::Vector3::Zero);
        const auto wrapped = engine::Instantiate(cargoRes, carried->Parent(), false);
        wrapped->SetLocalPosition(engine::Vector3::Zero);
        wrapped->SetLocalRotation(engine::Quaternion::Identity);
        CaptureSetKinematic(wrapped->GetGameObject(), true);
        _lastCarriedItem = wrapped->GetGameObject();
    }
    _animationModule->SetAutoAnimationEnabled(true);
    if (chr) chr->StartWalking();
}

engine::Coroutine AnimationPlayerEditor::DropItem(engine::Ref<engine::Transform> area, bool wrap) {
    const auto& chr = _characterController;
    if (chr) chr->StopWalking();
    CaptureFaceHorizontally(GetTransform(), area->Position());
    if (chr && chr->carryManager && _animationModule)
        _animationModule->Play(chr->carryManager->dropAnim, 0);
    co_yield engine::WaitForSeconds(0.3f);

    // Checked after the wait, since the item or the area may have gone in the meantime.
    if (_lastCarriedItem && area) {
        const auto carried = _lastCarriedItem->GetTransform();
        carried->SetParent(area->Parent(), true);
        carried->SetPositionAndRotation(area->Position(), area->Rotation());
        // Replaces the scale that TakeItem set for carrying.
        carried->SetLocalScale(engine::Vector3::One);
    }
    if (chr && chr->carryManager) chr->carryManager->SetMode(*chr, false);
    // Has to come before the reference is cleared; it hands the wrapped copy back to physics.
    if (wrap) CaptureSetKinematic(_lastCarriedItem, false);
    _lastCarriedItem = nullptr;
    co_yield engine::WaitUntil([this] { return WaitAnimationEnd(); });
    if (chr) chr->StartWalking();
}
