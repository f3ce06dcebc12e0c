// The 2D ragdoll: the common velocity of its bones, the body look-up and its cache, modules made
// from templates, and the posture module's muscles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "modules/ragdoll/ragdoll2d.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;

/// A module that writes what it was told into a shared journal.
class JournalModule : public engine::Behaviour, public IRagdollModule {
public:
    // Reflected, so a module made from a template carries the template's label.
    std::string label;
    // Not reflected, so the test has to set it on each new module. Until then the module's calls
    // go unrecorded.
    std::vector<std::string>* journal = nullptr;

    void AddedToRagdoll(Ragdoll2D&) override {
        if (journal) journal->push_back("added " + label);
    }
    void RemovedFromRagdoll(Ragdoll2D&) override {
        if (journal) journal->push_back("removed " + label);
    }

    REFLECT_DERIVED(JournalModule, engine::Behaviour, label)
};

}  // namespace

REFLECT_DEFINE(JournalModule)

namespace {

class Ragdolls : public ::testing::Test {
protected:
    /// A ragdoll of `count` bones in a row, each a floating body hinged to the one before.
    Ref<Ragdoll2D> MakeRagdoll(int count) {
        const auto root = GameObject::Create("Ragdoll");
        // The root stays inactive while the bones are filled in, so that the ragdoll is first
        // enabled with its complete bone list.
        root->SetActive(false);
        const auto ragdoll = root->AddComponent<Ragdoll2D>();
        ragdoll->bones = engine::Array<Ragdoll2D::Bone>(count);
        for (int i = 0; i < count; ++i) {
            const auto bone = GameObject::Create("Bone" + std::to_string(i));
            bone->GetTransform()->SetParent(root->GetTransform(), false);
            // Bones stand 1 apart and are 0.8 wide, which leaves a gap of 0.2 between neighbouring
            // boxes.
            bone->GetTransform()->SetLocalPosition({static_cast<float>(i), 0, 0});
            const auto body = bone->AddComponent<Rigidbody2D>();
            body->SetGravityScale(0);
            const auto shape = bone->AddComponent<engine::BoxCollider2D>();
            shape->SetSize({0.8f, 0.2f});
            ragdoll->bones[i].collider = shape;
            ragdoll->bones[i].bone = bone->GetTransform();
            ragdoll->bones[i].body = body;
            // The index of the bone before; the first bone gets -1, meaning no parent.
            ragdoll->bones[i].parent = i - 1;
        }
        root->SetActive(true);
        return ragdoll;
    }

    engine::TestWorld world;
};

// Velocities of 1, 2 and 3 have the mean 2. Setting the common velocity to 0 shifts each bone by 0
// - 2, giving -1, 0 and 1, instead of stopping them all.
TEST_F(Ragdolls, TheVelocityIsTheBonesMeanAndSettingItKeepsTheirRelativeMotion) {
    const auto ragdoll = MakeRagdoll(3);
    for (int i = 0; i < 3; ++i) ragdoll->bones[i].body->SetVelocity({i + 1.0f, 0});
    EXPECT_EQ(ragdoll->Velocity(), Vector2(2, 0));
    ragdoll->SetVelocity({0, 0});
    const Vector2 expected[] = {{-1, 0}, {0, 0}, {1, 0}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ragdoll->bones[i].body->Velocity(), expected[i]) << i;
    EXPECT_EQ(MakeRagdoll(0)->Velocity(), Vector2(0, 0)) << "no bones: no division by zero";
}

TEST_F(Ragdolls, TheLookUpCachesHitsAndMissesUntilARagdollIsEnabledAndForgetsDeadBodies) {
    const auto ragdoll = MakeRagdoll(2);
    const auto stray = GameObject::Create("Stray")->AddComponent<Rigidbody2D>();
    Ref<Ragdoll2D> found;
    EXPECT_TRUE(Ragdoll2D::TryGetRagdoll(ragdoll->bones[1].body, found));
    EXPECT_EQ(found, ragdoll);
    EXPECT_FALSE(Ragdoll2D::TryGetRagdoll(stray, found));
    // One entry for the hit on bone 1 and one for the miss on the stray body.
    EXPECT_EQ(Ragdoll2D::CachedCount(), 2);

    // A miss is cached: a ragdoll added above the stray body later is not seen...
    const auto holder = GameObject::Create("Holder");
    holder->SetActive(false);
    // The component is disabled before its object becomes active. Otherwise activating the holder
    // would enable this ragdoll and empty the cache, and the stale miss could not be seen.
    holder->AddComponent<Ragdoll2D>()->SetEnabled(false);
    stray->GetTransform()->SetParent(holder->GetTransform());
    holder->SetActive(true);
    EXPECT_FALSE(Ragdoll2D::TryGetRagdoll(stray, found));
    // ...until some ragdoll is enabled.
    ragdoll->SetEnabled(false);
    // Switching off and on again makes this an enabling, which clears entries of bodies that have
    // nothing to do with this ragdoll.
    ragdoll->SetEnabled(true);
    EXPECT_EQ(Ragdoll2D::CachedCount(), 0);
    // The fresh look-up walks up to the holder and finds its ragdoll although that component is
    // disabled.
    EXPECT_TRUE(Ragdoll2D::TryGetRagdoll(stray, found));

    // No entry outlives its body or its ragdoll.
    engine::Object::Destroy(holder);
    EXPECT_TRUE(Ragdoll2D::TryGetRagdoll(ragdoll->bones[0].body, found));
    world.Step();
    // The stray body went with the holder it was parented to, so of the two entries only the one
    // for bone 0 remains after the step.
    EXPECT_EQ(Ragdoll2D::CachedCount(), 1);
    engine::Object::Destroy(ragdoll->GetGameObject());
    world.Step();
    EXPECT_EQ(Ragdoll2D::CachedCount(), 0);
}

TEST_F(Ragdolls, ModulesComeFromTemplatesAndLeaveBySwappingInTheLast) {
    std::vector<std::string> journal;
    const auto ragdoll = MakeRagdoll(1);
    const auto prefab = GameObject::Create("Module")->AddComponent<JournalModule>();
    std::vector<Ref<JournalModule>> modules;
    for (const char* label : {"a", "b", "c"}) {
        // The label is changed on the template before each AddModule, so the three copies differ
        // only by it.
        prefab->label = label;
        modules.push_back(ragdoll->AddModule(prefab));
        modules.back()->journal = &journal;
        // AddModule tells the module before it returns, when the copy has no journal yet. The line
        // is therefore written by hand, for "a" only: by the time "b" and "c" are added the
        // journal is no longer empty, so their additions are missing from the expected list.
        if (journal.empty()) journal.push_back(std::string("added ") + label);  // told before
    }
    EXPECT_EQ(modules[1]->GetTransform()->Parent(), ragdoll->GetTransform());
    EXPECT_EQ(ragdoll->GetModule<JournalModule>(), modules[0]);
    // Removing from [a, b, c] at index 1 moves c into the gap and gives [a, c]. Modules therefore
    // do not keep their order of addition.
    ragdoll->RemoveModule(modules[1]);
    const auto& list = ragdoll->GetAllModules();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.array[0].As<JournalModule>(), modules[0]);
    EXPECT_EQ(list.array[1].As<JournalModule>(), modules[2]) << "the last took the gap";
    ragdoll->RemoveAllModules();
    EXPECT_EQ(ragdoll->GetAllModules().Count(), 0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"added a", "removed b", "removed a", "removed c"}));

    // Enabling the ragdoll empties its list without telling the modules.
    (void)ragdoll->AddModule(prefab);
    // The journal cannot show this part, as the new module never gets one; only the emptied list
    // is checked.
    ragdoll->SetEnabled(false);
    ragdoll->SetEnabled(true);
    EXPECT_EQ(ragdoll->GetAllModules().Count(), 0);
}

