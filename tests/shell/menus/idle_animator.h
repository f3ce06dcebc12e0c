// A disabled animator on `go` whose one layer holds the named states, each a second long: it is
// not ready until the test enables it.
#pragma once
#include <initializer_list>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"

namespace menus_test {

inline engine::Ref<engine::Animator> IdleAnimator(const engine::Ref<engine::GameObject>& go,
                                                  std::initializer_list<const char*> states) {
    auto animator = go->AddComponent<engine::Animator>();
    auto controller = engine::AnimatorController::Create(go->Name() + " controller");
    engine::AnimatorControllerLayer layer;
    for (const char* name : states) {
        engine::AnimatorState state;
        state.name = name;
        state.length = 1;
        layer.states.push_back(state);
    }
    controller->AddLayer(layer);
    animator->SetRuntimeAnimatorController(controller);
    animator->SetEnabled(false);
    return animator;
}

}  // namespace menus_test
