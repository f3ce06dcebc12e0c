// The damage handler's hits (poise held, poise broken, death), hit effects and their chances,
// and the timed property modifiers of the slow effect.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/core/random.h"
#include "foundation/pools/reusable_cache.h"
#include "modules/platformer/character_effects.h"
#include "modules/platformer/generic_damage_handler.h"
#include "modules/platformer/side2d_move.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector3;
using platformer_test::PlatformerTest;
using platformer_test::TestAnimation;
using platformer_test::TestState;

/// The hero with a damage handler: hurt animation 2 and death animation 3 (0.5 s each), a
/// knockback of 5 away from the hit, a spark at each hit.
class Damage : public PlatformerTest {
protected:
    // The template, not an instance. Sparks() passes it to the cache to count the instances made
    // from it.
    Ref<AReusableItem> spark;

    // The order matters: the spark must be in assets under its name before the fighter's template,
    // which refers to it by that name, is built.
    Damage() {
        spark = Template("spark", R"({"$type": "Template", "name": "Spark", "components": [
            {"$type": "BasicReusableItem", "mainGameObject": {"$object": ""}}]})")
                    ->GetComponent<AReusableItem>();
        assets["spark"] = spark;
        // The handler is spliced into the common hero template twice, once as a component and once
        // as the character's reference to it. Both fragments end with a comma because further JSON
        // follows them.
        const std::string fighter = platformer_test::HeroTemplate(
            "Fighter",
            R"({"$type": "GenericDamageHandler", "takeDamageAnimation": 2, "dieAnimation": 3,
                "knockbackVelocity": -5, "damageEffect": {"_reference": {"$ref": "spark"}}},)",
            R"("_damageHandler": {"$object": "", "$component": "GenericDamageHandler"},)");
        Template("fighter", fighter);
        Floor();
    }
    Ref<Character2D> Fighter(const engine::Vector2& position) {
        const auto fighter = Spawn("fighter", position);
        // Five steps let the fighter settle on the floor before a test hits it.
        world.Step(5);
        return fighter;
    }
    // Counts the sparks now active in the fallback cache, so tests can compare the number before
    // and after a hit.
    int Sparks() { return ReusableCache::Fallback()->ActiveCount(spark); }
};

TEST_F(Damage, AHitThatPoiseHoldsLowersHealthAndShowsTheHitOnly) {
    const auto fighter = Fighter({0, 0});
    const auto animation = fighter->Animation().As<TestAnimation>();
    // Taken just before the hit. No step runs until it is compared, so idle or walk animations
    // cannot add to it.
    const size_t played = animation->played.size();
    // A hit of 6 against a poise of 10 is held and leaves 4. Health goes from 100 to 94.
    fighter->TakeDamage(Platformer::DamageData(6, {5, 1, 0}));
    EXPECT_FLOAT_EQ(fighter->Health(), 94);
    EXPECT_EQ(Sparks(), 1);
    EXPECT_FALSE(fighter->CurrentState());
    EXPECT_EQ(animation->played.size(), played) << "no animation";

    // Full health refills the poise before the hit: 4 left would break under 6.
    fighter->SetMaxHealth(94);
    fighter->TakeDamage(Platformer::DamageData(6, {5, 1, 0}));
    EXPECT_FALSE(fighter->CurrentState()) << "refilled to 10, 4 left";
    EXPECT_FLOAT_EQ(fighter->CurrentPoise().GetCurrent(), 4);
    EXPECT_EQ(Sparks(), 2);
}

