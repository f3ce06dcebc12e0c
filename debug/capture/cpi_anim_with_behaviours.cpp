/*
 * Makes a character that carries several boxes fall and scatter them. The trigger plays the fall
 * state, stops the walk and starts Fall, which throws one physical box per frame and places a
 * hidden cargo item under the carry parent for each. After a pause, a second loop moves the items
 * into the thrown boxes and shows them. The two loops are tied together by child positions under
 * the carry parent, so the order of its children matters.
 */
#include "debug/capture/cpi_anim_with_behaviours.h"

#include <algorithm>
#include <vector>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "idle/stacks/grid_item_stack.h"

REFLECT_DEFINE(CpiAnimWithBehaviours)

namespace {

void CaptureFallShow(const engine::Ref<engine::Transform>& tr, bool shown) {
    if (tr) tr->GetGameObject()->SetActive(shown);
}

// Gives null for a missing parent or an index out of range, which CaptureFallShow accepts, so the
// two can be chained without checks.
engine::Ref<engine::Transform> CaptureFallChild(const engine::Ref<engine::Transform>& parent,
                                                int32_t index) {
    return parent && index >= 0 && index < parent->ChildCount() ? parent->GetChild(index) : nullptr;
}

}  // namespace

void CpiAnimWithBehaviours::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    engine::Ref<CharacterController> chr;
    if (!CharacterController::TryGet(other, chr) || !chr->carryManager ||
        !chr->carryManager->IsMultipleBoxCarryMethod())
        return;
    chr->animationModule->Play(chr->carryManager->cpiFall, 0);
    chr->StopWalking();
    StartCoroutine(Fall(chr));
}

engine::Coroutine CpiAnimWithBehaviours::Fall(engine::Ref<CharacterController> chr) {
    const auto& carry = chr->carryManager;
    const engine::Ref<engine::Transform> carryParent = carry->carryParent;
    const auto supply = CargoStackComponent::Get(chr->Player());
    const int32_t count = carry->CurrentBoxCount();
    std::vector<engine::Ref<engine::Transform>> boxes;
    // If the supply, the carry parent or the box prefab is missing, no box is thrown, but the
    // steps after the loop still run and the character walks again.
    for (int32_t i = 0; i < count && supply && carryParent && boxPrefab; ++i) {
        bool root = false;
        const engine::Ref<CargoItem> item =
            supply->InstantiateNextItem(CargoType::Normal, chr->GetTransform(), root, i);
        engine::Vector3 scale = engine::Vector3::One;
        if (item) {
            const float factor = root ? chr->bigObjectScale : chr->smallObjectScale;
            const auto authored = item->PrefabReference()
                                      ? item->PrefabReference()->GetTransform()->LossyScale()
                                      : engine::Vector3::One;
            // The prefab's world scale times the factor: an authored scale of 2 with a factor of
            // 0.5 gives 1.
            scale = authored * factor;
            item->GetTransform()->SetParent(carryParent, false);
            CaptureFallShow(item->GetTransform(), false);
        }
        const auto box = engine::Instantiate(boxPrefab, chr->GetTransform()->Position(),
                                             engine::Quaternion::Identity);
        if (const auto body = box->GetGameObject()->GetComponent<engine::Rigidbody>()) {
            body->SetDrag(1.0f);
            const engine::Vector3 forward = chr->GetTransform()->Forward();
            const engine::Vector3 left =
                engine::Quaternion::AngleAxis(-45.0f, engine::Vector3::Up) * forward;
            const engine::Vector3 right =
                engine::Quaternion::AngleAxis(45.0f, engine::Vector3::Up) * forward;
            // The directions 45 degrees to either side of forward bound the throw. Facing (0, 0,
            // 1), x is drawn between -0.707 and 0.707 while z is 0.707, giving up to about 8.5
            // sideways and 8.5 forward after the factor of 12. Which side is smaller depends on
            // the heading, hence min and max.
            const float x =
                engine::Random::Range(std::min(left.x, right.x), std::max(left.x, right.x));
            const float z =
                engine::Random::Range(std::min(left.z, right.z), std::max(left.z, right.z));
            body->AddForce({12.0f * x, 3.0f, 12.0f * z}, engine::ForceMode::VelocityChange);
            body->AddTorque(GetTransform()->Right() * 10.0f, engine::ForceMode::VelocityChange);
        }
        // Waits a frame per box, so the boxes leave one after another.
        co_yield nullptr;
        // Child 0 is not treated as an item: it is hidden below, and the item of pass i is looked
        // up at i + 1.
        if (const auto next = CaptureFallChild(carryParent, i + 1)) next->SetLocalScale(scale);
        CaptureFallShow(CaptureFallChild(carryParent, 0), false);
        boxes.push_back(box);
    }
    chr->SetEnabled(false);
    co_yield engine::WaitForSeconds(0.75f);
    for (const auto& box : boxes) {
        // The index stays 1 because moving an item into its box takes it out of the carry parent
        // and the next one moves up. If a box is gone, its item stays and goes to the next box.
        const auto item = CaptureFallChild(carryParent, 1);
        if (!box || !item) continue;
        item->SetParent(box, false);
        item->SetLocalPosition(engine::Vector3::Zero);
        if (const auto mesh = item->GetComponentInChildren<engine::MeshFilter>(true);
            mesh && !mesh->GetComponent<engine::BoxCollider>())
            mesh->GetGameObject()->AddComponent<engine::BoxCollider>();
        CaptureFallShow(item, true);
        // Hides the box's own first child, so the item is seen in its place.
        CaptureFallShow(CaptureFallChild(box, 0), false);
        if (openingEffect) {
            openingEffect->GetTransform()->SetPosition(item->Position() + engine::Vector3::Up);
            openingEffect->Play();
        }
    }
    // Ends the pause begun before the wait, and comes before StartWalking so that the character is
    // enabled when it walks again.
    chr->SetEnabled(true);
    chr->animationModule->idleAnimation.ClearOverride();
    chr->animationModule->walkAnimation.ClearOverride();
    chr->StartWalking();
}
