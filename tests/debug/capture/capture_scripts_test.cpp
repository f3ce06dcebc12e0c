// The capture scripts on a small hand-built world: a guest staged by keys picks up a cargo item,
// sets it down in a drop area and picks it up again, toggles a looped animation; the animator
// wrapper changes state only on a change.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "debug/capture/animation_item_manager.h"
#include "debug/capture/animation_player_editor.h"
#include "debug/capture/capture_animation_module.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/cargo/cargo_item.h"
#include "game/interactions/guest_interactions.h"

namespace capture_test {
namespace {

constexpr engine::KeyCode kTakeKey = engine::KeyCode::T;
constexpr engine::KeyCode kLoopKey = engine::KeyCode::L;

// Places the guest at the origin, a chair at x = 1 and a drop area at x = 10, so a test chooses
// what the guest can reach by setting its position alone. The taker and loop entries are kept as
// members because the tests read the flags that the editor changes in them.
class CaptureGuest : public ::testing::Test {
protected:
    CaptureGuest() {
        _world.emplace(0.05f, 0.05f);
        // The injected input is static, so keys left by an earlier test are cleared first.
        engine::InputInjector::Reset();
        guest = engine::GameObject::Create("Guest");
        // Kinematic, so the guest moves only where a test puts it and does not fall.
        guest->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        const auto body = guest->AddComponent<engine::SphereCollider>();
        body->SetRadius(0.3f);
        body->SetIsTrigger(true);
        interactions = guest->AddComponent<GuestInteractions>();
        taker = std::make_shared<AnimationAndKeyInfo>();
        taker->desiredKey = static_cast<int32_t>(kTakeKey);
        taker->isItemTaker = true;
        loop = std::make_shared<AnimationAndKeyInfo>();
        loop->desiredKey = static_cast<int32_t>(kLoopKey);
        loop->isLoop = true;
        editor = guest->AddComponent<AnimationPlayerEditor>();
        editor->isMainCharacter = false;
        editor->keyAnimationArray =
            engine::List<std::shared_ptr<AnimationAndKeyInfo>>({taker, loop});

        const auto itemObject = engine::GameObject::Create("Chair");
        item = itemObject->AddComponent<CargoItem>();
        // Both values come back in the first test: the offset as the carried chair's local
        // position, the multiplier as a factor of its scale.
        item->moveAmount = {0, 1, 0.5f};
        item->sizeMultiplier = 2.0f;
        const auto visual = engine::GameObject::Create("Visual");
        // The collider sits on a child, so the object that is touched is not the one that holds
        // the CargoItem.
        visual->GetTransform()->SetParent(itemObject->GetTransform(), false);
        visual->AddComponent<engine::BoxCollider>();
        itemObject->GetTransform()->SetPosition({1, 0, 0});

        // The area gets a parent of its own because a dropped item is expected to hang under that
        // parent, beside the area and not below it.
        const auto areaParent = engine::GameObject::Create("Room");
        area = engine::GameObject::Create("Drop Area");
        area->SetTag(AnimationPlayerEditor::DropAreaTag);
        area->GetTransform()->SetParent(areaParent->GetTransform(), false);
        area->GetTransform()->SetPosition({10, 0, 0});
        const auto zone = area->AddComponent<engine::BoxCollider>();
        zone->SetIsTrigger(true);
        _world->Step(2);
    }
    // Holds the key for one step and releases it for another, so that each call is a separate
    // press and the next one starts from a released key.
    void Press(engine::KeyCode key) {
        engine::InputInjector::KeyDown(key);
        _world->Step();
        engine::InputInjector::KeyUp(key);
        _world->Step();
    }

