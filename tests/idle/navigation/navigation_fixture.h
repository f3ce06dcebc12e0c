// Shared set-up of the navigation character tests: a clean engine stepping frames of one fixed
// step each, floors and boxes as colliders, a bake of every collider in the world frame, and
// characters with an agent, a mover and (when asked) an animator whose states are Idle, Walk,
// Wave (1 s) and Bow (0.5 s).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/collider.h"
#include "tests/engine/collider_builders.h"
#include "tests/engine/nav_test_support.h"

namespace idle_test {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using testing_support::Box;
using testing_support::Flat;
using testing_support::Floor;
using testing_support::Hash;
using testing_support::Object;

/// A character's object and its parts.
using Walker = testing_support::NavCharacter;

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() : world(0.02f, 0.02f) {}

    /// Bakes every collider of the loaded scenes within 30 m of the origin, in the world frame,
    /// and places the mesh.
    void Bake() {
        ASSERT_TRUE(
            testing_support::BakeColliders(engine::Bounds(Vector3::Zero, {60, 10, 60}), data));
        engine::NavMesh::AddNavMeshData(data);
    }

    /// An animator controller with the states Idle and Walk (1 s, looping), Wave (1 s) and Bow
    /// (0.5 s), and the float parameter "walkSpeed".
    static Ref<engine::AnimatorController> Controller() {
        auto controller = engine::AnimatorController::Create("walker");
        controller->AddParameter(
            {"walkSpeed", engine::AnimatorControllerParameterType::Float, 0.0f});
        testing_support::AddGestureLayer(*controller);
        return controller;
    }

    /// A character at `position`: agent, mover and character, and with `animated` an animator
    /// wired into its animation module (idle Idle, walk Walk, speed into "walkSpeed").
    static Walker MakeWalker(const Vector3& position, bool animated = false) {
        Walker w = testing_support::AssembleNavCharacter("walker", position);
        if (animated) {
            testing_support::AddAnimator(w, Controller());
            auto& module = *w.character->animationModule;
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
