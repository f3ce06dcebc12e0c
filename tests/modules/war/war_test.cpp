// War units in a small level: hits, death and disposal; team materials; which teams a unit's
// detector takes for enemies; homing projectiles (a second firing, the life time, the pool they
// go back to, a target gone in flight).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "level/runtime/game_setup.h"
#include "modules/war/war_attacks.h"
#include "modules/war/war_character.h"
#include "shell/context/base_level_player.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Assembles small battles by hand and checks them frame by frame. Play has to come first, because
// Unit hangs its objects below the player that Play makes; AddAttack then arms a unit's brain, and
// Archer joins these steps into a ready shooter and target. Tests act on the units directly or
// through an attack, step the shared world, and read health, events and the projectile pool. Fly
// does the stepping for ranged attacks, since no AI state drives them here.
class WarField : public ::testing::Test {
protected:
    WarField() {
        // The physics settings are shared by the whole process, so they are reset both before and
        // after a test; otherwise the zero gravity set here would reach the tests that follow.
        engine::Physics::ResetSettings();
        engine::Physics::SetGravity(Vector3::Zero);
    }
    ~WarField() override { engine::Physics::ResetSettings(); }

    /// Plays an empty level whose team table allies every team with itself and makes teams 0
    /// and 1 allies or enemies, with a war manager registered in the player.
    void Play(bool allied = false) {
        const auto setup = GameSetup::NewSetup(false);
        // The third argument is true for enemies, hence the negation: Play() makes teams 0 and 1
        // enemies, Play(true) makes them allies.
        setup->Teams()->SetRelation(0, 1, !allied);
        const auto level = engine::Object::Create<BaseLevel>();
        level->SetGameSetup(setup);
        player = GameObject::Create("Level")->AddComponent<BaseLevelPlayer<>>();
        EXPECT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        // Starting may take some frames. At most five are given, and the check after the loop
        // reports a level that has not started by then.
        for (int i = 0; i < 5 && !player->IsLevelStarted(); ++i) world.Step();
        EXPECT_TRUE(player->IsLevelStarted());
        // Kept in the fixture as well, so that tests can compare it with the manager a unit found,
        // give it materials and pass it to Revive.
        manager = std::make_shared<WarManagerComponent::Data>();
        manager->Load({player, nullptr});
    }

    /// A unit of `team` at `at` below the level: a kinematic body with a capsule of radius 0.4
    /// and height 2. With a brain, a child "Brain" holds a sphere trigger of radius 8, an enemy
    /// detector (slot 0) and the StateAI; an attack goes into slot 1 with AddAttack.
    Ref<War::Character> Unit(int32_t team, const Vector3& at, bool brain = true) {
        const auto object = GameObject::Create("Unit");
        // Kept inactive while it is put together, so that the components wake together at
        // SetActive(true) with their sizes and references in place.
        object->SetActive(false);
        object->GetTransform()->SetParent(player->GetTransform(), false);
        object->GetTransform()->SetPosition(at);
        object->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        const auto capsule = object->AddComponent<engine::CapsuleCollider>();
        // With a height of 2 the centre at 1 makes the capsule span 0 to 2, so the object's
        // position is at the unit's feet.
        capsule->SetCenter({0, 1, 0});
        capsule->SetRadius(0.4f);
        capsule->SetHeight(2.0f);
        const auto unit = object->AddComponent<War::Character>();
        if (brain) {
            const auto mind = GameObject::Create("Brain");
            mind->GetTransform()->SetParent(object->GetTransform(), false);
            const auto sight = mind->AddComponent<engine::SphereCollider>();
            sight->SetIsTrigger(true);
            sight->SetRadius(8.0f);
            const auto detector = mind->AddComponent<AICharacterDetector>();
            const auto ai = mind->AddComponent<StateAI>();
            detector->ai = ai;
            // The detector has to be the first variable added, because Detector reads it back from
            // slot 0.
            ai->componentVariables.Add(Ref<engine::Component>(detector));
            unit->ai = ai;
        }
        object->SetActive(true);
        unit->SetTeam(team);
        return unit;
    }

