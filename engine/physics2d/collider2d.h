// 2D colliders: shapes in the x-y plane of their transform, scaled by its world scale (a
// circle's radius by the larger of x and y). A collider on an object with a Rigidbody2D, or
// below one, moves with that body; without one it is static and follows its transform at each
// step. A trigger collider reports overlaps instead of colliding. Capsules are made of a box
// and two circles, polygons of convex parts.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/contact_filter2d.h"

namespace engine {

class PhysicsMaterial2D;
class Rigidbody2D;
namespace detail {
struct Collider2DData;
struct ShapeList2D;
class Physics2DWorld;
}  // namespace detail

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool Enabled() const { return EnabledSelf(); }
    /// A disabled collider leaves the simulation at once: its contacts end without exit calls.
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    const Vector2& Offset() const { return _offset; }
    void SetOffset(const Vector2& offset);
    /// Mass per unit of area for bodies with automatic mass; 0 or more.
    float Density() const { return _density; }
    void SetDensity(float density);
    Ref<PhysicsMaterial2D> SharedMaterial() const { return _material; }
    void SetSharedMaterial(const Ref<PhysicsMaterial2D>& material);
    /// The material's values, or the defaults without one.
    float Friction() const;
    float Bounciness() const;
    /// The Rigidbody2D this collider moves with, while it takes part; none otherwise.
    Ref<Rigidbody2D> AttachedRigidbody() const;
    /// The world box around the collider's parts (z: the transform's, no thickness); empty
    /// while it takes no part.
    engine::Bounds Bounds() const;
    /// Number of simulation parts (a capsule has up to three, a polygon one per convex part).
    int32_t ShapeCount() const;

    /// Whether it touches `other` (after the last step).
    bool IsTouching(const Ref<Collider2D>& other) const;
    bool IsTouching(const ContactFilter2D& filter) const;
    bool IsTouchingLayers(int32_t layerMask = -1) const;
    /// Its contact points that the filter keeps, up to `out.size()`; returns how many.
    int32_t GetContacts(const ContactFilter2D& filter, std::span<ContactPoint2D> out) const;
    int32_t GetContacts(std::span<ContactPoint2D> out) const;
    int32_t GetContacts(const ContactFilter2D& filter, std::span<Ref<Collider2D>> out) const;
    /// Whether the point lies inside it.
    bool OverlapPoint(const Vector2& point) const;
    /// Its nearest point to `position`; `position` itself when inside.
    Vector2 ClosestPoint(const Vector2& position) const;
    /// "name (Type)".
    std::string ToString() const override;

    /// Internal: the collider's simulation state.
    detail::Collider2DData& Data() const { return *_data; }

protected:
    Collider2D();
    virtual const char* TypeName() const = 0;
    /// Appends the collider's parts in its transform's space, scaled by `scale`, offset included.
    virtual void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const = 0;
    /// Marks the parts for rebuilding before the next step or query.
    void InvalidateShape();

    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::Physics2DWorld;
    friend struct detail::Collider2DData;
    std::unique_ptr<detail::Collider2DData> _data;
    Ref<PhysicsMaterial2D> _material;
    Vector2 _offset;
    float _density = 1.0f;
    bool _isTrigger = false;
};

/// A box of `Size` (with corners rounded by `EdgeRadius`).
class BoxCollider2D : public Collider2D {
public:
    const Vector2& Size() const { return _size; }
    /// Negative components count as their magnitude.
    void SetSize(const Vector2& size);
    float EdgeRadius() const { return _edgeRadius; }
    void SetEdgeRadius(float radius);

protected:
    const char* TypeName() const override { return "BoxCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;

private:
    Vector2 _size = Vector2::One;
    float _edgeRadius = 0.0f;
};

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    const char* TypeName() const override { return "CircleCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;

private:
    float _radius = 0.5f;
};

enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };

/// A capsule fitting `Size`: the width (height when horizontal) is its diameter.
class CapsuleCollider2D : public Collider2D {
public:
    const Vector2& Size() const { return _size; }
    void SetSize(const Vector2& size);
    CapsuleDirection2D Direction() const { return _direction; }
    void SetDirection(CapsuleDirection2D direction);

protected:
    const char* TypeName() const override { return "CapsuleCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;

private:
    Vector2 _size{0.5f, 1.0f};
    CapsuleDirection2D _direction = CapsuleDirection2D::Vertical;
};

/// One or more closed outlines (paths), each a simple polygon of any winding; each is split
/// into convex parts. Paths do not cut holes in each other. Starts with one empty path.
class PolygonCollider2D : public Collider2D {
public:
    /// Path 0.
    const std::vector<Vector2>& Points() const { return _paths.front(); }
    void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }
    int32_t PathCount() const { return static_cast<int32_t>(_paths.size()); }
    /// Grows with empty paths or drops the last ones; below 1 is an argument error.
    void SetPathCount(int32_t count);
    /// Path `index`; outside [0, PathCount()) a range error.
    const std::vector<Vector2>& GetPath(int32_t index) const;
    void SetPath(int32_t index, std::vector<Vector2> points);
    int32_t GetTotalPointCount() const;

protected:
    const char* TypeName() const override { return "PolygonCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;

private:
    std::vector<std::vector<Vector2>> _paths{std::vector<Vector2>{}};
};

/// An open chain of segments, collided on both sides, thickened by `EdgeRadius`.
class EdgeCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& Points() const { return _points; }
    /// False (and nothing changes) for fewer than two points.
    bool SetPoints(std::vector<Vector2> points);
    int32_t PointCount() const { return static_cast<int32_t>(_points.size()); }
    int32_t EdgeCount() const { return PointCount() - 1; }
    float EdgeRadius() const { return _edgeRadius; }
    void SetEdgeRadius(float radius);

protected:
    const char* TypeName() const override { return "EdgeCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;

private:
    std::vector<Vector2> _points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float _edgeRadius = 0.0f;
};

}  // namespace engine
