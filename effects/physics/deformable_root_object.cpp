/*
 * Dents meshes, swaps parts for their pieces and wears out joints in answer to physics. The first
 * Update calls Prepare, which runs Create and Init on each usable part and puts a listener on its
 * object. From then on a collision goes to the listener, which finds its part through the root by
 * type and index, so the part lists must keep their order and size after preparation. Joints take
 * no damage from collisions: FixedUpdate measures the force on them instead. Dents, breaks and
 * joint wear all end in the part's onDamageCallbacks.
 */
#include "effects/physics/deformable_root_object.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(DeformableRootObject::Deformable)
REFLECT_DEFINE(DeformableRootObject::Breakable)
REFLECT_DEFINE(DeformableRootObject::BreakableJoint)
REFLECT_DEFINE(DeformableRootObject::DeformableCollisionListener)
REFLECT_DEFINE(DeformableRootObject)

using engine::Vector3;

namespace {

/// The object's collider, or a new convex mesh collider of `mesh`.
engine::Ref<engine::Collider> PartColliderOrHull(const engine::Ref<engine::GameObject>& object,
                                                 const engine::Ref<engine::Mesh>& mesh) {
    if (auto collider = object->GetComponent<engine::Collider>()) return collider;
    const auto hull = object->AddComponent<engine::MeshCollider>();
    hull->SetConvex(true);
    hull->SetSharedMesh(mesh);
    return hull;
}

/// A fixed joint on `object` to `connected`, or else to its parent's body (added to the parent
/// when missing; the world without a parent); the two do not collide.
engine::Ref<engine::Joint> FixPartToParent(const engine::Ref<engine::GameObject>& object,
                                           engine::Ref<engine::Rigidbody> connected = {}) {
    const auto joint = object->AddComponent<engine::FixedJoint>();
    if (!connected) {
        if (const auto parent = object->GetTransform()->Parent())
            connected =
                EngineExtensions::GetOrAddComponent<engine::Rigidbody>(parent->GetGameObject());
    }
    joint->SetConnectedBody(connected);
    joint->SetEnableCollision(false);
    return joint;
}

engine::Array<Vector3> PartVertices(const engine::Ref<engine::Mesh>& mesh) {
    const std::vector<Vector3>& vertices = mesh->Vertices();
    return engine::Array<Vector3>(vertices.begin(), vertices.end());
}

Vector3 ClampEachPart(const Vector3& v, float limit) {
    return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit),
            std::clamp(v.z, -limit, limit)};
}

}  // namespace

// ---- Deformable --------------------------------------------------------------------------------

void DeformableRootObject::Deformable::Create(const engine::Ref<DeformableRootObject>& owner) {
    root = owner;
    gameObject = meshFilter ? meshFilter->GetGameObject() : nullptr;
}

void DeformableRootObject::Deformable::Init() {
    collider = PartColliderOrHull(gameObject, meshFilter->SharedMesh());
    EngineExtensions::GetOrAddComponent<engine::Rigidbody>(gameObject);
    // The object that carries the root component is left free to move; a joint here would tie the
    // whole assembly to its parent or, without one, to the world.
    if (!gameObject->GetComponent<DeformableRootObject>() &&
        !gameObject->GetComponent<engine::Joint>())
        FixPartToParent(gameObject);
    transform = gameObject->GetTransform();
    const engine::Ref<engine::Mesh> mesh = meshFilter->Mesh();
    // Both arrays start equal and share indices: the first stays as the reference for how far a
    // vertex has moved, the second gathers the dents of successive hits.
    undeformedVertices = PartVertices(mesh);
    meshVertices = PartVertices(mesh);
}