    /// An attack of type T in slot 1 of `unit`'s AI, timed by two divisions of 0.1 s (the hit
    /// comes with the second), reaching `range`. The brain is left inactive, so that the test
    /// sets the attack up before it wakes.
    template <class T>
    Ref<T> AddAttack(const Ref<War::Character>& unit, float range) {
        // Needs a unit made with a brain; one made without has no AI to take the object from.
        const auto mind = unit->ai->GetGameObject();
        mind->SetActive(false);
        const auto attack = mind->template AddComponent<T>();
        attack->attackRange = range;
        attack->characterDetector = Detector(unit);
        attack->attackAnimation.divisions =
            engine::Array<AnimatorSplitter::Division>({{0.1f, 0.5f}, {0.1f, 1.0f}});
        // Appended behind the detector that Unit added, which is what makes this slot 1; a second
        // attack on the same unit would land in slot 2.
        unit->ai->componentVariables.Add(Ref<engine::Component>(attack));
        return attack;
    }

    // Looks the detector up by its slot, so it works for units made with a brain and relies on the
    // order in which Unit fills the variables.
    static Ref<AICharacterDetector> Detector(const Ref<War::Character>& unit) {
        return unit->ai->GetVariable<AICharacterDetector>(0);
    }

    /// A projectile template below `unit`'s brain, 1 up and 0.5 ahead: a free body without
    /// gravity or collider flying at `speed`.
    static Ref<FollowingProjectile> ProjectileTemplate(const Ref<War::Character>& unit,
                                                       float speed) {
        const auto object = GameObject::Create("Shot");
        // With a null unit the template gets no parent and no offset, which suits a test that
        // fires the shot itself without any attack.
        if (unit) {
            object->GetTransform()->SetParent(unit->ai->GetTransform(), false);
            object->GetTransform()->SetLocalPosition({0, 1, 0.5f});
        }
        const auto body = object->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        const auto shot = object->AddComponent<FollowingProjectile>();
        shot->rb = body;
        shot->speed = speed;
        return shot;
    }

    /// Plays a level with team 0's archer at the origin (range 20, damage 10, shots of 10 m/s)
    /// and team 1's `target` 6 ahead, both started; the archer's attack.
    Ref<AIRangeAttackComponent> Archer(Ref<War::Character>& target) {
        Play();
        const auto shooter = Unit(0, Vector3::Zero);
        const auto attack = AddAttack<AIRangeAttackComponent>(shooter, 20.0f);
        attack->damage = 10.0f;
        // Set while the brain is still inactive from AddAttack. The template hangs below that
        // brain, so it also wakes only when the brain does.
        attack->projectile.referenceObject = ProjectileTemplate(shooter, 10.0f);
        shooter->ai->GetGameObject()->SetActive(true);
        // Six ahead lies inside both the sight radius of 8 and the attack range of 20. Having no
        // brain, the target does not fight back.
        target = Unit(1, {0, 0, 6}, false);
        // Gives the sight trigger time to report the target before a test calls StartAction.
        world.Step(3);
        return attack;
    }

    /// Runs `frames` frames, stepping `attack` after each as its AI state would; the shots seen
    /// flying go into `flying`.
    void Fly(const Ref<AIRangeAttackComponent>& attack, int frames,
             std::set<FollowingProjectile*>& flying) {
        for (int i = 0; i < frames; ++i) {
            world.Step();
            // A destroyed attack reads as null, and the frames then go on without it. The answer
            // is dropped, as the call is made only to move the attack along.
            if (attack) (void)attack->CheckAction(1);
            // Shots are looked for at the end of each frame and kept by address, so one object
            // fired several times counts once. The IsFlying check leaves out the template and
            // shots waiting in the pool.
            for (const auto& shot : engine::Object::FindObjectsOfType<FollowingProjectile>())
                if (shot->IsFlying()) flying.insert(shot.Get());
        }
    }

    // Declared first and therefore destroyed last, after the player reference and the manager
    // below have been let go.
    engine::TestWorld world;
    Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<WarManagerComponent::Data> manager;
};