TEST_F(Damage, ABreakingHitPlaysTheHurtAnimationKnocksBackAndEndsWithTheAnimation) {
    const auto fighter = Fighter({0, 0});
    const auto state = fighter->GetGameObject()->AddComponent<TestState>();
    fighter->SetModule(0, state, 0);
    // Puts the test state in charge first, so that the breaking hit has something to interrupt.
    fighter->Input().UpdateAction(0, true);
    world.Step();
    // 12 exceeds the poise of 10, so this one hit breaks it.
    Platformer::DamageData hit(12, {5, 1, 0});  // from the right
    fighter->TakeDamage(hit);
    // The handler is itself a character state and takes the place of the interrupted one within
    // TakeDamage, before any step.
    EXPECT_TRUE(fighter->CurrentState() == fighter->DamageHandler());
    EXPECT_EQ(state->interruptions, 1);
    const auto hurt = fighter->Animation().As<TestAnimation>()->Playing(0, 2);
    ASSERT_TRUE(hurt);
    // Twice the speed plays the 0.5 s clip in 0.25 s, which is also how long the handler stays
    // current.
    EXPECT_FLOAT_EQ(hurt->speed, 2.0f) << "0.5 s stretched to 0.25 s";
    EXPECT_FLOAT_EQ(fighter->CurrentVelocity().x, -5.0f) << "away from the hit";
    EXPECT_TRUE(fighter->IsWalkDisabled());

    // Released so that the test state cannot be enabled again when the hurt ends; the check for an
    // empty state below depends on it.
    fighter->Input().UpdateAction(0, false);
    // Walking is requested on purpose, to show that the hurt state blocks it.
    fighter->Input().MoveInput = {1, 0};
    world.Step();
    EXPECT_EQ(fighter->BodyState().walkMode, WalkMode::NoMoveOrAnimate);
    // Together with the step before, this makes 0.32 s, past the 0.25 s of the hurt animation.
    world.RunFor(0.3f);
    EXPECT_FALSE(fighter->CurrentState()) << "over with the animation";
    EXPECT_TRUE(fighter->Enabled());

    // A hit from the left pushes the other way, times its knockback factor.
    Platformer::DamageData left(12, {-5, 1, 0});
    left.knockbackMultiplayer = 2;
    fighter->TakeDamage(left);
    // The factor 2 doubles the 5 of the handler, and the hit's position at x -5 turns the push
    // toward positive x.
    EXPECT_FLOAT_EQ(fighter->CurrentVelocity().x, 10.0f);
}

TEST_F(Damage, AKillingHitPlaysTheDeathThenSwitchesTheCharacterOffAndLaterHitsChangeNothing) {
    const auto fighter = Fighter({0, 0});
    int deaths = 0;
    fighter->OnDeath += [&](const Ref<Character2D>&) { ++deaths; };
    fighter->TakeDamage(Platformer::DamageData(150, {}));
    // The event fires inside TakeDamage, before the death animation has run for a single step.
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(fighter->Animation().As<TestAnimation>()->Playing(0, 3));
    EXPECT_TRUE(fighter->CurrentState() == fighter->DamageHandler());
    // The death clip lasts 0.5 s. After 0.4 s the character must still be on; the next 0.2 s take
    // it past the end.
    world.RunFor(0.4f);
    EXPECT_TRUE(fighter->Enabled()) << "the death still plays";
    world.RunFor(0.2f);
    EXPECT_FALSE(fighter->Enabled());

    // Compared with the count after the late hit, since the killing hit may have left its own
    // spark active.
    const int sparks = Sparks();
    fighter->TakeDamage(Platformer::DamageData(5, {}));
    EXPECT_EQ(Sparks(), sparks) << "the dead take no hit";
    EXPECT_EQ(deaths, 2) << "but hear of their death again";
    // A damage handler is a state too, but it can be entered only through HandleDamage. The button
    // route that other states use must throw.
    try {
        (void)fighter->DamageHandler()->TryEnable(*fighter, {}, 0);
        ADD_FAILURE() << "a handler was enabled by a button";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "For DamageHandlerState HandleDamage have to be called instead of this method.");
    }
}

