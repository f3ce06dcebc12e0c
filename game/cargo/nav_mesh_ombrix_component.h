// The house levels' navigation-mesh bake: the idle layer's bake, with the area type of a
// collider's surface given by a NavMeshBehaviour on its object.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "idle/navigation/nav_mesh_component.h"

/// Gives the surface of its object's colliders a navigation area type.
class NavMeshBehaviour : public engine::Behaviour {
public:
    int32_t areaType = 0;

    REFLECT_DERIVED(NavMeshBehaviour, engine::Behaviour, areaType)
};

class NavMeshOmbrixComponent : public ComponentDefinition<NavMeshOmbrixComponent> {
public:
    class Data : public NavMeshComponent::Data {
    public:
        LEVEL_COMPONENT(NavMeshOmbrixComponent, NavMeshComponent::Data)

    protected:
        bool TryGetArea(const engine::Component& source, int32_t& area) const override;
    };
};