TEST_F(WarField, AKillingHitLeavesZeroThenTellsTheDeathThenTheDamageAndLaterHitsAreRefused) {
    Play();
    const auto unit = Unit(0, Vector3::Zero, false);
    // One frame lets the unit start, which is when it looks for the manager.
    world.Step();
    ASSERT_EQ(unit->WarManager(), manager) << "the unit finds the manager of its level";
    std::vector<std::string> heard;
    unit->onDeath += [&](Ref<War::Character>) { heard.push_back("death"); };
    unit->onTakeDamage += [&](Ref<War::Character>, float damage) {
        heard.push_back("damage " + std::to_string(static_cast<int>(damage)));
    };
    int disposed = 0;
    unit->handleDispose += [&](Ref<War::Character>) { ++disposed; };

    EXPECT_TRUE(unit->TakeDamage({30.0f, false}));
    EXPECT_EQ(unit->health.Current(), 70.0f);
    // 150 against the 70 left stops at 0 instead of going to -80, yet the damage event still
    // carries the full 150. Death is told first, so a damage listener already sees a dead unit.
    EXPECT_TRUE(unit->TakeDamage({150.0f, false}));
    EXPECT_EQ(unit->health.Current(), 0.0f);
    EXPECT_FALSE(unit->IsAlive());
    EXPECT_EQ(heard, (std::vector<std::string>{"damage 30", "death", "damage 150"}));
    EXPECT_FALSE(unit->TakeDamage({10.0f, false}));
    EXPECT_EQ(heard.size(), 3u) << "a refused hit tells nothing";

    world.Step(3);
    EXPECT_EQ(disposed, 1) << "handed over once, after its (empty) death animation";
    // Revive brings back life and the full health of 100 but not the dispose handler, so whoever
    // reuses a unit has to add the handler again for each life.
    unit->Revive(manager);
    EXPECT_TRUE(unit->IsAlive());
    EXPECT_EQ(unit->health.Current(), 100.0f);
    EXPECT_TRUE(unit->TakeDamage({100.0f, false}));
    world.Step(3);
    EXPECT_EQ(disposed, 1) << "the handler was cleared when it was called";

    // This building stands outside any level, so it gets its manager through Revive. The second
    // hit is refused, which keeps the number of deaths told at one.
    const auto building = GameObject::Create("Tower")->AddComponent<Building>();
    building->Revive(manager);
    int fallen = 0;
    building->onDeath += [&](Ref<Building>) { ++fallen; };
    EXPECT_TRUE(building->TakeDamage({1500.0f, false}));
    EXPECT_EQ(building->health.Current(), 0.0f);
    EXPECT_FALSE(building->TakeDamage({1.0f, false}));
    EXPECT_EQ(fallen, 1);
}

