// Shared set-up of the interaction, movable item and pet tests: an engine stepping frames of
// 0.02 s on a baked 20 m floor, characters that walk it with an animator whose states are Idle
// and Walk (looping), Wave (1 s) and Bow (0.5 s), interaction classes by name and reusable
// effects.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "foundation/pools/reusable_item.h"
#include "game/interactions/interaction_class.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/navigation/nav_mesh_move_module.h"
#include "tests/engine/collider_builders.h"

namespace interactions_test {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using testing_support::Object;

inline int32_t Hash(const char* state) { return engine::Animator::StringToHash(state); }
/// The distance of two points seen from above.
inline float Flat(const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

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

/// A walking character's object, its character and its animator.
struct Mover {
    Ref<GameObject> object;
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

class FloorTest : public ::testing::Test {
protected:
    FloorTest() : world(0.02f, 0.02f) {
        testing_support::Floor(20);
        std::vector<engine::NavMeshBuildSource> sources;
        engine::NavMeshBuilder::CollectSources(
            {}, -1, engine::NavMeshCollectGeometry::PhysicsColliders, 0, {}, sources);
        auto data = engine::Object::Create<engine::NavMeshData>(0);
        EXPECT_TRUE(engine::NavMeshBuilder::UpdateNavMeshData(
            data, engine::NavMesh::GetSettingsByID(0), sources,
            engine::Bounds(Vector3::Zero, {30, 10, 30})));
        engine::NavMesh::AddNavMeshData(data);
    }

    /// The states Idle and Walk (looping), Wave (1 s) and Bow (0.5 s).
    static Ref<engine::AnimatorController> Controller() {
        auto controller = engine::AnimatorController::Create("mover");
        engine::AnimatorControllerLayer layer;
        layer.name = "Base";
        for (const auto& [name, length, loop] : {std::tuple{"Idle", 1.0f, true},
                                                 {"Walk", 1.0f, true},
                                                 {"Wave", 1.0f, false},
                                                 {"Bow", 0.5f, false}}) {
            engine::AnimatorState state;
            state.name = name;
            auto clip = engine::AnimationClip::Create(name, length);
            clip->SetLooping(loop);
            state.motion = clip;
            layer.states.push_back(state);
        }
        controller->AddLayer(layer);
        return controller;
    }

    /// A character at `position` whose animation module plays Idle and Walk by itself.
    static Mover MakeMover(const Vector3& position) {
        Mover m;
        m.object = Object("mover", position);
        m.object->SetActive(false);
        m.object->AddComponent<engine::NavMeshAgent>();
        auto mover = m.object->AddComponent<NavMeshMoveModule>();
        m.character = m.object->AddComponent<BaseNavigationCharacter>();
        m.character->moveModule = mover;
        m.animator = m.object->AddComponent<engine::Animator>();
        m.animator->SetRuntimeAnimatorController(Controller());
        auto& module = *m.character->animationModule;
        module.animator = m.animator;
        module.idleAnimation.animation = Hash("Idle");
        module.walkAnimation.animation = Hash("Walk");
        m.object->SetActive(true);
        return m;
    }

    engine::TestWorld world;
};

}  // namespace interactions_test
