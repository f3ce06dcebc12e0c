/*
 * Slides queued transforms into their target poses one after another. AddItem only queues an
 * entry; the next Update re-parents it and records its start pose, and from then on its pose is
 * computed from the game time since Reset. The position in `_items` sets both an entry's delay and
 * the order in which landings are reported, so Reset has to come before the entries of a new run
 * are added.
 */
#include "game/player/item_place_animator.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

REFLECT_DEFINE(CharacterController::ItemPlaceAnimator)

using ItemPlaceAnimator = CharacterController::ItemPlaceAnimator;

void ItemPlaceAnimator::Initialize() { Reset(); }

void ItemPlaceAnimator::Reset() {
    _items.clear();
    _time = engine::Time::TimeSeconds();
    _placedIndex = -1;
}

void ItemPlaceAnimator::AddItem(const engine::Ref<engine::Transform>& item,
                                const DropZoneComponent::ItemLocation& targetLocation) {
    _items.push_back(Item{item, targetLocation, {}, false});
}

bool ItemPlaceAnimator::Update(bool& itemPlaced) {
    itemPlaced = false;
    bool running = false;
    const float now = engine::Time::TimeSeconds();
    for (size_t i = 0; i < _items.size(); ++i) {
        Item& entry = _items[i];
        if (!entry.item) continue;
        engine::Transform& transform = *entry.item;
        if (!entry.isInitialized) {
            entry.isInitialized = true;
            // Re-parenting comes before the start pose is read, so both ends of the blend are
            // local to the target's parent.
            transform.SetParent(entry.target.parent, true);
            entry.startPose = engine::Pose(transform.LocalPosition(), transform.LocalRotation());
        }
        // With the defaults 0.15 and 0.3, entry 2 starts at 0.30 s and is halfway (t = 0.5) at
        // 0.45 s. A duration of 0 gives t = 1 at once and skips the delays too.
        const float t =
            animationDuration > 0.0f
                ? (now - _time - delayBetweenItems * static_cast<float>(i)) / animationDuration
                : 1.0f;
        const engine::Pose& target = entry.target.pose;
        if (t <= 0.0f) {
            running = true;
        } else if (t < 1.0f) {
            transform.SetLocalPositionAndRotation(
                engine::Vector3::Lerp(entry.startPose.position, target.position, t),
                engine::Quaternion::LerpUnclamped(entry.startPose.rotation, target.rotation, t));
            running = true;
        } else {
            transform.SetLocalPositionAndRotation(target.position, target.rotation);
            // `_placedIndex` holds the highest index landed so far. Two entries landing in the
            // same call set `itemPlaced` just once.
            if (static_cast<int32_t>(i) > _placedIndex) {
                _placedIndex = static_cast<int32_t>(i);
                itemPlaced = true;
            }
        }
    }
    return running;
}