TEST_F(WarField, TeamsArePaintedWithTheirMaterialByTeamNumberModuloTheMaterialCount) {
    Play();
    WarManagerComponent::TeamMaterials none;
    EXPECT_FALSE(none.GetTeamMaterial(4)) << "no materials: none, and no division by zero";

    const Ref<engine::Material> materials[] = {engine::Object::Create<engine::Material>(),
                                               engine::Object::Create<engine::Material>(),
                                               engine::Object::Create<engine::Material>()};
    manager->teamMaterials.SetMaterials(
        engine::Array<Ref<engine::Material>>({materials[0], materials[1], materials[2]}));
    // With three materials the index is the team number modulo 3: team 4 gives 4 % 3 = 1, team 5
    // gives 2, and team 3 starts again at 0.
    const struct {
        int32_t team;
        int material;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(manager->teamMaterials.GetTeamMaterial(c.team), materials[c.material]) << c.team;

    // The unit paints slot 1 of its renderer and leaves slot 0 alone.
    const auto unit = Unit(4, Vector3::Zero, false);
    const auto base = engine::Object::Create<engine::Material>();
    const auto renderer = unit->GetGameObject()->AddComponent<engine::MeshRenderer>();
    // Both slots start with the same material, so that paint put on the wrong slot shows up in the
    // comparison.
    renderer->SetSharedMaterials({base, base});
    TeamMaterialModule::MaterialPointer pointer;
    pointer.renderer = renderer;
    pointer.index = 1;
    unit->teamMaterialModule.materialPointers =
        engine::Array<TeamMaterialModule::MaterialPointer>({pointer});
    // Unit called SetTeam(4) before the pointer was there, so the paint checked next is put on
    // during this frame: 4 % 3 = 1.
    world.Step();
    EXPECT_EQ(renderer->SharedMaterials(),
              (std::vector<Ref<engine::Material>>{base, materials[1]}));
    // A later change of team repaints at once, without a frame in between: 2 % 3 = 2.
    unit->SetTeam(2);
    EXPECT_EQ(renderer->SharedMaterials(),
              (std::vector<Ref<engine::Material>>{base, materials[2]}));
}

TEST_F(WarField, DetectorsTakeOnlyLivingUnitsOfEnemyTeams) {
    // In order: an enemy is detected; an ally is not; a unit of the same team is not; team 2 is,
    // even while 0 and 1 are allied; a dead enemy is not.
    const struct {
        int32_t other;  // the other unit's team; the first unit's is 0
        bool allied;    // teams 0 and 1
        bool dead;
        bool detected;
    } cases[] = {
        {1, false, false, true}, {1, true, false, false}, {0, false, false, false},
        {2, true, false, true},  {1, false, true, false},
    };
    for (const auto& c : cases) {
        Play(c.allied);
        const auto unit = Unit(0, Vector3::Zero);
        const auto attack = AddAttack<AIMeleeAttackComponent>(unit, 1.5f);
        unit->ai->GetGameObject()->SetActive(true);
        // One ahead is inside the sight radius of 8 and the attack range of 1.5, so only team and
        // life decide the outcome. The other unit has a brain but no attack.
        const auto other = Unit(c.other, {0, 0, 1});
        world.Step();
        // Killed after its first frame, so the detector has to turn down a unit that was alive
        // when it appeared. 1000 is ten times a unit's full health.
        if (c.dead) (void)other->TakeDamage({1000.0f, false});
        world.Step(20);
        Ref<IDamagable> target;
        const bool chosen = static_cast<bool>(Detector(unit)->ChooseTarget(target));
        EXPECT_EQ(chosen, c.detected) << c.other << " allied " << c.allied;
        EXPECT_EQ(attack->CheckAction(0), c.detected) << "in range: " << c.other;
        EXPECT_EQ(attack->StartAction(1), c.detected) << "attack: " << c.other;
        // The cases share one world. Destroying the player takes the units below it along, and the
        // frame after it lets that happen before the next case puts new units in the same places.
        engine::Object::Destroy(player->GetGameObject());
        world.Step();
    }
}

TEST_F(WarField, AProjectileInFlightRefusesASecondFiringAndEndsWithoutDamageAfterItsLifeTime) {
    Play();
    const auto target = Unit(1, {0, 0, 30}, false);
    // Without speed the shot cannot cover the 30 to the target, so its life time is all that can
    // end it.
    const auto shot = ProjectileTemplate(nullptr, 0.0f);
    shot->maxLifeTime = 0.5f;
    world.Step();
    std::vector<Ref<IDamagable>> finished;
    const FollowingProjectile::FinishFn record =
        [&](Ref<FollowingProjectile>, Ref<IDamagable> reached) { finished.push_back(reached); };

    shot->Fire(target, record);
    EXPECT_TRUE(shot->IsFlying());
    // Caught by hand instead of with EXPECT_THROW, so that the text of the exception can be
    // compared too.
    try {
        shot->Fire(target, record);
        ADD_FAILURE() << "a second firing in flight was accepted";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot fire a FollowingProjectile which has already been fired before it "
                     "finishes.");
    }
    // 0.4 s is short of the life time of 0.5 s; the 0.2 s that follow bring the total to 0.6 s and
    // end the shot.
    world.RunFor(0.4f);
    EXPECT_TRUE(finished.empty());
    world.RunFor(0.2f);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0]) << "a shot whose time is up reached nothing";
    EXPECT_FALSE(shot->IsFlying());
    EXPECT_FALSE(shot->Enabled());
    EXPECT_EQ(target->health.Current(), 100.0f);
    world.RunFor(0.5f);
    EXPECT_EQ(finished.size(), 1u) << "told once per shot";

    // At 100 m/s the 30 to the target take about 0.3 s, inside the life time of 0.5 s. That time
    // has to start anew with each firing, as more than 0.5 s have passed since the first one.
    shot->speed = 100.0f;
    shot->Fire(target, record);  // ready to be fired again
    world.RunFor(1.0f);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1].Get(), target.Get()) << "a fast shot reaches its target";
}

