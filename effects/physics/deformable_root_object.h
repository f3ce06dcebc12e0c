// DeformableRootObject: the root of a 3D object whose parts react to physics collisions. Three
// lists of parts: deformable parts have their mesh dented around the contact points; breakable
// parts are swapped for their prepared pieces when a hit is strong enough; breakable joints hold
// a body to its parent until the force on the joint has worn their durability away. A listener
// on each part forwards its collisions to the root. Every part reports its damage through its
// callbacks. Parts are prepared when the root is first updated.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

class DeformableRootObject : public engine::Behaviour {
public:
    enum class Type : int32_t { Deformable = 0, Breakable = 1, BreakableJoint = 2 };

    /// A part whose mesh is dented where it is hit.
    struct Deformable {
        /// Vertices nearer than this to a contact move.
        float minDeformRadius = 0.0f;
        /// How far a vertex may move from its first place.
        float maxDeformDistance = 0.0f;
        float damageFalloff = 0.0f;
        float damageMultiplier = 0.0f;
        /// Weaker impulses leave no dent.
        float minDamageTreshold = 0.0f;
        bool logImpulseMagnitude = false;
        engine::Ref<engine::MeshFilter> meshFilter;
        /// Called with the part and the impulse of each dent.
        engine::Action<const Deformable&, float> onDamageCallbacks;
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<DeformableRootObject> root;
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::Collider> collider;
        engine::Array<engine::Vector3> undeformedVertices;
        engine::Array<engine::Vector3> meshVertices;

        /// Takes the root and the part's object (the mesh filter's).
        void Create(const engine::Ref<DeformableRootObject>& owner);
        engine::Ref<engine::GameObject> GameObject() const { return gameObject; }
        /// Gives the part a collider (a convex mesh collider of its mesh) and a body where
        /// missing, fixes it to its parent's body unless it is a root or has a joint, and keeps
        /// two copies of its own mesh's vertices.
        void Init();
        /// Dents the mesh around each contact point, unless the impulse is below the threshold.
        void HandleCollision(const engine::Collision& collision);

        REFLECT_STRUCT(DeformableRootObject::Deformable, minDeformRadius, maxDeformDistance,
                       damageFalloff, damageMultiplier, minDamageTreshold, logImpulseMagnitude,
                       meshFilter, NONSERIALIZED(gameObject), NONSERIALIZED(root),
                       NONSERIALIZED(transform), NONSERIALIZED(collider),
                       NONSERIALIZED(undeformedVertices), NONSERIALIZED(meshVertices))
    };

    /// A part swapped for its prepared pieces by a strong enough hit.
    struct Breakable {
        float breakTreshold = 0.0f;
        bool logImpulseMagnitude = false;
        engine::Ref<engine::MeshFilter> meshFilter;
        /// Hidden until the part breaks.
        engine::Array<engine::Ref<engine::MeshFilter>> pieces;
        engine::Ref<engine::PhysicsMaterial> piecesPhysicMaterial;
        /// Called with the part and the damage of its break.
        engine::Action<const Breakable&, float> onDamageCallbacks;
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<DeformableRootObject> root;
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Ref<engine::Collider> collider;
        bool broken = false;

        void Create(const engine::Ref<DeformableRootObject>& owner);
        engine::Ref<engine::GameObject> GameObject() const { return gameObject; }
        /// Gives the part a collider and a body where missing, fixes it to its parent's body
        /// unless it has a joint, and prepares and hides the pieces.
        void Init();
        /// Breaks the part when the hit's damage (the impulse over one plus the mean contact
        /// distance squared times the root's falloff) reaches the threshold. A hit without
        /// contact points does nothing.
        void HandleCollision(const engine::Collision& collision);

        REFLECT_STRUCT(DeformableRootObject::Breakable, breakTreshold, logImpulseMagnitude,
                       meshFilter, pieces, piecesPhysicMaterial, NONSERIALIZED(gameObject),
                       NONSERIALIZED(root), NONSERIALIZED(transform), NONSERIALIZED(renderer),
                       NONSERIALIZED(collider), NONSERIALIZED(broken))
    };

