// Melee combos, the dash, range attacks with their projectiles and bombs, the launch solver and
// the decoy cast, between characters on one floor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/pools/reusable_cache.h"
#include "level/runtime/game_setup.h"
#include "modules/platformer/attack_modules.h"
#include "modules/platformer/module_data.h"
#include "modules/platformer/projectile_shoot_data.h"
#include "modules/platformer/projectiles.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using platformer_test::HeroTemplate;
using platformer_test::PlatformerTest;

/// A timeline of animation 4: a wind-up, the active window and a recovery, in seconds.
std::string Timeline(float windUp, float window, float recovery) {
    // The progress marks 0.3, 0.6 and 1 are fixed and only the durations vary. The modules that
    // use this timeline can hit during its second division.
    return R"({"animation": 4, "divisions": [{"duration": )" + std::to_string(windUp) +
           R"(, "aimationProgress": 0.3}, {"duration": )" + std::to_string(window) +
           R"(, "aimationProgress": 0.6}, {"duration": )" + std::to_string(recovery) +
           R"(, "aimationProgress": 1}]})";
}

/// A child trigger box of 1.2 x 1 in front of the character, at mid height.
std::string HitBox(const std::string& name) {
    // Centred at (1, 1), the box covers x from 0.4 to 1.6 and y from 0.5 to 1.5, measured from the
    // character.
    return R"({"name": ")" + name + R"(", "layer": 8, "position": [1, 1, 0], "components": [
        {"$type": "BoxCollider2D", "_isTrigger": true, "_size": [1.2, 1]}]})";
}

// The %s is a plain marker that SlotZero replaces; the text never goes through printf.
const char* const kSlotZero =
    R"("_inputMapper": {"mappings": [{"module": {"$object": "", "$component": "%s"}}]},)";

std::string SlotZero(const std::string& module) {
    std::string slot = kSlotZero;
    slot.replace(slot.find("%s"), 2, module);
    return slot;
}

// Sets up fighters whose attack sits in action slot 0, so that one Press starts whichever module a
// template carries.
class Attacks : public PlatformerTest {
protected:
    // Shared by the characters that Put places, so that their team numbers belong to one game and
    // decide who is a friend.
    Ref<GameSetup> setup = GameSetup::NewSetup(false);

