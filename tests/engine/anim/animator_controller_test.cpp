/*
 * Checks that AnimatorController::FromJson turns a JSON description into a controller that an
 * Animator can play, and that it refuses a faulty description with a message giving the place. The
 * first test goes the whole way from text to playback: it parses, binds the controller to an
 * animator, then steps a world and watches the states change. The table test stops at parsing and
 * looks at the errors. The last test supplies the two hooks in the options, one making state
 * behaviours and one looking up motions, and checks that animators sharing a controller get
 * separate behaviours.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "tests/engine/format_error.h"

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorControllerJsonOptions;
using nlohmann::json;

namespace {

// Closed is listed second, so starting there shows that defaultState is read and not just the
// first state taken. Closed also gives no length and Glow has no states, which puts the defaults
// and the empty layer under test. The exit transition names no destination, so where it leads
// depends on the layer's default state.
const char* kDoor = R"({
  "name": "Door",
  "parameters": [
    {"name": "Open", "type": "Trigger"},
    {"name": "Locks", "type": "Int", "default": 2},
    {"name": "Rate", "type": "Float", "default": 0.5},
    {"name": "Broken", "type": "Bool", "default": true}
  ],
  "layers": [
    {"name": "Base Layer", "defaultState": "Closed",
     "states": [
       {"name": "Opening", "length": 0.5, "tag": "moving",
        "transitions": [{"destination": "Open", "hasExitTime": true, "exitTime": 1, "duration": 0}]},
       {"name": "Closed", "loop": true, "speed": 2, "speedParameter": "Rate",
        "transitions": [{"destination": "Opening", "duration": 0.125, "name": "unlock",
                         "conditions": [{"mode": "If", "parameter": "Open"},
                                        {"mode": "Less", "parameter": "Locks", "threshold": 1}]}]},
       {"name": "Open", "length": 2, "loop": true}
     ],
     "anyStateTransitions": [{"isExit": true, "hasFixedDuration": false, "duration": 0.5,
                              "canTransitionToSelf": false,
                              "conditions": [{"mode": "IfNot", "parameter": "Broken"}]}]},
    {"name": "Glow", "defaultWeight": 0.25, "states": []}
  ]
})";

}  // namespace

TEST(AnimatorController, ReadsJsonThatAnAnimatorPlays) {
    engine::TestWorld world(0.0625f);
    auto controller = AnimatorController::FromJson(json::parse(kDoor));
    EXPECT_EQ(controller->Name(), "Door");
    ASSERT_EQ(controller->Layers().size(), 2u);
    EXPECT_EQ(controller->Parameters()[1].defaultInt, 2);

    auto animator = engine::GameObject::Create()->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
    // Both reads on layer 1 come before the first step, so binding the controller alone must set
    // up the layers and their weights.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.25f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).ShortNameHash(), 0)
        << "an empty layer plays nothing";
    world.Step();
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Closed"));
    EXPECT_FLOAT_EQ(info.NormalizedTime(), 0.0625f)
        << "speed 2 times Rate 0.5 over a 1 s default length";

    // The trigger alone is not enough, because the conditions of a transition must hold together
    // and Locks is still 2, not less than 1. The trigger stays set through this step, so the next
    // one needs only Locks to change.
    animator->SetTrigger("Open");
    world.Step();
    EXPECT_FALSE(animator->IsInTransition(0)) << "two locks left";
    animator->SetInteger("Locks", 0);
    world.Step();
    ASSERT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetAnimatorTransitionInfo(0).UserNameHash(),
              Animator::StringToHash("unlock"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsTag("moving"));
    // Opening lasts 0.5 s, or 8 frames of 1/16 s, and starts to play with the frame after the
    // transition began. The 0.125 s blend takes the first 2 of those frames; at frame 8 exit time
    // 1 is reached and the zero duration switches to Open. Ten steps leave 2 frames to spare.
    world.Step(10);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));

    animator->SetBool("Broken", false);
    world.Step();
    ASSERT_TRUE(animator->IsInTransition(0)) << "an exit goes to the default state";
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Closed"));
    // The duration is not fixed, so 0.5 means half of the source's length: half of Open's 2 s is 1
    // s, or 16 frames.
    world.Step(16);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    // Broken is still false, so the any-state condition keeps holding in Closed. Only
    // canTransitionToSelf being false stops the layer from blending Closed into Closed again.
    world.Step(4);
    EXPECT_FALSE(animator->IsInTransition(0)) << "not to itself";
}

TEST(AnimatorController, RefusesBadJsonNamingThePlace) {
    // A case may break more than one rule, and then its message also fixes the order of the
    // checks: the "Sometimes" mode is reported although parameter "n" is not declared either.
    // Other cases add a valid part to reach the check they mean, such as hasExitTime beside the
    // unknown destination "T", without which the transition would also lack a condition or exit
    // time. The controller's name appears in the path only when the JSON gives one.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"([1])", "AnimatorController: expected an object"},
        {R"({"name": "A", "parameters": [{"name": "p", "type": "Colour"}]})",
         "AnimatorController \"A\".parameters[0].type: unknown value \"Colour\""},
        {R"({"parameters": [{"name": "p", "type": "Int"}, {"name": "p", "type": "Bool"}]})",
         "AnimatorController.parameters[1]: Parameter \"p\": a parameter of that name"},
        {R"({"layers": [{"states": []}]})", "AnimatorController.layers[0]: missing \"name\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "speed": "fast"}]}]})",
         "AnimatorController.layers[0].states[0].speed: expected a number"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S"}, {"name": "S"}]}]})",
         "layers[0]: layer \"L\", state \"S\": a second state of that name"},
        {R"({"layers": [{"name": "L", "defaultState": "X", "states": [{"name": "S"}]}]})",
         "there is no default state \"X\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"destination": "T", "hasExitTime": true}]}]}]})",
         "layers[0]: layer \"L\", state \"S\", transition 0: there is no state \"T\" in the layer"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"destination": "S"}]}]}]})",
         "a transition needs a condition or an exit time"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"destination": "S",
             "conditions": [{"mode": "If", "parameter": "nope"}]}]}]}]})",
         "there is no parameter \"nope\""},
        {R"({"parameters": [{"name": "n", "type": "Float"}],
             "layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"destination": "S",
             "conditions": [{"mode": "Equals", "parameter": "n", "threshold": 1}]}]}]}]})",
         "the condition does not fit the type of parameter \"n\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "transitions": [{"destination": "S",
             "hasExitTime": true, "conditions": [{"mode": "Sometimes", "parameter": "n"}]}]}]}]})",
         "transitions[0].conditions[0].mode: unknown value \"Sometimes\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "speedParameter": "q"}]}]})",
         "there is no float parameter \"q\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "behaviours": [{"type": "X"}]}]}]})",
         "states[0].behaviours[0]: state behaviours need a behaviour factory"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "motion": {"$ref": "anim/s"}}]}]})",
         "states[0].motion: motions need an asset resolver"},
        {R"({"layers": [{"name": "L", "states": [{"name": "S", "length": -1}]}]})",
         "the length must be a finite"},
        {R"({"layers": [{"name": "L"}, {"name": "L"}]})",
         "layers[1]: layer \"L\": a layer of that name exists"},
    };
    // The lambda passes the JSON without options, which is why the behaviours and motion cases
    // fail for want of a factory and a resolver.
    for (const auto& c : cases)
        testing_support::ExpectFormatError(
            [](const auto& j) { return AnimatorController::FromJson(j); }, c.json, c.message);
    // This runs after the whole table, so a controller left behind by any one of the failed parses
    // would show up here.
    EXPECT_EQ(engine::Object::FindObjectsOfType<AnimatorController>().size(), 0u)
        << "nothing half-made stays";
}

namespace {

// The counter is reached through a pointer, so copies of a Greeter add to the same int. It is not
// owned, must be set before the first enter, and must outlive the animators that play the state.
struct Greeter : engine::StateMachineBehaviour {
    std::string greeting;
    int* entered = nullptr;
    void OnStateEnter(Animator&, const engine::AnimatorStateInfo&, int32_t) override { ++*entered; }
};

}  // namespace

TEST(AnimatorController, JsonBehavioursAndMotionsComeFromTheOptions) {
    engine::TestWorld world;
    int entered = 0;
    auto clip = engine::AnimationClip::Create("wave", 0.25f);
    clip->SetLooping(true);
    AnimatorControllerJsonOptions options;
    // Reports an unknown type with the path it was handed, so the error can name the entry. For a
    // known type it fills in a local Greeter and wraps it in a factory, from which the animators
    // get their own instances.
    options.behaviour = [&entered](
                            const json& entry,
                            const std::string& path) -> engine::StateMachineBehaviourFactory {
        if (entry.at("type") != "Greeter")
            throw engine::FormatException(path + ": unknown behaviour");
        Greeter g;
        g.greeting = entry.at("greeting");
        g.entered = &entered;
        return engine::BehaviourFactoryOf(g);
    };
    // An unknown key gives an empty reference instead of throwing; turning that into an error is
    // left to FromJson, as the last check of this test expects.
    options.resolve = [clip](const std::string& key) {
        return key == "anim/wave" ? clip.AsObject() : engine::Ref<engine::Object>();
    };
    auto controller =
        AnimatorController::FromJson(json::parse(R"({"layers": [{"name": "L", "states": [
        {"name": "Wave", "motion": {"$ref": "anim/wave"}, "behaviours": [{"type": "Greeter", "greeting": "hi"}]}]}]})"),
                                     options);
    EXPECT_EQ(controller->AnimationClips(), std::vector<engine::Ref<engine::AnimationClip>>{clip});

    auto a = engine::GameObject::Create()->AddComponent<Animator>();
    auto b = engine::GameObject::Create()->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(controller);
    b->SetRuntimeAnimatorController(controller);
    world.Step();
    // One enter for each of the two animators, both counted through the shared pointer.
    EXPECT_EQ(entered, 2);
    EXPECT_NE(a->GetBehaviour<Greeter>(), b->GetBehaviour<Greeter>())
        << "one instance per animator";
    EXPECT_EQ(a->GetBehaviour<Greeter>()->greeting, "hi");
    // The JSON state sets neither length nor loop, so both values can only come from the clip:
    // 0.25 s, and looping because of SetLooping above.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).Length(), 0.25f) << "the motion's length";
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).Loop());

    // The options do have a resolver here, so this is not the missing-resolver error of the table:
    // the resolver is asked for "x" and finds nothing.
    EXPECT_THROW(
        AnimatorController::FromJson(
            json::parse(
                R"({"layers": [{"name": "L", "states": [{"name": "S", "motion": {"$ref": "x"}}]}]})"),
            options),
        engine::FormatException);
}
