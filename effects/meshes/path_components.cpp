/*
 * Puts lines and points into a running level. Starting a line finds or makes the kinematic body
 * shared by all lines of its player, hangs a new Line3D under it, hands over mesh, material, path
 * and scales, and builds it before placing it. A point works out its world position when asked.
 */
#include "effects/meshes/path_components.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/mesh_collider.h"
#include "level/runtime/level_player.h"

LEVEL_COMPONENT_DEFINE(Line3DComponent)
LEVEL_COMPONENT_DEFINE(PointComponent)
LEVEL_COMPONENT_DEFINE(BezierRepeaterComponent)
REFLECT_DEFINE(BezierRepeaterComponent::Step)
REFLECT_DEFINE(BezierRepeaterComponent::Repeater)
REFLECT_DEFINE(BezierRepeater)

// ---- Line3DComponent ---------------------------------------------------------------------------

std::shared_ptr<Line3DComponent::Line3DShared> Line3DComponent::Line3DShared::GetForPlayer(
    const engine::Ref<LevelPlayer>& player) {
    const std::string key = c_lineData;
    std::shared_ptr<Line3DShared> shared;
    // An entry that holds a null pointer counts as missing and is replaced below.
    if (player->TryGetExtra(key, shared) && shared) return shared;
    shared = std::make_shared<Line3DShared>();
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("line rb");
    shared->rigidbody = object->AddComponent<engine::Rigidbody>();
    shared->rigidbody->SetIsKinematic(true);
    object->GetTransform()->SetParent(player->GetTransform(), false);
    player->SetExtra(key, shared);
    return shared;
}

void Line3DComponent::Data::Start(const InitArgs& initData) {
    const std::shared_ptr<Line3DShared> shared = Line3DShared::GetForPlayer(initData.player);
    _line = CreateLine(shared->rigidbody->GetTransform());
    const engine::Ref<engine::Transform> tr = _line->GetTransform();
    // Placing the object after the build needs no rebuild, because the vertices are in the line's
    // local space.
    tr->SetLocalPosition(position);
    tr->SetLocalRotation(_rotation);
}

engine::Ref<Line3D> Line3DComponent::Data::CreateLine(
    const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create();
    const engine::Ref<Line3D> line = object->AddComponent<Line3D>();
    object->GetTransform()->SetParent(parent, false);
    UpdateVisuals(line, false);
    // Comes after UpdateVisuals, which has built the mesh that the collider is given.
    if (hasCollider)
        object->AddComponent<engine::MeshCollider>()->SetSharedMesh(
            line->MeshFilter()->SharedMesh());
    return line;
}

// ReconstructImmediate rebuilds only a dirty line. A new mesh or mesh scale marks it through its
// setter, but assigning path marks nothing, so a changed path alone needs `forced`.
void Line3DComponent::Data::UpdateVisuals(const engine::Ref<Line3D>& line, bool forced) {
    if (!line) return;
    line->SetMesh(referenceMesh);
    line->Renderer()->SetSharedMaterial(material);
    line->path = path;
    line->SetMeshScale(meshScale);
    line->GetTransform()->SetLocalScale(scale);
    if (forced) line->SetDirty();
    line->ReconstructImmediate();
}

// ---- PointComponent ----------------------------------------------------------------------------

engine::Vector3 PointComponent::Data::WorldPosition() const {
    // Worked out on each call, so the answer follows a parent that moves.
    return ParentTr ? ParentTr->TransformPoint(position) : position;
}

engine::Any PointComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    return index == 0 ? engine::Any(WorldPosition()) : engine::Any();
}
