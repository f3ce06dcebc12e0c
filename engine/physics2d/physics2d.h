// The 2D physics world: settings (gravity, the layer collision matrix over all 32 layers,
// pairs of colliders kept apart) and queries. The world steps inside each fixed step, after the
// 3D world; trigger, collision and joint-break calls follow in the callback phase, after those
// of the 3D world and in the same order rules. Queries see
// colliders where the last step or their own enabling left them (set AutoSyncTransforms to sync
// before each query). Results come nearest first, ties in the order the colliders were made;
// the forms that fill a buffer stop when it is full and return the count.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"
#include "engine/physics2d/contact_filter2d.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

/// One hit of a 2D ray or circle cast; it reads as false when nothing was hit.
struct RaycastHit2D {
    /// The contact point (for a circle cast, on the hit surface).
    Vector2 point;
    /// The surface normal at the point, facing the caster.
    Vector2 normal;
    /// Where the circle's centre was at the hit (the point, for a ray).
    Vector2 centroid;
    float distance = 0.0f;
    /// `distance` as a share of the cast's length.
    float fraction = 0.0f;
    Ref<engine::Collider2D> collider;

    Ref<engine::Rigidbody2D> Rigidbody() const;
    Ref<engine::Transform> Transform() const;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

class Physics2D {
public:
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int32_t AllLayers = ~0;

    static Vector2 Gravity();
    static void SetGravity(const Vector2& gravity);
    /// Solver iterations per step (8 and 3 at start); at least 1.
    static int32_t VelocityIterations();
    static void SetVelocityIterations(int32_t iterations);
    static int32_t PositionIterations();
    static void SetPositionIterations(int32_t iterations);
    /// Keeps colliders of the two layers apart (no contacts, no trigger calls), or lets them
    /// meet again. Layers outside 0 to 31 are an argument error.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);
    /// Keeps two colliders apart, or lets them meet again; lasts while both exist. A none
    /// collider is a null-reference error.
    static void IgnoreCollision(const Ref<Collider2D>& collider1, const Ref<Collider2D>& collider2,
                                bool ignore = true);
    static bool GetIgnoreCollision(const Ref<Collider2D>& collider1,
                                   const Ref<Collider2D>& collider2);
    /// Whether queries given a layer mask report triggers (true at start).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Whether rays and casts that start inside a collider report it, at distance 0 (true).
    static bool QueriesStartInColliders();
    static void SetQueriesStartInColliders(bool start);
    static bool AutoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    static void SyncTransforms();
    /// Runs one step of `step` seconds now, then its callbacks; the fixed steps of the player
    /// loop still run their own.
    static void Simulate(float step);
    /// Back to the start settings.
    static void ResetSettings();

    /// The first collider (nearest to the point) in the area, or none.
    static Ref<Collider2D> OverlapPoint(const Vector2& point, int32_t layerMask = AllLayers,
                                        float minDepth = Mathf::NegativeInfinity,
                                        float maxDepth = Mathf::Infinity);
    static int32_t OverlapPoint(const Vector2& point, const ContactFilter2D& filter,
                                std::span<Ref<Collider2D>> results);
    static Ref<Collider2D> OverlapCircle(const Vector2& point, float radius,
                                         int32_t layerMask = AllLayers,
                                         float minDepth = Mathf::NegativeInfinity,
                                         float maxDepth = Mathf::Infinity);
    static std::vector<Ref<Collider2D>> OverlapCircleAll(const Vector2& point, float radius,
                                                         int32_t layerMask = AllLayers);
    static int32_t OverlapCircleNonAlloc(const Vector2& point, float radius,
                                         std::span<Ref<Collider2D>> results,
                                         int32_t layerMask = AllLayers);
    static int32_t OverlapCircle(const Vector2& point, float radius, const ContactFilter2D& filter,
                                 std::span<Ref<Collider2D>> results);
    /// The box of `size` centred on `point`, turned by `angle` degrees.
    static Ref<Collider2D> OverlapBox(const Vector2& point, const Vector2& size, float angle,
                                      int32_t layerMask = AllLayers,
                                      float minDepth = Mathf::NegativeInfinity,
                                      float maxDepth = Mathf::Infinity);
    static std::vector<Ref<Collider2D>> OverlapBoxAll(const Vector2& point, const Vector2& size,
                                                      float angle, int32_t layerMask = AllLayers);
    static int32_t OverlapBoxNonAlloc(const Vector2& point, const Vector2& size, float angle,
                                      std::span<Ref<Collider2D>> results,
                                      int32_t layerMask = AllLayers);
    static int32_t OverlapBox(const Vector2& point, const Vector2& size, float angle,
                              const ContactFilter2D& filter, std::span<Ref<Collider2D>> results);
    /// The axis-aligned box with corners `pointA` and `pointB` (in any order).
    static Ref<Collider2D> OverlapArea(const Vector2& pointA, const Vector2& pointB,
                                       int32_t layerMask = AllLayers,
                                       float minDepth = Mathf::NegativeInfinity,
                                       float maxDepth = Mathf::Infinity);
    static std::vector<Ref<Collider2D>> OverlapAreaAll(const Vector2& pointA, const Vector2& pointB,
                                                       int32_t layerMask = AllLayers);
    static int32_t OverlapAreaNonAlloc(const Vector2& pointA, const Vector2& pointB,
                                       std::span<Ref<Collider2D>> results,
                                       int32_t layerMask = AllLayers);
    static int32_t OverlapArea(const Vector2& pointA, const Vector2& pointB,
                               const ContactFilter2D& filter, std::span<Ref<Collider2D>> results);

    /// The nearest hit of a ray from `origin` along `direction` within `distance`.
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction,
                                float distance = Mathf::Infinity,
                                int32_t layerMask = DefaultRaycastLayers,
                                float minDepth = Mathf::NegativeInfinity,
                                float maxDepth = Mathf::Infinity);
    static int32_t Raycast(const Vector2& origin, const Vector2& direction,
                           const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                           float distance = Mathf::Infinity);
    static std::vector<RaycastHit2D> RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance = Mathf::Infinity,
                                                int32_t layerMask = DefaultRaycastLayers);
    static int32_t RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                                   std::span<RaycastHit2D> results,
                                   float distance = Mathf::Infinity,
                                   int32_t layerMask = DefaultRaycastLayers);
    /// Sweeps a circle of `radius` from `origin` along `direction`.
    static RaycastHit2D CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                                   float distance = Mathf::Infinity,
                                   int32_t layerMask = DefaultRaycastLayers,
                                   float minDepth = Mathf::NegativeInfinity,
                                   float maxDepth = Mathf::Infinity);
    static int32_t CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                              const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                              float distance = Mathf::Infinity);
    static std::vector<RaycastHit2D> CircleCastAll(const Vector2& origin, float radius,
                                                   const Vector2& direction,
                                                   float distance = Mathf::Infinity,
                                                   int32_t layerMask = DefaultRaycastLayers);
};

}  // namespace engine
