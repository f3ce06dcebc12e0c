// The 3D physics world: settings (gravity, the layer collision matrix, pairs of colliders kept
// apart) and queries. The world steps inside each fixed step; trigger and collision callbacks
// follow in the callback phase. Queries see colliders where the last step, SyncTransforms or
// their own enabling left them (set AutoSyncTransforms to sync before each query); results
// come nearest first, ties in the order the colliders were made.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/geometry.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// Whether a query reports trigger colliders; UseGlobal follows Physics::QueriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

/// One hit of a ray or sphere cast.
struct RaycastHit {
    Vector3 point;
    /// The surface normal at the point, facing the caster.
    Vector3 normal;
    /// How far the ray (or the sphere's centre) travelled.
    float distance = 0.0f;
    Ref<engine::Collider> collider;
    /// The hit triangle of a non-convex mesh collider, else -1.
    int32_t triangleIndex = -1;

    /// The collider's body, or none.
    Ref<engine::Rigidbody> Rigidbody() const;
    /// The body's transform when there is a body, else the collider's.
    Ref<engine::Transform> Transform() const;
};

class Physics {
public:
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int32_t AllLayers = ~0;

    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    /// Keeps colliders of the two layers apart (no contacts, no trigger calls), or lets them
    /// meet again. Layers outside 0 to 31 are an argument error.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);
    /// Keeps two colliders apart, or lets them meet again; the setting lasts while both exist.
    /// A none collider is a null-reference error.
    static void IgnoreCollision(const Ref<Collider>& collider1, const Ref<Collider>& collider2,
                                bool ignore = true);
    static bool GetIgnoreCollision(const Ref<Collider>& collider1, const Ref<Collider>& collider2);
    /// Whether queries report triggers by default (true at start).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Whether every query first syncs moved transforms into the world (false at start).
    static bool AutoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    /// Puts every collider where its transform now is.
    static void SyncTransforms();
    /// Runs one step of `step` seconds now, then its callbacks; the fixed steps of the player
    /// loop still run their own.
    static void Simulate(float step);
    /// Back to the start settings: gravity (0, -9.81, 0), every layer meeting every layer, no
    /// kept-apart pairs, triggers hit, no auto sync.
    static void ResetSettings();

    /// Whether a ray from `origin` along `direction` meets a collider within `maxDistance`. A
    /// ray that starts inside a collider does not report it.
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = Mathf::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same, writing the nearest hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the ray meets (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Mathf::Infinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest `results.size()` hits into `results`; returns how many.
    static int32_t RaycastNonAlloc(
        const Ray& ray, std::span<RaycastHit> results, float maxDistance = Mathf::Infinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Sweeps a ball of `radius` from `origin` along `direction`; colliders the ball overlaps
    /// at its start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hit, float maxDistance = Mathf::Infinity,
                           int32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Ray& ray, float radius, float maxDistance = Mathf::Infinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders overlapping the ball, nearest (by their closest point) first.
    static std::vector<Ref<Collider>> OverlapSphere(
        const Vector3& position, float radius, int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int32_t OverlapSphereNonAlloc(
        const Vector3& position, float radius, std::span<Ref<Collider>> results,
        int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders overlapping the box of `halfExtents` around `center`, turned by `orientation`.
    static std::vector<Ref<Collider>> OverlapBox(
        const Vector3& center, const Vector3& halfExtents,
        const Quaternion& orientation = Quaternion::Identity, int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int32_t OverlapBoxNonAlloc(
        const Vector3& center, const Vector3& halfExtents, std::span<Ref<Collider>> results,
        const Quaternion& orientation = Quaternion::Identity, int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius,
                            int32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::Identity,
                         int32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
