// Baked navigation data: the walkable surface of one bake for one agent type, in the data's own
// frame (its position and rotation). Made empty, filled by NavMeshBuilder and placed in the
// world with NavMesh::AddNavMeshData. The baked surface is not stored with the object.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace detail {
struct BakedMesh;
}

class NavMeshData : public Object {
public:
    NavMeshData() = default;
    explicit NavMeshData(int32_t agentTypeID) : _agentTypeID(agentTypeID) {}

    int32_t AgentTypeID() const { return _agentTypeID; }
    /// The frame the data is baked in and placed at by default.
    const Vector3& Position() const { return _position; }
    void SetPosition(const Vector3& position) { _position = position; }
    const Quaternion& Rotation() const { return _rotation; }
    void SetRotation(const Quaternion& rotation) { _rotation = rotation; }
    /// The box of the last bake in the data's frame; empty before the first.
    const Bounds& SourceBounds() const { return _sourceBounds; }
    /// Whether the data holds a bake (possibly of no surface).
    bool IsBaked() const { return _baked != nullptr; }

    /// Internal: the baked surface, shared with the instances made from it.
    const std::shared_ptr<const detail::BakedMesh>& Baked() const { return _baked; }
    void SetBaked(std::shared_ptr<const detail::BakedMesh> baked, int32_t agentTypeID,
                  const Bounds& bounds);

protected:
    /// Placed instances of destroyed data leave the world.
    void OnObjectDestroy() override;

private:
    int32_t _agentTypeID = 0;
    Vector3 _position;
    Quaternion _rotation = Quaternion::Identity;
    Bounds _sourceBounds;
    std::shared_ptr<const detail::BakedMesh> _baked;

    REFLECT_DERIVED(NavMeshData, Object, SERIALIZED(_agentTypeID), SERIALIZED(_position),
                    SERIALIZED(_rotation))
};

}  // namespace engine
