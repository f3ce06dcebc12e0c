/*
 * Treats the bones of a 2D ragdoll as one moving thing and steadies them with torques. A cache
 * shared by all ragdolls, keyed by body instance id, remembers which ragdoll a body belongs to;
 * look-ups fill it and enabling a ragdoll empties it. Modules are told when they are attached or
 * removed. The posture module builds its own joint list from the ragdoll's bones, and each physics
 * step turns a joint's angle error into a limited torque.
 */
#include "modules/ragdoll/ragdoll2d.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(Ragdoll2D)
REFLECT_DEFINE(Ragdoll2DPostureModule)
REFLECT_DEFINE(Ragdoll2D::Bone)
REFLECT_DEFINE(Ragdoll2DPostureModule::TargetPositionMotor)
REFLECT_DEFINE(Ragdoll2DPostureModule::Joint)

namespace {

/// One remembered look-up: the body it was made for and the ragdoll found (none for a miss).
/// Both are weak handles, so an entry can tell when either is gone.
struct RagdollCacheEntry {
    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<Ragdoll2D> ragdoll;
    // Tells a remembered miss, where an empty ragdoll is expected, from a hit whose ragdoll has
    // since been destroyed.
    bool found = false;

    bool Stale() const { return !body || (found && !ragdoll); }
};

std::unordered_map<int32_t, RagdollCacheEntry>& RagdollCache() {
    static std::unordered_map<int32_t, RagdollCacheEntry> cache;
    return cache;
}

void DropStaleRagdollEntries() {
    auto& cache = RagdollCache();
    std::erase_if(cache, [](const auto& entry) { return entry.second.Stale(); });
}

}  // namespace

engine::Vector2 Ragdoll2D::Velocity() const {
    engine::Vector2 sum;
    int32_t count = 0;
    for (int32_t i = 0; i < bones.LengthOrZero(); ++i) {
        // Bones without a body count neither in the sum nor in the divisor: velocities 2 and 4
        // beside a bodiless bone give 3.
        if (!bones[i].body) continue;
        sum += bones[i].body->Velocity();
        ++count;
    }
    return count == 0 ? engine::Vector2() : sum / static_cast<float>(count);
}

void Ragdoll2D::SetVelocity(const engine::Vector2& velocity) {
    // Taken once before the loop, because each body changed below also shifts the mean. Bodies at
    // 2 and 4 with a wanted 10 get a change of 7 and end at 9 and 11.
    const engine::Vector2 change = velocity - Velocity();
    for (int32_t i = 0; i < bones.LengthOrZero(); ++i)
        if (bones[i].body) bones[i].body->SetVelocity(bones[i].body->Velocity() + change);
}

bool Ragdoll2D::TryGetRagdoll(const engine::Ref<engine::Rigidbody2D>& body,
                              engine::Ref<Ragdoll2D>& ragdoll) {
    // Cleared first, so a failed look-up does not leave the caller's earlier ragdoll in place.
    ragdoll = nullptr;
    if (!body) return false;
    auto& cache = RagdollCache();
    const auto it = cache.find(body->GetInstanceID());
    if (it != cache.end() && !it->second.Stale()) {
        ragdoll = it->second.ragdoll;
        return it->second.found;
    }
    // Sweeping before each insertion keeps entries of destroyed bodies from piling up.
    DropStaleRagdollEntries();
    ragdoll = body->GetComponentInParent<Ragdoll2D>(true);
    cache[body->GetInstanceID()] = {body, ragdoll, static_cast<bool>(ragdoll)};
    return static_cast<bool>(ragdoll);
}

int32_t Ragdoll2D::CachedCount() {
    DropStaleRagdollEntries();
    return static_cast<int32_t>(RagdollCache().size());
}

void Ragdoll2D::Attach(const engine::Ref<IRagdollModule>& module) {
    if (!module) engine::ThrowNullReference();
    // Told before it is listed, so GetModule does not find the module during this call.
    module->AddedToRagdoll(*this);
    _modules.Add(module);
}

void Ragdoll2D::RemoveModule(const engine::Ref<IRagdollModule>& module) {
    for (int32_t i = 0; i < _modules.Count(); ++i) {
        // Only the first match goes, and a module that is not listed is not told. Unlike in
        // RemoveAllModules, the module is already off the list when it hears.
        if (!(_modules.array[i] == module)) continue;
        (void)_modules.RemoveFast(i);
        module->RemovedFromRagdoll(*this);
        return;
    }
}

