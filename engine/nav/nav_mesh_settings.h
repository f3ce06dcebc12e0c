// Navigation settings: the agent types that meshes are baked for (radius, height, step, slope,
// voxel and tile sizes) and the named area types with their travel costs. A NavigationSettings
// asset installed with NavMesh::SetSettings replaces the built-in ones: agent type 0 (radius
// 0.5, height 2, step 0.4, slope 45) and the areas "Walkable" (0), "Not Walkable" (1) and
// "Jump" (2).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

namespace engine {

/// How meshes are baked for one agent type.
struct NavMeshBuildSettings {
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// The steepest walkable slope, in degrees (0 to 60).
    float agentSlope = 45.0f;
    /// The highest step the agent climbs.
    float agentClimb = 0.4f;
    /// Islands of surface smaller than this (square metres) are dropped, unless they reach a
    /// tile's edge.
    float minRegionArea = 2.0f;
    /// Without the override the voxel size is a third of the agent's radius.
    bool overrideVoxelSize = false;
    float voxelSize = 0.5f / 3.0f;
    /// Without the override a tile is 64 voxels wide.
    bool overrideTileSize = false;
    int32_t tileSize = 64;

    /// The voxel size and tile size a bake uses.
    float EffectiveVoxelSize() const;
    int32_t EffectiveTileSize() const;
    /// One message per value out of its range; empty when the settings can bake.
    std::vector<std::string> ValidationReport() const;

    REFLECT_STRUCT(NavMeshBuildSettings, agentTypeID, agentRadius, agentHeight, agentSlope,
                   agentClimb, minRegionArea, overrideVoxelSize, voxelSize, overrideTileSize,
                   tileSize)
};

/// A named area type; paths through it cost `cost` per metre.
struct NavMeshAreaType {
    std::string name;
    float cost = 1.0f;

    REFLECT_STRUCT(NavMeshAreaType, name, cost)
};

/// The settings asset: agent types by id, and area types by index (at most 32).
class NavigationSettings : public Object {
public:
    Array<NavMeshBuildSettings> agentTypes = nullptr;
    Array<NavMeshAreaType> areas = nullptr;

    REFLECT_DERIVED(NavigationSettings, Object, agentTypes, areas)
};

}  // namespace engine
