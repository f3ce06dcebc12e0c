// The surface classification of platformer characters: an authored asset that sorts a body's
// contacts into ground, wall and ceiling by their normals and offers the casts and overlaps the
// modules need. Contact reads share one buffer (ContactPoint2DList), valid until the next read.
#pragma once
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact_filter2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/relays/collider2d_list.h"

class SurfaceFilter : public engine::Object {
public:
    /// Contact normals at least this far from vertical (degrees) count as wall.
    float minWallAngle = 80.0f;
    /// The steepest slope (degrees) still counted as ground.
    float maxSlopeAngle = 45.0f;
    int32_t solidSurfaceMask = 1;
    int32_t semiSolidSurfaceMask = 2;

    SurfaceFilter();
    /// Rebuilds the derived values from the authored ones.
    void OnAfterDeserialize();

    /// The shared filter with the default settings, made on first use.
    static engine::Ref<SurfaceFilter> Default();

    int32_t GroundLayerMask() const { return _filter.layerMask; }
    /// A normal steep enough upward to stand on.
    bool IsGroundNormal(const engine::Vector2& normal) const { return normal.y >= _minGroundY; }
    /// The first ground contact of `body`: its normal and body (zero and none without one).
    engine::Ref<engine::Rigidbody2D> FindGround(const engine::Ref<engine::Rigidbody2D>& body,
                                                engine::Vector2& normal);
    /// The highest contact that is not ground.
    engine::Ref<engine::Rigidbody2D> FindCeiling(const engine::Ref<engine::Rigidbody2D>& body,
                                                 engine::Vector2& point, engine::Vector2& normal);
    /// The highest wall-like contact that is not ground.
    engine::Ref<engine::Rigidbody2D> FindWallTop(const engine::Ref<engine::Rigidbody2D>& body,
                                                 engine::Vector2& point, engine::Vector2& normal);
    /// The contact whose normal is most opposed to `direction`.
    engine::Ref<engine::Rigidbody2D> FindGroundOnDirection(
        const engine::Ref<engine::Rigidbody2D>& body, const engine::Vector2& direction,
        engine::Vector2& point, engine::Vector2& normal);
    /// Whether the body touches anything in the ground layers.
    bool IsTouchingGround(const engine::Ref<engine::Rigidbody2D>& body);
    /// The same with `layerMask` for this test only.
    bool IsTouchingLayers(const engine::Ref<engine::Rigidbody2D>& body, int32_t layerMask);
    /// The first hit of a circle swept from `origin` along `direction` in the ground layers.
    engine::RaycastHit2D CircleCast(const engine::Vector2& origin, const engine::Vector2& direction,
                                    float radius, float distance);
    /// The colliders overlapping `collider`'s bounds moved by `offset`, through the filter as
    /// last configured.
    Collider2dList OverlapBoundsWithOffset(const engine::Ref<engine::Collider2D>& collider,
                                           const engine::Vector2& offset) const;
    /// Switches the normal-angle test and its outside-the-range flag.
    void UpdateFilter(bool useNormal, bool useOutsideOfNormal);
    const engine::ContactFilter2D& ContactFilter() const { return _filter; }

    REFLECT_DERIVED(SurfaceFilter, engine::Object, minWallAngle, maxSlopeAngle, solidSurfaceMask,
                    semiSolidSurfaceMask)

private:
    void Rebuild();
    bool IsWallNormal(const engine::Vector2& normal) const {
        return normal.x >= _maxWallX || normal.x <= -_maxWallX;
    }
    /// The highest contact point of the last read among those `accept` keeps.
    template <class Accept>
    engine::Ref<engine::Rigidbody2D> Highest(const engine::Ref<engine::Rigidbody2D>& body,
                                             engine::Vector2& point, engine::Vector2& normal,
                                             Accept&& accept);

    float _minGroundY = 0.0f;
    float _maxWallX = 0.0f;
    engine::ContactFilter2D _filter;
};
