// The item-upgrade tutorial: its marker and the guide arrow show the taught zone while the
// player is elsewhere empty-handed, opening that zone's menu shows the free first upgrade, and
// the first bought upgrade ends the tutorial for the whole save.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/physics/collider.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/market/upgrade_market_menu.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/tutorials/item_upgrade_tutorial_component.h"
#include "shell/economy/ui_money_extension.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Tutorial = ItemUpgradeTutorialComponent::Data;
using TutorialState = Tutorial::State;

class UpgradeTutorial : public CargoContextTest {
protected:
    /// A replay of the house, so that the first-play arrow tutorial is over.
    void Start() {
        Boot();
        player = Play("levels/upgrade_tutorial");
        End(player);
        player = Play("levels/upgrade_tutorial");
        tutorial = At<Tutorial>(player, 70);
        director = GameComponentIdleShopping::Get(player);
        ASSERT_TRUE(tutorial && director);
        chr = director->GetController();
        zone = At<DropZoneComponent::Data>(player, 3)->DropZoneInstance();
        ASSERT_TRUE(chr && zone);
        _world->Step(2);
    }
    bool MarkerShown() const {
        return tutorial->Effect() && tutorial->Effect()->IsActive() && chr->arrowModule->Active();
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<Tutorial> tutorial;
    std::shared_ptr<GameComponentIdleShopping::Data> director;
    engine::Ref<CharacterController> chr;
    engine::Ref<ItemDropZone> zone;
};

TEST_F(UpgradeTutorial, TheMarkerLeadsToTheZoneWhoseMenuGivesTheFirstUpgradeFreeThenItEnds) {
    Start();
    EXPECT_EQ(tutorial->CurrentState(), TutorialState::Started);
    EXPECT_TRUE(MarkerShown());
    EXPECT_EQ(chr->arrowModule->TargetPos(), engine::Vector3(1, 0, 3));
    EXPECT_EQ(tutorial->Effect()->GetTransform()->Parent(), player->GetTransform());

    // Carrying something hides the marker; empty hands bring it back.
    bool root = false;
    const auto supply = CargoStackComponent::Get(player);
    const auto item = supply->InstantiateNextItem(CargoType::Normal, chr->GetTransform(), root, 0);
    ASSERT_TRUE(item);
    chr->carryManager->ReplaceBoxWithItem(*chr, item, engine::Vector3::One, engine::Pose());
    _world->Step(2);
    EXPECT_FALSE(MarkerShown());
    EXPECT_FALSE(chr->arrowModule->Active());
    ASSERT_EQ(chr->carryManager->ReleaseItem(*chr), item);
    _world->Step(2);
    EXPECT_TRUE(MarkerShown());

    // Standing at the zone's opener opens its menu with the overlay and hides the marker.
    const auto trigger = chr->GetComponent<engine::CapsuleCollider>();
    zone->upgradeManager->popupDelayer->OnTriggerEnter({}, trigger);
    _world->RunFor(1.0f);
    const auto menu = zone->upgradeManager->Menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    EXPECT_TRUE(menu->tutorialMenu->Enabled());
    EXPECT_FALSE(tutorial->Effect()->IsActive());
    EXPECT_FALSE(chr->arrowModule->Active());

    // The overlay's free upgrade ends the tutorial for good.
    const auto tracker = supply->Tracker();
    menu->tutorialMenu->OnClick();
    EXPECT_EQ(tracker->CurrentUpgradeCount(), 1);
    _world->Step(2);
    EXPECT_EQ(tutorial->CurrentState(), TutorialState::Finished);
    EXPECT_FALSE(Progress()->GetBool(ItemUpgradeTutorialComponent::c_saveKey, true));
    zone->upgradeManager->popupDelayer->OnTriggerExit({}, trigger);
    _world->RunFor(1.0f);
    EXPECT_FALSE(MarkerShown());

    End(player);
    player = Play("levels/upgrade_tutorial");
    director = GameComponentIdleShopping::Get(player);
    EXPECT_EQ(director->TutorialCount(), 0) << "an ended tutorial never registers again";
    EXPECT_FALSE(At<Tutorial>(player, 70)->Effect());
}

TEST_F(UpgradeTutorial, AnUpgradeBoughtElsewhereEndsItAndAHouseThatNeedsNoneLeavesTheFlag) {
    Start();
    // Buying the upgrade by other means while the marker shows ends the tutorial as well.
    const auto data = At<DropZoneComponent::Data>(player, 3);
    data->UnlockUpgrade(0);
    _world->Step(2);
    EXPECT_EQ(tutorial->CurrentState(), TutorialState::Finished);
    EXPECT_FALSE(MarkerShown());
    EXPECT_FALSE(chr->arrowModule->Active());

    // With an upgrade already bought, the next visit neither starts nor changes the flag.
    Progress()->SetBool(ItemUpgradeTutorialComponent::c_saveKey, true);
    End(player);
    player = Play("levels/upgrade_tutorial");
    _world->Step(3);
    const auto next = At<Tutorial>(player, 70);
    EXPECT_EQ(next->CurrentState(), TutorialState::NotStarted);
    EXPECT_FALSE(next->DropZone());
    EXPECT_TRUE(Progress()->GetBool(ItemUpgradeTutorialComponent::c_saveKey, false));
}

}  // namespace
}  // namespace cargo_test
