// Scene scripts of idle levels: the honeycomb slots and flight of the object stack, the first-save
// mark, and the navigation blocker that stands while its owner is inactive.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "idle/scripts/game_data_script.h"
#include "idle/scripts/object_stack.h"
#include "idle/scripts/zone_scripts.h"
#include "tests/idle/economy/economy_fixture.h"

namespace idle_economy_test {
namespace {

using SceneScripts = EconomyTest;

TEST_F(SceneScripts, StackSlotsFormAHoneycombOfRows) {
    auto stack = Node("stack")->AddComponent<ObjectStack>();
    // A row holds ten slots 0.7 apart in y. Odd rows are shifted by half a slot, 0.35, and each
    // row lies 0.7 x sin 60 = 0.606218 further in z. Slot 11 is therefore the second of row 1, at
    // 0.35 + 0.7 = 1.05, and slot 20 starts row 2 without a shift.
    const struct {
        int32_t index;
        Vector3 position;
    } cases[] = {{0, {0, 0, 0}},
                 {3, {0, 2.1f, 0}},
                 {10, {0, 0.35f, 0.606218f}},
                 {11, {0, 1.05f, 0.606218f}},
                 {20, {0, 0, 1.212436f}}};
    for (const auto& c : cases) {
        const Vector3 at = stack->GetPosition(c.index);
        EXPECT_NEAR(at.y, c.position.y, 1e-5f) << c.index;
        EXPECT_NEAR(at.z, c.position.z, 1e-5f) << c.index;
        EXPECT_EQ(at.x, 0.0f) << c.index;
    }
}

TEST_F(SceneScripts, AFastBodyDriftsAlongItsVelocityThenLandsOnItsSlotUnderTheStack) {
    auto stackObject = Node("stack", {1, 0, 0});
    stackObject->SetActive(true);
    auto stack = stackObject->AddComponent<ObjectStack>();
    stack->collectAnimTime = 1.0f;
    // Switched off first, so that the check after the adds shows that AddObject switches the stack
    // on.
    stack->SetEnabled(false);
    auto bodyObject = Node("crate", {0, 3, 3});
    bodyObject->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    auto body = bodyObject->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    bodyObject->SetActive(true);
    world.Step();
    // The velocity has to be there before the body is added, since the flight starts along it and
    // the body is kinematic from then on.
    body->SetVelocity({20, 0, 0});
    stack->AddObject(body);
    stack->AddObject(body);  // a second slot; only its own flight moves it afterwards
    EXPECT_TRUE(stack->Enabled());
    EXPECT_TRUE(body->IsKinematic());
    world.Step(10);
    // Slots have x = 0 in the stack's frame, so the flight to the slot alone would not carry the
    // body this far out.
    EXPECT_GT(body->Position().x, 2.0f) << "drifting along its first velocity";
    world.Step(50);
    // The second add gave the body slot 1, at (0, 0.7, 0) in the stack. Its centre of mass is what
    // lands there, and both adds stay in the count.
    const Vector3 slot = stackObject->GetTransform()->TransformPoint(stack->GetPosition(1));
    EXPECT_LT(Vector3::Distance(body->WorldCenterOfMass(), slot), 1e-3f);
    EXPECT_TRUE(bodyObject->GetTransform()->IsChildOf(stackObject->GetTransform()));
    EXPECT_FALSE(stack->Enabled()) << "no flight left";
    EXPECT_EQ(stack->ItemCount(), 2);
    stack->Clear();
    EXPECT_EQ(stack->ItemCount(), 0);
}

TEST_F(SceneScripts, TheFirstSaveMarkIsWrittenOnceHalfASecondAfterTheStart) {
    BaseComponent::InitArgs args;
    args.player = player;
    auto context = Session();
    auto script = Node("data")->AddComponent<GameDataScript>();
    script->Start(args);
    world.Step(20);
    // Here -1 stands for a key that is not in the save.
    EXPECT_EQ(SavedInt(GameDataScript::has_save), -1) << "not before 0.5 s";
    world.Step(10);
    EXPECT_EQ(SavedInt(GameDataScript::has_save), 1);

    // A progress that holds the mark is not saved again.
    auto second = Session();
    second->GameProgressValue()->SetInt(GameDataScript::has_save, 2);
    // This value is set without saving, so it works as a probe: had the script saved again, it
    // would be found in the save below.
    second->GameProgressValue()->SetInt("other", 5);
    Node("data")->AddComponent<GameDataScript>()->Start(args);
    world.Step(30);
    EXPECT_EQ(SavedInt("other"), -1);
}

TEST_F(SceneScripts, TheBlockerStandsWhileItsOwnerIsInactive) {
    auto owner = Node("owner");
    auto blocker = GameObject::Create("blocker");
    blocker->GetTransform()->SetParent(owner->GetTransform(), false);
    // Set before the owner becomes active, so the script has its blocker when it wakes.
    owner->AddComponent<NavigationBlocker>()->blockerObject = blocker->GetTransform();
    owner->SetActive(true);
    world.Step();
    // The blocker has to leave its owner: as a child of an inactive object it could not be active
    // in the hierarchy.
    EXPECT_TRUE(blocker->GetTransform()->Parent() == player->GetTransform());
    EXPECT_FALSE(blocker->ActiveSelf());
    owner->SetActive(false);
    // The switch comes with the owner's change of state itself, with no frame in between.
    EXPECT_TRUE(blocker->ActiveInHierarchy());
    owner->SetActive(true);
    EXPECT_FALSE(blocker->ActiveSelf());
}

}  // namespace
}  // namespace idle_economy_test