void DeformableRootObject::Deformable::HandleCollision(const engine::Collision& collision) {
    const float impulse = collision.impulse.Magnitude();
    if (logImpulseMagnitude)
        engine::Debug::Log("IMPULSE [" + gameObject->Name() + "] " +
                           engine::Format("{0}", impulse));
    if (impulse < minDamageTreshold) return;
    for (const engine::ContactPoint& contact : collision.contacts) {
        // The vertices are in local space, so the contact point is brought there first. A later
        // contact sees the vertices as earlier ones left them.
        const Vector3 c = transform->InverseTransformPoint(contact.point);
        for (int32_t k = 0; k < meshVertices.LengthOrZero(); ++k) {
            Vector3& v = meshVertices[k];
            const float d = Vector3::Distance(v, c);
            const float moved = Vector3::Distance(undeformedVertices[k], v);
            // With a radius of 0 no vertex passes this strict test, so the division below never
            // gets a zero divisor.
            if (d < minDeformRadius && moved < maxDeformDistance) {
                // The push weakens with distance: at d = 1, radius 2 and falloff 0.5, f is 1 - 1 /
                // 2 * 0.5 = 0.75.
                const float f = 1.0f - d / minDeformRadius * damageFalloff;
                // The limit applies per axis and before the multiplier. With c = (2, 0, 0), f =
                // 0.75, a limit of 0.5 and a multiplier of 0.1, 1.5 is cut to 0.5 and x drops by
                // 0.05.
                v -= ClampEachPart(c * f, maxDeformDistance) * damageMultiplier;
            }
        }
    }
    const engine::Ref<engine::Mesh> mesh = meshFilter->Mesh();
    mesh->SetVertices(std::span<const Vector3>(meshVertices.Data(),
                                               static_cast<size_t>(meshVertices.LengthOrZero())));
    // Only a non-convex mesh collider is handed the dented mesh; the hull added by
    // PartColliderOrHull is convex and is not updated.
    if (const auto hull = collider.As<engine::MeshCollider>(); hull && !hull->Convex())
        hull->SetSharedMesh(mesh);
    onDamageCallbacks(*this, impulse);
}

// ---- Breakable ---------------------------------------------------------------------------------

void DeformableRootObject::Breakable::Create(const engine::Ref<DeformableRootObject>& owner) {
    root = owner;
    gameObject = meshFilter ? meshFilter->GetGameObject() : nullptr;
}

void DeformableRootObject::Breakable::Init() {
    transform = gameObject->GetTransform();
    renderer = gameObject->GetComponent<engine::MeshRenderer>();
    collider = PartColliderOrHull(gameObject, meshFilter->SharedMesh());
    EngineExtensions::GetOrAddComponent<engine::Rigidbody>(gameObject);
    if (!gameObject->GetComponent<engine::Joint>()) FixPartToParent(gameObject);
    for (const auto& piece : pieces) {
        if (!piece) continue;
        const engine::Ref<engine::GameObject> object = piece->GetGameObject();
        // A piece with its own mesh collider keeps that setup; piecesPhysicMaterial reaches only
        // the colliders added here.
        if (!object->GetComponent<engine::MeshCollider>()) {
            const auto hull = object->AddComponent<engine::MeshCollider>();
            hull->SetConvex(true);
            hull->SetSharedMesh(piece->SharedMesh());
            hull->SetSharedMaterial(piecesPhysicMaterial);
        }
        EngineExtensions::GetOrAddComponent<engine::Rigidbody>(object);
        object->SetActive(false);
    }
    broken = false;
}