    // The order matters: the shots are built and registered in assets before the archer and the
    // bomber, whose JSON refers to them by key.
    Attacks() {
        Floor(-20, 60);
        Template("hero", HeroTemplate("Hero"));
        std::string melee;
        // Builds the three attacks of the combo, one for each hit box, with a comma before all but
        // the first. Each lasts 0.3 s, or 15 steps of 0.02 s.
        for (const char* hit : {"Hit0", "Hit1", "Hit2"})
            melee += std::string(melee.empty() ? "" : ", ") + R"({"trigger": {"$object": ")" + hit +
                     R"(", "$component": "BoxCollider2D"}, "times": )" +
                     Timeline(0.1f, 0.1f, 0.1f) + "}";
        Template("brawler",
                 HeroTemplate("Brawler",
                              R"({"$type": "MeleeAttack", "moveInputDecay": 0, "attacks": [)" +
                                  melee + "]},",
                              SlotZero("MeleeAttack"),
                              HitBox("Hit0") + ", " + HitBox("Hit1") + ", " + HitBox("Hit2")));
        // A distance of 3 within a window of 0.2 s makes a dash speed of 15. No more than the
        // window moves the character; wind-up and recovery stand still.
        Template("dasher", HeroTemplate("Dasher",
                                        R"({"$type": "DashAttack", "damage": 10,
                                            "stopOnDamage": true, "distance": 3,
                                            "trigger": {"$object": "DashHit",
                                                        "$component": "BoxCollider2D"},
                                            "sequence": )" +
                                            Timeline(0.1f, 0.2f, 0.1f) + "},",
                                        SlotZero("DashAttack"), HitBox("DashHit")));
        arrow = Template("arrow", R"({"$type": "Template", "name": "Arrow", "layer": 9,
            "components": [{"$type": "Rigidbody2D"},
                           {"$type": "CircleCollider2D", "_radius": 0.1, "_isTrigger": true},
                           {"$type": "Projectile", "life": 3, "afterHitLife": 0.5,
                            "_rb": {"$object": "", "$component": "Rigidbody2D"}}]})")
                    ->GetComponent<Projectile>();
        assets["arrow"] = arrow;
        bomb = Template("bomb", R"({"$type": "Template", "name": "Bomb", "layer": 9,
            "components": [{"$type": "Rigidbody2D"},
                           {"$type": "CircleCollider2D", "_radius": 0.2, "_isTrigger": true},
                           {"$type": "BombProjectile", "life": 3, "afterHitLife": 0,
                            "mode": "ExplodeOnEnemy", "effectRadius": 2,
                            "_rb": {"$object": "", "$component": "Rigidbody2D"}}]})")
                   ->GetComponent<BombProjectile>();
        assets["bomb"] = bomb;
        // Speed, highest angle and damage follow the aim mode. The archer takes the flatter and
        // faster of two possible launches, the bomber the higher and slower one.
        Template("archer", Shooter("arrow", "ReduceAngleChooseFaster", 14, 60, 7));
        Template("bomber", Shooter("bomb", "ReduceAngleChooseSlower", 12, 80, 30));
    }

    // The projectile is named by its key in assets. The shot leaves when the first division of 0.1
    // s ends, from a point 0.6 ahead and 1.5 up.
    static std::string Shooter(const std::string& shot, const std::string& aim, float speed,
                               float angle, float damage) {
        return HeroTemplate(
            "Shooter",
            R"({"$type": "RangeAttack", "projectile": {"_reference": {"$ref": ")" + shot +
                R"("}}, "shootOffset": [0.6, 1.5], "times": {"animation": 4, "divisions": [
                {"duration": 0.1, "aimationProgress": 0.5}, {"duration": 0.1,
                 "aimationProgress": 1}]}, "damage": )" +
                std::to_string(damage) + R"(, "shootData": {"speed": )" + std::to_string(speed) +
                R"(, "angle": )" + std::to_string(angle) + R"(, "reduceRate": 0, "aimMode": ")" +
                aim + R"("}},)",
            SlotZero("RangeAttack"));
    }

    /// A character of `key` at (x, 0) in `team` of the test setup.
    Ref<Character2D> Put(const std::string& key, float x, int32_t team) {
        const Ref<Character2D> character = Spawn(key, {x, 0});
        // Spawn knows nothing of the test's teams, so the reset into the shared setup has to
        // follow before anyone attacks.
        character->Reset(setup, team);
        return character;
    }
    /// Presses action 0 for one step.
    void Press(const Ref<Character2D>& character) {
        // The button must be down while the step runs, since the character reads its input there.
        // Releasing it afterwards makes the next call a new press instead of a held button.
        character->Input().UpdateAction(0, true);
        world.Step();
        character->Input().UpdateAction(0, false);
    }
    int32_t Shots(const Ref<AReusableItem>& shot) {
        // Counts the copies in use and leaves out those waiting in the cache, so an ended shot no
        // longer counts.
        return ReusableCache::Fallback()->ActiveCount(shot);
    }

    // These are the templates, not shots in flight. They also serve as the keys under which the
    // cache keeps its copies.
    Ref<Projectile> arrow;
    Ref<BombProjectile> bomb;
};

