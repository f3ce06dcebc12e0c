// Shared set-up of the navigation character tests: a clean engine stepping frames of one fixed
// step each, floors and boxes as colliders, a bake of every collider in the world frame, and
// characters with an agent, a mover and (when asked) an animator whose states are Idle, Walk,
// Wave (1 s) and Bow (0.5 s).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/collider.h"
#include "idle/navigation/base_navigation_character.h"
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

inline int32_t Hash(const char* state) { return engine::Animator::StringToHash(state); }
/// The distance of two points seen from above.
inline float Flat(const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

/// A character's object and its parts.
struct Walker {
    Ref<GameObject> object;
    Ref<engine::NavMeshAgent> agent;
    Ref<NavMeshMoveModule> mover;
    Ref<BaseNavigationCharacter> character;
    Ref<engine::Animator> animator;

    engine::Transform& Transform() const { return *object->GetTransform(); }
    Vector3 Position() const { return Transform().Position(); }
    /// The state layer 0 plays or heads for.
    int32_t Heading() const {
        const auto next = animator->GetNextAnimatorStateInfo(0);
        return next.ShortNameHash() != 0 ? next.ShortNameHash()
                                         : animator->GetCurrentAnimatorStateInfo(0).ShortNameHash();
    }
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

    /// An animator controller with the states Idle and Walk (1 s, looping), Wave (1 s) and Bow
    /// (0.5 s), and the float parameter "walkSpeed".
    static Ref<engine::AnimatorController> Controller() {
        auto controller = engine::AnimatorController::Create("walker");
        controller->AddParameter(
            {"walkSpeed", engine::AnimatorControllerParameterType::Float, 0.0f});
        engine::AnimatorControllerLayer layer;
        layer.name = "Base";
        const struct {
            const char* name;
            float length;
            bool loop;
        } states[] = {
            {"Idle", 1, true}, {"Walk", 1, true}, {"Wave", 1, false}, {"Bow", 0.5f, false}};
        for (const auto& s : states) {
            engine::AnimatorState state;
            state.name = s.name;
            auto clip = engine::AnimationClip::Create(s.name, s.length);
            clip->SetLooping(s.loop);
            state.motion = clip;
            layer.states.push_back(state);
        }
        controller->AddLayer(layer);
        return controller;
    }

    /// A character at `position`: agent, mover and character, and with `animated` an animator
    /// wired into its animation module (idle Idle, walk Walk, speed into "walkSpeed").
    static Walker MakeWalker(const Vector3& position, bool animated = false) {
        Walker w;
        w.object = Object("walker", position);
        w.object->SetActive(false);
        w.agent = w.object->AddComponent<engine::NavMeshAgent>();
        w.mover = w.object->AddComponent<NavMeshMoveModule>();
        w.character = w.object->AddComponent<BaseNavigationCharacter>();
        w.character->moveModule = w.mover;
        if (animated) {
            w.animator = w.object->AddComponent<engine::Animator>();
            w.animator->SetRuntimeAnimatorController(Controller());
            auto& module = *w.character->animationModule;
            module.animator = w.animator;
            module.idleAnimation.animation = Hash("Idle");
            module.walkAnimation.animation = Hash("Walk");
            module.walkAnimationSpeed = Hash("walkSpeed");
            module.walkSpeedRate = 0.5f;
        }
        w.object->SetActive(true);
        return w;
    }

    engine::TestWorld world;
    Ref<engine::NavMeshData> data;
};

}  // namespace idle_test