void Ragdoll2D::RemoveAllModules() {
    for (int32_t i = 0; i < _modules.Count(); ++i)
        if (_modules.array[i]) _modules.array[i]->RemovedFromRagdoll(*this);
    _modules.Clear();
}

void Ragdoll2D::OnEnable() {
    // A newly enabled ragdoll can turn a remembered miss into a hit or be a nearer parent, so
    // every answer is dropped, not just those about this one.
    RagdollCache().clear();
    _modules.Clear();
}

void Ragdoll2D::OnDestroy() { DropStaleRagdollEntries(); }

bool Ragdoll2DPostureModule::TargetPositionMotor::CalculateForce(float targetDistance,
                                                                 float velocity, float mass,
                                                                 float& force) {
    const float dt = engine::Time::FixedDeltaTime();
    // With no intended velocity, distance 0.1, step 0.02, velocity 1 and mass 2 need a change of
    // 0.1 / 0.02 - 1 = 4, so a force of 4 x 2 / 0.02 = 400 before the limit.
    force = Ragdoll2DPostureModule::CalculateForce(
        _intendedVelocity + targetDistance / dt - velocity, maxForce, mass);
    _intendedVelocity = dt * force + velocity;
    return true;
}

float Ragdoll2DPostureModule::CalculateForce(float requiredVelocity, float maxForce, float mass) {
    // maxForce must not be negative, as std::clamp needs ordered bounds; zero gives no force at
    // all.
    return std::clamp(requiredVelocity * mass / engine::Time::FixedDeltaTime(), -maxForce,
                      maxForce);
}

void Ragdoll2DPostureModule::SetRagdoll(const engine::Ref<Ragdoll2D>& ragdoll) {
    // Setting the same ragdoll again rebuilds nothing; after a change to its bones, call
    // InitializeJoints.
    if (_ragdoll == ragdoll) return;
    _ragdoll = ragdoll;
    if (_ragdoll) {
        InitializeJoints();
    } else {
        _joints.Clear();
    }
}

void Ragdoll2DPostureModule::InitializeJoints() {
    _joints.Clear();
    if (!_ragdoll) return;
    const auto& bones = _ragdoll->bones;
    for (int32_t i = 0; i < bones.LengthOrZero(); ++i) {
        const auto& body = bones[i].body;
        if (!body) continue;
        const auto hinge = body->GetComponent<engine::HingeJoint2D>();
        if (!hinge) continue;
        // The motor copies maxMuscleForce here, so a later change to that field acts only after
        // the list is rebuilt.
        _joints.Add({hinge, body, {maxMuscleForce, 0.0f}});
    }
}

void Ragdoll2DPostureModule::Awake() {
    // A ragdoll filled in by serialization never passed through SetRagdoll, so its joints are
    // listed here.
    if (_ragdoll) InitializeJoints();
}

void Ragdoll2DPostureModule::FixedUpdate() {
    constexpr float kDegToRad = 0.017453292f;
    for (int32_t i = 0; i < _joints.Count(); ++i) {
        const Joint& entry = _joints.array[i];
        if (!entry.joint || !entry.body) continue;
        const engine::JointAngleLimits2D limits = entry.joint->Limits();
        const float mid = (limits.min + limits.max) * 0.5f;
        const auto connected = entry.joint->ConnectedBody();
        const float connectedRotation = connected ? connected->Rotation() : 0.0f;
        // The wanted rotation is the connected body's minus the middle of the limits. Limits -20
        // and 60 give 20; with the connected body at 90 the target is 70, so a body at 60 has an
        // error of 10 degrees. Without a connected body, 0 stands in for its rotation.
        const float error = (connectedRotation - mid - entry.body->Rotation()) * kDegToRad;
        const float omega = entry.body->AngularVelocity() * kDegToRad;
        // A copy per step: the motor starts from rest each time.
        TargetPositionMotor motor = entry.motor;
        // Inertia takes the place of mass and radians that of distance, so the linear formula
        // yields a torque.
        float torque = 0.0f;
        (void)motor.CalculateForce(error, omega, entry.body->Inertia(), torque);
        entry.body->AddTorque(torque, engine::ForceMode2D::Force);
    }
}