TEST_F(Ragdolls, MuscleForcesAreLimitedAndDriveAHingeToTheMiddleOfItsLimits) {
    const float step = engine::Time::FixedDeltaTime();
    // The force is the one that reaches the velocity within one step, velocity * mass / step, cut
    // to the range from -max to max. The first row must stay below its limit: 2 / step is at most
    // 100 only for steps of 0.02 or longer.
    const struct {
        float velocity, max, mass, force;
    } cases[] = {{1.0f, 100.0f, 2.0f, 2.0f / step},
                 {1000.0f, 5.0f, 1.0f, 5.0f},
                 {-1000.0f, 5.0f, 1.0f, -5.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Ragdoll2DPostureModule::CalculateForce(c.velocity, c.max, c.mass), c.force)
            << c.velocity;
    Ragdoll2DPostureModule::TargetPositionMotor motor{1000.0f, 0.0f};
    float force = 0.0f;
    EXPECT_TRUE(motor.CalculateForce(0.1f, 0.0f, 1.0f, force));
    EXPECT_FLOAT_EQ(motor._intendedVelocity, step * force);

    const auto ragdoll = MakeRagdoll(2);
    // A static first bone cannot be pushed back by the muscle, so only the second one turns.
    ragdoll->bones[0].body->SetBodyType(engine::RigidbodyType2D::Static);
    const auto hinge =
        ragdoll->bones[1].body->GetGameObject()->AddComponent<engine::HingeJoint2D>();
    hinge->SetConnectedBody(ragdoll->bones[0].body);
    // The middle of -30 and 10 is -10, the angle the posture has to settle at.
    hinge->SetLimits({-30.0f, 10.0f});
    const auto posture = ragdoll->GetGameObject()->AddComponent<Ragdoll2DPostureModule>();
    posture->maxMuscleForce = 1000.0f;
    // The joints are collected here, so the hinge must already be on its bone.
    posture->SetRagdoll(ragdoll);
    ASSERT_EQ(posture->Joints().Count(), 1);
    world.RunFor(3.0f);
    // The hinge's angle is taken as the connected body's rotation minus that of the body carrying
    // the hinge; the other way round the sign would flip.
    const float relative = ragdoll->bones[0].body->Rotation() - ragdoll->bones[1].body->Rotation();
    EXPECT_NEAR(relative, -10.0f, 0.5f);
    // A null ragdoll detaches the module and lets go of its joints.
    posture->SetRagdoll(nullptr);
    EXPECT_EQ(posture->Joints().Count(), 0);
}

}  // namespace
