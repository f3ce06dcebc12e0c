#include "idle/navigation/nav_mesh_component.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"
#include "level/components/component_support.h"

REFLECT_DEFINE(NavMeshArea)
LEVEL_COMPONENT_DEFINE(NavMeshComponent)

namespace {

// The agent type the level's mesh is baked for.
constexpr int32_t kAgentType = 0;
// How much the bake box grows on every axis.
constexpr float kBoundsMargin = 0.1f;

// Reused by every bake and emptied after it; bakes run on the main thread one at a time.
std::vector<engine::NavMeshBuildSource> s_sources;
const std::vector<engine::NavMeshBuildMarkup> s_markups;

// The box of a source in its own space.
engine::Bounds LocalBounds(const engine::NavMeshBuildSource& source) {
    switch (source.shape) {
        case engine::NavMeshBuildSourceShape::Mesh: {
            const engine::Ref<engine::Mesh> mesh = source.sourceObject.As<engine::Mesh>();
            return mesh ? mesh->Bounds() : engine::Bounds();
        }
        case engine::NavMeshBuildSourceShape::Terrain:
            return engine::Bounds(source.size * 0.5f, source.size);
        default:
            return engine::Bounds(engine::Vector3::Zero, source.size);
    }
}

}  // namespace

engine::Bounds NavMeshComponent::Data::CalculateBounds(
    const std::vector<engine::NavMeshBuildSource>& sources, const engine::Pose& frame) {
    const engine::Matrix4x4 toFrame =
        engine::Matrix4x4::TRS(frame.position, frame.rotation, engine::Vector3::One).Inverse();
    engine::Bounds result;  // empty, at the frame's origin
    for (const engine::NavMeshBuildSource& source : sources) {
        const engine::Matrix4x4 m = toFrame * source.transform;
        const engine::Bounds local = LocalBounds(source);
        // The axis-aligned box around the turned and scaled one.
        engine::Vector3 size;
        for (int column = 0; column < 3; ++column) {
            const engine::Vector3 axis(std::fabs(m(0, column)), std::fabs(m(1, column)),
                                       std::fabs(m(2, column)));
            size += axis * local.Size()[column];
        }
        result.Encapsulate(engine::Bounds(m.MultiplyPoint3x4(local.center), size));
    }
    result.Expand(kBoundsMargin);
    return result;
}

void NavMeshComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _pendingBuild = _player->RoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::Build));
}

void NavMeshComponent::Data::End() {
    BaseComponent::End();
    _pendingBuild.Stop();
    if (_navMeshDataInstance.Valid()) {
        _navMeshDataInstance.Remove();
        _navMeshDataInstance = {};
    }
    if (_navMeshData) engine::Object::Destroy(_navMeshData);
    _navMeshData = {};
}

bool NavMeshComponent::Data::TryGetArea(const engine::Component& source, int32_t& area) const {
    const engine::Ref<NavMeshArea> marker = source.GetComponent<NavMeshArea>();
    if (!marker) return false;
    area = marker->areaType;
    return true;
}

void NavMeshComponent::Data::Build(bool complete, engine::Any data) {
    if (!complete) return;  // the level ended first
    const engine::Ref<engine::Transform> root = _player->GetTransform();
    // The mesh is baked and placed in the player's frame, so that a moved or turned level
    // gets its surface where its colliders are.
    const engine::Pose frame(root->Position(), root->Rotation());
    _navMeshData = engine::Object::Create<engine::NavMeshData>(kAgentType);
    _navMeshData->SetPosition(frame.position);
    _navMeshData->SetRotation(frame.rotation);

    struct Scratch {
        ~Scratch() { s_sources.clear(); }
    } emptied;
    engine::NavMeshBuilder::CollectSources(root, objectLayerMask,
                                           engine::NavMeshCollectGeometry::PhysicsColliders, 0,
                                           s_markups, s_sources);
    for (engine::NavMeshBuildSource& source : s_sources) {
        int32_t area = 0;
        if (source.component && TryGetArea(*source.component, area)) source.area = area;
    }
    (void)engine::NavMeshBuilder::UpdateNavMeshData(_navMeshData,
                                                    engine::NavMesh::GetSettingsByID(kAgentType),
                                                    s_sources, CalculateBounds(s_sources, frame));
    Register();
}

void NavMeshComponent::Data::Register() {
    if (_navMeshDataInstance.Valid() || !_navMeshData) return;
    _navMeshDataInstance = engine::NavMesh::AddNavMeshData(_navMeshData);
    _navMeshDataInstance.SetOwner(_player);
}