TEST_F(Attacks, FurtherPressesChainTheComboAndEachWindowHitsOnce) {
    const auto brawler = Put("brawler", 0, 0);
    const auto dummy = Put("hero", 1.6f, 1);
    world.Step(5);
    std::vector<int32_t> attacks;
    Press(brawler);
    for (int step = 0; step < 60 && brawler->CurrentState(); ++step) {
        // Both presses fall in the first 0.2 s, before the first attack's window has closed. They
        // have to be remembered until the running attack can hand over to the next.
        if (step == 2 || step == 5) Press(brawler);
        const auto melee = brawler->GetComponent<MeleeAttack>();
        // Notes the index when it changes, so the list holds the order of the attacks and not one
        // entry per step.
        if (attacks.empty() || attacks.back() != melee->CurrentAttack())
            attacks.push_back(melee->CurrentAttack());
        world.Step();
    }
    EXPECT_EQ(attacks, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(brawler->GetComponent<MeleeAttack>()->CurrentAttack(), 0) << "back to the first";
    EXPECT_FALSE(brawler->CurrentState());
    // Three windows at the default damage of 4 take 12 and leave 88. A window lasts five steps, so
    // hitting again in each step of overlap would take far more.
    EXPECT_FLOAT_EQ(dummy->Health(), 100 - 3 * 4);
    EXPECT_FALSE(brawler->GetComponent<MeleeAttack>()->attacks[2].trigger->Enabled());
}

TEST_F(Attacks, AComboThatStoppedContinuesWithinTheResetTimeAndRestartsAfterIt) {
    const auto brawler = Put("brawler", 0, 0);
    const auto melee = brawler->GetComponent<MeleeAttack>();
    world.Step(5);
    const auto attackOfPress = [&] {
        Press(brawler);
        // Read before the attack runs out, because its end already moves the index to the next
        // attack.
        const int32_t current = melee->CurrentAttack();
        while (brawler->CurrentState()) world.Step();
        return current;
    };
    EXPECT_EQ(attackOfPress(), 0);
    EXPECT_EQ(melee->CurrentAttack(), 1) << "the combo waits at its next attack";
    // Five steps of 0.02 s make 0.1 s. With the 0.4 s further down this brackets the reset time.
    world.Step(5);
    EXPECT_EQ(attackOfPress(), 1) << "0.1 s later it goes on";
    world.RunFor(0.4f);
    // The second attack left the combo waiting at index 2, so 0 shows a restart and not a
    // continuation.
    EXPECT_EQ(attackOfPress(), 0) << "0.4 s later it starts over";
}

TEST_F(Attacks, ADashCoversItsDistanceAndAHitEndsItEarly) {
    const auto free = Put("dasher", 0, 0);
    const auto blocked = Put("dasher", 20, 0);
    // The dummy stands 2.4 ahead and the hit box reaches 1.6, so contact comes after less than 0.8
    // of travel, well before the full 3.
    const auto dummy = Put("hero", 22.4f, 1);
    world.Step(5);
    free->Input().UpdateAction(0, true);
    blocked->Input().UpdateAction(0, true);
    world.Step();
    free->Input().UpdateAction(0, false);
    blocked->Input().UpdateAction(0, false);
    // Both start at 1 for the step above, in which the dash began. Pressing both dashers in the
    // same step makes the counts comparable.
    int freeSteps = 1, blockedSteps = 1;
    for (int step = 0; step < 40; ++step) {
        world.Step();
        freeSteps += free->CurrentState() ? 1 : 0;
        blockedSteps += blocked->CurrentState() ? 1 : 0;
    }
    // At speed 15 one step covers 0.3, so the tolerance of 0.35 allows the window to be a step
    // longer or shorter.
    EXPECT_NEAR(free->Position().x, 3.0f, 0.35f) << "3 in the 0.2 s window";
    EXPECT_NEAR(free->CurrentVelocity().x, 0.0f, 1e-3f) << "stopped after it";
    EXPECT_FLOAT_EQ(dummy->Health(), 90);
    EXPECT_LT(blockedSteps, freeSteps) << "the hit ended the window";
}

TEST_F(Attacks, AnArrowPassesAFriendHitsTheTargetSticksAndEndsAfterItsAfterHitLife) {
    const auto archer = Put("archer", 0, 0);
    // Stands in the line of fire at half the distance, so the arrow has to fly through it without
    // harm.
    const auto friendly = Put("hero", 4, 0);
    const auto target = Put("hero", 8, 1);
    world.Step(5);
    archer->Input().SetTarget(target);
    Press(archer);
    ASSERT_TRUE(archer->CurrentState());
    // The arrow leaves after 0.1 s and needs over 0.5 s for the way at speed 14. After 1 s it has
    // hit, but its 0.5 s of after-hit life is not over, so it can be looked at while stuck.
    world.RunFor(1.0f);
    EXPECT_FLOAT_EQ(friendly->Health(), 100);
    EXPECT_FLOAT_EQ(target->Health(), 93);
    ASSERT_EQ(Shots(arrow), 1);
    const auto shot = engine::Object::FindObjectsOfType<Projectile>();
    ASSERT_EQ(shot.size(), 1u);
    // A stuck arrow becomes a child of what it hit, so it moves along with it. That is why the
    // host's end needs care: destroying a parent takes its children with it.
    EXPECT_TRUE(shot[0]->Host() == target->GetGameObject()) << "stuck in it";
    EXPECT_TRUE(shot[0]->GetTransform()->Parent() == target->GetTransform());

    // Its host goes: the arrow comes off first and lives on for the next shot.
    engine::Object::Destroy(target->GetGameObject());
    world.Step();
    ASSERT_TRUE(shot[0]);
    EXPECT_FALSE(shot[0]->Host());
    EXPECT_TRUE(shot[0]->GetTransform()->Parent() == ReusableCache::Fallback()->GetTransform());
    world.RunFor(0.5f);
    EXPECT_FALSE(shot[0]->GetGameObject()->ActiveSelf()) << "gone after 0.5 s";

    // A wall takes the next arrow, the same object.
    Block({5, 1}, {0.5f, 2});
    // The wall at 5 stands between the archer and this target, whose health must stay at 100.
    const auto far = Put("hero", 9, 1);
    world.RunFor(0.2f);
    archer->Input().SetTarget(far);
    Press(archer);
    // After 0.1 s of wind-up and about 0.3 s of flight the arrow sticks in the wall at 0.5 s. The
    // next 0.5 s then outlasts its after-hit life.
    world.RunFor(0.5f);
    EXPECT_EQ(engine::Object::FindObjectsOfType<Projectile>().size(), 1u) << "reused";
    EXPECT_TRUE(shot[0]->Host() && shot[0]->Host()->Name() == "block");
    EXPECT_FLOAT_EQ(far->Health(), 100);
    world.RunFor(0.5f);
    EXPECT_FALSE(shot[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(shot[0]->GetTransform()->Parent() == ReusableCache::Fallback()->GetTransform())
        << "an ended arrow leaves its host";
}

TEST_F(Attacks, ARangeAttackWhoseTargetWentBehindCancelsInTheShootingStep) {
    const auto archer = Put("archer", 0, 0);
    const auto target = Put("hero", 8, 1);
    world.Step(5);
    archer->Input().SetTarget(target);
    Press(archer);
    ASSERT_TRUE(archer->CurrentState());
    // The target changes sides during the wind-up of 0.1 s, before the launch is calculated. The
    // archer still faces right, and a target behind it has no launch.
    target->SetPosition({-8, 0, 0});
    world.RunFor(0.2f);
    EXPECT_FALSE(archer->CurrentState());
    EXPECT_EQ(Shots(arrow), 0);
}

TEST_F(Attacks, BombsExplodeOnTheFirstEnemyAndHitEveryEnemyAroundOrWhenTheirLifeEnds) {
    const auto bomber = Put("bomber", 0, 0);
    // Only 0.7 from the first enemy and so within the blast radius of 2; its team is what spares
    // it.
    const auto friendly = Put("hero", 6.3f, 0);
    const auto first = Put("hero", 7, 1);
    const auto second = Put("hero", 8.2f, 1);
    world.Step(5);
    bomber->Input().SetTarget(first);
    Press(bomber);
    world.RunFor(3.0f);
    EXPECT_FLOAT_EQ(first->Health(), 70);
    EXPECT_FLOAT_EQ(second->Health(), 70) << "1.2 from the first, within 2";
    EXPECT_FLOAT_EQ(friendly->Health(), 100);
    const auto bombs = engine::Object::FindObjectsOfType<BombProjectile>();
    // The search finds inactive copies too, and the template is not among them, so 1 means that a
    // single bomb was thrown.
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_FALSE(bombs[0]->GetGameObject()->ActiveSelf());

    // Thrown where nothing is: it goes off when its life of 3 s ends.
    const auto lost =
        ReusableReference(Ref<AReusableItem>(bomb)).SpawnItem({0, 30, 0}).As<BombProjectile>();
    lost->Initialize(bomber, {5, 0, 0}, 0, 30);
    world.RunFor(2.9f);
    // Checks at 2.9 s and 3.1 s bracket the life of 3 s, so the bomb may end neither early nor
    // late.
    EXPECT_TRUE(lost->GetGameObject()->ActiveSelf());
    world.RunFor(0.2f);
    EXPECT_FALSE(lost->GetGameObject()->ActiveSelf());
}

TEST_F(Attacks, TheSolverFindsTheLaunchForEachAim) {
    using Aim = ProjectileShootData::AimMode;
    // Gravity is passed signed, with down as negative, which is why it is added in heightAt and
    // negated for the peak height.
    constexpr float g = -10.0f;
    // Where a launch at `v` reaches at the target's x, from the origin.
    const auto heightAt = [](const Vector3& v, float x) {
        // The time to reach x at constant horizontal speed; it needs a v.x other than 0, so
        // vertical launches must stay out.
        const float t = x / v.x;
        return v.y * t + g * t * t / 2.0f;
    };
    // For speed 12 and target (8, 1), the tangent of the angle is (144 ± sqrt(144² - 10 * (10 * 64
    // + 2 * 144))) / 80, that is 3.138 or 0.462: 72.32 or 24.80 degrees. A reduceRate of 0.5 rules
    // out the lower one and 0.95 both, which fits a lowest angle of 80 times the rate, 40 and 76.
    // ReduceSpeed at 45 degrees needs about 9.56, which 20 can be reduced to and 5 cannot reach.
    const struct {
        Aim aim;
        float speed, angle, reduceRate;
        Vector3 target;
        bool facingLeft, found;
        float launchDegrees;  // NaN: not checked
    } cases[] = {
        {Aim::ReduceAngleChooseSlower, 12, 80, 0, {8, 1, 0}, false, true, 72.32f},
        {Aim::ReduceAngleChooseFaster, 12, 80, 0, {8, 1, 0}, false, true, 24.80f},
        {Aim::ReduceAngleChooseFaster, 12, 80, 0.5f, {8, 1, 0}, false, true, 72.32f},
        {Aim::ReduceAngleChooseFaster, 12, 80, 0.95f, {8, 1, 0}, false, false, NAN},
        {Aim::ReduceAngleChooseFaster, 12, 80, 0, {-8, 1, 0}, false, false, NAN},
        {Aim::ReduceAngleChooseFaster, 12, 80, 0, {-8, 1, 0}, true, true, 24.80f},
        {Aim::ReduceAngleChooseFaster, 4, 80, 0, {30, 0, 0}, false, false, NAN},
        {Aim::ReduceSpeed, 20, 45, 0.2f, {8, 1, 0}, false, true, 45},
        {Aim::ReduceSpeed, 5, 45, 0.2f, {8, 1, 0}, false, false, NAN},
        {Aim::FixedValues, 10, 30, 0, {-8, 1, 0}, false, false, NAN},
        {Aim::FixedValues, 10, 30, 0, {8, 100, 0}, false, true, 30},
        {Aim::RelativeHeight, 30, 10, 2, {8, 1, 0}, false, true, NAN},
        {Aim::ReduceAngleChooseSlower, 5, 91, 0, {0, 1, 0}, false, true, 90},
        {Aim::ReduceAngleChooseSlower, 5, 80, 0, {0, 1, 0}, false, false, NAN},
    };
    for (const auto& c : cases) {
        ProjectileShootData data;
        data.aimMode = c.aim;
        data.speed = c.speed;
        data.angle = c.angle;
        data.reduceRate = c.reduceRate;
        Vector3 v;
        // The result says whether a launch exists, and v is read further down on success alone.
        const bool found = data.TryCalculatingVelocity(v, g, c.target, c.facingLeft, false);
        const std::string row = std::to_string(static_cast<int>(c.aim)) + " to " +
                                c.target.ToString() + (c.facingLeft ? " left" : "");
        ASSERT_EQ(found, c.found) << row;
        if (!found) continue;
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y)) << row;
        if (!std::isnan(c.launchDegrees)) {
            // The absolute v.x measures a throw to the left like its mirror image to the right;
            // 57.29578 turns radians into degrees.
            EXPECT_NEAR(std::atan2(v.y, std::abs(v.x)) * 57.29578f, c.launchDegrees, 0.1f) << row;
        }
        // FixedValues launches as configured even if it misses, as with the target at height 100.
        // A target straight above gives no horizontal speed for heightAt to divide by.
        if (c.aim != Aim::FixedValues && c.target.x != 0.0f) {
            EXPECT_EQ(v.x < 0.0f, c.target.x < 0.0f) << row << ": toward the target";
            EXPECT_NEAR(heightAt({std::abs(v.x), v.y, 0}, std::abs(c.target.x)), c.target.y, 1e-2f)
                << row << ": reaches it";
        }
        if (c.aim == Aim::RelativeHeight) {
            // In this mode reduceRate is the height of the peak above the target: 1 + 2 = 3, which
            // a launch reaches with v.y² = 2 * 10 * 3 = 60.
            EXPECT_NEAR(v.y * v.y / (2 * -g), 3.0f, 1e-3f) << row << ": 2 above the target";
        }
    }
    EXPECT_EQ((ProjectileShootData::Results{0.5f, 1.25f}).ToString(), "(0.5, 1.25)");
}

TEST_F(Attacks, ADecoyCopiesTheCasterAndFightsOnItsOwnForItsDuration) {
    const auto decoy = engine::Object::Create<DecoyModuleData>();
    decoy->duration = 1;
    decoy->defansMultiplayer = 0.5f;
    decoy->attackMultiplayer = 2;
    decoy->spawnVelocity = {-3, 4};
    // Picks the caster's animation entry with hash 7. The two durations of 0.1 s replace the 1 s
    // authored in each of its divisions.
    decoy->castDurations.splitterId = 7;
    decoy->castDurations.durations = {0.1f, 0.1f};
    // Has to be registered before the caster's template, which refers to it by key in its second
    // mapping.
    assets["decoy"] = decoy;
    Template("caster",
             HeroTemplate("Caster", R"({"$type": "platformer_test::TestControl", "enabled": false},
                 {"$type": "CharacterMappings", "animations": [{"hash": 7, "track": 0,
                  "spliter": {"animation": 5, "divisions": [
                      {"duration": 1, "aimationProgress": 0.5},
                      {"duration": 1, "aimationProgress": 1}]}}]},
                 {"$type": "MeleeAttack", "attacks": []},)",
                          R"("_controlModules": [{"$object": "",
                                                  "$component": "platformer_test::TestControl"}],
                             "_inputMapper": {"mappings": [
                                 {"module": {"$object": "", "$component": "MeleeAttack"}},
                                 {"_moduleData": {"$ref": "decoy"}}]},)"));
    engine::Physics2D::IgnoreLayerCollision(8, 8);  // the copy appears inside the caster
    const auto caster = Put("caster", 0, 0);
    world.Step(5);
    // The decoy is the second mapping, so action 1 casts it; action 0 belongs to the melee attack.
    caster->Input().UpdateAction(1, true);
    world.Step();
    caster->Input().UpdateAction(1, false);
    const auto module = caster->States().mappings[1].Module().As<DecoyModuleData::Module>();
    ASSERT_TRUE(module && module->Decoy());
    const auto copy = module->Decoy();
    EXPECT_FALSE(copy->GetGameObject()->ActiveSelf()) << "made hidden";
    // The health of 100 times 0.5 makes 50, and the default melee damage of 4 times 2 makes 8. The
    // multipliers change the copy and not the caster.
    EXPECT_FLOAT_EQ(copy->MaxHealth(), 50);
    EXPECT_FLOAT_EQ(copy->GetComponent<MeleeAttack>()->damage, 8);
    // The template has this control switched off and the cast switches it on for the copy, which
    // then acts on its own while the caster keeps the player's input.
    EXPECT_TRUE(copy->GetComponent<platformer_test::TestControl>()->Enabled());
    EXPECT_FALSE(caster->GetComponent<platformer_test::TestControl>()->Enabled());

    // With the step of the press this makes 0.16 s: past the first division, which ends at 0.1 s,
    // and still inside the second.
    world.RunFor(0.14f);
    ASSERT_TRUE(copy->GetGameObject()->ActiveSelf()) << "out as the window begins";
    EXPECT_EQ(copy->Team(), 0);
    EXPECT_GT(copy->GetComponent<platformer_test::TestControl>()->updates, 0);
    EXPECT_NEAR(caster->CurrentVelocity().x, -3, 1e-4f) << "the caster leaps back";
    // The spawn velocity moves the caster, so the copy is left near the spot where the cast began.
    EXPECT_NEAR(copy->Position().x, 0, 0.05f);
    EXPECT_FALSE(module->TryEnable(*caster, {}, 1)) << "not while the decoy lasts";
    // The decoy came out about 0.1 s into the cast, so at 1.16 s its duration of 1 s has passed.
    world.RunFor(1.0f);
    EXPECT_FALSE(copy->GetGameObject()->ActiveSelf()) << "gone after 1 s";
    EXPECT_TRUE(module->Expired());
}

}  // namespace
