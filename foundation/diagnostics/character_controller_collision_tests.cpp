/*
 * Applies `velocity` through whichever of the two movers is set and logs the contacts the engine
 * reports back. Both can be set at once, as neither path checks the other.
 */
#include "foundation/diagnostics/character_controller_collision_tests.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"

namespace {
std::string TextOf(const engine::Ref<engine::Collider>& collider) {
    // A contact without a collider is logged as "null" instead of being dereferenced.
    return collider ? collider->ToString() : "null";
}
}  // namespace

void CharacterControllerCollisionTests::Update() {
    // Move takes a distance, so the velocity is scaled by the frame time; the body below takes a
    // velocity and needs no scaling.
    if (controller) controller->Move(velocity * engine::Time::DeltaTime());
}

void CharacterControllerCollisionTests::FixedUpdate() {
    if (rigidbody) rigidbody->SetVelocity(velocity);
}

void CharacterControllerCollisionTests::OnCollisionEnter(const engine::Collision& collision) {
    engine::Debug::Log(ToString() + " -> OnCollisionEnter: " + TextOf(collision.collider));
}

void CharacterControllerCollisionTests::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    engine::Debug::Log(ToString() + " -> OnTriggerEnter: " + TextOf(other));
}

void CharacterControllerCollisionTests::OnControllerColliderHit(
    const engine::ControllerColliderHit& hit) {
    engine::Debug::Log(ToString() + " -> OnControllerColliderHit: " + TextOf(hit.collider));
}

std::string CharacterControllerCollisionTests::ToString() const {
    return Name() + " (CharacterControllerCollisionTests)";
}