TEST_F(Damage, EffectsChangeTheHitInTurnByTheirChances) {
    // The attacker stands left of the target, so away from the attacker means positive x.
    const auto attacker = Hero({-3, 0});
    const auto target = Hero({3, 0});
    world.Step(5);
    CharacterEffectGroup group;
    const auto critic = engine::Object::Create<CriticEffect>();
    const auto knockback = engine::Object::Create<KnockbackEffect>();
    const auto push = engine::Object::Create<PushEffect>();
    push->mode = PushEffect::Mode::PowerAsSpeed;
    // Each entry holds its powers, its chance and its effect. Critic multiplies the damage by 3,
    // from 5 to 15. The same knockback object appears twice with different powers, so the power
    // has to come from the entry and not from the effect.
    group.effects = {{{3}, 1, critic, {}}, {{2}, 0, knockback, {}}, {{4}, 1, knockback, {}}};
    // Fixes the random sequence, so that the rolls are the same in each run.
    engine::Random::InitState(7);
    Platformer::DamageData hit(5, attacker->PhysicalCenter());
    group.ApplyEffect(*attacker, *target, hit);
    EXPECT_FLOAT_EQ(hit.damage, 15);
    EXPECT_FLOAT_EQ(hit.knockbackMultiplayer, 4) << "the entry of chance 0 left out";
    EXPECT_EQ(hit.poiseMultiplayer, engine::Mathf::Infinity);

    // The same hit goes through a second group, so it arrives with the knockback factor 4 that the
    // push has to clear.
    group.effects = {{{8}, 1, push, {}}};
    group.ApplyEffect(*attacker, *target, hit);
    EXPECT_FLOAT_EQ(hit.knockbackMultiplayer, 0);
    // In PowerAsSpeed mode the power 8 becomes the target's speed directly, without regard to its
    // mass.
    EXPECT_NEAR(target->CurrentVelocity().x, 8.0f, 1e-4f) << "away from the attacker";
    EXPECT_TRUE(target->IsWalkDisabled());
}

TEST_F(Damage, SlowsMultiplyTheWalkSpeedUntilEachExpires) {
    const auto hero = Hero({0, 0});
    const auto move = hero->GetComponent<Side2DMove>();
    const auto slow = engine::Object::Create<SlowEffect>();
    // The first power is the duration in seconds, the second the factor on the speed: half lasts
    // 0.1 s, most lasts 0.2 s.
    CharacterEffect half{{0.1f, 0.5f}, 1, slow, {}}, most{{0.2f, 0.8f}, 1, slow, {}};
    Platformer::DamageData hit(0, {});
    slow->ApplyEffect(*hero, half, *hero, hit);
    slow->ApplyEffect(*hero, most, *hero, hit);
    // Both slows act together: 10 * 0.5 * 0.8 = 4.
    EXPECT_FLOAT_EQ(move->walkSpeed, 4.0f);
    world.RunFor(0.12f);
    // After 0.12 s only the factor 0.8 is left. Each slow must take back just its own factor,
    // whatever the order in which they end.
    EXPECT_FLOAT_EQ(move->walkSpeed, 8.0f) << "the first expired";
    world.RunFor(0.1f);
    // 0.22 s in all, so the second slow is over too and the speed is back at exactly 10.
    EXPECT_FLOAT_EQ(move->walkSpeed, 10.0f);

    slow->ApplyEffect(*hero, half, *hero, hit);
    EXPECT_FLOAT_EQ(move->walkSpeed, 5.0f);
    // The reset comes while the slow is still running, so the speed must be restored without
    // waiting for it to expire.
    hero->Reset(hero->GameSetup(), 0);
    EXPECT_FLOAT_EQ(move->walkSpeed, 10.0f) << "a reset restores it";

    // Nothing to slow, and the placeholder scales nothing.
    Template("post", R"({"$type": "Template", "name": "Post", "layer": 8, "components": [
        {"$type": "Rigidbody2D", "_bodyType": "Kinematic"}, {"$type": "BoxCollider2D"},
        {"$type": "Character2D", "_body": {"$object": "", "$component": "BoxCollider2D"}}]})");
    const auto post = Spawn("post", {5, 3});
    // The post has no move component, so there is no walk speed to find. Applying the slow and
    // letting its 0.1 s run out must both pass without effect.
    slow->ApplyEffect(*hero, half, *post, hit);
    world.RunFor(0.2f);
    EXPECT_EQ(slow->FindMethods(post).LengthOrZero(), 0);
    const auto color = engine::Object::Create<ColorEffect>();
    const engine::Array<Property> none = color->FindMethods(hero);
    // The placeholder returns an empty array and not a null one.
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(none.LengthOrZero(), 0);
}

}  // namespace
