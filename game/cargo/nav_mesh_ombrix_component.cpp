/*
 * Looks for an area marker on the collider's object during the bake; without one it returns false
 * and leaves area untouched.
 */
#include "game/cargo/nav_mesh_ombrix_component.h"

REFLECT_DEFINE(NavMeshBehaviour)
LEVEL_COMPONENT_DEFINE(NavMeshOmbrixComponent)

bool NavMeshOmbrixComponent::Data::TryGetArea(const engine::Component& source,
                                              int32_t& area) const {
    const engine::Ref<NavMeshBehaviour> marker = source.GetComponent<NavMeshBehaviour>();
    if (!marker) return false;
    area = marker->areaType;
    return true;
}
