// The area-based AI: weighted choice among overlapping rules, forgetting enemies outside the
// release area, rules waiting for the character's state, and what the actions write.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.h"
#include "modules/platformer/area_based_ai.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector2;
using platformer_test::HeroTemplate;
using platformer_test::PlatformerTest;
using platformer_test::TestState;
using Type = AreaBasedAIData::ActionType;
using Actions = std::initializer_list<AreaBasedAIData::Action>;

// Puts a thinking character and a plain one as its enemy on one floor. The tests fill the shared
// rule data first, then spawn the characters and step the world.
class AreaAI : public PlatformerTest {
protected:
    // The spawned brain reads this same object, so a test can still change rules while the thinker
    // runs. It is created before the constructor body, which registers it.
    Ref<AreaBasedAIData> data = engine::Object::Create<AreaBasedAIData>();

    AreaAI() {
        // Must come before the "thinker" template, whose {"$ref": "brain"} is looked up under this
        // key.
        assets["brain"] = data;
        Floor();
        Template("hero", HeroTemplate("Hero"));
        // TestState sits in slot 0 of the input mapper, so an ActionPress with parameter 0 starts
        // it; it then lasts 10 steps. The brain lives on a child object of its own.
        Template("thinker",
                 HeroTemplate("Thinker", R"({"$type": "platformer_test::TestState", "steps": 10},)",
                              R"("_controlModules": [{"$object": "Brain",
                                                      "$component": "AreaBasedAI"}],
                                 "_inputMapper": {"mappings": [{"module": {"$object": "",
                                     "$component": "platformer_test::TestState"}}]},)",
                              R"({"name": "Brain", "components": [{"$type": "AreaBasedAI",
                                  "data": {"$ref": "brain"}, "_triggerLayer": 10}]})"));
    }
    /// A rule over the whole detection box.
    static AreaBasedAIData::Rule Everywhere(float weight, Actions actions) {
        AreaBasedAIData::Rule rule;
        // Left, bottom, width and height relative to the character: x from -10 to 10 and y from -5
        // to 5.
        rule.area = {-10, -5, 20, 10};
        rule.weight = weight;
        rule.actions.actions = engine::Array<AreaBasedAIData::Action>(actions);
        return rule;
    }
    Ref<AreaBasedAI> Brain(const Ref<Character2D>& character) {
        return character->GetComponentInChildren<AreaBasedAI>();
    }
};

TEST_F(AreaAI, OverlappingRulesAreChosenByTheirWeights) {
    // The weights 1 and 3 give the first rule 1 / (1 + 3) = 0.25 of the choices. A wait of 0 ends
    // a rule at once, so that choices come quickly.
    data->rules = {Everywhere(1, {{Type::WaitTime, 0}}), Everywhere(3, {{Type::WaitTime, 0}})};
    engine::Random::InitState(11);
    const auto thinker = Spawn("thinker", {0, 0});
    Spawn("hero", {3, 0});
    const auto brain = Brain(thinker);
    EXPECT_EQ(brain->GetGameObject()->Layer(), 10) << "the trigger's layer";
    int chosen[2] = {0, 0};
    int last = -1;
    for (int step = 0; step < 1000; ++step) {
        world.Step();
        const int now = brain->CurrentRuleId();
        // Counts the change from no rule to a rule, so a rule that stays for several steps counts
        // once. It relies on the id falling back to -1 between two choices.
        if (now >= 0 && last < 0) ++chosen[now];
        last = now;
    }
    const int total = chosen[0] + chosen[1];
    ASSERT_GT(total, 400) << "one choice every other step";
    // With about 500 choices the share has a standard deviation near 0.02, so 0.05 leaves room for
    // chance; the fixed seed makes the run repeatable.
    EXPECT_NEAR(static_cast<float>(chosen[0]) / static_cast<float>(total), 0.25f, 0.05f);
}

