// NavMeshComponent: bakes the level's walkable surface at run time. At the level player's next
// frame tick after the start (when every component has placed its objects) it collects the
// non-trigger colliders below the player on its layers, bakes them for agent type 0 in the
// player's frame and places the mesh there for as long as the level lives. A collider's object
// may carry a NavMeshArea to give its surface another area type.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"
#include "level/runtime/base_component.h"

/// Gives the surface of its object's colliders a navigation area type.
class NavMeshArea : public engine::Behaviour {
public:
    /// The area index (0 to 31).
    int32_t areaType = 0;

    REFLECT_DERIVED(NavMeshArea, engine::Behaviour, areaType)
};

class NavMeshComponent : public ComponentDefinition<NavMeshComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// The layers whose colliders are baked.
        int32_t objectLayerMask = 1;

        /// The box around `sources` in the frame `frame` (unit scale), always holding its
        /// origin, grown by 0.1 on every axis.
        static engine::Bounds CalculateBounds(
            const std::vector<engine::NavMeshBuildSource>& sources, const engine::Pose& frame);

        /// The baked data; none before the bake.
        const engine::Ref<engine::NavMeshData>& BakedData() const { return _navMeshData; }
        /// The placed mesh; not valid before the bake and after the end.
        const engine::NavMeshDataInstance& Instance() const { return _navMeshDataInstance; }

        /// Schedules the bake for the level player's next frame tick.
        void Start(const InitArgs& initData) override;
        /// Takes the mesh out of the world (and a bake still pending is dropped).
        void End() override;

        LEVEL_COMPONENT(NavMeshComponent, BaseComponent, objectLayerMask)

    protected:
        /// The area type `source`'s object gives its surface; false to keep the default.
        virtual bool TryGetArea(const engine::Component& source, int32_t& area) const;

    private:
        void Build(bool complete, engine::Any data);
        void Register();

        engine::Ref<engine::NavMeshData> _navMeshData;
        engine::NavMeshDataInstance _navMeshDataInstance;
        engine::Ref<LevelPlayer> _player;
        RoutineManager::Routine _pendingBuild;
    };
};