void DeformableRootObject::Breakable::HandleCollision(const engine::Collision& collision) {
    // A part breaks once; later hits, including those passed down by a parent's listener, end
    // here.
    if (broken) return;
    // Without contact points there is no distance to weigh the hit by.
    if (collision.contacts.empty()) return;
    float distance = 0.0f;
    for (const engine::ContactPoint& contact : collision.contacts)
        distance += transform->InverseTransformPoint(contact.point).Magnitude();
    // r is the mean distance of the contacts from the part's origin, so a central hit counts for
    // more. An impulse of 10 at r = 2 with a falloff of 1 gives 10 / (2 * 2 * 1 + 1) = 2. A
    // falloff of at least 0 keeps the divisor at 1 or above, which is why Prepare and OnValidate
    // clamp it.
    const float r = distance / static_cast<float>(collision.contacts.size());
    const float damage =
        collision.impulse.Magnitude() / (r * r * root->globalBreakableDamageFalloff + 1.0f);
    if (logImpulseMagnitude)
        engine::Debug::Log("DAMAGE [" + gameObject->Name() + "] " + engine::Format("{0}", damage));
    if (!(damage >= breakTreshold)) return;
    if (logImpulseMagnitude) engine::Debug::Log("BREAK [" + gameObject->Name() + "]");
    if (renderer) renderer->SetEnabled(false);
    if (collider) collider->SetEnabled(false);
    for (const auto& piece : pieces)
        if (piece) piece->GetGameObject()->SetActive(true);
    // Set before the callbacks, so a callback that leads to another hit finds the part already
    // broken.
    broken = true;
    onDamageCallbacks(*this, damage);
}

// ---- Breakable joint ---------------------------------------------------------------------------

void DeformableRootObject::BreakableJoint::Create(const engine::Ref<DeformableRootObject>& owner) {
    root = owner;
    gameObject = body ? body->GetGameObject() : nullptr;
}

void DeformableRootObject::BreakableJoint::Init() {
    timeAfterBreak = 0.0f;
    const auto filter = gameObject->GetComponent<engine::MeshFilter>();
    collider = PartColliderOrHull(gameObject, filter ? filter->SharedMesh() : nullptr);
    // An existing joint is used as it is, and attachedBodyOverride takes effect only when one has
    // to be added. Prepare handles the other two lists first, so the joint found here may come
    // from their Init.
    joint = gameObject->GetComponent<engine::Joint>();
    if (!joint) joint = FixPartToParent(gameObject, attachedBodyOverride);
    currentDurability = totalDurability;
}

void DeformableRootObject::BreakableJoint::HandleJoint() {
    if (!body || !gameObject || body->IsSleeping()) return;
    const float step = engine::Time::FixedDeltaTime();
    if (Broken()) {
        // Off and on again once, so that the freed body's contacts start afresh.
        if (timeAfterBreak >= 0.0f) {
            // The timer counts up from 0 after the break, and -1 marks the toggle as done. With a
            // step of 0.04 the second call after the break reaches 0.08, passes both limits and
            // switches the collider off and on at once.
            timeAfterBreak += step;
            if (timeAfterBreak > 0.05f && collider) collider->SetEnabled(false);
            if (timeAfterBreak > 0.06f) {
                if (collider) collider->SetEnabled(true);
                timeAfterBreak = -1.0f;
            }
        }
        return;
    }
    // Durability can be refilled after a break, by SetCurrentDurability or OnValidate, while the
    // joint stays gone.
    if (!joint) return;
    const float tension = joint->CurrentForce().Magnitude();
    if (logTensionMagnitude)
        engine::Debug::Log("TENSION [" + gameObject->Name() + "] " +
                           engine::Format("{0}", tension));
    if (!(tension > minTensionTreshold)) return;
    // The threshold only gates the wear and is not subtracted: a tension of 50 with a multiplier
    // of 0.1 and a step of 0.02 costs 50 * 0.1 * 0.02 = 0.1. Broken needs a value below 0, so a
    // joint at exactly 0 still holds.
    const float damage = tension * tensionMultiplier * step;
    currentDurability -= damage;
    if (Broken()) {
        if (logTensionMagnitude) engine::Debug::Log("BREAK JOINT [" + joint->Name() + "]");
        // The connected body is read before the joint is destroyed. Passing false turns collision
        // between the two colliders back on, so the freed body can hit what held it.
        if (const auto connected = joint->ConnectedBody()) {
            const auto other = connected->GetComponent<engine::Collider>();
            if (collider && other) engine::Physics::IgnoreCollision(collider, other, false);
        }
        engine::Object::Destroy(joint);
        body->SetUseGravity(true);
        body->SetIsKinematic(false);
        joint = nullptr;
    }
    onDamageCallbacks(*this, damage);
}