TEST_F(WarField, ShotsGoBackToTheirPoolAndATargetGoneInFlightEndsTheShot) {
    Ref<War::Character> target;
    const auto attack = Archer(target);
    std::set<FollowingProjectile*> shots;
    // Each volley takes 10 from the target, giving 90, 80 and 70. The 60 frames cover the attack's
    // timing, the flight and the shot's return, so that the next StartAction finds the attack
    // idle.
    for (int volley = 1; volley <= 3; ++volley) {
        ASSERT_TRUE(attack->StartAction(1)) << volley;
        Fly(attack, 60, shots);
        EXPECT_FALSE(attack->IsAttacking());
        EXPECT_EQ(target->health.Current(), 100.0f - 10.0f * static_cast<float>(volley));
        EXPECT_EQ(attack->projectile.WaitingCount(), 1u) << "the shot is back: " << volley;
    }
    EXPECT_EQ(shots.size(), 1u) << "one object for every shot";

    ASSERT_TRUE(attack->StartAction(1));
    // Ten frames are enough for the shot to leave but not for it to arrive. The set still holds a
    // single address, so its first entry is the shot now in flight.
    Fly(attack, 10, shots);
    ASSERT_EQ(shots.size(), 1u);
    FollowingProjectile* flying = *shots.begin();
    ASSERT_TRUE(flying->IsFlying());
    engine::Object::Destroy(target->GetGameObject());
    world.Step();  // the target goes at the end of the frame, after the shot's step
    ASSERT_TRUE(flying->IsFlying());
    EXPECT_FALSE(flying->Target()) << "the shot's target reads as none";
    // On its next step the shot finds that it has no target and ends there, instead of flying on
    // until its life time is up.
    world.Step();
    EXPECT_FALSE(flying->IsFlying());
    EXPECT_EQ(attack->projectile.WaitingCount(), 1u) << "the shot is back without a target";
}

TEST_F(WarField, AShotWhoseShooterIsDestroyedInFlightStillHitsAndGoes) {
    Ref<War::Character> target;
    const auto attack = Archer(target);
    ASSERT_TRUE(attack->StartAction(1));
    std::set<FollowingProjectile*> shots;
    // Stepping one frame at a time stops at the first sight of the shot, so that most of the
    // flight is still ahead when the shooter goes. The limit of 20 frames keeps a shot that never
    // comes from hanging the test.
    for (int i = 0; i < 20 && shots.empty(); ++i) Fly(attack, 1, shots);
    ASSERT_EQ(shots.size(), 1u);
    // A Ref reads as none once its object is destroyed, which the last check relies on; the plain
    // pointer from the set would dangle.
    const Ref<FollowingProjectile> shot(*shots.begin());
    // The attack sits on the brain, a child object, so the search goes up to the character.
    // Destroying that object takes the brain, the attack with its pool and the shot's template
    // along.
    engine::Object::Destroy(attack->GetComponentInParent<War::Character>()->GetGameObject());
    world.RunFor(1.0f);
    // 100 - 10 = 90: the hit is still dealt in full though the attack that fired the shot is gone.
    EXPECT_EQ(target->health.Current(), 90.0f);
    EXPECT_FALSE(shot) << "no pool is left to keep it";
}

}  // namespace
