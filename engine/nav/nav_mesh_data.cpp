/*
 * Swaps a new bake into the data, telling the nav world before and after, and reports the data's
 * destruction to it.
 */
#include "engine/nav/nav_mesh_data.h"

#include "engine/nav/detail/nav_world.h"

REFLECT_DEFINE(engine::NavMeshData)

namespace engine {

void NavMeshData::SetBaked(std::shared_ptr<const detail::BakedMesh> baked, int32_t agentTypeID,
                           const Bounds& bounds) {
    // No field has changed yet, so an error thrown here leaves the old bake whole.
    detail::NavWorld::Get().DataChanging(*this, *baked);
    _baked = std::move(baked);
    _agentTypeID = agentTypeID;
    _sourceBounds = bounds;
    detail::NavWorld::Get().DataChanged(*this);
}

void NavMeshData::OnObjectDestroy() {
    detail::NavWorld::Get().DataDestroyed(*this);
    Object::OnObjectDestroy();
}

}  // namespace engine
