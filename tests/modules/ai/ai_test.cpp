// The AI's slots and switch; action states mirroring their action into a parameter; detectors
// that remember bodies in their trigger, choose the nearest and drop what went inactive; the
// trigger reporter's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "modules/ai/ai_detectors.h"
#include "modules/ai/ai_states.h"
#include "modules/ai/state_ai.h"
#include "modules/ai/trigger_reporter.h"

namespace {

using engine::Animator;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

TEST(StateAISlots, LookUpsAreTypedAndTheSwitchOnlyActsOnAChange) {
    engine::TestWorld world;
    const auto object = engine::GameObject::Create("AI");
    const auto ai = object->AddComponent<StateAI>();
    // Slots hold plain component references; the type is only checked when a slot is read.
    ai->componentVariables.Add(engine::Ref<engine::Component>(object->GetTransform()));
    ai->componentVariables.Add({});
    EXPECT_EQ(ai->GetVariable<engine::Transform>(0), object->GetTransform());
    EXPECT_FALSE(ai->GetVariable<engine::Transform>(1)) << "an empty slot gives none";
    // A filled slot of the wrong type raises, unlike an empty slot, so a mistake in the setup is
    // not taken for a missing entry.
    EXPECT_THROW((void)ai->GetVariable<StateAI>(0), engine::InvalidCastException);
    EXPECT_THROW((void)ai->GetVariable<engine::Transform>(2), engine::ArgumentOutOfRangeException);
    // The AI is off right after it has been added, so the next call asks for the state it already
    // has and must change nothing.
    EXPECT_FALSE(ai->Enabled());
    ai->SetEnabled(false);
    EXPECT_FALSE(ai->Enabled());
    ai->SetEnabled(true);
    EXPECT_TRUE(ai->Enabled());
}

/// An action whose check answers `holds`; it counts its starts.
class ScriptedAction : public engine::Behaviour, public IAIActionSource {
public:
    bool holds = false;
    int started = 0;

    int32_t ActionCount() const override { return 1; }
    std::string GetActionName(int32_t) const override { return "scripted"; }
    // Counting here separates a start on entering the state from one repeated on each update:
    // after several steps the count must still be 1.
    bool StartAction(int32_t) override {
        ++started;
        return true;
    }
    // Has no side effect, so it does not matter how often the state asks within a test.
    bool CheckAction(int32_t) override { return holds; }
};

/// One looping state "Act", whose action state (when `withAction`) drives the bool "holds" from
/// slot 0; an Int "count" for detectors.
Ref<engine::AnimatorController> BrainController(bool withAction, bool isReversed = false) {
    auto controller = engine::AnimatorController::Create("Brain");
    controller->AddParameter("holds", engine::AnimatorControllerParameterType::Bool);
    // Added whether or not the state gets its action, so the same controller serves the detector
    // tests.
    controller->AddParameter("count", engine::AnimatorControllerParameterType::Int);
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    engine::AnimatorState act;
    act.name = "Act";
    act.length = 1.0f;
    act.loop = true;
    AIActionState state;
    state.action.index = 0;
    // Parameters are addressed by the hash of their name, so this text has to match the parameter
    // added above.
    state.conditionParameter = Animator::StringToHash("holds");
    state.isReversed = isReversed;
    if (withAction) act.AddBehaviour(state);
    // The braces copy the state, so its behaviour has to be attached before this line.
    layer.states = {act};
    controller->AddLayer(layer);
    return controller;
}

TEST(AIActionStates, StartTheActionOnEnterAndWriteItsCheckOrItsOppositeEachUpdate) {
    // The written value is true exactly when holds and isReversed differ: true with false gives
    // true, true with true gives false. All four combinations are listed.
    const struct {
        bool holds, isReversed, written;
    } cases[] = {
        {true, false, true},
        {false, false, false},
        {true, true, false},
        {false, true, true},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps objects and parameters of the previous one out of the
        // count.
        engine::TestWorld world;
        const auto object = GameObject::Create("AI");
        const auto action = object->AddComponent<ScriptedAction>();
        action->holds = c.holds;
        const auto ai = object->AddComponent<StateAI>();
        // The first variable added lands in slot 0, which is where the controller's action state
        // looks for its action.
        ai->componentVariables.Add(Ref<engine::Component>(action));
        const auto animator = object->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(BrainController(true, c.isReversed));
        // The parameter starts as the opposite of what is expected, so a state that never wrote it
        // could not pass by chance.
        animator->SetBool("holds", !c.written);
        // Several updates run after the single entry into the state: the check is written again
        // each time, while the action is started once.
        world.Step(3);
        EXPECT_EQ(action->started, 1) << c.holds << c.isReversed;
        EXPECT_EQ(animator->GetBool("holds"), c.written) << c.holds << c.isReversed;
        const auto states = animator->GetBehaviours<AIActionState>();
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]->ai, ai) << "bound to the AI on the animator's object";
    }
}

