/*
 * Derives the voxel and tile size a bake uses and checks build settings, collecting a message for
 * each failed check instead of stopping at the first. The size checks use the effective values, so
 * an override value that is switched off is not judged.
 */
#include "engine/nav/nav_mesh_settings.h"

#include <cmath>

REFLECT_DEFINE(engine::NavMeshBuildSettings)
REFLECT_DEFINE(engine::NavMeshAreaType)
REFLECT_DEFINE(engine::NavigationSettings)

namespace engine {

namespace {
constexpr int32_t kDefaultTileSize = 64;
}

float NavMeshBuildSettings::EffectiveVoxelSize() const {
    // A radius of 0.5 gives voxels of about 0.167; a radius below 0.03 falls under the 0.01 that
    // the report accepts.
    return overrideVoxelSize ? voxelSize : agentRadius / 3.0f;
}

int32_t NavMeshBuildSettings::EffectiveTileSize() const {
    return overrideTileSize ? tileSize : kDefaultTileSize;
}

std::vector<std::string> NavMeshBuildSettings::ValidationReport() const {
    std::vector<std::string> report;
    const auto check = [&](bool ok, const char* message) {
        if (!ok) report.emplace_back(message);
    };
    // NaN already fails the comparison, so isfinite is there for infinity.
    check(agentRadius > 0.0f && std::isfinite(agentRadius),
          "The agent radius must be a positive number.");
    check(agentHeight > 0.0f && std::isfinite(agentHeight),
          "The agent height must be a positive number.");
    check(agentSlope >= 0.0f && agentSlope <= 60.0f,
          "The agent slope must lie between 0 and 60 degrees.");
    check(agentClimb >= 0.0f && agentClimb < agentHeight,
          "The agent climb must be at least 0 and below its height.");
    check(minRegionArea >= 0.0f && std::isfinite(minRegionArea),
          "The minimum region area must not be negative.");
    const float voxel = EffectiveVoxelSize();
    check(voxel >= 0.01f && std::isfinite(voxel), "The voxel size must be at least 0.01.");
    const int32_t tile = EffectiveTileSize();
    check(tile >= 16 && tile <= 1024, "The tile size must lie between 16 and 1024 voxels.");
    return report;
}

}  // namespace engine
