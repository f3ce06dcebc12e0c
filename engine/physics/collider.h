// Colliders: the shapes of the 3D world. A collider on an object with a Rigidbody, or below one,
// moves with that body; without one it is static and follows its transform at each step. A
// trigger collider reports overlaps instead of colliding. Sizes scale with the transform's world
// scale (a sphere's radius with its largest component).
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_material.h"
#include "engine/reflect/reflect.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderData;
class PhysicsWorld;
}  // namespace detail

class Collider : public Component {
public:
    ~Collider() override;

    bool Enabled() const { return EnabledSelf(); }
    /// A disabled collider leaves the simulation at once: its contacts end without exit calls.
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    /// The surface material; none uses the defaults of PhysicsMaterial.
    Ref<PhysicsMaterial> SharedMaterial() const { return _material; }
    void SetSharedMaterial(const Ref<PhysicsMaterial>& material);
    /// The Rigidbody this collider moves with (on its object or the nearest parent), while the
    /// collider takes part in the simulation; none otherwise.
    Ref<Rigidbody> AttachedRigidbody() const;
    /// The collider's world box; empty (zero centre and size) while it takes no part.
    engine::Bounds Bounds() const;
    /// The point of the collider nearest to `position`, at its current transform; `position`
    /// itself when it lies inside, and for non-convex meshes.
    Vector3 ClosestPoint(const Vector3& position) const;
    /// The point of Bounds() nearest to `position`.
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    /// "name (Type)".
    std::string ToString() const override;

    /// After the stored fields were read or copied: checks them and brings them within the
    /// setters' ranges (a value a setter refuses is its argument error) and, while the collider
    /// takes part, has its shape, material and role rebuilt before the next step or query.
    /// Running it again changes nothing.
    void OnAfterDeserialize();

    /// Internal: the collider's simulation state.
    detail::ColliderData& Data() const { return *_data; }

protected:
    Collider();
    /// The type's name in ToString.
    virtual const char* TypeName() const = 0;
    /// The shape in the collider's own frame, sized for the world `scale` of its transform.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const = 0;
    /// The origin of the shape's frame in the transform's space, before scaling.
    virtual Vector3 ShapeOffset() const { return Vector3::Zero; }
    /// The shape's nearest point to `point`, both in the shape's frame; `scale` as in
    /// BuildShape. The base answers `point` (no closest point).
    virtual Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const;
    /// Marks the shape for rebuilding before the next step or query.
    void InvalidateShape();
    /// Passes the shape's stored fields through their setters.
    virtual void ApplyStoredShape() {}

    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::PhysicsWorld;
    friend struct detail::ColliderData;
    std::unique_ptr<detail::ColliderData> _data;
    Ref<PhysicsMaterial> _material;
    bool _isTrigger = false;

    REFLECT_DERIVED(Collider, Component, SERIALIZED(_material), SERIALIZED(_isTrigger))
};

/// A box of `Size` around `Center` in the transform's space.
class BoxCollider : public Collider {
public:
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& Size() const { return _size; }
    /// Negative components count as their magnitude.
    void SetSize(const Vector3& size);

protected:
    const char* TypeName() const override { return "BoxCollider"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return _center; }
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;
    void ApplyStoredShape() override { SetSize(_size); }

private:
    Vector3 _center;
    Vector3 _size = Vector3::One;

    REFLECT_DERIVED(BoxCollider, Collider, SERIALIZED(_center), SERIALIZED(_size))
};

/// A ball of `Radius` around `Center`.
class SphereCollider : public Collider {
public:
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    /// Negative values count as their magnitude.
    void SetRadius(float radius);

protected:
    const char* TypeName() const override { return "SphereCollider"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return _center; }
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;
    void ApplyStoredShape() override { SetRadius(_radius); }

private:
    Vector3 _center;
    float _radius = 0.5f;

    REFLECT_DERIVED(SphereCollider, Collider, SERIALIZED(_center), SERIALIZED(_radius))
};

/// A capsule of total `Height` (caps included) and `Radius` along local axis `Direction`
/// (0 x, 1 y, 2 z); a height below twice the radius makes a ball.
class CapsuleCollider : public Collider {
public:
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int32_t Direction() const { return _direction; }
    /// 0, 1 or 2; any other value is an argument error.
    void SetDirection(int32_t direction);

protected:
    const char* TypeName() const override { return "CapsuleCollider"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return _center; }
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;
    void ApplyStoredShape() override;

private:
    /// Radius and half length of the core segment for a world scale.
    void Dimensions(const Vector3& scale, float& radius, float& halfSegment) const;

    Vector3 _center;
    float _radius = 0.5f;
    float _height = 2.0f;
    int32_t _direction = 1;

    REFLECT_DERIVED(CapsuleCollider, Collider, SERIALIZED(_center), SERIALIZED(_radius),
                    SERIALIZED(_height), SERIALIZED(_direction))
};

}  // namespace engine
