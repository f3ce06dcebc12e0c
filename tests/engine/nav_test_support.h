// Test support: characters that walk a navigation mesh baked from the scene's colliders, with an
// animator whose states are Idle and Walk (looping), Wave (1 s) and Bow (0.5 s).
#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/navigation/nav_mesh_move_module.h"
#include "tests/engine/collider_builders.h"

namespace testing_support {

/// The hash of the animator state named `state`.
inline int32_t Hash(const char* state) { return engine::Animator::StringToHash(state); }
/// The distance of two points seen from above.
inline float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    return engine::Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

/// A walking character's object and its parts; the animator is none unless one was added.
struct NavCharacter {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<NavMeshMoveModule> mover;
    engine::Ref<BaseNavigationCharacter> character;
    engine::Ref<engine::Animator> animator;

    engine::Transform& Transform() const { return *object->GetTransform(); }
    engine::Vector3 Position() const { return Transform().Position(); }
    /// The state layer 0 plays or heads for.
    int32_t Heading() const {
        const auto next = animator->GetNextAnimatorStateInfo(0);
        return next.ShortNameHash() != 0 ? next.ShortNameHash()
                                         : animator->GetCurrentAnimatorStateInfo(0).ShortNameHash();
    }
};

/// A character named `name` at `position` with an agent, a mover and a navigation character
/// that moves by it. Its object is left inactive, so that the caller finishes it before it wakes.
inline NavCharacter AssembleNavCharacter(const std::string& name, const engine::Vector3& position) {
    NavCharacter c;
    c.object = Object(name, position);
    c.object->SetActive(false);
    c.agent = c.object->AddComponent<engine::NavMeshAgent>();
    c.mover = c.object->AddComponent<NavMeshMoveModule>();
    c.character = c.object->AddComponent<BaseNavigationCharacter>();
    c.character->moveModule = c.mover;
    return c;
}

/// Gives `c` an animator playing `controller`, wired into its animation module with Idle as the
/// idle and Walk as the walk animation.
inline void AddAnimator(NavCharacter& c,
                        const engine::Ref<engine::AnimatorController>& controller) {
    c.animator = c.object->AddComponent<engine::Animator>();
    c.animator->SetRuntimeAnimatorController(controller);
    auto& module = *c.character->animationModule;
    module.animator = c.animator;
    module.idleAnimation.animation = Hash("Idle");
    module.walkAnimation.animation = Hash("Walk");
}

/// Adds to `controller` the layer "Base" with the states Idle and Walk (1 s, looping), Wave (1 s)
/// and Bow (0.5 s).
inline void AddGestureLayer(engine::AnimatorController& controller) {
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    const struct {
        const char* name;
        float length;
        bool loop;
    } states[] = {{"Idle", 1, true}, {"Walk", 1, true}, {"Wave", 1, false}, {"Bow", 0.5f, false}};
    for (const auto& s : states) {
        engine::AnimatorState state;
        state.name = s.name;
        auto clip = engine::AnimationClip::Create(s.name, s.length);
        clip->SetLooping(s.loop);
        state.motion = clip;
        layer.states.push_back(state);
    }
    controller.AddLayer(layer);
}

/// Bakes every physics collider of the loaded scenes inside `bounds`, in the world frame, into
/// new data for agent type 0 kept in `data`; whether the bake succeeded. The data is not placed.
[[nodiscard]] inline bool BakeColliders(const engine::Bounds& bounds,
                                        engine::Ref<engine::NavMeshData>& data) {
    std::vector<engine::NavMeshBuildSource> sources;
    engine::NavMeshBuilder::CollectSources({}, -1, engine::NavMeshCollectGeometry::PhysicsColliders,
                                           0, {}, sources);
    data = engine::Object::Create<engine::NavMeshData>(0);
    return engine::NavMeshBuilder::UpdateNavMeshData(data, engine::NavMesh::GetSettingsByID(0),
                                                     sources, bounds);
}

}  // namespace testing_support
