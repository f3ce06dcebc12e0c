// Shared set-up of the navigation tests: a clean engine with the built-in settings, level
// builders (floors and boxes as colliders), a bake of everything below a root, and agents.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "tests/engine/collider_builders.h"

namespace nav_test {

using engine::Bounds;
using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using testing_support::Box;
using testing_support::Floor;
using testing_support::Object;

class NavTest : public ::testing::Test {
protected:
    NavTest() : world(0.02f, 0.02f) {}

    /// The box around `sources` in the frame of `frame` (none: the world), grown by 0.1.
    static Bounds BoundsOf(const std::vector<engine::NavMeshBuildSource>& sources,
                           const Ref<engine::Transform>& frame = {}) {
        const engine::Matrix4x4 toFrame =
            frame ? engine::Matrix4x4::TRS(frame->Position(), frame->Rotation(), Vector3::One)
                        .Inverse()
                  : engine::Matrix4x4::Identity;
        Bounds bounds;
        for (const auto& s : sources) {
            const engine::Matrix4x4 m = toFrame * s.transform;
            Vector3 size;
            for (int c = 0; c < 3; ++c)
                size +=
                    Vector3(std::fabs(m(0, c)), std::fabs(m(1, c)), std::fabs(m(2, c))) * s.size[c];
            bounds.Encapsulate(Bounds(m.MultiplyPoint3x4(Vector3::Zero), size));
        }
        bounds.Expand(0.1f);
        return bounds;
    }

    /// Bakes the colliders below `root` (all scenes for none) in `root`'s frame and places the
    /// data there.
    engine::NavMeshDataInstance Bake(
        const Ref<GameObject>& root = {}, int32_t layerMask = -1,
        const engine::NavMeshBuildSettings& settings = NavMesh::GetSettingsByID(0)) {
        const Ref<engine::Transform> frame = root ? root->GetTransform() : Ref<engine::Transform>();
        std::vector<engine::NavMeshBuildSource> sources;
        engine::NavMeshBuilder::CollectSources(
            frame, layerMask, engine::NavMeshCollectGeometry::PhysicsColliders, 0, {}, sources);
        data = engine::Object::Create<engine::NavMeshData>(settings.agentTypeID);
        if (frame) {
            data->SetPosition(frame->Position());
            data->SetRotation(frame->Rotation());
        }
        EXPECT_TRUE(engine::NavMeshBuilder::UpdateNavMeshData(data, settings, sources,
                                                              BoundsOf(sources, frame)));
        return NavMesh::AddNavMeshData(data);
    }

    static Ref<NavMeshAgent> Agent(const std::string& name, const Vector3& position) {
        return Object(name, position)->AddComponent<NavMeshAgent>();
    }

    /// Steps frames until the agent has no path, at most `seconds` of them.
    void RunUntilArrived(const Ref<NavMeshAgent>& agent, float seconds = 20.0f) {
        for (float t = 0; t < seconds && agent->HasPath(); t += world.FrameTime()) world.Step();
    }

    /// The distance from `p` to the mesh (infinite when none is within 10 m).
    static float OffMesh(const Vector3& p, int32_t mask = NavMesh::AllAreas) {
        NavMeshHit hit;
        return NavMesh::SamplePosition(p, hit, 10.0f, mask) ? hit.distance : INFINITY;
    }

    /// A clean engine again, for tests that run a scene more than once.
    void Restart() {
        engine::ResetEngine();
        engine::Time::SetFixedDeltaTime(0.02f);
        data = {};
    }

    static float Flat(const Vector3& a, const Vector3& b) {
        return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
    }

    engine::TestWorld world;
    Ref<engine::NavMeshData> data;
};

}  // namespace nav_test