    /// A body held to its parent (or to another body) until the joint's force wears it out.
    struct BreakableJoint {
        /// Weaker forces do no harm.
        float minTensionTreshold = 0.0f;
        float tensionMultiplier = 0.0f;
        float totalDurability = 0.0f;
        float currentDurability = 0.0f;
        bool logTensionMagnitude = false;
        engine::Ref<engine::Rigidbody> body;
        /// Held to this body instead of the parent's.
        engine::Ref<engine::Rigidbody> attachedBodyOverride;
        /// Called with the joint record and the damage of each step that wore it.
        engine::Action<const BreakableJoint&, float> onDamageCallbacks;
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<DeformableRootObject> root;
        engine::Ref<engine::Collider> collider;
        engine::Ref<engine::Joint> joint;
        float timeAfterBreak = 0.0f;

        float TotalDurability() const { return totalDurability; }
        float CurrentDurability() const { return currentDurability; }
        void SetCurrentDurability(float durability) { currentDurability = durability; }
        /// The durability is used up.
        bool Broken() const { return currentDurability < 0.0f; }

        /// Takes the root and the body's object.
        void Create(const engine::Ref<DeformableRootObject>& owner);
        engine::Ref<engine::GameObject> GameObject() const { return gameObject; }
        /// Gives the body a collider and a fixed joint where missing and fills the durability.
        void Init();
        /// One physics step: wears the durability by the joint's force beyond the threshold and
        /// breaks the joint once it is used up; after a break the collider is switched off for
        /// a moment once. A sleeping or unprepared body is left alone.
        void HandleJoint();

        REFLECT_STRUCT(DeformableRootObject::BreakableJoint, minTensionTreshold, tensionMultiplier,
                       totalDurability, currentDurability, logTensionMagnitude, body,
                       attachedBodyOverride, NONSERIALIZED(gameObject), NONSERIALIZED(root),
                       NONSERIALIZED(collider), NONSERIALIZED(joint), NONSERIALIZED(timeAfterBreak))
    };

    /// Forwards the collisions of one part to its root and to the listeners of its children.
    class DeformableCollisionListener : public engine::Behaviour {
    public:
        engine::Ref<DeformableRootObject> root;
        int32_t index = 0;
        DeformableRootObject::Type type = DeformableRootObject::Type::Deformable;

        /// Hands `collision` to the part, then to each direct child's listener; nothing for a
        /// collision with an object of an ignored layer.
        void HandleCollision(const engine::Collision& collision);
        void OnCollisionEnter(const engine::Collision& collision) override;

        REFLECT_DERIVED(DeformableRootObject::DeformableCollisionListener, engine::Behaviour, root,
                        index, type)
    };

    /// At least 0: how fast a breakable's damage falls off with the distance of the hit.
    float globalBreakableDamageFalloff = 1.0f;
    /// Layers whose collisions do no damage.
    engine::Array<int32_t> ignoreDamageFrom;
    engine::Array<Deformable> deformables;
    engine::Array<Breakable> breakables;
    engine::Array<BreakableJoint> breakableJoints;

    /// Whether collisions with objects of `layer` are ignored.
    bool IgnoresDamageFrom(int32_t layer) const;
    /// True once the parts are prepared.
    bool IsPrepared() const { return _prepared; }
    /// Clamps the falloff to at least 0 and refills every joint's durability.
    void OnValidate();

    /// Prepares the parts the first time.
    void Update() override;
    /// Wears the breakable joints in order.
    void FixedUpdate() override;

private:
    void Prepare();

    bool _prepared = false;

    REFLECT_DERIVED(DeformableRootObject, engine::Behaviour, globalBreakableDamageFalloff,
                    ignoreDamageFrom, deformables, breakables, breakableJoints)
    REFLECT_MEMBER_ENUM(Type, Deformable, Breakable, BreakableJoint)
};