    // Declared before the world and so destroyed after it, which keeps the log captured while the
    // world is torn down. The references below go before the world does.
    engine::LogCapture _log;
    std::optional<engine::TestWorld> _world;
    engine::Ref<engine::GameObject> guest;
    engine::Ref<GuestInteractions> interactions;
    engine::Ref<AnimationPlayerEditor> editor;
    std::shared_ptr<AnimationAndKeyInfo> taker, loop;
    engine::Ref<CargoItem> item;
    engine::Ref<engine::GameObject> area;
};

// Follows the taker's flag through a whole round: the first press takes, the second clears
// isItemTaker and so arms the drop, and reaching the area drops the chair and sets the flag again.
TEST_F(CaptureGuest, ATakerKeyTakesArmsTheDropAndTakesAgainAfterTheDrop) {
    const auto chair = item->GetTransform();
    Press(kTakeKey);
    _world->RunFor(0.5f);
    ASSERT_EQ(editor->LastCarriedItem(), item->GetGameObject());
    EXPECT_EQ(chair->Parent(), guest->GetTransform());
    EXPECT_EQ(chair->LocalPosition(), item->moveAmount);
    // The carried scale is the item's multiplier times 0.85, here 2 * 0.85 = 1.7.
    EXPECT_NEAR(chair->LocalScale().x, 2.0f * 0.85f, 1e-5f);

    // Walking into the area before the key is pressed again keeps the item.
    guest->GetTransform()->SetPosition({10, 0, 0});
    _world->RunFor(0.5f);
    EXPECT_EQ(chair->Parent(), guest->GetTransform()) << "not armed yet";
    // Leaves the area again, so that the drop below comes from a fresh entry after arming.
    guest->GetTransform()->SetPosition({0, 0, 0});
    _world->Step(2);

    Press(kTakeKey);
    EXPECT_FALSE(taker->isItemTaker) << "armed";
    guest->GetTransform()->SetPosition({10, 0, 0});
    _world->RunFor(0.5f);
    EXPECT_FALSE(editor->LastCarriedItem());
    EXPECT_EQ(chair->Parent(), area->GetTransform()->Parent());
    EXPECT_EQ(chair->Position(), area->GetTransform()->Position());
    // The carrying scale of 1.7 is undone by the drop.
    EXPECT_EQ(chair->LocalScale(), engine::Vector3::One);
    EXPECT_TRUE(taker->isItemTaker);

    // The guest still stands at the drop area, where the chair now lies, so it is in reach.
    Press(kTakeKey);
    _world->RunFor(0.5f);
    EXPECT_EQ(editor->LastCarriedItem(), item->GetGameObject()) << "the same key takes again";
}

TEST_F(CaptureGuest, NothingInReachTakesNothingAndALoopedKeyTogglesTheAutomaticAnimation) {
    // Six units from the chair and fifteen from the area, so the key finds nothing.
    guest->GetTransform()->SetPosition({-5, 0, 0});
    _world->Step(2);
    Press(kTakeKey);
    _world->RunFor(0.5f);
    EXPECT_FALSE(editor->LastCarriedItem());

    Press(kLoopKey);
    // Press has already released the key, so IsPressed reports the toggled state and not the key
    // itself. The automatic animation is off exactly while the loop is on.
    EXPECT_TRUE(loop->IsPressed());
    EXPECT_FALSE(interactions->animationModule->AutoAnimationEnabled());
    Press(kLoopKey);
    EXPECT_FALSE(loop->IsPressed());
    EXPECT_TRUE(interactions->animationModule->AutoAnimationEnabled());
}

TEST(CaptureSmallBehaviours, ItemsHideAndTheWrapperSwitchesOnlyOnAChange) {
    engine::TestWorld world(0.05f, 0.05f);
    const auto shown = engine::GameObject::Create("Shown");
    const auto holder = engine::GameObject::Create("Items");
    // Inactive while the component is added and its list filled; activating the holder afterwards
    // is what hides the items.
    holder->SetActive(false);
    const auto manager = holder->AddComponent<AnimationItemManager>();
    manager->allItems = engine::List<engine::Ref<engine::Transform>>({shown->GetTransform()});
    holder->SetActive(true);
    EXPECT_FALSE(shown->ActiveSelf());

    const auto module = engine::GameObject::Create("Wrapper")->AddComponent<AnimationModule>();
    module->idle = 1;
    module->walk = 2;
    module->carryIdle = 3;
    module->SetState(2, 0.1f);
    EXPECT_EQ(module->ModuleState(), 2);
    module->TakeDropState(true);
    // The test sets no value for takeCargo, so the check compares with the module's own.
    EXPECT_EQ(module->ModuleState(), module->takeCargo);
    module->SetState(1, true);
    EXPECT_EQ(module->ModuleState(), 1);
}

}  // namespace
}  // namespace capture_test
