/*
 * Flies bodies to computed slots and hands them over to the stack's transform. AddObject records a
 * body's starting motion and queues a timed action carrying the item's index; FixedUpdate drives
 * the actions, which call Fly for each pose and Land at the end. The number of running flights
 * decides whether the behaviour stays enabled, so AddObject must switch it on again.
 */
#include "idle/scripts/object_stack.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "foundation/relays/physics_extensions.h"

REFLECT_DEFINE(ObjectStack)

namespace {

// The distance of two honeycomb rows for a slot distance of 1: sin 60 degrees.
constexpr float kObjectStackRowStep = 0.8660254f;

}  // namespace

ObjectStack::ObjectStack() : _actionManager(std::make_unique<ActionManager>()) {}

ObjectStack::~ObjectStack() = default;

// With rowCount 10 and itemSpace 0.7, index 13 is row 1, column 3: y is 2.1 + 0.35 = 2.45 and z
// about 0.606. rowCount must not be zero, as it divides the index.
engine::Vector3 ObjectStack::GetPosition(int32_t index) const {
    const int32_t row = index / rowCount;
    const int32_t column = index % rowCount;
    const float shift = row % 2 == 1 ? 0.5f * itemSpace : 0.0f;
    return {0.0f, itemSpace * static_cast<float>(column) + shift,
            itemSpace * kObjectStackRowStep * static_cast<float>(row)};
}

void ObjectStack::AddObject(const engine::Ref<engine::Rigidbody>& body) {
    // The count before the append is the new item's index, and the action carries it as its data
    // to find the item again.
    const int32_t index = _items.Count();
    Item item;
    item.body = body;
    item.startPos = body->WorldCenterOfMass();
    // The velocity is read before the body turns kinematic below, while it still describes the
    // body's free motion.
    item.startVelocity = body->Velocity();
    item.startRotation = body->Rotation();
    item.action = _actionManager->DoTimedAction(
        collectAnimTime, ActionManager::ActionUpdate::Bind(this, &ObjectStack::Fly),
        ActionManager::ActionComplete::Bind(this, &ObjectStack::Land), engine::Any(index));
    ++_flying;
    _items.Add(std::move(item));
    body->SetIsKinematic(true);
    SetEnabled(true);
}

void ObjectStack::Clear() {
    _items.Clear();
    _actionManager->StopAllActions();
}

void ObjectStack::FixedUpdate() {
    _actionManager->Update(engine::Time::FixedDeltaTime());
    if (_flying == 0) SetEnabled(false);
}

// The target is worked out anew at each call, so a flight follows a stack that moves or turns.
void ObjectStack::Fly(const ActionManager::UpdateParams& params) {
    int32_t index = 0;
    if (!params.data.TryGet(index) || index >= _items.Count()) return;
    const Item& item = _items.array[index];
    if (!item.body) return;
    const float p = params.progress;
    const engine::Ref<engine::Transform> stack = GetTransform();
    const engine::Vector3 target = stack->TransformPoint(GetPosition(index));
    const engine::Quaternion rotation = engine::Quaternion::SlerpUnclamped(
        item.startRotation, stack->Rotation() * engine::Quaternion::Euler(objectRotation), p);
    // The body keeps flying along its first velocity while it is drawn to its slot.
    const engine::Vector3 drift = item.startPos + item.startVelocity * (p * collectAnimTime);
    // The blend starts at startPos for p = 0 and ends on the target for p = 1. At p = 0.5 with a
    // 0.5 s flight, the body is halfway between the target and the point 0.25 s along its first
    // velocity.
    PhysicsExtensions::MoveByCenterOfMass(item.body, drift + (target - drift) * p);
    item.body->MoveRotation(rotation);
}

void ObjectStack::Land(engine::Any data, bool completed) {
    // The count drops before the early returns, so an uncompleted flight or one whose item is gone
    // is also counted off.
    --_flying;
    int32_t index = 0;
    if (!completed || !data.TryGet(index) || index >= _items.Count()) return;
    const Item& item = _items.array[index];
    if (item.body) item.body->GetTransform()->SetParent(GetTransform(), true);
}
