// Shared set-up of the interaction, movable item and pet tests: an engine stepping frames of
// 0.02 s on a baked 20 m floor, characters that walk it with an animator whose states are Idle
// and Walk (looping), Wave (1 s) and Bow (0.5 s), interaction classes by name and reusable
// effects.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/math/bounds.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_data.h"
#include "foundation/pools/reusable_item.h"
#include "game/interactions/interaction_class.h"
#include "tests/engine/collider_builders.h"
#include "tests/engine/nav_test_support.h"

namespace interactions_test {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using testing_support::Flat;
using testing_support::Hash;
using testing_support::Object;

/// An interaction class asset named `name`.
inline Ref<InteractionClass> MakeClass(const std::string& name) {
    auto cls = engine::Object::Create<InteractionClass>();
    cls->SetName(name);
    return cls;
}

/// A reusable effect that shows its own object while playing.
inline Ref<BasicReusableItem> MakeEffect(const char* name) {
    auto go = Object(name, {});
    go->SetActive(false);
    auto effect = go->AddComponent<BasicReusableItem>();
    effect->mainGameObject = go;
    go->SetActive(true);
    return effect;
}

/// A walking character: its object, its character and its animator.
using Mover = testing_support::NavCharacter;

class FloorTest : public ::testing::Test {
protected:
    FloorTest() : world(0.02f, 0.02f) {
        testing_support::Floor(20);
        Ref<engine::NavMeshData> data;
        EXPECT_TRUE(
            testing_support::BakeColliders(engine::Bounds(Vector3::Zero, {30, 10, 30}), data));
        engine::NavMesh::AddNavMeshData(data);
    }

    /// The states Idle and Walk (looping), Wave (1 s) and Bow (0.5 s).
    static Ref<engine::AnimatorController> Controller() {
        auto controller = engine::AnimatorController::Create("mover");
        testing_support::AddGestureLayer(*controller);
        return controller;
    }

    /// A character at `position` whose animation module plays Idle and Walk by itself.
    static Mover MakeMover(const Vector3& position) {
        Mover m = testing_support::AssembleNavCharacter("mover", position);
        testing_support::AddAnimator(m, Controller());
        m.object->SetActive(true);
        return m;
    }

    engine::TestWorld world;
};

}  // namespace interactions_test
