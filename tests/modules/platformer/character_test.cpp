// The character's step: action slots and the active state, jump air time, air jumps after a
// reset, damage without a handler, facing, and the refusals of misuse.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "modules/platformer/character2d.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Ref;
using platformer_test::PlatformerTest;
using platformer_test::TestState;

using CharacterCore = PlatformerTest;

// Both slots accept in the same step. The lower state is enabled and then interrupted by the
// higher one, so it sees one enable and one interruption, and the higher remains current.
TEST_F(CharacterCore, OfTwoAcceptingSlotsTheHigherStaysActiveAndTheLowerIsInterruptedOnce) {
    Floor();
    const auto hero = Hero({0, 0});
    const auto low = hero->GetGameObject()->AddComponent<TestState>();
    const auto high = hero->GetGameObject()->AddComponent<TestState>();
    // A walk mode other than Normal makes it visible in the body state whether the winning state
    // was updated.
    high->mode = WalkMode::NoMoveOrAnimate;
    hero->SetModule(0, low, 0);
    hero->SetModule(1, high, 0);
    // SetModule attaches the module immediately, before any step has run.
    EXPECT_EQ(low->attaches, 1);
    world.Step();
    hero->Input().UpdateAction(0, true);
    hero->Input().UpdateAction(1, true);
    world.Step();
    EXPECT_TRUE(hero->CurrentState() == high);
    EXPECT_EQ(low->enables, 1);
    EXPECT_EQ(low->interruptions, 1);
    EXPECT_EQ(hero->BodyState().walkMode, WalkMode::NoMoveOrAnimate) << "updated in its first step";
    world.Step();
    // Both actions are still held during this step, so a new scan would have raised the count.
    EXPECT_EQ(high->enables, 1) << "no new scan while a state is active";

    high->steps = 1;  // ends at its next update
    world.Step();
    // The slot is empty after the ending step although both actions are still on, and the walk
    // mode falls back to Normal.
    EXPECT_FALSE(hero->CurrentState());
    EXPECT_EQ(hero->BodyState().walkMode, WalkMode::Normal);
    EXPECT_EQ(high->detaches, 0) << "an own module stays attached";
    // The counter lives outside the components because it is read after their object has been
    // destroyed. Both states share it, so one detach from each gives 2.
    int32_t detached = 0;
    low->detachLog = high->detachLog = &detached;
    engine::Object::Destroy(hero->GetGameObject());
    // Destroy takes effect with the next step, so the count is read only after it.
    world.Step();
    EXPECT_EQ(detached, 2) << "destruction detaches every slot";
}

TEST_F(CharacterCore, AJumpDropsTheGroundAndPausesTheMoveModulesForItsAirTime) {
    Floor();
    const auto hero = Hero({0, 0});
    // Lets the hero settle on the floor, so that the jump below is a ground jump.
    world.Step(10);
    EXPECT_EQ(hero->CurrentMoveModuleIndex(), 0) << "the climb, asked first, declines";
    hero->Input().Jump.SetValue(true);
    world.Step();
    EXPECT_FALSE(hero->OnGround());
    EXPECT_TRUE(hero->IsWalkDisabled());
    int paused = 0;
    // An index of -1 means that no move module runs. The loop's opening step is the first after
    // the jump's own, and 0.2 s / 0.02 s gives 10 such steps, or 9 if rounding ends the pause
    // early. The bound of 20 keeps a pause that never ends from hanging the test.
    for (world.Step(); hero->CurrentMoveModuleIndex() == -1 && paused < 20; world.Step()) ++paused;
    EXPECT_GE(paused, 9) << "0.2 s of 0.02 s steps after the jump's own";
    EXPECT_LE(paused, 10);
    EXPECT_EQ(hero->CurrentMoveModuleIndex(), 0);
}

TEST_F(CharacterCore, AfterAResetNoAirJumpUntilTheCharacterStoodOnGround) {
    Floor();
    // Spawned three units up, so the hero has not yet touched ground when the first press comes.
    const auto hero = Hero({0, 3});
    // The change of vertical speed in the step of a press: a lift, or the pull of gravity.
    const auto press = [&] {
        const float before = hero->CurrentVelocity().y;
        // The change is measured over the pressed step alone. The release and the extra step after
        // it make the following call a new press and not a held one.
        hero->Input().Jump.SetValue(true);
        world.Step();
        hero->Input().Jump.SetValue(false);
        const float change = hero->CurrentVelocity().y - before;
        world.Step();
        return change;
    };
    world.Step();
    EXPECT_LT(press(), 0.0f) << "falling on";
    // 60 steps are 1.2 s, enough to fall from height 3 and stand.
    world.Step(60);
    ASSERT_TRUE(hero->OnGround());
    EXPECT_GT(press(), 4.0f);
    world.Step(5);
    EXPECT_GT(press(), 2.0f) << "the air jump";
    // The reset happens in mid-air. If it granted a new air jump, the press below would lift the
    // hero; a negative change shows gravity only.
    hero->Reset(hero->GameSetup(), 0);
    world.Step(5);
    EXPECT_LT(press(), 0.0f) << "none again after the reset";
}