// Sets up a detector at the origin with a spherical trigger of radius 5 and an animator that
// receives the number of remembered bodies. Tests place balls inside the sphere, step the world so
// that physics and the detector both run, and then read the count, the chosen target and whether
// the detector is on.
class Detectors : public ::testing::Test {
protected:
    Detectors() {
        // Physics settings are global and not part of the world, so they are reset before the test
        // and again in the destructor; the zero gravity set here would otherwise reach later
        // tests.
        engine::Physics::ResetSettings();
        engine::Physics::SetGravity(Vector3::Zero);
        const auto eye = GameObject::Create("Eye");
        const auto sight = eye->AddComponent<engine::SphereCollider>();
        sight->SetIsTrigger(true);
        sight->SetRadius(5.0f);
        animator = eye->AddComponent<Animator>();
        // No action state is needed here; the detector only writes the Int parameter.
        animator->SetRuntimeAnimatorController(BrainController(false));
        const auto ai = eye->AddComponent<StateAI>();
        ai->animator = animator;
        detector = eye->AddComponent<AIRigidbodyDetector>();
        detector->ai = ai;
        detector->countParameter = Animator::StringToHash("count");
        // Without a cooldown the detector refreshes without waiting, so two steps are enough for a
        // change to show in the count.
        detector->updateCooldown = 0.0f;
    }
    ~Detectors() override { engine::Physics::ResetSettings(); }

    /// A kinematic ball of radius 0.5 at `at`.
    static Ref<engine::Rigidbody> Ball(const char* name, const Vector3& at) {
        const auto object = GameObject::Create(name);
        // The ball is moved before it gets its body and collider, so it does not first appear at
        // the origin, in the middle of the trigger.
        object->GetTransform()->SetPosition(at);
        const auto body = object->AddComponent<engine::Rigidbody>();
        // A kinematic body is not pushed by forces or contacts, so the distances stay as the test
        // sets them.
        body->SetIsKinematic(true);
        object->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        return body;
    }
    std::string Chosen() {
        Ref<engine::Rigidbody> body;
        // The body is handed back through the argument, while the returned reference, empty when
        // there is no target, is what supplies the name.
        const auto chosen = detector->ChooseTarget(body);
        return chosen ? chosen->GetGameObject()->Name() : "none";
    }

    // Declared first, so the world exists before the constructor body creates objects and is
    // destroyed after the references below.
    engine::TestWorld world;
    Ref<Animator> animator;
    Ref<AIRigidbodyDetector> detector;
};

TEST_F(Detectors, ChooseTheNearestKeepTheFirstOfEqualsAndDropWhatWentInactive) {
    world.Step(2);
    EXPECT_FALSE(detector->Enabled()) << "off while it remembers nothing";
    const auto a = Ball("a", {2, 0, 0});
    world.Step(2);
    EXPECT_TRUE(detector->Enabled()) << "an entry switches it on";
    // At x = -2 this ball is as far from the eye as the one at x = 2, but it enters two steps
    // later.
    const auto b = Ball("b", {-2, 0, 0});
    world.Step(2);
    EXPECT_EQ(animator->GetInteger("count"), 2);
    EXPECT_EQ(Chosen(), "a") << "of two at equal distance the first met stays chosen";
    // Now b is at distance 1 and a still at 2. The choice follows the current positions, not those
    // at entry.
    b->GetTransform()->SetPosition({-1, 0, 0});
    world.Step(2);
    EXPECT_EQ(Chosen(), "b");
    EXPECT_EQ(detector->WorldTarget(), Vector3(-1, 0, 0));

    // The nearest ball is switched off without moving out of the trigger, so the detector has to
    // forget it and fall back to a.
    b->GetGameObject()->SetActive(false);
    world.Step(2);
    EXPECT_EQ(animator->GetInteger("count"), 1) << "a deactivated object is dropped";
    EXPECT_EQ(Chosen(), "a");
    a->GetGameObject()->SetActive(false);
    world.Step(2);
    // The zero has to reach the animator before the detector goes off; if it went off first, the
    // parameter would stay at 1.
    EXPECT_EQ(animator->GetInteger("count"), 0);
    EXPECT_EQ(Chosen(), "none");
    EXPECT_TRUE(detector->Objects().empty());
    EXPECT_EQ(detector->WorldTarget(), Vector3::Zero) << "the AI's own position";
    world.Step(2);
    EXPECT_FALSE(detector->Enabled()) << "with nothing left it switches itself off";
}

TEST(TriggerReporters, LogWhatTheEngineSentInEachScene) {
    // Undoes any settings left by other tests, as the reporter's scenes run with the default
    // physics.
    engine::Physics::ResetSettings();
    engine::TestWorld world;
    // Created before the reporter, so its first lines are captured as well.
    const engine::LogCapture log;
    const auto reporter = GameObject::Create("Reporter")->AddComponent<TriggerReporter>();
    // Steps until the reporter has played all its scenes. The limit of 600 turns a reporter that
    // never finishes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 600 && !reporter->IsDone(); ++i) world.Step();
    ASSERT_TRUE(reporter->IsDone());
    // The bare "enter" and "exit" lines are left out, and the summary lines are compared in order
    // and letter for letter, including their spelling.
    std::vector<std::string> report;
    for (const auto& line : log.Messages())
        if (line != "enter" && line != "exit") report.push_back(line);
    EXPECT_EQ(report, (std::vector<std::string>{
                          "standart enter: True, True",
                          "standart exit: True, True",
                          "activate inside collider: True, True",
                          "deactivate inside collider: False, False",
                          "spawn inside collider: True, True",
                          "destroy inside collider: False",
                      }));
    // One more step lets objects removed at the end of the last scene disappear before the
    // children are counted.
    world.Step();
    EXPECT_EQ(reporter->GetTransform()->ChildCount(), 0) << "each scene clears up after itself";
}

}  // namespace