// ---- Listener ----------------------------------------------------------------------------------

void DeformableRootObject::DeformableCollisionListener::HandleCollision(
    const engine::Collision& collision) {
    if (!root) return;
    // An ignored layer stops the hit for the child listeners too.
    if (collision.gameObject && root->IgnoresDamageFrom(collision.gameObject->Layer())) return;
    // A BreakableJoint listener matches neither case and only passes the hit on to its children.
    if (type == Type::Breakable)
        root->breakables[index].HandleCollision(collision);
    else if (type == Type::Deformable)
        root->deformables[index].HandleCollision(collision);
    // Each child listener repeats this for its own children, so a hit runs down the tree; objects
    // below a child without a listener are not reached.
    const engine::Ref<engine::Transform> own = GetTransform();
    for (int32_t i = 0; i < own->ChildCount(); ++i)
        if (const auto child = own->GetChild(i)->GetComponent<DeformableCollisionListener>())
            child->HandleCollision(collision);
}

void DeformableRootObject::DeformableCollisionListener::OnCollisionEnter(
    const engine::Collision& collision) {
    HandleCollision(collision);
}

// ---- Root --------------------------------------------------------------------------------------

bool DeformableRootObject::IgnoresDamageFrom(int32_t layer) const {
    return std::find(ignoreDamageFrom.begin(), ignoreDamageFrom.end(), layer) !=
           ignoreDamageFrom.end();
}

void DeformableRootObject::OnValidate() {
    globalBreakableDamageFalloff = std::max(globalBreakableDamageFalloff, 0.0f);
    for (BreakableJoint& joint : breakableJoints) joint.currentDurability = joint.totalDurability;
}

void DeformableRootObject::Update() {
    if (!_prepared) Prepare();
}

void DeformableRootObject::FixedUpdate() {
    // A physics step can come before the first Update, when the joints have not been through Init.
    if (!_prepared) return;
    for (BreakableJoint& joint : breakableJoints) joint.HandleJoint();
}

void DeformableRootObject::Prepare() {
    _prepared = true;
    globalBreakableDamageFalloff = std::max(globalBreakableDamageFalloff, 0.0f);
    const engine::Ref<DeformableRootObject> self(this);
    const auto listen = [&self](auto& part, int32_t index, Type type) {
        const auto listener = part.gameObject->template AddComponent<DeformableCollisionListener>();
        listener->root = self;
        listener->index = index;
        listener->type = type;
    };
    // Parts shown by a mesh filter: prepared and listened to only with one.
    const auto prepareShown = [&](auto& parts, Type type) {
        for (int32_t i = 0; i < parts.LengthOrZero(); ++i) {
            auto& part = parts[i];
            part.Create(self);
            if (!part.gameObject || !part.gameObject->template GetComponent<engine::MeshFilter>())
                continue;
            part.Init();
            listen(part, i, type);
        }
    };
    prepareShown(deformables, Type::Deformable);
    prepareShown(breakables, Type::Breakable);
    for (int32_t i = 0; i < breakableJoints.LengthOrZero(); ++i) {
        BreakableJoint& part = breakableJoints[i];
        if (!part.body) {
            engine::Debug::LogError("DeformableRootObject \"" + Name() + "\": breakable joint " +
                                    std::to_string(i) + " names no body; it is left out.");
            continue;
        }
        part.Create(self);
        if (!part.gameObject->GetComponent<engine::Rigidbody>()) continue;
        part.Init();
        listen(part, i, Type::BreakableJoint);
    }
    // This has to follow the Init calls, since they add colliders that must be covered too. It
    // keeps the root's own collider from colliding with its parts.
    if (const auto own = GetComponent<engine::Collider>()) {
        for (const auto& other : GetComponentsInChildren<engine::Collider>(true))
            if (other != own) engine::Physics::IgnoreCollision(own, other);
    }
}
