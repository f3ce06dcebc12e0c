// Shared set-up of the navigation tests: a clean engine stepping frames of one fixed step each,
// floors and boxes as colliders, a bake of every collider in the world frame, and walkers with an
// agent and a mover.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/collider.h"
#include "idle/navigation/nav_mesh_move_module.h"
#include "tests/engine/collider_builders.h"

namespace idle_test {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using testing_support::Box;
using testing_support::Floor;
using testing_support::Object;

/// The distance of two points seen from above.
inline float Flat(const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

/// A walker's object and its parts.
struct Walker {
    Ref<GameObject> object;
    Ref<engine::NavMeshAgent> agent;
    Ref<NavMeshMoveModule> mover;

    engine::Transform& Transform() const { return *object->GetTransform(); }
    Vector3 Position() const { return Transform().Position(); }
};

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() : world(0.02f, 0.02f) {}

    /// Bakes every collider of the loaded scenes within 30 m of the origin, in the world frame,
    /// and places the mesh.
    void Bake() {
        std::vector<engine::NavMeshBuildSource> sources;
        engine::NavMeshBuilder::CollectSources(
            {}, -1, engine::NavMeshCollectGeometry::PhysicsColliders, 0, {}, sources);
        data = engine::Object::Create<engine::NavMeshData>(0);
        ASSERT_TRUE(engine::NavMeshBuilder::UpdateNavMeshData(
            data, engine::NavMesh::GetSettingsByID(0), sources,
            engine::Bounds(Vector3::Zero, {60, 10, 60})));
        engine::NavMesh::AddNavMeshData(data);
    }

    /// A walker at `position`: an agent and its mover.
    static Walker MakeWalker(const Vector3& position) {
        Walker w;
        w.object = Object("walker", position);
        w.agent = w.object->AddComponent<engine::NavMeshAgent>();
        w.mover = w.object->AddComponent<NavMeshMoveModule>();
        return w;
    }

    engine::TestWorld world;
    Ref<engine::NavMeshData> data;
};

}  // namespace idle_test