TEST_F(AreaAI, AnEnemyOutsideTheReleaseAreaIsForgottenUntilItIsDetectedAgain) {
    // The long wait keeps the rule running, so its id stays readable after the enemy is detected.
    data->rules = {Everywhere(1, {{Type::WaitTime, 10}})};
    data->rules[0].area = {-20, -8, 40, 16};  // wider than the detection box
    const auto thinker = Spawn("thinker", {0, 0});
    const auto dummy = Spawn("hero", {-30, 0});
    const auto brain = Brain(thinker);
    world.Step(5);
    EXPECT_EQ(brain->RememberedCount(), 0) << "never seen";

    // At 12 the enemy is past the detection box, which ends at 10, but within the rule's area,
    // which ends at 20. Being in a rule's area is not enough to be noticed.
    dummy->SetPosition({12, 0, 0});  // in the rule's area, inside the release area only
    world.Step(5);
    EXPECT_EQ(brain->CurrentRuleId(), -1) << "not detected";
    dummy->SetPosition({5, 0, 0});
    world.Step(2);
    EXPECT_EQ(brain->CurrentRuleId(), 0);
    EXPECT_TRUE(thinker->Input().Target() == dummy);

    // Enemies are dropped when a rule is chosen, and the wait of 10 would put that off. Shortening
    // it in the shared data lets the running rule end and the next choice come.
    data->rules[0].actions.actions = {{Type::WaitTime, 0}};
    dummy->SetPosition({20, 0, 0});
    world.Step(5);
    EXPECT_EQ(brain->RememberedCount(), 0) << "dropped at the next choice";
    dummy->SetPosition({12, 0, 0});
    world.Step(5);
    EXPECT_EQ(brain->CurrentRuleId(), -1) << "forgotten, though inside the release area";
}

TEST_F(AreaAI, RulesWaitForTheStateTheyStartAndNoneStartsWhileAStateIsActive) {
    data->rules = {Everywhere(1, {{Type::ActionPress, 0},
                                  {Type::ActionRelease, 0},
                                  {Type::WaitForAction, 0},
                                  {Type::WaitTime, 0.2f}})};
    const auto thinker = Spawn("thinker", {0, 0});
    const auto state = thinker->GetComponent<TestState>();
    const auto other = thinker->GetGameObject()->AddComponent<TestState>();
    // A second state, which no rule started, occupies the character, so the brain has to hold back
    // although an enemy is in range.
    thinker->SetExternalState(other, 3);
    Spawn("hero", {3, 0});
    const auto brain = Brain(thinker);
    world.Step(20);
    EXPECT_EQ(brain->CurrentRuleId(), -1) << "a state was active";
    thinker->InterruptCurrentState();
    int steps = 0;
    // Runs until the state has been enabled a second time, which means the rule went through all
    // its actions and was chosen again. The limit of 100 keeps a stuck brain from looping forever.
    for (; state->enables < 2 && steps < 100; ++steps) {
        world.Step();
        if (state->enables == 1 && steps < 9) {
            EXPECT_TRUE(thinker->CurrentState() == state);
        }
    }
    // Select and press (1), release (2), the state's 10 steps, wait 0.2 s, then again.
    EXPECT_GE(steps, 22);
    // The wait of 0.2 s is ten steps of 0.02 s, so 1 + 1 + 10 + 10 gives the lower bound of 22.
    // The four steps above it leave room for the hand-over from one action to the next.
    EXPECT_LE(steps, 26);
}

TEST_F(AreaAI, ActionsWriteTheInputTowardTheTargetAndWaitsEndWithoutOne) {
    // Without a target the walk follows the facing: 2 facing left gives -2. A parameter of 0.6
    // gives 0, so the amount is not rounded to the nearest whole number.
    const struct {
        float parameter;
        float facing;
        float expected;
    } walks[] = {{1, 1, 1}, {1, -1, -1}, {0.6f, 1, 0}, {2, -1, -2}};
    for (const auto& walk : walks) {
        // No enemy is near, so no rule applies and the default actions write the input.
        data->defaultActions.actions = {{Type::WalkInputX, walk.parameter}};
        const auto thinker = Spawn("thinker", {-30, 20});
        thinker->SetDirection(walk.facing);
        thinker->Reset(thinker->GameSetup(), 0);
        world.Step(2);  // its first physics step comes after its start
        EXPECT_FLOAT_EQ(thinker->Input().MoveInput.x, walk.expected)
            << walk.parameter << " facing " << walk.facing << ": straight on";
        engine::Object::Destroy(thinker->GetGameObject());
    }
    // Cleared so that in the second half the rule alone writes the input.
    data->defaultActions.actions = {};

    // The actions run in order, so the jump at the end shows when the wait before it is over.
    data->rules = {Everywhere(
        1, {{Type::WalkInputX, 1}, {Type::WaitWhileTargetInside, 5}, {Type::JumpStart, 0}})};
    const auto thinker = Spawn("thinker", {0, 0});
    const auto dummy = Spawn("hero", {-3, 0});
    world.Step(3);
    EXPECT_FLOAT_EQ(thinker->Input().MoveInput.x, -1) << "toward the target on the left";
    world.Step(10);
    EXPECT_FALSE(thinker->Input().Jump.Value()) << "waiting while it stays";
    // Removing the enemy must end the wait as leaving the area would; otherwise the thinker would
    // stay in the rule with nobody to wait for.
    engine::Object::Destroy(dummy->GetGameObject());
    world.Step(3);
    EXPECT_TRUE(thinker->Input().Jump.Value()) << "no target left: the wait ended";
}

}  // namespace