TEST_F(CharacterCore, DamageWithoutAHandlerLowersHealthAndPoiseAndKills) {
    Floor();
    const auto hero = Hero({0, 0});
    const auto state = hero->GetGameObject()->AddComponent<TestState>();
    hero->SetModule(0, state, 0);
    int deaths = 0;
    hero->OnDeath += [&](const Ref<Character2D>& dead) {
        EXPECT_TRUE(dead == hero);
        ++deaths;
    };
    world.Step();
    // The hits below need an active state, because its interruption is how a broken poise shows.
    hero->Input().UpdateAction(0, true);
    world.Step();
    ASSERT_TRUE(hero->CurrentState() == state);

    Platformer::DamageData light(4, {});
    // The multiplier 0 would spare the poise if it counted here. The next hit shows that it does
    // not: 10 - 4 leaves 6, which a hit of 7 breaks, whereas a full 10 would have held.
    light.poiseMultiplayer = 0;
    hero->TakeDamage(light);
    EXPECT_FLOAT_EQ(hero->Health(), 96);
    EXPECT_TRUE(hero->CurrentState() == state) << "poise 10 holds a hit of 4";
    hero->TakeDamage(Platformer::DamageData(7, {}));
    EXPECT_EQ(state->interruptions, 1) << "the raw damage broke it, the multiplier 0 aside";
    EXPECT_FALSE(hero->CurrentState());

    // Only 96 - 7 = 89 health is left, so 500 overshoots and health must stop at 0 instead of
    // going negative.
    hero->TakeDamage(Platformer::DamageData(500, {}));
    EXPECT_FLOAT_EQ(hero->Health(), 0);
    EXPECT_FALSE(hero->Enabled()) << "a dead character takes no more steps";
    EXPECT_EQ(deaths, 1);
    hero->TakeDamage(Platformer::DamageData(1, {}));
    EXPECT_EQ(deaths, 2) << "every hit on the dead fires it again";
    // Reset also revives: it switches the component on again and restores full health.
    hero->Reset(hero->GameSetup(), 0);
    EXPECT_TRUE(hero->Enabled());
    EXPECT_FLOAT_EQ(hero->Health(), 100);
}

TEST_F(CharacterCore, FacingFollowsTheSignOfTheDirectionAndIgnoresZero) {
    // The scale's x holds the facing. SetDirection keeps its size and takes over only the sign: -2
    // set to 3 becomes 2, and 1 set to -0.5 becomes -1. Zero has no sign and leaves the scale as
    // it is.
    const struct {
        float scale, set, expected;
    } cases[] = {{1, 0, 1}, {1, -0.5f, -1}, {-2, 3, 2}, {-1, -4, -1}, {2, 1, 2}};
    Floor();
    const auto hero = Hero({0, 0});
    for (const auto& c : cases) {
        // Written anew for each case, so no case depends on the facing left by the one before.
        hero->GetTransform()->SetLocalScale({c.scale, 1, 1});
        hero->SetDirection(c.set);
        EXPECT_FLOAT_EQ(hero->Direction(), c.expected) << c.scale << " set " << c.set;
    }
}

TEST_F(CharacterCore, MisuseIsRefusedWithItsMessage) {
    Floor();
    const auto hero = Hero({0, 0});
    // A valid collider, but on another object, so ownership is the only ground for refusing it.
    const auto other = engine::GameObject::Create("other")->AddComponent<engine::BoxCollider2D>();
    const auto own = hero->BodyCollider();
    try {
        hero->SetBodyCollider(other);
        // Reached only if the setter did not throw.
        ADD_FAILURE() << "a foreign collider was taken";
    } catch (const engine::ArgumentException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "BodyCollider property has to be a collider that is attached to the root game "
                  "object of the Character2D");
    }
    // The check has to come before the assignment, so a refused collider leaves the old one in
    // place.
    EXPECT_TRUE(hero->BodyCollider() == own);
}

}  // namespace
