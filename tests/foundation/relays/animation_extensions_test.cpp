/*
 * Checks the helpers that cross-fade an Animation state under a timed action and that read the
 * state an Animator is heading for. Two clocks are involved in the cross-fade: stepping the world
 * moves the blend weights on the component, while updating the ActionManager moves the state's
 * time. The tests advance one clock at a time to show which of them drives what. The failure cases
 * check that an error leaves no action behind in the manager.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "foundation/relays/animation_extensions.h"

using engine::AnimationClip;
using engine::GameObject;
using engine::Ref;

namespace {

// The wrap mode matters to the cross-fade test: a looping clip cannot end by itself, so if it
// stops, the fade stopped it.
Ref<AnimationClip> Legacy(const std::string& name, float length, engine::WrapMode mode) {
    auto clip = AnimationClip::Create(name, length);
    clip->SetLegacy(true);
    clip->SetWrapMode(mode);
    return clip;
}

}  // namespace

TEST(AnimationExtensions, CrossFadeStateDrivesTheStatesTimeFromATimedAction) {
    // A step of 0.0625 s is exact in binary, and two of them make exactly the 0.125 s fade.
    engine::TestWorld world(0.0625f);
    auto animation = GameObject::Create()->AddComponent<engine::Animation>();
    animation->AddClip(Legacy("idle", 1.0f, engine::WrapMode::Loop), "idle");
    animation->AddClip(Legacy("open", 2.0f, engine::WrapMode::Once), "open");
    ASSERT_TRUE(animation->Play("idle"));
    ActionManager actions;

    ActionManager::Action action =
        AnimationExtensions::CrossFadeState(animation, "open", actions, 0.125f);
    auto open = (*animation)["open"];
    // Speed 0 keeps the component from advancing the state, so its time is not counted twice once
    // the action starts to set it.
    EXPECT_FLOAT_EQ(open->Speed(), 0.0f);
    EXPECT_TRUE(open->Enabled());
    world.Step(2);
    EXPECT_FLOAT_EQ(open->Time(), 0.0f) << "the state's own clock stands still";
    EXPECT_FLOAT_EQ(open->Weight(), 1.0f) << "the cross-fade ran on the component";
    EXPECT_FALSE(animation->IsPlaying("idle"));

    actions.Update(0.5f);
    EXPECT_FLOAT_EQ(open->Time(), 0.5f);
    actions.Update(1.0f);
    EXPECT_FLOAT_EQ(open->Time(), 1.5f);
    EXPECT_FALSE(action.IsFinished());
    // The sum would be 2.5 s, but the time is held at the 2.0 s length of the clip.
    actions.Update(1.0f);
    EXPECT_FLOAT_EQ(open->Time(), 2.0f) << "the last tick lands on the length";
    EXPECT_TRUE(action.IsFinished()) << "the action lasts the state's length";
}

TEST(AnimationExtensions, CrossFadeStateWithoutTheStateStartsNothing) {
    // The capture has to exist before the call, since the missing state is logged as well as
    // thrown.
    engine::LogCapture log;
    engine::TestWorld world;
    auto animation = GameObject::Create()->AddComponent<engine::Animation>();
    ActionManager actions;
    EXPECT_THROW(AnimationExtensions::CrossFadeState(animation, "missing", actions, 0.1f),
                 engine::NullReferenceException);
    EXPECT_TRUE(log.Contains("could not be found"));
    // The count shows that the lookup fails before any action is handed to the manager.
    EXPECT_EQ(actions.TotalCount(), 0);
    EXPECT_THROW(AnimationExtensions::CrossFadeState(nullptr, "open", actions, 0.1f),
                 engine::NullReferenceException);
}

TEST(AnimationExtensions, ActiveStateInfoIsTheDestinationWhileATransitionRuns) {
    engine::TestWorld world(0.0625f);
    auto controller = engine::AnimatorController::Create("c");
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    // No default state is set, and the first check shows that the layer starts in the first one.
    layer.states.resize(2);
    layer.states[0].name = "A";
    layer.states[1].name = "B";
    controller->AddLayer(layer);
    auto animator = GameObject::Create()->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);

    EXPECT_TRUE(AnimationExtensions::GetActiveStateInfo(animator, 0).IsName("A"));
    animator->CrossFadeInFixedTime("B", 0.25f, 0);
    // An update of zero length lets the animator take up the requested transition without moving
    // along it, so it is still at the very start when read.
    animator->Update(0.0f);
    EXPECT_TRUE(AnimationExtensions::GetActiveStateInfo(animator, 0).IsName("B"));
    // The animator itself still names the state being left, so the helper must have looked at the
    // next state instead.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("A"));
}
