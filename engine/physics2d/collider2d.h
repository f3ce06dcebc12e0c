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

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/contact_filter2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/reflect/reflect.h"

namespace engine {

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

    /// After the stored fields were read or copied: checks them and brings them within the
    /// setters' ranges (a value a setter refuses is its argument error) and, while the collider
    /// takes part, has its parts rebuilt before the next step or query, its contacts starting
    /// afresh as after a setter. Running it again changes nothing more.
    void OnAfterDeserialize();

    /// Internal: the collider's simulation state.
    detail::Collider2DData& Data() const { return *_data; }

protected:
    Collider2D();
    virtual const char* TypeName() const = 0;
    /// Appends the collider's parts in its transform's space, scaled by `scale`, offset included.
    virtual void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const = 0;
    /// Marks the parts for rebuilding before the next step or query.
    void InvalidateShape();
    /// Passes the shape's stored fields through their setters.
    virtual void ApplyStoredShape() {}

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

    REFLECT_DERIVED(Collider2D, Component, SERIALIZED(_material), SERIALIZED(_offset),
                    SERIALIZED(_density), SERIALIZED(_isTrigger))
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
    void ApplyStoredShape() override;

private:
    Vector2 _size = Vector2::One;
    float _edgeRadius = 0.0f;

    REFLECT_DERIVED(BoxCollider2D, Collider2D, SERIALIZED(_size), SERIALIZED(_edgeRadius))
};

class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    const char* TypeName() const override { return "CircleCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;
    void ApplyStoredShape() override { SetRadius(_radius); }

private:
    float _radius = 0.5f;

    REFLECT_DERIVED(CircleCollider2D, Collider2D, SERIALIZED(_radius))
};

enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };
REFLECT_ENUM(CapsuleDirection2D, Vertical, Horizontal)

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
    void ApplyStoredShape() override { SetSize(_size); }

private:
    Vector2 _size{0.5f, 1.0f};
    CapsuleDirection2D _direction = CapsuleDirection2D::Vertical;

    REFLECT_DERIVED(CapsuleCollider2D, Collider2D, SERIALIZED(_size), SERIALIZED(_direction))
};

/// One or more closed outlines (paths), each a simple polygon of any winding; each is split
/// into convex parts. Paths do not cut holes in each other. Starts with one empty path.
class PolygonCollider2D : public Collider2D {
public:
    /// Path 0.
    std::span<const Vector2> Points() const { return GetPath(0); }
    void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }
    int32_t PathCount() const { return _paths.LengthOrZero(); }
    /// Grows with empty paths or drops the last ones; below 1 is an argument error.
    void SetPathCount(int32_t count);
    /// Path `index`; outside [0, PathCount()) a range error.
    std::span<const Vector2> GetPath(int32_t index) const;
    void SetPath(int32_t index, std::vector<Vector2> points);
    int32_t GetTotalPointCount() const;

protected:
    const char* TypeName() const override { return "PolygonCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;
    /// Checks that there is at least one path.
    void ApplyStoredShape() override;

private:
    Array<Array<Vector2>> _paths{Array<Vector2>()};

    REFLECT_DERIVED(PolygonCollider2D, Collider2D, SERIALIZED(_paths))
};

/// An open chain of segments, collided on both sides, thickened by `EdgeRadius`.
class EdgeCollider2D : public Collider2D {
public:
    std::span<const Vector2> Points() const {
        return {_points.Data(), static_cast<size_t>(_points.LengthOrZero())};
    }
    /// False (and nothing changes) for fewer than two points.
    [[nodiscard]] bool SetPoints(std::vector<Vector2> points);
    int32_t PointCount() const { return _points.LengthOrZero(); }
    int32_t EdgeCount() const { return PointCount() - 1; }
    float EdgeRadius() const { return _edgeRadius; }
    void SetEdgeRadius(float radius);

protected:
    const char* TypeName() const override { return "EdgeCollider2D"; }
    void BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const override;
    /// Stored points must be two or more (an argument error otherwise).
    void ApplyStoredShape() override;

private:
    Array<Vector2> _points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float _edgeRadius = 0.0f;

    REFLECT_DERIVED(EdgeCollider2D, Collider2D, SERIALIZED(_points), SERIALIZED(_edgeRadius))
};

}  // namespace engine
