/*
 * Drives an Animator through a small hand-built controller and checks states, transitions,
 * parameters and callbacks after exact numbers of frames. Most tests use the fixture, which owns a
 * world with a frame of 1/16 s and an animator already bound to the hero controller. They set a
 * parameter or ask for a state, then advance time with world.Step, or call Update(0) to apply a
 * request without letting time pass. Behaviours report through a journal shared by their copies,
 * so the order of callbacks can be compared as plain lines. The last test lets a callback change,
 * unbind or destroy the animator that is calling it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerLayer;
using engine::AnimatorState;
using engine::AnimatorStateInfo;
using engine::AnimatorStateTransition;
using engine::GameObject;
using engine::Ref;
using Type = engine::AnimatorControllerParameterType;
using Lines = std::vector<std::string>;

namespace {

// Frames of 1/16 s keep every sum exact.
constexpr float kFrameTime = 0.0625f;

/// Writes "<event> <state>" lines to a journal that every copy shares.
class Journaling : public engine::StateMachineBehaviour {
public:
    Journaling(std::shared_ptr<Lines> journal, std::string state)
        : journal(std::move(journal)), state(std::move(state)) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int32_t) override {
        Write("enter", info);
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int32_t) override {
        Write("update", info);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& info, int32_t) override {
        Write("exit", info);
    }

    std::shared_ptr<Lines> journal;
    std::string state;

private:
    // The check catches a callback that reaches the right behaviour with the wrong state's
    // information, for example the destination's during a transition. The journal line uses the
    // stored name, so it tells which behaviour was called.
    void Write(const char* event, const AnimatorStateInfo& info) {
        EXPECT_TRUE(info.IsName(state))
            << event << " " << state << " got another state's information";
        journal->push_back(std::string(event) + " " + state);
    }
};

AnimatorState State(const std::string& name, float length, bool loop) {
    AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    return s;
}

AnimatorStateTransition To(const std::string& destination, float duration) {
    AnimatorStateTransition t;
    t.destinationState = destination;
    t.duration = duration;
    return t;
}

// Takes the transition by value and returns it, as AtExit does, so the helpers nest:
// When(AtExit(To(...), 0.5f), ...) needs both the exit time and the condition. The threshold can
// be left out for If and IfNot, which test only whether the parameter is set.
AnimatorStateTransition When(AnimatorStateTransition t, AnimatorConditionMode mode,
                             const std::string& parameter, float threshold = 0.0f) {
    t.conditions.push_back({mode, parameter, threshold});
    return t;
}

AnimatorStateTransition AtExit(AnimatorStateTransition t, float exitTime) {
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

/// Idle (1 s, loop) <-> Run (0.5 s, loop, speed parameter) on the bool "Run"; any state -> Jump
/// (1 s) on the trigger "Jump"; Jump -> Land at its end; Land (0.5 s) -> Idle at its end over
/// half of Land's length.
Ref<AnimatorController> HeroController(const std::shared_ptr<Lines>& journal = nullptr) {
    auto controller = AnimatorController::Create("Hero");
    controller->AddParameter("Jump", Type::Trigger);
    controller->AddParameter("Run", Type::Bool);
    // Built by hand because the short form of AddParameter takes no default value. With Speed at
    // 1, Run plays at its plain rate until a test changes it.
    engine::AnimatorControllerParameter speed;
    speed.name = "Speed";
    speed.defaultFloat = 1.0f;
    controller->AddParameter(speed);
    // No state or transition uses Count; it gives the parameter test an integer to work with.
    controller->AddParameter("Count", Type::Int);

    AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    AnimatorState idle = State("Idle", 1.0f, true);
    idle.tag = "calm";
    idle.transitions.push_back(When(To("Run", 0.125f), AnimatorConditionMode::If, "Run"));
    AnimatorState run = State("Run", 0.5f, true);
    run.speedParameter = "Speed";
    run.transitions.push_back(When(To("Idle", 0.125f), AnimatorConditionMode::IfNot, "Run"));
    AnimatorState jump = State("Jump", 1.0f, false);
    jump.transitions.push_back(AtExit(To("Land", 0.0f), 1.0f));
    AnimatorState land = State("Land", 0.5f, false);
    // Exit time 1 is the end of Land, and the duration of 0.5 is a fraction because it is not
    // fixed: half of 0.5 s is 0.25 s, or 4 frames.
    AnimatorStateTransition back = AtExit(To("Idle", 0.5f), 1.0f);
    back.hasFixedDuration = false;
    land.transitions.push_back(back);
    // The order matters. Idle comes first and no default state is named, so the layer starts
    // there; GetBehaviours is expected to follow this order; and the last test picks Jump as index
    // 2.
    layer.states = {idle, run, jump, land};
    AnimatorStateTransition toJump = When(To("Jump", 0.25f), AnimatorConditionMode::If, "Jump");
    toJump.canTransitionToSelf = false;
    layer.anyStateTransitions.push_back(toJump);
    // Each state gets a Journaling that carries its own name, which Write compares with the
    // information it receives. This must come before AddLayer, which is handed the finished layer.
    if (journal)
        for (auto& s : layer.states) s.AddBehaviour(Journaling(journal, s.name));
    controller->AddLayer(layer);
    return controller;
}

// Members are built in the order they are declared, so the world exists before the constructor
// body creates the game object, and on the way out the animator reference goes before the world
// does.
struct AnimatorFixture {
    explicit AnimatorFixture(const std::shared_ptr<Lines>& journal = nullptr) {
        animator = GameObject::Create("hero")->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(HeroController(journal));
    }
    AnimatorStateInfo Current() const { return animator->GetCurrentAnimatorStateInfo(0); }
    AnimatorStateInfo Next() const { return animator->GetNextAnimatorStateInfo(0); }

    engine::TestWorld world{kFrameTime};
    Ref<Animator> animator;
};

}  // namespace

TEST(Animator, HashesNamesWithCrc32) {
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9. The cast is needed
    // because hashes are signed 32-bit integers and this value has its top bit set.
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int32_t>(0xCBF43926u));
    EXPECT_EQ(Animator::StringToHash("Idle"), Animator::StringToHash(std::string("Idle")));
    EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("idle"));
}

TEST(Animator, StartsInTheDefaultStateAndAdvancesItsNormalizedTime) {
    AnimatorFixture f;
    ASSERT_TRUE(f.animator->IsInitialized());
    EXPECT_TRUE(f.Current().IsName("Idle"));
    EXPECT_TRUE(f.Current().IsName("Base Layer.Idle"));
    EXPECT_EQ(f.Current().FullPathHash(), Animator::StringToHash("Base Layer.Idle"));
    EXPECT_TRUE(f.Current().IsTag("calm"));
    EXPECT_FLOAT_EQ(f.Current().Length(), 1.0f);
    EXPECT_TRUE(f.Current().Loop());
    // 20 frames of 1/16 s make 1.25 s, which is 1.25 cycles of a 1 s state; the time does not wrap
    // back to 0.25.
    f.world.Step(20);
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 1.25f) << "a looping state counts its cycles";
    EXPECT_FALSE(f.animator->IsInTransition(0));
    EXPECT_EQ(f.Next().ShortNameHash(), 0);
}

TEST(Animator, TriggerStartsATransitionThatEndsInTheNextState) {
    AnimatorFixture f;
    f.world.Step(2);
    f.animator->SetTrigger("Jump");
    EXPECT_TRUE(f.animator->GetBool("Jump"));
    f.world.Step();
    EXPECT_FALSE(f.animator->GetBool("Jump")) << "the transition took the trigger";
    ASSERT_TRUE(f.animator->IsInTransition(0));
    EXPECT_TRUE(f.Current().IsName("Idle"));
    EXPECT_TRUE(f.Next().IsName("Jump"));
    EXPECT_FLOAT_EQ(f.Next().NormalizedTime(), 0.0f)
        << "the transition starts at the end of its update";
    EXPECT_TRUE(f.animator->GetAnimatorTransitionInfo(0).AnyState());

    // The blend lasts 0.25 s, or 4 frames, so 2 frames are half of it. Idle has now played 2 + 1 +
    // 2 = 5 frames, 5/16 = 0.3125, while Jump has played only the 2 since the transition began.
    f.world.Step(2);
    EXPECT_FLOAT_EQ(f.animator->GetAnimatorTransitionInfo(0).NormalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.3125f) << "the source keeps playing";
    EXPECT_FLOAT_EQ(f.Next().NormalizedTime(), 0.125f);
    // Jump keeps the time it gathered during the blend: 4 frames of its 1 s are 0.25, so it does
    // not start over when it becomes the current state.
    f.world.Step(2);
    EXPECT_FALSE(f.animator->IsInTransition(0));
    EXPECT_TRUE(f.Current().IsName("Jump"));
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.25f);

    f.animator->SetTrigger("Jump");
    f.world.Step();
    EXPECT_FALSE(f.animator->IsInTransition(0)) << "this any-state transition may not go to itself";
    EXPECT_TRUE(f.animator->GetBool("Jump")) << "an unused trigger stays set";
    f.animator->ResetTrigger("Jump");
    EXPECT_FALSE(f.animator->GetBool("Jump"));
}

TEST(Animator, ExitTimesChainStatesAndNormalizedDurationsFollowTheSource) {
    AnimatorFixture f;
    // Play applies at the start of the next update, which then advances the state in the same
    // step; that is why 15 steps give exactly 15/16.
    f.animator->Play("Jump");
    f.world.Step(15);
    EXPECT_TRUE(f.Current().IsName("Jump"));
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.9375f);
    f.world.Step();
    EXPECT_TRUE(f.Current().IsName("Land")) << "exit time 1 with duration 0 switches at once";
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.0f);
    // 8 frames are the whole 0.5 s of Land, so its exit time is reached in this step and the
    // transition to Idle begins with Idle at 0.
    f.world.Step(8);
    ASSERT_TRUE(f.animator->IsInTransition(0));
    const auto transition = f.animator->GetAnimatorTransitionInfo(0);
    EXPECT_EQ(transition.GetDurationUnit(), engine::DurationUnit::Normalized);
    EXPECT_FLOAT_EQ(transition.Duration(), 0.5f);
    EXPECT_EQ(transition.NameHash(), Animator::StringToHash("Land -> Idle"));
    f.world.Step(3);
    EXPECT_TRUE(f.animator->IsInTransition(0));
    f.world.Step();
    EXPECT_FALSE(f.animator->IsInTransition(0)) << "half of Land's 0.5 s is 4 frames";
    EXPECT_TRUE(f.Current().IsName("Idle"));
    // Idle played along for the 4 frames of the blend, and 4/16 of its 1 s is 0.25.
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.25f);
}

// An exit time below 1 on a looping state is a point in each cycle and has to be crossed while the
// condition holds. 11 steps take Spin to 0.6875, past 0.5, before Go is set. 12 more reach 23/16 =
// 1.4375, still short of the next crossing, and the 24th lands on 1.5 and switches.
TEST(Animator, ExitTimeBelowOneOnALoopIsReachedOncePerCycle) {
    engine::TestWorld world(kFrameTime);
    auto controller = AnimatorController::Create("Loop");
    controller->AddParameter("Go", Type::Bool);
    AnimatorControllerLayer layer;
    layer.name = "Base";
    AnimatorState spin = State("Spin", 1.0f, true);
    spin.transitions.push_back(
        When(AtExit(To("Rest", 0.0f), 0.5f), AnimatorConditionMode::If, "Go"));
    layer.states = {spin, State("Rest", 1.0f, true)};
    controller->AddLayer(layer);
    auto animator = GameObject::Create()->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);

    world.Step(11);
    animator->SetBool("Go", true);
    world.Step(12);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Spin"))
        << "0.5 passed before Go was set";
    world.Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Rest")) << "reached again at 1.5";
}

TEST(Animator, BehavioursHearEnterUpdateAndExitInOrder) {
    auto journal = std::make_shared<Lines>();
    AnimatorFixture f(journal);
    f.world.Step();
    EXPECT_EQ(*journal, (Lines{"enter Idle"})) << "no update in the update of the enter";
    f.world.Step();
    // The transition starts in the step that sees Run set. Run is entered there but not yet
    // updated, and its enter comes before the source's update.
    f.animator->SetBool("Run", true);
    f.world.Step();
    EXPECT_EQ(*journal, (Lines{"enter Idle", "update Idle", "enter Run", "update Idle"}));
    journal->clear();
    f.world.Step();
    EXPECT_EQ(*journal, (Lines{"update Idle", "update Run"})) << "both play during the transition";
    journal->clear();
    // The 0.125 s blend is 2 frames long, so it ends here. In that update Idle gets its exit in
    // place of another update, while Run goes on as usual.
    f.world.Step();
    EXPECT_EQ(*journal, (Lines{"exit Idle", "update Run"}));
    journal->clear();

    // Nothing is blended and no time passes, so the journal shows the old state's exit before the
    // new state's enter, with no updates between them.
    f.animator->Play("Jump");
    f.animator->Update(0.0f);
    EXPECT_EQ(*journal, (Lines{"exit Run", "enter Jump"})) << "a direct play switches at once";
    EXPECT_EQ(f.animator->GetBehaviours().size(), 4u);
    EXPECT_EQ(f.animator->GetBehaviour<Journaling>()->state, "Idle");
}

// CrossFade measures its duration against the destination: half of Run's 0.5 s is 0.25 s, so 2
// frames give 0.5. This differs from a controller's transition, whose normalized duration follows
// the source. Half of Idle's 1 s would take 8 frames, and 2 frames would give only 0.25.
TEST(Animator, CrossFadeRunsATransitionInNormalizedOrFixedTime) {
    AnimatorFixture f;
    f.world.Step(4);
    f.animator->CrossFade("Run", 0.5f);
    EXPECT_FALSE(f.animator->IsInTransition(0)) << "takes effect at the next update";
    f.animator->Update(0.0f);
    ASSERT_TRUE(f.animator->IsInTransition(0));
    EXPECT_TRUE(f.Next().IsName("Run"));
    // A transition asked for by code must not look like one from the controller: it comes from no
    // any-state entry and has no name given by a user. The duration is reported in the unit of the
    // call, not converted to seconds.
    const auto asked = [&](engine::DurationUnit unit, float duration) {
        const auto info = f.animator->GetAnimatorTransitionInfo(0);
        EXPECT_EQ(info.GetDurationUnit(), unit);
        EXPECT_FLOAT_EQ(info.Duration(), duration);
        EXPECT_FALSE(info.AnyState());
        EXPECT_EQ(info.UserNameHash(), 0);
    };
    asked(engine::DurationUnit::Normalized, 0.5f);
    f.world.Step(2);
    EXPECT_FLOAT_EQ(f.animator->GetAnimatorTransitionInfo(0).NormalizedTime(), 0.5f)
        << "half of Run's length is 0.25 s";
    EXPECT_FLOAT_EQ(f.Next().NormalizedTime(), 0.25f);

    // The offset is given in seconds here, and 0.25 s into the 1 s Jump is 0.25. The call arrives
    // while Idle still blends into Run, so it also shows what becomes of a transition that is cut
    // short.
    f.animator->CrossFadeInFixedTime("Jump", 0.5f, 0, 0.25f);
    f.animator->Update(0.0f);
    EXPECT_TRUE(f.Current().IsName("Run")) << "the cut transition's destination is the new source";
    EXPECT_TRUE(f.Next().IsName("Jump"));
    EXPECT_FLOAT_EQ(f.Next().NormalizedTime(), 0.25f);
    asked(engine::DurationUnit::Fixed, 0.5f);
    // The 0.5 s duration is 8 frames: after 7 the blend still runs, and the eighth ends it.
    f.world.Step(7);
    EXPECT_TRUE(f.animator->IsInTransition(0));
    f.world.Step();
    EXPECT_TRUE(f.Current().IsName("Jump"));

    f.animator->CrossFade("Jump", 0.5f);
    f.animator->Update(0.0f);
    EXPECT_FALSE(f.animator->IsInTransition(0))
        << "no restart of the playing state without an offset";
    f.animator->CrossFade("Jump", 0.0f, 0, 0.5f);
    f.animator->Update(0.0f);
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.5f) << "a zero duration switches at once";
}

// Without a time, Play on the state already playing leaves it alone: 4 + 1 frames give 0.3125. An
// explicit time of 0 does restart it, so leaving the time out and passing zero are different
// requests.
TEST(Animator, PlayJumpsToANormalizedTimeAndKeepsAPlayingStateByDefault) {
    AnimatorFixture f;
    f.world.Step(4);
    f.animator->Play("Idle");
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.3125f);
    f.animator->Play(Animator::StringToHash("Base Layer.Idle"), 0, 0.0f);
    f.animator->Update(0.0f);
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.0f);
    // Layer -1 names no certain layer, yet Run is found on the base layer. The offset is in
    // seconds, and 0.25 s of Run's 0.5 s length is 0.5.
    f.animator->PlayInFixedTime("Run", -1, 0.25f);
    f.animator->Update(0.0f);
    EXPECT_TRUE(f.Current().IsName("Run"));
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.5f);
}

namespace {

/// Sets a trigger in Update and reads the animator in LateUpdate.
class Driver : public engine::Behaviour {
public:
    Ref<Animator> animator;
    bool seenInLateUpdate = false;
    void Update() override { animator->SetTrigger("Jump"); }
    void LateUpdate() override { seenInLateUpdate = animator->IsInTransition(0); }
};

}  // namespace

TEST(Animator, TicksAfterUpdateAndBeforeLateUpdate) {
    AnimatorFixture f;
    auto driver = f.animator->GetGameObject()->AddComponent<Driver>();
    driver->animator = f.animator;
    f.world.Step();
    EXPECT_TRUE(driver->seenInLateUpdate);
}

TEST(Animator, SpeedsMultiplyAndUpdateModesPickTheClock) {
    AnimatorFixture f;
    f.animator->Play("Run");
    // Keeps the controller's own transition from Run back to Idle from firing, since that one
    // waits for Run to be false.
    f.animator->SetBool("Run", true);
    f.animator->SetFloat("Speed", 2.0f);
    // The speed parameter doubles the rate: 0.0625 s times 2 over a length of 0.5 s is 0.25. The
    // animator's own speed of 0.5 then multiplies with it, so the next frame adds only 0.125.
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(f.Current().SpeedMultiplier(), 2.0f);
    f.animator->SetSpeed(0.5f);
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.375f);

    f.animator->SetSpeed(1.0f);
    f.animator->SetFloat("Speed", 1.0f);
    // A frame of scaled time is now 1/32 s and adds 0.0625, while the unscaled clock goes on at
    // 1/16 s and adds 0.125.
    engine::Time::SetTimeScale(0.5f);
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.4375f) << "scaled time by default";
    f.animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.5625f);
    // The time scale goes back to 1 first, so that the frame again covers 1/16 s and holds two
    // fixed steps of 1/32 s. Together they add 0.125.
    engine::Time::SetTimeScale(1.0f);
    f.animator->SetUpdateMode(engine::AnimatorUpdateMode::AnimatePhysics);
    engine::Time::SetFixedDeltaTime(kFrameTime / 2);
    f.world.Step();
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.6875f) << "two fixed steps of half a frame";
}

TEST(Animator, ParametersAndLayersRefuseWhatIsNotThere) {
    engine::LogCapture log;
    AnimatorFixture f;
    f.animator->SetInteger("Count", 3);
    EXPECT_EQ(f.animator->GetInteger(Animator::StringToHash("Count")), 3);
    // A setter of the wrong type logs and leaves the value alone, so the integer is still 3
    // afterwards.
    f.animator->SetFloat("Count", 1.0f);
    EXPECT_TRUE(log.Contains("Parameter 'Count' is of another type."));
    EXPECT_EQ(f.animator->GetInteger("Count"), 3);
    f.animator->SetBool("Missing", true);
    EXPECT_TRUE(log.Contains("Parameter 'Missing' does not exist."));
    EXPECT_FALSE(f.animator->GetBool("Missing"));
    EXPECT_EQ(f.animator->ParameterCount(), 4);

    // A layer index out of range is logged and gives empty information with a name hash of 0, so
    // callers can read the result without a check.
    EXPECT_EQ(f.animator->GetCurrentAnimatorStateInfo(3).ShortNameHash(), 0);
    EXPECT_TRUE(log.Contains("Invalid Layer Index '3'"));
    f.animator->SetLayerWeight(-2, 1.0f);
    EXPECT_FLOAT_EQ(f.animator->GetLayerWeight(0), 1.0f);
    f.animator->SetLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(f.animator->GetLayerWeight(0), 0.0f);
    EXPECT_EQ(f.animator->GetLayerIndex("Base Layer"), 0);
    EXPECT_TRUE(f.animator->HasState(0, Animator::StringToHash("Land")));

    // Emptied so that the search below can match only what Play logs. A refused Play must also
    // leave no request behind, which the update of zero length shows.
    log.Clear();
    f.animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains("State could not be found"));
    f.animator->Update(0.0f);
    EXPECT_TRUE(f.Current().IsName("Idle"));
}

TEST(Animator, PlaysOnlyWhileEnabledAndRebindsAfterADisable) {
    engine::LogCapture log;
    AnimatorFixture f;
    f.animator->SetBool("Run", true);
    f.world.Step(8);
    f.animator->SetEnabled(false);
    EXPECT_FALSE(f.animator->IsInitialized());
    // The request made while disabled is logged and dropped, not kept for later: enabling brings
    // back Idle, not Jump.
    f.animator->Play("Jump");
    EXPECT_TRUE(log.Contains("Animator is not playing an AnimatorController"));
    f.animator->SetEnabled(true);
    EXPECT_TRUE(f.Current().IsName("Idle")) << "back at the default state";
    EXPECT_FALSE(f.animator->GetBool("Run")) << "and the default values";

    // With this flag set, deactivating the object must keep the state and its time. One frame of
    // the 0.5 s Land is 0.125; had the 4 inactive frames counted, it would stand at 0.625.
    f.animator->SetKeepAnimatorStateOnDisable(true);
    f.animator->Play("Land");
    f.world.Step();
    f.animator->GetGameObject()->SetActive(false);
    f.world.Step(4);
    f.animator->GetGameObject()->SetActive(true);
    EXPECT_TRUE(f.Current().IsName("Land"));
    EXPECT_FLOAT_EQ(f.Current().NormalizedTime(), 0.125f) << "kept, and held while inactive";

    // An animator without a controller must still accept calls: updating it does nothing and it
    // reports no layers.
    auto bare = GameObject::Create()->AddComponent<Animator>();
    EXPECT_FALSE(bare->IsInitialized());
    bare->Update(1.0f);
    EXPECT_EQ(bare->LayerCount(), 0);
}

namespace {

/// Acts on its animator from inside the callbacks, as game code may.
class Meddler : public engine::StateMachineBehaviour {
public:
    int mode = 0;
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int32_t) override {
        if (mode == 1) {
            animator.CrossFadeInFixedTime("Land", 0.25f, 0);
            animator.Update(0.0f);
        } else if (mode == 2) {
            engine::Object::DestroyImmediate(animator.GetGameObject());
        } else if (mode == 3) {
            animator.SetRuntimeAnimatorController(nullptr);
        }
        throw std::runtime_error("behaviour failed");
    }
};

}  // namespace

TEST(Animator, CallbacksMayUpdateUnbindOrDestroyTheirAnimator) {
    for (int mode = 1; mode <= 3; ++mode) {
        engine::LogCapture log;
        engine::TestWorld world(kFrameTime);
        auto controller = HeroController();
        // Works on a copy of the layer and builds a second controller from it. The parameters have
        // to be carried over as well, since the transitions and Run's speed refer to them by name.
        AnimatorControllerLayer layer = controller->Layers()[0];
        Meddler meddler;
        meddler.mode = mode;
        layer.states[2].AddBehaviour(meddler);
        auto copy = AnimatorController::Create("Meddled");
        for (const auto& p : controller->Parameters()) copy->AddParameter(p);
        copy->AddLayer(layer);
        auto go = GameObject::Create();
        auto animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(copy);
        animator->Play("Jump");
        // In mode 1 the first step enters Jump, and the nested update inside the callback starts
        // the fade to Land. The next two steps play 0.125 s of its 0.25 s, which gives the 0.5
        // expected below.
        world.Step(3);
        EXPECT_TRUE(log.Contains("behaviour failed"))
            << "an escaping error is logged, mode " << mode;
        if (mode == 1) {
            EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Land"));
            EXPECT_FLOAT_EQ(animator->GetAnimatorTransitionInfo(0).NormalizedTime(), 0.5f);
        }
        if (mode == 2) {
            // The reference outlives the object it points to and tests false once that object is
            // destroyed, so it can still be asked here.
            EXPECT_FALSE(animator);
        }
        if (mode == 3) {
            EXPECT_FALSE(animator->IsInitialized());
        }
    }
}
